// Saving a new connection request: the slips of mode 6, the numbering and
// the one transaction, the questions and checks before it, driven through
// the window where a clerk would.

#include "common/caixa.h"
#include "common/faltas.h"
#include "common/codigobarras.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "requests/connection/gravacao_pedido.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"
#include "platform/db/reserva.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/logradouro.h"
#include "search/frmlocalizar_requerente.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"
#include "janela_pedido.h"
#include "pedido_salvo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace rq;
using namespace rqtest;

namespace {

db::Dinheiro dinIns(const char *t)
{
    return db::Dinheiro::deTexto(QString::fromUtf8(t));
}

} // namespace

// The carried day is the clipped one, not the day first asked for. From 31/03/2025 April gives 30,
// and May is then counted from that 30 and gives Friday 30/05; going back to 31 would land on
// Saturday 31/05 and be stored as Monday 02/06. The function needs no database, so this test has
// no fixture.
TEST(VencimentosPedido, EachMonthKeepsTheFirstDayClippedAndCarriedAndWeekendsMoveOnlyTheStoredDate)
{
    struct Caso {
        QDate primeira;
        int n;
        QVector<QDate> esperado;
    } casos[] = {
        // 31/01/2025 in three: February's 28 is carried on.
        {QDate(2025, 1, 31), 3, {QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 28)}},
        // Leap year: February still gives 28 (Thursday 28/03/2024).
        {QDate(2024, 1, 31), 3, {QDate(2024, 1, 31), QDate(2024, 2, 28), QDate(2024, 3, 28)}},
        // Saturday 01/02/2025 is stored on Monday; the next month starts from the 1st, a Saturday again.
        {QDate(2025, 2, 1), 2, {QDate(2025, 2, 3), QDate(2025, 3, 3)}},
        // Sunday 02/02/2025 to Monday.
        {QDate(2025, 2, 2), 1, {QDate(2025, 2, 3)}},
        // A 31st followed by a 30-day month: its last day, carried on (30/05/2025 is a Friday).
        {QDate(2025, 3, 31), 3, {QDate(2025, 3, 31), QDate(2025, 4, 30), QDate(2025, 5, 30)}},
        // December into January of the next year.
        {QDate(2024, 12, 10), 2, {QDate(2024, 12, 10), QDate(2025, 1, 10)}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ligacao::VencimentosPedido(c.primeira, c.n), c.esperado) << c.primeira.toString().toStdString();
    // An invalid first date gives an empty list even though three dates were asked for, so a
    // caller must not assume that the result has n entries.
    EXPECT_TRUE(ligacao::VencimentosPedido(QDate(), 3).isEmpty());
}

// The slip writer over a request's stored budget lines.
class ContaPedidoTeste : public BancoTeste {
protected:
    // The base set-up has to come first, because the insert that follows already goes through the
    // contas() connection. The Controle row is there before a test body writes its first slip.
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("INSERT INTO Controle (cod_controle, tipo_autarquia, ident_empresa) VALUES (1, '2', '0123')");
    }
    // Puts one budget line under request 7 of 202501, the same key that grava() uses. After the
    // service come the full value of the line, its share in the first slip and its share in a
    // later slip. The line starts in situation 0, which lets a test see the slip writer move it to
    // 1.
    void orcamento(qint64 servico, const char *valor, const char *primeira, const char *parcelado)
    {
        req().exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "VALUES (7, '202501', ?, 1, 0, 0, 1, ?, ?, ?, 0, 0)",
                   {servico, dinIns(valor).paraBanco(), dinIns(primeira).paraBanco(), dinIns(parcelado).paraBanco()});
    }
    // Runs the slip writer in a transaction of its own with the smallest request data it needs. If
    // the writer throws, commit() is skipped and the open transaction is abandoned with the scope,
    // so a test can check that no slip was left behind. The exception itself passes through to the
    // caller.
    QVector<requests::GuiaRequerimento> grava(const QString &emiteConta, const QString &parcelas,
                                              const QString &desconto = {})
    {
        ligacao::DadosPedido d;
        d.numRequerimento = 7;
        d.dataRefRequerimento = "202501";
        d.tipoCobranca = u8("Cobrança imediata/parcelada");
        d.parcelas = parcelas;
        d.desconto = desconto;
        ligacao::ParametrosConta conta;
        conta.emiteConta = emiteConta;
        conta.vencimento = "31012025";
        QVector<requests::GuiaRequerimento> guias;
        // The writer receives the index by reference and moves it on as it numbers the slips.
        // After the call it must equal the index of the last slip returned; with an empty result
        // there is nothing to compare it with.
        int indice = 0;
        db::Transaction t(req());
        ligacao::GravaContaPedido(req(), d, conta, indice, guias);
        t.commit();
        EXPECT_EQ(indice, guias.isEmpty() ? indice : guias.back().indice);
        return guias;
    }
    // Gives the stored slips as lines of text, so that a test compares a whole set at once and a
    // failure shows which slip differs. The bar code is reduced to "codes" or "-": its presence
    // matters here, not its digits.
    QStringList espelhos()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT indice, dv_guia, valor, dt_venc, situacao, numCodBarras FROM "
                                            "Espelho_conta WHERE num_requerimento = 7 ORDER BY indice"))
            l << QString("%1 %2 %3 %4 %5")
                     .arg(r.integer("indice"))
                     .arg(db::Dinheiro::deVariant(r.value("valor")).texto())
                     .arg(ParaDataHora(r.value("dt_venc")).date().toString("dd/MM/yyyy"))
                     .arg(r.text("situacao").trimmed())
                     .arg(r.text("numCodBarras").trimmed().isEmpty() ? "-" : "codes");
        return l;
    }
    // Gives the billed lines in the same way, sorted by slip and then by service. The complement,
    // such as 02/003, is the number of the instalment over the typed count, so it shows whether
    // the count was kept.
    QStringList linhas()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT indice, cod_servico, valor, complemento, situacao FROM Faturamento "
                                            "WHERE num_requerimento = 7 ORDER BY indice, cod_servico"))
            l << QString("%1 %2 %3 %4 %5")
                     .arg(r.integer("indice"))
                     .arg(r.integer("cod_servico"))
                     .arg(db::Dinheiro::deVariant(r.value("valor")).texto())
                     .arg(r.text("complemento").trimmed())
                     .arg(r.text("situacao").trimmed());
        return l;
    }
};

// Three shares of 33.33 make 99.99, so the missing 0.01 goes to service 10 on slip 3, which
// becomes 33.34. Service 20 divides exactly, 3 times 10.00, and gets nothing more. The last slip
// is therefore 33.34 + 10.00 = 43.34, while the first two stay at 43.33.
TEST_F(ContaPedidoTeste, ThreeInstalmentsOfAHundredLeaveTheRoundingOnTheLastLineAndItsSlip)
{
    orcamento(10, "100", "33.33", "33.33");
    orcamento(20, "30", "10", "10");
    const QVector<requests::GuiaRequerimento> g = grava("B", "003");
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(espelhos(), QStringList({"1 43.33 31/01/2025 0 codes", "2 43.33 28/02/2025 0 codes",
                                       "3 43.34 28/03/2025 0 codes"}));
    EXPECT_EQ(linhas(), QStringList({"1 10 33.33 01/003 1", "1 20 10.00 01/003 1", "2 10 33.33 02/003 1",
                                     "2 20 10.00 02/003 1", "3 10 33.34 03/003 1", "3 20 10.00 03/003 1"}));
    // The guide number: "5", the index, the request and its month and year.
    for (const requests::GuiaRequerimento &s : g)
        EXPECT_EQ(s.dv, Calcula_DVGuia("50" + QString::number(s.indice) + "00007" + "012025"));
    // Writing the slips also marks the budget lines as billed. The count is 2, one for each
    // service, although three slips were made from them.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE num_requerimento = 7 AND situacao = 1").toInt(), 2);
}

// Request 7 is billed three times in this test, so the rows of one run must be deleted before the
// next. A Faturamento row left over for the same slip and service would make the writer refuse
// with its "already billed" message instead of producing slips.
TEST_F(ContaPedidoTeste, TheInstalmentCountFollowsTheTypeAndTheDiscountIsNotChargedBack)
{
    orcamento(10, "100", "30", "30");
    // Not a slip type: one slip of the first shares, the typed count still shown.
    EXPECT_EQ(grava("S", "003").size(), 1);
    EXPECT_EQ(linhas(), QStringList({"1 10 30.00 01/003 1"}));
    req().exec("DELETE FROM Faturamento");
    req().exec("DELETE FROM Espelho_conta");
    // 10% off 100 leaves 90 over three slips: nothing is added to the last one.
    EXPECT_EQ(grava("X", "003", "10").size(), 3);
    // The shares add up to 3 times 30.00 = 90.00, which is 10.00 short of the line's full value.
    // The writer must see that this gap is the discount and not a rounding remainder; otherwise
    // the last line would come out as 40.00.
    EXPECT_EQ(linhas(), QStringList({"1 10 30.00 01/003 1", "2 10 30.00 02/003 1", "3 10 30.00 03/003 1"}));
    // No instalments: nothing at all.
    req().exec("DELETE FROM Faturamento");
    req().exec("DELETE FROM Espelho_conta");
    // A count of 000 is valid input that yields no slips. It raises no error, and it does not fall
    // back to a single slip.
    EXPECT_TRUE(grava("B", "000").isEmpty());
    EXPECT_TRUE(espelhos().isEmpty());
}

