#pragma once
// Late-payment charges graded by how late a bill is paid: a grace, then up to
// seven periods of `CadMultaJuros`, each with its own value. A charge worked
// out with the first period's value is rescaled to the period the delay falls
// into, and optionally spread by day.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDateTime>
#include <array>

namespace suite {

// Period k (1..7) is element k-1; a limit of 0 ends the periods in use.
using LimitesPeriodo = std::array<int, 7>;
using ValoresPeriodo = std::array<db::Dinheiro, 7>;

// Picks the period a delay of `Dias` days (after the grace) falls into:
// the first whose limit is not below it, or the last in use.
void Busca_PeriodoMultaJuros(int &UltimoPeriodo, int &Periodo, db::Dinheiro &ValorPeriodo, int Dias,
                             const LimitesPeriodo &PeriodoAplic, const ValoresPeriodo &ValorAplic);

enum ResultadoMultaJuros { kNadaDevido = 0, kSemCadastro = 1, kCalculado = 2 };

// Rescales `Valor` (worked out with the first period's value) to the period
// of the delay. 0: nothing due (or, when only charged after the last period,
// not yet: `Valor` then holds the rescaled amount); 1: setting missing, or
// unusable (a first value of 0 cannot be rescaled); 2: `Valor` holds the
// charge. Database failures reach the caller.
int Calcula_MultaJuros(db::Connection &contas, int CodMultaJuros, const QDateTime &DataVenc,
                       const QDateTime &DataPagto, db::Dinheiro &Valor, bool SomenteAposUltimoPeriodo);

} // namespace suite
