// Tab 12: receiving the collector batches of the field teams. The list shows
// the open batches as fixed lines that the tab reads back by position; a
// team with several open batches chooses one in Frame_4 before the
// reception runs. The reception (by file or web API) is the returns
// module's; this tab hands it the team, the batch chosen and how to apply
// a batch with this window.

#include "orders/closing/frmos_baixa.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/externos.h"
#include "common/utf8.h"
#include "orders/returns/frmencerraloteos.h"
#include "orders/returns/frmos_baixa_reqremoto.h"
#include "orders/returns/frmos_recebearqmanual.h"
#include "orders/returns/importacao.h"
#include "orders/returns/recepcao_retorno.h"
#include "platform/db/banco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace rq {

namespace {

// Position of the collector tab inside Tabela. cmdManual_Click compares it with Tabela's current
// index, so it has to follow if the tabs are reordered.
constexpr int kAbaColetor = 12;

} // namespace

// The number bound to a cmdManual button is the case that cmdManual_Click runs for it. The row and
// index signals fire on changes made by code as well as by the user, so clearing the list or
// moving the combo also runs these handlers.
void FrmOS_Baixa::ligaColetor()
{
    Label7->aoDuploClique = [this] { Label7_DblClick(); };
    connect(lstArquivosOS, &QListWidget::currentRowChanged, this, [this] { lstArquivosOS_Click(); });
    connect(lstArquivosOS, &QListWidget::itemDoubleClicked, this, [this] { cmdManual_Click(2); });
    connect(cmbEquipe, &QComboBox::currentIndexChanged, this, [this] { cmbEquipe_Click(); });
    connect(CmdRecebeGrade, &QPushButton::clicked, this, &FrmOS_Baixa::CmdRecebeGrade_Click);
    const std::pair<QPushButton *, int> manuais[] = {{cmdManual_0, 0}, {cmdManual_2, 2}, {cmdManual_3, 3}};
    for (const auto &[b, i] : manuais) {
        const int indice = i;
        connect(b, &QPushButton::clicked, this, [this, indice] { cmdManual_Click(indice); });
    }
    ganchos.CarregaArquivosOS_List = [this] { CarregaArquivosOS_List(); };
}

// The team code is read from the first three characters of the combo's text: "012 Norte" gives
// "012", then 12. An empty or non-numeric text gives 0, which CmdRecebeGrade_Click refuses.
qint32 FrmOS_Baixa::equipeEscolhida() const { return cmbEquipe->currentText().left(3).trimmed().toInt(); }

void FrmOS_Baixa::CarregaArquivosOS_List()
{
    // Clearing drops the current row; lstArquivosOS_Click then finds no item and returns, so the
    // counters stay as they were.
    lstArquivosOS->clear();
    qint32 semEquipe = 0;
    for (const retorno::LoteAberto &l : retorno::LotesAbertos(*estado().Conexao_Requerimento, &semEquipe))
        lstArquivosOS->addItem(retorno::LinhaLoteArquivo(l));
    // LotesAbertos reports through this variable a team code it could not find; 0 means none. The
    // lines are already listed by then, but reception from this tab is blocked.
    if (semEquipe) {
        caixa::MsgBox(u("Código da equipe ") + QString::number(semEquipe) +
                          u(" não encontrado! Entre em contato com o suporte técnico."),
                      caixa::Critico, "Controle de dados");
        CmdRecebeGrade->setEnabled(false);
    }
}

// Without a value the four boxes keep what they show; they are not zeroed.
void FrmOS_Baixa::mostraContadores(const std::optional<retorno::ContadoresLote> &k)
{
    if (!k)
        return;
    txt_osExe->setText(QString::number(k->executadas));
    txt_osCanc->setText(QString::number(k->canceladas));
    Txt_OsEmExec->setText(QString::number(k->emExecucao));
    txt_osNaoExe->setText(QString::number(k->naoBaixadas));
}

// Shows the counters of the clicked batch, then moves the team combo to that batch's team. If the
// combo has no such team it stays where it was, and the counters are already those of the line.
void FrmOS_Baixa::lstArquivosOS_Click()
{
    const QListWidgetItem *item = lstArquivosOS->currentItem();
    if (!item)
        return;
    const qint32 equipe = retorno::EquipeDaLinha(item->text()).toInt();
    mostraContadores(retorno::ContadoresDaEquipe(*estado().Conexao_Requerimento, equipe,
                                                 retorno::LoteDaLinha(item->text()).toInt()));
    // The flag must be set before the combo moves: cmbEquipe_Click runs inside setCurrentIndex
    // and, seeing it, counts the line's batch instead of asking for the team without a batch.
    vCarregandoLote = true;
    for (int i = 0; i < cmbEquipe->count(); ++i)
        if (cmbEquipe->itemText(i).left(3).trimmed().toInt() == equipe) {
            // Setting the index a combo already has emits no signal, so the handler is called by
            // hand. This happens when two batches of the same team are clicked one after the
            // other.
            if (cmbEquipe->currentIndex() == i)
                cmbEquipe_Click();
            else
                cmbEquipe->setCurrentIndex(i);
            break;
        }
    vCarregandoLote = false;
}

