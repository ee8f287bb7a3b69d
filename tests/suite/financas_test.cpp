// The suite's money routines: fines and interest, tariff bands and their
// memo, small formulas, amounts in words and splits by days.

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "suite/finance/arredonda.h"
#include "suite/finance/extenso.h"
#include "suite/finance/faixas.h"
#include "suite/finance/formulas.h"
#include "suite/finance/multajuros.h"
#include "suite/finance/rateio.h"
#include "harness/fixture.h"

#include <QLocale>
#include <gtest/gtest.h>
#include "harness/local_brasil.h"

using namespace suite;
using rqtest::LocalBrasil;
using db::Dinheiro;

namespace {

Dinheiro R(const char *t) { return Dinheiro::deTexto(QString::fromUtf8(t)); }
// Arguments run day, month, year, as dates are written in Brazil; QDate itself takes the year
// first. Without an hour the moment is midnight, so differences between two such values are whole
// days.
QDateTime dia(int d, int m, int a, int h = 0) { return QDateTime(QDate(a, m, d), QTime(h, 0)); }


} // namespace

// ---------------------------------------------------------------- fines

class MultaJuros : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        // The base fixture is set up before cadastro writes its rows through contas().
        BancoTeste::SetUp();
        // code, grace, limits 1..3, values 1..3, spread by day
        cadastro(1, 0, {30, 60, 0}, {"2", "3", "0"}, "");
        // Same limits and values as code 1 apart from the "D", so a different result between the
        // two codes comes from the spreading by day alone.
        cadastro(2, 0, {30, 60, 0}, {"2", "3", "0"}, "D");
        cadastro(3, 0, {10, 20, 30}, {"1", "2", "3"}, "");
        // A first value of 0 leaves nothing to divide by when the charge has to be rescaled to a
        // later period.
        cadastro(4, 0, {30, 60, 0}, {"0", "3", "0"}, "");
        // Code 1 with five days of grace: a delay of 5 days owes nothing, one of 6 is charged.
        cadastro(5, 5, {30, 60, 0}, {"2", "3", "0"}, "");
    }
    // Fills three of the seven periods and sets the limits of the other four to 0. A limit of 0
    // marks a period not in use, which is why 90 days under code 1 falls back on the second
    // period.
    void cadastro(int cod, int carencia, std::array<int, 3> p, std::array<const char *, 3> v, const char *aplic)
    {
        contas().exec("INSERT INTO CadMultaJuros (CodMultaJuros, Tipo, carencia, PeriodoAplic1, PeriodoAplic2, "
                      "PeriodoAplic3, PeriodoAplic4, PeriodoAplic5, PeriodoAplic6, PeriodoAplic7, ValorAplic1, "
                      "ValorAplic2, ValorAplic3, Aplicacao) VALUES (?, 0, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?)",
                      {cod, carencia, p[0], p[1], p[2], v[0], v[1], v[2], aplic});
    }
};

