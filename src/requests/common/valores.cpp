/*
 * Keeps one receiver per vTipo in a process-wide table, so the pop-up can deliver items without
 * knowing the window. Registering again replaces the former receiver, and the short forms wrap
 * their arguments into the full ones.
 */
#include "requests/common/valores.h"

#include <QHash>

namespace rq::requests {

namespace {
QHash<int, ChamadorValores> &chamadoresValores()
{
    static QHash<int, ChamadorValores> d;
    return d;
}
} // namespace

void registraChamadorValores(int vTipo, ChamadorValores chamador)
{
    if (chamador.recebe)
        chamadoresValores().insert(vTipo, std::move(chamador));
    else
        chamadoresValores().remove(vTipo);
}

const ChamadorValores *chamadorValores(int vTipo)
{
    const auto it = chamadoresValores().constFind(vTipo);
    // The pointer leads into the table itself: use it at once and don't keep it across a
    // registration or removal.
    return it == chamadoresValores().constEnd() ? nullptr : &it.value();
}

bool entregaValores(int vTipo, const ItemValores &item)
{
    const ChamadorValores *c = chamadorValores(vTipo);
    if (!c)
        return false;
    const auto f = c->recebe; // the receiver may unregister while it runs
    f(item);
    return true;
}

void registraDestinoValores(int vTipo, DestinoValores destino)
{
    // An empty `destino` leaves `recebe` unset, which makes the registration below a removal.
    ChamadorValores c;
    if (destino)
        c.recebe = [destino](const ItemValores &i) { destino(i.mudanca, i.codigo, i.qtde); };
    registraChamadorValores(vTipo, std::move(c));
}

bool entregaValores(int vTipo, const QString &mudanca, qint64 codigo, db::Dinheiro qtde)
{
    ItemValores i;
    i.mudanca = mudanca;
    i.codigo = codigo;
    i.qtde = qtde;
    return entregaValores(vTipo, i);
}

} // namespace rq::requests
