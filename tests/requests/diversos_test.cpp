/*
 * Checks the rules behind the miscellaneous requests apart from their window. The first tests need
 * no database: budget lines as fixed columns of text, amounts as clerks type them, type switches
 * and instalments. The DiversosBanco tests insert services and types, then change an Orcamento
 * through AjustaOrcamento and read its lines back with LeLinha. The text line is itself the stored
 * form of a budget entry, so its column positions matter to each routine that reads quantity,
 * value, type or code from it.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "requests/misc/diversos.h"
#include "harness/textos.h"

using namespace rq;
using namespace rq::diversos;
using namespace rqtest;

namespace {

// Amounts are built from decimal text, so no binary fraction gets into an expected value.
db::Dinheiro dinDiv(const char *t) { return db::Dinheiro::deTexto(t); }

} // namespace

// Routines without a database.

TEST(DiversosLinhas, ABudgetLineKeepsItsFieldsAtTheirPositionsAndReadsBack)
{
    // The description is longer than its column and the value has a third decimal, so both cuts
    // show.
    LinhaOrcamento l{"S", "LIGACAO DE AGUA COM CAIXA PADRAO E LACRE", dinDiv("1234.5"), false, dinDiv("98765.432"), 7,
                     42};
    const QString t = MontaLinha(l);
    // The columns add up to the length: 4 for the type and its dash, 30 for the description, 12
    // for the quantity, 12 for the value, 7 blanks, 3 for the request type and 4 for the service
    // code.
    ASSERT_EQ(t.size(), 72);
    EXPECT_EQ(t.left(4), "S - ");
    EXPECT_EQ(t.mid(4, 30), QString("LIGACAO DE AGUA COM CAIXA PADR"));
    EXPECT_EQ(t.mid(34, 12), "    1.234,50");
    EXPECT_EQ(t.mid(46, 12), "   98.765,43");
    EXPECT_EQ(t.mid(58, 7), QString(7, ' '));
    EXPECT_EQ(t.mid(65, 3), "007");
    EXPECT_EQ(t.right(4), "0042");
    const LinhaOrcamento v = LeLinha(t);
    EXPECT_EQ(v.tipo, "S");
    EXPECT_EQ(v.qtde, dinDiv("1234.5"));
    // The line holds two decimals, so 98765.432 comes back as 98765.43; a value read from a line
    // is the rounded one.
    EXPECT_EQ(v.valor, dinDiv("98765.43"));
    EXPECT_EQ(v.tipoRequerimento, 7);
    EXPECT_EQ(v.codigo, 42);
    EXPECT_FALSE(v.hora);

    // A duration: 7 blanks, hours, ":" at 44, minutes.
    const QString h = MontaLinha({"S", "MAO DE OBRA", dinDiv("3.15"), true, dinDiv("195"), 12, 9});
    EXPECT_EQ(h.mid(34, 12), "       03:15");
    EXPECT_EQ(h.mid(43, 1), ":");
    const LinhaOrcamento hv = LeLinha(h);
    EXPECT_TRUE(hv.hora);
    // In a duration the decimals are minutes, not hundredths of an hour: 3.15 is 3 hours and 15
    // minutes, 3 × 60 + 15 = 195.
    EXPECT_EQ(hv.qtde, dinDiv("3.15"));
    EXPECT_EQ(MinutosDe(hv.qtde), 195);
}

TEST(DiversosLinhas, AmountsAreWrittenAndReadTheWayClerksTypeThem)
{
    EXPECT_EQ(FormataValor(dinDiv("0")), "0,00");
    EXPECT_EQ(FormataValor(dinDiv("1234567.891")), "1.234.567,89");
    // Half a cent rounds away from zero, for negative amounts too.
    EXPECT_EQ(FormataValor(dinDiv("-0.005")), "-0,01");
    // With both marks present the last one is the decimal mark, so "1.234,56" and "1,234.56" read
    // alike. A lone point before three digits groups thousands, as in "1.234", while in "12.5" it
    // is the decimal mark.
    const std::pair<const char *, const char *> casos[] = {
        {"1.234,56", "1234.56"}, {"12,5", "12.5"}, {"10", "10"}, {"1.234", "1234"}, {"12.5", "12.5"},
        {"1,234.56", "1234.56"}, {"-1.234,5", "-1234.5"}};
    // No case expects -1, so a text that fails to read shows up as a difference instead of
    // stopping the loop.
    for (const auto &[texto, valor] : casos)
        EXPECT_EQ(LeValor(texto).value_or(dinDiv("-1")), dinDiv(valor)) << texto;
    for (const char *ruim : {"", "  ", "abc", "1,2,3", "'"})
        EXPECT_FALSE(LeValor(ruim).has_value()) << ruim;
}

TEST(DiversosTipo, TheBillReviewCodeIsOneOfTheTwoCharacterCodes)
{
    // The code is read in pairs from the left: "0209" is 02 and 09, but "0090" is 00 and 90, and
    // the 09 across the two pairs does not count. Blanks around the text are ignored.
    const std::pair<const char *, bool> casos[] = {
        {"0209", true}, {"0903", true}, {"0090", false}, {"00", false}, {"09", true}, {" 0409 ", true}, {"", false}};
    for (const auto &[tipoOS, revisao] : casos)
        EXPECT_EQ(RevisaoConta(tipoOS), revisao) << tipoOS;
}

TEST(DiversosTipo, ShortDocumentFlagsGetTwoNoFlagsInFront)
{
    EXPECT_EQ(DocumentosObrigatorios("NNNS"), "NNNNNS");
    // Only the four-flag form is widened; six flags are already whole and five are left as they
    // are.
    EXPECT_EQ(DocumentosObrigatorios("SNSNSN"), "SNSNSN");
    EXPECT_EQ(DocumentosObrigatorios("SNSNS"), "SNSNS");
}

TEST(DiversosTipo, ChargingListsFollowTheSwitches)
{
    const QString imediata = u8("Cobrança imediata/parcelada"), osParcelada = u8("Cobrança imediata e OS parcelada"),
                  ruvado = u8("Cobrança efetuada no Ruvado v Eroriza"), sem = u8("Sem cobrança");
    EXPECT_EQ(ItensCobrancaNovo("S", "S"), (QStringList{imediata, osParcelada, ruvado, sem}));
    EXPECT_EQ(ItensCobrancaNovo("B", "N"), (QStringList{imediata, sem}));
    EXPECT_EQ(ItensCobrancaNovo("N", "N"), (QStringList{sem}));
    // A loaded request keeps the third text on offer even where a new one with the same "B" would
    // not have it.
    EXPECT_EQ(ItensCobrancaCarregado("B", "S"), (QStringList{imediata, osParcelada, ruvado, sem}));
    EXPECT_EQ(ItensCobrancaCarregado("N", "S"), (QStringList{ruvado, sem}));
    // A number beyond the list falls back to the first text.
    EXPECT_EQ(TextoCobranca(7), imediata);
}

TEST(DiversosParcelas, TheInstalmentsFollowTheChargingTypeAndWhatWasTyped)
{
    const QString imediata = u8("Cobrança imediata/parcelada");
    // The inputs are texts as the boxes hold them; aPagar, vr, ent and n are the amount to pay,
    // the instalment, the entry and the count expected from them.
    struct Caso {
        const char *nome;
        QString tipo;
        const char *total, *desconto, *parcelas, *entrada, *pago;
        bool digitada;
        const char *aPagar, *vr, *ent;
        int n;
    };
    // Without a typed entry, what is left to pay is split evenly and the entry equals one
    // instalment: (1000 - 100) / 4 = 225 when 100 was paid before. A typed entry comes off first
    // and the rest is split over one instalment fewer: (1000 - 400) / 3 = 200. Rounding is to the
    // cent, half up, so 0.05 / 2 gives 0.03. A count of 0 is kept and leaves the whole amount as
    // entry, whereas a blank or negative count reads as 1.
    const Caso casos[] = {
        {"four equal", imediata, "1000", "0,00", "004", "0,00", "0", false, "1000", "250", "250", 4},
        {"typed entry", imediata, "1000", "0,00", "004", "400,00", "0", true, "1000", "200", "400", 4},
        {"paid before", imediata, "1000", "0,00", "004", "0,00", "100", false, "1000", "225", "225", 4},
        {"discount", imediata, "1000", "10,00", "001", "0,00", "0", false, "900", "900", "900", 1},
        {"thirds round", imediata, "100", "0,00", "003", "0,00", "0", false, "100", "33.33", "33.33", 3},
        {"half cent up", imediata, "0.05", "0,00", "002", "0,00", "0", false, "0.05", "0.03", "0.03", 2},
        {"no instalments", imediata, "1000", "0,00", "000", "0,00", "0", false, "1000", "0", "1000", 0},
        {"negative reads one", imediata, "1000", "0,00", "-3", "0,00", "0", false, "1000", "1000", "1000", 1},
        {"blank reads one", imediata, "1000", "0,00", "  ", "0,00", "0", false, "1000", "1000", "1000", 1},
        {"ruvado too", u8("Cobrança efetuada no Ruvado v Eroriza"), "90", "0,00", "002", "0", "0", false, "90", "45",
         "45", 2},
        {"os parcelada", u8("Cobrança imediata e OS parcelada"), "1000", "10,00", "005", "7,00", "0", false, "900",
         "0", "900", 5},
        {"no charge", u8("Sem cobrança"), "1000", "10,00", "005", "7,00", "0", false, "0", "0", "0", 1},
        {"none chosen", "", "1000", "10,00", "005", "7,00", "0", false, "1000", "0", "0", 0},
    };
    for (const Caso &c : casos) {
        EntradaParcelas e;
        e.total = dinDiv(c.total);
        e.tipoCobranca = c.tipo;
        e.desconto = c.desconto;
        e.parcelas = c.parcelas;
        e.entrada = c.entrada;
        e.valorPago = dinDiv(c.pago);
        e.entradaDigitada = c.digitada;
        const Parcelas p = Calcula_Parcelas(e);
        EXPECT_EQ(p.aPagar, dinDiv(c.aPagar)) << c.nome;
        EXPECT_EQ(p.vrParcelas, dinDiv(c.vr)) << c.nome;
        EXPECT_EQ(p.entrada, dinDiv(c.ent)) << c.nome;
        EXPECT_EQ(p.parcelas, c.n) << c.nome;
    }
    Parcelas mil;
    mil.parcelas = 1000;
    // Three digits are a minimum width and not a limit, so a fourth digit is not cut.
    EXPECT_EQ(mil.textoParcelas(), "1000");
}

// Routines on the request database.

class DiversosBanco : public BancoTeste {
protected:
    // By default a service is priced per unit, not by the hour, and its percentages are zero; only
    // fees need those.
    void servico(int cod, const char *nome, const char *tipo, const char *valor, const char *hora = "N",
                 const char *percAgua = "0", const char *percEsgo = "0")
    {
        insere(req(), "Servico",
               {{"cod_servico", cod}, {"nome_servico", nome}, {"tipo", tipo}, {"converte_hora", hora},
                {"vl_fixo", valor}, {"perc_agua", percAgua}, {"perc_esgo", percEsgo}});
    }
    bool ajusta(Orcamento &o, Operacao op, int cod, const char *qtde, bool adicionar = true, const char *alterado = "0",
                int tipo = 5, const char *guardado = "0")
    {
        // The routine writes the merged quantity back into q. It is dropped here, so a test that
        // wants to see it has to call AjustaOrcamento itself.
        db::Dinheiro q = dinDiv(qtde);
        return AjustaOrcamento(req(), o, op, cod, q, dinDiv(guardado), adicionar, dinDiv(alterado), tipo);
    }
    static LinhaOrcamento linha(const Orcamento &o, int cod)
    {
        for (const QString &l : o.linhas)
            if (LeLinha(l).codigo == cod)
                return LeLinha(l);
        // A code that is not listed gives an empty line, so the caller's comparison fails without
        // reading past the list.
        return {};
    }
};

TEST_F(DiversosBanco, AddingAServiceAlreadyListedMergesIntoOneLinePricedAgain)
{
    servico(10, "VISITA", "S", "15");
    Orcamento o;
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 10, "2"));
    db::Dinheiro q = dinDiv("3");
    // Called directly with type 8 to see two effects: 2 + 3 = 5 comes back in q, and the merged
    // line goes over from type 5 to type 8.
    ASSERT_TRUE(AjustaOrcamento(req(), o, Operacao::Inclusao, 10, q, {}, true, {}, 8));
    EXPECT_EQ(q, dinDiv("5")); // the merged quantity goes back to the caller
    ASSERT_EQ(o.linhas.size(), 1);
    EXPECT_EQ(linha(o, 10).qtde, dinDiv("5"));
    EXPECT_EQ(linha(o, 10).valor, dinDiv("75"));
    EXPECT_EQ(linha(o, 10).tipoRequerimento, 8);
    // A typed value replaces the line's value instead of adding to it.
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 10, "1", true, "40"));
    EXPECT_EQ(linha(o, 10).qtde, dinDiv("6"));
    // Priced again, six units would make 90; the typed 40 stands, and the total follows it.
    EXPECT_EQ(linha(o, 10).valor, dinDiv("40"));
    EXPECT_EQ(o.total(), dinDiv("40"));
    // A code that is not a service leaves the list alone.
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 99, "1"));
    EXPECT_EQ(o.linhas.size(), 1);
}

TEST_F(DiversosBanco, DurationsAreAddedInMinutes)
{
    servico(20, "MAO DE OBRA", "S", "60", "S");
    Orcamento o;
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 20, "1.30"));
    // 1:30 and 1:45 are 90 + 105 = 195 minutes, written as 03:15. Added as plain decimals they
    // would make 2.75.
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 20, "1.45"));
    const LinhaOrcamento l = linha(o, 20);
    EXPECT_TRUE(l.hora);
    EXPECT_EQ(o.linhas.front().mid(34, 12), "       03:15");
    EXPECT_EQ(l.valor, dinDiv("195")); // 60 × 3 + 60 / 60 × 15
    // Subtracting more than the line holds stops at nothing.
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 20, "4.00", false));
    EXPECT_EQ(o.linhas.front().mid(34, 12), "       00:00");
    EXPECT_EQ(linha(o, 20).valor, dinDiv("0"));
    // Past 99:59 is refused and the line stays as it was.
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 20, "99.00"));
    caixa::Roteiro r;
    // 99:00 plus 1:00 would need three digits for the hours. The call returns false after one
    // critical box, and the caller's budget is unchanged.
    EXPECT_FALSE(ajusta(o, Operacao::Inclusao, 20, "1.00"));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    EXPECT_EQ(o.linhas.front().mid(34, 12), "       99:00");
}

TEST_F(DiversosBanco, FeesFollowTheirServicesAndMaterialsButNotWhenShown)
{
    servico(1, "TUBO", "M", "50");
    servico(2, "ESCAVACAO", "S", "100");
    // The fee takes 10 % of the services and 20 % of the materials; the next one has a fixed price
    // per unit.
    servico(3, "TAXA ADM", "T", "0", "N", "10", "20");
    servico(4, "TAXA FIXA", "T", "7");
    Orcamento o;
    // The fees go in first, while there is nothing to charge on, so each later service or material
    // has to price them again.
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 3, "1"));
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 4, "2"));
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 2, "2"));
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 1, "1"));
    // Materials, services, then fees, each by name.
    ASSERT_EQ(o.linhas.size(), 4);
    EXPECT_TRUE(o.linhas[0].startsWith("M - TUBO"));
    EXPECT_TRUE(o.linhas[1].startsWith("S - ESCAVACAO"));
    EXPECT_TRUE(o.linhas[2].startsWith("T - TAXA ADM"));
    EXPECT_EQ(linha(o, 3).valor, dinDiv("30")); // 10 % of 200 + 20 % of 50
    EXPECT_EQ(linha(o, 4).valor, dinDiv("14"));
    EXPECT_EQ(o.totalServicos, dinDiv("200"));
    EXPECT_EQ(o.totalMateriais, dinDiv("50"));
    ASSERT_TRUE(ajusta(o, Operacao::Exclusao, 2, "2"));
    // With the service gone only 20 % of 50 is left, and the total is 50 + 10 + 14 = 74.
    EXPECT_EQ(linha(o, 3).valor, dinDiv("10"));
    EXPECT_EQ(o.total(), dinDiv("74"));
    // A stored request shows its stored fee.
    Orcamento mostrado;
    ASSERT_TRUE(ajusta(mostrado, Operacao::Exibicao, 3, "1", true, "0", 5, "33.33"));
    ASSERT_TRUE(ajusta(mostrado, Operacao::Exibicao, 2, "1", true, "0", 5, "100"));
    // Worked out again from the 100 just added, the fee would be 10; in Exibicao the stored amount
    // wins.
    EXPECT_EQ(linha(mostrado, 3).valor, dinDiv("33.33"));
}

TEST_F(DiversosBanco, SubtractingKeepsALineAtNothingAndAddsNoLineThatWasMissing)
{
    servico(10, "VISITA", "S", "15");
    servico(11, "LACRE", "M", "3");
    Orcamento o;
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 10, "2"));
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 10, "3", false));
    ASSERT_EQ(o.linhas.size(), 1);
    // Quantity and value lie side by side, twelve characters each: 2 - 3 stops at zero and the
    // line stays listed.
    EXPECT_EQ(o.linhas.front().mid(34, 24), "        0,00        0,00");
    ASSERT_TRUE(ajusta(o, Operacao::Inclusao, 11, "1", false));
    EXPECT_EQ(o.linhas.size(), 1);
}

TEST_F(DiversosBanco, TheTypeIsFoundByItsTrimmedDescriptionAsABoundValue)
{
    // The stored description has blanks around it and small letters, while the search text below
    // has capitals and other blanks.
    insere(req(), "Tipo_Requerimento",
           {{"Cod_requerimento", 4}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", u8("  Religação  ")},
            {"Tipo_OS", "0409"}, {"TempoExecucao", "H012"}, {"emite_Conta", "B"}, {"TipoCobrPadrao", 2}});
    const auto t = TipoPorDescricao(req(), u8(" RELIGAÇÃO "));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->codigo, 4);
    EXPECT_TRUE(t->revisaoConta);
    EXPECT_EQ(t->emiteConta, "B");
    // The quotes are part of the text searched for; pasted into the SQL they would match a row.
    EXPECT_FALSE(TipoPorDescricao(req(), "x' OR '1'='1").has_value());
    EXPECT_TRUE(TipoPorCodigo(req(), 4).has_value());
    EXPECT_FALSE(TipoPorCodigo(req(), 5).has_value());
}

TEST_F(DiversosBanco, CutAndReconnectionOrdersAreRefusedWhileAnOpenRequestForbidsThem)
{
    // Types 1 and 3 are the cut and the reconnection, and type 2 is the one that forbids them
    // while its request is open. Only type 1 blocks a customer with debts.
    auto tipo = [&](int cod, const char *corte, const char *impede) {
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", cod}, {"tipo", 2}, {"situacao", "A"}, {"Descricao", QString("T%1").arg(cod)},
                {"corte_relig", corte}, {"impedeCorteRelig", impede}, {"bloqueia_com_debito", cod == 1 ? "S" : "N"}});
    };
    tipo(1, "C", "N");
    tipo(2, "N", "S");
    tipo(3, "R", "N");
    auto pedido = [&](int num, int tipoReq, int situacao) {
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202401"}, {"cod_ligacao", 77},
                {"tipo_requerimento", tipoReq}, {"situacao", situacao}});
    };
    EXPECT_TRUE(verificacoes(req(), 1, 77));
    pedido(1, 2, 6); // concluded: no longer open
    EXPECT_TRUE(verificacoes(req(), 1, 77));
    pedido(2, 2, 3);
    // Request 2 is in status 3 and still open, so it stops both the cut and the reconnection of
    // connection 77; connection 78 below has no request and stays free.
    EXPECT_FALSE(verificacoes(req(), 1, 77));
    EXPECT_FALSE(verificacoes(req(), 3, 77));
    EXPECT_TRUE(verificacoes(req(), 2, 77)); // not a cut or reconnection type
    EXPECT_TRUE(verificacoes(req(), 1, 78));
    EXPECT_TRUE(verificacoes(req(), 9, 77)); // no such type
    EXPECT_TRUE(Verifica_bloqueio(req(), 1));
    EXPECT_FALSE(Verifica_bloqueio(req(), 2));
    EXPECT_FALSE(Verifica_bloqueio(req(), 0));
}

// A services-list line gives its code back whole: the last three digits
// made type 1001 type 1. A description ending in digits takes no part.
TEST(DiversosLinhas, AServicesLineGivesItsCodeBackWhole)
{
    // The codes run from one digit to 32767, so neither padding to three digits nor a fixed cut
    // from the right would pass them all.
    const std::pair<const char *, qint64> casos[] = {{"VISITA", 5}, {"TAXA 2", 71}, {"ITEM 123", 999}, {"NOVO", 1001},
                                                     {"*PRINCIPAL", 32767}};
    for (const auto &[descricao, codigo] : casos) {
        SCOPED_TRACE(descricao);
        EXPECT_EQ(CodigoLinhaServico(LinhaServico(QString::fromUtf8(descricao), codigo)), codigo);
    }
}