TEST_F(MultaJuros, TheChargeIsRescaledToThePeriodOfTheDelayAndSpreadByDayWhereAsked)
{
    // The charge of 10 stands for the first period's value and is rescaled by the ratio of values:
    // under code 1 at 45 days, 10 x 3 / 2 = 15. With "D" it is also spread over the limit of the
    // period: 10 x 10 / 30 = 3.33 in the first and 15 x 45 / 60 = 11.25 in the second. Past the
    // last limit the spreading stops, so 90 days give the full 15.
    struct Caso {
        const char *nome;
        int cod, dias;
        bool somenteApos;
        int resultado;
        const char *valor;
    } casos[] = {
        {"within the grace", 5, 5, false, kNadaDevido, "10"},
        {"first day after the grace", 5, 6, false, kCalculado, "10"},
        {"inside the first period", 1, 10, false, kCalculado, "10"},
        {"first period spread by day", 2, 10, false, kCalculado, "3.33"},
        {"second period", 1, 45, false, kCalculado, "15"},
        {"second period spread by day", 2, 45, false, kCalculado, "11.25"},
        {"above every period: the last, not spread", 2, 90, false, kCalculado, "15"},
        {"periods 1-3 only: the third", 3, 25, false, kCalculado, "30"},
        {"only after the last: not yet, yet rescaled", 3, 25, true, kNadaDevido, "30"},
        {"only after the last: reached", 3, 35, true, kCalculado, "30"},
        {"first value 0 cannot rescale", 4, 45, false, kSemCadastro, "10"},
        {"first value 0 inside the first period", 4, 10, false, kCalculado, "10"},
    };
    caixa::Roteiro r;
    for (const Caso &c : casos) {
        // The amount goes in and comes out through the same variable, so each case needs a fresh
        // 10.
        Dinheiro v = R("10");
        const int res = Calcula_MultaJuros(contas(), c.cod, dia(1, 1, 2024), dia(1, 1, 2024).addDays(c.dias), v,
                                           c.somenteApos);
        // Result and amount are checked apart because one does not imply the other: under code 3
        // with somenteApos, 25 days return kNadaDevido and still leave 30 in v. A caller has to
        // look at the result before using the amount.
        EXPECT_EQ(res, c.resultado) << c.nome;
        EXPECT_EQ(v, R(c.valor)) << c.nome << ": " << v.texto(4).toStdString();
    }
    // No case shows a message, not even the one where a first value of 0 ends in kSemCadastro.
    // That result therefore comes with a message for an unknown code and without one here.
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(MultaJuros, AMissingSettingBeepsAndSaysSoLeavingTheAmount)
{
    caixa::Roteiro r;
    Dinheiro v = R("10");
    // Code 99 is not among the rows of SetUp, so the lookup finds nothing and the charge must come
    // back as it went in.
    EXPECT_EQ(Calcula_MultaJuros(contas(), 99, dia(1, 1, 2024), dia(1, 3, 2024), v, false), kSemCadastro);
    EXPECT_EQ(v, R("10"));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Registro no cadastro de multa/juros não encontrado. Verifique...!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(r.ultima().estilo, 16);
    // The beep is counted apart from the message box, so both have to happen once.
    EXPECT_EQ(r.beeps(), 1);
}

TEST(DiasInteiros, HalfDaysGoToTheEvenNeighbour)
{
    // The difference is 10.5 days and goes to the even 10; the next line has 11.5 and goes to 12.
    // Plain rounding up would give 11 and 12, truncation 10 and 11.
    EXPECT_EQ(DiasInteiros(dia(1, 1, 2024), dia(11, 1, 2024, 12)), 10);
    EXPECT_EQ(DiasInteiros(dia(1, 1, 2024), dia(12, 1, 2024, 12)), 12);
    // Thirteen hours are past the half, so 10.54 days round up to 11 with no tie to settle.
    EXPECT_EQ(DiasInteiros(dia(1, 1, 2024), dia(11, 1, 2024, 13)), 11);
    // With the dates swapped, -10.5 goes to -10: the rule for ties is the same on both sides of
    // zero.
    EXPECT_EQ(DiasInteiros(dia(11, 1, 2024, 12), dia(1, 1, 2024)), -10);
    // Qt turns an invalid time on a valid date into midnight, so the count is whole: 31 days of
    // January plus 29 of February 2024.
    EXPECT_EQ(DiasInteiros(dia(1, 1, 2024), QDateTime(QDate(2024, 3, 1), QTime())), 60);
}

// ---------------------------------------------------------------- bands

class Faixas : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // The memo lives in the shared state and the routines append to it, so lines left by an
        // earlier test would spoil the exact comparisons.
        rq::estado().vMemoriaCalculo.clear();
        // The limits are cumulative: the bands cover 10, 10 and 30 m³, not 10, 20 and 50. Each
        // band has a current price and an inclusion price.
        for (auto [lim, atual, incl] : {std::tuple{10, "1", "5"}, {20, "2", "6"}, {50, "3", "7"}})
            contas().exec("INSERT INTO AnexoFaixa (Cod_tarifa, Tipo, Categ, Sub_categ, Origem, Faixa_cons, Vl_atual, "
                          "Vl_inclusao) VALUES (1, 'H', 'A', 1, 'A', ?, ?, ?)",
                          {lim, atual, incl});
    }
    // Prepares a request that matches the rows of SetUp. Fields not set here keep their defaults,
    // and the tests change just the ones they are about.
    CalculoFaixas calculo(const char *tipoCalculo, const char *consumo)
    {
        CalculoFaixas f;
        f.tipo = "H";
        f.categ = "A";
        f.sub_categ = 1;
        f.origem = "A";
        f.TipoCalculo = tipoCalculo;
        f.ConsumoRestante = R(consumo);
        return f;
    }
    // A member, so it lasts for the whole test; the memo texts expected below are written with a
    // decimal comma.
    LocalBrasil local;
};

