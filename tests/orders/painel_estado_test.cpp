/*
 * Checks the panel's rules without a window or a database. Two tables of row facts feed
 * DefineCorLinha, which picks a row's state, and VerificaEmExecucao, which decides whether the
 * to-execute filter keeps it. The small builders make those facts, and parameterized tests run one
 * case per table entry. The plain tests after them cover colour parsing, deadline arithmetic and
 * row sorting with literal values, so no result depends on the current time or on stored data.
 */
#include "orders/panel/carga_painel.h"
#include "orders/panel/estado_linha.h"
#include "harness/textos.h"

#include <gtest/gtest.h>

using namespace rq::painel;

namespace {

using EL = EstadoLinha;

// The parameters come in a different order from the fields: the aggregate takes situation, note,
// then file number. With the defaults, ordem("0") is an order outside any collector file and with
// an empty note.
FatosOS ordem(const char *situacao, qint64 numarq = 0, const char *obs = "")
{
    return {situacao, obs, numarq};
}

struct CasoCor {
    const char *nome;
    FatosLinha fatos;
    EL esperado;
};

// GoogleTest finds this overload through the argument's type and prints the case name in a
// failure, where it would otherwise dump the struct's bytes.
void PrintTo(const CasoCor &c, std::ostream *os) { *os << c.nome; }

FatosLinha req(const char *emite, const char *conf, int situacao)
{
    FatosLinha f;
    f.emite_os = emite;
    f.OSconfirmada = conf;
    f.situacao = situacao;
    return f;
}

// Takes the facts by value and returns the changed copy, so a table entry can adjust a req()
// result in place without affecting another entry.
template <class F> FatosLinha com(FatosLinha f, F muda)
{
    muda(f);
    return f;
}

// Neighbouring entries often differ by one fact, which pins the precedence between rules. For
// example, agendada and prorrogada give Prorrogada, but adding agendaHoje returns the row to
// AguardandoGeracaoOS, the state req("C", "S", 2) has by itself. An overdue order that has a file
// number stays EmArquivo when emArquivoAberto or vCorArquivoForaPrazo is set.
const CasoCor kCasosCor[] = {
    {"ConfirmationTypePaidNotConfirmedAwaitsPayment", req("C", "N", 2), EL::AguardandoPagto},
    {"ConfirmationTypePaidConfirmedAwaitsGeneration", req("C", "S", 2), EL::AguardandoGeracaoOS},
    {"ScheduledForTomorrowShowsScheduled", com(req("C", "S", 2), [](auto &f) { f.agendada = true; }), EL::Agendada},
    {"PostponedShowsPostponed", com(req("C", "S", 2), [](auto &f) { f.agendada = f.prorrogada = true; }),
     EL::Prorrogada},
    {"ScheduledForTodayKeepsItsState",
     com(req("C", "S", 2), [](auto &f) { f.agendada = f.agendaHoje = f.prorrogada = true; }), EL::AguardandoGeracaoOS},
    {"OpenOrderIsReleased", com(req("T", "S", 3), [](auto &f) { f.os = ordem("0"); }), EL::Liberada},
    {"ReleasedWithCancelledScheduleAwaitsGeneration",
     com(req("T", "S", 3), [](auto &f) { f.os = ordem("0"); f.agendamentoCancelado = true; }), EL::AguardandoGeracaoOS},
    {"OrderInCollectorFileNumberIsInFile", com(req("T", "S", 3), [](auto &f) { f.os = ordem("0", 7); }), EL::EmArquivo},
    {"OrderInOpenCollectorFileIsInFileEvenOverdue",
     com(req("T", "S", 3), [](auto &f) { f.os = ordem("0", 7); f.vForaPrazo = true; f.emArquivoAberto = true; }),
     EL::EmArquivo},
    {"OverdueIsPastDeadline", com(req("T", "S", 3), [](auto &f) { f.os = ordem("0"); f.vForaPrazo = true; }),
     EL::ForaPrazo},
    {"OverdueFileColourSetsInFile",
     com(req("T", "S", 1), [](auto &f) { f.os = ordem("0", 3); f.vForaPrazo = f.vCorArquivoForaPrazo = true; }),
     EL::EmArquivo},
    {"OverdueWithOpenBillOfConfirmedTypeGoesByBill",
     com(req("C", "Y", 1), [](auto &f) { f.vForaPrazo = f.vCorArquivoForaPrazo = f.vContaAberta = true; }),
     EL::AguardandoGeracaoOS},
    {"OverdueWithOpenBillAwaitsPayment",
     com(req("T", "S", 1), [](auto &f) { f.vForaPrazo = f.vContaAberta = true; }), EL::AguardandoPagto},
    {"OpenBillWithControl8AndPaidConfirmedAwaitsGeneration",
     com(req("T", "S", 2), [](auto &f) { f.vContaAberta = f.controle8 = true; }), EL::AguardandoGeracaoOS},
    {"OpenBillWithoutControl8AwaitsPayment", com(req("T", "S", 2), [](auto &f) { f.vContaAberta = true; }),
     EL::AguardandoPagto},
    {"OrderStillToPrintAwaitsGeneration", com(req("T", "S", 3), [](auto &f) { f.os = ordem("0", 0, "IMPRIMIR"); }),
     EL::AguardandoGeracaoOS},
    {"UnconfirmedNewRequestAwaitsPayment", req("T", "N", 0), EL::AguardandoPagto},
    {"NewRequestAwaitsGeneration", req("T", "S", 0), EL::AguardandoGeracaoOS},
    {"RefusedOrderIsRefused", com(req("T", "S", 3), [](auto &f) { f.os = ordem("4"); }), EL::Indeferida},
    {"RequestRowWithoutOrderIsRefused", req("T", "S", 3), EL::Indeferida},
    {"InspectionsDoneAwaitsGeneration", req("T", "S", 96), EL::AguardandoGeracaoOS},
    {"ClosingRequestWithoutOrderIsReleased", req("T", "S", 97), EL::Liberada},
    {"ClosingRequestWithRefusedFirstOrderIsRefused",
     com(req("T", "S", 97), [](auto &f) { f.primeiraOS = ordem("4"); }), EL::Indeferida},
    {"ClosingOrderRowInFile", com(req("T", "S", 95), [](auto &f) { f.os = ordem("0", 5); }), EL::EmArquivo},
};

class CasosCor : public ::testing::TestWithParam<CasoCor> {};

// formaOS goes to VerificaEmExecucao as its second argument. The table sets it true just for the
// entries that fill f.os, that is, for rows standing for an order.
struct CasoExecucao {
    const char *nome;
    FatosLinha fatos;
    bool formaOS;
    bool esperado;
};

void PrintTo(const CasoExecucao &c, std::ostream *os) { *os << c.nome; }

// Confirmation weighs differently by type: a "C" request in situation 2 passes with "S" and fails
// with "Y", while a "T" request in situation 2 passes even with "N". Situation "4" blocks a row
// whether it sits in the row's own order or in primeiraOS.
const CasoExecucao kCasosExecucao[] = {
    {"OverdueNever", com(req("T", "S", 0), [](auto &f) { f.vForaPrazo = true; }), false, false},
    {"OpenBillOfPlainType", com(req("T", "S", 2), [](auto &f) { f.vContaAberta = true; }), false, false},
    {"OpenBillOfConfirmedType", com(req("C", "S", 1), [](auto &f) { f.vContaAberta = true; }), false, true},
    {"OpenBillNotConfirmed", com(req("C", "N", 1), [](auto &f) { f.vContaAberta = true; }), false, false},
    {"ConfirmedTypePaidConfirmed", req("C", "S", 2), false, true},
    {"ConfirmedTypePaidAwaitingInspection", req("C", "Y", 2), false, false},
    {"UnconfirmedNew", req("T", "N", 0), false, false},
    {"NewRequest", req("T", "S", 0), false, true},
    {"PaidRequest", req("T", "N", 2), false, true},
    {"OrderRowStanding", com(req("T", "S", 3), [](auto &f) { f.os = ordem("0"); }), true, true},
    {"OrderRowRefused", com(req("T", "S", 3), [](auto &f) { f.os = ordem("4"); }), true, false},
    {"RequestRowWithoutOrders", req("T", "S", 3), false, true},
    {"RequestRowFirstOrderRefused", com(req("T", "S", 3), [](auto &f) { f.primeiraOS = ordem("4"); }), false, false},
};

class CasosExecucao : public ::testing::TestWithParam<CasoExecucao> {};

} // namespace

