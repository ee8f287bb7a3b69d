#pragma once
// Digit texts of codes, slips and check digits.

#include <QChar>
#include <QDateTime>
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

// The number written by the `n` characters of `t` from `i` on, each a digit
// 0 to 9 (read by hand where a format parser costs more than the row's
// write); -1 when one is not, or the text ends before them.
inline int digitosEm(const QString &t, qsizetype i, qsizetype n)
{
    if (i < 0 || i + n > t.size())
        return -1;
    int v = 0;
    for (qsizetype k = i; k < i + n; ++k) {
        const char16_t c = t[k].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// A moment of a year from 1 to 9999 written by hand (a formatted print
// costs as much as the insert it goes into): "yyyy-MM-dd HH:mm:ss", the
// text dates travel to the database in, or else "dd/MM/yyyy HH:mm:ss".
inline QString escreveMomento(QDate data, QTime hora, bool comoBanco)
{
    char16_t m[19];
    const auto poe = [&](int pos, int v, int n) {
        for (int k = pos + n - 1; k >= pos; --k, v /= 10)
            m[k] = char16_t(u'0' + v % 10);
    };
    if (comoBanco) {
        poe(0, data.year(), 4);
        m[4] = m[7] = u'-';
        poe(5, data.month(), 2);
        poe(8, data.day(), 2);
    } else {
        poe(0, data.day(), 2);
        m[2] = m[5] = u'/';
        poe(3, data.month(), 2);
        poe(6, data.year(), 4);
    }
    m[10] = u' ';
    poe(11, hora.hour(), 2);
    m[13] = m[16] = u':';
    poe(14, hora.minute(), 2);
    poe(17, hora.second(), 2);
    return QString(reinterpret_cast<const QChar *>(m), 19);
}

// "dd/MM/yyyy HH:mm:ss" as Qt's format writes it (audits write one per
// changed field); years outside 1-9999 go through Qt.
inline QString textoDataHora(const QDateTime &d)
{
    if (!d.isValid() || d.date().year() < 1 || d.date().year() > 9999)
        return d.toString("dd/MM/yyyy HH:mm:ss");
    return escreveMomento(d.date(), d.time(), false);
}

} // namespace rq
