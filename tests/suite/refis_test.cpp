// Debt renegotiation: loading a programme, its band discounts, debt
// balances and the checks before an agreement.

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "suite/refis/dividas.h"
#include "suite/refis/programa.h"
#include "harness/fixture.h"
#include "harness/local_brasil.h"

#include <gtest/gtest.h>

using namespace suite;
using db::Dinheiro;

namespace {

Dinheiro Rs(const char *t) { return Dinheiro::deTexto(t); }

// A band record as the accounts side stores it.
QString faixa(const char *prefixo, int de, int ate, const char *pct, const char *inferior, const char *superior,
              const QString &classe)
{
    // Numbers are stored without their comma and padded with zeros: "050,00" becomes 05000 and
    // "99999,99" becomes 000009999999. The decimals must therefore be written out in the
    // arguments, or the stored value shifts.
    const QString p = QString(pct).remove(','), i = QString(inferior).remove(','), s = QString(superior).remove(',');
    // Two characters of prefix, three digits each for the first and last instalment count, set off
    // by two blanks, then five digits of percentage, twelve for each value limit and the class.
    // The loader depends on these positions.
    return QString("%1%2  %3  %4%5%6").arg(prefixo).arg(de, 3, 10, QChar('0')).arg(ate, 3, 10, QChar('0'))
               .arg(p.rightJustified(5, '0'), i.rightJustified(12, '0'), s.rightJustified(12, '0')) +
           classe;
}

// The programme's NOT NULL columns a fixture row leaves out, with blanks
// of their kind (what a row the register writes holds at least).
void completaPrograma(QString &cols, QString &marcas, db::Binds &b)
{
    const QVector<QPair<QString, QVariant>> obrigatorias{
        {"Data_implant", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}, {"Descricao", ""}, {"Decreto", ""}, {"RenegociarRefis", ""},
        {"ValorMinimoParc", 0}, {"QntdMaxParc", 0}, {"UtilizaMulta", ""}, {"UtilizaFaixaLimite", ""}, {"TipoDesconto", ""},
        {"AlteraDescontoRefis", ""}, {"DesconsideraVrMinParc", 0}, {"TipoParcelas", ""}};
    // Names are compared trimmed and in lower case, so a column the caller already gave is not
    // added twice, which the INSERT would refuse.
    QStringList ditas;
    for (const QString &c : cols.split(','))
        ditas << c.trimmed().toLower();
    for (const auto &[c, v] : obrigatorias)
        if (!ditas.contains(c.toLower())) {
            // Column, mark and value are added together; the three lists must stay the same length
            // and in the same order.
            cols += ", " + c;
            marcas += ", ?";
            b << v;
        }
}

class Refis : public rqtest::BancoTeste {
protected:
    // Gives the shared state itself, so tests can set its fields before a call as well as read
    // them after it.
    rq::ControleRefis &estado() { return rq::estado().Refis; }

    // A programme row; returns its code.
    qint16 programa(const QString &colunas = {}, const db::Binds &valores = {})
    {
        QString cols = "ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, Decreto";
        QString marcas = "?, ?, ?, ?";
        // The blanks around the decree let the loading test see that the text is trimmed.
        db::Binds b{91, 92, 93, "  Decreto 12/2024  "};
        if (!colunas.isEmpty()) {
            // The caller's columns and values must match in number and order, since one mark is
            // added per value.
            cols += ", " + colunas;
            for (int i = 0; i < valores.size(); ++i)
                marcas += ", ?";
            b += valores;
        }
        completaPrograma(cols, marcas, b);
        contas().exec("INSERT INTO DA_ControleRefis (" + cols + ") VALUES (" + marcas + ")", b);
        // The highest code is taken for the row just inserted, which holds as long as codes grow
        // with each insert.
        return qint16(contas().scalar("SELECT MAX(Cod_ControleRefis) FROM DA_ControleRefis").toInt());
    }
    void faixaDe(qint16 cod, int indice, const QString &valor)
    {
        contas().exec("INSERT INTO DA_ControleRefis_FaixaParcela (Cod_ControleRefis, Indice, Valor) VALUES (?, ?, ?)",
                      {cod, indice, valor});
    }
    // Loads bands straight into the state, as the loader leaves them.
    void bandas(const QString &tipoParcelas, const QStringList &fontes)
    {
        // The programme says how many bands it has, so the count is stored with it and the bands
        // are numbered from 1.
        const qint16 cod = programa("QntdFaixaParcelas, TipoParcelas", {int(fontes.size()), tipoParcelas});
        for (int i = 0; i < fontes.size(); ++i)
            faixaDe(cod, i + 1, fontes[i]);
        qint16 c = cod;
        // In a helper, ASSERT_TRUE leaves just the helper; the failure is recorded, but the
        // calling test carries on with whatever the state holds.
        ASSERT_TRUE(Carrega_ControleRefis(contas(), c));
    }
};

} // namespace

