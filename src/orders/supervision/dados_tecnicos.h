#pragma once
// The technical-data change report's work rows: the closing's audit rows
// (operation 450) of a period copied into TEMPORARIOREQ2 (new values) and
// TEMPORARIOREQ3 (old values made readable), one row of each per
// connection. Only while both work tables' lock rows are held.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QDate>
#include <memory>

namespace rq::supervisao {

// Holds the lock row of a shared work table (ctrl_temporarioreq2 or 3) on
// a connection of its own; throws the lock error when another holds it.
std::unique_ptr<db::Reserva> SeguraControleTrabalho(db::Connection &req, const QString &tabelaControle);

// Fills both work tables from the changes of [inicio, fim] (the whole final
// day). `req` must reach the accounts database. Returns the connections
// listed; 0 leaves both tables empty.
int PreparaDadosTecnicos(db::Connection &req, const QDate &inicio, const QDate &fim);

} // namespace rq::supervisao
