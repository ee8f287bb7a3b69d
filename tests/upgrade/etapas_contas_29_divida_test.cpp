// The debt conversions of 2.9.16 to 3.4.05 (court execution, negotiations,
// settled guides, inscribed-only debts, books, inscription dates) and the
// settings, fine and interest steps of 3.1.00 to 3.5.09.
#include "common/codigobarras.h"
#include "etapas_contas_29_apoio.h"

using namespace upgrade;
using rqtest29::EtapasContas29;
using rqtest29::v;

namespace {

QDateTime em(int a, int m, int d) { return QDateTime(QDate(a, m, d), QTime(0, 0)); }

// Adds a fixed day and a closed month to the base fixture, so that due dates and guide months have
// known values. The tests bring the database up to a block before the step they examine, insert
// rows in the layout of that moment and then run the step by name.
class DividaContas29 : public EtapasContas29 {
protected:
    void SetUp() override
    {
        // The base creates the database that insere writes to, so it has to run first; its
        // TearDown also takes the fixed clock away.
        EtapasContas29::SetUp();
        // Today is 2010-06-15. New court guides fall due on that day, an inscription dated after
        // it counts as future, and books of 2011 belong to a year still to come.
        teste::defineRelogioEtapas([] { return QDateTime(QDate(2010, 6, 15), QTime(10, 0)); });
        // December 2008 closed: guides of January 2009.
        insere("controle", v({{"cod_controle", 1}, {"data_ult_fech", "200812"}}));
    }
    // Writes a debt item or an instalment, as both tables share these columns. An instalment also
    // needs the key of its guide (connection, month, type and index), which comes in through mais.
    void item(const QString &tabela, int divida, const QString &ref, int servico, int origem, int indiceReq, int tipo, double valor,
              const QString &sit, const QVector<QPair<QString, QVariant>> &mais = {})
    {
        insere(tabela, v({{"Num_DivAtiva", divida}, {"data_ref", ref}, {"Cod_ServicoDA", servico}, {"Origem", origem},
                          {"IndiceReq", indiceReq}, {"Tipo", tipo}, {"valor", valor}, {tabela == "da_parcela" ? "Situacao" : "situacao", sit}}) +
                           mais);
    }
    // 1 or 0, the same on both backends (NULL gives 0).
    static QString sim(const QString &condicao) { return "CASE WHEN " + condicao + " THEN 1 ELSE 0 END"; }
    // Takes a guide written out in 14 digits: one of type, two of index, five of connection, two
    // of month and four of year. So 40100007012009 is type 4, index 1, connection 7, 01/2009.
    static QString dv(const QString &numero) { return QString::number(rq::Calcula_DVGuia(numero)); }
};

} // namespace