// Comparing as int makes a failure print both states as numbers, which can be matched to the
// enum's order.
TEST_P(CasosCor, TheRowStateFollowsTheRules) { EXPECT_EQ(int(DefineCorLinha(GetParam().fatos)), int(GetParam().esperado)); }
// The generator turns the case name into part of the test name, so names must be unique within the
// table and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Painel, CasosCor, ::testing::ValuesIn(kCasosCor),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST_P(CasosExecucao, TheToExecuteFilterFollowsTheRules)
{
    EXPECT_EQ(VerificaEmExecucao(GetParam().fatos, GetParam().formaOS), GetParam().esperado);
}
INSTANTIATE_TEST_SUITE_P(Painel, CasosExecucao, ::testing::ValuesIn(kCasosExecucao),
                         [](const auto &i) { return std::string(i.param.nome); });

TEST(PainelLegenda, ConfiguredColoursReadAsDecimalOrHexadecimal)
{
    EXPECT_EQ(LeCor("255"), 255);
    EXPECT_EQ(LeCor("&H00FFC0C0"), 0xFFC0C0);
    // Must stay positive: read as a signed 16-bit value, C000 would become -16384 instead of
    // 49152.
    EXPECT_EQ(LeCor("&HC000"), 0xC000);
    EXPECT_EQ(LeCor("&H8080FF&"), 0x8080FF);
    // Unreadable text gives an empty optional and not 0, because 0 is itself a valid colour.
    EXPECT_EQ(LeCor(""), std::nullopt);
    EXPECT_EQ(LeCor("azul"), std::nullopt);
    EXPECT_EQ(LegendaPadrao()[int(EL::EmArquivo)], 0x00C000);
}