// One table of amounts: what the payment tab shows as due and the sum of the
// slips written from the same budget agree to the cent (the discount is
// taken on the total, not line by line).
TEST_F(ContaPedidoTeste, TheSlipsAddUpToTheAmountDueShown)
{
    // In the first case 0.05 + 0.05 less 10 % is 0.09, while a discount on each line would round
    // 0.045 twice and give 0.08 or 0.10. In the third, 60.09 times 0.93 is 55.8837, so 55.88 is
    // due. In the fourth, 0.15 times 0.9 is 0.135 and the half cent goes up to 0.14.
    const QString parcelada = u8("Cobrança imediata/parcelada"), osParcelada = u8("Cobrança imediata e OS parcelada");
    struct Caso {
        const char *nome;
        QVector<const char *> valores;
        QString tipo;
        const char *desconto, *parcelas, *emiteConta, *devido;
    };
    const Caso casos[] = {
        {"two tiny lines at 10 %", {"0.05", "0.05"}, parcelada, "10", "001", "B", "0.09"},
        {"three lines in three at 15 %", {"33.33", "33.33", "33.34"}, parcelada, "15", "003", "B", "85.00"},
        {"odd cents in four at 7 %", {"10.01", "20.03", "30.05"}, parcelada, "7", "004", "X", "55.88"},
        {"the order in instalments, one slip", {"0.05", "0.05", "0.05"}, osParcelada, "10", "003", "B", "0.14"},
        {"no discount", {"100", "0.01"}, parcelada, "", "003", "V", "100.01"},
    };
    // The services the lines name, as the register holds them.
    for (int codigo = 10; codigo < 13; ++codigo)
        req().exec("INSERT INTO Servico (cod_servico, nome_servico, tipo) VALUES (?, 'SERVICO', 'S')", {codigo});
    for (const Caso &c : casos) {
        // The cases all use request 7, so the tables are emptied between them. The SUM queries at
        // the end of the loop have no WHERE clause and also depend on this.
        for (const char *t : {"Orcamento", "Faturamento", "Espelho_conta"})
            req().exec(QString("DELETE FROM ") + t);
        ligacao::DadosPedido d;
        d.numRequerimento = 7;
        d.dataRefRequerimento = "202501";
        d.tipoCobranca = c.tipo;
        d.desconto = c.desconto;
        d.parcelas = c.parcelas;
        // The same type, discount and count go both into the input of the calculation and into the
        // data to be saved. A difference in the sums can then come only from how the two sides
        // compute, not from what they were given.
        ligacao::EntradaParcelas e;
        e.tipoCobranca = c.tipo;
        e.desconto = c.desconto;
        e.parcelas = c.parcelas;
        qint64 codigo = 10;
        for (const char *v : c.valores) {
            ligacao::LinhaOrcamento l;
            l.tipo = "S";
            l.codigo = codigo++;
            l.nome = "SERVICO";
            l.qtde = db::Dinheiro::deInteiro(1);
            l.valor = dinIns(v);
            e.total += l.valor;
            d.linhasOrcamento << ligacao::MontaLinhaOrcamento(l);
        }
        // The window's own routine gives the boxes the save reads.
        const ligacao::Parcelas mostrado = ligacao::CalculaParcelas(e);
        EXPECT_EQ(mostrado.aPagar, dinIns(c.devido)) << c.nome;
        // The save receives the amounts as the text shown in the boxes, with two decimals, and not
        // as money values. Any rounding done for display is therefore part of what gets billed.
        d.valorAPagar = FormataNumero(mostrado.aPagar, 2, true);
        d.valorEntrada = FormataNumero(mostrado.entrada, 2, true);
        ligacao::ParametrosConta conta;
        conta.emiteConta = c.emiteConta;
        conta.vencimento = "31012025";
        QVector<requests::GuiaRequerimento> guias;
        int indice = 0;
        {
            db::Transaction t(req());
            // The order matters: this call stores the budget lines with their shares, and the slip
            // writer then works from those stored rows. Both run in one transaction, so the writer
            // reads lines that are not yet committed.
            ligacao::Atualiza_campos(req(), 3, d, false);
            ligacao::GravaContaPedido(req(), d, conta, indice, guias);
            t.commit();
        }
        // The amount due is compared with three separate sums: the slips handed back for printing,
        // the stored slips and their stored lines. A cent lost in any one of them fails the case
        // and names it.
        db::Dinheiro guiasSoma;
        for (const requests::GuiaRequerimento &g : guias)
            guiasSoma += g.valor;
        EXPECT_EQ(guiasSoma, mostrado.aPagar) << c.nome;
        EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT SUM(valor) FROM Espelho_conta")), mostrado.aPagar)
            << c.nome;
        EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT SUM(valor) FROM Faturamento")), mostrado.aPagar)
            << c.nome;
    }
}

TEST_F(ContaPedidoTeste, ALineAlreadyBilledStopsTheSlipWithItsMessage)
{
    orcamento(10, "100", "50", "50");
    // The existing row has index 2, so the clash concerns the second of the two slips. The first
    // slip has no obstacle of its own, and the empty list at the end shows that it is not kept
    // either.
    req().exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, valor, "
               "complemento, situacao) VALUES (7, '202501', 5, 2, 10, 1, '02/002', '1')");
    try {
        grava("B", "002");
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  u8("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"));
    }
    EXPECT_TRUE(espelhos().isEmpty());
}

// The two columns must not be used for one another: the stored code is one position shorter than
// the printed one, 43 against 44, and contains no X. A change to either length has to be made with
// this pair in mind.
TEST_F(ContaPedidoTeste, ABankSlipWhoseCodeCarriesXStoresFortyThreeDigitsAndPrintsFortyFour)
{
    estado().TriggerSeqConta = "S";
    contas().exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, "
                  "conta) VALUES (756, 3069, '225', 'QUALQUER BANCO', '1', 101, '')");
    orcamento(10, "100", "50", "50");
    EXPECT_EQ(grava("B", "002").size(), 2);
    for (const db::Row &r : req().query("SELECT * FROM Espelho_conta WHERE num_requerimento = 7")) {
        EXPECT_EQ(r.text("numCodBarras").trimmed().size(), 43);
        EXPECT_EQ(r.text("numCodBarrasImpressao").trimmed().size(), 44);
        EXPECT_FALSE(r.text("numCodBarras").contains('X'));
        EXPECT_FALSE(r.text("GuiaCodBarras").trimmed().isEmpty());
    }
    // estado() is shared by the whole program, so the switch is put back to "N" here; tests that
    // run later in the same process would otherwise start with "S".
    estado().TriggerSeqConta = "N";
}

// The nearest connection of the street with a network diameter.
class RedeProximaTeste : public BancoTeste {
protected:
    // Adds a house on street 5 with the given water network diameter. The side, branch and paving
    // values are the same for each house, and the text checks at the end of the next test rely on
    // them: 'I', 'M' and 0.
    void ligacao(qint32 cod, const QString &numero, const char *diametro, const char *extensao = "0")
    {
        contas().exec("INSERT INTO Usuario (cod_ligacao, end_imo, num_imo) VALUES (?, 5, ?)", {cod, numero});
        contas().exec("INSERT INTO DadosAdicionaisUsuario02 (cod_ligacao, diametro_rede_agua, diametro_rede_esgoto, "
                      "extensao_rede_agua, lado_rede_agua, lado_ramal_agua, pavimentacao_rede_agua) "
                      "VALUES (?, ?, 0, ?, 'I', 'M', 0)",
                      {cod, dinIns(diametro).paraBanco(), dinIns(extensao).paraBanco()});
    }
};