TEST_F(DividaContas29, DebtsInExecutionGetOneTypeFourGuideLessWhatWasSettled)
{
    // Stops short of 2.9.16, so the step under test has not run yet and finds the old layout.
    rodaAte("2.9.15");
    // The apostrophe in the name would break a statement that pasted it in unescaped. Five
    // instalments are set so that the change to 1 shows on the converted debts.
    auto divida = [&](int n, int lig) {
        insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", n}, {"cod_ligacao", lig}, {"situacao", "060"}, {"NumParcela", 5},
                                    {"Usuario_nome", "JOSE D'AVILA"}}));
    };
    divida(1, 7); // no settled instalment; one item still under court collection
    item("da_faturamento", 1, "200701", 0, 0, 0, 1, 100, "1");
    // An item in situation J still counts as owed: the guide comes to 100 + 50 = 150, and no J may
    // be left afterwards.
    item("da_faturamento", 1, "200702", 0, 0, 0, 1, 50, "J");
    insere("DA_ESPELHO_CONTA", v({{"Num_DivAtiva", 1}, {"Cod_ligacao", 7}, {"data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 1},
                                  {"Situacao", "0"}}));
    divida(2, 7); // 30,00 of its item settled
    item("da_faturamento", 2, "200701", 0, 0, 0, 1, 80, "I");
    // Situation B marks the instalment as settled: 80 less 30 leaves 50 for the new guide.
    item("da_parcela", 2, "200701", 0, 0, 0, 1, 30, "B", v({{"Cod_ligacao", 7}, {"Data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 2}}));
    divida(3, 8); // nothing open
    item("da_faturamento", 3, "200701", 0, 0, 0, 1, 10, "F");
    insere("DA_ESPELHO_CONTA", v({{"Num_DivAtiva", 3}, {"Cod_ligacao", 8}, {"data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 1},
                                  {"Situacao", "0"}}));
    divida(4, 9); // converted before
    item("da_faturamento", 4, "200701", 0, 0, 0, 1, 10, "1");
    // Having a type 4 instalment is what marks the debt as converted. It must get no second guide
    // and keeps its five instalments.
    item("da_parcela", 4, "200701", 0, 0, 0, 1, 10, "0", v({{"Cod_ligacao", 9}, {"Data_proc", "200812"}, {"TipoCta", 4}, {"Indice", 1}}));

    ASSERT_EQ(roda("cc2916_AtualizaDividaJudicial"), 0) << roteiro.textos().join("\n").toStdString();
    // Debts 1 and 2 share connection 7 and month 200901, the month after the closed 200812, so
    // their guides must take indexes 1 and 2 to stay apart. Debt 4 keeps its old row of 200812.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Cod_ligacao, data_proc, Indice, data_ref, ROUND(valor, 2), Situacao FROM da_parcela "
                     "WHERE TipoCta = 4 ORDER BY Num_DivAtiva, data_ref"),
              (QStringList{"1|7|200901|1|200701|100|0", "1|7|200901|1|200702|50|0", "2|7|200901|2|200701|50|0", "4|9|200812|1|200701|10|0"}));
    // Each guide holds the total of its debt in a single instalment. It falls due today at
    // midnight, and 1900-01-01 in the payment date stands for not paid.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Indice, dv_guia, NumParcela, ROUND(valor, 2), Situacao, " + sim("Dt_Venc = ?") + ", " + sim("Dt_pagto = ?") + " "
                     "FROM DA_ESPELHO_CONTA WHERE TipoCta = 4 ORDER BY Indice",
                     {em(2010, 6, 15), em(1900, 1, 1)}),
              (QStringList{"1|1|" + dv("40100007012009") + "|1|150|0|1|1", "2|2|" + dv("40200007012009") + "|1|50|0|1|1"}));
    // The old guide of debt 1 is cancelled because the type 4 guide replaces it. Debt 3 had
    // nothing open and got no new guide, so its old one stays as it was.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Situacao FROM DA_ESPELHO_CONTA WHERE TipoCta = 3 ORDER BY Num_DivAtiva"),
              (QStringList{"1|C", "3|0"}));
    EXPECT_EQ(coluna("SELECT NumParcela FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva"), (QStringList{"1", "1", "5", "5"}));
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM da_faturamento WHERE situacao = 'J'"), QStringList{"0"});
}

TEST_F(DividaContas29, SplitItemsFoldIntoTheirPlainRowOrIntoOneRowHoldingTheirSum)
{
    rodaAte("2.9.15");
    // Split by request index: one key with a plain row, one without (three rows), one with a NULL month.
    item("da_faturamento", 1, "200701", 0, 0, 0, 1, 10, "1");
    // This row folds into the plain one with index 0 above it: 10 + 5 = 15.
    item("da_faturamento", 1, "200701", 0, 0, 3, 1, 5, "1");
    for (int i = 1; i <= 3; ++i)
        item("da_faturamento", 1, "200702", 0, 0, i, 1, i, "1");
    // With no month given, data_ref is NULL. The row must still fold as a group of its own: its
    // index goes from 4 to 0 and its 7 is not lost.
    insere("da_faturamento", v({{"Num_DivAtiva", 1}, {"Cod_ServicoDA", 0}, {"Origem", 0}, {"IndiceReq", 4}, {"Tipo", 1}, {"valor", 7}}));
    // Split by service on types 3 to 5 only, in the instalments.
    item("da_parcela", 2, "200701", 6, 0, 0, 3, 4, "0");
    // For type 3 the service is dropped and the two rows become one with service 0 and 4 + 6 = 10.
    // The type 1 row that follows keeps service 6.
    item("da_parcela", 2, "200701", 7, 0, 0, 3, 6, "0");
    item("da_parcela", 2, "200701", 6, 0, 0, 1, 9, "0");
    ASSERT_EQ(roda("cc2916_AtualizaDividaJudicial"), 0) << roteiro.textos().join("\n").toStdString();
    // The three rows of 200702 had no plain row to fold into, so one with index 0 holds their sum,
    // 1 + 2 + 3 = 6.
    EXPECT_EQ(coluna("SELECT data_ref, IndiceReq, ROUND(valor, 2) FROM da_faturamento ORDER BY data_ref NULLS FIRST, IndiceReq"),
              (QStringList{"NULL|0|7", "200701|0|15", "200702|0|6"}));
    EXPECT_EQ(coluna("SELECT Cod_ServicoDA, Tipo, ROUND(valor, 2) FROM da_parcela ORDER BY Tipo, Cod_ServicoDA"),
              (QStringList{"6|1|9", "0|3|10"}));
}

