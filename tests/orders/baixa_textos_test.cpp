// The closing window's list and box texts, without widgets: what a line or a
// stored value is read back as must be what was written.

#include "common/utf8.h"
#include "orders/closing/baixa_commit.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_satelites.h"
#include "orders/closing/baixa_textos.h"
#include "harness/separadores.h"

#include <gtest/gtest.h>

using namespace rq;

TEST(TextosBaixa, AFollowUpLineReadsBackItsTypeRequesterAndNotesWhateverTheyHold)
{
    // The type's code comes from the item's data, not the list's text, and a
    // text that ends in other digits does not change it.
    const struct {
        // Inputs come first, then what must be read back. In the second row the item's 1234 is
        // dropped from the name and the empty observation comes back as "-". In the third the item
        // carries no code, so its name reads back empty while the type is still 7.
        QString item, solicitante, obs;
        qint64 tipo;
        QString requerimento, obsLida;
    } casos[] = {
        {u("LIGAÇÃO DE ÁGUA") + "   012", u("JOSÉ DA SILVA 004"), "  portão azul, fundos ", 12, u("LIGAÇÃO DE ÁGUA"),
         u("portão azul, fundos")},
        {"RELIGACAO 1234", "MARIA 010", "", 1234, "RELIGACAO", "-"},
        {"X", "A", "B", 7, "", "B"},
    };
    for (const auto &c : casos) {
        const QString l = baixa::EscreveLinhaSeguinte(c.item, c.tipo, c.solicitante, c.obs);
        const baixa::LinhaSeguinte s = baixa::LeLinhaSeguinte(l);
        EXPECT_EQ(s.tipo, c.tipo) << l.toStdString();
        EXPECT_EQ(s.requerimento, c.requerimento) << l.toStdString();
        // The requester keeps its trailing digits here, "JOSÉ DA SILVA 004" included; taking them
        // off is the separate step checked after the loop.
        EXPECT_EQ(s.solicitante, c.solicitante.trimmed()) << l.toStdString();
        EXPECT_EQ(s.observacao, c.obsLida) << l.toStdString();
    }
    EXPECT_EQ(baixa::SolicitanteSemCodigo(u("JOSÉ DA SILVA 004")), u("JOSÉ DA SILVA"));
    EXPECT_EQ(baixa::SolicitanteSemCodigo("-"), "-");
    // Three letters are as long as the code 004 but are no code, so the text stays whole.
    EXPECT_EQ(baixa::SolicitanteSemCodigo("ABC"), "ABC");
}

// An observation the clerk typed with an e-mail or an amount in it: the
// line still reads back the type it was written with (its code ends it)
// and the observation whole, whatever it carries.
TEST(TextosBaixa, AFollowUpLinesTypeSurvivesAnObservationWithAnAtOrADollar)
{
    for (const QString &obs : rqtest::textosComSeparadores() + QStringList{"a@b@c"}) {
        // The item has its code 200 blanks after the name, and the name must come back without
        // that padding.
        const QString l = baixa::EscreveLinhaSeguinte("RELIGACAO" + QString(200, ' ') + "012", 12, "JOSE 031", obs);
        const baixa::LinhaSeguinte s = baixa::LeLinhaSeguinte(l);
        EXPECT_EQ(s.tipo, 12) << l.trimmed().toStdString();
        EXPECT_EQ(s.requerimento, "RELIGACAO") << obs.toStdString();
        EXPECT_EQ(s.solicitante, "JOSE 031") << obs.toStdString();
        // The observation is compared untouched. As the test above shows, outer blanks are lost
        // and an empty text turns into "-", so the shared list must hold neither.
        EXPECT_EQ(s.observacao, obs) << l.trimmed().toStdString();
    }
}

TEST(TextosBaixa, AMapPositionSplitsIntoTheBoxesItWasJoinedFrom)
{
    const QString m = baixa::TextoMapaCadastral("2", "B", "07", "03", "11", "A", "05", " ", "0042");
    const baixa::PartesMapa p = baixa::LeMapaCadastral(m);
    EXPECT_EQ(p.zona, "B");
    EXPECT_EQ(p.rota, "07");
    EXPECT_EQ(p.setor, "03");
    EXPECT_EQ(p.quadra, "11");
    EXPECT_EQ(p.subQuadra, "A");
    EXPECT_EQ(p.lote, "05");
    // The sub-lot went in as one blank and comes back empty, without shifting its neighbours: the
    // lot is still 05 and the sequence 0042.
    EXPECT_EQ(p.subLote, "");
    EXPECT_EQ(p.sequencia, "0042");
    EXPECT_FALSE(baixa::MapaEmBranco(m));
    // Blanks and zeros alone count as no position, just like an empty text.
    EXPECT_TRUE(baixa::MapaEmBranco("  00000000000000"));
    EXPECT_TRUE(baixa::MapaEmBranco(""));
    // A route alone says something.
    EXPECT_FALSE(baixa::MapaEmBranco("  01000000000000"));
}

