#pragma once
// Digit texts of codes, slips and check digits.

#include <QChar>
#include <QString>

#include <algorithm>

namespace rq {

// True for a non-empty text of the digits 0 to 9 only.
inline bool soDigitos(const QString &t)
{
    for (QChar c : t)
        if (c < '0' || c > '9')
            return false;
    return !t.isEmpty();
}

// Appends a non-negative number with zeros on the left up to a width.
inline void poeZeros(QString &t, qint64 valor, int largura)
{
    char16_t d[20];
    int n = 0;
    do {
        d[n++] = char16_t(u'0' + valor % 10);
        valor /= 10;
    } while (valor > 0);
    t.reserve(t.size() + std::max(n, largura));
    for (int i = n; i < largura; ++i)
        t += u'0';
    while (n > 0)
        t += QChar(d[--n]);
}

// A number written with zeros on the left up to a width.
inline QString zeros(qint64 valor, int largura)
{
    // Called per slip and per order: no format string to parse.
    if (valor < 0)
        return QString("%1").arg(valor, largura, 10, QChar('0'));
    QString t;
    poeZeros(t, valor, largura);
    return t;
}

} // namespace rq