TEST_F(Refis, TheDefaultProgrammeIsLoadedWithItsBandsAndItsCodeWrittenBack)
{
    rqtest::LocalBrasil br;
    // ConfigReneg = 1 marks the default programme. The other values include spellings, NULLs and
    // an odd letter that the loader has to turn into codes and flags.
    const qint16 cod = programa("ConfigReneg, QntdFaixaParcelas, TipoDivida, TipoDesconto, ServMulta, ServJuros, "
                                "QntdParcelasAtraso, ConfigHonorarios, DataInicioVigencia, DataFimVigencia, "
                                "DataInicioAplicacao, UtilizaMulta, TipoMulta, TipoAplicacaoMulta, "
                                "DesconsideraVrMinParc, AlteraDescontoRefis",
                                {1, 1, QString::fromUtf8("não ajuizada"), "V", "", "JUROS", QVariant(), QVariant(),
                                 QDate(1899, 12, 31).startOfDay(), QDate(2025, 6, 30).startOfDay(),
                                 QDate(2025, 1, 2).startOfDay(), "Sim", "Valor", "C", 1, "x"});
    faixaDe(cod, 1, faixa("01", 1, 12, "050,00", "0,00", "99999,99", "JUROS"));
    // -1 asks for the default programme; the code found is written back into the same variable.
    qint16 codigo = -1;
    ASSERT_TRUE(Carrega_ControleRefis(contas(), codigo));
    EXPECT_EQ(codigo, cod);
    const rq::ControleRefis &r = estado();
    EXPECT_EQ(r.vDecretoRefis, "Decreto 12/2024");
    // The blanks between the counts are gone and the percentage has its comma again: prefix 01,
    // counts 001 and 012, then 050,00.
    EXPECT_EQ(r.vFaixaParcelaRefis, QStringList{"01001012050,00"});
    EXPECT_TRUE(r.vFaixaValorRefis.value(0).endsWith("050,00JUROS")) << r.vFaixaValorRefis.value(0).toStdString();
    // The value list is a second layout of the same band: after the prefix come the limits,
    // thirteen characters each with their comma, then percentage and class.
    EXPECT_EQ(r.vFaixaValorRefis.value(0).mid(2, 13), "0000000000,00");
    EXPECT_EQ(r.vTipoDividaRefis, 0);
    EXPECT_EQ(r.vQntdParcelasAtrasoRefis, 1);   // NULL
    EXPECT_EQ(r.vConfigHonorariosRefis, 1);     // blank
    EXPECT_FALSE(r.vDataInicioVigenciaRefis.isValid()); // 31/12/1899 is no date
    EXPECT_EQ(r.vDataFimVigenciaRefis, QDate(2025, 6, 30));
    // The application dates are kept as dd/MM/yyyy text, empty when absent, while the validity
    // dates above are QDate.
    EXPECT_EQ(r.vDataInicioAplicacaoRefis, "02/01/2025");
    EXPECT_EQ(r.vDataFimAplicacaoRefis, "");
    EXPECT_TRUE(r.vUtilizaMultaRefis);
    EXPECT_TRUE(r.vTipoMultaRefis);
    EXPECT_EQ(r.vTipoAplicacaoMultaRefis, 1);
    EXPECT_TRUE(r.vDesconsideraVrMinParcRefis);
    // The stored "x" is no known answer and falls back to "N".
    EXPECT_EQ(r.vAlteraDescontoRefis, "N");
    // Discounts by value: the service texts shortened, "0" for none.
    EXPECT_EQ(r.vServMultaRefis, "0");
    // "JUROS" is cut to two letters, which is the form later comparisons have to use.
    EXPECT_EQ(r.vServJurosRefis, "JU");
    EXPECT_EQ(r.vServCorrecaoRefis, "0");
    EXPECT_EQ(r.vCodServDescMultaRefis, 91);
    // The array holds interest first and correction second; the fine's code has a field of its
    // own.
    EXPECT_EQ((r.vServDescontoRefis), (std::array<qint16, 2>{92, 93}));
}

