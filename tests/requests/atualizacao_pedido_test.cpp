// Updating a loaded connection request: what the update writes and audits,
// the budget change behind it (reversal and inclusion groups, new slips,
// re-dating), the states it moves, and that a failure leaves nothing.

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "platform/db/reserva.h"
#include "requests/connection/atualizacao_pedido.h"
#include "requests/connection/pedidoligacao.h"
#include "harness/duas_estacoes.h"
#include "harness/integracao_aberta.h"
#include "harness/lapso.h"
#include "harness/tabela_travada.h"
#include "harness/textos.h"
#include "janela_pedido.h"
#include "pedido_salvo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <thread>

using namespace rq;
using namespace rqtest;

namespace {

class AtualizacaoPedido : public InsercaoPedido {
protected:
    void SetUp() override
    {
        InsercaoPedido::SetUp();
        caixa::Roteiro r;
        r.responde(caixa::Cancel); // the slip is not printed
        preenche();
        j->CmdDiversos_Click();
        ASSERT_EQ(conta(req(), "SELECT COUNT(*) FROM Espelho_conta"), 3);
        insereComBrancos(contas(), "MensagemLog",
                         {{"Email", "velho@x.com"}, {"Celular", "1100000000"}, {"num_requerimento", 4512},
                          {"Data_ref_requerimento", "202403"}});
    }
    void carrega()
    {
        j->Txtnum_pedido->setText("0000701.2024-" + QString::number(Calcula_DVGuia("0007012024")));
        j->Ve_se_existe();
        ASSERT_EQ(j->CmdDiversos->text(), "A&tualizar");
    }
    // The budget line of service 10 at another value or quantity.
    void linha(const char *valor, const char *qtde = "1")
    {
        ligacao::LinhaOrcamento l;
        l.tipo = "S";
        l.nome = "LIGACAO";
        l.qtde = dinPs(qtde);
        l.valor = dinPs(valor);
        l.codigo = 10;
        j->LstServicos_e_Materiais->item(0)->setText(ligacao::MontaLinhaOrcamento(l));
        j->TxtValor_a_pagar->setText(QString::fromUtf8(valor) + ",00");
    }
    ligacao::ContextoAtualizacaoPedido contexto()
    {
        ligacao::ContextoAtualizacaoPedido c;
        c.emiteConta = "B";
        c.vencimento = FrmPedidoLigacao::Digitado(j->MskDt_venc);
        c.dataProc = "202403";
        c.operador = "OPERADOR01";
        c.programa = "rq";
        c.janela = "FrmPedidoLigacao";
        return c;
    }
    // The routine as the window runs it: through the request's hold, the
    // order's let go.
    ligacao::PedidoAtualizado atualiza(ligacao::ContextoAtualizacaoPedido c)
    {
        j->rsPedido_ligacao->libera();
        c.reserva = j->rsRequerimento.get(); // the window's own hold is no refusal
        const ligacao::PedidoAtualizado p = ligacao::AtualizaPedido(j->rsRequerimento->conexao(), j->DadosGravacao(), c);
        j->rsRequerimento->confirma();
        j->Limpar_Variaveis(1, 0);
        return p;
    }
    void orcamento(const ligacao::ContextoAtualizacaoPedido &c)
    {
        j->rsPedido_ligacao->libera();
        db::Connection &h = j->rsRequerimento->conexao();
        ligacao::PedidoAtualizado p;
        {
            db::Transaction t(h);
            ligacao::Atualiza_Orcamento(h, j->DadosGravacao(), c, 1, p);
            t.commit();
        }
        j->rsRequerimento->confirma();
        j->Limpar_Variaveis(1, 0);
    }
    // The slips: index, value, due date, state, codes.
    QStringList guias()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT indice, valor, dt_venc, situacao, numCodBarras FROM Espelho_conta "
                                            "WHERE num_requerimento = 4512 ORDER BY indice"))
            l << QString("%1 %2 %3 %4 %5")
                     .arg(r.integer("indice"))
                     .arg(db::Dinheiro::deVariant(r.value("valor")).texto())
                     .arg(ParaDataHora(r.value("dt_venc")).date().toString("dd/MM/yyyy"))
                     .arg(r.text("situacao").trimmed())
                     .arg(r.text("numCodBarras").trimmed());
        return l;
    }
    QStringList faturamento()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT indice, situacao FROM Faturamento WHERE num_requerimento = 4512 "
                                            "ORDER BY indice, cod_servico"))
            l << QString("%1%2").arg(r.integer("indice")).arg(r.text("situacao").trimmed());
        return l;
    }
    QStringList auditoria()
    {
        QStringList l;
        for (const db::Row &r : contas().query("SELECT AltCad_CampoModif, AltCad_Antigo, AltCad_Novo FROM auditoria "
                                               "WHERE operacao = 12"))
            l << r.text("AltCad_CampoModif").trimmed() + ":" + r.text("AltCad_Antigo").trimmed() + ">" +
                     r.text("AltCad_Novo").trimmed();
        l.sort();
        return l;
    }
    int situacao() { return conta(req(), "SELECT situacao FROM Requerimento WHERE num_requerimento = 4512"); }
};

} // namespace

