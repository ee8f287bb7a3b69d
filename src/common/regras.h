#pragma once
// Small pieces the request rules share, and the open-debt list that a work
// order prints for its field team.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QSet>
#include <QString>

namespace rq {

// The server's "zero date": an empty date text stored in a date column
// becomes this, and several columns use it to mean "no date".
inline const QDateTime kDataZeroServidor{QDate(1900, 1, 1), QTime(0, 0)};

// The process-wide connections; a closed one fails the way the driver does.
db::Connection &ConexaoContas();
db::Connection &ConexaoRequerimento();
// A table of the request (accounts) database, named for SQL run on `c`.
QString tabReq(const db::Connection &c, const QString &tabela);
QString tabContas(const db::Connection &c, const QString &tabela);
// The connection that writes a table of the accounts (request) database:
// its own, unless only the other one holds the caller's open transaction.
// So the row commits or rolls back with the change it goes with, and
// SQLite, whose write transaction holds both attached files, does not
// refuse it as locked by this very workstation. Name the table with
// TabelaContas / TabelaRequerimento.
db::Connection &EscritaContas();
db::Connection &EscritaRequerimento();
QString TabelaContas(const db::Connection &c, const QString &tabela);
QString TabelaRequerimento(const db::Connection &c, const QString &tabela);

// The month ("yyyymm") reached from the first day of a closed month plus
// some days; throws "Type mismatch" when the month is not a month.
QString MesSeguinte(const QString &anoMes, int dias);
// A closed month as read from `Controle`. Blank means no month closed yet:
// the month before the current one then counts as closed, so the open month
// is today's.
QString UltimoMesFechado(const QString &anoMes);

// A number written with the workstation's separators: decimals as given,
// thousands grouped when asked ("###,###,##0.00" or "0.00").
QString FormataNumero(db::Dinheiro valor, int casas, bool agrupado);
// A value as plain text ("10,5"): no grouping, no trailing zeros.
QString NumeroSimples(db::Dinheiro valor);

// A database date value (text or date) as a date and time; invalid for NULL.
QDateTime ParaDataHora(const QVariant &v);

// Called once at start, before any thread: the process takes the system's
// time zone (TZ, unless one was given). Without TZ the C library checks the
// zone file again at every reading of the clock and every local date made
// (a system call each, many in every save). Daylight-saving changes are
// in the zone's rules and still apply; the system's zone changed while the
// program runs is taken at its next start.
void FixaFusoHorario();

// Writes the open-debt list of a connection into the work order's
// OS_ADICIONAL09 row (Tipo 1), once; without a list, an empty Tipo 0 row.
// With `lote` (the (Num_os, Tipo) rows a run of new numbers knows are held,
// kept up to date here) the empty row goes through the connection's batch.
void Monta_DebitosOS(qint32 codLigacao, qint32 numOS, qint16 anoOS, bool comLista,
                     QSet<QPair<qint32, int>> *lote = nullptr);

// One line of the open-debt list (exposed for the print layouts and tests).
QString LinhaDebitoOS(qint32 codLigacao, const QString &dataRef, int dvGuia, db::Dinheiro valor,
                      const QDate &vencimento, const QDate &hoje);

} // namespace rq