TEST_F(Refis, WithoutAProgrammeInForceNoDiscountApplies)
{
    // Values from an earlier programme are put in first, so the checks show which fields a load
    // without result resets and which it leaves.
    estado().vDecretoRefis = "anterior";
    estado().vCodServDescMultaRefis = 5;
    estado().vServDescontoRefis = {6, 7};
    qint16 codigo = -1; // nothing marked as default
    programa("ConfigReneg", {0});
    // Finding no default is not a failure: the call returns true and the code stays -1, so a
    // caller has to check the code as well.
    ASSERT_TRUE(Carrega_ControleRefis(contas(), codigo));
    EXPECT_EQ(codigo, -1);
    EXPECT_EQ(estado().vCodServDescMultaRefis, 0);
    EXPECT_EQ((estado().vServDescontoRefis), (std::array<qint16, 2>{0, 0}));
    // The old decree is still in the state. With no programme loaded, the zero service codes are
    // what tells that no discount applies.
    EXPECT_EQ(estado().vDecretoRefis, "anterior");

    // Three codes 0: the codes are the only thing loaded.
    {
        // Written by hand because programa() puts 91 to 93 in the discount columns, and this case
        // needs a programme without them.
        QString cols = "ServDescontoMulta, Decreto", marcas = "?, ?";
        db::Binds b{0, "novo"};
        completaPrograma(cols, marcas, b);
        contas().exec("INSERT INTO DA_ControleRefis (" + cols + ") VALUES (" + marcas + ")", b);
    }
    qint16 semDesconto = qint16(contas().scalar("SELECT MAX(Cod_ControleRefis) FROM DA_ControleRefis").toInt());
    codigo = semDesconto;
    ASSERT_TRUE(Carrega_ControleRefis(contas(), codigo));
    EXPECT_EQ(codigo, semDesconto);
    // The row holds the decree "novo", yet the old one stays: the load ends after the codes.
    EXPECT_EQ(estado().vDecretoRefis, "anterior");
}

TEST_F(Refis, LimitsStayWhenTheNextProgrammeDoesNotUseThemAndABadBandRefusesTheLoad)
{
    const qint16 a = programa("UtilizaFaixaLimite", {"S"});
    // Two limits are stored without a count in the programme, so the count of 2 checked below
    // comes from the rows themselves.
    for (int i : {1, 2})
        contas().exec("INSERT INTO DA_CONTROLEREFIS_LimiteParcela (Cod_ControleRefis, Indice, Valor) VALUES (?, ?, ?)",
                      {a, i, QString("limite %1").arg(i)});
    qint16 c = a;
    ASSERT_TRUE(Carrega_ControleRefis(contas(), c));
    EXPECT_EQ(estado().vQteLimiteParcelaRefis, 2);
    EXPECT_EQ(estado().vLimiteParcelaRefis, (QStringList{"limite 1", "limite 2"}));

    c = programa("UtilizaFaixaLimite", {"N"});
    ASSERT_TRUE(Carrega_ControleRefis(contas(), c));
    EXPECT_FALSE(estado().vUtilizaFaixaLimiteRefis);
    // Turning the limits off changes the flag and not the list, so code that reads the list must
    // look at vUtilizaFaixaLimiteRefis first.
    EXPECT_EQ(estado().vLimiteParcelaRefis, (QStringList{"limite 1", "limite 2"}));

    const qint16 ruim = programa("QntdFaixaParcelas, TextoCancelamento", {2, "ruim"});
    faixaDe(ruim, 1, faixa("01", 1, 12, "050,00", "0,00", "99,99", "JUROS"));
    // The letter in the first count makes the second band unreadable, while the first is good; one
    // bad band is enough to refuse the programme.
    faixaDe(ruim, 2, "0100A  012  05000");
    caixa::Roteiro roteiro;
    c = ruim;
    // The load fails before anything reaches the state: the text and band count checked below are
    // still those of the programme loaded before. The message names the band by its index.
    EXPECT_FALSE(Carrega_ControleRefis(contas(), c));
    EXPECT_EQ(c, ruim);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("faixa 2")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(estado().vTextoCancelamentoRefis, ""); // still the programme before
    EXPECT_EQ(estado().vQntdFaixaParcelasRefis, 0);
}

TEST_F(Refis, ClearingResetsItsListOnly)
{
    estado().vDecretoRefis = "d";
    estado().vQntdFaixaParcelasRefis = 3;
    estado().vFaixaParcelaRefis = QStringList{"a", "b", "c"};
    estado().vCodServDescMultaRefis = 9;
    estado().vDataFimAplicacaoRefis = "31/12/2025";
    Limpa_ControleRefis();
    EXPECT_EQ(estado().vDecretoRefis, "");
    EXPECT_EQ(estado().vQntdFaixaParcelasRefis, 0);
    // The list keeps one empty entry rather than none, so a size of 1 does not mean there is a
    // band; the count of 0 does.
    EXPECT_EQ(estado().vFaixaParcelaRefis, QStringList{QString()});
    // The start of validity goes to today and not to an invalid date.
    EXPECT_EQ(estado().vDataInicioVigenciaRefis, QDate::currentDate());
    // The fine's discount service and the end of the application period survive the clearing;
    // whoever needs them empty has to reset them.
    EXPECT_EQ(estado().vCodServDescMultaRefis, 9);
    EXPECT_EQ(estado().vDataFimAplicacaoRefis, "31/12/2025");
}

