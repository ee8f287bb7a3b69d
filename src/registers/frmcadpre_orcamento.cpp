/*
 * Edits the services and materials budgeted in advance for a request type, paired with a
 * connection type when the request type calls for one. The handlers for leaving the type boxes
 * resolve the typed texts to codes and load the stored lines into pre_, while carregadas_ keeps a
 * copy for the save to compare against. Adding and removing both go through Atualiza_Orcamento,
 * which changes pre_ and redraws the list and total from it. Edited lines are saved on Atualizar;
 * entering the request type box or printing drops them. Printing fills a work table and therefore
 * runs under the lease in bloqueio_.
 */
#include "registers/frmcadpre_orcamento.h"
#include "registers/cadastros.h"
#include "registers/controles.h"

#include "requests/common/valores.h"

#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::registers {

namespace {
const QString kJanelaPre = "FrmCadPre_orcamento";
const QString kDadosPre = "Controle de Dados";
} // namespace

FrmCadPre_orcamento::FrmCadPre_orcamento()
{
    setObjectName(kJanelaPre);
    setWindowTitle(QString::fromUtf8(" Cadastro dos pré-orçamentos"));
    // Closing destroys the window, and the destructor then withdraws the callback registered
    // below.
    setAttribute(Qt::WA_DeleteOnClose);
    CmbTipoRequerimento = new QComboBox(this);
    CmbTipoRequerimento->setObjectName("CmbTipoRequerimento");
    CmbTipoRequerimento->setEditable(true);
    // Without this, Enter would add whatever was typed to the list as if it were a registered
    // type.
    CmbTipoRequerimento->setInsertPolicy(QComboBox::NoInsert);
    cmbTipoLigacao = new QComboBox(this);
    cmbTipoLigacao->setObjectName("cmbTipoLigacao");
    cmbTipoLigacao->setEditable(true);
    cmbTipoLigacao->setInsertPolicy(QComboBox::NoInsert);
    // A type is typed to be found among the descriptions.
    limitaPelaColuna(CmbTipoRequerimento, schema::Banco::Requerim, "Tipo_Requerimento", "Descricao",
                     QString::fromUtf8("Tipo de requerimento"));
    limitaPelaColuna(cmbTipoLigacao, schema::Banco::Requerim, "Tipo_ligacao", "descricao", QString::fromUtf8("Tipo de ligação"));
    LstServicos_e_Materiais = new QListWidget(this);
    LstServicos_e_Materiais->setObjectName("LstServicos_e_Materiais");
    LstServicos_e_Materiais->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    PnlValorTotal = new QLabel(this);
    PnlValorTotal->setObjectName("PnlValorTotal");
    PnlValorTotal->setFrameShape(QFrame::Panel);
    PnlValorTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CmdAdicionar = botao(this, "CmdAdicionar", "A&dicionar");
    CmdRemover = botao(this, "CmdRemover", "&Remover");
    CmdAtualizar = botao(this, "CmdAtualizar", "A&tualizar");
    CmdImprimir = botao(this, "CmdImprimir", "I&mprimir");
    CmdFinalizar = botao(this, "CmdFinalizar", "Sai&r");

    auto *grade = new QGridLayout;
    grade->addWidget(new QLabel("Tipo de requerimento:", this), 0, 0);
    grade->addWidget(CmbTipoRequerimento, 0, 1);
    grade->addWidget(new QLabel(QString::fromUtf8("Tipo de ligação:"), this), 1, 0);
    grade->addWidget(cmbTipoLigacao, 1, 1);
    grade->addWidget(LstServicos_e_Materiais, 2, 0, 1, 2);
    grade->addWidget(new QLabel("Valor total:", this), 3, 0);
    grade->addWidget(PnlValorTotal, 3, 1);
    auto *botoes = new QVBoxLayout;
    for (QPushButton *b : {CmdAdicionar, CmdRemover, CmdAtualizar, CmdImprimir, CmdFinalizar})
        botoes->addWidget(b);
    botoes->addStretch();
    auto *corpo = new QHBoxLayout(this);
    corpo->addLayout(grade, 1);
    corpo->addLayout(botoes);
    resize(720, 420);

    connect(CmdAdicionar, &QPushButton::clicked, this, &FrmCadPre_orcamento::CmdAdicionar_Click);
    connect(CmdRemover, &QPushButton::clicked, this, &FrmCadPre_orcamento::CmdRemover_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmCadPre_orcamento::CmdAtualizar_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmCadPre_orcamento::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmCadPre_orcamento::CmdFinalizar_Click);
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this, &FrmCadPre_orcamento::CmdRemover_Click);
    CmbTipoRequerimento->lineEdit()->installEventFilter(this);
    cmbTipoLigacao->lineEdit()->installEventFilter(this);

    // The lambda holds this, so the destructor must replace it before the window is gone. The key
    // 1 is the same vTipo that CmdAdicionar_Click passes to the pop-up.
    requests::registraDestinoValores(1, [this](const QString &m, qint64 codigo, db::Dinheiro qtde) {
        Atualiza_Orcamento(m, codigo, qtde);
    });
    Enche_combo_listas();
    // Mode 0 disables what acts on a loaded budget; until one is loaded only the request type,
    // printing and leaving are available.
    Limpar_Variaveis(0);
}

