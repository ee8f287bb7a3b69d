// Cancellation of work orders and requests from the panel.

#include "orders/panel/cancelamento_painel.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/numeracao_painel.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"

#include <QDateTime>

namespace rq::painel {

namespace {

const char *const kTituloCanc = "Controle de Dados";

// Answers -1 when no row matches, so a missing request never passes for state 7, the cancelled
// one. The read takes no lock: a caller that writes on the strength of it must check again.
int situacaoRequerimentoCanc(db::Connection &c, const ChaveRequerimento &k)
{
    const QVariant v = c.scalar("SELECT situacao FROM " + tabReq(c, "Requerimento") +
                                    " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                {k.num, k.ref});
    return v.isValid() ? v.toInt() : -1;
}

// The common cancellation, silent and in its own transaction; true only
// when the request is cancelled now (it may stop at its instalments question).
// `ordens`: the count of its work orders the panel decided from.
bool cancelaRequerimentoCanc(db::Connection &c, const ChaveRequerimento &k, const QString &motivo, int ordens)
{
    // A request cancelled earlier answers false, so the caller never reports someone else's
    // cancellation as its own.
    if (situacaoRequerimentoCanc(c, k) == 7)
        return false;
    // Its orders as counted, none of them closed: one executed elsewhere
    // since leaves the request to its closing.
    Cancela_Requerimento(k.num, k.ref, false, motivo, true, ordens, true);
    // Success is read back from the row, because the common cancellation can return without having
    // cancelled.
    return situacaoRequerimentoCanc(c, k) == 7;
}

// The state of the request's only order ("" without one).
QString situacaoUnicaOS(db::Connection &c, const ChaveRequerimento &k)
{
    // Only meaningful for a request with a single order: the query names no order and has no sort,
    // so with several it could answer for any of them.
    return c.scalar("SELECT situacao FROM " + tabReq(c, "OS") +
                        " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                    {k.num, k.ref})
        .toString()
        .trimmed();
}

// Works on trimmed text. The empty text situacaoUnicaOS gives for a request without an order
// counts as not closed.
bool fechada(const QString &situacao) { return situacao == "3" || situacao == "4"; }

// An order closed or cancelled since the panel was loaded.
QString linhaOSNaoCancelada(const QString &numOS, const QString &agora)
{
    // Each line ends with its own line break because subCancelaReqOS appends the lines straight
    // after one another.
    return "OS - " + zeros(numOS.toInt(), 6) + u(" - NÃO CANCELADA: alterada em outra estação, agora está ") + agora +
           ". \r\n";
}

// Writes through the connection it is given, so inside an open transaction the audit row shares
// the fate of the order's update. The single-order path calls it after the common cancellation has
// finished, outside that transaction.
void auditaCanc(db::Connection &c, const QString &numOS, const ChaveRequerimento &k)
{
    Grava_AuditoriaEm(c, "0", "516", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      "Cancelou OS: " + numOS + " pela tela de monitoramento. Data_Ref = " + k.ref +
                          " e Num_Requerim = " + zeros(k.num, 6) + "  ");
}

QString linhaOSCanc(const QString &numOS) { return "OS - " + zeros(numOS.toInt(), 6) + " - CANCELADA \r\n"; }

// A request cancelled since the panel was loaded: nothing is written, and
// the clerk reads why the row was left.
QString linhaJaCancelado(const ChaveRequerimento &k)
{
    return "REQ - " + zeros(k.num, 6) + u(" - NÃO CANCELADO: o requerimento já está cancelado. \r\n");
}

} // namespace

// Chooses its path by the orders the request has now, not by what the grid showed: none or one
// cancels the whole request, several cancel only the row's own order under lock. An empty result
// means that nothing was cancelled and there is nothing to tell the clerk.
QString CancelaLinhaPainel(db::Connection &c, const LinhaCancelamento &linha, const QString &motivo, bool *mudou)
{
    // Cleared first, so the returns that do not pass through `deixada` report no change made
    // elsewhere.
    if (mudou)
        *mudou = false;
    const auto deixada = [mudou](QString texto) {
        if (mudou)
            *mudou = true;
        return texto;
    };
    const ChaveRequerimento k = ChaveRequerimento::deColuna(linha.requerimento);
    // The order text is cut by position: "000123.2024-5" gives the number "000123" here and the
    // year "2024" from position 7 further down.
    const QString numOS = linha.ordem.trimmed().left(6);
    const db::Binds chave{k.num, k.ref};
    const QString os = tabReq(c, "OS");
    const db::Rows ordens = c.query("SELECT num_os, ano_os FROM " + os +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                        "ORDER BY ano_os, num_os",
                                    chave);
    // With several orders this check waits for the locked read below, where the answer can no
    // longer change before the write.
    if (ordens.size() <= 1 && situacaoRequerimentoCanc(c, k) == 7)
        return linhaJaCancelado(k);
    if (ordens.isEmpty())
        return cancelaRequerimentoCanc(c, k, motivo, 0) ? "REQ - " + zeros(k.num, 6) + " - CANCELADO \r\n" : QString();
    if (ordens.size() == 1) {
        // A request row without the number names the request's only order.
        const QString numero = numOS.isEmpty() ? ordens.front().text("num_os") : numOS;
        // Read before the attempt, so a closed order is reported without starting the
        // cancellation, and again after a failed one, so an order closed in between gives the
        // clerk a reason and not silence.
        if (const QString s = situacaoUnicaOS(c, k); fechada(s))
            return deixada(linhaOSNaoCancelada(numero, estados::descricaoOS(s)));
        if (!cancelaRequerimentoCanc(c, k, motivo, 1)) {
            if (const QString s = situacaoUnicaOS(c, k); fechada(s))
                return deixada(linhaOSNaoCancelada(numero, estados::descricaoOS(s)));
            return {};
        }
        // Reached only once the request reads as cancelled, so no audit row claims a cancellation
        // that stopped halfway.
        auditaCanc(c, numero, k);
        return linhaOSCanc(numero);
    }
    // With several orders a row without a number cannot tell which one is meant, so it is refused
    // before anything is locked or written.
    if (numOS.isEmpty())
        return "REQ - " + zeros(k.num, 6) + u(" - NÃO CANCELADO: possui ") + QString::number(ordens.size()) +
               u(" O.S's, marque a linha da O.S a cancelar. \r\n");

    // These four values follow the order of the marks in `daLinha`: request number, month, order
    // number, year. Adding a condition with a mark means adding its value at the same place.
    const db::Binds daOS{k.num, k.ref, numOS.toInt(), linha.ordem.trimmed().mid(7, 4).toInt()};
    const QString daLinha = " WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ? AND o.num_os = ? "
                            "AND o.ano_os = ?";
    // The request, then the order, as every writer locks them; the order's
    // supervision is read under its lock, so a request cancelled or an order
    // sent to supervision meanwhile is seen.
    db::Transaction t(c);
    const db::Rows pedido = db::Reserva::releParaGravar(c, "Requerimento",
                                                        "num_requerimento = ? AND data_ref_requerimento = ?", chave,
                                                        ConexaoRequerimento().ownDb());
    if (pedido.isEmpty())
        return {};
    if (pedido.front().integer("situacao") == 7)
        return linhaJaCancelado(k);
    // The order under its hold, still open: one executed, not executed or
    // cancelled since the grid was loaded is left as it is.
    const estados::ChaveOS chaveOS{numOS.toInt(), linha.ordem.trimmed().mid(7, 4).toInt(),
                                   estados::ChaveReq{k.num, k.ref}};
    // Declared outside the try because the supervision check below must use the row as read under
    // the lock.
    db::Row ordem;
    try {
        ordem = estados::seguraOS(c, chaveOS, estados::AcaoOS::Cancelar);
    } catch (const estados::EstadoMudou &e) {
        return deixada(linhaOSNaoCancelada(numOS, e.agora()));
    }
    // An order under supervision is not moved here: both branches return before moveOS, and differ
    // only in the text, chosen by whether a supervision row in state 2 exists.
    if (ordem.text("supervisao").trimmed() == "S") {
        const db::Row &s = ordem;
        const QString numero = zeros(s.integer("num_os"), 6) + "." + s.text("ano_os") + "-" + s.text("dv_os");
        const bool decidida = c.scalar("SELECT 1 FROM " + os + " o JOIN " + tabReq(c, "OS_SUPERVISAO") +
                                           " s ON s.num_os = o.num_os AND s.ano_os = o.ano_os" + daLinha +
                                           " AND s.situacao = 2 LIMIT 1",
                                       daOS)
                                  .isValid();
        if (!decidida)
            return u("ATENÇÃO!\rO requerimento solicitado para cancelamento, possui O.S de número ") + numero +
                   u(" e está em processo de SUPERVISÃO. Para cancelar esse requerimento é necessário concluir a "
                     "supervisão, em caso de dúvidas, entre em contato com o supervisor de O.S\r\rEm caso de "
                     "dúvidas, entre em contato com o suporte técnico.");
        return u("O requerimento solicitado para cancelamento, possui O.S de número ") + numero +
               u(" e está em processo de SUPERVISÃO DE O.S, caso o cancelamento do requerimento seja realizado as "
                 "informações de supervisão para esta O.S serão excluídas.\r\r");
    }
    estados::moveOS(c, chaveOS, estados::AcaoOS::Cancelar, {{"supervisao", "N"}});
    // The old note comes from the read made under the lock, so a note another workstation saved
    // just before is kept and extended, not overwritten.
    const QString nota = pedido.front().text("observacao") + " CANCELOU OS NUM." + numOS + " MOTIVO: " + motivo;
    c.exec("UPDATE " + tabReq(c, "Requerimento") +
               " SET observacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
           db::Binds{nota} + chave);
    auditaCanc(c, numOS, k);
    t.commit();
    return linhaOSCanc(numOS);
}

// Two answers are needed before anything happens, the yes and the typed word. The controls
// disabled at the start are enabled again on the single exit, whichever answer was given.
void FrmTelaMonitoramento::cmdCancelarOS_Click()
{
    AtivarObjetos(false);
    if (caixa::MsgBox(u("Atenção...!\r\rEsta rotina irá cancelar as O.S's selecionadas.\r\rDeseja prosseguir?"),
                      caixa::SimNao + caixa::Exclamacao - caixa::Pergunta, kTituloCanc) == caixa::Yes) {
        const QString palavra = caixa::InputBox("Digite CONFIRMADO para prosseguir:",
                                                u("Confirmação do cancelamento da conta"), "");
        if (palavra.trimmed().toUpper() != "CONFIRMADO") {
            caixa::MsgBox(u("Valor inválido...!"), caixa::Critico, "Controle de dados");
        } else {
            // The rows confirmed now are the ones a later release cancels.
            linhasCancelar_.emplace();
            // The data row count is part of the condition because an empty grid may still hold
            // rows that are not data.
            for (int r = kPrimeiraLinha; r < modeloGrade->rowCount() && modeloGrade->linhasDados() > 0; ++r)
                if (modeloGrade->celula(r, 0) == "x")
                    linhasCancelar_->push_back({modeloGrade->celula(r, 11), modeloGrade->celula(r, 5)});
            // Any value but "S" cancels at once. With "S" the confirmed rows stay in
            // `linhasCancelar_` until the authorisation leads to subCancelaReqOS, so marks changed
            // meanwhile do not matter.
            if (LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 11).trimmed() != "S")
                subCancelaReqOS();
            else
                pedeAutorizacao("FrmTelaAtendimento");
        }
    }
    AtivarObjetos(true);
}

void FrmTelaMonitoramento::subCancelaReqOS()
{
    // Released later by an administrator: the rows confirmed then.
    QList<LinhaCancelamento> linhas;
    if (linhasCancelar_) {
        linhas = *linhasCancelar_;
    } else {
        for (int r = kPrimeiraLinha; r < modeloGrade->rowCount() && modeloGrade->linhasDados() > 0; ++r)
            if (modeloGrade->celula(r, 0) == "x")
                linhas.push_back({modeloGrade->celula(r, 11), modeloGrade->celula(r, 5)});
    }
    // Forgotten before the reason is asked, so giving up at the prompt leaves no old rows for a
    // later run to cancel.
    linhasCancelar_.reset();
    const QString motivo = caixa::InputBox("Informe o motivo:", "Cancelar OS/Requerimento").trimmed().toUpper();
    if (motivo.isEmpty()) {
        caixa::MsgBox(u("Motivo não informado!"), caixa::Informacao, kTituloCanc);
        return;
    }
    db::Connection &cr = *estado().Conexao_Requerimento;
    Protecao p;
    QString resumo;
    int deixadas = 0;
    for (const LinhaCancelamento &l : linhas) {
        QString texto;
        bool mudou = false;
        // When `p` answers false the remaining rows are not attempted, but the lines of those
        // already done still reach the summary.
        if (!p([&] { texto = CancelaLinhaPainel(cr, l, motivo, &mudou); }))
            break;
        resumo += texto;
        deixadas += mudou ? 1 : 0;
    }
    if (deixadas > 0)
        resumo += u("O.S's alteradas em outra estação depois da carga, não canceladas: ") + QString::number(deixadas) +
                  ". \r\n";
    if (!resumo.isEmpty())
        caixa::MsgBox(resumo, caixa::Informacao);
    // Reloaded even after an early stop, since rows handled before it may already be cancelled.
    CmdAtualizar_Click();
}

} // namespace rq::painel
