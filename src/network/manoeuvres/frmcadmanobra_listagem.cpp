/*
 * Collects the listing's filters from the boxes and turns a click on Imprimir into a printed
 * report. The click runs a fixed order: check the boxes, build one filter, count, ask for the
 * destination, then lock, fill, print and release. A round that fails may be repeated from the
 * lock on. The steps share trava_, which BloqTemporarioReq6 sets and drops and the fill receives.
 * Errors are gathered in ErrosAdiados and told once the lock is gone.
 */
#include "network/manoeuvres/frmcadmanobra_listagem.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "network/manoeuvres/painel_locais.h"
#include "platform/db/reserva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace rq::manobras {

namespace {

const QString kJanelaListagem = "FrmCadManobra_Listagem";
// Goes null by itself when the window is destroyed, so aberta() gives null after a close rather
// than a dangling pointer.
QPointer<FrmCadManobra_Listagem> gListagem;

QString tlL(const char *t) { return QString::fromUtf8(t); }
const QString kTituloL = tlL("Cadastro de manobra - Listagem");

// The name must match the one the checks in listagem_manobras.cpp give back, since
// Valida_FiltrosListagem finds the box by it. The mask leaves its slashes in text() even when
// nothing is typed, so isEmpty() can't tell an empty box.
QLineEdit *caixaDataL(const char *nome)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    e->setInputMask("99/99/9999");
    return e;
}

QCheckBox *marcaL(const char *nome, const char *texto)
{
    auto *c = new QCheckBox(tlL(texto));
    c->setObjectName(nome);
    return c;
}

} // namespace

FrmCadManobra_Listagem *FrmCadManobra_Listagem::aberta() { return gListagem; }

FrmCadManobra_Listagem *FrmCadManobra_Listagem::Abre()
{
    auto *f = janelaMantida<FrmCadManobra_Listagem>(kJanelaListagem, [] { return new FrmCadManobra_Listagem; });
    gListagem = f;
    QWidget *quadro = mostraJanela(f);
    // Centred across, a third of the free height above it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(quadro); sub && sub->mdiArea()) {
        // In an area of 1200 x 900 a window of 720 x 560 leaves 480 x 340 and goes to 240, 113. A
        // window larger than the area gives a negative difference, which qMax turns into 0 so that
        // the title bar stays in view.
        const QSize livre = sub->mdiArea()->viewport()->size() - sub->size();
        sub->move(qMax(0, livre.width() / 2), qMax(0, livre.height() / 3));
    }
    return f;
}

// Defined here, where reserva.h is included, because destroying trava_ needs the complete
// db::Reserva.
FrmCadManobra_Listagem::~FrmCadManobra_Listagem() = default;

FrmCadManobra_Listagem::FrmCadManobra_Listagem()
{
    setObjectName(kJanelaListagem);
    setWindowTitle(kTituloL);
    setAttribute(Qt::WA_DeleteOnClose);

    chkPorDataPrevisto = marcaL("chkPorDataPrevisto", "Por data prevista:");
    chkPorDataExec = marcaL("chkPorDataExec", "Por data execução:");
    chkPorSituacao = marcaL("chkPorSituacao", "Por situação:");
    MskDataInicial = caixaDataL("MskDataInicial");
    MskDataFinal = caixaDataL("MskDataFinal");
    mskDataInicialExec = caixaDataL("mskDataInicialExec");
    mskDataFinalExec = caixaDataL("mskDataFinalExec");
    cmbSituacao = new QComboBox;
    cmbSituacao->setObjectName("cmbSituacao");
    cmbSituacao->addItems(Situacoes());
    // addItems selects the first entry of an empty combo; -1 undoes that, so marking the situation
    // without choosing one is refused instead of printing the first.
    cmbSituacao->setCurrentIndex(-1);
    locais = new PainelLocais;
    locais->limpaBuscaNoEsc = true;
    cmdImprimir = new QPushButton(tlL("Imprimir"));
    cmdImprimir->setObjectName("cmdImprimir");
    cmdSair = new QPushButton(tlL("Sair"));
    cmdSair->setObjectName("cmdSair");

    auto *g = new QGridLayout;
    auto par = [&](int l, QCheckBox *c, QLineEdit *a, QLineEdit *b) {
        g->addWidget(c, l, 0);
        g->addWidget(a, l, 1);
        g->addWidget(new QLabel(tlL("à")), l, 2);
        g->addWidget(b, l, 3);
    };
    par(0, chkPorDataPrevisto, MskDataInicial, MskDataFinal);
    par(1, chkPorDataExec, mskDataInicialExec, mskDataFinalExec);
    g->addWidget(chkPorSituacao, 2, 0);
    g->addWidget(cmbSituacao, 2, 1, 1, 3);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdImprimir);
    botoes->addWidget(cmdSair);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(locais, 1);
    v->addLayout(botoes);
    resize(720, 560);

    ProgressBar1 = new QProgressDialog(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setWindowTitle(kTituloL);
    ProgressBar1->setLabelText(tlL("Preenchendo a listagem..."));
    ProgressBar1->setCancelButton(nullptr);
    // Blocks input to this window while the dialog shows, so the events that mostraProgresso lets
    // through can't bring a second click on Imprimir in the middle of a fill.
    ProgressBar1->setWindowModality(Qt::WindowModal);
    ProgressBar1->setMinimumDuration(0);
    ProgressBar1->setAutoClose(false);
    ProgressBar1->setAutoReset(false);
    // Stops the timer QProgressDialog starts for itself, which would otherwise show the dialog
    // before any run.
    ProgressBar1->reset();
    ProgressBar1->hide();

    connect(cmdImprimir, &QPushButton::clicked, this, &FrmCadManobra_Listagem::CmdImprimir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmCadManobra_Listagem::cmdSair_Click);
    connect(chkPorDataPrevisto, &QCheckBox::clicked, this, &FrmCadManobra_Listagem::chkPorDataPrevisto_Click);
    connect(chkPorDataExec, &QCheckBox::clicked, this, &FrmCadManobra_Listagem::chkPorDataExec_Click);
    connect(chkPorSituacao, &QCheckBox::clicked, this, &FrmCadManobra_Listagem::chkPorSituacao_Click);
    Form_Load();
}