TEST_F(DividaContas29, OpenAgreementsBecomeNumberedNegotiationsAndCancellationsAreNumberedApart)
{
    rodaAte("2.9.15");
    // The number of instalments is the debt number plus one, so the count in a negotiation tells
    // which of its debts it came from.
    auto divida = [&](int n, int lig, const char *livro, int ano, const char *insc, const char *sit = "050") {
        insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", n}, {"cod_ligacao", lig}, {"situacao", sit}, {"NumParcela", n + 1},
                                    {"Inscricao_livro", livro}, {"Inscricao_LivroAno", ano}, {"Inscricao_NumInsc", insc}}));
    };
    auto guia = [&](int d, int lig, int indice) {
        item("da_parcela", d, "200701", 0, 0, 0, 1, 1, "0",
             v({{"Cod_ligacao", lig}, {"Data_proc", "200901"}, {"TipoCta", 3}, {"Indice", indice}}));
    };
    divida(1, 1, "3", 2008, "12");
    // Twelve months in a row, alternating between situations F and 1, must be listed as one range,
    // 01/2007 a 12/2007: both situations count and neither breaks the run.
    for (int m = 1; m <= 12; ++m)
        item("da_faturamento", 1, QString("2007%1").arg(m, 2, 10, QChar('0')), 0, 0, 0, 1, 1, m % 2 ? "F" : "1");
    item("da_faturamento", 1, "200801", 0, 0, 0, 2, 1, "1"); // another type: not listed
    divida(2, 1, "4", 2008, "7");
    item("da_faturamento", 2, "200701", 0, 0, 0, 1, 1, "I");
    divida(3, 2, "1", 2009, "1");
    // Debts 1 and 2 lie in the same guide of connection 1, so they form one negotiation and both
    // point to number 1.
    guia(1, 1, 1);
    guia(2, 1, 1);
    guia(3, 2, 1); // its debt has no old history: operator " "
    guia(1, 3, 1); // debt 1 belongs to the first: abandoned
    divida(4, 4, "1", 2009, "2", "060");
    // Debt 4 is in situation 060 with a single instalment. It gets negotiation 3, yet the number
    // on the debt itself stays 0.
    contas().exec("UPDATE DA_DIVIDAATIVA SET NumParcela = 1 WHERE Num_DivAtiva = 4");
    guia(4, 4, 1);
    const QString ins = "INSERT INTO DA_NEGOCIACAO (Num_DivAtiva, Dt_negociacao, Observacao, Operador) VALUES (?, ?, ?, ?)";
    contas().exec(ins, {2, em(2008, 5, 1), "ACORDO VELHO", "ana"});
    contas().exec(ins, {2, em(2008, 6, 1), "ACORDO NOVO", "bia"});
    contas().exec(ins, {4, em(2008, 6, 1), "ACORDO", "caio"});
    // The cancellations go in out of date order: numbering must follow the date, so the one of
    // February becomes 1 and the one of July 2. The entry in small letters is not taken for a
    // cancellation and leaves no row.
    contas().exec(ins, {1, em(2008, 7, 1), "CANCELAMENTO 2", "dani"});
    contas().exec(ins, {1, em(2008, 2, 1), "CANCELAMENTO 1", "eva"});
    contas().exec(ins, {1, em(2008, 3, 1), "cancelamento minúsculo", "eva"});

    ASSERT_EQ(roda("cc2916_CriaTabela_DA_Negociacao"), 0) << roteiro.textos().join("\n").toStdString();
    // Negotiation 1 takes its text, operator and count of 3 from debt 2, although debt 1 has a
    // later history entry. Debt 4 has number 3 because the abandoned guide of connection 3 used
    // none up. Agreements (type 0) carry debt 0, while cancellations (type 1) keep their debt and
    // are numbered within it.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Num_Negociacao, Cod_ligacao, Tipo, Observacao, Operador, Qtde_parcela, Inscricoes, Situacao, " +
                     sim("Dt_cancelamento = ?") + " FROM DA_NEGOCIACAO ORDER BY Tipo, Num_Negociacao",
                     {em(1900, 1, 1)}),
              (QStringList{"0|1|1|0|ACORDO NOVO|bia|3|LIV: 03/2008 INSCR: 00012 (01/2007 a 12/2007), LIV: 04/2008 INSCR: 00007 (01/2007)|A|1",
                           "0|3|4|0|ACORDO|caio|1||A|1", "1|1|1|1|CANCELAMENTO 1|eva|0| |A|1", "1|2|1|1|CANCELAMENTO 2|dani|0| |A|1"}));
    // The negotiation of debt 3 had the one-blank operator: gone, as the server compares.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Num_Negociacao FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva"),
              (QStringList{"1|1", "2|1", "3|2", "4|0"}));
    // The working table the conversion used must be gone when it ends.
    EXPECT_FALSE(leTabela(contas(), "DA_NEGOCIACAO_temp").has_value());
}

