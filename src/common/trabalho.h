#pragma once
// Work tables and their locks: per-workstation tables for a window's
// printing, copies of a shared template table, the lock of a shared work
// table, and the operator's view of open requests.

#include "platform/db/reserva.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Connection;
class Reserva;
} // namespace db

namespace rq {

// A stable signed 32-bit number of this machine, in place of the volume
// serial of drive C.
qint32 SerialEstacao();
// The number as table names carry it: decimal, without sign.
QString NumeroEstacao();

// Creates (cria) a per-workstation table in the accounts (contas) or the
// request database and returns its name, or drops the table named by
// `tagOuNome` and returns "". A name already in use gets "_2", "_3"...
// Failures end silently; a name once built is returned even when a later
// statement failed.
QString Trata_TabelaTemp(bool contas, bool cria, const QString &tagOuNome);

// Drops the per-workstation table `nome` (TEMPORARIOREQ_/TEMPORARIOCC_;
// any other name is left alone). Failures reach the caller.
void ApagaTabelaTemp(bool contas, const QString &nome);

// A copy of the template table TemporarioReq<N> (request database) or
// Temporario<N> (accounts database) with at most one of its rows; without
// `cria`, drops the copy named by `tagOuNome`.
QString Cria_TabelaTempCopia(bool requerim, bool cria, int modelo, const QString &tagOuNome);

// Locks a shared work table for the caller's transaction (codes 1 to 11,
// or 13 accounts / 14 requests with a table name); other codes do nothing.
// Failures (a lock time-out, a missing table) reach the caller.
void Bloqueia_TabelaTemp(int codigo, const QString &tabela = {});

// Holds the one row (BloqReg = 1) of a shared work table's lock table
// (ctrl_temporarioreq, ctrl_temporarioreq2 ...; one of the program's fixed
// names) on a hold of `c`'s database, adding the row when a database was
// made without it. A refused hold throws the lock error; with `espera` it
// waits up to the lock time-out first.
std::unique_ptr<db::Reserva> SeguraTabelaTrabalho(db::Connection &c, const QString &tabelaControle,
                                                  bool espera = false);

// The operator's view of open requests of the reference month and the
// month before ("yyyymm"; empty: every month). Returns its name, or ""
// after dropping it or when the request database is not open.
QString Cria_ViewRequerimento(bool cria, const QString &operador, const QString &referencia);

namespace teste {
// Tests: a fixed machine number and clock (nullopt / empty: the real ones).
void defineSerial(std::optional<qint32> serial);
void defineRelogio(std::function<QDateTime()> relogio);
} // namespace teste

} // namespace rq