TEST(TextosBaixa, TheMapIsShownOnlyForTheRequestsThatMaySaveIt)
{
    // The changes to this state add up from line to line, so the order of the checks matters.
    EstadoBaixa e;
    e.vPedidoLigacao = true;
    e.vNivelIntegSist = 1;
    e.vInformaContasConsumo = "T";
    e.vPossuiLigacao = "N";
    // These stand for the answer the caller supplies. An empty std::function throws when called,
    // so the cases given {} must be decided without asking.
    const std::function<bool()> aberto = [] { return true; }, fechado = [] { return false; };
    EXPECT_TRUE(baixa::MapaNaBaixa(e, 10, {}));
    EXPECT_FALSE(baixa::MapaNaBaixa(e, 90, aberto));
    EXPECT_TRUE(baixa::MapaNaBaixa(e, 95, {}));
    e.vOSDivideNatureza = "X";
    EXPECT_TRUE(baixa::MapaNaBaixa(e, 96, aberto));
    // With the nature split, request type 96 depends on the answer: shown on true, hidden on false
    // or when there is nobody to ask. Type 10 ignores it and is shown even on false.
    EXPECT_FALSE(baixa::MapaNaBaixa(e, 96, fechado));
    EXPECT_FALSE(baixa::MapaNaBaixa(e, 96, {}));
    EXPECT_TRUE(baixa::MapaNaBaixa(e, 10, fechado));
    e.vPossuiLigacao = "S";
    EXPECT_FALSE(baixa::MapaNaBaixa(e, 10, {}));
    e.vDesmembramento = true;
    // An existing connection hides the map, and vDesmembramento brings it back. The last check
    // leaves both set and changes only vInformaContasConsumo to "N", which alone is enough to hide
    // it.
    EXPECT_TRUE(baixa::MapaNaBaixa(e, 10, {}));
    e.vInformaContasConsumo = "N";
    EXPECT_FALSE(baixa::MapaNaBaixa(e, 10, {}));
}

TEST(TextosBaixa, RegistrationChangeItemsReadBackAsStored)
{
    // Five pairs go in and five come back, so an empty pair keeps its place and the later ones
    // keep their index.
    const QString alt = baixa::EconomiasAltCad({{"002", "010"}, {"", ""}, {"001", "003"}, {"000", "005"}, {"12", "7"}});
    const QVector<baixa::EconomiaAltCad> e = baixa::LeEconomiasAltCad(alt);
    ASSERT_EQ(e.size(), 5);
    EXPECT_TRUE(e[0].mostra);
    EXPECT_EQ(e[0].economia + e[0].tipo, "002010");
    EXPECT_FALSE(e[1].mostra);
    EXPECT_EQ(e[2].economia + e[2].tipo, "001003");
    // A count of 000 hides the item even though its type, 005, is filled in.
    EXPECT_FALSE(e[3].mostra);
    for (const QString &s : {u("ÁGUA"), u("ÁGUA E ESGOTO"), u("ESGOTO")})
        EXPECT_EQ(baixa::TextoServicoAltCad(baixa::CodigoServicoAltCad(s)), s);
    // Blanks around a stored code are ignored.
    EXPECT_EQ(baixa::TextoServicoAltCad(" 2 "), u("ÁGUA E ESGOTO"));
}

TEST(TextosBaixa, TheSituationPanelShowsTheDiscountAndTheInstalments)
{
    // A default amount reads as zero, and the instalments are padded to two digits. The second
    // case goes in with a decimal point, 12.5, and is shown with a comma and two decimals.
    EXPECT_EQ(baixa::TextoSituacao({}, 1), "Desconto: 0,00%   -   Parcelas: 01");
    EXPECT_EQ(baixa::TextoSituacao(db::Dinheiro::deTexto("12.5"), 10), "Desconto: 12,50%   -   Parcelas: 10");
}

TEST(TextosBaixa, TheGridEditorsKeysAreTheOldCodes)
{
    // Both Enter keys give 13, and a key without an old code, such as F1, gives 0.
    const std::pair<int, int> casos[] = {{Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Escape, 27},
                                         {Qt::Key_Up, 38},     {Qt::Key_Down, 40},  {Qt::Key_Delete, 46},
                                         {Qt::Key_A, 65},      {Qt::Key_F1, 0}};
    for (const auto &[qt, vb] : casos)
        EXPECT_EQ(baixa::CodigoTecla(qt), vb) << qt;
    // Code 0 is refused too, so a key that has no old code never counts as typed text.
    for (int k : {0, 8, 13, 27, 37, 40, 46})
        EXPECT_FALSE(baixa::TeclaDigitavel(k)) << k;
    // 41 lies between the refused 40 and 46, so the refused codes cannot be treated as one range.
    for (int k : {32, 48, 65, 41})
        EXPECT_TRUE(baixa::TeclaDigitavel(k)) << k;
}
