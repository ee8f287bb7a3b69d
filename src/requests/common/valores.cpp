#include "requests/common/valores.h"

#include <QHash>

namespace rq::requests {

namespace {
QHash<int, DestinoValores> &destinosValores()
{
    static QHash<int, DestinoValores> d;
    return d;
}
} // namespace

void registraDestinoValores(int vTipo, DestinoValores destino)
{
    if (destino)
        destinosValores().insert(vTipo, std::move(destino));
    else
        destinosValores().remove(vTipo);
}

bool entregaValores(int vTipo, const QString &mudanca, qint64 codigo, db::Dinheiro qtde)
{
    const auto it = destinosValores().constFind(vTipo);
    if (it == destinosValores().constEnd())
        return false;
    const DestinoValores f = it.value(); // the receiver may unregister while it runs
    f(mudanca, codigo, qtde);
    return true;
}

} // namespace rq::requests