TEST_F(Faixas, EachCalculationKindPricesTheConsumptionOverTheBands)
{
    // PrecoAtual picks the price column: -1 the current price, 0 the inclusion price. With 35 m³
    // the progressive kind gives 10 x 1 + 10 x 2 + 15 x 3 = 75, or 10 x 5 + 10 x 6 + 15 x 7 = 215.
    // totalAntes is put in the total before the call, which shows whether a kind adds to it,
    // replaces it or leaves it alone.
    struct Caso {
        const char *nome, *tipo, *consumo;
        const char *minimo;
        int deducao, economiasA, precoAtual;
        const char *totalAntes, *total, *restante;
    } casos[] = {
        {"progressive", "C", "35", "", 0, 0, -1, "0", "75", "0"},
        {"progressive at inclusion prices", "C", "35", "", 0, 0, 0, "0", "215", "0"},
        {"progressive adds to what came", "C", "5", "", 0, 0, -1, "7", "12", "0"},
        {"one band, deduction replaces the total", "D", "35", "", 10, 0, -1, "999", "75", "35"},
        {"one band, all deducted", "D", "8", "", 10, 0, -1, "999", "0", "8"},
        {"minimum charged whole", "M", "6", "M", 0, 0, -1, "0", "10", "0"},
        {"minimum then the band that holds the rest", "M", "35", "", 0, 0, -1, "0", "85", "25"},
        {"minimum per economy", "F", "25", "", 0, 3, -1, "0", "30", "-5"},
        {"unknown kind", "X", "25", "", 0, 0, -1, "4", "4", "25"},
    };
    // Kind D prices 35 - 10 = 25 at 3 and leaves the consumption as it was. Kind M charges the
    // first 10 m³ at 1 and the other 25 at the price of the band that holds 25, so 10 + 75 = 85.
    // Kind F charges 3 economies x 10 m³ = 30, and the remaining consumption goes below zero: 25 -
    // 30 = -5.
    for (const Caso &c : casos) {
        CalculoFaixas f = calculo(c.tipo, c.consumo);
        f.Minimo = c.minimo;
        f.Deducao = c.deducao;
        f.EconomiasA = c.economiasA;
        f.PrecoAtual = c.precoAtual;
        f.ValorTotal = R(c.totalAntes);
        ASSERT_TRUE(Calcula_ValorFaixas(contas(), f)) << c.nome;
        EXPECT_EQ(f.ValorTotal, R(c.total)) << c.nome << ": " << f.ValorTotal.texto(4).toStdString();
        EXPECT_EQ(f.ConsumoRestante, R(c.restante)) << c.nome << ": " << f.ConsumoRestante.texto(4).toStdString();
    }
    // None of these cases sets a memo option, so the calculation must leave the memo empty.
    EXPECT_TRUE(rq::estado().vMemoriaCalculo.isEmpty());
}

// The minimum per economy counts the economies of the band's own category,
// whatever the others hold.
TEST_F(Faixas, TheMinimumPerEconomyTakesItsOwnCategorysEconomies)
{
    // Category A already has these bands from SetUp; adding it here would double them.
    for (const char *categ : {"B", "C", "D", "O"})
        for (auto [lim, atual, incl] : {std::tuple{10, "1", "5"}, {20, "2", "6"}, {50, "3", "7"}})
            contas().exec("INSERT INTO AnexoFaixa (Cod_tarifa, Tipo, Categ, Sub_categ, Origem, Faixa_cons, Vl_atual, "
                          "Vl_inclusao) VALUES (1, 'H', ?, 1, 'A', ?, ?, ?)",
                          {QString(categ), lim, atual, incl});
    const std::pair<const char *, int> economias[] = {{"A", 2}, {"B", 3}, {"C", 4}, {"D", 5}, {"O", 6}};
    for (const auto &[categ, n] : economias) {
        CalculoFaixas f = calculo("F", "15");
        f.categ = categ;
        // Every request carries all five counts, and they differ, so the total tells which one was
        // used: 20 for A up to 60 for O.
        f.EconomiasA = 2;
        f.EconomiasB = 3;
        f.EconomiasC = 4;
        f.EconomiasD = 5;
        f.EconomiasO = 6;
        ASSERT_TRUE(Calcula_ValorFaixas(contas(), f)) << categ;
        // Above the first band: its 10 m³ per economy at 1, the rest left over.
        EXPECT_EQ(f.ValorTotal, Dinheiro::deInteiro(10 * n)) << categ << ": " << f.ValorTotal.texto(4).toStdString();
    }
}