TEST_F(RedeProximaTeste, TheFirstHouseAfterTheNumberIsChosenElseTheHighest)
{
    // Each house's network length is its number: it shows which one was chosen.
    ligacao(1, "20", "50", "20");
    ligacao(2, "10", "50", "10");
    ligacao(3, "30", "50", "30");
    ligacao(4, "16", "0", "16");   // no network diameter: never chosen
    ligacao(5, "S/N", "50", "99"); // no number: passed over
    // House 16 would be the nearest after 15, but it has no diameter, so 20 is chosen. After 35
    // there is no house, so the highest, 30, is taken. Typing 20 gives 30, because the house must
    // come strictly after the number. An empty box counts as 0 and gives 10, and the leading zeros
    // of 00012 do not matter.
    const std::pair<const char *, int> casos[] = {{"15", 20}, {"35", 30}, {"20", 30}, {"", 10}, {"00012", 20}};
    for (const auto &[digitado, casa] : casos) {
        const auto r = ligacao::BuscaRedeProxima(contas(), 5, digitado);
        ASSERT_TRUE(r) << digitado;
        EXPECT_EQ(r->medidas[0], db::Dinheiro::deInteiro(casa)) << digitado;
    }
    // A street without connections gives an empty result, not one filled with zeros, so callers
    // must test the result before reading it.
    EXPECT_FALSE(ligacao::BuscaRedeProxima(contas(), 6, "1"));
    const auto r = ligacao::BuscaRedeProxima(contas(), 5, "");
    EXPECT_EQ(ligacao::TextoLadoRede(r->ladoRedeAgua), "LADO IMPAR");
    EXPECT_EQ(ligacao::TextoLadoRamal(r->ladoRamalAgua), "MEIO");
    // Paving code 0 is shown as a dash: it has no description of its own.
    EXPECT_EQ(ligacao::TextoPavimentacao(r->pavimentacao[0]), "-");
}

// House numbers are stored as text, so a query that turned them into numbers could fail on "S/N"
// or take it for 0. The checks cover both: typing 0 does not match the "S/N" house, while typing
// "S/N" does.
TEST_F(RedeProximaTeste, AHouseNumberThatIsNoNumberNeverFailsTheAddressCheck)
{
    ligacao(1, "S/N", "50");
    ligacao(2, "42", "50");
    EXPECT_TRUE(ligacao::EnderecoCadastrado(contas(), 5, "42", ""));
    EXPECT_FALSE(ligacao::EnderecoCadastrado(contas(), 5, "43", ""));
    EXPECT_FALSE(ligacao::EnderecoCadastrado(contas(), 5, "0", ""));
    EXPECT_TRUE(ligacao::EnderecoCadastrado(contas(), 5, "S/N", ""));
    // The complement is part of the address: number 42 with "FUNDOS" is another place than number
    // 42 without one. The helper leaves the stored complement unset, and the check for 42 shows
    // that an unset one matches an empty box.
    EXPECT_FALSE(ligacao::EnderecoCadastrado(contas(), 5, "42", "FUNDOS"));
}

TEST_F(InsercaoPedido, ASaveNumbersTheRequestWritesEveryGroupAndClearsTheWindow)
{
    caixa::Roteiro r;
    // Answers are queued before the click, because the boxes come up inside CmdDiversos_Click()
    // and the test has no turn to answer until it returns.
    r.responde(caixa::Cancel); // the slip is not printed
    preenche();
    j->CmdDiversos_Click();
    EXPECT_EQ(r.textos(), QStringList({u8("Deseja enviar a CONTA direto para a impressora?")}));
    // The check digit is taken over the request in five digits followed by month and year: 04512
    // and 032024. The order's digit further down uses another layout, six digits and the year
    // alone: 000701 and 2024.
    const int dv = Calcula_DVGuia("04512032024");
    EXPECT_EQ(j->windowTitle(), u8("Pedido de ligação    (último gerado: 04512.032024-") + QString::number(dv) + ")");
    // retrato() sums up both databases in one line: row counts for each group, then the two
    // counters. The 90.00 in three instalments gives 3 slips and 3 billed lines, and the counters
    // move from 4511/700 to 4512/701, the same numbers the new rows carry.
    EXPECT_EQ(retrato(), "req 1 ped 1 orc 1 tipos 1 esp 3 fat 3 aud 1 lig17 0 cont 4512/701");
    const db::Row q = req().query("SELECT * FROM Requerimento").front();
    EXPECT_EQ(q.integer("num_requerimento"), 4512);
    EXPECT_EQ(q.text("data_ref_requerimento"), "202403");
    EXPECT_EQ(q.integer("dv_requerimento"), dv);
    EXPECT_EQ(q.integer("situacao"), 1);
    EXPECT_EQ(q.text("id_operador").trimmed(), "OPERADOR01XYZ"); // the whole name the form prints
    EXPECT_EQ(q.text("ArqGeradoContasConsumo"), "N");
    // The name holds an apostrophe and an accented letter on purpose. It must come back unchanged,
    // which would fail if the value were pasted into the statement text or changed its encoding on
    // the way.
    EXPECT_EQ(q.text("nome_requerente").trimmed(), u8("MARIA D'ÁVILA"));
    const db::Row p = req().query("SELECT * FROM Pedido_ligacao").front();
    EXPECT_EQ(p.integer("num_pedido"), 701);
    EXPECT_EQ(p.integer("ano_pedido"), 2024);
    EXPECT_EQ(p.integer("dv_pedido"), Calcula_DVGuia("0007012024"));
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM auditoria WHERE operacao = 11").toString(),
              "004512.032024-" + QString::number(dv) + u8(": PEDIDO DE LIGAÇÃO"));
    QStringList vencimentos;
    for (const db::Row &e : req().query("SELECT dt_venc, valor FROM Espelho_conta ORDER BY indice"))
        vencimentos << ParaDataHora(e.value("dt_venc")).date().toString("dd/MM/yyyy") + " " +
                           db::Dinheiro::deVariant(e.value("valor")).texto();
    EXPECT_EQ(vencimentos, QStringList({"31/01/2025 30.00", "28/02/2025 30.00", "28/03/2025 30.00"}));
    // The names were completed before the write; the window is clear for the next request.
    EXPECT_EQ(p.text("nome_usuario").trimmed(), u8("MARIA D'ÁVILA"));
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_EQ(j->LstServicos_e_Materiais->count(), 0);
}

// The request ends up with three types: the water type from preenche() and the two added here, of
// kinds T and P. One provisional row is kept per request and the first such line in the list
// supplies it, so type 8 is stored and type 4 is not.
TEST_F(InsercaoPedido, TwoLinesOfProvisionalKindWriteOneRowForTheFirst)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    preenche();
    tipoLigacao(8, "TEMPORARIA", "T"); // no register row: not checked for redundancy
    tipoLigacao(4, "ESGOTO", "P");
    j->TxtCod_Ligacao->setText("00042");
    j->CmdDiversos_Click();
    const db::Rows l = contas().query("SELECT * FROM DadosAdicionaisUsuario17");
    // This one is an ASSERT because front() is read right after it; with an empty result those
    // reads would be undefined.
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.front().integer("cod_Ligacao"), 42);
    EXPECT_EQ(l.front().integer("num_requerimento"), 4512);
    EXPECT_EQ(l.front().integer("cod_tipo_ligacao"), 8);
    EXPECT_EQ(l.front().text("ligacao"), "T");
    EXPECT_EQ(l.front().text("situacao"), "A");
    EXPECT_EQ(ParaDataHora(l.front().value("dt_termino")).date(), QDate(2025, 6, 30));
}

TEST_F(InsercaoPedido, ARequestIsHandedToTheTransferOnlyWhenNothingIsPending)
{
    QStringList repassados;
    registraAcaoValores("frmDadosParaContaseConsumoTransf",
                        [&](const QStringList &v, QWidget *) { repassados << v.join('|'); });
    // The first row meets every condition for the transfer. The rows after it each break one: the
    // type is not automatic, it issues work orders, there are slips still to be paid, or the
    // window is in budget mode. A condition dropped from the code therefore shows up in its own
    // row.
    struct Caso {
        const char *informa, *emiteOS, *emiteConta, *modo, *cobranca, *valor;
        bool repassa;
    } casos[] = {
        {"A", "N", "N", "I&nserir", "Sem cobrança", nullptr, true},
        {"S", "N", "N", "I&nserir", "Sem cobrança", nullptr, false},     // not automatic
        {"A", "S", "N", "I&nserir", "Sem cobrança", nullptr, false},     // work orders to come
        {"A", "N", "B", "I&nserir", "Cobrança imediata/parcelada", "90", false}, // slips unpaid
        {"A", "N", "N", "&Orçamento", "Sem cobrança", nullptr, false},   // a budget
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        repassados.clear();
        req().exec("UPDATE Tipo_Requerimento SET Informa_Contas_e_Consumo = ?, emite_os = ?, emite_Conta = ?",
                   {c.informa, c.emiteOS, c.emiteConta});
        preenche(c.cobranca, c.valor);
        j->CmdDiversos->setText(u8(c.modo));
        j->CmdDiversos_Click();
        // Requests from earlier cases stay in the table, so the one just saved is found as the
        // highest number. For the first case the expected text is "1|4512|202403".
        const qint32 n = conta(req(), "SELECT MAX(num_requerimento) FROM Requerimento");
        EXPECT_EQ(repassados, c.repassa ? QStringList{QString("1|%1|202403").arg(n)} : QStringList())
            << c.informa << c.emiteOS << c.emiteConta << c.modo;
        j->Limpar_Variaveis(1, 0);
    }
    limpaAcoes();
}