// The empty function takes the place of the lambda that captured this; otherwise a pop-up still
// open would call into a destroyed window. Fecha_Tab swallows its errors, so nothing it does can
// throw out of the destructor.
FrmCadPre_orcamento::~FrmCadPre_orcamento()
{
    requests::registraDestinoValores(1, {});
    Fecha_Tab();
}

// Each list has its own guarded call, so a failure in the first does not keep the second from
// being tried. The index goes back to -1 because Qt selects the first item when an empty box is
// filled.
void FrmCadPre_orcamento::Enche_combo_listas()
{
    Protecao p;
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    p([&] {
        CmbTipoRequerimento->clear();
        CmbTipoRequerimento->addItems(tiposRequerimentoAtivos(c));
        CmbTipoRequerimento->setCurrentIndex(-1);
    });
    p([&] {
        cmbTipoLigacao->clear();
        cmbTipoLigacao->addItems(tiposLigacaoAtivos(c));
        cmbTipoLigacao->setCurrentIndex(-1);
    });
}

// Empties the budget and its loaded copy together, so that a later save never compares new lines
// with those of another type. Mode 0 also disables the controls; Preenche_Lista passes 1 because
// it enables them itself right after loading.
void FrmCadPre_orcamento::Limpar_Variaveis(int modo)
{
    pre_.limpa();
    carregadas_.clear();
    mostraLista();
    // Has to come after mostraLista, which has just written the total of the empty budget into the
    // label.
    PnlValorTotal->clear();
    if (modo == 0) {
        cmbTipoLigacao->setEnabled(false);
        LstServicos_e_Materiais->setEnabled(false);
        CmdAdicionar->setEnabled(false);
        CmdRemover->setEnabled(false);
        CmdAtualizar->setEnabled(false);
    }
}

// Rebuilds every row from pre_, so the list never holds data of its own. The rebuild also drops
// the current selection, and the user must pick a row again before the next removal.
void FrmCadPre_orcamento::mostraLista()
{
    LstServicos_e_Materiais->clear();
    for (const LinhaPreOrcamento &l : pre_.linhas()) {
        auto *item = new QListWidgetItem(PreOrcamento::texto(l), LstServicos_e_Materiais);
        // CmdRemover_Click finds the line by this code, not by the row number or the displayed
        // text.
        item->setData(Qt::UserRole, l.codigo);
    }
    PnlValorTotal->setText(FormataNumero(pre_.totais().total(), 2, true));
}