TEST_F(Faixas, FirstBandOnlyAndMissingBandsPerMeterKind)
{
    CalculoFaixas f = calculo("C", "35");
    // Mode 0 stops at the first band: its limit and price come back in FaixaMinima and
    // ValorMinimo, and the total is not touched.
    f.modo = 0;
    ASSERT_TRUE(Calcula_ValorFaixas(contas(), f));
    EXPECT_EQ(f.FaixaMinima, 10);
    EXPECT_EQ(f.ValorMinimo, R("1"));
    EXPECT_EQ(f.ValorTotal, Dinheiro());

    caixa::Roteiro r;
    CalculoFaixas estimado = calculo("C", "35");
    // No band exists for kind "E", yet the call succeeds without a message. For "H" below, the
    // same lack fails with one, so a true result does not prove that bands were found.
    estimado.tipo = "E";
    EXPECT_TRUE(Calcula_ValorFaixas(contas(), estimado));
    EXPECT_EQ(r.quantas(), 0);
    CalculoFaixas semFaixa = calculo("C", "35");
    semFaixa.categ = "B";
    EXPECT_FALSE(Calcula_ValorFaixas(contas(), semFaixa));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Nenhum registro na tab. AnexoFaixa encontrado. Verifique...!");
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
}

TEST_F(Faixas, TheMemoShowsEachBandCharacterForCharacter)
{
    CalculoFaixas f = calculo("C", "35");
    f.OpcaoMemoria = "3";
    ASSERT_TRUE(Calcula_ValorFaixas(contas(), f));
    // The lines add up to the progressive total: 10 + 20 + 45 = 75. The line break stands between
    // lines, so the last one ends without it.
    EXPECT_EQ(rq::estado().vMemoriaCalculo, "000000-000010     10x   1,0000=  10,0000 \r\n"
                                            "000001-000020     10x   2,0000=  20,0000 \r\n"
                                            "000001-000050     15x   3,0000=  45,0000 ");

    rq::estado().vMemoriaCalculo.clear();
    CalculoFaixas m = calculo("M", "35");
    // The minimum kind is asked for its memo through OpcaoMemoria2, not OpcaoMemoria. Its two
    // lines show the parts of the total, 10 for the minimum and 25 x 3 = 75.
    m.OpcaoMemoria2 = "M";
    ASSERT_TRUE(Calcula_ValorFaixas(contas(), m));
    EXPECT_EQ(rq::estado().vMemoriaCalculo.toStdString(), "Mínimo(000010) 00010    1,0000   10,0000\r\n"
                                                          "Faixa 000050 00025x   3,0000=  75,0000");

    // Another origin writes no band lines.
    rq::estado().vMemoriaCalculo.clear();
    CalculoFaixas outra = calculo("C", "35");
    outra.origem = "B";
    // Without a band for origin "B" the call would return false, as it does for category B, and
    // the empty memo would prove nothing.
    contas().exec("INSERT INTO AnexoFaixa (Cod_tarifa, Tipo, Categ, Sub_categ, Origem, Faixa_cons, Vl_atual) "
                  "VALUES (1, 'H', 'A', 1, 'B', 10, 1)");
    outra.OpcaoMemoria = "3";
    ASSERT_TRUE(Calcula_ValorFaixas(contas(), outra));
    EXPECT_EQ(rq::estado().vMemoriaCalculo, "");
}

