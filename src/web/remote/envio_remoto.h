#pragma once
// The remote work-order export: the queued requests (TempReqRemoto) are
// written into the remote work-order database with the reference data the
// remote side needs (request types with their prices, streets, districts,
// customers, connections with their last readings, meters).
//
// Each queue row is sent on its own: its upserts commit in one remote
// transaction, then its state and log row in one local transaction. A
// failure in between sends the row again next time; every upsert looks its
// row up by key, so a second send updates and never duplicates. A row the
// remote database refuses is logged under its number and stays queued for a
// later run (named in the run's summary) while the others go on; a queue
// row whose request was deleted is closed ("F") with a log line.

#include "common/fila_remota.h"
#include "platform/db/banco.h"

namespace rq::web {

// The general log's number.
inline constexpr qint32 kLogGeralReqRemoto = 9999;

// Mode 0 sends the rows in "0" and marks them "E"; mode 1 writes today's
// cancellation date for the rows in "C", which stay "C". True after a run
// that found rows and went through; false with nothing to send, empty
// settings, an unreachable server or an abandoned failure. It tells the
// operator through boxes and logs under the request numbers and 9999.
bool ExportaReqRemoto(db::Connection &req, db::Connection &contas, const reqremoto::ParametrosReqRemoto &p, int modo);

// The same on the program's connections and settings: the hand-off the
// work-order windows reach through reqremoto::EnviaReqRemoto.
bool EnviaReqRemoto(int modo);

} // namespace rq::web
