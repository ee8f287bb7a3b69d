// What the closing window shows on opening, from the settings alone.

#include "common/utf8.h"
#include "orders/closing/baixa_abertura.h"

#include <gtest/gtest.h>

using namespace rq;
using baixa::ModoBusca;

TEST(AberturaBaixa, TheSettingsDecideTheSearchModeTheTeamChoicesAndTheElectronicReturns)
{
    const struct {
        const char *osBaixa1, *c138, *c167, *web;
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
