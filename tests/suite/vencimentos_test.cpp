// Exceptional due dates and business days.

#include "suite/finance/vencimentos.h"
#include "harness/fixture.h"

#include <gtest/gtest.h>

using namespace suite;

namespace {

// Takes day, month, year, the order in which Brazilian dates are read, and the reverse of QDate's
// constructor.
QDate dt(int d, int m, int a) { return QDate(a, m, d); }
// Passed as the current due date, it comes back unchanged when a rule does not apply. It lies far
// from the dates the rules give, so the two outcomes cannot be confused.
const QDate kAtual = dt(1, 1, 2030);

class Vencimentos : public rqtest::BancoTeste {
protected:
    void cliente(int lig, int dom, int com, int tipoDom, int tipoCom, int consMedio, int ind = 0)
    {
        contas().exec("INSERT INTO USUARIO (cod_ligacao, economia_dom, economia_com, economia_ind, economia_pub, "
                      "economia_out, tipo_dom, tipo_com, cons_medio) VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?)",
                      {lig, dom, com, ind, tipoDom, tipoCom, consMedio});
    }
    // Replaces the single control row, so a test can move the closed month more than once. The
    // month is written year first, as in "202003".
    void fechado(const char *mes)
    {
        contas().exec("DELETE FROM Controle");
        contas().exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, ?)", {mes});
    }
    QDate regra(int r, const QDate &d, const char *lig = "1") { return Calcula_VencimentoEspecial(contas(), d, kAtual, r, lig); }
};

} // namespace