// Entering the request type starts over: both types are blanked and the lines on screen are
// dropped, changed or not.
void FrmCadPre_orcamento::CmbTipoRequerimento_GotFocus()
{
    CmbTipoRequerimento->setCurrentIndex(-1);
    CmbTipoRequerimento->setEditText({});
    cmbTipoLigacao->setCurrentIndex(-1);
    cmbTipoLigacao->setEditText({});
    Limpar_Variaveis(0);
}

// Chooses between two ways to load. A type whose tipo is 1 needs a connection type, so focus moves
// there and the loading waits for cmbTipoLigacao_LostFocus; another type loads at once. An empty
// or unknown text returns quietly and loads nothing.
void FrmCadPre_orcamento::CmbTipoRequerimento_LostFocus()
{
    const QString texto = CmbTipoRequerimento->currentText().trimmed();
    if (texto.isEmpty())
        return;
    std::optional<TipoPreOrcamento> t;
    Protecao p;
    if (!p([&] { t = procuraTipoRequerimento(*rq::estado().Conexao_Requerimento, texto); }) || !t)
        return;
    if (t->tipo == 1) {
        cmbTipoLigacao->setEnabled(true);
        cmbTipoLigacao->setFocus();
    } else {
        // Blanked and disabled before loading, because tiposEscolhidos counts the connection type
        // only while its box is enabled.
        cmbTipoLigacao->setCurrentIndex(-1);
        cmbTipoLigacao->setEditText({});
        cmbTipoLigacao->setEnabled(false);
        Preenche_Lista();
    }
}

// Second step for types with tipo 1. A blank connection type loads nothing here, although
// tiposEscolhidos would accept it as code 0.
void FrmCadPre_orcamento::cmbTipoLigacao_LostFocus()
{
    if (!CmbTipoRequerimento->currentText().trimmed().isEmpty() && !cmbTipoLigacao->currentText().trimmed().isEmpty())
        Preenche_Lista();
}

// Used by both loading and saving, so the two resolve the texts by the same rules. A failed query
// returns false without clearing the screen; an unknown type goes through recusa. tipoReq may
// already be written when the connection type is refused, so callers must ignore both values on
// false.
bool FrmCadPre_orcamento::tiposEscolhidos(qint64 &tipoReq, qint64 &tipoLig)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    std::optional<TipoPreOrcamento> t;
    Protecao p;
    if (!p([&] { t = procuraTipoRequerimento(c, CmbTipoRequerimento->currentText()); }))
        return false;
    // Returns false so that a refusal can be reported and returned in a single statement.
    auto recusa = [&](const QString &m) {
        caixa::Beep();
        caixa::MsgBox(m, caixa::Critico, kDadosPre);
        Limpar_Variaveis(0);
        CmbTipoRequerimento->setFocus();
        return false;
    };
    if (!t)
        return recusa(QString::fromUtf8("Tipo de requerimento não encontrado. Verifique...!"));
    tipoReq = t->codigo;
    // Code 0 means no connection type. A request type with code 12 and the second box disabled
    // gives the pair 12 and 0.
    tipoLig = 0;
    if (cmbTipoLigacao->isEnabled() && !cmbTipoLigacao->currentText().trimmed().isEmpty()) {
        std::optional<qint64> l;
        if (!p([&] { l = procuraTipoLigacao(c, cmbTipoLigacao->currentText()); }))
            return false;
        if (!l)
            return recusa(QString::fromUtf8("Tipo de ligação não encontrado. Verifique...!"));
        tipoLig = *l;
    }
    return true;
}