TEST_F(DividaContas29, SettledGuidesInscribedOnlyDebtsAndFutureInscriptionDates)
{
    // Stops before 2.9.40, so the guide values below are still uncorrected when the step runs.
    rodaAte("2.9.39");
    auto guia = [&](int lig, int indice, const char *sit, double valor) {
        insere("DA_ESPELHO_CONTA", v({{"Cod_ligacao", lig}, {"data_proc", "200901"}, {"TipoCta", 3}, {"Indice", indice}, {"Situacao", sit},
                                      {"valor", valor}}));
    };
    guia(9, 1, "B", 100); // 40 + 50 settled
    guia(9, 2, "X", 70);  // nothing settled
    for (double p : {40.0, 50.0})
        item("da_parcela", 0, "200701", 0, 0, 0, 1, p, "B", v({{"Cod_ligacao", 9}, {"Data_proc", "200901"}, {"TipoCta", 3}, {"Indice", 1}}));
    // Still open, so it stays out of the sum: guide 1 becomes 40 + 50 = 90, not 95.
    item("da_parcela", 0, "200701", 0, 0, 0, 1, 5, "0", v({{"Cod_ligacao", 9}, {"Data_proc", "200901"}, {"TipoCta", 3}, {"Indice", 1}}));
    // A closing copy keeps its guide values, so 100 stands until the run on the main database.
    ASSERT_EQ(roda("cc2940_AjustaValores_DA_ESPELHO_CONTA", 0, "CC122009"), 0);
    EXPECT_EQ(coluna("SELECT ROUND(valor, 2) FROM DA_ESPELHO_CONTA ORDER BY Indice"), (QStringList{"100", "70"}));
    ASSERT_EQ(roda("cc2940_AjustaValores_DA_ESPELHO_CONTA"), 0);
    EXPECT_EQ(coluna("SELECT ROUND(valor, 2) FROM DA_ESPELHO_CONTA ORDER BY Indice"), (QStringList{"90", "70"}));

    rodaEntre("2.9.39", "2.9.99");
    // An inscribed debt in situation 030 with no guide yet. The step moves it to 050 and gives it
    // one; debt 2 is at 050 already and must not be touched.
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"cod_ligacao", 9}, {"situacao", "030"}, {"Dt_ult_atualizacao", em(2009, 1, 20)}}));
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 2}, {"cod_ligacao", 9}, {"situacao", "050"}}));
    item("da_faturamento", 1, "200701", 0, 0, 0, 1, 10, "F");
    item("da_faturamento", 1, "200702", 0, 0, 0, 1, 20.5, "F");
    ASSERT_EQ(roda("cc3000_ChecaDA_Inscritos"), 0) << roteiro.textos().join("\n").toStdString();
    // The date of friendly collection is copied from the last update for debt 1 only. Debt 2 gives
    // 0, as its dates do not match.
    EXPECT_EQ(coluna("SELECT situacao, " + sim("Dt_CobrancaAmigavel = Dt_ult_atualizacao") + " FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva"),
              (QStringList{"050|1", "050|0"}));
    EXPECT_EQ(coluna("SELECT DISTINCT situacao FROM da_faturamento"), QStringList{"1"});
    // Connection 9 already has guides 1 and 2 in 200901, so the new one takes index 3. It holds 10
    // + 20.5 = 30.5 and falls due on the debt's last update, not today.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, dv_guia, NumParcela, ROUND(valor, 2), Situacao, tipo_negociacao, " + sim("Dt_Venc = ?") + " "
                     "FROM DA_ESPELHO_CONTA WHERE Indice = 3",
                     {em(2009, 1, 20)}),
              QStringList{"1|" + dv("30300009012009") + "|0|30.5|0|0|1"});

    rodaEntre("2.9.99", "3.4.04");
    // July 2010 lies after today, so the date falls back to the first day of the inscription's
    // processing month: 201003 gives 2010-03-01. Debt 2, dated today, is not in the future and
    // keeps its date.
    contas().exec("UPDATE DA_DIVIDAATIVA SET Dt_inscricao = ?, Inscr_data_proc = '201003' WHERE Num_DivAtiva = 1", {em(2010, 7, 1)});
    contas().exec("UPDATE DA_DIVIDAATIVA SET Dt_inscricao = ?, Inscr_data_proc = '201003' WHERE Num_DivAtiva = 2", {em(2010, 6, 15)});
    ASSERT_EQ(roda("cc3405_AtualizaDataInscricaoDA"), 0);
    EXPECT_EQ(coluna("SELECT " + sim("Dt_inscricao = ?") + " FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva", {em(2010, 3, 1)}), (QStringList{"1", "0"}));
}