TEST_F(AtualizacaoPedido, AnUpdateThatChangesNothingAuditsNothingKeepsTheSlipsAndLetsTheRowsGo)
{
    const QStringList antes = guias();
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    carrega();
    j->CmdDiversos_Click();
    EXPECT_EQ(auditoria(), QStringList());
    EXPECT_EQ(guias(), antes);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Estorno"), 0);
    EXPECT_EQ(situacao(), 1);
    EXPECT_NE(j->CmdDiversos->text(), "A&tualizar"); // cleared for a new request
    EXPECT_FALSE(j->rsRequerimento);
    db::Reserva outra(req());
    EXPECT_TRUE(outra.segura("Requerimento", "num_requerimento = 4512"));
    EXPECT_TRUE(outra.segura("Pedido_ligacao", "num_requerimento = 4512"));
    // The contacts typed reach the message queue.
    EXPECT_EQ(contas().scalar("SELECT Email FROM MensagemLog").toString().trimmed(), "");
}

// Another workstation saving the request while this one opens it: the
// window waits for its holds and shows the request as that save left it,
// not as it was before the wait.
TEST_F(AtualizacaoPedido, ARequestSavedElsewhereWhileTheWindowWaitsForItsHoldsIsShownAsSaved)
{
    caixa::Roteiro r;
    SegundaEstacao b(params);
    b.segura("REQUERIM", [](db::Connection &c) {
        c.exec("UPDATE Requerimento SET nome_requerente = 'OUTRO NOME' WHERE num_requerimento = 4512");
    });
    std::thread salva([&] {
        QThread::msleep(500);
        b.solta();
    });
    carrega();
    salva.join();
    EXPECT_EQ(j->TxtNome_requerente->text(), "OUTRO NOME");
    EXPECT_TRUE(j->rsRequerimento && j->rsRequerimento->ativa());
}

// The update writes only the boxes the clerk changed since the load: a
// column another workstation saved meanwhile (while this window's hold had
// lapsed) stays as it left it; a box
// changed here and there refuses the update, nothing written, and the
// request is shown as stored now.
TEST_F(AtualizacaoPedido, AnUpdateWritesOnlyWhatTheClerkChangedAndRefusesAFieldChangedOnBothSides)
{
    const struct {
        const char *nome;
        const char *outra;  // on request 4512, by the other workstation
        const char *digita; // the clerk's new requester name
        const char *nomeGravado, *telefoneGravado;
        bool recusa;
    } casos[] = {
        {"another column", "UPDATE Requerimento SET telefone = '(11)3333-4444' WHERE num_requerimento = 4512",
         "MARIA NOVA", "MARIA NOVA", "(11)3333-4444", false},
        {"the same column", "UPDATE Requerimento SET nome_requerente = 'OUTRA MARIA', telefone = '(11)5555-6666' "
                            "WHERE num_requerimento = 4512",
         "MARIA SEGUNDA", "OUTRA MARIA", "(11)5555-6666", true},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        carrega();
        // The window's hold lapses while the clerk is away (a lease that
        // expired): another workstation saves meanwhile, then the hold is
        // taken again, as the update itself would take it.
        j->rsRequerimento->libera();
        {
            SegundaEstacao b(params);
            b.req().exec(k.outra);
        }
        ASSERT_TRUE(j->rsRequerimento->segura("Requerimento", "num_requerimento = 4512"));
        const QStringList auditadas = auditoria();
        j->TxtNome_requerente->setText(k.digita);
        r.limpa();
        r.responde(caixa::Cancel);
        j->CmdDiversos_Click();
        EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 4512").toString().trimmed(),
                  k.nomeGravado);
        EXPECT_EQ(req().scalar("SELECT telefone FROM Requerimento WHERE num_requerimento = 4512").toString().trimmed(),
                  k.telefoneGravado);
        if (k.recusa) {
            ASSERT_GE(r.quantas(), 1);
            EXPECT_EQ(r.caixas().front().texto,
                      u8("O campo \"nome_requerente\" foi alterado em outra estação depois de carregado nesta tela. "
                         "Nada foi gravado e a tela foi recarregada com o que está gravado agora: confira e refaça a "
                         "alteração."));
            EXPECT_EQ(j->TxtNome_requerente->text(), "OUTRA MARIA");
            EXPECT_EQ(auditoria(), auditadas);
        }
        j->Limpar_Variaveis(1, 0);
    }
}

