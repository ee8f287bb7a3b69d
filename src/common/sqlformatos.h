#pragma once
// SQL expressions giving a value the text form a printout shows, alike on
// both backends, for work tables filled by one INSERT ... SELECT.

#include "platform/db/dialeto.h"

#include <QString>

namespace rq {

// A number below 10^largura as text zero-padded on the left; larger ones whole.
QString ZerosSQL(const db::Dialect &d, const QString &numero, int largura);

} // namespace rq