TEST_F(Faixas, MemoLinesKeepTheirWidthsAndLongValuesGoWhole)
{
    // A reference to the shared memo, so it follows what each call appends and clear() empties the
    // state itself.
    QString &memo = rq::estado().vMemoriaCalculo;
    Memo_Faixa(50, R("5000"), R("3"));
    EXPECT_EQ(memo, "Faixa 000050 05000x   3,0000=15000,0000");
    Memo_Faixa(50, R("5000"), R("3"));
    // The same call gives a different text once the memo has a line: the amount keeps to nine
    // characters, " 15000,00", where the first line showed all ten of 15000,0000. section skips
    // that first line.
    EXPECT_EQ(memo.section("\r\n", 1), "Faixa 000050 05000x   3,0000= 15000,00");
    memo.clear();
    Memo_FaixaTexto("00", "10", R("10"), R("1.5"), "", "M");
    // A lower limit of 10 is printed as 11, the first m³ of the band. The leading X is dropped and
    // the text after it takes the place of quantity, price and amount, followed by "(A)".
    Memo_FaixaTexto("10", "20", R("7"), R("2"), "(A)", "XTaxa fixa ");
    // The last figure is the product: 2 x 1.5 = 3.
    Memo_Estimado(12, 2, R("1.5"));
    EXPECT_EQ(memo, "000000-000010     9x   1,5000=     13,5 \r\n"
                    "000011-000020      Taxa fixa (A)\r\n"
                    "Estimado (00012) 02 1,5000 3,0000");
}

TEST_F(Faixas, BandLimitsOfARowAndTheSocialAnnex)
{
    QStringList nomes;
    QVector<QVariant> valores;
    for (int n = 1; n <= 20; ++n) {
        nomes << QString("Faixa_cons%1").arg(n);
        // The columns hold 10, 0, 30, NULL and then zeros, and the expected count is 2. With the
        // first column at 0 the result is -1, although the third still holds 30.
        valores << (n == 1 ? QVariant(10) : n == 3 ? QVariant(30) : n == 4 ? QVariant() : QVariant(0));
    }
    const db::Row linha(nomes, valores);
    EXPECT_EQ(Conta_FaixasCons(linha), 2);
    // The limit belongs to the band: 10 fits and 10.01 does not.
    EXPECT_TRUE(Verifica_FaixaCons(R("10"), linha, 1));
    EXPECT_FALSE(Verifica_FaixaCons(R("10.01"), linha, 1));
    EXPECT_FALSE(Verifica_FaixaCons(R("0"), linha, 4));  // NULL
    // The row has twenty columns, so index 21 must answer false instead of failing.
    EXPECT_FALSE(Verifica_FaixaCons(R("0"), linha, 21));
    valores[0] = 0;
    EXPECT_EQ(Conta_FaixasCons(db::Row(nomes, valores)), -1);

    // Both rows share category and subcategory and differ in kind and Social. A filled second text
    // gives the answer of the "H" row, a blank one that of the "E" row, and a category with no row
    // is not social.
    contas().exec("INSERT INTO ANEXO (Tipo, categ, sub_categ, Social) VALUES ('H', 'A', 2, '1'), ('E', 'A', 2, '0')");
    EXPECT_TRUE(Verifica_AnexoSocial(contas(), "A", "Y12345", 2));
    EXPECT_FALSE(Verifica_AnexoSocial(contas(), "A", "  ", 2));
    EXPECT_FALSE(Verifica_AnexoSocial(contas(), "B", "Y12345", 2));
}

// ---------------------------------------------------------------- formulas