void FrmCadManobra_Listagem::Form_Load()
{
    // Level QUADRA, level panel hidden, the lists filled; the zone and route
    // tabs stay hidden (the panel does it).
    locais->inicia();
}

// Unmarking empties the dates; marking leaves them to be typed. Dates typed beside an unmarked box
// are neither checked nor used in the filter.
void FrmCadManobra_Listagem::chkPorDataPrevisto_Click()
{
    if (!chkPorDataPrevisto->isChecked()) {
        MskDataInicial->clear();
        MskDataFinal->clear();
    }
}

void FrmCadManobra_Listagem::chkPorDataExec_Click()
{
    if (!chkPorDataExec->isChecked()) {
        mskDataInicialExec->clear();
        mskDataFinalExec->clear();
    }
}

void FrmCadManobra_Listagem::chkPorSituacao_Click()
{
    if (!chkPorSituacao->isChecked())
        cmbSituacao->setCurrentIndex(-1);
}

FiltrosListagem FrmCadManobra_Listagem::filtros() const
{
    FiltrosListagem f;
    f.porPrevisto = chkPorDataPrevisto->isChecked();
    f.previstoInicial = MskDataInicial->text();
    f.previstoFinal = MskDataFinal->text();
    f.porExecucao = chkPorDataExec->isChecked();
    f.execInicial = mskDataInicialExec->text();
    f.execFinal = mskDataFinalExec->text();
    f.porSituacao = chkPorSituacao->isChecked();
    f.situacao = cmbSituacao->currentIndex() < 0 ? QString() : cmbSituacao->currentText();
    f.locais = locais->selecionados();
    f.tipoRotaLeit = locais->tipoRotaLeit();
    f.nivel = locais->nivel();
    return f;
}

bool FrmCadManobra_Listagem::Valida_FiltrosListagem()
{
    // The manobras:: is needed: inside the class the plain name means this method.
    const std::optional<Recusa> r = manobras::Valida_FiltrosListagem(filtros());
    if (!r)
        return true;
    caixa::MsgBox(r->mensagem, caixa::Critico, tlL("Controle de Dados"));
    auto *caixa = r->caixa.isEmpty() ? nullptr : findChild<QLineEdit *>(r->caixa);
    if (caixa && r->limpa)
        caixa->clear();
    // A second box is named when the initial date is after the final one: both are emptied and the
    // focus goes to the initial.
    if (auto *outra = r->tambem.isEmpty() ? nullptr : findChild<QLineEdit *>(r->tambem))
        outra->clear();
    if (caixa)
        caixa->setFocus();
    return false;
}

bool FrmCadManobra_Listagem::BloqTemporarioReq6(bool bloquear)
{
    if (!bloquear) {
        try {
            trava_.reset();
        } catch (...) {
            // A lease left behind expires by itself.
        }
        return true;
    }
    // Gives up a lease still held before asking for the next. If SeguraTabelaTrabalho throws,
    // trava_ stays null.
    trava_.reset();
    Protecao p;
    return p([&] { trava_ = SeguraTabelaTrabalho(*estado().Conexao_Requerimento, "CTRL_TemporarioReq6"); });
}