// An empty text leaves everything as it is, which keeps the zeros CmdRecebeGrade_Click writes
// before it deselects the team. Any other change empties the batch choice and hides Frame_4, since
// its batches belonged to the previous team.
void FrmOS_Baixa::cmbEquipe_Click()
{
    if (cmbEquipe->currentText().isEmpty())
        return;
    cmbLoteEquipe->clear();
    Frame_4->hide();
    const QListWidgetItem *item = lstArquivosOS->currentItem();
    db::Connection &c = *estado().Conexao_Requerimento;
    if (vCarregandoLote && item)
        mostraContadores(retorno::ContadoresDaEquipe(c, retorno::EquipeDaLinha(item->text()).toInt(),
                                                     retorno::LoteDaLinha(item->text()).toInt()));
    else
        mostraContadores(retorno::ContadoresDaEquipe(c, equipeEscolhida(), std::nullopt));
}

// Returns true when the user has to choose, that is with two or more open batches. With none or
// one it returns false and the reception goes on with no batch number chosen.
bool FrmOS_Baixa::Carrega_LotesEquipe()
{
    cmbLoteEquipe->clear();
    const QVector<retorno::LoteAberto> lotes = retorno::LotesDaEquipe(*estado().Conexao_Requerimento, equipeEscolhida());
    for (const retorno::LoteAberto &l : lotes)
        cmbLoteEquipe->addItem(retorno::LinhaLoteEquipe(l));
    if (lotes.size() < 2)
        return false;
    caixa::MsgBox(u("A equipe selecionada em mais de um arquivo em aberto. Selecione o arquivo que deseja importar"),
                  caixa::Informacao, "Controle de dados");
    return true;
}

// Runs in up to two passes. With several open batches the first pass shows Frame_4 and returns;
// cmdManual_Click(3) then stores the batch, sets vLoteEscolhido and calls this again, and the
// second pass skips the question.
void FrmOS_Baixa::CmdRecebeGrade_Click()
{
    if (!vLoteEscolhido) {
        vNumArqEscolhido.clear();
        if (Carrega_LotesEquipe()) {
            Frame_4->show();
            return;
        }
        Frame_4->hide();
    }
    // Every return below this point has to call it first. A choice left set would make the next
    // press skip the question and reuse the old batch number.
    auto termina = [this] {
        vNumArqEscolhido.clear();
        vLoteEscolhido = false;
    };
    if (equipeEscolhida() <= 0) {
        caixa::MsgBox(u("É necessário informar a equipe!"), caixa::Informacao, u("Controle de importação"));
        termina();
        return;
    }
    const Estado &es = estado();
    // Exactly "WEB", after trimming, selects the web API; any other value, empty included, means
    // reception by file, which also needs Verifica_ConfigOSEletronica to pass.
    const bool web = LeGrava_ControleTelas(false, es.Sistema_Contas, "WEBAPISERQUIA", 3).trimmed() == "WEB";
    if (!web && !Verifica_ConfigOSEletronica()) {
        termina();
        return;
    }
    if (!web && !OptPorOS->isChecked())
        OptPorOS_Click();
    // A request type without work-order supervisor blocks every reception.
    QString semSupervisor;
    Protecao p;
    // A lookup that fails must stop here too: semSupervisor would still be empty and read as if no
    // type lacked a supervisor.
    if (!p([&] { semSupervisor = retorno::TipoSemSupervisor(*es.Conexao_Requerimento); })) {
        termina();
        return;
    }
    if (!semSupervisor.isEmpty()) {
        caixa::MsgBox(u("O requerimento ") + semSupervisor +
                          u(" está sem supervisor!\r\rSelecionar o supervisor em:\rCADASTROS >> TIPO DE REQUERIMENTO >> "
                            "ABA OS III >> SUB-ABA SUPERVISÃO, selecione um Supervisor de Ordem de serviço."),
                      caixa::Informacao, "Controle de dados");
        termina();
        return;
    }
    criaTabelaCritica();
    Ampulheta ampulheta;
    db::Connection &c = *es.Conexao_Requerimento;
    if (web) {
        const retorno::ResultadoRecepcao r = retorno::RecebeLoteWebApi(
            c, equipeEscolhida(), vNumArqEscolhido, [this](const QString &lote, const QString &mes) {
                dataprocarq = mes;
                return retorno::ImportadadosWEBAPI(*this, lote, mes, janelaImportacao());
            });
        // Any other result leaves the list, the counters and the chosen team in place.
        if (r == retorno::ResultadoRecepcao::Importado) {
            CarregaArquivosOS_List();
            // Zeros first, then the team deselected: cmbEquipe_Click returns on the empty text and
            // does not count again.
            for (QLineEdit *e : {txt_osExe, txt_osCanc, Txt_OsEmExec, txt_osNaoExe})
                e->setText("0");
            cmbEquipe->setCurrentIndex(-1);
        }
    } else {
        vBaixaArqManual = false;
        RecebeArqOS();
        CarregaArquivosOS_List();
    }
    termina();
}