TEST(FormulasDinheiro, DiscountsCoefficientsAndInstalments)
{
    // The amount is replaced by the discount itself, as a negative value. On a base of 100 the
    // figures read as percentages: 40 for a reference of 5, 30 for 7 and 10. Above 10 the amount
    // becomes 0 and the call returns false.
    struct Desconto {
        const char *referencia, *esperado;
        bool aplicou;
    } descontos[] = {{"5", "-40", true}, {"7", "-30", true}, {"10", "-30", true}, {"10.01", "0", false}};
    for (const Desconto &d : descontos) {
        Dinheiro v = R("100");
        EXPECT_EQ(Calcula_DescontoFaixa(R(d.referencia), v), d.aplicou) << d.referencia;
        EXPECT_EQ(v, R(d.esperado)) << d.referencia;
    }
    EXPECT_EQ(Calcula_Coeficiente1({}, R("10"), 3), R("17.29"));
    EXPECT_EQ(Calcula_Coeficiente2({}, R("10"), 3), R("44.18"));

    // The interest is one period's on the whole amount, 1000 x 2% = 20, whatever the number of
    // instalments. The Price instalment is 1000 x 0.02 / (1 - 1.02^-10) = 111.33. That formula
    // divides by zero at a rate of 0, where the amount is simply split, 1000 / 12 = 83.33. With no
    // instalments both results are 0.
    struct Parcela {
        const char *valor, *taxa;
        qint16 parcelas;
        const char *juros, *price;
    } parcelas[] = {
        {"1000", "2", 10, "20", "111.33"},
        {"1000", "1", 12, "10", "88.85"},
        {"1000", "0", 12, "0", "83.33"},
        {"1000", "1", 0, "0", "0"},
        {"250000", "0.85", 360, "2125", "2230.97"},
    };
    for (const Parcela &p : parcelas) {
        Dinheiro juros, price;
        Calcula_ValorParcelaJuros(R(p.valor), R(p.taxa), p.parcelas, juros);
        Calcula_ParcelaPrice(R(p.valor), R(p.taxa), p.parcelas, price);
        EXPECT_EQ(juros, R(p.juros)) << p.valor << " " << p.taxa << " " << p.parcelas << ": " << juros.texto(4).toStdString();
        EXPECT_EQ(price, R(p.price)) << p.valor << " " << p.taxa << " " << p.parcelas << ": " << price.texto(4).toStdString();
    }
}

TEST(Arredondamento, MoneyTiesToEvenFormattedTextsAwayFromZero)
{
    // Amounts keep four decimals, and 0.00005 lies halfway between 0 and 0.0001, so it goes to the
    // even 0. The value is given as a fraction because a double could not hold such a tie exactly.
    EXPECT_EQ(ParaDinheiro({5, 100000}), R("0"));       // 0.00005
    EXPECT_EQ(ParaDinheiro({15, 100000}), R("0.0002"));  // 0.00015
    EXPECT_EQ(ParaDinheiro({-15, 100000}), R("-0.0002"));
    EXPECT_EQ(DuasCasas(Fracao{125, 10000}), R("0.01"));  // 0.0125
    // Half a cent goes away from zero here; the rule of ParaDinheiro would give 0.00. The negative
    // case below mirrors it.
    EXPECT_EQ(DuasCasas(Fracao{5, 1000}), R("0.01"));
    EXPECT_EQ(DuasCasas(Fracao{-5, 1000}), R("-0.01"));
}

// ---------------------------------------------------------------- words

