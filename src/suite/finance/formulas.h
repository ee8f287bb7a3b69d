#pragma once
// Small money formulas of the suite: a two-band discount, two fixed
// coefficients, a simple-interest instalment and the fixed (Price table)
// instalment of a financed value.

#include "platform/db/dinheiro.h"

namespace suite {

// Up to 5: 40 % off; up to 10: 30 % off (as negative values); above: 0 and
// false.
bool Calcula_DescontoFaixa(const db::Dinheiro &Referencia, db::Dinheiro &Valor);
db::Dinheiro Calcula_Coeficiente1(const QVariant &naoLido, db::Dinheiro Valor, qint32 Quantidade);
db::Dinheiro Calcula_Coeficiente2(const QVariant &naoLido, db::Dinheiro Valor, qint32 Quantidade);
// `Taxa` in per cent. No instalments: 0.
void Calcula_ValorParcelaJuros(db::Dinheiro Valor, db::Dinheiro Taxa, qint16 Parcelas, db::Dinheiro &Resultado);
// `Taxa` in per cent per period. Rate 0: the value split evenly; no
// instalments: 0.
void Calcula_ParcelaPrice(db::Dinheiro Valor, db::Dinheiro Taxa, qint16 Parcelas, db::Dinheiro &Resultado);

} // namespace suite