// Situation 90 marks a budget, 0 a request with nothing to collect and 1 a request with slips
// still to be paid. A charge type with a value of 0 is treated like no charge: situation 0 and no
// slip.
TEST_F(InsercaoPedido, TheSituationAndTheSlipFollowTheModeAndTheCharge)
{
    struct Caso {
        const char *modo, *cobranca, *valor;
        int situacao, guias;
        bool imprime;
    } casos[] = {
        {"&Orçamento", "Cobrança imediata/parcelada", "90", 90, 0, false}, // a budget prints nothing, asks nothing
        {"I&nserir", "Sem cobrança", nullptr, 0, 0, true},
        {"I&nserir", "Cobrança imediata/parcelada", "0", 0, 0, true},
        {"I&nserir", "Cobrança imediata e OS parcelada", "90", 1, 1, true},
    };
    QStringList impressos;
    QObject::connect(j, &FrmPedidoLigacao::relatorioImpresso, j, [&](const QString &m) { impressos << m; });
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        // The number of questions varies with the case, so the answer is queued at the moment a
        // box appears instead of beforehand. This keeps the script from running short or leaving
        // answers over.
        r.aoMostrar([&](const caixa::Registro &) { r.responde(caixa::No); }); // print to the preview
        impressos.clear();
        // With "S" the request form is printed as well, which is why the cases without a slip
        // still expect a report.
        j->vEmite_Requerimento = "S";
        // These two tables are emptied so that the queries below see just the current case. The
        // rows left in other tables do no harm, because the counter keeps rising and the next
        // request has a number of its own.
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM Espelho_conta");
        preenche(c.cobranca, c.valor);
        j->CmdDiversos->setText(u8(c.modo));
        j->CmdDiversos_Click();
        EXPECT_EQ(conta(req(), "SELECT situacao FROM Requerimento"), c.situacao) << c.modo << c.cobranca << c.valor;
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Espelho_conta"), c.guias) << c.modo << c.cobranca << c.valor;
        EXPECT_EQ(!impressos.isEmpty(), c.imprime) << c.modo << c.cobranca << c.valor << impressos.join(' ').toStdString();
        if (!c.imprime) {
            EXPECT_EQ(r.quantas(), 0) << r.textos().join('|').toStdString();
        }
        j->Limpar_Variaveis(1, 0);
    }
}

// Each case puts an obstacle in the way of a different group of the save and compares the snapshot
// before and after. The obstacles name request 4512 outright; that works for case after case
// because the counter is rolled back to 4511 with each failure, so the next attempt takes 4512
// again.
TEST_F(InsercaoPedido, AFailureInAnyGroupLeavesBothDatabasesUnchanged)
{
    preenche();
    const QString antes = retrato();
    struct Caso {
        const char *nome;
        // prepara puts the obstacle in place and desfaz takes it away again. Both may touch the
        // tables, the window or the two together, so they are functions and not SQL text.
        std::function<void()> prepara, desfaz;
        QString mensagem; // empty: a database failure, told by the translator
    } casos[] = {
        {"order row taken",
         [&] { req().exec("INSERT INTO Pedido_ligacao (num_requerimento, data_ref_requerimento) VALUES (4512, '202403')"); },
         [&] { req().exec("DELETE FROM Pedido_ligacao"); }, u8("Erro na procura do requerimento. Verifique...!")},
        {"slip line taken",
         [&] {
             // The taken row is for slip 3 of service 10. The slips before it have no clash, so a
             // writer that kept them after the failure would show up in the slip counts.
             req().exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, "
                        "valor, complemento, situacao) VALUES (4512, '202403', 5, 3, 10, 1, '03/003', '1')");
         },
         [&] { req().exec("DELETE FROM Faturamento"); },
         u8("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!")},
        {"more than twelve auxiliary services",
         [&] {
             // Thirteen is the first count past the limit of 12. The code sits in the last digits
             // of the text, behind a run of blanks, and the items must be selected because merely
             // being in the list is not the same as being chosen.
             for (int i = 1; i <= 13; ++i) {
                 j->lstservico_aux->addItem(QString("AUX %1").arg(i) + QString(30, ' ') + zeros(i, 3) + zeros(i, 2));
                 j->lstservico_aux->item(i - 1)->setSelected(true);
             }
         },
         [&] { j->lstservico_aux->clear(); },
         u8("Atenção...! Podem ser gravados no máximo 12 serviços auxiliares. Verifique...!")},
        {"protocol counter missing",
         [&] {
             j->vEmite_Protocolo = "S";
             req().exec("DELETE FROM UltNum_Protocolo");
         },
         [&] {
             j->vEmite_Protocolo = "N";
             req().exec("INSERT INTO UltNum_Protocolo (indice, Num_Protocolo) VALUES (1, 0)");
         },
         u8("Atenção...! Erro na busca do último número do protocolo. Verifique...!")},
        // A closed provisional row of the same key: the insert fails in the database.
        {"provisional connection key taken",
         [&] {
             tipoLigacao(4, "ESGOTO", "P");
             contas().exec("INSERT INTO DadosAdicionaisUsuario17 (cod_Ligacao, num_requerimento, "
                           "data_ref_requerimento, situacao, cod_tipo_ligacao, dt_cadastro, dt_termino, ligacao) "
                           "VALUES (0, 4512, '202403', 'C', 4, ?, ?, 'P')",
                           {dia(1, 3, 2024), dia(1, 3, 2024)});
         },
         [&] { contas().exec("DELETE FROM DadosAdicionaisUsuario17"); }, QString()},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        r.responde(caixa::OK).responde(caixa::Cancel);
        c.prepara();
        // The snapshot is taken after the obstacle is in place, since the obstacle may itself add
        // a counted row. The comparison then shows what the failed save did and nothing else.
        const QString preparado = retrato();
        j->CmdDiversos_Click();
        ASSERT_GE(r.quantas(), 1) << c.nome;
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(r.caixas().front().texto, c.mensagem) << c.nome;
        }
        EXPECT_EQ(retrato(), preparado) << c.nome;
        EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty()) << c.nome; // the window was cleared
        c.desfaz();
        // With the obstacle gone the databases must match the state before the first case,
        // counters included. That is also what the next case starts from; the window has been
        // cleared, so it is filled in again.
        EXPECT_EQ(retrato(), antes) << c.nome;
        preenche();
    }
}

TEST_F(InsercaoPedido, AFailureWritingOnlyTheBudgetOrOnlyTheTypesLeavesBothDatabasesUnchanged)
{
    // The table the group writes is taken away: everything written before
    // it (request, order, audit, counters) must go with the failure.
    for (const char *tabela : {"Orcamento", "Pedido_ligacao_Tipo"}) {
        SCOPED_TRACE(tabela);
        preenche();
        const QString antes = retrato();
        caixa::Roteiro r;
        r.responde(caixa::Cancel).responde(caixa::Cancel);
        // Renaming the table makes the write fail in the database itself, where no check in the
        // program could catch it first. The name is put back before the snapshot, which has to
        // count that table.
        req().exec(QString("ALTER TABLE ") + tabela + " RENAME TO fora_teste");
        j->CmdDiversos_Click();
        req().exec(QString("ALTER TABLE fora_teste RENAME TO ") + tabela);
        ASSERT_EQ(r.quantas(), 1) << r.textos().join('|').toStdString(); // the failure; no print question
        EXPECT_EQ(retrato(), antes);
        j->Limpar_Variaveis(1, 0);
    }
}

TEST_F(InsercaoPedido, RetryAfterADatabaseFailureSavesAgainWithTheSameNumbers)
{
    preenche();
    tipoLigacao(4, "ESGOTO", "P");
    // The blocking row has connection 0 because no connection number is typed in the window, and
    // request 4512 because that is the next number. Together with type 4 this is the key that the
    // save will try to insert.
    contas().exec("INSERT INTO DadosAdicionaisUsuario17 (cod_Ligacao, num_requerimento, data_ref_requerimento, situacao, "
                  "cod_tipo_ligacao, dt_cadastro, dt_termino, ligacao) VALUES (0, 4512, '202403', 'C', 4, ?, ?, 'P')",
                  {dia(1, 3, 2024), dia(1, 3, 2024)});
    caixa::Roteiro r;
    bool tirou = false;
    // While the clerk reads the failure nothing is held: the blocking row can go.
    r.aoMostrar([&](const caixa::Registro &) {
        // The callback also runs for the print question that follows, so the flag limits the
        // removal to the first box. Reading 4511 here shows that the rollback came before the
        // message, not after the clerk's answer.
        if (!tirou) {
            tirou = true;
            EXPECT_EQ(conta(req(), "SELECT Num_requerimento FROM UltNum_requerimento"), 4511);
            contas().exec("DELETE FROM DadosAdicionaisUsuario17");
        }
    });
    r.responde(caixa::Retry).responde(caixa::Cancel);
    j->CmdDiversos_Click();
    ASSERT_TRUE(tirou);
    EXPECT_EQ(r.quantas(), 2); // the failure, then the slip's print question
    // The second attempt runs the whole save again from the data still on screen. It takes 4512
    // and 701 as the first attempt did, so the failure leaves no gap in the numbering and no
    // doubled rows.
    EXPECT_EQ(retrato(), "req 1 ped 1 orc 1 tipos 2 esp 3 fat 3 aud 1 lig17 1 cont 4512/701");
}