TEST_F(AtualizacaoPedido, OnlyTheChangedColumnsAreAuditedUnderTheirLabels)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    carrega();
    j->TxtNome_requerente->setText("JOANA");
    j->MskDoc_CIC->setText("52998224725");
    j->TxtNome_Proprietario->setText("BEATRIZ");
    j->txtEmailRequerente->setText("joana@x.com");
    j->CmdDiversos_Click();
    EXPECT_EQ(auditoria(), QStringList({"EmailRequerente:>joana@x.com", u8("Nome_Proprietario:MARIA D'ÁVILA>BEATRIZ"),
                                        "doc_CPF:>529.982.247-25", u8("nome_requerente:MARIA D'ÁVILA>JOANA")}))
        << auditoria().join('|').toStdString();
    const db::Row a = contas().query("SELECT * FROM auditoria WHERE operacao = 12 LIMIT 1").front();
    EXPECT_EQ(a.text("Auditoria").trimmed(),
              "004512.032024-" + QString::number(Calcula_DVGuia("04512032024")) + u8(": PEDIDO DE LIGAÇÃO"));
    EXPECT_EQ(a.integer("Cod_Ligacao"), 0);
    EXPECT_EQ(contas().scalar("SELECT Email FROM MensagemLog").toString().trimmed(), "joana@x.com");
    // Nothing is audited on a month-closing copy.
    // (the databases open are not the official ones)
    estado().ModoDesenvolvimento = false;
    const QString oficial = estado().NomePadrao_Contas;
    estado().NomePadrao_Contas = "CONTAS_OFICIAL";
    contas().exec("DELETE FROM auditoria");
    carrega();
    j->TxtNome_requerente->setText("ROSA");
    r.responde(caixa::Cancel); // no slip printed from the copy
    j->CmdDiversos_Click();
    estado().NomePadrao_Contas = oficial;
    EXPECT_EQ(auditoria(), QStringList());
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(), "ROSA");
}

TEST_F(AtualizacaoPedido, NoChargeWithAnEmptyBudgetReversesTheOpenLinesZeroesTheSlipsAndMovesTheStateBack)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    carrega();
    j->LstServicos_e_Materiais->clear();
    j->TxtValor_a_pagar->clear();
    j->TxtValorEntrada->clear();
    escolhe(j->CmbTipo_cobranca, u8("Sem cobrança"));
    ligacao::PedidoAtualizado p = atualiza(contexto());
    EXPECT_EQ(p.situacao, 0);
    EXPECT_EQ(p.grupoEstorno, 1);
    EXPECT_EQ(p.grupoInclusao, 0);
    EXPECT_EQ(situacao(), 0);
    EXPECT_EQ(faturamento(), QStringList({"1E", "2E", "3E"}));
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Espelho_conta WHERE valor > 0"), 0);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Estorno WHERE grupo = 1"), 3);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento"), 0);
    EXPECT_TRUE(auditoria().contains("Situacao:1>0")) << auditoria().join('|').toStdString();
}

