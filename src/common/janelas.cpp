/*
 * Opens windows by name and shows them inside the main window's MDI area. Openers are stored under
 * lower-case names and looked up by the run functions; an opener for a kept window goes through
 * the table of live windows and then mostraJanela, which frames, sizes and places it. Closing the
 * frame removes the window from that table, so the next request builds another. The tables and the
 * area pointer are process-wide state; until defineAreaMdi sets an area, windows are shown on
 * their own.
 */
#include "common/janelas.h"
#include "common/caixa.h"
#include "common/legibilidade.h"
#include "platform/db/reserva.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace rq {

namespace {

// A function-local static is built at the first call, so an entry registered during another file's
// static initialization finds the table ready.
QHash<QString, std::function<void()>> &acoes()
{
    static QHash<QString, std::function<void()>> a;
    return a;
}
QHash<QString, AbreComValores> &acoesValor()
{
    static QHash<QString, AbreComValores> a;
    return a;
}

// Guarded pointers: once Qt deletes a window its entry reads as null instead of dangling. Names
// are compared as given, unlike the lower-cased names of the actions.
QHash<QString, QPointer<QWidget>> &mantidas()
{
    static QHash<QString, QPointer<QWidget>> m;
    return m;
}

QPointer<QMdiArea> gArea;

// The frame of an inner window. Once a close is accepted Qt deletes the frame
// and the window later: the window is forgotten at once, so no caller reuses
// a window that is about to go.
class Moldura : public QMdiSubWindow {
protected:
    void closeEvent(QCloseEvent *e) override
    {
        // The base class passes the close on to the inner widget, which may refuse it;
        // isAccepted() tells the outcome only after this call.
        QMdiSubWindow::closeEvent(e);
        if (e->isAccepted())
            esqueceJanela(widget());
    }
};

// Installed on the application object, so it sees a key press before the focused button does.
class TeclaEnter : public QObject {
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        // The keypad's Enter arrives with KeypadModifier set, so that one is masked out; Enter
        // with Ctrl, Shift or Alt passes on untouched.
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *b = qobject_cast<QAbstractButton *>(o);
        if (!b || !(qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b)))
            return false;
        if (!b->hasFocus() || !b->isEnabled())
            return false;
        // Holding the key down presses the button once: the repeats are swallowed without a click.
        if (!k->isAutoRepeat())
            b->click();
        // Consumed, so that a dialog does not also press its default button for the same key.
        return true;
    }
};

std::function<void()> gAtualizaMenus;
} // namespace

void registraAcao(const QString &nomeMenu, std::function<void()> abre)
{
    acoes().insert(nomeMenu.toLower(), std::move(abre));
}

void registraJanela(const QString &nomeMenu, std::function<QWidget *()> cria)
{
    const QString nome = nomeMenu.toLower();
    // The prefix keeps these windows apart from those kept under a plain name: an entry "MnuX" is
    // kept as "janela:mnux".
    registraAcao(nomeMenu, [nome, cria = std::move(cria)] { mostraJanela(janelaMantida("janela:" + nome, cria)); });
}

bool executaAcao(const QString &nomeMenu)
{
    auto it = acoes().find(nomeMenu.toLower());
    if (it == acoes().end())
        return false;
    const std::function<void()> abre = it.value(); // the window may register entries
    abre();
    return true;
}

bool acaoRegistrada(const QString &nomeMenu) { return acoes().contains(nomeMenu.toLower()); }
void limpaAcoes()
{
    acoes().clear();
    acoesValor().clear();
}
QStringList acoesRegistradas() { return acoes().keys(); }
// Returns copies, so later registrations leave the snapshot as it was.
RegistroAcoes registroAcoes() { return {acoes(), acoesValor()}; }
void restauraAcoes(const RegistroAcoes &r)
{
    acoes() = r.acoes;
    acoesValor() = r.valores;
}

void registraAcaoValor(const QString &nome, std::function<void(const QString &)> abre)
{
    // Shares one table with the openers of several values, so the last registration under a name
    // wins. value(0) gives an empty string for an empty list; the calling window is dropped.
    registraAcaoValores(nome, [abre = std::move(abre)](const QStringList &valores, QWidget *) { abre(valores.value(0)); });
}

bool executaAcaoValor(const QString &nome, const QString &valor) { return executaAcaoValores(nome, {valor}); }

void registraAcaoValores(const QString &nome, AbreComValores abre)
{
    acoesValor().insert(nome.toLower(), std::move(abre));
}

bool executaAcaoValores(const QString &nome, const QStringList &valores, QWidget *chamador)
{
    auto it = acoesValor().find(nome.toLower());
    if (it == acoesValor().end())
        return false;
    const AbreComValores abre = it.value(); // the window may register entries
    abre(valores, chamador);
    return true;
}

QWidget *janelaMantida(const QString &nome, const std::function<QWidget *()> &cria)
{
    QPointer<QWidget> &p = mantidas()[nome];
    if (!p)
        p = cria();
    return p;
}

QWidget *janelaAberta(const QString &nome) { return mantidas().value(nome); }

