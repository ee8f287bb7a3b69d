/*
 * Checks the month arithmetic, the number formats and the time zone set at start, then the list of
 * open bills that Monta_DebitosOS stores for a service order. The DebitosOS tests fill the
 * accounts database with bills and batches, run the call and read the stored text or row counts
 * back from OS_ADICIONAL09. A stored list is not rewritten, so a test that needs a second result
 * uses another order number.
 */
#include "common/caixa.h"
#include "common/regras.h"
#include "regras_test.h"
#include "harness/fuso_de_volta.h"

#include <ctime>

using namespace rq;
using namespace rqtest;

TEST(Regras, NextMonthFromAClosedMonth)
{
    // The results agree with counting the days from the first of the month: 1 May plus 32 is 2
    // June, and plus 64 is 4 July.
    EXPECT_EQ(MesSeguinte("202005", 32), "202006");
    EXPECT_EQ(MesSeguinte("202005", 64), "202007");
    EXPECT_EQ(MesSeguinte("202012", 35), "202101");
    EXPECT_EQ(MesSeguinte("202401", 32), "202402");
    for (const char *ruim : {"", "2020", "202013", "abcdef"})
        EXPECT_THROW(MesSeguinte(ruim, 32), db::Error) << ruim;
}

TEST(Regras, NumbersUseTheWorkstationSeparators)
{
    // The default locale belongs to the whole process, so it goes back to C at the end for the
    // tests that follow.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(FormataNumero(db::Dinheiro::deTexto("1234567.5"), 2, true), "1.234.567,50");
    EXPECT_EQ(FormataNumero(db::Dinheiro::deTexto("1234567.5"), 2, false), "1234567,50");
    // A half rounds away from zero, so -1.205 gives -1,21.
    EXPECT_EQ(FormataNumero(db::Dinheiro::deTexto("-1.205"), 2, false), "-1,21");
    EXPECT_EQ(FormataNumero(db::Dinheiro::deTexto("999"), 2, true), "999,00");
    EXPECT_EQ(NumeroSimples(db::Dinheiro::deTexto("10.50")), "10,5");
    EXPECT_EQ(NumeroSimples(db::Dinheiro::deTexto("12")), "12");
    QLocale::setDefault(QLocale::c());
}

// The zone fixed at start is the one in force before: a zone given stays,
// none given becomes the system's, and local dates and their offsets across
// the year read as they did (a wrong zone would move them).
TEST(Regras, TheProcessTimeZoneFixedAtStartIsTheOneInForce)
{
    const FusoDeVolta volta;
    // Midday and midnight in the middle of each month cover both seasons: in 2019 São Paulo was
    // two hours behind UTC on 15 January and three on 15 March, so a zone with one fixed offset
    // would not match.
    auto offsets = [] {
        QList<int> o;
        for (int mes = 1; mes <= 12; ++mes)
            o << QDateTime(QDate(2019, mes, 15), QTime(12, 0)).offsetFromUtc()
              << QDate(2019, mes, 15).startOfDay().offsetFromUtc();
        return o;
    };
    for (const char *dado : {"", "America/Sao_Paulo", "UTC"}) {
        if (*dado)
            qputenv("TZ", dado);
        else
            qunsetenv("TZ");
        // Makes the C library take up the changed TZ before the expected offsets are read;
        // otherwise they could belong to the previous round's zone.
        tzset();
        const QList<int> esperado = offsets();
        FixaFusoHorario();
        EXPECT_EQ(offsets(), esperado) << dado;
        EXPECT_TRUE(qEnvironmentVariableIsSet("TZ")) << dado;
        if (*dado) {
            EXPECT_EQ(qgetenv("TZ"), QByteArray(dado));
        }
    }
}

TEST(Regras, OpenDebtLineKeepsTheValueColumn)
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QDate venc(2024, 3, 10), hoje(2024, 3, 20);
    EXPECT_EQ(LinhaDebitoOS(12, "202403", 7, db::Dinheiro::deTexto("150.5"), venc, hoje),
              "* 00012.032024-7" + QString(8, ' ') + "R$150,50    Venc.: 10/03/2024 (10 d)");
    const QString a = LinhaDebitoOS(12, "202403", 7, db::Dinheiro::deTexto("1234.56"), venc, hoje);
    const QString b = LinhaDebitoOS(12, "202403", 7, db::Dinheiro::deTexto("5"), venc, hoje);
    // The blanks shrink as the value grows: R$5,00 has 6 characters and 10 blanks before it,
    // R$1.234,56 has 10 and 6, so the due dates line up.
    EXPECT_EQ(a.indexOf("   Venc"), b.indexOf("   Venc"));
    // A value too wide for the column gets no blanks rather than failing.
    EXPECT_EQ(LinhaDebitoOS(1, "202403", 0, db::Dinheiro::deTexto("123456789"), venc, hoje),
              "* 00001.032024-0 R$123.456.789,00    Venc.: 10/03/2024 (10 d)");
    QLocale::setDefault(QLocale::c());
}

