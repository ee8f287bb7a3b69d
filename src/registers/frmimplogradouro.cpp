/*
 * Drives the street listing window from opening to printed report. Abre shows the one window,
 * places it and ties its life to staying active; Ok then takes the lease on the shared temporary
 * table, fills the table, asks for the destination, prints and gives the lease back, in that
 * order. Closing ends in closeEvent whichever way it starts, and that releases a lease still held.
 * Two flags, ocupado_ and fechando_, keep a loss of focus from closing the window during Ok or a
 * second time.
 */
#include "registers/frmimplogradouro.h"
#include "registers/listagens.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"
#include "search/padrao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace rq::registers {

namespace {

// Override cursors form a stack, so the destructor undoes the one pushed here, on an early return
// or an exception as well.
struct Ampulheta {
    Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
};
} // namespace

FrmImpLogradouro *FrmImpLogradouro::aberta() { return static_cast<FrmImpLogradouro *>(janelaAberta("FrmImpLogradouro")); }

FrmImpLogradouro *FrmImpLogradouro::Abre()
{
    const bool nova = !aberta();
    auto *p = static_cast<FrmImpLogradouro *>(
        janelaMantida("FrmImpLogradouro", [] { return static_cast<QWidget *>(new FrmImpLogradouro); }));
    mostraJanela(p);
    // A window that was already open keeps its place and its connection; connecting again would
    // call Form_Deactivate twice for one click.
    if (!nova)
        return p;
    p->posiciona();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget()))
        // Clicking into another window of the program closes the listing.
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, p, [p, sub](QMdiSubWindow *ativa) {
            // A null ativa means that no subwindow is active, and that alone does not close the
            // listing.
            if (ativa && ativa != sub)
                p->Form_Deactivate();
        });
    return p;
}

FrmImpLogradouro::FrmImpLogradouro()
{
    setObjectName("FrmImpLogradouro");
    setWindowTitle(QString::fromUtf8(" Listagem dos logradouros"));
    setAttribute(Qt::WA_DeleteOnClose);
    Frame = new QGroupBox(" Ordem da listagem ", this);
    Frame->setObjectName("Frame");
    OptAlfabetica = new QRadioButton(QString::fromUtf8("Alfabética"), Frame);
    OptAlfabetica->setObjectName("OptAlfabetica");
    OptNumerica = new QRadioButton(QString::fromUtf8("Numérica"), Frame);
    OptNumerica->setObjectName("OptNumerica");
    OptAlfabetica->setChecked(true);
    auto *f = new QVBoxLayout(Frame);
    f->addWidget(OptAlfabetica);
    f->addWidget(OptNumerica);
    ChkSubDividir = new QCheckBox(" Sub-dividir por bairro", this);
    ChkSubDividir->setObjectName("ChkSubDividir");
    cmdok = new QPushButton("&Ok", this);
    cmdok->setObjectName("cmdok");
    cmdok->setAutoDefault(true);
    cmdsair = new QPushButton("Sai&r", this);
    cmdsair->setObjectName("cmdsair");
    cmdsair->setAutoDefault(true);
    auto *esquerda = new QVBoxLayout;
    esquerda->addWidget(Frame);
    esquerda->addWidget(ChkSubDividir);
    auto *b = new QVBoxLayout;
    b->addWidget(cmdok);
    b->addWidget(cmdsair);
    b->addStretch();
    auto *l = new QHBoxLayout(this);
    l->addLayout(esquerda, 1);
    l->addLayout(b);
    resize(380, 170);
    connect(cmdok, &QPushButton::clicked, this, &FrmImpLogradouro::cmdok_Click);
    connect(cmdsair, &QPushButton::clicked, this, &FrmImpLogradouro::cmdsair_Click);
}

void FrmImpLogradouro::posiciona()
{
    // Centred across, a quarter of the free height above.
    QWidget *moldura = parentWidget() ? parentWidget() : this;
    QSize livre;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && sub->mdiArea())
        livre = sub->mdiArea()->viewport()->size();
    else if (screen())
        livre = screen()->availableSize();
    // With 1000 by 700 free and a frame of 380 by 170, this gives x = 310 and y = 132. A frame
    // larger than the area, or a size left at its initial -1 by -1, gives 0 instead of a negative
    // place.
    moldura->move(qMax(0, (livre.width() - moldura->width()) / 2), qMax(0, (livre.height() - moldura->height()) / 4));
}

