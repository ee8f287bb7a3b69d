#pragma once
// The technical-data change report's work rows: the closing's audit rows
// (operation 450) of a period copied into TEMPORARIOREQ2 (new values) and
// TEMPORARIOREQ3 (old values made readable), one row of each per
// connection. Only while both work tables' lock rows are held.

#include "platform/db/banco.h"

#include <QDate>

namespace rq::supervisao {

// Fills both work tables from the changes of [inicio, fim] (the whole final
// day). `req` must reach the accounts database. Returns the connections
// listed; 0 leaves both tables empty.
int PreparaDadosTecnicos(db::Connection &req, const QDate &inicio, const QDate &fim);
// The connections PreparaDadosTecnicos would list, read without the work
// tables, so the window asks its questions before it holds them.
int ContaDadosTecnicos(db::Connection &req, const QDate &inicio, const QDate &fim);

} // namespace rq::supervisao