TEST(Extenso, AmountsInWords)
{
    // The text is read with dots for thousands and a comma for decimals. The singular "real"
    // follows the last group of three digits: 1001 ends in "um real" because that group is 1,
    // while 101 takes "reais". Amounts from a trillion up, negative ones, zero and texts that are
    // not numbers give an empty text, and 0,005 is first rounded to one cent.
    struct Caso {
        const char *valor, *texto;
    } casos[] = {
        {"1234,56", "Um mil e duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {"1,00", "Um real"},
        {"2,00", "Dois reais"},
        {"0,50", "Cinquenta centavos"},
        {"1,01", "Um real e um centavo"},
        {"0,00", ""},
        {"1001,00", "Um mil e um real"},
        {"1.000.000,00", "Um milhão reais"},
        {"100,00", "Cem reais"},
        {"101,00", "Cento e um reais"},
        {"110,00", "Cento e dez reais"},
        {"2.000.000.001,00", "Dois bilhões e um real"},
        {"999.999.999.999,99", "Novecentos e noventa e nove bilhões e novecentos e noventa e nove milhões e "
                               "novecentos e noventa e nove mil e novecentos e noventa e nove reais e noventa e "
                               "nove centavos"},
        {"1.000.000.000.000,00", ""},
        {"-5,00", ""},
        {"cinco", ""},
        {"", ""},
        {"0,005", "Um centavo"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Valor_PorExtenso(QString::fromUtf8(c.valor)), QString::fromUtf8(c.texto)) << c.valor;
    // A single group comes in lower case; the capital belongs to the whole amount. 1 takes the
    // first name and larger numbers the second, while 0 drops the name too.
    EXPECT_EQ(Extenso_Grupo(245, "mil", "mil"), "duzentos e quarenta e cinco mil");
    EXPECT_EQ(Extenso_Grupo(1, QString::fromUtf8("milhão"), QString::fromUtf8("milhões")), QString::fromUtf8("um milhão"));
    EXPECT_EQ(Extenso_Grupo(100, "", ""), "cem");
    EXPECT_EQ(Extenso_Grupo(0, "mil", "mil"), "");
}

// ---------------------------------------------------------------- day splits

class RateioDias : public ::testing::Test {
protected:
    void SetUp() override { liga(QDate(2024, 3, 11), 100000); }
    // The setting sits in the shared state, so it is reset or it would reach the tests that run
    // later.
    void TearDown() override { rq::resetEstado(); }
    void liga(QDate data, qint64 perc)
    {
        rq::Estado &e = rq::estado();
        // An invalid date switches the setting off, which is how liga(QDate(), 0) is used below.
        e.ParamControle197 = data.isValid();
        e.ParamControle197_Data = data;
        e.ParamControle197_Valor = perc;
    }
};

TEST_F(RateioDias, TheDaysBeforeTheDateAreRaisedOrChargedAtTheOldAmount)
{
    // The last eight digits are the start of the period, 01032024 for 1 March 2024. With the end
    // on 31 March, the setting's date of 11 March falls inside.
    const QString ref = "000001234000101032024";
    const QDateTime fim = dia(31, 3, 2024);
    EXPECT_EQ(Aplica_PercentualProporcional(ref, fim, R("300")), R("310"));
    // The result lies between the old 300 and the new 330 because the date splits the period.
    EXPECT_EQ(Rateia_ValorProporcional(ref, fim, R("300"), R("330")), R("321"));
    // A negative amount gives 0 instead of a negative share, in both routines.
    EXPECT_EQ(Aplica_PercentualProporcional(ref, fim, R("-300")), R("0"));
    EXPECT_EQ(Rateia_ValorProporcional(ref, fim, R("-300"), R("-330")), R("0"));
    // No start date, or a start that is not a date.
    EXPECT_EQ(Aplica_PercentualProporcional("000000000000000000000", fim, R("300")), R("300"));
    EXPECT_EQ(Aplica_PercentualProporcional("0000000000099999999", fim, R("300")), R("300"));
    // With no usable start the new amount comes back with its four decimals, whereas a period that
    // begins on the date is rounded to cents.
    EXPECT_EQ(Rateia_ValorProporcional("0000000000099999999", fim, R("300"), R("330.0051")), R("330.0051"));
    // Periods ending before the date or starting after it.
    EXPECT_EQ(Aplica_PercentualProporcional(ref, dia(11, 3, 2024), R("300")), R("300"));
    // The new amount holds whole on both sides, for a period that ended before the date as for one
    // that starts after it; the old amount counts where the date falls inside.
    EXPECT_EQ(Rateia_ValorProporcional(ref, dia(10, 3, 2024), R("300"), R("330")), R("330"));
    EXPECT_EQ(Rateia_ValorProporcional("000000000000012032024", fim, R("300"), R("330")), R("330"));
    // The date at the start: the new amount, to two decimals.
    EXPECT_EQ(Rateia_ValorProporcional("000000000000011032024", fim, R("300"), R("330.005")), R("330.01"));
}

TEST_F(RateioDias, WithTheSettingOffNothingChanges)
{
    liga(QDate(), 0);
    const QString ref = "000001234000101032024";
    EXPECT_EQ(Aplica_PercentualProporcional(ref, dia(31, 3, 2024), R("300")), R("300"));
    // The setting is off, so the new amount passes through without even being rounded to cents.
    EXPECT_EQ(Rateia_ValorProporcional(ref, dia(31, 3, 2024), R("300"), R("330.0051")), R("330.0051"));
}