// Feeds the stored lines to pre_ as inclusions, the same operation used for items from the pop-up,
// but calls pre_ directly so that the list is drawn once at the end and not per line.
void FrmCadPre_orcamento::Preenche_Lista()
{
    qint64 tipoReq = 0, tipoLig = 0;
    if (!tiposEscolhidos(tipoReq, tipoLig))
        return;
    // Mode 1 and not 0: mode 0 would disable cmbTipoLigacao, and a later save would then resolve
    // the pair with connection type 0.
    Limpar_Variaveis(1);
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    Protecao p;
    p([&] {
        for (const auto &[codigo, qtde] : lePreOrcamento(c, tipoReq, tipoLig))
            pre_.Atualiza_Orcamento(c, QString::fromUtf8("Inclusão"), codigo, qtde);
    });
    // Copied before the user can edit, so the differences found when saving are the edits made
    // since loading.
    carregadas_ = pre_.linhas();
    mostraLista();
    // The element type is spelled out because the pointers are of different classes and the
    // compiler could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar, CmdRemover, LstServicos_e_Materiais, CmdAtualizar})
        w->setEnabled(true);
    CmdAdicionar->setFocus();
}

// Single entry for edits, from the pop-up callback and from CmdRemover_Click. The list is redrawn
// even when the change fails, so the screen still shows what pre_ holds.
void FrmCadPre_orcamento::Atualiza_Orcamento(const QString &mudanca, qint64 codigo, db::Dinheiro qtde)
{
    Protecao p;
    p([&] { pre_.Atualiza_Orcamento(*rq::estado().Conexao_Requerimento, mudanca, codigo, qtde); });
    mostraLista();
}

void FrmCadPre_orcamento::CmdAdicionar_Click()
{
    // The pop-up hands each item back through Atualiza_Orcamento (vTipo 1).
    executaAcaoValor("FrmAdicionar_Valores", "1");
}

void FrmCadPre_orcamento::CmdRemover_Click()
{
    QListWidgetItem *item = LstServicos_e_Materiais->currentItem();
    // A list can have a current item that is not selected, so both conditions are checked.
    if (!item || !item->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Nenhum serviço ou material a ser removido. Verifique...!"), caixa::Critico,
                      kDadosPre);
        return;
    }
    // Read before the removal, since redrawing the list deletes the item.
    const qint64 codigo = item->data(Qt::UserRole).toLongLong();
    for (const LinhaPreOrcamento &l : pre_.linhas())
        if (l.codigo == codigo) {
            // The line's full quantity is excluded: a line of 3 is sent as an exclusion of 3. The
            // break is needed because the call has changed the lines being walked.
            Atualiza_Orcamento(QString::fromUtf8("Exclusão"), codigo, l.qtde);
            break;
        }
}

// Resolves the types again from the texts, then saves the difference between carregadas_ and pre_.
// Success and plain failure both return to the empty screen; a refusal for a change made elsewhere
// keeps the reloaded lines.
void FrmCadPre_orcamento::CmdAtualizar_Click()
{
    qint64 tipoReq = 0, tipoLig = 0;
    if (!tiposEscolhidos(tipoReq, tipoLig))
        return;
    // Summary passed along with the save. Type A with connection B and a panel showing 10,00 gives
    // "REQ.: A, LIG.: B, VALOR: 10,00"; the LIG part is left out when tipoLig is 0.
    QString texto = "REQ.: " + CmbTipoRequerimento->currentText().trimmed();
    if (tipoLig != 0)
        texto += ", LIG.: " + cmbTipoLigacao->currentText().trimmed();
    texto += ", VALOR: " + PnlValorTotal->text();
    Protecao p;
    bool recusada = false;
    if (!ProtegeCarga(
            p,
            [&] {
                gravaPreOrcamento(*rq::estado().Conexao_Requerimento, tipoReq, tipoLig, carregadas_, pre_.linhas(),
                                  texto, kJanelaPre);
            },
            [&] {
                // Tells this case from the other failures, which would clear the lines just
                // reloaded.
                recusada = true;
                Preenche_Lista();
            },
            kDadosPre)) {
        // Refused as changed elsewhere: the screen shows the stored lines now.
        if (recusada)
            return;
        caixa::MsgBox(QString::fromUtf8("Processo interrompido...!"), caixa::Informacao, kDadosPre);
        Limpar_Variaveis(0);
        CmbTipoRequerimento->setFocus();
        return;
    }
    caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("Atualização realizada com sucesso."), caixa::Informacao, kDadosPre);
    Limpar_Variaveis(0);
    CmbTipoRequerimento->setFocus();
}

