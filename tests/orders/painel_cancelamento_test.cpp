#include "common/autorizacao.h"
#include "common/cancelamento.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "orders/painel_janela_teste.h"
#include "orders/panel/cancelamento_painel.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "harness/intercalacao.h"

#include <QPushButton>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

const QString kAvisoCancelar = u8("Atenção...!\r\rEsta rotina irá cancelar as O.S's selecionadas.\r\rDeseja prosseguir?");

class CancelamentoPainel : public LiberacaoJanelaPainel {
protected:
    void TearDown() override
    {
        defineJanelaAutorizacao({});
        LiberacaoJanelaPainel::TearDown();
    }
    // Warning Yes, the word, the reason.
    void cancela(caixa::Roteiro &roteiro, const QString &palavra, const QString &motivo)
    {
        roteiro.responde(caixa::Yes);
        roteiro.respondeTexto(palavra).respondeTexto(motivo);
        f->cmdCancelarOS->click();
    }
    QString situacaoOS(qint32 num, int ano = 2024)
    {
        return req().scalar("SELECT situacao FROM OS WHERE num_os = ? AND ano_os = ?", {num, ano}).toString().trimmed();
    }
    QString nota(qint32 numReq)
    {
        return req().scalar("SELECT observacao FROM Requerimento WHERE num_requerimento = ?", {numReq}).toString();
    }
    // A request in state 3 with work orders of 2024 (the numbers given).
    void comOrdens(qint32 numReq, std::initializer_list<qint32> ordens)
    {
        requerimento(numReq, 3, antes(2), {{"observacao", "NOTA"}});
        for (qint32 o : ordens)
            os(numReq, o, "0", "CONSERTO DE RAMAL");
    }
};

} // namespace

TEST_F(CancelamentoPainel, WarningWordAndReasonGuardTheCancellation)
{
    pedido(1);
    abreCarregado();
    marca({1});
    const QString antes = retrato();
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::No);
    f->cmdCancelarOS->click();
    EXPECT_EQ(roteiro.textos(), QStringList{kAvisoCancelar});
    EXPECT_EQ(roteiro.caixas()[0].estilo, 52);

    caixa::Roteiro palavra;
    cancela(palavra, "CONFIRMA", "X");
    EXPECT_EQ(palavra.textos(), (QStringList{kAvisoCancelar, "Digite CONFIRMADO para prosseguir:", u8("Valor inválido...!")}));

    caixa::Roteiro motivo;
    cancela(motivo, "  confirmado ", "   ");
    EXPECT_EQ(motivo.textos().mid(1), (QStringList{"Digite CONFIRMADO para prosseguir:", "Informe o motivo:",
                                                    u8("Motivo não informado!")}));
    EXPECT_EQ(retrato(), antes);
    EXPECT_TRUE(f->cmdCancelarOS->isEnabled());
}

