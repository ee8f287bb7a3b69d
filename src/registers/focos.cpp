/*
 * Turns raw focus events on a box and its inner boxes into one arrival and one departure callback,
 * and holds small helpers for window focus, closing, buttons and height. observa hangs a single
 * filter on the box and the children it has at that moment; dentro_ remembers whether the focus is
 * inside, so callbacks pair up.
 */
#include "registers/focos.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QWidget>

namespace rq::cadastros {

Focos::Focos(QWidget *w, std::function<void()> entra, std::function<void()> sai)
    : QObject(w), alvo_(w), entra_(std::move(entra)), sai_(std::move(sai))
{
}

Focos *Focos::observa(QWidget *w, std::function<void()> entra, std::function<void()> sai)
{
    auto *f = new Focos(w, std::move(entra), std::move(sai));
    w->installEventFilter(f);
    for (QWidget *filho : w->findChildren<QWidget *>())
        filho->installEventFilter(f);
    return f;
}

bool Focos::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && !dentro_) {
        // Set even when the arrival is not reported, so the later departure still runs sai_.
        dentro_ = true;
        if (entra_ && !silencio && static_cast<QFocusEvent *>(e)->reason() != Qt::ActiveWindowFocusReason &&
            static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
            entra_();
    } else if (e->type() == QEvent::FocusOut && dentro_) {
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Qt has already switched the focus widget when FocusOut is delivered, so this is where
        // the focus goes; null counts as outside.
        QWidget *nova = QApplication::focusWidget();
        const bool interna = nova && (nova == alvo_ || alvo_->isAncestorOf(nova));
        if (!interna && r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            dentro_ = false;
            if (sai_)
                sai_();
        }
    }
    return QObject::eventFilter(o, e);
}

void focaCom(QWidget *w, Focos *f, const std::function<void()> &entra)
{
    if (entra)
        entra();
    if (f)
        f->silencio = true;
    w->setFocus(Qt::OtherFocusReason);
    if (f)
        f->silencio = false;
}

void fechaJanela(QWidget *janela)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()))
        sub->close();
    else
        janela->close();
}

void enterNosBotoes(QWidget *janela)
{
    for (QPushButton *b : janela->findChildren<QPushButton *>())
        b->setAutoDefault(true);
}

void alturaTwips(QWidget *janela, int twips)
{
    // 15 twips make one pixel at 96 dpi: 3000 twips give 200.
    const int h = twips / 15;
    janela->setFixedHeight(h);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()))
        sub->resize(sub->width(), h + sub->height() - sub->widget()->height());
}

} // namespace rq::cadastros