// Takes or gives back the print lock. The lease object is created on the first take and reused
// later; false means the lock was not obtained and the caller must not fill the work table.
bool FrmCadPre_orcamento::BloqTemporario(bool toma)
{
    if (!toma) {
        Fecha_Tab();
        return true;
    }
    if (!bloqueio_)
        bloqueio_ = std::make_unique<db::Reserva>(*rq::estado().Conexao_Requerimento);
    Protecao p;
    return p([&] { seguraTemporarioReq2(*bloqueio_); });
}

// Must not throw, because it runs in this window's destructor and in that of the guard in
// CmdImprimir_Click, where an exception could end the program.
void FrmCadPre_orcamento::Fecha_Tab()
{
    try {
        if (bloqueio_)
            bloqueio_->libera();
    } catch (...) {
        // A lease left behind expires by itself.
    }
}

void FrmCadPre_orcamento::CmdImprimir_Click()
{
    CmbTipoRequerimento->setCurrentIndex(-1);
    CmbTipoRequerimento->setEditText({});
    cmbTipoLigacao->setCurrentIndex(-1);
    cmbTipoLigacao->setEditText({});
    Limpar_Variaveis(0);
    // The lock has to be held from the filling of TEMPORARIOREQ2 until the report that reads it
    // has been printed.
    if (!BloqTemporario(true))
        return;
    // The lock is given up on every way out.
    struct Solta {
        FrmCadPre_orcamento *j;
        ~Solta() { j->BloqTemporario(false); }
    } solta{this};
    const rq::Estado &e = rq::estado();
    int linhas = 0;
    Protecao p;
    if (!p([&] { linhas = preencheTemporarioReq2(*e.Conexao_Requerimento); }))
        return;
    if (linhas == 0) {
        caixa::MsgBox(QString::fromUtf8("Nenhum pré-orçamento encontrado...!"), caixa::Critico, kDadosPre);
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    // A negative answer gives up the printing; the guard above still releases the lock.
    if (destino < 0)
        return;
    if (!p([&] {
            RptPrint.Reset();
            RptPrint.setDestination(destino);
            RptPrint.setReportFileName(e.DirExe_Requerimento + "/cadpreorcamento.rpt");
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_REQUERIMENTO"));
            RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
            RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            // Until the empty name below, table indexes refer to this subreport, so its index 0
            // does not replace TIPO_REQUERIMENTO set above.
            RptPrint.setSubreportToChange("vDescTipoLig");
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_LIGACAO"));
            RptPrint.setSubreportToChange({});
            Conecta_Relatorio(RptPrint);
            RptPrint.PrintReport();
        }))
        return;
    // Reached only after the report has printed, so a cancelled or failed run leaves no record of
    // a listing.
    cadastros::auditaListagem(284, " ", kJanelaPre);
}

// Inside an MDI area the surrounding frame is closed, so that it does not stay behind empty.
void FrmCadPre_orcamento::CmdFinalizar_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmCadPre_orcamento::closeEvent(QCloseEvent *e)
{
    // A second close event must neither beep nor release again.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        Fecha_Tab();
    }
    QWidget::closeEvent(e);
}

bool FrmCadPre_orcamento::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening a drop-down or switching to another window is not leaving the field. Without
        // this test, coming back from another program would run the GotFocus handler and wipe the
        // loaded budget.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason) {
            if (o == CmbTipoRequerimento->lineEdit())
                e->type() == QEvent::FocusIn ? CmbTipoRequerimento_GotFocus() : CmbTipoRequerimento_LostFocus();
            else if (o == cmbTipoLigacao->lineEdit() && e->type() == QEvent::FocusOut)
                cmbTipoLigacao_LostFocus();
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::registers
