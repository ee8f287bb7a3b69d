#pragma once
// The suite's rounding rules, one helper each, named after the rule. Money
// arithmetic goes through exact fractions of reais; only the rule decides
// where a value lands.

#include "platform/db/dinheiro.h"

#include <QDateTime>

namespace suite {

__extension__ typedef __int128 Inteiro128;

// num / den reais, exact (den is never 0 where it is built).
struct Fracao {
    Inteiro128 num = 0;
    Inteiro128 den = 1;
};
inline Fracao fracao(db::Dinheiro d) { return {d.decimos4(), 10000}; }
inline Fracao fracao(qint64 n) { return {n, 1}; }
inline Fracao operator*(Fracao a, Fracao b) { return {a.num * b.num, a.den * b.den}; }
// The caller has refused a zero divisor.
inline Fracao operator/(Fracao a, Fracao b)
{
    return b.num < 0 ? Fracao{-a.num * b.den, a.den * -b.num} : Fracao{a.num * b.den, a.den * b.num};
}

// Conversion to money: four decimals, ties to the even neighbour.
db::Dinheiro ParaDinheiro(Fracao f);
// A number formatted with `casas` decimals and read back: halves away from
// zero.
db::Dinheiro Formatado(Fracao f, int casas);
inline db::Dinheiro DuasCasas(Fracao f) { return Formatado(f, 2); }
inline db::Dinheiro DuasCasas(db::Dinheiro d) { return d.arredondado(2); }
// A difference of two moments as whole days, halves to the even neighbour.
qint64 DiasInteiros(const QDateTime &de, const QDateTime &ate);

} // namespace suite
