/*
 * Stateless money arithmetic on exact fractions, rounded when a result or a stored factor returns
 * to the fixed-point type; only the compound instalment passes through long double. A term of zero
 * instalments is answered with 0 before it could become a divisor.
 */
#include "suite/finance/formulas.h"

#include "suite/finance/arredonda.h"

#include <cmath>

namespace suite {

bool Calcula_DescontoFaixa(const db::Dinheiro &Referencia, db::Dinheiro &Valor)
{
    int pct = 0;
    if (Referencia <= db::Dinheiro::deInteiro(5))
        pct = 40;
    else if (Referencia <= db::Dinheiro::deInteiro(10))
        pct = 30;
    if (pct == 0) {
        Valor = {};
        return false;
    }
    Valor = ParaDinheiro(fracao(-pct) * fracao(Valor) / fracao(100));
    return true;
}

namespace {

// The coefficient comes in ten-thousandths: 5763 is 0.5763, so 10.00 times 3 gives 17.289, rounded
// once to 17.29.
db::Dinheiro coeficiente(qint64 coefDecimos4, db::Dinheiro valor, qint32 quantidade)
{
    return DuasCasas(fracao(db::Dinheiro::deDecimos4(coefDecimos4)) * fracao(valor) * fracao(quantidade));
}

} // namespace

db::Dinheiro Calcula_Coeficiente1(const QVariant &, db::Dinheiro Valor, qint32 Quantidade)
{
    return coeficiente(5763, Valor, Quantidade);
}

db::Dinheiro Calcula_Coeficiente2(const QVariant &, db::Dinheiro Valor, qint32 Quantidade)
{
    return coeficiente(14726, Valor, Quantidade);
}

void Calcula_ValorParcelaJuros(db::Dinheiro Valor, db::Dinheiro Taxa, qint16 Parcelas, db::Dinheiro &Resultado)
{
    if (Parcelas == 0) {
        Resultado = {};
        return;
    }
    // Interest of the whole term, then shared out without the principal: 1000.00 at 2 over 10
    // gives the factor 0.2 and 20.00 per instalment.
    const db::Dinheiro fator = ParaDinheiro(fracao(Parcelas) * fracao(Taxa) / fracao(100));
    Resultado = DuasCasas(fracao(Valor) * fracao(fator) / fracao(Parcelas));
}

void Calcula_ParcelaPrice(db::Dinheiro Valor, db::Dinheiro Taxa, qint16 Parcelas, db::Dinheiro &Resultado)
{
    if (Parcelas <= 0) {
        Resultado = {};
        return;
    }
    const db::Dinheiro i = ParaDinheiro(fracao(Taxa) / fracao(100));
    // A zero rate would make q - 1 a zero divisor below.
    if (i.zero()) {
        Resultado = DuasCasas(fracao(Valor) / fracao(Parcelas));
        return;
    }
    // The power has no exact form worth carrying: 64 bits of mantissa keep
    // the instalment's cents for any amount and term money can hold.
    const long double taxa = static_cast<long double>(i.decimos4()) / 10000.0L;
    const long double q = std::pow(1.0L + taxa, static_cast<long double>(Parcelas));
    // In cents: 1000.00 at 2 over 10 gives 11132.65, rounded to 11133; the factor 100 then returns
    // to ten-thousandths, 111.33.
    const long double centavos = static_cast<long double>(Valor.decimos4()) / 100.0L * (taxa * q) / (q - 1.0L);
    Resultado = db::Dinheiro::deDecimos4(qint64(std::llround(centavos)) * 100);
}

} // namespace suite