class DebitosOS : public RegrasTeste {
protected:
    QString lista(int num = 1, int ano = 2024)
    {
        return req().scalar("SELECT Memo01 FROM OS_ADICIONAL09 WHERE Num_os = ? AND Ano_os = ? AND Tipo = 1", {num, ano})
            .toString();
    }
};

TEST_F(DebitosOS, ListsBillsDueBeforeTheLastWriteOffOldestFirst)
{
    lote(hojeMais(-10), "1", 1);
    // If this batch counted, the cut-off would move to 2 days ago and the bill due 10 days ago
    // would be listed.
    lote(hojeMais(-2), "0", 2); // not written off
    conta(12, "202402", "80.00", hojeMais(-40));
    conta(12, "202401", "1234.5", hojeMais(-70));
    conta(12, "202403", "10.00", hojeMais(-10)); // due on the cut-off day itself
    conta(12, "202312", "10.00", hojeMais(-100), "B"); // paid
    conta(12, "202311", "0", hojeMais(-130));          // nothing to pay
    conta(13, "202401", "99.00", hojeMais(-70));       // another connection
    Monta_DebitosOS(12, 1, 2024, true);
    const QStringList linhas = lista().split("\r\n");
    ASSERT_EQ(linhas.size(), 2) << lista().toStdString();
    EXPECT_TRUE(linhas[0].startsWith("* 00012.012024-1")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].contains(" R$1.234,50    Venc.: ")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[0].endsWith(" (70 d)"));
    EXPECT_TRUE(linhas[1].startsWith("* 00012.022024-1"));
}

TEST_F(DebitosOS, WrittenOnceAndMessagesWhenNothingIsOwed)
{
    Monta_DebitosOS(12, 1, 2024, true);
    EXPECT_EQ(lista(), QString::fromUtf8("Nenhum débito para esta ligação (00012)"));
    // With no batch at all a bill like this is still listed, as the restriction test shows, so the
    // unchanged message proves that the first row is kept.
    conta(12, "202401", "50.00", hojeMais(-70));
    Monta_DebitosOS(12, 1, 2024, true);
    EXPECT_EQ(lista(), QString::fromUtf8("Nenhum débito para esta ligação (00012)"));
    Monta_DebitosOS(0, 2, 2024, true);
    EXPECT_EQ(lista(2), QString::fromUtf8("Ordem de serviço sem código de ligação. Nenhum débito encontrado!"));
}

TEST_F(DebitosOS, ActiveRestrictionLeavesTheBillOutWhenConfigured)
{
    conta(12, "202401", "50.00", hojeMais(-70));
    conta(12, "202402", "60.00", hojeMais(-40));
    insereComBrancos(contas(), "espelho_conta_restricao", {{"Cod_restricao", 1}, {"Cod_ligacao", 12}, {"Situacao", "A"}});
    insereComBrancos(contas(), "espelho_conta_restricao", {{"Cod_restricao", 2}, {"Cod_ligacao", 12}, {"Situacao", "C"}});
    for (auto [r, ref] : {std::pair{1, "202401"}, std::pair{2, "202402"}})
        insereComBrancos(contas(), "espelho_conta_restricaoguias",
               {{"Cod_restricao", r}, {"Cod_ligacao", 12}, {"Tipo", 0}, {"Indice", 0}, {"Data_ref", ref}});
    Monta_DebitosOS(12, 1, 2024, true);
    EXPECT_EQ(lista().split("\r\n").size(), 2);
    insere(contas(), "ControleTelas", {{"Sistema", estado().Sistema_Contas}, {"tela", "CONTROLE"}, {"Indice", 192}, {"valor", "S "}});
    // A second order, because order 1 already has its list. The bill under the restriction with
    // situation A drops out; the one under C stays.
    Monta_DebitosOS(12, 2, 2024, true);
    EXPECT_TRUE(lista(2).startsWith("* 00012.022024-1")) << lista(2).toStdString();
    EXPECT_EQ(lista(2).split("\r\n").size(), 1);
}

TEST_F(DebitosOS, WithoutListAnEmptyRowOnceAndNoError)
{
    caixa::Roteiro r;
    Monta_DebitosOS(12, 1, 2024, false);
    Monta_DebitosOS(12, 1, 2024, false);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS_ADICIONAL09 WHERE Tipo = 0"), 1);
    Monta_DebitosOS(12, 1, 2024, true);
    Monta_DebitosOS(12, 1, 2024, false);
    // The order now has one row of type 0 and one of type 1; the last call added nothing.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS_ADICIONAL09"), 2);
}