TEST_F(Refis, BandsAreFoundByCountClassAndValue)
{
    // Kind 3: each band one class; a blank class takes the one before.
    bandas("03", {faixa("01", 1, 12, "050,00", "0,00", "100,00", "MULTA"),
                  faixa("02", 1, 12, "040,00", "100,01", "999,99", "   "),
                  faixa("03", 1, 24, "030,00", "0,00", "999,99", "JUROS"),
                  faixa("04", 1, 24, "020,00", "0,00", "999,99", "JUROS")});
    // pagar is the percentage left to pay, 100 less the band's discount, and 0 means that no band
    // was found. A found band without discount would give 100, so the two must not be confused.
    struct Caso {
        int parcelas, classe;
        const char *pagar;
    };
    // With 18 instalments neither MULTA band fits, since both end at 12. For interest at 6 the
    // third and fourth bands both fit, and the first found gives 100 - 30 = 70, not 80. No band
    // has the correction class, so the answer is 0.
    for (const Caso &k : {Caso{6, Multa, "50"}, Caso{18, Multa, "0"}, Caso{6, Juros, "70"}, // the first of two
                          Caso{6, Correcao, "0"}})
        EXPECT_EQ(Calcula_PercentualFaixaParcela(k.parcelas, k.classe), Rs(k.pagar)) << k.parcelas << " " << k.classe;
    // The upper limit belongs to the band: 100 falls in the first, and one cent more moves to the
    // second.
    EXPECT_EQ(Calcula_PercentualFaixaValor(Rs("100"), Multa), Rs("50"));
    EXPECT_EQ(Calcula_PercentualFaixaValor(Rs("100.01"), Multa), Rs("60")); // blank class: still MULTA
    // Above the highest limit, 999.99, there is no band and the answer is 0, as for a class
    // without bands.
    EXPECT_EQ(Calcula_PercentualFaixaValor(Rs("1000"), Multa), Rs("0"));
    EXPECT_EQ(Calcula_PercentualFaixaValor(Rs("5"), Correcao), Rs("0"));
    EXPECT_EQ(Calcula_ValorPercentual(Rs("33.3333"), Rs("10.0001")), Rs("3.3334")); // 3.33336666 -> four decimals

    // Any other kind: a band holds every class.
    bandas("01", {faixa("01", 1, 12, "050,00", "0,00", "0,00", "MULTA")});
    // The band is marked MULTA and still serves the correction, because in this kind its class is
    // not compared.
    EXPECT_EQ(Calcula_PercentualFaixaParcela(6, Correcao), Rs("50"));
}

TEST_F(Refis, TheNegotiationPaysWhatTheBandOrTheBoxLeaves)
{
    bandas("01", {faixa("01", 1, 12, "040,00", "0,00", "0,00", "MULTA")});
    // The two ends of the application period are set after bandas(), since loading a programme
    // writes these fields too.
    estado().vDataInicioAplicacaoRefis = "01/01/2025";
    estado().vDataFimAplicacaoRefis = "30/06/2025";
    // caixa is the discount box before the call and caixaDepois after it. An empty box receives
    // the band's discount, a filled one overrides the band: 100 - 25.5 = 74.50.
    struct Caso {
        int parcelas;
        const char *caixa;
        bool habilitada;
        const char *data, *pagar, *caixaDepois;
    };
    for (const Caso &k : {
             Caso{6, "", true, "15/03/2025", "60.00", "40"},       // the band's discount, written in the box
             Caso{6, "25.5", true, "15/03/2025", "74.50", "25.5"}, // the clerk's discount
             Caso{6, "25", false, "15/03/2025", "75.00", "25"},    // kind 1 reads a disabled box too
             Caso{6, "", true, "01/07/2025", "100.00", "40"},      // after the period: the whole value
             Caso{6, "", true, "sem data", "60.00", "40"},
             Caso{30, "", true, "15/03/2025", "100.00", "00"},     // no band: no discount
         }) {
        // The call may write into the box, so each case has its own.
        CaixaDescontoRefis caixa{k.caixa, k.habilitada};
        // A date after the period leaves the whole value to pay, even though the box still
        // receives 40. A text that is not a date does not block the discount. With 30 instalments
        // no band fits, and the box shows "00".
        EXPECT_EQ(Calcula_ValorRefisNegociacao(Rs("100"), k.parcelas, k.data, Multa, caixa), Rs(k.pagar))
            << k.parcelas << " " << k.caixa << " " << k.data;
        EXPECT_EQ(caixa.texto, k.caixaDepois);
    }

    // Kind 3: a disabled box is not read, an empty one not written.
    bandas("03", {faixa("01", 1, 12, "040,00", "0,00", "0,00", "MULTA")});
    CaixaDescontoRefis desabilitada{"10", false}, vazia{"", true};
    // The 10 in the disabled box is ignored and the band's 40 applies, hence 60; under kind 1
    // above, a disabled box with 25 was used.
    EXPECT_EQ(Calcula_ValorRefisNegociacao(Rs("100"), 6, "", Multa, desabilitada), Rs("60"));
    EXPECT_EQ(Calcula_ValorRefisNegociacao(Rs("100"), 30, "", Multa, vazia), Rs("100"));
    EXPECT_EQ(vazia.texto, "");
    // Empty ends of the period are filled and kept.
    estado().vDataInicioAplicacaoRefis.clear();
    estado().vDataFimAplicacaoRefis.clear();
    // The empty ends become 01/01/1900 and today, so the year 2000 falls inside. 60% of 33.335 is
    // 20.001, rounded to 20.00.
    EXPECT_EQ(Calcula_ValorRefisNegociacao(Rs("33.335"), 6, "02/01/2000", Multa, vazia), Rs("20.00"));
    EXPECT_EQ(estado().vDataInicioAplicacaoRefis, "01/01/1900");
    EXPECT_EQ(estado().vDataFimAplicacaoRefis, QDate::currentDate().toString("dd/MM/yyyy"));

    // Without the box: the amount to pay as well.
    estado().vDataFimAplicacaoRefis = "30/06/2025";
    // The start of the period is still the 01/01/1900 filled in by the earlier call, so just the
    // end set here decides.
    EXPECT_EQ(Calcula_ValorRefis(Rs("100"), 6, "15/03/2025", Multa), Rs("60"));
    // No band covers 30 instalments, and the whole amount is due. The 0 that stands for "no band"
    // in the percentage must not turn into a payment of 0.
    EXPECT_EQ(Calcula_ValorRefis(Rs("100"), 30, "15/03/2025", Multa), Rs("100"));
    EXPECT_EQ(Calcula_ValorRefis(Rs("10.005"), 6, "01/07/2025", Multa), Rs("10.01")); // cents, halves away
}