// Rows inside a rule's period expect the moved date, those outside it or for another kind of
// customer expect kAtual. Rule 1 adds 90 days: 1 March 2021 becomes 30 May. Rule 3 adds 45, so 15
// April 2020 also lands on 30 May. Rule 14 accepts a consumption of 15 and refuses 21, rule 26
// refuses the mixed customer, and link 99 is never inserted, to show that rule 5 leaves an unknown
// customer's date alone.
TEST_F(Vencimentos, EachRuleCoversItsPeriodAndCustomers)
{
    cliente(1, 1, 0, 1, 0, 15);   // residential, low consumption
    cliente(2, 1, 0, 1, 0, 21);   // residential, 21
    cliente(3, 1, 1, 1, 1, 10);   // mixed
    cliente(4, 0, 0, 0, 0, 0, 2); // industrial only
    struct Caso {
        int regra;
        QDate venc;
        const char *lig;
        QDate esperado;
    } casos[] = {
        {1, dt(1, 3, 2021), "1", dt(30, 5, 2021)},   {1, dt(27, 5, 2021), "1", kAtual},
        {2, dt(25, 3, 2020), "1", dt(23, 6, 2020)},  {2, dt(5, 12, 2020), "1", kAtual},
        {3, dt(15, 4, 2020), "1", dt(30, 5, 2020)},  {3, dt(1, 5, 2020), "1", kAtual},
        {4, dt(30, 6, 2020), "1", dt(28, 9, 2020)},  {4, dt(31, 3, 2020), "1", kAtual},
        {5, dt(1, 3, 2020), "1", dt(1, 7, 2020)},    {5, dt(1, 3, 2020), "4", kAtual},
        {5, dt(1, 3, 2020), "99", kAtual},           {5, dt(1, 7, 2020), "1", kAtual},
        {8, dt(22, 6, 2020), "1", dt(20, 9, 2020)},  {8, dt(23, 6, 2020), "1", kAtual},
        {9, dt(31, 5, 2020), "1", dt(1, 7, 2020)},   {9, dt(1, 6, 2020), "1", kAtual},
        {11, dt(1, 5, 2021), "1", dt(30, 7, 2021)},  {11, dt(30, 4, 2020), "1", kAtual},
        {11, dt(1, 5, 2021), "4", kAtual},           {14, dt(1, 5, 2020), "1", dt(31, 5, 2020)},
        {14, dt(1, 5, 2020), "2", kAtual},           {14, dt(1, 7, 2020), "1", kAtual},
        {16, dt(9, 9, 2021), "1", dt(8, 12, 2021)},  {16, dt(10, 9, 2021), "1", kAtual},
        {17, dt(28, 5, 2020), "1", dt(27, 7, 2020)}, {17, dt(29, 5, 2020), "1", kAtual},
        {19, dt(1, 6, 2020), "1", dt(30, 8, 2020)},  {19, dt(29, 6, 2020), "1", kAtual},
        {21, dt(1, 4, 2020), "1", dt(30, 6, 2020)},  {21, dt(1, 7, 2020), "1", kAtual},
        {22, dt(1, 4, 2025), "1", dt(30, 6, 2025)},  {22, dt(31, 3, 2020), "1", kAtual},
        {26, dt(10, 4, 2021), "1", dt(10, 5, 2021)}, {26, dt(10, 4, 2021), "3", kAtual},
        {26, dt(9, 4, 2021), "1", kAtual},           {6, dt(1, 4, 2020), "1", kAtual},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(regra(c.regra, c.venc, c.lig), c.esperado)
            << "rule " << c.regra << " " << c.venc.toString("dd/MM/yyyy").toStdString() << " " << c.lig;
}

TEST_F(Vencimentos, TheCalendarReplacesAMovedDateAndTheProcessingMonthDecidesRules12And23)
{
    // Rule 1 first turns 1 March into 30 May 2021; this calendar row then replaces that result
    // with 31 May. No customer is inserted in this test, so rule 1 must work without one.
    contas().exec("INSERT INTO Vencimento (data_venc, data_prorrog) VALUES (?, ?)",
                  {dt(30, 5, 2021).startOfDay(), dt(31, 5, 2021).startOfDay()});
    EXPECT_EQ(regra(1, dt(1, 3, 2021)), dt(31, 5, 2021));

    fechado("202003"); // processing month 04/2020
    EXPECT_EQ(regra(12, dt(10, 5, 2020)), dt(10, 12, 2020));
    EXPECT_EQ(regra(12, dt(20, 5, 2020)), dt(21, 12, 2020));
    EXPECT_EQ(regra(12, dt(11, 5, 2020)), kAtual);
    // The due date of January 2019 plays no part in the result: the month after the closed one
    // decides. April gives 15 November, May gives 15 December, and by July the rule no longer
    // applies.
    EXPECT_EQ(regra(23, dt(3, 1, 2019)), dt(15, 11, 2020));
    fechado("202004");
    EXPECT_EQ(regra(12, dt(10, 5, 2020)), kAtual);
    EXPECT_EQ(regra(23, dt(3, 1, 2019)), dt(15, 12, 2020));
    fechado("202006");
    EXPECT_EQ(regra(23, dt(3, 1, 2019)), kAtual);
}

TEST_F(Vencimentos, BusinessDaysSkipWeekendsAndHolidays)
{
    // These are a Friday and the Monday after it. The count may be negative to go back, and 0
    // keeps a business day but pushes Saturday the 4th on to Monday.
    const QDate sexta = dt(3, 5, 2024), segunda = dt(6, 5, 2024);
    EXPECT_EQ(Proximo_DiaUtil(contas(), sexta, 1), segunda);
    EXPECT_EQ(Proximo_DiaUtil(contas(), segunda, -1), sexta);
    EXPECT_EQ(Proximo_DiaUtil(contas(), sexta, 0), sexta);
    EXPECT_EQ(Proximo_DiaUtil(contas(), dt(4, 5, 2024), 0), segunda);
    // Holidays are stored as day and month without a year, so 0605 is 6 May. With that Monday
    // gone, Friday plus one is Tuesday the 7th, and going back from there skips to Friday.
    contas().exec("INSERT INTO feriado (data) VALUES ('0605')");
    EXPECT_EQ(Proximo_DiaUtil(contas(), sexta, 1), dt(7, 5, 2024));
    EXPECT_EQ(Proximo_DiaUtil(contas(), dt(7, 5, 2024), -1), sexta);
}
