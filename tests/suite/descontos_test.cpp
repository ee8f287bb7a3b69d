// Service discounts written into a month's bill.

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "suite/finance/descontos.h"
#include "harness/fixture.h"

#include <gtest/gtest.h>

using namespace suite;
using db::Dinheiro;

namespace {

// Checks the service discounts of one customer's month, from the amount worked out to the rows
// written for it. The fixture holds a bill of 190 and each test adds discounts, their rules and
// sometimes a pending entry before calling Aplica_DescontoServico. The fourth argument decides how
// far a call goes: 0 only calculates, 1 records the consumption, and -1 also writes the bill line
// and settles the pending entry. Consumption builds up in the tables, so later calls in a test
// depend on earlier ones.
Dinheiro D(const char *t) { return Dinheiro::deTexto(t); }

class Descontos : public rqtest::BancoTeste {
protected:
    static constexpr int kServicoDesconto = 90;
    // Control entry 259 names 90 as the service under which discounts are billed. The bill total
    // of 190 is the sum of the lines: 100 water, 50 sewer and 40 for service 3.
    void SetUp() override
    {
        BancoTeste::SetUp();
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE", 259, "90");
        contas().exec("INSERT INTO USUARIO (cod_ligacao, quadrante_zona, setor, quadra, lote, sequencia) "
                      "VALUES (7, 'Z1', 3, 4, 5, 6)");
        linha(1, "100", "50");  // water 100, sewer 50
        linha(3, "40", "0");
        contas().exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, valor_conta) VALUES (7, '202403', 190)");
    }
    // The lines share guide G1, which the discount line is later expected to carry as well.
    void linha(int servico, const char *valor, const char *aux)
    {
        contas().exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, vr_servico, vr_auxiliar, dt_venc, "
                      "Num_guia) VALUES (7, '202403', ?, ?, ?, ?, 'G1')",
                      {servico, valor, aux, QDate(2024, 4, 10).startOfDay()});
    }
    // Situation 0 is an open discount and 1 a closed one. The amount already used counts against
    // the total.
    void desconto(int cod, const char *total, const char *usado = "0", int situacao = 0)
    {
        contas().exec("INSERT INTO DescontoServico (cod_desconto, cod_ligacao, valor_desconto, valor_descontado, "
                      "Situacao, data_desconto) VALUES (?, 7, ?, ?, ?, '2024-01-01')",
                      {cod, total, usado, situacao});
    }
    // The value is a percentage for kind 0 and a fixed amount for kind 1. Tipo 0 marks the row as
    // a rule; consumptions go into the same table with Tipo 1, which is what the tests count.
    void regra(int cod, int servico, const char *pct, int tipoDesconto)
    {
        contas().exec("INSERT INTO DescontoServico_conta (cod_desconto, Cod_Servico, porcento_desconto, TipoDesconto, "
                      "Tipo, valor_descontado) VALUES (?, ?, ?, ?, 0, 0)",
                      {cod, servico, pct, tipoDesconto});
    }
    // The pending entry is held as a negative amount, so settling a discount moves it towards
    // zero.
    void pendente(const char *valor)
    {
        contas().exec("INSERT INTO leitura_e_outros (cod_ligacao, cod_servico, data_ref, valor) VALUES (7, 90, '202403', ?)",
                      {valor});
    }
    Dinheiro soma(const QString &sql) { return Dinheiro::deVariant(contas().scalar(sql)); }
    int conta(const QString &sql) { return contas().scalar(sql).toInt(); }
};

} // namespace

TEST_F(Descontos, EachRuleTakesItsBaseAndTheRemainingBalanceLimitsThem)
{
    // Service 2 has no line and takes its base from the auxiliary amount of the water line: 10% of
    // 50 is 5. Then 12.345% of 100 rounds to 12.35, a fixed 50 stops at the base of 40, service 4
    // has no line and adds nothing, and 15 plus 20 is cut to the remaining 10.
    struct Caso {
        const char *nome, *total;
        std::vector<std::tuple<int, const char *, int>> regras; // service, value, kind
        const char *esperado;
    } casos[] = {
        {"sewer part of the water line", "1000", {{2, "10", 0}}, "5"},
        {"percentage of water", "1000", {{1, "12.345", 0}}, "12.35"},
        {"fixed above its base", "1000", {{3, "30", 1}}, "30"},
        {"fixed over a smaller base", "1000", {{3, "50", 1}}, "40"},
        {"other service: both parts", "1000", {{1, "10", 1}, {4, "10", 0}}, "10"},
        {"remaining 10 over 15 and 20", "10", {{1, "15", 1}, {3, "20", 1}}, "10"},
    };
    int cod = 0;
    for (const Caso &c : casos) {
        // Both tables are emptied so that only the discount of the current case is open.
        contas().exec("DELETE FROM DescontoServico");
        contas().exec("DELETE FROM DescontoServico_conta");
        desconto(++cod, c.total);
        for (auto [servico, valor, tipo] : c.regras)
            regra(cod, servico, valor, tipo);
        EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", 0, ""), D(c.esperado)) << c.nome;
    }
    // The calls above used 0, so no consumption may have been recorded.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DescontoServico_conta WHERE Tipo = 1"), 0);
}