TEST_F(InsercaoPedido, ARequestNumberPastTheGuideNumberIsRefusedBeforeAnythingIsWritten)
{
    // The guide number has five places for the request. The counter is at 99999, the largest that
    // fits, so the next request would be 100000 and need a sixth. The counter must stay at 99999
    // after the refusal.
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 99999");
    caixa::Roteiro r;
    preenche();
    j->CmdDiversos_Click();
    EXPECT_EQ(r.textos(), QStringList({u8("O número do requerimento ou da conta não cabe no número da guia. "
                                          "Verifique...! Processo interrompido.")}));
    EXPECT_EQ(retrato(), "req 0 ped 0 orc 0 tipos 0 esp 0 fat 0 aud 0 lig17 0 cont 99999/700");
}

TEST_F(InsercaoPedido, ACustomerWithOverdueDebtsIsRefusedWhenTheTypeBlocksAndTheWindowCleared)
{
    contas().exec("INSERT INTO Usuario (cod_ligacao, doc_cic) VALUES (42, '12345678909')");
    // A slip due on 10/02/2023 and still in situation 0 makes the customer a debtor. It is tied to
    // connection 42, the number typed into the window below.
    insere(contas(), "Espelho_conta",
           {{"Cod_ligacao", 42}, {"data_ref", "202301"}, {"dv_guia", 1}, {"valor_conta", "10"},
            {"Dt_venc", QDate(2023, 2, 10).startOfDay()}, {"dt_prorrog", QDate(2023, 2, 10).startOfDay()},
            {"situacao", "0"}});
    // The order of the two passes matters. With "N" the debt is tolerated and one request is
    // saved; with "S" the save is refused, so the count must still be 1. Swapped round, the
    // expected counts would be different.
    for (const char *bloqueia : {"N", "S"}) {
        req().exec("UPDATE Tipo_Requerimento SET bloqueia_com_debito = ?", {bloqueia});
        caixa::Roteiro r;
        r.responde(caixa::OK).responde(caixa::Cancel);
        preenche();
        j->TxtCod_Ligacao->setText("00042");
        j->CmdDiversos_Click();
        if (QString(bloqueia) == "S") {
            EXPECT_EQ(r.textos().front(), u8("Não é possível realizar esta operacão, usuário com débitos. Verifique...!"));
            EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 1);
        } else {
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 1) << r.textos().join("|").toStdString();
        }
    }
}

TEST_F(InsercaoPedido, WithoutAClosingMonthTheSaveClosesTheWindow)
{
    caixa::Roteiro r;
    preenche();
    j->vDataProc.clear();
    // The save may close the window and have it deleted, after which j would be a dangling
    // pointer. QPointer turns null when the object goes, so the test can ask whether the window is
    // gone or merely hidden.
    QPointer<FrmPedidoLigacao> janela(j);
    j->CmdDiversos_Click();
    // Deletions asked for with deleteLater() wait for an event loop, and none is running in the
    // test. They are delivered explicitly here so that the outcome is settled before it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.textos(), QStringList({rq::ComOndeFechamento(u8("É necessário possuir a última data de fechamento. Verifique...!"))}));
    EXPECT_TRUE(janela.isNull() || !janela->isVisible());
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 0);
}

TEST_F(InsercaoPedido, TheQuestionsBeforeTheSaveStopItWithNothingWritten)
{
    contas().exec("UPDATE Controle SET nivel_integ_sist = '1'");
    // The integration level is set in the open window as well as in the table, so both agree
    // during the save.
    j->controle.nivelInteg = 1;
    contas().exec("INSERT INTO Usuario (cod_ligacao, end_imo, num_imo, compl_imo) VALUES (9, 2, '42', '')");
    // The earlier request has the address on screen, street 2 number 42, and the same type 40. The
    // house registered just above has that address too, so two questions are waiting, one behind
    // the other.
    req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, nome_requerente, data_requerimento, "
               "end_servico, end_num_servico, end_compl_servico, tipo_requerimento, situacao) VALUES (3, '202401', "
               "'JOSE', ?, 2, 42, '', 40, 2)",
               {QDateTime(QDate(2024, 1, 5), QTime(9, 0))});
    caixa::Roteiro r;
    // Answering No must stop at the first question, so the second is not asked. In the next
    // attempt Yes lets the save go on to the address check, which then stops it and opens tab 1.
    r.responde(caixa::No);
    preenche();
    j->vVerificaReqLograd = true;
    j->CmdDiversos_Click();
    EXPECT_EQ(r.textos(), QStringList({u8("Atenção...! Existe um mesmo requerimento efetuado (pago) por JOSE no dia "
                                          "05/01/2024. Deseja prosseguir?")}));
    r.limpa();
    r.responde(caixa::Yes);
    j->CmdDiversos_Click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.textos()[1].startsWith(u8("Atenção...! O endereço de serviço indicado já está cadastrado")));
    EXPECT_EQ(j->tabela->currentIndex(), 1);
    // The single request counted is the one inserted at the start of the test. The counter is
    // still at 4511, so no number was used up by the two stopped attempts.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 1);
    EXPECT_EQ(conta(req(), "SELECT Num_requerimento FROM UltNum_requerimento"), 4511);
    EXPECT_FALSE(j->TxtNome_requerente->text().isEmpty()); // the screen stays as typed
}

TEST_F(InsercaoPedido, TheChecksRefuseWithTheirMessageTabAndNothingWritten)
{
    struct Caso {
        const char *nome;
        std::function<void()> estraga;
        const char *mensagem;
        int aba;
    } casos[] = {
        {"no requester", [&] { j->TxtNome_requerente->clear(); }, "É necessário informar nome do requerente. Verifique...!", 0},
        {"no economy", [&] { j->Mskeconomia_dom->clear(); }, "É necessário informar a economia da ligação. Verifique...!", 2},
        {"two water types", [&] { tipoLigacao(3, "AGUA 2"); }, "Atenção...! Tipo de ligação em redundância. Verifique...!", 6},
        {"zone without route", [&] { j->Txtquadrante_zona->setText("A"); }, "Mapa cadastral incompleto. Verifique...!", 1},
        {"order number typed", [&] { j->Txtnum_pedido->setText("12"); },
         "Atenção...! Este requerimento não poderá ser incluído, pois já existe um requerimento efetuado como o mesmo "
         "número. Verifique...!",
         0},
        {"account without bank", [&] { j->txtContaCorrente->setText("123"); }, "Banco/Agencia não informado. Verifique...!", 3},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        preenche();
        c.estraga();
        // Tab 5 is not the expected tab of any case. The window has to move by itself to the tab
        // with the faulty field, and a check that gave its message without switching tabs would be
        // noticed.
        j->tabela->setCurrentIndex(5);
        j->CmdDiversos_Click();
        EXPECT_EQ(r.textos(), QStringList({u8(c.mensagem)})) << c.nome;
        EXPECT_EQ(j->tabela->currentIndex(), c.aba) << c.nome;
        EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 0) << c.nome;
        // The three boxes emptied by hand after this call are ones that some cases fill and that
        // the test does not leave to the general clearing. A leftover there would raise its own
        // message in the next case.
        j->Limpar_Variaveis(1, 0);
        j->Txtnum_pedido->clear();
        j->txtContaCorrente->clear();
        j->Txtquadrante_zona->clear();
    }
    // Water then sewer is no redundancy.
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    preenche();
    tipoLigacao(4, "ESGOTO");
    j->CmdDiversos_Click();
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_ligacao_Tipo"), 2);
}