TEST_F(AtualizacaoPedido, AChangeAfterAPaidFirstSlipChargesTheRestInNewSlipsAndTwoChangesMakeTwoGroups)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    req().exec("UPDATE Espelho_conta SET situacao = 'B' WHERE indice = 1");
    req().exec("UPDATE Faturamento SET situacao = 'B' WHERE indice = 1");
    const QString pago = guias().front();
    carrega();
    linha("120");
    ligacao::ContextoAtualizacaoPedido c = contexto();
    c.valorPago = dinPs("30");
    ligacao::PedidoAtualizado p = atualiza(c);
    EXPECT_EQ(p.grupoEstorno, 1);
    EXPECT_EQ(p.grupoInclusao, 1);
    const QStringList g = guias();
    ASSERT_EQ(g.size(), 6) << g.join('|').toStdString();
    EXPECT_EQ(g[0], pago); // the paid slip keeps value, date and codes
    EXPECT_TRUE(g[1].startsWith("2 0.00") && g[2].startsWith("3 0.00")) << g.join('|').toStdString();
    // The new slips charge the line less what was paid of it.
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT SUM(valor) FROM Espelho_conta WHERE indice > 3")),
              dinPs("90"));
    EXPECT_EQ(faturamento().mid(0, 3), QStringList({"1B", "2E", "3E"}));
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Inclusao WHERE grupo = 1"), 3);

    // A second change: the next groups.
    carrega();
    linha("150");
    p = atualiza(c);
    EXPECT_EQ(p.grupoEstorno, 2);
    EXPECT_EQ(p.grupoInclusao, 2);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Estorno WHERE grupo = 2"), 3);
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT SUM(valor) FROM Espelho_conta WHERE indice > 6")),
              dinPs("120"));
}

TEST_F(AtualizacaoPedido, ABudgetChangeHandsItsLastReplacementSlipToTheIntegration)
{
    IntegracaoAberta integracao(params);
    ASSERT_TRUE(integracao.aberta());
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    // An update that leaves the budget alone hands nothing over.
    carrega();
    j->CmdDiversos_Click();
    EXPECT_EQ(IntegracaoAberta::guias(), QStringList());

    carrega();
    linha("120");
    r.responde(caixa::Cancel).responde(caixa::Cancel); // neither the request nor its slip printed
    j->CmdDiversos_Click();
    const db::Rows novas = req().query("SELECT indice, valor, dt_venc FROM Espelho_conta WHERE num_requerimento = "
                                       "4512 AND indice > 3 ORDER BY indice");
    ASSERT_EQ(novas.size(), 3) << r.textos().join('|').toStdString();
    const db::Row &ultima = novas.back();
    EXPECT_EQ(IntegracaoAberta::guias(),
              QStringList{IntegracaoAberta::linha(
                  requests::NumeroGuiaRequerimento(4512, "202403", int(ultima.integer("indice"))),
                  db::Dinheiro::deVariant(ultima.value("valor")), ParaDataHora(ultima.value("dt_venc")).date())})
        << r.textos().join('|').toStdString();
}

TEST_F(AtualizacaoPedido, AQuantityAloneIsNoChangeAndAnUnchangedInstalmentCountRunsNoBudgetChange)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    const QStringList antes = guias();
    carrega();
    linha("90", "2");
    ligacao::PedidoAtualizado p = atualiza(contexto());
    EXPECT_TRUE(p.orcamentoAlterado);
    EXPECT_EQ(p.grupoEstorno, 0);
    EXPECT_EQ(guias(), antes);
    EXPECT_EQ(db::Dinheiro::deVariant(req().scalar("SELECT qtde FROM Orcamento")), dinPs("1"));
    // Only the charging terms may change: the same count runs nothing, another count runs the change.
    carrega();
    ligacao::ContextoAtualizacaoPedido c = contexto();
    c.alteraOrcamento = false;
    EXPECT_FALSE(atualiza(c).orcamentoAlterado);
    carrega();
    j->TxtParcelas->setText("002");
    p = atualiza(c);
    EXPECT_TRUE(p.orcamentoAlterado);
    EXPECT_EQ(p.grupoEstorno, 1);
}