TEST_F(DividaContas29, BooksOfAFutureYearAndAbove999AreRenumberedAndOldOpenBooksClosed)
{
    rodaAte("3.4.03");
    // Run in 2010.
    const QDateTime zero = em(1900, 1, 1);
    // A debt number, given as text, ties a debt to the book; without one the book is empty. This
    // decides whether a book of a future year lives on.
    auto livro = [&](int n, int ano, const QVariant &fechamento, const char *divida = nullptr) {
        insere("da_livro", v({{"num_livro", n}, {"LivroAno", ano}, {"data_abertura", em(ano, 2, 1)}, {"data_fechamento", fechamento}}));
        if (divida)
            insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", QString(divida).toInt()}, {"Inscricao_livro", QString::number(n)},
                                        {"Inscricao_LivroAno", ano}}));
    };
    livro(3, 2008, em(2008, 12, 31));
    // 999 is the highest number allowed, so this book keeps it. Its closing date is NULL, not
    // 1900-01-01, and it is not closed either.
    livro(999, 2008, QVariant(), "2");
    // Above 999, so it takes the number after book 3 and becomes 4 of 2008, ignoring the 999
    // already there. Debt 3 has to follow it.
    livro(1000, 2008, zero, "3");
    livro(4, 2009, zero);
    // The year 2011 has not come yet. The book continues the last real year, after 4 of 2009, as 5
    // of 2009 and takes debt 1 along. Book 2 of 2011 has no debts and disappears.
    livro(1, 2011, zero, "1");
    livro(2, 2011, zero);
    ASSERT_EQ(roda("cc3404_AtualizaLivroDA"), 0) << roteiro.textos().join("\n").toStdString();
    // A book left open is closed with its own opening date, as 4 of 2008 and 4 of 2009 show. The
    // newest, 5 of 2009, stays open with 1900-01-01, and the book closed in 2008 keeps its date.
    EXPECT_EQ(coluna("SELECT num_livro, LivroAno, " + sim("data_fechamento = data_abertura") + ", " + sim("data_fechamento = ?") + " FROM da_livro "
                     "ORDER BY LivroAno, num_livro",
                     {zero}),
              (QStringList{"3|2008|0|0", "4|2008|1|0", "999|2008|0|0", "4|2009|1|0", "5|2009|0|1"}));
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Inscricao_livro, Inscricao_LivroAno FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva"),
              (QStringList{"1|5|2009", "2|999|2008", "3|4|2008"}));
}