TEST_F(CancelamentoPainel, EachRowIsCancelledAsItsRequestsOrdersSay)
{
    pedido(1);                    // no work order: the whole request
    comOrdens(2, {80});           // one: the whole request, audited
    comOrdens(3, {81, 82, 83});   // three: only the marked order
    os(3, 81, "0", "CONSERTO DE RAMAL", {{"ano_os", 2023}});
    comOrdens(4, {84, 85});       // a row without a number cannot choose
    abreCarregado();
    marcaOS(1, 0);
    marcaOS(2, 80);
    marcaOS(3, 81);
    // The request row of request 4 (its orders were issued after the load).
    const int linha4 = linhaDe(4);
    f->modeloGrade->defineCelula(linha4, 5, QString());
    f->modeloGrade->defineCelula(linha4, 0, "x");

    caixa::Roteiro roteiro;
    cancela(roteiro, "confirmado", "cliente d'avila desistiu");
    const QString resumo = roteiro.ultima().texto;
    EXPECT_EQ(resumo, u8("REQ - 000001 - CANCELADO \r\nOS - 000080 - CANCELADA \r\nOS - 000081 - CANCELADA \r\n"
                         "REQ - 000004 - NÃO CANCELADO: possui 2 O.S's, marque a linha da O.S a cancelar. \r\n"));
    EXPECT_EQ(situacaoDe(1), 7);
    EXPECT_EQ(situacaoDe(2), 7);
    EXPECT_EQ(situacaoOS(80), "2");
    EXPECT_EQ(situacaoDe(3), 3);
    EXPECT_EQ(situacaoOS(81), "2");
    EXPECT_EQ(situacaoOS(81, 2023), "0") << "keyed by number and year";
    EXPECT_EQ(situacaoOS(82), "0");
    EXPECT_EQ(nota(3), "NOTA CANCELOU OS NUM.000081 MOTIVO: CLIENTE D'AVILA DESISTIU");
    EXPECT_EQ(situacaoOS(84) + situacaoOS(85), "00");
    EXPECT_EQ(situacaoDe(4), 3);
    const db::Rows a = contas().query("SELECT Auditoria FROM auditoria WHERE Operacao = '516' ORDER BY 1");
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].text("Auditoria"),
              "CANCELOU OS: 000080 PELA TELA DE MONITORAMENTO. DATA_REF = 202403 E NUM_REQUERIM = 000002  ");
    EXPECT_TRUE(a[1].text("Auditoria").startsWith("CANCELOU OS: 000081 "));
}

TEST_F(CancelamentoPainel, SupervisedOrdersAndUnansweredInstalmentsAreNotCancelled)
{
    comOrdens(3, {81, 82, 83});
    req().exec("UPDATE OS SET supervisao = 'S' WHERE num_os IN (81, 82)");
    insere(req(), "OS_SUPERVISAO", {{"num_os", 82}, {"ano_os", 2024}, {"indice", 1}, {"situacao", 2}});
    comOrdens(2, {80});
    insere(req(), "espelho_conta", {{"Num_requerimento", 2}, {"Data_ref_requerimento", kRefPainel}, {"Tipo", 1},
                                    {"Indice", 1}, {"valor", "35.50"}, {"situacao", "0"}});
    abreCarregado();
    marcaOS(3, 81);
    marcaOS(3, 82);
    marcaOS(2, 80);
    const QString antes = retrato();
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes).responde(caixa::No); // warning; the open-instalments question
    roteiro.respondeTexto("CONFIRMADO").respondeTexto("ERRO");
    f->cmdCancelarOS->click();
    ASSERT_GE(roteiro.quantas(), 2);
    EXPECT_TRUE(roteiro.textos().contains(u8("Atenção...! Este requerimento possui parcelas em aberto. Uma vez "
                                             "cancelado não será possível reativá-las novamente.\r\nConfirma o "
                                             "cancelamento?")));
    EXPECT_EQ(roteiro.ultima().texto,
              u8("ATENÇÃO!\rO requerimento solicitado para cancelamento, possui O.S de número 000081.2024-1 e está "
                 "em processo de SUPERVISÃO. Para cancelar esse requerimento é necessário concluir a supervisão, em "
                 "caso de dúvidas, entre em contato com o supervisor de O.S\r\rEm caso de dúvidas, entre em contato "
                 "com o suporte técnico.") +
                  u8("O requerimento solicitado para cancelamento, possui O.S de número 000082.2024-2 e está em "
                     "processo de SUPERVISÃO DE O.S, caso o cancelamento do requerimento seja realizado as "
                     "informações de supervisão para esta O.S serão excluídas.\r\r"));
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(auditorias("516"), 0);
}