// The first save stays uncommitted while a second connection starts its own. The numbers can be
// consecutive only if the second one waits for the counter; reading it early would give both 4512,
// and the two requests would clash.
TEST_F(InsercaoPedido, TwoWorkstationsSavingAtOnceGetConsecutiveNumbers)
{
    preenche();
    // The screen is read once into plain data before the thread starts. Widgets may be used only
    // from the thread that runs the interface, so the second save works on this copy and does not
    // touch the window.
    const ligacao::DadosPedido dados = j->DadosGravacao();
    ligacao::ContextoPedido ctx;
    ctx.dataProc = "202403";
    ctx.operador = "OUTRO";
    ctx.conta.emiteConta = "B";
    ctx.conta.vencimento = "31012025";
    std::atomic<bool> comecou{false};
    std::atomic<qint32> outro{0};
    std::string erroOutro;
    qint32 meu = 0;
    {
        db::Transaction t(req());
        meu = ligacao::InserePedido(req(), dados, ctx).numero;
        std::thread ws([&] {
            try {
                db::Params p = req().params();
                // The second save has to sit out the first one's transaction. Twenty seconds
                // leaves ample room for the pause below, so the wait ends with the commit and not
                // with a lock time-out.
                p.lockTimeoutMs = 20000;
                p.applicationTag = "OUTRA";
                db::Connection c(p, "REQUERIM", "CONTAS");
                c.open();
                comecou = true;
                outro = ligacao::InserePedido(c, dados, ctx).numero;
            } catch (const std::exception &e) {
                // The flag is raised on failure too. If the connection could not be opened, the
                // main thread would otherwise stay in its waiting loop for good; this way the
                // error text reaches the check after join().
                comecou = true;
                erroOutro = e.what();
            }
        });
        while (!comecou)
            QThread::msleep(5);
        QThread::msleep(300); // the other save waits on this transaction now
        // The commit must come before join(). The other way round, this thread would wait for a
        // save that is itself waiting for this transaction, until the lock time-out ended it.
        t.commit();
        ws.join();
    }
    EXPECT_EQ(erroOutro, "");
    EXPECT_EQ(meu, 4512);
    EXPECT_EQ(outro, 4513);
    EXPECT_EQ(retrato(), "req 2 ped 2 orc 2 tipos 2 esp 6 fat 6 aud 2 lig17 0 cont 4513/702");
}

// Two clerks give one bank account to two new requests at once: each
// window's check ran before the other's save committed, so the second save
// finds the first's account and is refused with the check's message.
TEST_F(InsercaoPedido, OneBankAccountGivenToTwoRequestsAtOnceIsRefusedToTheSecond)
{
    preenche("Sem cobrança", nullptr);
    ligacao::DadosPedido dados = j->DadosGravacao();
    dados.bancoAgencia = "001 - 0123";
    dados.contaCorrente = "4567";
    dados.dvContaCorrente = "8";
    ligacao::ContextoPedido ctx;
    ctx.dataProc = "202403";
    ctx.operador = "OUTRO";
    // As the window does: the check, then the save.
    auto salva = [&](QString &falha) {
        // The check takes the account and its digit joined, 4567 and 8 giving 45678, and the bank
        // and branch as numbers, so "001 - 0123" becomes 1 and 123. These must match the data set
        // above, or the check would look for another account.
        if (const auto outra = ligacao::ContaJaCadastrada(contas(), "", "45678", 1, 123)) {
            falha = *outra;
            return;
        }
        try {
            ligacao::InserePedido(req(), dados, ctx);
        } catch (const std::exception &e) {
            falha = QString::fromUtf8(e.what());
        }
    };
    QString falhaA, falhaB;
    SegundaEstacao b(params);
    // The first save is held at its insert of the bank account, and the second one runs at that
    // moment. parou and bEsperou confirm that the stop and the wait took place; without them the
    // test could pass with the two saves simply running one after the other.
    const Intercalado r = intercala(b, "INSERT INTO \\S*DadosAdicionaisUsuario08", [&] { salva(falhaA); },
                                    [&] { salva(falhaB); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(falhaA, "");
    // The refusal names request 4512, which was not yet committed when the second window made its
    // own check. The message can therefore come only from a second look at the accounts within the
    // save.
    EXPECT_EQ(falhaB, u8("Conta corrente já cadastrada para o número de requerimento 4512. Verifique...!"));
    EXPECT_EQ(conta(contas(), "SELECT COUNT(*) FROM DadosAdicionaisUsuario08"), 1);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 1);
}

// The request type, the service street or a connection type of a request
// deleted on another workstation while the request is saved: the delete
// waits for the save and then finds it in use (PostgreSQL deleted it under
// the request).
TEST_F(InsercaoPedido, ATypeStreetOrConnectionTypeDeletedWhileARequestIsSavedIsInUse)
{
    struct Caso {
        const char *antesDe;
        const char *tabela, *onde; // held by the other workstation's register window
        bool contas;
        const registers::Definicao &definicao;
        // An index into the references listed by the register's definition, telling which one
        // found the row in use. Adding or reordering references in a definition changes the number
        // expected here.
        int recusa; // the reference that refuses the delete
    };
    const Caso casos[] = {
        {"^UPDATE Requerimento SET", "Tipo_Requerimento", "Cod_requerimento = 40", false,
         registers::FrmCadTipoRequerimento::definicaoTipoRequerimento(), 0},
        {"^UPDATE Requerimento SET", "logradouro", "cod_logradouro = 2", true, registers::logradouro::definicao(),
         4},
        {"^INSERT INTO \\S*Pedido_Ligacao_Tipo", "Tipo_ligacao", "cod_tipo_ligacao = 2", false,
         registers::FrmCadTipoLigacao::definicaoTipoLigacao(), 0},
    };
    preenche("Sem cobrança", nullptr);
    const ligacao::DadosPedido dados = j->DadosGravacao();
    ligacao::ContextoPedido ctx;
    ctx.dataProc = "202403";
    ctx.operador = "OUTRO";
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.tabela);
        caixa::Roteiro r;
        SegundaEstacao b(params);
        // The reservation belongs to the other workstation's connection, in the database where the
        // register lives: streets in contas, the request and connection types in req. It is taken
        // before the save starts, as it would be with the register window already open.
        db::Reserva janelaB(k.contas ? b.contas() : b.req());
        ASSERT_TRUE(janelaB.segura(k.tabela, k.onde));
        // 0 is a valid reference index, so the variable starts at -1. If the delete never ran, or
        // refused nothing, the comparison would not pass by accident.
        int recusa = -1;
        const Intercalado x = intercala(b, k.antesDe, [&] { ligacao::InserePedido(req(), dados, ctx); },
                                        [&] { recusa = registers::exclui(janelaB, k.definicao, {"t", "t"}); });
        EXPECT_TRUE(x.parou);
        EXPECT_TRUE(x.bEsperou);
        EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
        EXPECT_EQ(recusa, k.recusa);
        EXPECT_EQ(conta(k.contas ? contas() : req(), QString("SELECT COUNT(*) FROM ") + k.tabela + " WHERE " + k.onde),
                  1);
    }
    // Each of the three cases saves one request with the same type, street and connection type.
    // Counting 3 shows that no save was lost to the delete it competed with.
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento WHERE tipo_requerimento = 40 AND end_servico = 2"), 3);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Pedido_ligacao_Tipo WHERE cod_tipo_ligacao = 2"), 3);
}

