/*
 * Splits an amount over a reading period at a configured date, weighting each side by its days.
 * Both calculations first check that the date really falls where a split makes sense and otherwise
 * hand the caller's amount back untouched; a computed result is rounded to cents and never goes
 * below zero.
 */
#include "suite/finance/rateio.h"

#include "common/estado/estado.h"
#include "suite/finance/arredonda.h"

namespace suite {

namespace {

// Reads the last eight characters as ddmmyyyy. "00000000" is no date, so it gives an invalid
// start, which both callers test.
QDateTime inicio(const QString &referencia)
{
    const QDate d = QDate::fromString(referencia.right(8), "ddMMyyyy");
    return d.isValid() ? d.startOfDay() : QDateTime();
}

// The dividing date, or none while the setting is off.
QDateTime divisao()
{
    const rq::Estado &e = rq::estado();
    return e.ParamControle197 && e.ParamControle197_Data.isValid() ? e.ParamControle197_Data.startOfDay() : QDateTime();
}

db::Dinheiro positivo(db::Dinheiro d) { return d > db::Dinheiro() ? d : db::Dinheiro(); }

} // namespace

db::Dinheiro Aplica_PercentualProporcional(const QString &referencia, const QDateTime &dataFim, db::Dinheiro valor)
{
    const QDateTime D = divisao(), d0 = inicio(referencia);
    if (!D.isValid() || !(dataFim > D) || referencia.right(8) == "00000000" || !d0.isValid() || D < d0)
        return valor;
    const qint64 f = DiasInteiros(d0, D), g = DiasInteiros(D, dataFim);
    if (f + g == 0)
        return valor;
    const db::Dinheiro P = db::Dinheiro::deDecimos4(rq::estado().ParamControle197_Valor);
    // 300.00 with 10 days before the date, 20 after and a percentage of 10: 100.00 is raised to
    // 110.00, the other 200.00 is kept, giving 310.00.
    const db::Dinheiro a = ParaDinheiro(fracao(valor) * fracao(f) / fracao(f + g));
    const db::Dinheiro b = a + ParaDinheiro(fracao(a) * fracao(P) / fracao(100));
    const db::Dinheiro c = ParaDinheiro(fracao(valor) * fracao(g) / fracao(f + g));
    return positivo(DuasCasas(b + c));
}

db::Dinheiro Rateia_ValorProporcional(const QString &referencia, const QDateTime &dataFim, db::Dinheiro valorAnterior,
                                      db::Dinheiro valorNovo)
{
    const QDateTime D = divisao(), d0 = inicio(referencia);
    if (!D.isValid() || dataFim < D || !d0.isValid() || D < d0)
        return valorNovo;
    // Must come before the day counts: with no days before the date, m would be -1 and the old
    // amount would be subtracted.
    if (D == d0)
        return positivo(DuasCasas(valorNovo));
    // The dividing day moves to the new side, and m + o still equals h. With 10 days before the
    // date and 20 after, m is 9 and o is 21 of 30, so 100.00 and 200.00 give 30.00 + 140.00 =
    // 170.00.
    const qint64 h = DiasInteiros(d0, dataFim), m = DiasInteiros(d0, D) - 1, o = DiasInteiros(D, dataFim) + 1;
    if (h == 0)
        return valorNovo;
    const db::Dinheiro antes = ParaDinheiro(fracao(valorAnterior) * fracao(m) / fracao(h));
    const db::Dinheiro depois = ParaDinheiro(fracao(valorNovo) * fracao(o) / fracao(h));
    return positivo(DuasCasas(antes + depois));
}

} // namespace suite