void FrmCadManobra_Listagem::mostraProgresso(int feitos, int total)
{
    ProgressBar1->setMaximum(total);
    if (!ProgressBar1->isVisible())
        ProgressBar1->show();
    ProgressBar1->setValue(feitos);
    // The percentage in ten-thousandths: 1000 of 3000 gives 333333, that is 33.3333, shown with
    // two places. The qint64 comes before the product, which passes the limit of int from 2148
    // rows on. total can't be zero here, since the fill reports only from inside its loop.
    const db::Dinheiro perc = db::Dinheiro::deDecimos4(qint64(feitos) * 1000000 / total);
    setWindowTitle(kTituloL + tlL(" [Impressão ") + FormataNumero(perc, 2, true) + "%]");
    QCoreApplication::processEvents();
}

// Ask first, lock after: the printer question comes before the work table's
// lock, and every box of the run (a failure, "Término da impressão") after
// its release, so no box waits on the clerk while another workstation's run
// would be refused.
void FrmCadManobra_Listagem::CmdImprimir_Click()
{
    if (!Valida_FiltrosListagem())
        return;
    // Built once, so the count, the fill and the audit row speak of the same filter whatever the
    // boxes hold later.
    const FiltroListagem f = Monta_FiltroListagem(filtros());
    int linhas = 0;
    {
        Ampulheta ampulheta;
        Protecao p;
        if (!p([&] { linhas = ContaListagem(*estado().Conexao_Requerimento, f); }))
            return;
    }
    const auto nenhum = [] {
        caixa::MsgBox(tlL("Nenhum registro a ser impresso."), caixa::Informacao, tlL("Controle de Dados"));
    };
    if (linhas == 0)
        return nenhum();
    caixa::Beep();
    caixa::Beep();
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    int resposta = 0, contador = 0;
    for (;;) {
        // New in each round and declared outside the inner block, so it outlives the lock and can
        // tell the errors after the release. resposta and contador stay outside the loop to carry
        // over from round to round.
        ErrosAdiados adiados;
        bool ok = false, impresso = false;
        {
            Ampulheta ampulheta;
            Protecao p;
            // Without the lock the && skips the fill, ok stays false and nothing is printed. The
            // fill's own count replaces the earlier one.
            ok = BloqTemporarioReq6(true) && p([&] {
                linhas = PreencheListagem(*estado().Conexao_Requerimento, f, trava_.get(),
                                          [this](int feitos, int total) { mostraProgresso(feitos, total); });
            });
            // Reached after a failed fill too, so neither the dialog nor the percentage in the
            // title stays behind.
            ProgressBar1->hide();
            ProgressBar1->reset();
            setWindowTitle(kTituloL);
            impresso = ok && linhas > 0 && Imprime_ListagemManobras(f.descricao, destino);
            BloqTemporarioReq6(false);
        }
        // True repeats the whole round, lock and fill included, since the work table was given up
        // above.
        if (adiados.relata(resposta, contador))
            continue;
        if (impresso) {
            caixa::Beep();
            caixa::MsgBox(tlL("Término da impressão"), caixa::Informacao, tlL("Controle de Impressão"));
        } else if (ok && linhas == 0) {
            nenhum(); // the manoeuvres counted went meanwhile
        }
        return;
    }
}

bool FrmCadManobra_Listagem::Imprime_ListagemManobras(const QString &descricao, int destino)
{
    Ampulheta ampulheta;
    Protecao p;
    if (!p([&] {
            // Comes before setDestination because it calls Reset() on the same report object.
            ConfiguraImpressaoListagem(RptPrint, estado().DirExe_Requerimento);
            RptPrint.setDestination(destino);
            RptPrint.PrintReport();
        }))
        return false;
    return p([&] { AuditaListagem(*estado().Conexao_Requerimento, descricao, autor()); });
}

// The operator is the first ten characters of DadosOperador, trimmed after the cut.
Autor FrmCadManobra_Listagem::autor() const
{
    return {estado().DadosOperador.left(10).trimmed(), QCoreApplication::applicationName(), objectName()};
}

void FrmCadManobra_Listagem::cmdSair_Click()
{
    // Closing the frame closes the widget inside it as well, so closeEvent runs on either path.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmCadManobra_Listagem::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    caixa::Beep();
    BloqTemporarioReq6(false);
    QWidget::closeEvent(e);
}

} // namespace rq::manobras
