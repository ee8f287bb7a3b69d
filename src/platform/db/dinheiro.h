#pragma once
// Money with four decimals, held as ten-thousandths; never a double in logic.

#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <compare>

namespace db {

class Dinheiro {
public:
    constexpr Dinheiro() = default;
    static constexpr Dinheiro deDecimos4(qint64 v) { Dinheiro d; d.v_ = v; return d; }
    static Dinheiro deInteiro(qint64 reais) { return deDecimos4(reais * 10000); }
    // Reads "1234.5", "-0.0001", "1.234,56" (a comma, when present, is the decimal mark).
    static Dinheiro deTexto(const QString &texto, bool *ok = nullptr);
    // From a database value (number or text); NULL is zero.
    static Dinheiro deVariant(const QVariant &v);

    qint64 decimos4() const { return v_; }
    QString texto(int casas = 2) const;      // "1234.50", rounded half away from zero
    QVariant paraBanco() const { return texto(4); }
    Dinheiro arredondado(int casas) const;
    bool zero() const { return v_ == 0; }

    Dinheiro operator+(Dinheiro o) const { return deDecimos4(v_ + o.v_); }
    Dinheiro operator-(Dinheiro o) const { return deDecimos4(v_ - o.v_); }
    Dinheiro operator-() const { return deDecimos4(-v_); }
    Dinheiro &operator+=(Dinheiro o) { v_ += o.v_; return *this; }
    Dinheiro &operator-=(Dinheiro o) { v_ -= o.v_; return *this; }
    Dinheiro operator*(qint64 n) const { return deDecimos4(v_ * n); }
    // Division into n parts, rounded to 4 decimals (half away from zero).
    Dinheiro dividido(qint64 n) const;
    auto operator<=>(const Dinheiro &) const = default;

private:
    qint64 v_ = 0;
};

inline Dinheiro Dinheiro::deTexto(const QString &texto, bool *ok)
{
    QString t = texto.trimmed();
    if (t.contains(',')) {
        t.remove('.');
        t.replace(',', '.');
    }
    bool neg = t.startsWith('-');
    if (neg || t.startsWith('+'))
        t = t.mid(1);
    QString inteira = t.section('.', 0, 0), frac = t.section('.', 1, 1);
    // Only digits after the one sign: "1.-5" or "--5" is no amount.
    const auto algarismos = [](const QString &s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isSpace() || (c >= u'0' && c <= u'9'); });
    };
    bool ok1 = true, ok2 = true;
    qint64 i = inteira.isEmpty() ? 0 : inteira.toLongLong(&ok1);
    QString f4 = (frac + "0000").left(4);
    qint64 f = f4.toLongLong(&ok2);
    // A fifth decimal rounds the fourth.
    if (frac.size() > 4 && frac[4] >= '5')
        ++f;
    qint64 v = 0;
    // Too large for the ten-thousandths is refused, not read wrapped.
    bool good = ok1 && ok2 && algarismos(inteira) && algarismos(frac) && t.count('.') <= 1 &&
                std::any_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) &&
                !__builtin_mul_overflow(i, qint64(10000), &v) && !__builtin_add_overflow(v, f, &v);
    if (ok)
        *ok = good;
    if (!good)
        return {};
    return deDecimos4(neg ? -v : v);
}

inline Dinheiro Dinheiro::deVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return deDecimos4(qint64(std::llround(v.toDouble() * 10000.0)));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return deInteiro(v.toLongLong());
    default:
        return deTexto(v.toString());
    }
}

inline Dinheiro Dinheiro::arredondado(int casas) const
{
    qint64 passo = 1;
    for (int i = casas; i < 4; ++i)
        passo *= 10;
    qint64 a = v_ < 0 ? -v_ : v_;
    a = (a + passo / 2) / passo * passo;
    return deDecimos4(v_ < 0 ? -a : a);
}

inline QString Dinheiro::texto(int casas) const
{
    // Written by hand: every amount a writer binds passes here, and a
    // format string is parsed at each call.
    const Dinheiro r = arredondado(casas);
    quint64 a = r.v_ < 0 ? 0 - quint64(r.v_) : quint64(r.v_);
    char16_t m[32];
    int p = 32;
    if (casas > 0) {
        const int n = casas < 4 ? casas : 4;
        quint64 f = a % 10000;
        for (int k = 4; k > n; --k)
            f /= 10;
        for (int k = 0; k < n; ++k, f /= 10)
            m[--p] = char16_t(u'0' + f % 10);
        m[--p] = u'.';
    }
    a /= 10000;
    do {
        m[--p] = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a > 0);
    if (r.v_ < 0)
        m[--p] = u'-';
    return QString(reinterpret_cast<const QChar *>(m + p), 32 - p);
}

// n / d rounded half away from zero; the wide operands keep a product of two amounts from overflowing.
inline qint64 divideArredondado(__int128 n, __int128 d)
{
    const bool neg = (n < 0) != (d < 0);
    if (n < 0)
        n = -n;
    if (d < 0)
        d = -d;
    const __int128 q = (2 * n + d) / (2 * d);
    return qint64(neg ? -q : q);
}

inline Dinheiro Dinheiro::dividido(qint64 n) const
{
    if (n == 0)
        return {};
    qint64 a = v_ < 0 ? -v_ : v_;
    qint64 q = (2 * a + n) / (2 * n);
    return deDecimos4(v_ < 0 ? -q : q);
}

} // namespace db
