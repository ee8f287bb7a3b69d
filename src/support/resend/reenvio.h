#pragma once
// Repairs after a database was restored from a backup: the requests sent to
// the accounts database on one day handed to the transfer engine again
// (the accounts database lost them), and the redo-work mode (the request
// database lost them), in which no audit row is written and the transfer
// writes nothing to the accounts database.

#include "transfer/transferencia.h"

#include <QDate>
#include <QVector>
#include <functional>

namespace db { class Connection; }

namespace rq::suporte {

// The days on which requests still marked as sent ('S' or 'P') went to the
// accounts database, newest first, one per day (a transfer stored with a
// time counts on its day).
QVector<QDate> DatasEnvio(db::Connection &req);

// The transfer engine's start for every request in situation 5 sent on
// `dia`, whatever its sent mark: the day bound as a half-open range.
transf::InicioTransf InicioReenvio(const QDate &dia);

// Shows the transfer engine's window for `in`, which runs by itself.
void AbreMotorTransf(const transf::InicioTransf &in);

namespace teste {
// Tests: the engine's start handed here instead of opening its window.
void defineAbreMotor(std::function<void(const transf::InicioTransf &)> abre);
}

} // namespace rq::suporte
