/*
 * Turns a typed amount into money by rewriting the locale's separators into the plain form deTexto
 * reads.
 */
#include "common/valor_caixa.h"

#include <QLocale>

namespace rq {

db::Dinheiro ValorDaCaixa(const QString &texto, bool *ok)
{
    const QLocale loc;
    QString t = texto.trimmed();
    // Groups go first: in a "1.234,56" locale the decimal point made next would otherwise be
    // removed too.
    t.remove(loc.groupSeparator());
    t.replace(loc.decimalPoint(), ".");
    return db::Dinheiro::deTexto(t, ok);
}

} // namespace rq
