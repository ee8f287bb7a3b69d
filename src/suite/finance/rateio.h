#pragma once
// Amounts over a period split by days at the dividing date of the CONTROLE
// 197 setting (loaded at start-up into the process state): the period starts
// at the reading date at the end of `referencia` (ddmmyyyy, "00000000" for
// none) and ends at `dataFim`.

#include "platform/db/dinheiro.h"

#include <QDateTime>

namespace suite {

// The days before the dividing date raised by the setting's percentage.
// Setting off, no start, a start that is not a date or a period of no days:
// `valor` unchanged.
db::Dinheiro Aplica_PercentualProporcional(const QString &referencia, const QDateTime &dataFim, db::Dinheiro valor);
// The days before the dividing date at the old amount, the rest at the new.
// Setting off, a period ending before the date or starting after it, a start
// that is not a date: `valorNovo`.
db::Dinheiro Rateia_ValorProporcional(const QString &referencia, const QDateTime &dataFim, db::Dinheiro valorAnterior,
                                      db::Dinheiro valorNovo);

} // namespace suite