TEST_F(Refis, TheBandTextListsTheBandsHoldingTheCount)
{
    rqtest::LocalBrasil br;
    bandas("03", {faixa("01", 1, 12, "050,00", "0,00", "0,00", "MULTA"),
                  faixa("02", 1, 12, "040,00", "0,00", "0,00", "JUROS"),
                  faixa("03", 13, 24, "010,00", "0,00", "0,00", QString::fromUtf8("CORREÇÃO"))});
    // The first argument picks the layout: 0 writes "Faixa de" before each band and joins with ";
    // ", 1 leaves that out and joins with " | ", and 2 gives an empty text.
    EXPECT_EQ(Monta_TextoFaixasRefis(0, 6), "Faixa de 50,00% MULTA; Faixa de 40,00% JUROS");
    EXPECT_EQ(Monta_TextoFaixasRefis(1, 6), "50,00% MULTA | 40,00% JUROS");
    // 13 is the first count of the third band and past the end of the other two, so one entry
    // remains without a separator.
    EXPECT_EQ(Monta_TextoFaixasRefis(1, 13), QString::fromUtf8("10,00% CORREÇÃO"));
    EXPECT_EQ(Monta_TextoFaixasRefis(2, 6), "");
    EXPECT_EQ(Monta_TextoFaixasRefis(0, 99), "");
}

namespace {

// Adds debts, their lines and their instalments to the programme fixture. What makes a service a
// REFIS service is being named in a programme row, so SetUp decides how the balances are split.
class DividasRefis : public Refis {
protected:
    void SetUp() override
    {
        Refis::SetUp();
        // Discount services 91-93 and REFIS fine 95 in one programme; 94 in another.
        programa("ServicoMultaRefis", {95});
        // Inserted by hand because the discount code has to be 94, and programa() would write 91
        // to 93 again.
        QString cols = "ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, ServicoMultaRefis", marcas = "?, ?, ?, ?";
        db::Binds b{94, 0, 0, 0};
        completaPrograma(cols, marcas, b);
        contas().exec("INSERT INTO DA_ControleRefis (" + cols + ") VALUES (" + marcas + ")", b);
    }
    // Lines belong to connection 7 and reference 202401. The due date follows the index, 10 +
    // indice of February 2024, so index 1 falls due on the 11th and index 3 on the 13th.
    void linha(int num, int servico, int tipo, const char *valor, const char *situacao, int indice = 1)
    {
        contas().exec("INSERT INTO DA_Faturamento (Num_DivAtiva, Cod_ligacao, Cod_ServicoDA, Tipo, valor, situacao, "
                      "data_ref, Origem, IndiceReq, Dt_venc) VALUES (?, 7, ?, ?, ?, ?, '202401', 1, ?, ?)",
                      {num, servico, tipo, valor, situacao, indice, QDate(2024, 2, 10 + indice).startOfDay()});
    }
    // Reference and origin are the ones linha writes, so an instalment belongs to the line with
    // the same debt, service, kind and index.
    void parcela(int num, int servico, int tipo, const char *valor, const char *situacao, int indice = 1)
    {
        contas().exec("INSERT INTO DA_Parcela (Num_DivAtiva, Cod_ServicoDA, Tipo, valor, Situacao, data_ref, Origem, "
                      "IndiceReq) VALUES (?, ?, ?, ?, ?, '202401', 1, ?)",
                      {num, servico, tipo, valor, situacao, indice});
    }
    void divida(int num, const char *situacao, int lig = 7)
    {
        contas().exec("INSERT INTO DA_DividaAtiva (Num_DivAtiva, cod_ligacao, situacao) VALUES (?, ?, ?)",
                      {num, lig, situacao});
    }
};

} // namespace