TEST_F(Descontos, RecordingOnlyOrWritingTheBillLineAndSettlingThePendingEntry)
{
    // The rules ask for 15 and, capped at the base of 40, another 40. The total of 45 leaves the
    // second only 30, so the discount is used up in one call.
    desconto(1, "45");
    regra(1, 1, "15", 1);
    regra(1, 3, "50", 1);
    // Gravar 1: consumptions recorded, no bill line.
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", 1, ""), D("45"));
    // One consumption row for each rule that took something.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DescontoServico_conta WHERE Tipo = 1"), 2);
    EXPECT_EQ(soma("SELECT valor_descontado FROM DescontoServico WHERE cod_desconto = 1"), D("45"));
    // Reaching the total closes the discount in the same call that records the consumption.
    EXPECT_EQ(conta("SELECT Situacao FROM DescontoServico WHERE cod_desconto = 1"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FATURAMENTO WHERE cod_servico = 90"), 0);
    // The discount is consumed: nothing more.
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, ""), Dinheiro());

    // Discount 1 is closed by now, so this one applies. The pending amount is larger than the
    // month's discount, to show a partial settlement.
    desconto(2, "100");
    regra(2, 3, "30", 1);
    pendente("-100");
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, ""), D("30"));
    const db::Row l = contas().query("SELECT * FROM FATURAMENTO WHERE cod_servico = 90").first();
    // The discount is billed as a negative line.
    EXPECT_EQ(Dinheiro::deVariant(l.value("vr_servico")), D("-30"));
    EXPECT_EQ(l.text("Num_guia"), "G1");
    // The zone is not on the other bill lines here, so it comes from the customer row, while the
    // guide number above is that of the month's bill.
    EXPECT_EQ(l.text("quadrante_zona"), "Z1");
    EXPECT_EQ(l.text("DivAtiva_inscrito"), "N");
    // 190 less 30. The earlier 45 was only recorded and never reached the bill total.
    EXPECT_EQ(soma("SELECT valor_conta FROM ESPELHO_CONTA WHERE cod_ligacao = 7"), D("160"));
    const db::Row p = contas().query("SELECT data_ref, valor FROM leitura_e_outros WHERE cod_ligacao = 7").first();
    // What is left of the pending entry, -100 plus 30, moves on to the next month instead of
    // staying in the one just billed.
    EXPECT_EQ(p.text("data_ref"), "202404");
    EXPECT_EQ(Dinheiro::deVariant(p.value("valor")), D("-70"));
}

TEST_F(Descontos, AWholePendingEntryIsDeletedAndNoEntryLeavesTheLineStanding)
{
    // Total, rule and pending entry are equal, so nothing remains to carry forward and the entry
    // is deleted rather than kept at zero.
    desconto(1, "30");
    regra(1, 3, "30", 1);
    pendente("-30");
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, ""), D("30"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM leitura_e_outros"), 0);

    // Clears the first discount's line so that the count at the end sees only the second one.
    contas().exec("DELETE FROM FATURAMENTO WHERE cod_servico = 90");
    desconto(2, "20");
    regra(2, 3, "20", 1);
    // Without a pending entry the discount is still billed, and no message is raised about it.
    caixa::Roteiro r;
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, ""), D("20"));
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FATURAMENTO WHERE cod_servico = 90"), 1);
}

