/*
 * Keeps one hand-over per request Tipo in a process-wide table, which windows look up by number.
 */
#include "common/entrega_link.h"

#include <QHash>
#include <QMdiSubWindow>

namespace rq {

namespace {
QHash<int, EntregaLink> &entregas()
{
    // Built on first use, so it exists however early an area registers.
    static QHash<int, EntregaLink> e;
    return e;
}
} // namespace

void registraEntregaLink(int tipo, EntregaLink entrega) { entregas().insert(tipo, std::move(entrega)); }

// The pointer leads into the table: use it before the next registration or clearing.
const EntregaLink *entregaLink(int tipo)
{
    const auto i = entregas().constFind(tipo);
    return i == entregas().cend() ? nullptr : &*i;
}

void limpaEntregasLink() { entregas().clear(); }

void escondeJanelaLink(QWidget *janela)
{
    if (!janela)
        return;
    if (auto *moldura = qobject_cast<QMdiSubWindow *>(janela->parentWidget()))
        moldura->hide();
    else
        janela->hide();
}

} // namespace rq