// The panel cancels order 81 while another workstation cancels its request:
// the panel holds the request before the order, as the request's
// cancellation does, so that one waits (no deadlock, no order cancelled
// twice) and then finds the request changed under it.
TEST_F(CancelamentoPainel, AnOrdersCancellationHoldsItsRequestFirstAndTheRequestsWaits)
{
    comOrdens(3, {81, 82});
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    QString resumo;
    const Intercalado r = intercala(
        b, "UPDATE .*OS SET situacao = ",
        [&] { resumo = CancelaLinhaPainel(req(), {"000003.032024", "000081.2024-1"}, "ERRO"); },
        [&] { Cancela_Requerimento(3, kRefPainel, false, "DESISTIU", true); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(resumo, "OS - 000081 - CANCELADA \r\n");
    EXPECT_EQ(situacaoOS(81), "2");
    EXPECT_EQ(situacaoOS(82), "0");
    EXPECT_EQ(situacaoDe(3), 3);
    EXPECT_EQ(nota(3), "NOTA CANCELOU OS NUM.000081 MOTIVO: ERRO");
    EXPECT_TRUE(roteiro.ultima().texto.contains(u8("alterado em outra estação"))) << roteiro.ultima().texto.toStdString();
}

// A request row of a request with one order, marked for cancellation while
// another workstation issues it a second order: the panel decided from one
// order, so the cancellation finds two under its lock and refuses (before,
// the request went with both orders, where two orders ask for the order's
// line to be marked).
TEST_F(CancelamentoPainel, ARequestGivenASecondOrderMeanwhileIsNotCancelledWhole)
{
    comOrdens(3, {81});
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    QString resumo = "-";
    const Intercalado r = intercala(
        b, "SELECT situacao FROM \\S*Requerimento",
        [&] { resumo = CancelaLinhaPainel(req(), {"000003.032024", ""}, "ERRO"); },
        [] {
            db::Connection &c = *estado().Conexao_Requerimento;
            db::Transaction t(c);
            c.query("SELECT situacao FROM Requerimento WHERE num_requerimento = 3" + c.dialect().forUpdate());
            insere(c, "OS", {{"num_os", 82}, {"ano_os", 2024}, {"dv_os", 2}, {"num_requerimento", 3},
                             {"data_ref_requerimento", kRefPainel}, {"natureza", "CONSERTO DE RAMAL"},
                             {"situacao", "0"}, {"tipo", 0}, {"tipo_requerimento", kTipoPainel}});
            t.commit();
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(resumo, "");
    EXPECT_EQ(situacaoDe(3), 3);
    EXPECT_EQ(situacaoOS(81), "0");
    EXPECT_EQ(situacaoOS(82), "0");
    EXPECT_TRUE(roteiro.ultima().texto.contains(u8("alterado em outra estação"))) << roteiro.ultima().texto.toStdString();
}

// Requests cancelled elsewhere after the panel was loaded, one with a single
// order and one with two: the panel's cancellation of their marked orders
// writes no second note and no second audit, and the clerk reads that the
// request is already cancelled (not "CANCELADA").
TEST_F(CancelamentoPainel, AnOrderOfARequestCancelledMeanwhileIsLeftAndTheClerkIsTold)
{
    comOrdens(2, {80});
    comOrdens(3, {81, 82});
    abreCarregado();
    marcaOS(2, 80);
    marcaOS(3, 81);
    for (qint32 n : {2, 3})
        Cancela_Requerimento(n, kRefPainel, false, "DESISTIU", true);
    ASSERT_EQ(situacaoDe(2), 7);
    ASSERT_EQ(situacaoDe(3), 7);
    const QString nota2 = nota(2), nota3 = nota(3);
    const QString os80 = situacaoOS(80), os81 = situacaoOS(81), os82 = situacaoOS(82);
    const int auditadas = auditorias("516");

    caixa::Roteiro roteiro;
    cancela(roteiro, "confirmado", "erro");
    EXPECT_EQ(roteiro.ultima().texto,
              u8("REQ - 000002 - NÃO CANCELADO: o requerimento já está cancelado. \r\n"
                 "REQ - 000003 - NÃO CANCELADO: o requerimento já está cancelado. \r\n"));
    EXPECT_EQ(nota(2), nota2);
    EXPECT_EQ(nota(3), nota3);
    EXPECT_FALSE(nota(3).contains("CANCELOU OS"));
    EXPECT_EQ(situacaoOS(80) + situacaoOS(81) + situacaoOS(82), os80 + os81 + os82);
    EXPECT_EQ(auditorias("516"), auditadas);
}

TEST_F(CancelamentoPainel, WithReleaseTheConfirmedRowsAreCancelledOnceAnAdministratorSigns)
{
    LeGrava_ControleTelas(true, "REQUERIMENTO", "CONTROLE", 11, "S");
    QStringList pedidos;
    defineJanelaAutorizacao([&](const QString &formulario) { pedidos << formulario; });
    pedido(1);
    pedido(2);
    abreCarregado();
    marca({1});
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes).respondeTexto("CONFIRMADO");
    f->cmdCancelarOS->click();
    EXPECT_EQ(pedidos, QStringList{"FrmTelaAtendimento"});
    EXPECT_EQ(roteiro.quantas(), 2) << "no reason asked before the release";
    EXPECT_EQ(situacaoDe(1), 0);
    EXPECT_TRUE(f->cmdCancelarOS->isEnabled());

    // The clerk goes on marking; the release cancels what was confirmed.
    f->modeloGrade->defineCelula(linhaDe(1), 0, QString());
    marca({2});
    roteiro.limpa();
    roteiro.respondeTexto("fim");
    ASSERT_TRUE(liberaOperacao("FrmTelaAtendimento", "ADMIN"));
    EXPECT_EQ(roteiro.textos(), (QStringList{"Informe o motivo:", "REQ - 000001 - CANCELADO \r\n"}));
    EXPECT_EQ(situacaoDe(1), 7);
    EXPECT_EQ(situacaoDe(2), 0);
}

// Orders closed on another workstation after the grid was loaded: neither
// the marked order of a request with several nor a request's only order is
// cancelled, the request stays, and the summary says why and how many.
TEST_F(CancelamentoPainel, OrdersClosedElsewhereAfterTheLoadAreLeftAndCounted)
{
    comOrdens(2, {80});
    comOrdens(3, {81, 82});
    comOrdens(4, {84, 85});
    abreCarregado();
    marcaOS(2, 80);
    marcaOS(3, 81);
    marcaOS(4, 84);
    SegundaEstacao b(params);
    b.req().exec("UPDATE OS SET situacao = '3' WHERE num_os IN (80, 81)");
    b.req().exec("UPDATE OS SET situacao = '4' WHERE num_os = 84");

    caixa::Roteiro roteiro;
    cancela(roteiro, "confirmado", "desistiu");
    EXPECT_EQ(roteiro.ultima().texto,
              u8("OS - 000080 - NÃO CANCELADA: alterada em outra estação, agora está executada. \r\n"
                 "OS - 000081 - NÃO CANCELADA: alterada em outra estação, agora está executada. \r\n"
                 "OS - 000084 - NÃO CANCELADA: alterada em outra estação, agora está não executada. \r\n"
                 "O.S's alteradas em outra estação depois da carga, não canceladas: 3. \r\n"));
    EXPECT_EQ(situacaoOS(80) + situacaoOS(81) + situacaoOS(82) + situacaoOS(84), "3304");
    EXPECT_EQ(situacaoDe(2), 3) << "a request whose only order was executed is not cancelled whole";
    EXPECT_EQ(situacaoDe(3), 3);
    EXPECT_EQ(nota(3), "NOTA");
    EXPECT_EQ(auditorias("516"), 0);
}

// The request's only order executed between the panel's look at it and the
// request's cancellation: the request is left whole.
TEST_F(CancelamentoPainel, ARequestWhoseOnlyOrderIsExecutedWhileItIsCancelledStays)
{
    comOrdens(2, {80});
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    QString resumo;
    const Intercalado r = intercala(
        b, "^SELECT Situacao, Observacao, Cod_ligacao FROM",
        [&] { resumo = CancelaLinhaPainel(req(), {"000002.032024", "000080.2024-1"}, "ERRO"); },
        [&] { b.req().exec("UPDATE OS SET situacao = '3' WHERE num_os = 80"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(resumo, u8("OS - 000080 - NÃO CANCELADA: alterada em outra estação, agora está executada. \r\n"));
    EXPECT_EQ(situacaoOS(80), "3");
    EXPECT_EQ(situacaoDe(2), 3);
    EXPECT_EQ(auditorias("516"), 0);
}