TEST_F(DividasRefis, TheBalancesOfADebtSplitByKind)
{
    linha(10, 1, 1, "100", "1");         // principal
    linha(10, 2, 1, "50", "I", 2);       // principal, partly paid
    linha(10, 3, 1, "40", "E");          // excluded line
    linha(10, 91, 1, "999", "1", 5);     // a REFIS service never counts as principal
    linha(10, 4, 2, "30", "1");          // addition
    linha(10, 91, 2, "-20", "1");        // REFIS discount granted, stored negative
    linha(10, 92, 2, "-5", "1", 2);
    linha(10, 95, 2, "12", "1");         // REFIS fine
    linha(10, 6, 7, "8", "1");           // apart
    parcela(10, 2, 1, "15", "B", 2);
    parcela(10, 4, 2, "10", "X");
    parcela(10, 91, 2, "-4", "B");       // paid discount, by absolute value
    parcela(10, 92, 2, "3", "X", 2);
    parcela(10, 95, 2, "6", "B");
    parcela(10, 1, 1, "7", "0");         // open: not paid

    ValoresDividaRefis v;
    // Instalments with status "B" or "X" count as paid and "0" as open. The paid discount sums
    // absolute values, 4 + 3 = 7, because one was stored negative and the other positive. The fine
    // of 95 is kept out of the additions, and so is the line of kind 7, which ends up in vOutros.
    ASSERT_TRUE(Calcula_ValoresDividaRefis(contas(), "10", true, "", 7, "", v));
    EXPECT_EQ(v.vTotValor, Rs("135"));  // 100 + 50 - 15 paid
    EXPECT_EQ(v.vAcrescimos, Rs("20")); // 30 - 10
    EXPECT_EQ(v.vDescontoPago, Rs("7"));
    EXPECT_EQ(v.vDescontoAberto, Rs("18")); // 25 granted - 7
    EXPECT_EQ(v.vMultaRefis, Rs("12"));
    EXPECT_EQ(v.vMultaRefisPaga, Rs("6"));
    EXPECT_EQ(v.vOutros, Rs("8"));

    // With the third argument false the open discount is not worked out and stays 0. The same
    // structure is used again, so the 18 of the previous call has to be overwritten.
    ASSERT_TRUE(Calcula_ValoresDividaRefis(contas(), "10", false, "", 7, "", v));
    EXPECT_EQ(v.vDescontoAberto, Rs("0"));

    // Excluded services count only when the programme discounts by value.
    estado().vTipoDescontoRefis = true;
    // The list has a trailing comma and blank, and the empty piece after it does no harm. Without
    // service 2 the principal is 100 + 50 - 50.
    ASSERT_TRUE(Calcula_ValoresDividaRefis(contas(), "10", true, "2, ", 7, "", v));
    EXPECT_EQ(v.vTotValor, Rs("100")); // the paid principal of service 2 is not subtracted either
    caixa::Roteiro roteiro;
    // An entry of the list that is not a number refuses the whole call: it returns false, shows
    // one message and sets the total back to 0.
    EXPECT_FALSE(Calcula_ValoresDividaRefis(contas(), "10", true, "2) OR (1=1", 7, "", v));
    EXPECT_EQ(v.vTotValor, Rs("0"));
    EXPECT_EQ(roteiro.quantas(), 1);

    // Without any paid instalment the whole principal stays.
    linha(11, 1, 1, "70", "1");
    parcela(11, 1, 1, "70", "0");
    ASSERT_TRUE(Calcula_ValoresDividaRefis(contas(), "11", true, "", 7, "", v));
    EXPECT_EQ(v.vTotValor, Rs("70"));
}

