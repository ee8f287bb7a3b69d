#include "suite/finance/arredonda.h"

namespace suite {

namespace {

// num/den scaled by 10^casas and rounded to an integer, ties either even or
// away from zero.
Inteiro128 arredonda(Fracao f, int casas, bool tiesPar)
{
    Inteiro128 num = f.num, den = f.den;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    for (int i = 0; i < casas; ++i)
        num *= 10;
    const bool neg = num < 0;
    if (neg)
        num = -num;
    Inteiro128 q = num / den;
    const Inteiro128 r2 = (num % den) * 2;
    if (r2 > den || (r2 == den && (!tiesPar || q % 2 != 0)))
        ++q;
    return neg ? -q : q;
}

} // namespace

db::Dinheiro ParaDinheiro(Fracao f)
{
    return db::Dinheiro::deDecimos4(qint64(arredonda(f, 4, true)));
}

db::Dinheiro Formatado(Fracao f, int casas)
{
    qint64 escala = 1;
    for (int i = casas; i < 4; ++i)
        escala *= 10;
    return db::Dinheiro::deDecimos4(qint64(arredonda(f, casas, false)) * escala);
}

qint64 DiasInteiros(const QDateTime &de, const QDateTime &ate)
{
    // Wall-clock difference, as the dates were typed: no zone shifts.
    const auto ms = [](const QTime &t) -> qint64 { return t.isValid() ? t.msecsSinceStartOfDay() : 0; };
    const qint64 total = de.date().daysTo(ate.date()) * 86400000LL + ms(ate.time()) - ms(de.time());
    return qint64(arredonda({total, 86400000}, 0, true));
}

} // namespace suite
