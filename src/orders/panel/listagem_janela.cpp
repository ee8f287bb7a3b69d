// The panel's listing button: what the tab shown lists, the header and the
// printer question.

#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/listagem_painel.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq::painel {

namespace {

const char *const kTituloListagem = "Controle de Dados";

// A cell that was never given an item has a null pointer in QTableWidget; it reads as empty text,
// so the blank tests below need no separate check.
QString celulaListagem(const QTableWidget *g, int linha, int coluna)
{
    const QTableWidgetItem *i = g->item(linha, coluna);
    return i ? i->text() : QString();
}

// Keeps the whole item text, not just its code, because the listing header prints these choices as
// they appear.
QStringList selecionadosListagem(const QListWidget *l)
{
    QStringList s;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            s << l->item(i)->text();
    return s;
}

// Text made only of spaces counts as empty; other text is returned untrimmed.
QString ouTraco(const QString &t) { return t.trimmed().isEmpty() ? QString("-") : t; }

} // namespace

// Collects the rows of the tab shown, writes them to the work table, asks for the destination and
// then prints from that table. The destination and file name have to be read before Reset, since
// they are put back only just before printing. Each early return leaves without the closing
// message.
void FrmTelaMonitoramento::cmdImprimirListagem_Click()
{
    // A file destination set by the caller (PDF output) survives the reset.
    const int destinoAntes = RptPrint.Destination();
    const QString arquivo = RptPrint.PrintFileName();
    RptPrint.Reset();
    const auto nada = [] { caixa::MsgBox("Nenhum registro a ser impresso!", caixa::Informacao, kTituloListagem); };
    const int aba = Tabela->currentIndex();
    QVector<LinhaListagem> linhas;
    QString cabecalho;
    FiltrosListagem f;
    f.dataInicial = MskCalendarioDtinicial->text();
    f.dataFinal = MskCalendarioDtfinal->text();
    f.somenteMonitoradas = OptSomenteOSmonitoradas->isChecked();
    f.grupos = selecionadosListagem(LstOrigem_OS);
    f.subgrupos = selecionadosListagem(LstSubOrigem_OS);
    if (ChkPorGrupoBairro->isChecked() && CmbGrupoOSBairro->currentIndex() >= 0)
        f.grupoBairro = CmbGrupoOSBairro->currentText();
    // The main grid counts as empty when column 8 of its first data row is blank.
    if (aba == 0) {
        if (modeloGrade->celula(kPrimeiraLinha, 8).trimmed().isEmpty())
            return nada();
        // The state text follows the row's colour, the first legend box of that colour.
        const EstadoLinha ordem[] = {EstadoLinha::AguardandoPagto, EstadoLinha::AguardandoGeracaoOS,
                                     EstadoLinha::Liberada,        EstadoLinha::ForaPrazo,
                                     EstadoLinha::Indeferida,      EstadoLinha::Agendada,
                                     EstadoLinha::Prorrogada,      EstadoLinha::EmArquivo};
        // Paired by position with `ordem`, and the loop below indexes both up to kEstados, so a
        // new state needs an entry in the same place in each. The sequence also matters when two
        // states share a colour: the text of the earlier one is used for both.
        const char *const textos[] = {"Aguardando pgto/liberação", "Aguardando geração da OS", "OS Liberadas",
                                      "OS fora do prazo",          "OS indeferida",            "Agendada(s)",
                                      "Prorrogada(s)",             "Arq OS"};
        for (int r = kPrimeiraLinha; r < modeloGrade->rowCount(); ++r) {
            // The colour is asked of the model for column 5. A row with no background colour, or
            // one that matches no legend entry, is listed with an empty state text.
            const QVariant cor = modeloGrade->data(modeloGrade->index(r, 5), Qt::BackgroundRole);
            QString estadoTexto;
            for (int k = 0; k < kEstados && cor.isValid(); ++k)
                if (CorVB(cfg.legenda[int(ordem[k])]) == cor.value<QColor>()) {
                    estadoTexto = u(textos[k]);
                    break;
                }
            auto cel = [&](int c) { return modeloGrade->celula(r, c); };
            // The keys are column names of the work table, and the grid row number goes along as
            // the line's index. `campo02` comes from column 20 with the collector active and from
            // column 17 without it.
            linhas << LinhaListagem{r,
                                    {{"campo01", estadoTexto},
                                     {"campo02", cel(cfg.vColetorAtivo ? 20 : 17)},
                                     {"campo03", ouTraco(cel(5))},
                                     {"campo04", cel(10)},
                                     {"campo05", cel(11)},
                                     {"campo06", cel(6)},
                                     {"campo07", cel(7)},
                                     {"campo08", cel(8)},
                                     {"campo09", cel(9)},
                                     {"campo10", cel(17)},
                                     {"memo01", cel(12)},
                                     {"memo02", cel(18)},
                                     {"memo03", cel(19)}}};
        }
        // These four filters appear only in the full header, requested by the `true` below.
        f.emExecucao = chkSomenteEmExecucao->isChecked();
        f.agendadas = chkOSAgendadas->isChecked();
        f.prorrogadas = chkOSProrrogadas->isChecked();
        f.vistorias = chkSomenteVistorias->isChecked();
        cabecalho = CabecalhoListagem(f, true);
    } else if (aba == 1) {
        if (celulaListagem(GridProg, kPrimeiraLinha, 8).trimmed().isEmpty())
            return nada();
        for (int r = kPrimeiraLinha; r < GridProg->rowCount(); ++r) {
            auto cel = [&](int c) { return celulaListagem(GridProg, r, c); };
            // Rows with a blank column 0 are left out, but the others keep their grid row number:
            // if row 3 is skipped, rows 2 and 4 are still stored as 2 and 4.
            if (cel(0).trimmed().isEmpty())
                continue;
            // The keys not given here, such as `campo02` and `memo01`, are stored as empty text by
            // GravaListagem.
            linhas << LinhaListagem{r,
                                    {{"campo01", "OS Programadas"},
                                     {"campo03", ouTraco(cel(6))},
                                     {"campo06", cel(8)},
                                     {"campo07", cel(7)},
                                     {"campo08", cel(9)},
                                     {"campo09", cel(0)},
                                     {"memo03", cel(1)}}};
        }
        cabecalho = "OS Programadas";
    } else if (aba == 2) {
        // This grid is read from row 1, not from kPrimeiraLinha.
        if (celulaListagem(GridEquipeOS, 1, 3).trimmed().isEmpty())
            return nada();
        for (int r = 1; r < GridEquipeOS->rowCount(); ++r) {
            auto cel = [&](int c) { return celulaListagem(GridEquipeOS, r, c); };
            if (cel(0).trimmed().isEmpty())
                continue;
            linhas << LinhaListagem{
                r, {{"campo01", cel(0)}, {"campo02", cel(6)}, {"campo03", cel(3)}, {"campo05", cel(4)}, {"campo06", cel(5)}}};
        }
        // The first test looks at column 3 and the loop at column 0, so the grid can pass the
        // first and still yield no line; without this check an empty listing would go on to the
        // printer question.
        if (linhas.isEmpty())
            return nada();
        cabecalho = CabecalhoListagem(f, false);
    } else {
        // Reached for any other tab index, including the -1 Qt gives when no tab is current.
        return nada();
    }

    Protecao p;
    {
        // The inner block ends the hourglass before the question box opens. A failed write returns
        // from here, so the clerk is not asked about a listing that was not stored.
        const Ampulheta ampulheta;
        if (!p([&] { GravaListagem(*estado().Conexao_Requerimento, vTabelaTemporaria, linhas); }))
            return;
    }
    const int resposta = caixa::MsgBox(u("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                       caixa::Pergunta + 3, u("Controle de Impressão"));
    // Cancelling leaves the rows in the work table; the next GravaListagem on it deletes them
    // first.
    if (resposta == caixa::Cancel)
        return;
    // Setup and printing share one guard, so the closing message appears only when both went
    // through.
    if (!p([&] {
            ConfiguraListagemPainel(RptPrint, vTabelaTemporaria, aba == 2, cfg.vColetorAtivo, cabecalho);
            // With a file destination set beforehand, Yes and No give the same result and only
            // Cancel makes a difference. Otherwise Yes goes to the printer and No opens the report
            // in a window.
            if (destinoAntes == rpt::Relatorio::Arquivo) {
                RptPrint.setDestination(rpt::Relatorio::Arquivo);
                RptPrint.setPrintFileName(arquivo);
            } else {
                RptPrint.setDestination(resposta == caixa::Yes ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
            }
            const Ampulheta imprimindo;
            RptPrint.PrintReport();
        }))
        return;
    caixa::MsgBox(u("Término da impressão!"), caixa::Informacao, kTituloListagem);
}

} // namespace rq::painel
