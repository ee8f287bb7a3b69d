#pragma once
// Statements prepared on the PostgreSQL session through libpq, under Qt's
// driver: the values travel as parameters of the extended protocol (Bind),
// not as literals of an EXECUTE the server must parse again each time.
// Values come back as Qt's driver gives them, so callers see no difference.

#include "platform/db/banco.h"

#include <QByteArray>
#include <QSqlError>
#include <vector>

namespace db::pg {

// The driver's libpq connection (null when there is none).
void *handle(QSqlDatabase &db);

// The statement's '?' marks (outside quotes) as $1, $2 ..., in UTF-8.
QByteArray numbered(const QString &sql);

// Prepares `sql` under `name` (one round trip). False and `err` on failure.
bool prepare(void *conn, const QByteArray &name, const QString &sql, QSqlError &err);

// The types the server gave the statement's parameters (one round trip).
std::vector<quint32> parameterTypes(void *conn, const QByteArray &name);

struct Outcome {
    bool ok = false;
    bool select = false; // returned rows (a query or a write with RETURNING)
    int affected = 0;    // rows written, or rows returned
    QSqlError error;
};

// Runs a prepared statement with `binds` (as normaliseBind leaves them);
// rows go to `out` when given. `types`: the parameters' types when known,
// so a fractional number bound to an integer parameter is rounded as a
// literal would be.
Outcome run(void *conn, const QByteArray &name, const Binds &binds, const std::vector<quint32> *types, Rows *out);

// Runs `sql` as the unnamed statement, parsed, bound and run in one round
// trip: each parse is a plan source of its own, so the server plans it for
// these values every time. Values and rows as run gives them; a number with
// a fraction needs the types run takes (prepare the unnamed statement, "").
// With `each`, the rows go to it one at a time as they come (libpq's
// single-row mode), none to `out`; a failure after some is the outcome's,
// and when `each` throws the rest of the answer is read before it goes on.
Outcome runOnce(void *conn, const QString &sql, const Binds &binds, Rows *out, const RowSink *each = nullptr);

// Whether a number with a fraction is among the values (see run).
bool needsTypes(const Binds &binds);

// Frees a prepared statement on the server; a failure leaves it to the
// session's end.
void drop(void *conn, const QByteArray &name);

// Pipeline mode: commands sent without waiting for their answers, which
// come back in order after a sync. Each send is false when the session
// could not take it (collect then tells why).
bool enterPipeline(void *conn);
bool sendPrepare(void *conn, const QByteArray &name, const QString &sql);
// `push`: sent to the server now with what libpq holds (else with a later
// push or the sync).
bool sendRun(void *conn, const QByteArray &name, const Binds &binds, const std::vector<quint32> *types, bool push);
// A statement without values (DEALLOCATE, COMMIT).
bool sendCommand(void *conn, const QByteArray &sql);
bool sync(void *conn);

struct Collected {
    std::vector<bool> ok; // per command sent, in order
    int failedAt = -1;    // the first that failed (-1: none)
    QSqlError error;
};
// Waits for the answers up to the `syncs` syncs sent, and leaves pipeline
// mode. The rows of command i go to rows[i] when it is there and not null.
Collected collect(void *conn, int syncs, const std::vector<Rows *> &rows = {});

} // namespace db::pg