void esqueceJanela(QWidget *janela)
{
    if (!janela)
        return;
    // Entries whose window Qt has already deleted are swept out in the same pass. erase() returns
    // the following entry, so the iterator advances once either way.
    for (auto it = mantidas().begin(); it != mantidas().end();)
        it = it.value() == janela || it.value().isNull() ? mantidas().erase(it) : std::next(it);
}

void defineAreaMdi(QMdiArea *area)
{
    gArea = area;
    // A row hold names the window the clerk was working in.
    db::Reserva::defineQualJanela([] {
        // The area is read when the name is asked for, not when the function is set, so a
        // destroyed area gives an empty name.
        const QMdiSubWindow *s = gArea ? gArea->activeSubWindow() : nullptr;
        if (!s)
            return QString();
        return !s->windowTitle().trimmed().isEmpty() ? s->windowTitle().trimmed()
               : s->widget()                          ? s->widget()->objectName()
                                                      : QString();
    });
    // A window that did not say how it reloads is at least told.
    db::Reserva::defineAvisoPerda(area ? [](const QString &motivo) {
        caixa::MsgBox(motivo + QString::fromUtf8(" Confira o que está gravado antes de gravar."), caixa::Exclamacao,
                      QStringLiteral("Controle de dados"));
    } : std::function<void(const QString &)>());
    if (area)
        instalaTeclaEnter();
}

QMdiArea *areaMdi() { return gArea; }

void mostraStatus(const QString &texto)
{
    // Works only when the area sits in a QMainWindow; the text disappears after 8 seconds.
    if (auto *principal = gArea ? qobject_cast<QMainWindow *>(gArea->window()) : nullptr)
        principal->statusBar()->showMessage(texto, 8000);
}

void instalaTeclaEnter()
{
    // The filter belongs to the application object and dies with it; the pointer then reads null,
    // so a new application object gets its own filter.
    static QPointer<TeclaEnter> filtro;
    if (filtro || !qApp)
        return;
    filtro = new TeclaEnter;
    filtro->setParent(qApp);
    qApp->installEventFilter(filtro);
}

QWidget *mostraJanela(QWidget *janela)
{
    instalaTeclaEnter();
    if (gArea) {
        QMdiSubWindow *sub = nullptr;
        // A window that already has a frame keeps its size and place; it is just shown and
        // activated again.
        for (QMdiSubWindow *s : gArea->subWindowList())
            if (s->widget() == janela)
                sub = s;
        const bool nova = !sub;
        if (nova) {
            // The size a window set for itself is kept (the frame would
            // otherwise take the small hint of its layout), within the area.
            QSize pedido = janela->testAttribute(Qt::WA_Resized) ? janela->size() : QSize();
            // A window whose rows need more than the area scrolls rather
            // than squeezing them, in a frame as large as the area allows.
            const QSize cabe = gArea->viewport()->size() - QSize(16, 40); // the frame and its title bar
            // Measured before poeEmRolagem, because a scroll area no longer reports what the rows
            // need. In a viewport of 1000 x 700, 984 x 660 fits: a window needing 900 x 800 is
            // made to scroll and asks for 900 plus a scroll bar by 800, which the resize below
            // cuts to the viewport.
            const QSize precisa = janela->minimumSizeHint();
            if ((precisa.height() > cabe.height() || precisa.width() > cabe.width()) && poeEmRolagem(janela))
                pedido = pedido.expandedTo(precisa + QSize(janela->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0));
            sub = new Moldura;
            sub->setWidget(janela);
            // Closing destroys the frame and the window inside it instead of hiding them.
            sub->setAttribute(Qt::WA_DeleteOnClose);
            gArea->addSubWindow(sub);
            if (pedido.isValid()) {
                const QMargins m = sub->contentsMargins(); // the title bar included
                // A request of 400 x 300 with margins of 4 at the sides and bottom and 30 at the
                // top gives a frame of 408 x 334.
                const QSize quadro = pedido + QSize(m.left() + m.right(), m.top() + m.bottom());
                sub->resize(quadro.expandedTo(sub->sizeHint()).boundedTo(gArea->viewport()->size()));
            }
        }
        sub->show();
        // A window hidden on its own would stay hidden if just its frame were shown.
        janela->show();
        if (nova) {
            ajustaColunasDasGrades(janela);
            // Placed whole inside the area.
            const QSize v = gArea->viewport()->size();
            QPoint p = sub->pos();
            // Zero is applied last, so a frame wider than the area starts at its left edge. In an
            // area 800 wide, a frame of 500 at x = 400 moves to 300.
            p.setX(qMax(0, qMin(p.x(), v.width() - sub->width())));
            p.setY(qMax(0, qMin(p.y(), v.height() - sub->height())));
            sub->move(p);
        }
        gArea->setActiveSubWindow(sub);
        return sub;
    }
    janela->show();
    return janela;
}

void defineAtualizaMenus(std::function<void()> atualiza) { gAtualizaMenus = std::move(atualiza); }

void atualizaMenus()
{
    if (gAtualizaMenus)
        gAtualizaMenus();
}

} // namespace rq
