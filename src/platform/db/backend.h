#pragma once
// What differs between the engines behind a db::Connection, one class per
// engine (backend_sqlite.cpp, backend_postgres.cpp), chosen once when the
// connection is made. Internal to the database layer: the areas ask the
// connection or its dialect.
//
// The facts read on every statement are plain members, so the hot paths pay
// a load, as a comparison of the engine did; the rest are calls.

#include "platform/db/banco.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class QSqlError;
class QSqlQuery;

namespace db {

struct Sessions;

// The engine's own mechanisms on one connection, and the state they keep
// there (sessao_sqlite.cpp, sessao_postgres.cpp): made by the backend with
// the connection, so its statement path asks them without knowing the
// engine. Called once a statement or a transaction, never per row.
class EngineSession {
public:
    virtual ~EngineSession() = default;
    // A statement asked of the connection, run through Connection::execute
    // with the engine's waits around it.
    virtual int run(const QString &sql, const Binds &binds, Rows *out, bool &lost) = 0;
    // A statement the connection keeps prepared (see Connection::keeps).
    virtual int runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost) = 0;
    // A read planned for its own values, outside a transaction (see
    // queryPlannedForOwnValues); only where the dialect keeps generic plans.
    virtual int runPlannedForValues(const QString &sql, const Binds &binds, Rows *out, bool &lost)
    {
        return runKept(sql, binds, out, lost);
    }
    // Connection::reads.
    virtual std::vector<Rows> reads(const std::vector<Read> &statements) = 0;
    // A write with values, inside a transaction, whose answer is only its
    // success (Connection::pipelines said it may go without waiting).
    virtual void sendWrite(const QString &sql, const Binds &binds) = 0;
    // Reads the answers still owed (the connection's piping_): a failure
    // goes to the connection's deferred error.
    virtual void collect() = 0;
    // Statements without values (savepoints, BEGIN, COMMIT ...); false when
    // one failed, its error in `q`.
    virtual bool send(QSqlQuery &q, const QStringList &statements) = 0;
    // A statement prepared on the session under `name` is no longer kept.
    virtual void drop(const QByteArray &name) = 0;
    // The first level's commit, once its batches are written.
    virtual void commit() = 0;
    // Only a session that cannot answer at all: the server ended it or is gone.
    virtual bool lost(const QSqlError &err) = 0;
    // The session closes: what the engine kept on it goes.
    virtual void closing() = 0;
    virtual void setBusyTimeout(int ms) = 0;

    // While counting is on (never in the product): counting began since
    // the session last looked, so what its engine counted before goes;
    // `q`'s statement is about to run (its counts from earlier runs go),
    // and it ran (its work goes to the connection's counts).
    virtual void countFrom() {}
    virtual void aboutToRun(const QSqlQuery &) {}
    virtual void ran(const QSqlQuery &) {}

    // The holds' lease tables this session has seen (never dropped once
    // made; SQLite: by file, "main" or the attached name), so that a hold
    // or a writer's re-read neither makes nor looks for them again. Only
    // the lease engines (reserva_*.cpp) read and write it; closing() empties it.
    QSet<QString> leaseTables;
};

class EngineBackend {
public:
    virtual ~EngineBackend() = default;

    // Rows are locked one by one, each transaction sees the server's clock
    // and a session can be lost (PostgreSQL); otherwise a transaction takes
    // the whole file for writing (BEGIN IMMEDIATE) and reads wait for a
    // writer in a busy loop (SQLite).
    const bool server;
    // Inside a transaction, writes go without waiting for their answer and
    // reads go together, several statements in one round trip.
    const bool pipelines;
    // A failed statement spoils its whole transaction on the server; the
    // connection makes the other engine, which undoes the statement alone,
    // answer the same.
    const bool failureSpoilsOnServer;

    virtual const Dialect &dialect() const = 0;
    // The engine's part of a connection, for its whole life.
    virtual std::unique_ptr<EngineSession> session(Connection &c) const = 0;

    // Opening: the driver and its options, then the session's set-up once
    // open (the connection closes it when that throws).
    virtual void configure(Connection &c) const = 0;
    virtual void setUp(Connection &c) const = 0;
    // The session is closed: what it left behind outside the database.
    virtual void closed(Connection &c) const = 0;
    // A further database made reachable by name on an open connection.
    virtual void reach(Connection &c, const QString &dbName) const = 0;

    // Names: `n` is an upper-case suite database name.
    virtual QString schemaOf(const Connection &c, const QString &n) const = 0;
    virtual QString tableName(const Connection &c, const QString &n, const QString &table) const = 0;

    // The engine's failure as this layer's error.
    virtual Error failure(const QSqlError &err) const = 0;
    // The hosts of the workstations a refused lock waited for (see
    // banco.cpp), empty names and repeats allowed.
    virtual QStringList lockHolders(QSqlDatabase &db, const Params &p, const QString &ownDb, const QString &sql,
                                    const QString &message, qint64 pid, const QString &aside) const = 0;

    // The first level of a transaction.
    virtual void begin(Connection &c) const = 0;
    virtual void checkWritable(Connection &c) const = 0;
    virtual void startTimeLimit(Connection &c, const QDeadlineTimer *limit, int ms) const = 0;
    virtual void endTimeLimit(Connection &c) const = 0;

    // Catalogue probes; `schema` is schemaOf's answer.
    virtual bool tableExists(Connection &c, const QString &table, const QString &schema) const = 0;
    virtual bool viewExists(Connection &c, const QString &view, const QString &schema) const = 0;
    virtual bool columnExists(Connection &c, const QString &table, const QString &column,
                              const QString &schema) const = 0;
    virtual bool functionExists(Connection &c, const QString &name, const QString &schema) const = 0;
    virtual bool triggerExists(Connection &c, const QString &name, const QString &schema) const = 0;
    virtual bool indexExists(Connection &c, const QString &table, const QString &index,
                             const QString &schema) const = 0;
    virtual bool databaseExists(Connection &c, const QString &dbName) const = 0;

    // Other sessions: how a session names its suite database, and each
    // other session's (database, host) given to `add`. Sessions of a
    // server linger a moment after their close.
    virtual QString sessionDb(const Params &p, const QString &dbName) const = 0;
    virtual void eachSession(Connection &c, const Sessions &which,
                             const std::function<void(const QString &db, const QString &host)> &add) const = 0;

protected:
    EngineBackend(bool server, bool pipelines, bool failureSpoilsOnServer)
        : server(server), pipelines(pipelines), failureSpoilsOnServer(failureSpoilsOnServer)
    {
    }
};

const EngineBackend &sqliteBackend();
const EngineBackend &postgresBackend();
inline const EngineBackend &backendFor(Backend b)
{
    return b == Backend::SQLite ? sqliteBackend() : postgresBackend();
}

namespace detail {
// Shared by the connection and the backends.
QString checkedName(const QString &name);
QString sessionsDir(const Params &p);
QString pgTag(const QString &schema, const QString &host);
bool pidAlive(qint64 pid);
extern const QString kTempoEsgotado;
Observer *observer();
// A plain read: changes nothing a rollback to a savepoint would undo.
bool plainRead(const QString &sql);
// PostgreSQL's counted buffers (see Counts): the server's total so far for
// the database of the last session opened and the statements it dropped,
// false when it is not known; endServerBuffers closes the session that
// reads it.
void noteServer(const Params &p);
bool serverBuffers(quint64 &buffers, quint64 &dropped);
void endServerBuffers();
} // namespace detail

} // namespace db
