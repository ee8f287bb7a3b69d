#pragma once
// Digit texts of codes, slips and check digits.

#include <QChar>
#include <QString>

namespace rq {

// True for a non-empty text of the digits 0 to 9 only.
inline bool soDigitos(const QString &t)
{
    for (QChar c : t)
        if (c < '0' || c > '9')
            return false;
    return !t.isEmpty();
}

// A number written with zeros on the left up to a width.
inline QString zeros(qint64 valor, int largura)
{
    return QString("%1").arg(valor, largura, 10, QChar('0'));
}

} // namespace rq