TEST_F(DividasRefis, TheBillTotalCaseGivesOnlyTheTotalAndEmptyListsAreDefined)
{
    // Service 1 is subject to active debt and has a debt service. Service 2 is not subject, and
    // service 3 has no debt service code, so neither may count.
    contas().exec("INSERT INTO servico (cod_servico, SujeitoDivAtiva, cod_servicoDA) VALUES (1, 'S', 3), "
                  "(2, 'N', 3), (3, 'S', 0)");
    int indice = 0;
    // Two rows pass, service 1 in May with status "1" and "I", each worth 10 + 1.5, which makes
    // 23. Each of the others fails one condition: service 2, service 3, status "2" and the month
    // of April.
    for (auto [servico, situacao, ref] : {std::tuple{1, "1", "202405"}, {1, "I", "202405"}, {2, "1", "202405"},
                                          {3, "1", "202405"}, {1, "2", "202405"}, {1, "1", "202404"}})
        contas().exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, tipo_conta, indice_conta, situacao, "
                      "vr_servico, vr_auxiliar) VALUES (7, ?, ?, 1, ?, ?, 10, 1.5)",
                      {ref, servico, ++indice, situacao});
    ValoresDividaRefis v;
    // "#" in place of a debt number asks for the bill total of a connection and month, so these
    // are the last arguments that matter here.
    ASSERT_TRUE(Calcula_ValoresDividaRefis(contas(), "#", true, "", 7, "202405", v));
    EXPECT_EQ(v.vTotValor, Rs("23"));
    EXPECT_EQ(v.vAcrescimos, Rs("0"));

    // No REFIS service anywhere: every addition counts, no discount.
    contas().exec("DELETE FROM DA_ControleRefis");
    linha(12, 4, 2, "30", "1");
    linha(12, 91, 2, "-20", "1");
    ASSERT_TRUE(Calcula_ValoresDividaRefis(contas(), "12", true, "", 7, "", v));
    // With the programmes deleted, nothing marks service 91 as a discount, so its -20 joins the
    // additions: 30 - 20 = 10.
    EXPECT_EQ(v.vAcrescimos, Rs("10"));
    EXPECT_EQ(v.vDescontoAberto, Rs("0"));
    EXPECT_EQ(v.vMultaRefis, Rs("0"));
}

TEST_F(DividasRefis, OpenRefisInstalmentsOrARefisAgreementAreFound)
{
    divida(20, "050");
    divida(21, "060");
    parcela(20, 91, 2, "-5", "0"); // open discount instalment, debt not filed
    parcela(21, 95, 2, "9", "0");  // open REFIS fine, debt filed
    // The service of the fine is read from the loaded programme's state, not from the tables, so
    // it has to be set here.
    estado().vServicoMultaRefis = 95;
    struct Caso {
        // Mode 0 looks for discount instalments, 1 for the fine and 2 for either. Debt kind 0
        // takes debts not filed, 1 the filed ones, and 2 leaves the choice to the two flags; with
        // both flags off it takes all debts.
        int tipoDivida, modo;
        bool naoAjuizada, ajuizada, esperado;
    };
    // The discount is on debt 20, not filed, and the fine on debt 21, filed. Kind 0 with mode 1
    // therefore finds nothing, and neither does kind 2 with mode 0 once the filed flag is set.
    for (const Caso &k : {Caso{0, 0, false, false, true}, Caso{0, 1, false, false, false}, Caso{1, 1, false, false, true},
                          Caso{1, 0, false, false, false}, Caso{2, 2, false, false, true}, Caso{2, 0, false, true, false},
                          Caso{2, 1, false, true, true}, Caso{2, 1, true, false, false}}) {
        estado().vTipoDividaRefis = quint8(k.tipoDivida);
        // Each case runs with both values of primeiro, and the answer must be the same.
        for (bool primeiro : {false, true})
            EXPECT_EQ(Verifica_DividasRefis(contas(), k.modo, "", primeiro, 7, k.naoAjuizada, k.ajuizada, ""),
                      k.esperado)
                << k.tipoDivida << " " << k.modo << " " << k.naoAjuizada << k.ajuizada;
    }
    estado().vTipoDividaRefis = 2;
    EXPECT_FALSE(Verifica_DividasRefis(contas(), 2, "", true, 0, false, false, "")); // no connection
    // Debt 21 has just the fine, so looking for discounts within it gives false although debt 20
    // has one.
    EXPECT_FALSE(Verifica_DividasRefis(contas(), 0, "21", true, 7, false, false, "")); // that debt only
    estado().vServicoMultaRefis = 0;
    // Without a fine service in the state, mode 1 has nothing to look for, even though the open
    // instalment of service 95 is still there.
    EXPECT_FALSE(Verifica_DividasRefis(contas(), 1, "", true, 7, false, false, ""));

    // The agreement check: the clerk's text is a text, "%" included.
    contas().exec("INSERT INTO DA_Negociacao (Num_DivAtiva, Num_Negociacao, Cod_ligacao, Tipo, Observacao) "
                  "VALUES (20, 1, 7, 1, 'Acordo @REFIS 50% desconto')");
    // The fine's service is still 0, so the instalments give false, as the check above showed;
    // this true comes from the text in the agreement's note.
    EXPECT_TRUE(Verifica_DividasRefis(contas(), 1, "", true, 7, false, false, "50% desc"));
    EXPECT_FALSE(Verifica_DividasRefis(contas(), 1, "", true, 7, false, false, "50%x"));
    // The agreement belongs to connection 7, so the same text finds nothing for connection 8.
    EXPECT_FALSE(Verifica_DividasRefis(contas(), 1, "", true, 8, false, false, "50% desc"));
}

