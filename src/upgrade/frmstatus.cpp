/*
 * Keeps one status window behind a guarded pointer: it is made on demand, shown by
 * mostraJanelaStatus and dropped when closed, which empties the pointer.
 */
#include "upgrade/frmstatus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace rq {

FrmStatus::FrmStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmStatus");
    setWindowTitle("Form1");
    PnlStatus = new QLabel(this);
    PnlStatus->setObjectName("PnlStatus");
    PnlStatus->setFrameShape(QFrame::Panel);
    PnlStatus->setMinimumSize(420, 40);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(PnlStatus);
}

void FrmStatus::showEvent(QShowEvent *ev)
{
    QWidget::showEvent(ev);
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect t = s->availableGeometry();
        // A third of the spare height goes above: 1040 available and a panel of 40 put it 333
        // down.
        move(t.left() + (t.width() - width()) / 2, t.top() + (t.height() - height()) / 3);
    }
}

void FrmStatus::fecharJanela() { close(); }

namespace {
// Closed windows are deleted, so a later run makes a new one.
QPointer<FrmStatus> janela;
// False without a QApplication; widgets need one, and janelaStatus itself does not test for it.
bool comTela() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }
} // namespace

FrmStatus &janelaStatus()
{
    if (!janela) {
        janela = new FrmStatus;
        janela->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *janela;
}

void mostraJanelaStatus()
{
    if (!comTela())
        return;
    janelaStatus().show();
    // Lets the window paint before the caller goes on with its work.
    QCoreApplication::processEvents();
}

void fechaJanelaStatus()
{
    if (janela)
        janela->fecharJanela();
}

} // namespace rq
