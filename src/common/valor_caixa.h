#pragma once
// Money as a clerk types it or a box shows it: with the workstation's
// group and decimal separators.

#include "platform/db/dinheiro.h"

#include <QString>

namespace rq {

db::Dinheiro ValorDaCaixa(const QString &texto, bool *ok = nullptr);

} // namespace rq
