// The collector tab's actions: cancelling from the team grid by double click
// and the two refreshes of the visits reported from the field.

#include "orders/panel/frmtelamonitoramento.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/externos.h"
#include "common/utf8.h"
#include "orders/collector/monitoramento_coletor.h"

#include <QLabel>
#include <QTableWidget>

namespace rq::painel {

namespace {

// The typed confirmation of a cancellation (a word, not a secret).
const char *const kPalavraCancelamento = "VZBPLHTRMX";

// A cell without an item reads as empty text, so blank separator rows need no items of their own.
QString celulaEquipeOS(const QTableWidget *g, int linha, int coluna)
{
    const QTableWidgetItem *i = g->item(linha, coluna);
    return i ? i->text() : QString();
}

} // namespace

// Cancels one order, or a team's orders, through the collector module, after a question and a
// typed word. The body is a lambda run at once, so each early return inside it still reaches the
// AtivarObjetos(true) below.
void FrmTelaMonitoramento::GridEquipeOS_DblClick(int linha, int coluna)
{
    if (coluna != 2)
        return;
    AtivarObjetos(false);
    const QString titulo = "Controle de dados";
    [&] {
        if (!Verifica_ConfigOSEletronica())
            return;
        const QString equipe = celulaEquipeOS(GridEquipeOS, linha, 0);
        // A row without a team has nothing to cancel; the double click there reloads the grid.
        if (equipe.isEmpty()) {
            Carrega_EquipesOS();
            return;
        }
        int inicio = linha, fim = linha;
        if (caixa::MsgBox(u("Deseja cancelar a execução da a O.S ") + celulaEquipeOS(GridEquipeOS, linha, 3) +
                              " para a equipe " + equipe.trimmed() + "?",
                          caixa::SimNao, titulo) != caixa::Yes) {
            if (caixa::MsgBox(u("Deseja cancelar a execução de TODAS as O.S's para a equipe ") + equipe.trimmed() +
                                  "?",
                              caixa::SimNao, titulo) != caixa::Yes)
                return;
            // From the team's first row (the row after a separator) on.
            while (inicio > 1 && !celulaEquipeOS(GridEquipeOS, inicio - 1, 3).isEmpty())
                --inicio;
            // Just an upper bound: the reading loop stops at the first row without an order. With
            // a separator in row 4 and orders in 5 to 7, a double click on 6 moves inicio to 5 and
            // reads 5, 6 and 7.
            fim = 999;
        }
        const QString palavra = caixa::InputBox(u("Digite VZBPLHTRMX para realizar o cancelamento.") + "\r\n\r\n" +
                                                    u("Tendo dúvidas entre em contato com um de nossos atendentes."),
                                                u("Confirmação"), QString());
        // The typed text is upper-cased, so its case does not matter; an empty answer counts as a
        // refusal.
        if (palavra.toUpper() != kPalavraCancelamento) {
            caixa::MsgBox(u("Falha na CONFIRMAÇÃO, o processo será interrompido!"), caixa::Informacao, titulo);
            return;
        }
        // The orders are read before the grid changes under the loop.
        QStringList ordens;
        for (int r = inicio; r <= fim; ++r) {
            const QString os = r < GridEquipeOS->rowCount() ? celulaEquipeOS(GridEquipeOS, r, 3) : QString();
            if (os.isEmpty())
                break;
            ordens << os;
        }
        for (const QString &os : ordens) {
            bool continua = false;
            Protecao p;
            // Orders go one at a time, each under its own Protecao; the first that fails or
            // returns false ends the run, and those after it are not tried.
            if (!p([&] { continua = coletor::Cancela_OSColetor(os, vColetorOnLine); }) || !continua)
                return;
        }
        Carrega_EquipesOS();
    }();
    AtivarObjetos(true);
}

void FrmTelaMonitoramento::cmdAtualizaMonitoramento_Click()
{
    if (!Verifica_ConfigOSEletronica())
        return;
    ssAtualizacao->setText(u("Recebendo informações On-Line"));
    ssAtualizacao->show();
    AtivarObjetos(false);
    {
        // The inner block ends the Ampulheta before the label is hidden and the controls come
        // back.
        const Ampulheta ampulheta;
        bool recarrega = false;
        Protecao p;
        // recarrega stays false when the call fails before returning, so the grid is reloaded only
        // when the fetch asks for it.
        p([&] { recarrega = coletor::AtualizaMonitoramentoGerenciador(); });
        if (recarrega) {
            ssAtualizacao->setText(u("Atualizando informações On-Line"));
            Carrega_EquipesOS();
        }
    }
    ssAtualizacao->hide();
    AtivarObjetos(true);
}

void FrmTelaMonitoramento::cmdAtualizaMonitoramento_WebApi_Click()
{
    AtivarObjetos(false);
    {
        const Ampulheta ampulheta;
        bool recarrega = false;
        Protecao p;
        p([&] { recarrega = coletor::AtualizaMonitoramentoWebApi(); });
        if (recarrega)
            Carrega_EquipesOS();
    }
    ssAtualizacao->hide();
    AtivarObjetos(true);
}

} // namespace rq::painel