bool FrmImpLogradouro::BloqTemporario(bool toma)
{
    Protecao p;
    return p([&] {
        if (!toma) {
            if (bloqueio_)
                bloqueio_->libera();
            return;
        }
        // Made at the first take and kept for later ones, so a release before any take has nothing
        // to do.
        if (!bloqueio_)
            bloqueio_ = std::make_unique<db::Reserva>(*estado().Conexao_Contas);
        seguraTemporario(*bloqueio_);
    });
}

void FrmImpLogradouro::Fecha_Tab()
{
    // Also runs from closeEvent, and an exception must not escape a Qt event handler.
    try {
        if (bloqueio_)
            bloqueio_->libera();
    } catch (...) {
        // A lease left behind expires by itself.
    }
}

void FrmImpLogradouro::cmdok_Click()
{
    if (!OptAlfabetica->isChecked() && !OptNumerica->isChecked())
        return;
    // The destination question takes the activation away from this window; without the flag that
    // would close it halfway through. Fim clears the flag on every way out.
    ocupado_ = true;
    struct Fim {
        bool &f;
        ~Fim() { f = false; }
    } fim{ocupado_};
    if (!BloqTemporario(true))
        return;
    const Estado &e = estado();
    OpcoesLogradouros o;
    o.alfabetica = OptAlfabetica->isChecked();
    o.subdivide = ChkSubDividir->isChecked();
    o.restringe = e.RestringeMunicipio;
    o.municipios = search::CodigosMunicipio(e.MunicipiosOperador);
    {
        // This block ends before the destination question, so the wait cursor is gone when the
        // question appears.
        Ampulheta a;
        Protecao p;
        // A failure after the lock is taken gives the lock up at once.
        if (!p([&] { preencheTemporarioLogradouros(*e.Conexao_Contas, o); })) {
            Fecha_Tab();
            return;
        }
    }
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return; // the rows stay and the lock is held until the window closes
    {
        Ampulheta a;
        Protecao p;
        p([&] {
            // RptPrint lives as long as the window, so settings from an earlier Ok are cleared
            // first.
            RptPrint.Reset();
            RptPrint.setDestination(destino);
            RptPrint.setFormula(0, o.alfabetica ? QString::fromUtf8("Ordem_Listagem = 'Por ordem alfabética'")
                                                : QString::fromUtf8("Ordem_Listagem = 'Por ordem numérica'"));
            RptPrint.setSortField(0, o.alfabetica ? "+{logradouro.nome_logradouro}" : "+{Temporario.valor11}");
            int i = 0;
            for (const char *t : {"BAIRRO", "LOGRADOURO", "TEMPORARIO", "CONTROLEIMPRESSAO"})
                RptPrint.setDataFile(i++, Monta_NomeTabela(e.NomeBancodeDados_Contas, t));
            RptPrint.setReportFileName(e.DirExe_Contas + "/Cadlogradouro.rpt");
            Conecta_Relatorio(RptPrint);
            Bloqueia_TabelaTemp(1);
            RptPrint.PrintReport();
        });
    }
    // Reached after a failed report too, since the result of p is not looked at.
    BloqTemporario(false);
    Fecha_Tab();
}

void FrmImpLogradouro::cmdsair_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmImpLogradouro::Form_Deactivate()
{
    // Closing itself deactivates the window, so fechando_ stops a second close from here.
    if (!fechando_ && !ocupado_)
        cmdsair_Click();
}

void FrmImpLogradouro::changeEvent(QEvent *e)
{
    // Only for a window with no parent; inside the MDI area the subWindowActivated connection does
    // this work.
    if (e->type() == QEvent::ActivationChange && !parentWidget() && isVisible() && !isActiveWindow())
        Form_Deactivate();
    QWidget::changeEvent(e);
}

void FrmImpLogradouro::closeEvent(QCloseEvent *e)
{
    // The beep and the release happen once, even if another close event arrives.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        Fecha_Tab();
    }
    QWidget::closeEvent(e);
}

} // namespace rq::registers