TEST_F(DividaContas29, FineAndInterestGroupsBecomeConfigurationsAndEachServiceIsRepointedOnce)
{
    rodaAte("3.0.99");
    // With correction in use since 2005 the step asks for the index, so an answer must be waiting
    // in the script.
    contas().exec("UPDATE controle SET Data_implant_correc = ?", {em(2005, 1, 1)});
    // rodaAte has added service 1 as taxed; with an untaxed one beside it the nature can be told
    // from the table, and the step does not ask for it.
    insere("servico", v({{"cod_servico", 2}, {"tributado", "N"}}));
    auto servico = [&](int cod, const QVariant &multa, double vm, const QVariant &juros, double vj) {
        insere("da_servico", v({{"cod_servicoDA", cod}, {"incide_multa", multa}, {"vl_multa", vm}, {"incide_juros", juros},
                                {"vl_juros", vj}, {"incide_correcao", "S"}}));
    };
    // Each distinct pair of kind and value makes one configuration: fine "2" of 2 and fine "1" of
    // 10, interest "3" of 1 and interest "1" of 1. "N" and NULL make none.
    servico(1, "N", 0, "3", 1);
    servico(2, "2", 2, "1", 1);
    servico(3, "1", 10, "3", 1);
    servico(4, QVariant(), 0, "N", 0);
    servico(95, "2", 2, "3", 1);
    roteiro.respondeTexto("ipca");
    ASSERT_EQ(roda("cc3100_AtualizaConfiguracoes"), 0) << roteiro.textos().join("\n").toStdString();

    ASSERT_EQ(roteiro.quantas(), 3) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(roteiro.caixas()[0].texto, QString::fromUtf8("Qual o índice de correção monetária utilizado pelo sistema?"));
    EXPECT_TRUE(roteiro.caixas()[1].texto.contains(QString::fromUtf8("configuração de MULTA em DÍVIDA ATIVA")));
    EXPECT_TRUE(roteiro.caixas()[2].texto.contains(QString::fromUtf8("configuração de JUROS em DÍVIDA ATIVA")));
    // The old codes and the new numbers cross over: fine "2" becomes configuration 1 and fine "1"
    // becomes 2. Rewriting the services group by group on the same column could therefore move a
    // service twice.
    EXPECT_EQ(coluna("SELECT CodMultaJuros, Tipo, Aplicacao, Cobranca, carencia, PeriodoAplic1, ROUND(ValorAplic1, 2), "
                     "ROUND(ValorAplic7, 2) FROM CadMultaJuros ORDER BY Tipo, CodMultaJuros"),
              (QStringList{"1|3|D|V|0|1|2|0", "2|3|D|P|0|1|10|0", "1|4|M|P|30|30|1|0", "2|4|D|P|0|30|1|0"}));
    // Interest "3" became 1 before "1" became 2: the services of "3" are not caught again.
    EXPECT_EQ(coluna("SELECT cod_servicoDA, incide_multa, incide_juros, incide_correcao FROM da_servico ORDER BY cod_servicoDA"),
              (QStringList{"1|N|1|S", "2|1|2|S", "3|2|1|S", "4|NULL|N|S", "95|N|N|N"}));
    // The values now live in the configurations, so the old column is dropped; running the step
    // again needs it back, as the next test does.
    EXPECT_FALSE(leTabela(contas(), "da_servico")->coluna("vl_multa"));
    const QString sistema = rq::estado().Sistema_Contas;
    auto config = [&](int i) { return rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", i); };
    // The answer "ipca" is stored in capitals.
    EXPECT_EQ(config(92), "IPCA");
    EXPECT_EQ(config(93), "2");
    EXPECT_EQ(config(94), "0");
    EXPECT_EQ(config(95), "0");

    ASSERT_EQ(roda("cc3402_AtualizaControleTelas"), 0);
    EXPECT_EQ(config(102), "N");
    // Setting 102 depends on setting 9: it was "N" while 9 was unset and must become "Z" once 9
    // holds a text.
    rq::LeGrava_ControleTelas(true, sistema, "CONTROLE", 9, " x ");
    ASSERT_EQ(roda("cc3402_AtualizaControleTelas"), 0);
    EXPECT_EQ(config(102), "Z");
    ASSERT_EQ(roda("cc3509_AjustaControleTelas"), 0);
    EXPECT_EQ(config(118), "S");
    // Correction implanted: services keep it; without implantation it goes off.
    ASSERT_EQ(roda("cc3505_AjustaCobrancaCorrecao"), 0);
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM servico WHERE incide_correcao = 'N'"), QStringList{"0"});
    // 1900-01-01 stands for never implanted. Both services, the one rodaAte added and number 2,
    // must then lose their correction.
    contas().exec("UPDATE controle SET Data_implant_correc = ?", {em(1900, 1, 1)});
    ASSERT_EQ(roda("cc3505_AjustaCobrancaCorrecao"), 0);
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM servico WHERE incide_correcao = 'N'"), QStringList{"2"});
}

TEST_F(DividaContas29, TheServicesNatureIsAskedUntilValidOnTheMainDatabaseAndCopiedOnAClosingCopy)
{
    rodaAte("3.0.99");
    // rodaAte had to add a service to get through. Without it the nature cannot be read from the
    // table, and the step must ask or copy.
    contas().exec("DELETE FROM servico");
    const QString sistema = rq::estado().Sistema_Contas;
    // The setting belongs to another system. A closing copy must not stop for a question, so it
    // takes this "N" for its own system and shows no box.
    rq::LeGrava_ControleTelas(true, "OUTRO", "CONTROLE", 93, "N");
    ASSERT_EQ(roda("cc3100_AtualizaConfiguracoes", 0, "CC122009"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 93), "N");

    // The first run dropped these columns, and the step reads them, so they are put back before it
    // runs again.
    for (const char *c : {"vl_multa", "vl_juros"})
        contas().exec(QString("ALTER TABLE da_servico ADD COLUMN %1 NUMERIC(19,4)").arg(c));
    // "x" is refused and "t" accepted, which makes three boxes: the question, the message and the
    // question again. The answer is stored as "T".
    roteiro.respondeTexto("x").respondeTexto("t");
    ASSERT_EQ(roda("cc3100_AtualizaConfiguracoes"), 0) << roteiro.textos().join("\n").toStdString();
    ASSERT_EQ(roteiro.quantas(), 3);
    EXPECT_EQ(roteiro.caixas()[1].texto, QString::fromUtf8("Valor inválido.!"));
    EXPECT_EQ(roteiro.caixas()[1].titulo, "Controle de Dados");
    EXPECT_EQ(rq::LeGrava_ControleTelas(false, sistema, "CONTROLE", 93), "T");
}

TEST_F(DividaContas29, CorrespondenceAddressesPreviousCodesAndOwnershipTransfers)
{
    rodaAte("2.9.25");
    insere("municipio", v({{"cod_municipio", 5}, {"nome_municipio", " SANTA RITA "}, {"uf", "SP"}}));
    insere("localidade", v({{"cod_localidade", 1}, {"cod_municipio", 5}}));
    insere("localidade", v({{"cod_localidade", 2}, {"cod_municipio", 5}}));
    // Three customers in parallel, each with the street, district and locality of the same number,
    // so that each result can be traced to one row.
    for (int i = 1; i <= 3; ++i) { // locality 3 has no row
        insere("bairro", v({{"cod_bairro", i}, {"nome_bairro", "CENTRO"}, {"cod_localidade", i}}));
        insere("logradouro", v({{"cod_logradouro", i}, {"nome_logradouro", QString::fromUtf8(" D'ÁGUA ")}, {"tipo", "RUA"},
                                {"cep", "13000000"}, {"cod_bairro", i}}));
    }
    // Only connection 2 can be moved. Connection 3 leads to a locality that does not exist, and
    // connection 1, with street 1, is left alone too; both must keep their correspondence fields.
    for (int i = 1; i <= 3; ++i)
        insere("usuario", v({{"cod_ligacao", i}, {"dv_ligacao", i}, {"end_corr", i}, {"num_corr", "12"}, {"compl_corr", " AP 1 "}}));
    ASSERT_EQ(roda("cc2925_AjustaEnderecoCorrespondencia", 0, "CC122009"), 0);
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM dadosadicionaisusuario11"), QStringList{"0"});
    ASSERT_EQ(roda("cc2925_AjustaEnderecoCorrespondencia"), 0) << roteiro.textos().join("\n").toStdString();
    // The blanks around street, town and complement are cut, and the apostrophe in D'ÁGUA must
    // survive the copy.
    EXPECT_EQ(coluna("SELECT Cod_ligacao, Num_Requerimento, Data_ref_requerimento, Tipo_reg, Tipo, Logradouro, Numero, Complemento, "
                     "Bairro, Municipio, Uf, Cep FROM dadosadicionaisusuario11"),
              QStringList{QString::fromUtf8("2|0|000000|0|RUA|D'ÁGUA|12|AP 1|CENTRO|SANTA RITA|SP|13000000")});
    // The moved address is cleared from the customer: street 0 and a single blank in number and
    // complement.
    EXPECT_EQ(coluna("SELECT cod_ligacao, end_corr, num_corr, compl_corr FROM usuario ORDER BY cod_ligacao"),
              (QStringList{"1|1|12| AP 1 ", "2|0| | ", "3|3|12| AP 1 "}));

    // A complement longer than table 11 takes it at 2.9.25 (10) stops the step, naming the connection.
    contas().exec("UPDATE usuario SET end_corr = 2, num_corr = '12', compl_corr = 'APTO 1234 B' WHERE cod_ligacao = 2");
    contas().exec("DELETE FROM dadosadicionaisusuario11");
    EXPECT_EQ(roda("cc2925_AjustaEnderecoCorrespondencia"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains(QString::fromUtf8("ligação 2: \"APTO 1234 B\" passa de 10")));
    roteiro.limpa();

    // At the start of the note the old code is moved to its own column and the note is left empty.
    const QString obs = QString::fromUtf8("CÓD ANTERIOR: 00123-4");
    contas().exec("UPDATE usuario SET obs_leitura = ? WHERE cod_ligacao = 1", {obs});
    contas().exec("UPDATE usuario SET obs_leitura = ? WHERE cod_ligacao = 2", {QString::fromUtf8("VER CÓD ANTERIOR: 9")});
    contas().exec("UPDATE usuario SET situacao = 'C', obs_leitura = ? WHERE cod_ligacao IN (2, 3)",
                  {QString::fromUtf8("x *transferência titularidade")});
    // The request of connection 77 names connection 2 with its digit, 00002-2, and the date. The
    // transfer must be recorded with 77 as its origin; connection 3 has the same note but no
    // request, so its origin is 0.
    req().exec("INSERT INTO requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, data_requerimento, observacaoreq) "
               "VALUES (1, '200901', 77, ?, ?)",
               {em(2009, 1, 5), QString::fromUtf8("Débito(s) transferido(s) para o usuário (00002-2) em 05/01/2009")});
    rodaEntre("2.9.25", "3.5.01");
    EXPECT_EQ(coluna("SELECT cod_ligacao, obs_leitura, CodLigAnterior, CadSetor, CadSubLote FROM usuario ORDER BY cod_ligacao"),
              (QStringList{"1||00123-4|0|", QString::fromUtf8("2|x *transferência titularidade||0|"),
                           QString::fromUtf8("3|x *transferência titularidade||0|")}));
    EXPECT_EQ(coluna("SELECT Cod_Ligacao, Cod_Ligacao_Orig, " + sim("Data_Cadastro = ?") + " FROM DadosAdicionaisUsuario14 "
                     "ORDER BY Cod_Ligacao",
                     {em(2009, 1, 5)}),
              (QStringList{"2|77|1", "3|0|0"}));
    EXPECT_EQ(coluna("SELECT Sistema, Item, SubItem1, SubItem2 FROM menus WHERE NomeMenu = 'MnuTitulacaoDebito' ORDER BY Sistema"),
              (QStringList{"AtendimentoPub|20|37|0", "Contas|30|90|86"}));
}

// A month-closing copy converts no court debt, but its negotiations are
// numbered as the main database's are, so it keeps its history.
TEST_F(DividaContas29, AClosingCopyOnlyRetiresCourtSituationsAndKeepsItsNegotiations)
{
    rodaAte("2.9.15");
    insere("DA_DIVIDAATIVA", v({{"Num_DivAtiva", 1}, {"cod_ligacao", 2}, {"situacao", "060"}, {"NumParcela", 4}}));
    // On a closing copy J is only retired: the item goes back to 1 and the instalment below to C.
    // The open instalment keeps its 0, and no type 4 guide is made.
    item("da_faturamento", 1, "200701", 0, 0, 0, 1, 10, "J");
    item("da_parcela", 1, "200701", 0, 0, 0, 1, 10, "J", v({{"Cod_ligacao", 2}, {"Data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 1}}));
    item("da_parcela", 1, "200702", 0, 0, 0, 1, 10, "0", v({{"Cod_ligacao", 2}, {"Data_proc", "200801"}, {"TipoCta", 3}, {"Indice", 1}}));
    const QString ins = "INSERT INTO DA_NEGOCIACAO (Num_DivAtiva, Dt_negociacao, Observacao, Operador) VALUES (?, ?, ?, ?)";
    contas().exec(ins, {1, em(2008, 1, 1), "ACORDO", "ana"});
    contas().exec(ins, {1, em(2008, 2, 1), "CANCELAMENTO", "bia"});
    for (const char *passo : {"cc2916_AtualizaDividaJudicial", "cc2916_CriaTabela_DA_Negociacao"})
        ASSERT_EQ(roda(passo, 0, "CC122009"), 0) << passo << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(coluna("SELECT situacao FROM da_faturamento"), QStringList{"1"});
    EXPECT_EQ(coluna("SELECT data_ref, TipoCta, Situacao FROM da_parcela ORDER BY data_ref"), (QStringList{"200701|3|C", "200702|3|0"}));
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM DA_ESPELHO_CONTA"), QStringList{"0"});
    // Here the agreement takes the text of the latest entry although it is a cancellation, as this
    // is the only debt in the guide. The same entry also stands as a cancellation of type 1,
    // numbered 1 within debt 1.
    EXPECT_EQ(coluna("SELECT Num_DivAtiva, Num_Negociacao, Cod_ligacao, Tipo, Observacao, Operador, Qtde_parcela FROM DA_NEGOCIACAO "
                     "ORDER BY Tipo"),
              (QStringList{"0|1|2|0|CANCELAMENTO|bia|4", "1|1|2|1|CANCELAMENTO|bia|0"}));
    EXPECT_EQ(coluna("SELECT Num_Negociacao FROM DA_DIVIDAATIVA"), QStringList{"1"});
}
