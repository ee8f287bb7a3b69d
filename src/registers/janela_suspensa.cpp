/*
 * Shows a window, calls a callback when a different sub-window of its area is activated, and
 * centres its frame.
 */
#include "registers/janela_suspensa.h"

#include "common/janelas.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace rq::registers {

void mostraJanelaSuspensa(QWidget *janela, std::function<void()> desativa)
{
    mostraJanela(janela);
    QWidget *moldura = janela->parentWidget() ? janela->parentWidget() : janela;
    QSize livre;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(janela->parentWidget()); sub && sub->mdiArea()) {
        livre = sub->mdiArea()->viewport()->size();
        QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, janela,
                         [sub, desativa = std::move(desativa)](QMdiSubWindow *ativa) {
                             // Qt passes null when no sub-window is active; only a different
                             // sub-window counts.
                             if (ativa && ativa != sub)
                                 desativa();
                         });
    } else if (janela->screen()) {
        livre = janela->screen()->availableSize();
    }
    // 600 free and a 300 high frame give y 100; larger frames start at 0.
    moldura->move(qMax(0, (livre.width() - moldura->width()) / 2), qMax(0, (livre.height() - moldura->height()) / 3));
}

} // namespace rq::registers