TEST_F(InsercaoPedido, ASavedRequestLoadsBackWithItsValuesAndIsHeldWhileOnScreen)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    preenche();
    j->Txtend_compl_servico->setText("FUNDOS");
    j->MskTelefone->setText("1133334444");
    j->MskDoc_CIC->setText("12345678909");
    j->txtEmail->setText("maria@exemplo.com");
    j->TxtNome_Proprietario->setText("ANA");
    j->Mskeconomia_com->setText("2");
    j->MskTipo_Com->setText("3");
    j->MskVencimento->setText("10");
    escolhe(j->CmbVencimento_Ref, u8("Mês Posterior"));
    j->Txtquadrante_zona->setText("5");
    j->Msksub_quadrante_rota->setText("3");
    j->MskSequencia->setText("12");
    j->TxtObservacaoReq->setText("URGENTE");
    j->TxtExtensao_Rede_Agua->setText("2,50");
    escolhe(j->CmbLado_Rede_Agua, "LADO IMPAR");
    j->CmdDiversos_Click();
    ASSERT_EQ(conta(req(), "SELECT COUNT(*) FROM Requerimento"), 1);

    const int dvPedido = Calcula_DVGuia("0007012024");
    // The order is looked up by its full text: seven digits, the year and the check digit.
    // Ve_se_existe() then does the loading, as it would once the clerk had typed the number.
    j->Txtnum_pedido->setText("0000701.2024-" + QString::number(dvPedido));
    j->TxtNum_Requerimento->setText(ligacao::NumeroMostrado(4512, "202403"));
    j->Ve_se_existe();
    const std::pair<QLineEdit *, QString> esperado[] = {
        {j->TxtNome_requerente, u8("MARIA D'ÁVILA")},
        {j->TxtNome_Usuario, "ANA"}, // completed from the owner before the save
        {j->TxtNome_Proprietario, "ANA"},
        {j->Txtend_compl_servico, "FUNDOS"},
        {j->txtEmail, "maria@exemplo.com"},
        {j->Mskeconomia_dom, "1"},
        {j->Mskeconomia_com, "2"},
        {j->MskTipo_Com, "3"},
        {j->Txtquadrante_zona, "5"},
        {j->TxtObservacaoReq, "URGENTE"},
        {j->TxtExtensao_Rede_Agua, "2,50"},
        {j->TxtParcelas, "003"},
        {j->TxtValorEntrada, "30,00"},
        {j->TxtVr_parcelas, "30,00"},
    };
    for (const auto &[caixa, valor] : esperado)
        EXPECT_EQ(caixa->text(), valor) << caixa->objectName().toStdString();
    // These boxes carry an input mask, so text() would include its fixed characters; Digitado()
    // gives back just what was typed. The route and the sequence return padded, 3 as 03 and 12 as
    // 0012.
    const std::pair<QLineEdit *, QString> digitados[] = {
        {j->MskTelefone, "1133334444"}, {j->MskDoc_CIC, "12345678909"}, {j->Mskend_num_servico, "42"},
        {j->MskVencimento, "10"},       {j->Msksub_quadrante_rota, "03"}, {j->MskSequencia, "0012"},
    };
    for (const auto &[caixa, valor] : digitados)
        EXPECT_EQ(FrmPedidoLigacao::Digitado(caixa).trimmed(), valor) << caixa->objectName().toStdString();
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->Cmbend_servico), 2);
    EXPECT_EQ(FrmPedidoLigacao::CodigoRua(j->CmbEnd_requerente), 1);
    EXPECT_EQ(j->CmbVencimento_Ref->currentText(), u8("Mês Posterior"));
    EXPECT_EQ(j->CmbLado_Rede_Agua->currentText(), "LADO IMPAR");
    EXPECT_EQ(j->CmbTipo_cobranca->currentText(), u8("Cobrança imediata/parcelada"));
    EXPECT_EQ(j->CmbTipo_cobrancaCad->currentText(), "01 NORMAL");
    ASSERT_EQ(j->LstServicos_e_Materiais->count(), 1);
    EXPECT_EQ(ligacao::LeLinhaOrcamento(j->LstServicos_e_Materiais->item(0)->text()).codigo, 10);
    ASSERT_EQ(j->LstTipo_de_ligacao->count(), 1);
    EXPECT_EQ(ligacao::LeLinhaTipoLigacao(j->LstTipo_de_ligacao->item(0)->text()).codigo, 2);
    EXPECT_TRUE(j->OrcTipoLigAgua);
    // The caption tells in which mode the window is: after loading, the same button updates the
    // request and no longer inserts one.
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    EXPECT_EQ(j->vNum_Requerimento, 4512);

    // Another workstation cannot hold the request while it is on screen.
    db::Reserva outra(req());
    EXPECT_THROW(outra.segura("Requerimento", "num_requerimento = 4512"), db::Error);
    // Clearing the window is what releases the request. The same reservation that threw a moment
    // ago now succeeds, so leaving out this release would lock other workstations out of the row.
    j->Limpar_Variaveis(1, 0);
    EXPECT_TRUE(outra.segura("Requerimento", "num_requerimento = 4512"));
    // The one box is the print question from the save at the start. Loading the request and
    // clearing the window must not have shown any message.
    EXPECT_TRUE(r.textos().size() == 1) << r.textos().join("|").toStdString();
}

TEST_F(InsercaoPedido, ARequestHeldElsewhereIsToldAsBlockedAndTheWindowCleared)
{
    {
        // The script used for the first save lives in its own block, so it is finished before the
        // next one is created and its box does not count towards the checks below.
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        preenche();
        j->CmdDiversos_Click();
    }
    db::Reserva outra(req());
    ASSERT_TRUE(outra.segura("Requerimento", "num_requerimento = 4512"));
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    j->Txtnum_pedido->setText("0000701.2024-" + QString::number(Calcula_DVGuia("0007012024")));
    j->Ve_se_existe();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.textos().front().contains("registro bloqueado")) << r.textos().front().toStdString();
    // Both handles must be empty, not just the one whose reservation failed. An order held without
    // its request would block other workstations while the screen shows nothing.
    EXPECT_FALSE(j->rsRequerimento);
    EXPECT_FALSE(j->rsPedido_ligacao);
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_NE(j->CmdDiversos->text(), "A&tualizar");
    // Once the other workstation lets go, the request loads.
    outra.libera();
    r.limpa();
    // The refused attempt cleared the window, so the order number has to be entered again before
    // the second try.
    j->Txtnum_pedido->setText("0000701.2024-" + QString::number(Calcula_DVGuia("0007012024")));
    j->Ve_se_existe();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join('|').toStdString();
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
}

TEST_F(InsercaoPedido, AfterTheEditTimeOutAnotherWorkstationMayHoldTheRequest)
{
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        preenche();
        j->CmdDiversos_Click();
    }
    caixa::Roteiro r;
    j->Txtnum_pedido->setText("0000701.2024-" + QString::number(Calcula_DVGuia("0007012024")));
    j->Ve_se_existe();
    ASSERT_TRUE(j->rsRequerimento);
    db::Reserva outra(req());
    EXPECT_THROW(outra.segura("Requerimento", "num_requerimento = 4512"), db::Error);
    // The interval is cut to 50 ms and the timer restarted, so the test need not wait for the real
    // time limit. qWaitFor() keeps the event loop running, without which the timer would not fire,
    // and gives up after 5 seconds.
    j->TimeOut->setInterval(50);
    j->TimeOut->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !j->rsRequerimento; }, 5000));
    EXPECT_FALSE(j->rsPedido_ligacao);
    EXPECT_FALSE(j->CmdDiversos->isEnabled()); // the window is left for consultation
    EXPECT_TRUE(outra.segura("Requerimento", "num_requerimento = 4512"));
    // Request and order are reserved separately, so both are tried. Releasing just one of them
    // would still keep the other workstation from editing.
    EXPECT_TRUE(outra.segura("Pedido_ligacao", "num_requerimento = 4512"));
}

// Order 55 points to request 9, which was not inserted. That is reported as an error in the data,
// while an order number that is simply unknown is passed over in silence.
TEST_F(InsercaoPedido, AnOrderWithoutItsRequestIsToldAndNothingIsHeld)
{
    req().exec("INSERT INTO Pedido_ligacao (num_requerimento, data_ref_requerimento, num_pedido, ano_pedido) "
               "VALUES (9, '202401', 55, 2024)");
    caixa::Roteiro r;
    j->Txtnum_pedido->setText("0000055.2024-1");
    j->Ve_se_existe();
    EXPECT_EQ(r.textos(), QStringList({u8("Erro de procura na tab. requerimento. Verifique...!")}));
    EXPECT_FALSE(j->rsRequerimento);
    // An order that does not exist: nothing said, nothing shown.
    r.limpa();
    j->Txtnum_pedido->setText("0000056.2024-1");
    j->Ve_se_existe();
    EXPECT_TRUE(r.textos().isEmpty());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
}