// Serves two sources, told apart by vBaixaArqManual: the line marked in the manual window, or this
// tab's team, batch and cable option.
void FrmOS_Baixa::RecebeArqOS()
{
    // Already called by CmdRecebeGrade_Click, so on that route it runs twice; the manual route
    // does not pass there.
    criaTabelaCritica();
    retorno::Recepcao r;
    r.manual = vBaixaArqManual;
    if (r.manual) {
        r.linhaManual = vRecebeManual ? vRecebeManual->LinhaMarcada() : QString();
        r.janela = "FrmOS_RecebeArqManual";
        r.aposImportar = [this] {
            raise();
            activateWindow();
        };
    } else {
        r.equipe = equipeEscolhida();
        // Empty unless the user chose a batch in Frame_4.
        r.numArqEscolhido = vNumArqEscolhido;
        r.cabo = chkEnvioCabo->isChecked();
        r.janela = "FrmOS_Baixa";
    }
    r.importa = [this](const QString &arquivo, const QString &mes) {
        // Set before the import starts, because the import works on this window and may read it.
        dataprocarq = mes;
        return retorno::Importadados(*this, arquivo, mes, janelaImportacao());
    };
    retorno::RecebeArquivoRetorno(*estado().Conexao_Requerimento, r);
    // The end step, also after an import that applied nothing: a flag left
    // set would keep the window's own messages back in the next closing.
    vBaixaArq = false;
    vRetorno.vArquivoRetorno.clear();
    PainelStatus->setText(u("Aguardando...."));
}

// The callbacks capture this window, so it must outlive the import that uses them.
retorno::JanelaImportacao FrmOS_Baixa::janelaImportacao()
{
    retorno::JanelaImportacao j;
    j.status = [this](const QString &t) { PainelStatus->setText(t); };
    j.progresso = [this](int valor, int maximo) {
        PrgBaixaOSArq->setMaximum(maximo);
        PrgBaixaOSArq->setValue(valor);
    };
    j.mostraOS = [this](const QString &chave) { MskNum_OS->setText(chave); };
    j.trazParaFrente = [this] {
        raise();
        activateWindow();
    };
    j.AtualizaContaseConsumo = [this](qint32 num, const QString &ref) { AtualizaContaseConsumo(num, ref); };
    j.Limpar_Variaveis = [this] { Limpar_Variaveis(); };
    // Read once, when the structure is built: -1 for nothing selected, 1 for "SIM", 0 for any
    // other text. A later defineDeferimento moves the combo but not this number.
    j.deferimento = CmbDeferimento->currentIndex() < 0 ? -1 : CmbDeferimento->currentText() == "SIM" ? 1 : 0;
    // A text the combo lacks makes findText return -1, which clears the selection.
    j.defineDeferimento = [this](const QString &texto) { CmbDeferimento->setCurrentIndex(CmbDeferimento->findText(texto)); };
    j.relatorio = &RptReqRemoto();
    return j;
}

void FrmOS_Baixa::cmdManual_Click(int indice)
{
    switch (indice) {
    case 0:
        vRecebeManual = FrmOS_RecebeArqManual::Abre();
        break;
    case 1: {
        // The electronic return's reprint opens the critique report.
        const bool critica = cmdManual_1->text() == u("Reimprime Crítica");
        FrmOS_Baixa_ReqRemoto::Abre(critica, Tabela->currentIndex() == kAbaColetor);
        break;
    }
    case 2:
        if (!lstArquivosOS->currentItem()) {
            caixa::MsgBox(u("Nenhum arquivo selecionado. Verifique!"), caixa::Critico, "Controle de Dados");
        } else {
            // The list may be gone when the batch closes: refilled only while it lives.
            QPointer<FrmOS_Baixa> self(this);
            ::rq::Abre_EncerramentoLote(lstArquivosOS->currentItem()->text(), [self] {
                if (self)
                    self->CarregaArquivosOS_List();
            });
        }
        break;
    case 3:
        if (cmbLoteEquipe->currentText().isEmpty()) {
            caixa::MsgBox(u("Selecione corretamente o arquivo a ser importado!"), caixa::Informacao, "Controle de Dados");
            return;
        }
        vNumArqEscolhido = retorno::LoteDaLinha(cmbLoteEquipe->currentText());
        // Must be set before the call below, or that call would clear the batch number and show
        // Frame_4 again.
        vLoteEscolhido = true;
        Frame_4->hide();
        CmdRecebeGrade_Click();
        break;
    default:
        break;
    }
}

void FrmOS_Baixa::Label7_DblClick() { cmdManual_0->show(); }

} // namespace rq