TEST_F(DividasRefis, SmallLookUps)
{
    divida(30, "050");
    contas().exec("UPDATE DA_DividaAtiva SET dt_ult_atualizacao = ? WHERE Num_DivAtiva = 30",
                  {QDateTime::currentDateTime()});
    divida(31, "050");
    EXPECT_TRUE(Verifica_DividaAtualizadaHoje(contas(), 30));
    // Debt 31 has no update date at all, which counts as not updated today.
    EXPECT_FALSE(Verifica_DividaAtualizadaHoje(contas(), 31));

    // The debt has no lines yet, and the due date falls back to today.
    EXPECT_EQ(Busca_VencimentoDividaAtiva(contas(), 30, 7), QDate::currentDate().toString("dd/MM/yyyy"));
    linha(30, 1, 1, "5", "1", 3);
    linha(30, 1, 1, "5", "1", 2);
    linha(30, 1, 1, "5", "B", 1);
    // The due dates are 13, 12 and 11 February. The earliest belongs to the line with status "B",
    // which is passed over, so the 12th is the answer.
    EXPECT_EQ(Busca_VencimentoDividaAtiva(contas(), 30, 7), "12/02/2024");

    contas().exec("INSERT INTO da_servico (cod_servicoDA, nome_servicoDA) VALUES (4, 'MULTA REFIS')");
    EXPECT_EQ(Busca_NomeServicoDA(contas(), 4), "MULTA REFIS");
    EXPECT_EQ(Busca_NomeServicoDA(contas(), 5), "");
    EXPECT_EQ(Busca_NomeServicoDA(contas(), 0), "");

    parcela(30, 4, 2, "6", "B");
    parcela(30, 4, 2, "4", "0");
    // The paid instalment of 6 counts and the open one of 4 does not.
    EXPECT_EQ(Soma_ValorPagoDA(contas(), "DA_Parcela", 30, 4, 2), Rs("6"));
    EXPECT_EQ(Soma_ValorPagoDA(contas(), "da_espelho_conta", 30, 4, 2), Rs("0"));
    EXPECT_EQ(Soma_ValorPagoDA(contas(), "", 30, 4, 2), Rs("0"));
    // A table name the routine does not accept throws, while an empty name or a table without
    // matching rows gives 0; callers have to tell the two apart.
    EXPECT_THROW(Soma_ValorPagoDA(contas(), "DA_Parcela; DROP TABLE x", 30, 4, 2), db::Error);
    EXPECT_EQ(Soma_ParcelasPagasDA(contas(), 30, 4, "202401", 9, 1, 1), Rs("6"));
    // Same debt and service as above, but both instalments belong to 202401, so another reference
    // gives 0.
    EXPECT_EQ(Soma_ParcelasPagasDA(contas(), 30, 4, "202402", 9, 1, 1), Rs("0"));

    // The pair filters by debt and by connection, and an empty optional leaves that filter out.
    // Three lines of 5 make 15, the one with status "B" included.
    EXPECT_EQ(Soma_ValorFaturamentoDA(contas(), {30, std::nullopt}, 1, 0), Rs("15"));   // by kind, paid lines too
    EXPECT_EQ(Soma_ValorFaturamentoDA(contas(), {std::nullopt, 7}, 0, 1), Rs("15"));    // by service
    // When both filters are given a line must meet both, and debt 30 belongs to connection 7.
    EXPECT_EQ(Soma_ValorFaturamentoDA(contas(), {30, 8}, 1, 0), Rs("0"));

    // The month's length comes from the calendar, 29 days in the leap year 2024.
    EXPECT_EQ(Ultimo_DiaMes("202402"), QDate(2024, 2, 29));
    EXPECT_EQ(Ultimo_DiaMes("202312"), QDate(2023, 12, 31));
    // A text without the month gives an invalid date, so callers must check isValid() before using
    // it.
    EXPECT_FALSE(Ultimo_DiaMes("2024").isValid());
}