TEST_F(AtualizacaoPedido, ANewFirstDueDateRedatesTheOpenSlipsOnlyAndWritesTheirCodesAgain)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    req().exec("UPDATE Espelho_conta SET situacao = 'B' WHERE indice = 1");
    const QStringList antes = guias();
    carrega();
    ligacao::ContextoAtualizacaoPedido c = contexto();
    c.alteraOrcamento = false;
    j->TxtParcelas->setText("003");
    c.vencimento = "10022025";
    orcamento(c);
    const QStringList g = guias();
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0], antes[0]);
    // Second and third places of the sequence from 10/02/2025 (10/04/2025 is a Thursday).
    EXPECT_TRUE(g[1].startsWith("2 30.00 10/03/2025 0 ")) << g[1].toStdString();
    EXPECT_TRUE(g[2].startsWith("3 30.00 10/04/2025 0 ")) << g[2].toStdString();
    EXPECT_NE(g[1], antes[1]);
    // The same first date again: nothing moves.
    c.vencimento = "31012025"; // the first slip's, still
    req().exec("UPDATE Espelho_conta SET situacao = '0'");
    const QStringList agora = guias();
    carrega();
    orcamento(c);
    EXPECT_EQ(guias(), agora);
}

TEST_F(AtualizacaoPedido, TheBudgetStatesMoveAsTheUpdateSays)
{
    insere(req(), "Servico", {{"cod_servico", 11}, {"nome_servico", "RAMAL"}, {"tipo", "S"}, {"converte_hora", "N"},
                              {"vl_fixo", "45"}, {"perc_agua", "0"}, {"perc_esgo", "0"}});
    struct Caso {
        int antes;
        int resposta; // to the state-93 question; 0: none asked
        int depois;
        bool impresso;
    } casos[] = {{92, 0, 1, true}, {93, caixa::Yes, 90, false}, {93, caixa::No, 93, true}};
    // The type prints its request form: the form's question tells a printing.
    j->vEmite_Requerimento = "S";
    for (const Caso &k : casos) {
        req().exec("UPDATE Requerimento SET situacao = ?", {k.antes});
        if (k.antes == 92)
            req().exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                       "num_os, ano_os, qtde, valor, valor_parcelado, cod_tipo_ligacao, situacao) "
                       "VALUES (4512, '202403', 11, 0, 1, 2024, 2, 45, 0, 2, 0)");
        caixa::Roteiro r;
        r.responde(caixa::OK); // the state message of the loading
        carrega();
        if (k.antes == 92) {
            escolhe(j->CmbTipo_cobranca, u8("Cobrança imediata/parcelada"));
        } else {
            // A budget request charges nothing: its services go with the charge.
            j->LstServicos_e_Materiais->clear();
            j->TxtValor_a_pagar->clear();
        }
        if (k.resposta)
            r.responde(k.resposta);
        r.responde(caixa::Cancel).responde(caixa::Cancel); // the printing's destinations
        r.limpa();
        j->CmdDiversos_Click();
        EXPECT_EQ(situacao(), k.depois) << k.antes << "/" << k.resposta;
        if (k.resposta) {
            EXPECT_TRUE(r.textos().value(0).contains("Deseja emitir uma nova OS")) << r.textos().join('|').toStdString();
        }
        EXPECT_EQ(r.textos().join('|').contains("REQUERIMENTO direto"), k.impresso) << r.textos().join('|').toStdString();
        if (k.antes == 92) {
            // The work order's lines went; the window's list holds them as the request's own.
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE origem = 0"), 0);
            EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Orcamento WHERE origem = 1 AND cod_servico_e_outros = 11"), 1);
        }
    }
}

TEST_F(AtualizacaoPedido, AFailedBudgetChangeLeavesBothDatabasesAsTheyWereAndTheWindowEmpty)
{
    const QStringList antes = guias(), linhas = faturamento();
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    carrega();
    linha("120");
    j->TxtNome_requerente->setText("JOANA");
    j->txtEmailRequerente->setText("joana@x.com");
    req().exec("DROP TABLE Inclusao");
    j->CmdDiversos_Click();
    EXPECT_EQ(guias(), antes);
    EXPECT_EQ(faturamento(), linhas);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Estorno"), 0);
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(), u8("MARIA D'ÁVILA"));
    EXPECT_EQ(auditoria(), QStringList());
    EXPECT_EQ(contas().scalar("SELECT Email FROM MensagemLog").toString().trimmed(), "velho@x.com");
    EXPECT_TRUE(j->TxtNome_requerente->text().isEmpty());
    EXPECT_FALSE(j->rsRequerimento);
    db::Reserva outra(req());
    EXPECT_TRUE(outra.segura("Requerimento", "num_requerimento = 4512"));
}