TEST(PainelPrazo, DeadlinesCountHoursOrDaysAndTheDelayShowsDaysAndTime)
{
    const QDateTime agora(QDate(2024, 3, 20), QTime(12, 0));
    // The start is 18/03 at 11:00. "D002" adds two days, giving 20/03 at 11:00, one hour before
    // agora.
    const Prazo dias = CalculaPrazo(agora.addDays(-2).addSecs(-3600), "D002", agora);
    EXPECT_TRUE(dias.vForaPrazo);
    EXPECT_EQ(dias.vPrazoTexto, "20/03/2024 11:00:00");
    EXPECT_EQ(dias.vAtrasoTexto, "0d e 01:00:00h");
    // The start is 17/03 at 11:57:55 and "H024" adds 24 hours. The delay is then two days and 125
    // seconds, shown as 2d and 00:02:05.
    const Prazo horas = CalculaPrazo(agora.addDays(-3).addSecs(-125), "H024", agora);
    EXPECT_EQ(horas.vAtrasoTexto, "2d e 00:02:05h");
    // A count of zero means no deadline at all, so the text is a dash even thirty days later.
    EXPECT_TRUE(CalculaPrazo(agora, "H000", agora.addDays(30)).vPrazoTexto == "-");
    EXPECT_FALSE(CalculaPrazo(agora.addSecs(-3600), "H002", agora).vForaPrazo);
    EXPECT_TRUE(CalculaPrazo(agora.addSecs(-7200), "H002", agora).vForaPrazo); // at the deadline
}

TEST(PainelOrdem, SortingIsByCharacterCodeAndKeepsTiesInPlace)
{
    QVector<LinhaPainel> l(4);
    const char *os[] = {"000200.2024-1", "", "000100.2024-3", ""};
    for (int i = 0; i < 4; ++i) {
        l[i].celulas[5] = os[i];
        // Column 6 carries the starting position, so the order after sorting can be read back even
        // for rows whose sort keys are equal.
        l[i].celulas[6] = QString::number(i);
    }
    l[0].celulas[15] = "rua b";
    l[1].celulas[15] = "Rua a";
    l[2].celulas[15] = "RUA C";
    l[3].celulas[15] = "rua a";
    // The option number is not the column number: option 4 compares column 5. Rows 1 and 3 both
    // have an empty order, which sorts before any digit, and they must stay in that sequence, so
    // the sort has to be stable.
    OrdenaLinhas(l, ColunaOrdem(4)); // by work order: request rows first, in their order
    QStringList ordem;
    for (const auto &x : l)
        ordem << x.celulas[6];
    EXPECT_EQ(ordem, QStringList({"1", "3", "2", "0"}));
    // Option 1 compares column 15 by character code: "RUA C" precedes "Rua a" because 'U' (85) is
    // below 'u' (117), and both precede "rua a" because 'R' (82) is below 'r' (114).
    OrdenaLinhas(l, ColunaOrdem(1)); // by address, capitals first
    ordem.clear();
    for (const auto &x : l)
        ordem << x.celulas[15];
    EXPECT_EQ(ordem, QStringList({"RUA C", "Rua a", "rua a", "rua b"}));
}
