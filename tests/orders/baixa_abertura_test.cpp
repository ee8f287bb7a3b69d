// What the closing window shows on opening, from the settings alone.

#include "common/utf8.h"
#include "orders/closing/baixa_abertura.h"

#include <gtest/gtest.h>

using namespace rq;
using baixa::ModoBusca;

// Checks the opening choices of the closing window as plain values, with no window or database.
// VistaDaAbertura turns stored settings into search modes and flags, and EscolhasDaVista turns the
// choices back into the four strings that are stored. The two must agree, so one test passes what
// the second returns through the first. VistaDoModo supplies the texts for one search mode.
TEST(AberturaBaixa, TheSettingsDecideTheSearchModeTheTeamChoicesAndTheElectronicReturns)
{
    const struct {
        const char *osBaixa1, *c138, *c167, *web;
        // A list, because a blank or unrecognised setting gives two modes instead of one. The
        // match is case-sensitive: "OS" gives PorOS alone, while "os" gives the same pair as a
        // blank.
        QVector<ModoBusca> modos;
        bool eletronicos, caboMarcado, caboVisivel;
    } casos[] = {
        {"OS", "", "", "", {ModoBusca::PorOS}, false, false, true},
        {"REQ", "SIM-OS", "", "", {ModoBusca::PorReq}, true, true, true},
        {"OSA", "SIM-TODOS", "SIM", "", {ModoBusca::PorOSAntiga}, true, false, true},
        {"", "SIM", "", "WEB", {ModoBusca::PorOS, ModoBusca::PorOSAntiga}, false, false, false},
        {"os", "NÃO", "", "WEB", {ModoBusca::PorOS, ModoBusca::PorOSAntiga}, false, false, false},
    };
    for (const auto &c : casos) {
        baixa::Abertura a;
        a.osBaixa1 = c.osBaixa1;
        a.controle138 = u(c.c138);
        a.controle167 = c.c167;
        a.webApi3 = c.web;
        const baixa::VistaAbertura v = baixa::VistaDaAbertura(a);
        EXPECT_EQ(v.modos, c.modos) << c.osBaixa1;
        EXPECT_EQ(v.retornosEletronicos, c.eletronicos) << c.c138;
        EXPECT_EQ(v.envioCaboMarcado, c.caboMarcado) << c.c138 << c.c167;
        EXPECT_EQ(v.envioCaboVisivel, c.caboVisivel) << c.web;
    }
    // Only "S" sets a yes/no choice.
    baixa::Abertura a;
    a.controle14 = "S";
    a.osBaixa2 = "S";
    a.osBaixa3 = "N";
    a.osBaixa4 = "s";
    a.controle26 = "SIM";
    const baixa::VistaAbertura v = baixa::VistaDaAbertura(a);
    EXPECT_TRUE(v.alteraNatureza);
    EXPECT_TRUE(v.porEquipe);
    EXPECT_FALSE(v.manterEquipe);
    EXPECT_FALSE(v.osRelacionada);
    EXPECT_TRUE(v.manterDatas);
}

TEST(AberturaBaixa, TheChoicesLeftAreReadBackAsTheyWereLeft)
{
    using M = std::optional<ModoBusca>;
    for (const M modo : {M(ModoBusca::PorOS), M(ModoBusca::PorReq), M(ModoBusca::PorOSAntiga)})
        for (int bits = 0; bits < 8; ++bits) {
            // Each bit drives one choice, so the 8 values cover every combination: bits = 5 sets
            // porEquipe and osRelacionada and leaves manterEquipe off.
            const baixa::EscolhasBaixa e = baixa::EscolhasDaVista(modo, bits & 1, bits & 2, bits & 4);
            baixa::Abertura a;
            a.osBaixa1 = e[0];
            a.osBaixa2 = e[1];
            a.osBaixa3 = e[2];
            a.osBaixa4 = e[3];
            const baixa::VistaAbertura v = baixa::VistaDaAbertura(a);
            EXPECT_EQ(v.modos, QVector<ModoBusca>{*modo});
            EXPECT_EQ(v.porEquipe, bool(bits & 1));
            // bits & 2 yields 2, not 1, so it needs the bool cast to compare equal to true.
            EXPECT_EQ(v.manterEquipe, bool(bits & 2));
            EXPECT_EQ(v.osRelacionada, bool(bits & 4));
        }
    // With no mode chosen the first string is blank, while the other three still store their "S"
    // or "N".
    EXPECT_EQ(baixa::EscolhasDaVista(std::nullopt, true, false, true), (baixa::EscolhasBaixa{"", "S", "N", "S"}));
}

TEST(AberturaBaixa, EachSearchModeHasItsLabelMaskAndSealButton)
{
    const baixa::VistaModo os = baixa::VistaDoModo(ModoBusca::PorOS);
    const baixa::VistaModo req = baixa::VistaDoModo(ModoBusca::PorReq);
    const baixa::VistaModo antiga = baixa::VistaDoModo(ModoBusca::PorOSAntiga);
    EXPECT_EQ(os.rotulo, u("Número OS:"));
    // Room for 6 + 4 + 1 = 11 digits; the request mask below takes 6 + 6 + 1 = 13.
    EXPECT_EQ(os.mascara, "000000.0000-0;_");
    EXPECT_EQ(os.lacre, true);
    EXPECT_EQ(req.rotulo, "Requerimento:");
    EXPECT_EQ(req.mascara, "000000.000000-0;_");
    EXPECT_EQ(req.lacre, false);
    EXPECT_EQ(antiga.rotulo, u("Número OS:"));
    EXPECT_TRUE(antiga.mascara.isEmpty());
    // The old number has no value here, which is different from the false of the request mode.
    EXPECT_FALSE(antiga.lacre.has_value());
}