TEST_F(AtualizacaoPedido, AnUpdateFailingOnTheDatabaseIsTheTranslatorsAndLeavesTheRequestAsItWas)
{
    caixa::Roteiro r;
    carrega();
    j->TxtNome_requerente->setText("JOANA");
    j->txtEmailRequerente->setText("joana@x.com");
    {
        // The audit rows come last: their table is taken as the update writes its first row.
        TravaAntes trava(params, "CONTAS", "auditoria", "UPDATE .*MensagemLog");
        r.responde(caixa::Cancel);
        j->CmdDiversos_Click();
        EXPECT_TRUE(trava.travou());
    }
    EXPECT_TRUE(soTradutor(r));
    EXPECT_EQ(req().scalar("SELECT nome_requerente FROM Requerimento").toString().trimmed(), u8("MARIA D'ÁVILA"));
    EXPECT_EQ(contas().scalar("SELECT Email FROM MensagemLog").toString().trimmed(), "velho@x.com");
    EXPECT_EQ(auditoria(), QStringList());
    EXPECT_FALSE(j->rsRequerimento);
}

TEST_F(AtualizacaoPedido, ABudgetLineWithoutConnectionTypeIsRefusedWhereEveryLineNeedsOne)
{
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    carrega();
    ligacao::ContextoAtualizacaoPedido c = contexto();
    c.exigeTipoLigacao = true;
    c.reserva = j->rsRequerimento.get();
    j->rsPedido_ligacao->libera();
    EXPECT_THROW(ligacao::AtualizaPedido(j->rsRequerimento->conexao(), j->DadosGravacao(), c),
                 ligacao::OrcamentoSemTipoLigacao);
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM Estorno"), 0);
}

// The request's hold lapses while the workstation stands still and another
// workstation saves the request meanwhile: a save before the window's tick
// refuses the field changed on both sides, nothing written; once the tick
// runs the clerk is told at once and the request is shown as stored now,
// held again, and a save then goes through (never "not found").
TEST_F(AtualizacaoPedido, ALostHoldIsToldAndTheRequestReloadedRatherThanNotFound)
{
    for (const bool tique : {false, true}) {
        SCOPED_TRACE(tique ? "the tick ran first" : "saved before the tick");
        req().exec("UPDATE Requerimento SET nome_requerente = 'MARIA' WHERE num_requerimento = 4512");
        ReservasCurtas curtas;
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        carrega();
        j->TxtNome_requerente->setText("MARIA NOVA");
        {
            SegundaEstacao b(params);
            lapsaEOutraGrava(b, b.req(), "Requerimento", "num_requerimento = 4512",
                             "UPDATE Requerimento SET nome_requerente = 'OUTRA MARIA' WHERE num_requerimento = 4512");
        }
        auto nome = [&] {
            return req().scalar("SELECT nome_requerente FROM Requerimento WHERE num_requerimento = 4512").toString().trimmed();
        };
        if (tique) {
            EXPECT_TRUE(avisouPerdaERecarregou(r));
            EXPECT_EQ(j->TxtNome_requerente->text(), "OUTRA MARIA");
            ASSERT_TRUE(j->rsRequerimento && j->rsRequerimento->ativa());
            j->TxtNome_requerente->setText("MARIA TERCEIRA");
        }
        r.limpa();
        r.responde(caixa::Cancel);
        j->CmdDiversos_Click();
        EXPECT_FALSE(r.textos().join("|").contains(u8("não encontrado"))) << r.textos().join("|").toStdString();
        if (tique) {
            EXPECT_EQ(nome(), "MARIA TERCEIRA") << r.textos().join("|").toStdString();
        } else {
            ASSERT_GE(r.quantas(), 1);
            EXPECT_TRUE(r.caixas().front().texto.startsWith(u8("O campo \"nome_requerente\" foi alterado em outra estação")))
                << r.caixas().front().texto.toStdString();
            EXPECT_EQ(nome(), "OUTRA MARIA");
            EXPECT_EQ(j->TxtNome_requerente->text(), "OUTRA MARIA");
        }
        j->Limpar_Variaveis(1, 0);
    }
}
