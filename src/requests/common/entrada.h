#pragma once
// The entry of an instalment plan given as a percentage of the amount due,
// asked the same way by every request window with a budget.

#include "platform/db/dinheiro.h"

#include <QString>
#include <optional>

namespace rq::requests {

// Asks the percentage and gives the entry (two decimals) of `valorAPagar`;
// nothing when there is one instalment or none, the clerk gave no answer or
// the answer was refused (each refusal told under `titulo`).
std::optional<db::Dinheiro> PedePercentualEntrada(qint64 parcelas, const QString &valorAPagar, const QString &titulo);

// Why a typed entry cannot stand against `aPagar` split in `parcelas`
// (`entrada` empty when the text was not a value); empty when it can.
QString RecusaEntrada(const std::optional<db::Dinheiro> &entrada, db::Dinheiro aPagar, qint64 parcelas);

} // namespace rq::requests