TEST_F(InsercaoPedido, TheStateOfALoadedRequestDecidesWhatMayStillChange)
{
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        preenche();
        j->CmdDiversos_Click();
    }
    const QString pedido = "0000701.2024-" + QString::number(Calcula_DVGuia("0007012024"));
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        // Three digits, 1 where a change is still allowed. "010", for instance, means that with
        // the first slip paid the charging terms may still change, but the budget lines and the
        // connection types may not. The same digits are compared with the state of the three
        // controls.
        const char *flags; // budget, charging terms, connection types
        const char *legenda, *mensagem;
        bool semCobranca = false; // charging shown as "Sem cobrança", not to be changed
        int linhasOrcamento = 1;
    } casos[] = {
        {"open slips", [] {}, "111", "", nullptr},
        {"first paid", [&] { req().exec("UPDATE Espelho_conta SET situacao = 'B' WHERE indice = 1"); }, "010",
         " (Valor pago até a data: 30,00) ", nullptr},
        {"all paid", [&] { req().exec("UPDATE Espelho_conta SET situacao = 'D'"); }, "000",
         " (Valor pago até a data: 90,00) ", nullptr},
        {"slips of value 0, state 3",
         [&] {
             req().exec("UPDATE Espelho_conta SET valor = 0");
             req().exec("UPDATE Requerimento SET situacao = 3");
         },
         "110", "", nullptr},
        {"an open work order",
         [&] {
             req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao) "
                        "VALUES (1, 2024, 4512, '202403', '1')");
         },
         "110", "", nullptr},
        {"state 8", [&] { req().exec("UPDATE Requerimento SET situacao = 8"); }, "000", "", nullptr},
        {"cancelled", [&] { req().exec("UPDATE Requerimento SET situacao = 7"); }, "111", "",
         "Requerimento cancelado. Não será permitido alterações!"},
        {"debt settlement",
         [&] {
             contas().exec("INSERT INTO ContaArraste (Cod_Ligacao, data_proc, tipo, Indice, situacao) "
                           "VALUES (42, '202404', 1, 1, '0')");
             contas().exec("INSERT INTO ContaArraste_Guias (Cod_ligacao, Data_Proc, Tipo, Indice, Data_Ref, Origem, "
                           "IndiceReq, Num_Guia, situacao) VALUES (42, '202404', 1, 1, '202403', 1, 1, 4512, '0')");
         },
         "000", "", "Atenção...!\rEste requerimento está em processo de quitação de débitos.\rPara realizar "
                    "alterações nos valores é necessário cancelar a guia de quitação de débitos."},
        {"state 90", [&] { req().exec("UPDATE Requerimento SET situacao = 90"); }, "111", "",
         "Atenção...! O pedido de ligação depende da baixa na ordem de serviço de orçamento para dar continuidade ao "
         "pedido de ligação. O sistema ainda está aguardando a emissão e baixa deste orçamento. Verifique...!",
         true},
        {"state 91", [&] { req().exec("UPDATE Requerimento SET situacao = 91"); }, "110", "",
         "Atenção...! Foi emitido uma ordem de serviço para o orçamento desta ligação. Ainda não foi dado baixa nesta "
         "OS, devendo ser possível apenas a alteração dos dados cadastrais.",
         true},
        {"state 93", [&] { req().exec("UPDATE Requerimento SET situacao = 93"); }, "111", "",
         "Atenção...! Foi emitido uma ordem de serviço para o orçamento desta ligação. Este orçamento está no momento "
         "indeferido (ver detalhes na consulta ao requerimento).",
         true},
        // The lines written at the closing of the budget order follow the request's own.
        {"state 92",
         [&] {
             req().exec("UPDATE Requerimento SET situacao = 92");
             req().exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                        "num_os, ano_os, qtde, valor, valor_parcelado, cod_tipo_ligacao, situacao) "
                        "VALUES (4512, '202403', 11, 0, 1, 2024, 2, 45, 0, 2, 0)");
         },
         "111", "", "Atenção...! Requerimento com ORÇAMENTO REALIZADO. Para prosseguir com o requerimento clique em "
                    "'Atualizar'.",
         false, 2},
    };
    // Service 11 is registered for the budget line that the state 92 case adds. That line makes
    // two in the list, together with the request's own line for service 10.
    insere(req(), "Servico", {{"cod_servico", 11}, {"nome_servico", "RAMAL"}, {"tipo", "S"}, {"converte_hora", "N"},
                              {"vl_fixo", "45"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    for (const Caso &c : casos) {
        // The rows loaded by the previous case are let go first, because the statements after this
        // change those very rows. They bring the request back to three open slips of 30.00,
        // situation 1, without work orders or debt settlement, so the order of the cases does not
        // matter.
        j->Limpar_Variaveis(1, 0); // lets the held rows go
        req().exec("UPDATE Espelho_conta SET situacao = '0', valor = 30");
        req().exec("UPDATE Requerimento SET situacao = 1");
        req().exec("DELETE FROM OS");
        // The lines with origin 0 are the ones added by the state 92 case. The request's own line
        // has another origin and must survive, since each case expects at least one line in the
        // list.
        req().exec("DELETE FROM Orcamento WHERE origem = 0");
        contas().exec("DELETE FROM ContaArraste_Guias");
        contas().exec("DELETE FROM ContaArraste");
        c.prepara();
        caixa::Roteiro r;
        j->Txtnum_pedido->setText(pedido);
        j->TxtNum_Requerimento->setText(ligacao::NumeroMostrado(4512, "202403"));
        j->Ve_se_existe();
        const QString flags = QString("%1%2%3").arg(int(j->vAlteraOrcamento)).arg(int(j->vAlteraParcelamento)).arg(
            int(j->vAlteraTipoLigacao));
        EXPECT_EQ(flags, c.flags) << c.nome;
        EXPECT_EQ(j->Frame_1->title(), u8(c.legenda)) << c.nome;
        EXPECT_EQ(r.textos(), c.mensagem ? QStringList{u8(c.mensagem)} : QStringList()) << c.nome;
        EXPECT_EQ(j->CmdAdicionar_Orcamento->isEnabled(), c.flags[0] == '1') << c.nome;
        EXPECT_EQ(j->TxtParcelas->isEnabled(), c.flags[1] == '1') << c.nome;
        EXPECT_EQ(j->CmdAdicionar_Ligacao->isEnabled(), c.flags[2] == '1') << c.nome;
        // A cancelled request still has the flags "111", so its fields look open. What keeps it
        // from being changed is the disabled save button.
        EXPECT_EQ(j->CmdDiversos->isEnabled(), QString(c.nome) != "cancelled") << c.nome;
        EXPECT_EQ(j->LstServicos_e_Materiais->count(), c.linhasOrcamento) << c.nome;
        if (c.semCobranca) {
            EXPECT_EQ(j->CmbTipo_cobranca->currentText(), u8("Sem cobrança")) << c.nome;
            EXPECT_FALSE(j->CmbTipo_cobranca->isEnabled()) << c.nome;
        }
        // The due date shown is the first slip's with a value.
        if (QString(c.nome) == "open slips") {
            // The due date box is masked, so the digits are compared without separators:
            // 31/01/2025 reads 31012025.
            EXPECT_EQ(FrmPedidoLigacao::Digitado(j->MskDt_venc), "31012025");
        }
    }
}

TEST_F(InsercaoPedido, TheRequestSearchLoadsAConnectionRequestByItsOrder)
{
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        preenche();
        j->CmdDiversos_Click();
    }
    // A request without a connection order (another family) is not loaded here.
    insere(req(), "Requerimento", {{"num_requerimento", 123}, {"data_ref_requerimento", "202401"},
                                   {"dv_requerimento", 7}, {"tipo_requerimento", 1}, {"situacao", 0}});
    caixa::Roteiro r;
    j->CmdLocalizar->click();
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::instancia();
    // The search entry is one text: the name padded to 25 places, a separator, then six digits for
    // the request, month and year, and the check digit. "000123012024-7" is request 123 of January
    // 2024. The padding matters if the number is taken from its position.
    d->cmbnum_requerimento->setText(QString("NOME").leftJustified(25) + " - 000123012024-7");
    d->cmdexibir_Click();
    // The search closes even when the chosen request cannot be shown here, so the clerk is
    // returned to the empty connection window.
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());

    const int dv = Calcula_DVGuia("04512032024");
    j->CmdLocalizar->click();
    d->cmbnum_requerimento->setText(QString("MARIA").leftJustified(25) + " - 004512032024-" + QString::number(dv));
    d->cmdexibir_Click();
    EXPECT_EQ(j->TxtNum_Requerimento->text(), "004512.032024-" + QString::number(dv));
    EXPECT_EQ(j->Txtnum_pedido->text(), "0000701.2024-" + QString::number(Calcula_DVGuia("0007012024")));
    EXPECT_EQ(j->TxtNome_requerente->text(), u8("MARIA D'ÁVILA"));
    EXPECT_EQ(j->CmdDiversos->text(), "A&tualizar");
    // The search window is a single shared instance. It is unloaded here so that a later test does
    // not start with this one's text and link to a window that is gone.
    frmlocalizar_Requerente::descarrega();
}

// A street deleted on another workstation after the clerk chose it, or a
// service whose code names another one now: the save is refused naming it,
// nothing is written, and the request is not saved under another name.
TEST_F(InsercaoPedido, AStreetOrServiceGoneElsewhereSinceChosenRefusesTheSaveNamingIt)
{
    // The ending is common to both messages; what comes before it names the thing that changed.
    // For a service that is the code with the name the clerk saw, LIGACAO, not the name the code
    // has now.
    const QString fim = u8(" não encontrado: foi excluído ou alterado em outra estação depois de mostrado nesta "
                           "tela. Nada foi gravado.");
    const struct {
        const char *nome;
        bool contas;
        const char *outra, *desfaz;
        QString aviso;
    } casos[] = {
        {"street", true, "DELETE FROM logradouro WHERE cod_logradouro = 2",
         "INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro, situacao) "
         "VALUES (2, 'AVENIDA', 'BRASIL', 1, 'A')",
         u8("Endereço do serviço") + fim},
        {"service code reused", false, "UPDATE Servico SET nome_servico = 'TAXA DE VISTORIA' WHERE cod_servico = 10",
         "UPDATE Servico SET nome_servico = 'LIGACAO' WHERE cod_servico = 10", u8("Serviço 10 (LIGACAO)") + fim},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        // The window is filled before the other workstation makes its change, so the screen still
        // shows the old street or service. Filled afterwards, it would already hold the new data
        // and there would be nothing to refuse.
        preenche();
        const QString antes = retrato();
        {
            // The block ends the other workstation's connection before the save begins. The
            // refusal then comes from the changed data itself and not from a lock that is still
            // held.
            SegundaEstacao b(params);
            (k.contas ? b.contas() : b.req()).exec(k.outra);
        }
        caixa::Roteiro r;
        r.responde(caixa::OK).responde(caixa::Cancel);
        j->CmdDiversos_Click();
        ASSERT_GE(r.quantas(), 1);
        EXPECT_EQ(r.caixas().front().texto, k.aviso);
        // The snapshot does not change with the deleted street or the renamed service, so it can
        // be compared with the one taken before them. The original row is restored next, for the
        // following case.
        EXPECT_EQ(retrato(), antes);
        (k.contas ? contas() : req()).exec(k.desfaz);
        j->Limpar_Variaveis(1, 0);
    }
}