TEST_F(Descontos, ASecondRunInTheBillingTransactionUndoesOnlyItsOwnWork)
{
    desconto(1, "1000");
    regra(1, 3, "10", 1);
    pendente("-1000");
    // Opened by the caller, as billing does, so the calls run inside a transaction they must
    // neither commit nor roll back as a whole.
    db::Transaction faturamento(contas());
    contas().exec("UPDATE ESPELHO_CONTA SET valor_conta = 200 WHERE cod_ligacao = 7");
    // The first run takes 10 off the 200 set above. The second gives nothing back and must leave
    // the first run's rows and the caller's update in place.
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, "FrmFaturamento"), D("10"));
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, "FrmFaturamento"), Dinheiro());
    faturamento.commit();
    // 190 is also the total the fixture starts with, so the next checks matter as much: 10 used,
    // one consumption and one bill line show that the first run was kept.
    EXPECT_EQ(soma("SELECT valor_conta FROM ESPELHO_CONTA WHERE cod_ligacao = 7"), D("190"));
    EXPECT_EQ(soma("SELECT valor_descontado FROM DescontoServico WHERE cod_desconto = 1"), D("10"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DescontoServico_conta WHERE Tipo = 1"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FATURAMENTO WHERE cod_servico = 90"), 1);
}

TEST_F(Descontos, NoOpenDiscountWritesNothing)
{
    // Fully used and closed, so its rule must not be looked at even though service 3 has a base.
    desconto(1, "50", "50", 1);
    regra(1, 3, "10", 1);
    EXPECT_EQ(Aplica_DescontoServico(contas(), 7, "202403", -1, ""), Dinheiro());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DescontoServico_conta WHERE Tipo = 1"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FATURAMENTO WHERE cod_servico = 90"), 0);
}

// A discount is consumed month by month up to its total, from what it has
// consumed already, and closes when the consumptions reach
// the total to the cent on both backends (amounts whose binary fractions
// do not add up exactly included); the customer's next discount then
// applies.
TEST_F(Descontos, ADiscountIsConsumedUpToItsTotalAndThenTheNextOneApplies)
{
    // In the first case 20 is taken, then the remaining 10, and then the next discount's 5. In
    // binary fractions 0.10 plus 0.20 is not exactly 0.30, so a total compared that way could stay
    // open or leave a trace behind.
    struct Caso {
        const char *total, *usado;
        std::vector<std::pair<int, const char *>> regras; // service, fixed amount
        std::vector<const char *> meses;                  // the month's discount, in order
    } casos[] = {
        {"30", "0", {{3, "20"}}, {"20", "10", "5"}},
        {"30.30", "0", {{1, "10.10"}, {3, "20.20"}}, {"30.30", "5"}},
        {"30.30", "0", {{3, "10.10"}}, {"10.10", "10.10", "10.10", "5"}},
        {"100", "0", {{3, "33.33"}, {1, "66.67"}}, {"100", "5"}},
        {"100", "33.33", {{1, "66.67"}}, {"66.67", "5"}},
        {"0.30", "0", {{1, "0.10"}, {3, "0.20"}}, {"0.30", "5"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.total) + " from " + c.usado);
        contas().exec("DELETE FROM DescontoServico");
        contas().exec("DELETE FROM DescontoServico_conta");
        desconto(1, c.total, c.usado);
        for (auto [servico, valor] : c.regras)
            regra(1, servico, valor, 1);
        // The next discount gives 5, an amount the first never yields, so a 5 in the sequence
        // marks the moment the first one closed.
        desconto(2, "50");
        regra(2, 3, "5", 1);
        QStringList dados, esperados;
        for (const char *m : c.meses) {
            // The same month is used for each call. With 1 no bill line is written, so the bases
            // stay the same and only the balance changes.
            dados << Aplica_DescontoServico(contas(), 7, "202403", 1, "").texto();
            esperados << D(m).texto();
        }
        EXPECT_EQ(dados.join(" ").toStdString(), esperados.join(" ").toStdString());
        // The used amount must equal the total to the cent, including what had been used before
        // the first call.
        EXPECT_EQ(soma("SELECT valor_descontado FROM DescontoServico WHERE cod_desconto = 1").texto().toStdString(),
                  D(c.total).texto().toStdString());
        EXPECT_EQ(conta("SELECT Situacao FROM DescontoServico WHERE cod_desconto = 1"), 1);
        // Only 5 of 50 has been taken from it, so it stays open.
        EXPECT_EQ(conta("SELECT Situacao FROM DescontoServico WHERE cod_desconto = 2"), 0);
    }
}
