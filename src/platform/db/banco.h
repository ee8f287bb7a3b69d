#pragma once
// Connection to the suite databases (accounts and requests) over Qt SQL.
//
// SQLite: one file per suite database; the connection opens its own database's
// file as "main" and ATTACHes the other under its name.
// PostgreSQL: one PG database, one schema per suite database; search_path
// lists the connection's own schema first, then the other.
// Either way an unqualified name finds the own database first, and
// tableName() names a table of the other one.

#include "platform/db/dialeto.h"
#include "platform/db/erro.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QSqlQuery;

namespace db {

class Connection;
class EngineBackend;
class EngineSession;
class RetryableStep;
class RowBatch;
struct Sessions;

// Sees the statements of every connection, on the thread that runs each
// (tests pin two workstations' statements in an order with it). While one
// is set nothing is pipelined: each statement is answered before the next
// is sent, so a pause before a statement is a pause between what the
// server did. Unset, a statement costs the load of one pointer.
class Observer {
public:
    virtual ~Observer() = default;
    // `sql` is about to go to the server; everything sent on `c` before it
    // has been answered.
    virtual void before(Connection &c, const QString &sql) = 0;
    // Its answer (or failure) came; the caller's code runs next.
    virtual void after(Connection &c) = 0;
    // SQLite: the statement waits for another connection's lock.
    virtual void waiting(Connection &c) = 0;
};
// One at a time; nullptr removes it.
void setObserver(Observer *o);

// Statements asked of a connection and requests sent to its database
// (PostgreSQL: round trips to the server; SQLite: calls into the engine).
// Counted only while counting is on (benchmarks), off by default.
struct Counts {
    quint64 statements = 0;
    quint64 roundTrips = 0;
    // Statements parsed (prepared) by the database; a connection's own.
    quint64 parses = 0;
    // Rows the engine handed to the client: every row a read returned.
    quint64 rows = 0;
    // SQLite: pages the statements found in the cache, read or wrote (the
    // attached files too; of those, the ones read from the files and the
    // ones written), and the steps of the engine's machine.
    quint64 pages = 0;
    quint64 pagesRead = 0;
    quint64 pagesWritten = 0;
    quint64 steps = 0;
    // PostgreSQL, the process total only (the server keeps no session's
    // share): shared buffers the statements hit or read. Known only where
    // the server tracks its statements (pg_stat_statements loaded); two
    // counts compare only when the statements it dropped for room (their
    // buffers gone with them) are the same.
    quint64 buffers = 0;
    bool buffersKnown = false;
    quint64 buffersDropped = 0;
};
void setCounting(bool on);
bool counting();
// Every connection of the process since counting was last turned on.
Counts totalCounts();

enum class Backend { SQLite, PostgreSQL };

// Where the suite databases live. A suite database name ("CONTAS", "REQUERIM",
// "REQ122025", ...) maps to a SQLite file or a PG schema.
struct Params {
    Backend backend = Backend::SQLite;
    QString sqliteDir;        // folder holding <NAME>.sqlite
    QString pgHost, pgUser, pgPassword, pgDatabase;
    int pgPort = 5432;
    QString schemaSuffix;     // appended to PG schema names (test isolation)
    int lockTimeoutMs = 5000;
    QString applicationTag;   // host name, so other sessions can be told apart

    QString sqliteFile(const QString &dbName) const;
    QString pgSchema(const QString &dbName) const;
    // Each suite database is a file of its own in sqliteDir (SQLite); on a
    // server it is a schema, and the server keeps its own log and folders.
    bool databasesAreFiles() const;
};

// Two column names that differ at most in case, as a row's look-up compares them.
bool sameColumnName(const QString &a, const QString &b);

// The positions of a result's column names by their folded text, built once
// for a shape and shared by its rows: a look-up on a wide row is a probe, not
// a walk over every name. None for a shape with a name that is not ASCII.
class ColumnIndex;
std::shared_ptr<const ColumnIndex> indexColumns(const QStringList &names);

// One row of a result, by column position or case-insensitive name.
class Row {
public:
    Row() = default;
    Row(QStringList names, QVector<QVariant> values)
        : names_(std::move(names)), values_(std::move(values)) {}
    // index: indexColumns(names), shared by the rows of one shape.
    Row(QStringList names, QVector<QVariant> values, std::shared_ptr<const ColumnIndex> index)
        : names_(std::move(names)), values_(std::move(values)), index_(std::move(index)) {}
    // Other values under the names of `shape` (and its index).
    Row(const Row &shape, QVector<QVariant> values)
        : names_(shape.names_), values_(std::move(values)), index_(shape.index_) {}
    int size() const { return int(values_.size()); }
    const QVariant &at(int i) const { return values_.at(i); }
    QVariant value(const QString &name) const;
    QVariant operator[](const QString &name) const { return value(name); }
    QString text(const QString &name) const;   // "" for NULL
    qint64 integer(const QString &name) const; // 0 for NULL
    QDateTime dateTime(const QString &name) const;
    // The stored moment as written, without a time zone (Qt::UTC): no
    // zone lookup per value, for arithmetic and text over many rows.
    QDateTime wallClock(const QString &name) const;
    QDateTime wallClockAt(int i) const;
    bool isNull(const QString &name) const;
    bool has(const QString &name) const { return index(name) >= 0; }
    const QStringList &names() const { return names_; }
    // By position, for a loop over many rows of one result: the position
    // found once by name (-1 when missing).
    int index(const QString &name) const;
    QString textAt(int i) const;   // "" for NULL
    qint64 integerAt(int i) const; // 0 for NULL
    // The same by a name written in the code: no text is made per look-up.
    QVariant value(const char *name) const;
    QVariant operator[](const char *name) const { return value(name); }
    QString text(const char *name) const;
    qint64 integer(const char *name) const;
    QDateTime dateTime(const char *name) const;
    QDateTime wallClock(const char *name) const;
    bool isNull(const char *name) const;
    bool has(const char *name) const { return index(name) >= 0; }
    int index(const char *name) const;
private:
    QStringList names_;
    QVector<QVariant> values_;
    std::shared_ptr<const ColumnIndex> index_;
};

using Rows = QVector<Row>;
// Takes the rows of a read one at a time.
using RowSink = std::function<void(const Row &)>;
using Binds = QVariantList;
// A statement returning rows, with its values.
struct Read {
    QString sql;
    Binds binds;
};
// A value as it is bound: dates in their one text form, booleans as 1/0.
QVariant normaliseBind(const QVariant &v);

class Connection {
public:
    // ownDb: the suite database this connection works on ("CONTAS" ...);
    // otherDb: the one reachable beside it (empty for none).
    Connection(const Params &params, QString ownDb, QString otherDb);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Throws db::Error when the database cannot be opened.
    void open();
    void close();
    // Opened and not closed since. A connection the server dropped (restart,
    // ended session) is reopened: the statement that finds it broken fails
    // with a Connection error saying so (its transaction is gone), and the
    // next statement runs on the new session.
    bool isOpen() const { return wanted_; }

    const Params &params() const { return params_; }
    const Dialect &dialect() const { return *dialect_; }
    Backend backend() const { return params_.backend; }
    const QString &ownDb() const { return ownDb_; }
    const QString &otherDb() const { return otherDb_; }

    // A table of a suite database as SQL text: unqualified for the own
    // database, qualified for the other.
    QString tableName(const QString &dbName, const QString &table) const;

    // Every value is bound (positional '?'). All throw db::Error.
    Rows query(const QString &sql, const Binds &binds = {});
    QVariant scalar(const QString &sql, const Binds &binds = {}, const QVariant &dflt = {});
    // Reads that do not wait on each other's rows, answered together: on
    // PostgreSQL in one round trip, after the writes still unanswered (whose
    // failure comes first); elsewhere one after the other. A failure is the
    // failing read's, as query would give it.
    std::vector<Rows> reads(const std::vector<Read> &statements);
    int exec(const QString &sql, const Binds &binds = {}); // rows affected
    // A write whose count of rows nobody reads: on PostgreSQL inside a
    // transaction it goes without waiting for its answer, read before the
    // next statement, the commit or the end of the retryable step it ran in
    // (its failure is raised there, and fails the transaction as exec's
    // would). Use it for a run of writes with nothing read between them.
    void write(const QString &sql, const Binds &binds = {});
    // Several statements without values (DDL scripts).
    void execScript(const QStringList &statements);

    // Adds one to a counter column and gives the new value; one statement,
    // so two workstations never draw the same number. Call it inside the
    // transaction that uses the number. `atLeast`, an SQL expression of
    // fixed text, raises a counter that lags behind it first (the highest
    // code already taken by other means).
    qint64 drawCounter(const QString &table, const QString &column,
                       const QString &where = {}, const Binds &binds = {}, const QString &atLeast = {});
    // The same, with reads that use the new value: written against the
    // counter row (a subquery on it sees the value raised), they go in the
    // draw's round trip on PostgreSQL. Their rows come back in `read`.
    qint64 drawCounter(const QString &table, const QString &column, const QString &where, const Binds &binds,
                       const QString &atLeast, const std::vector<Read> &after, std::vector<Rows> &read);

    // Catalogue probes on a suite database (the own one when empty).
    bool tableExists(const QString &table, const QString &dbName = {});
    bool viewExists(const QString &view, const QString &dbName = {});
    bool columnExists(const QString &table, const QString &column, const QString &dbName = {});
    bool functionExists(const QString &name, const QString &dbName = {});
    bool triggerExists(const QString &name, const QString &dbName = {});
    // An index of that name on that table (names in any case).
    bool indexExists(const QString &table, const QString &index, const QString &dbName = {});
    bool databaseExists(const QString &dbName);
    // SQLite: this connection's marker among the sessions (see sessoes.h);
    // empty elsewhere.
    const QString &sessionMarker() const { return marker_; }

    int transactionDepth() const { return depth_; }
    // Runs `f` once as the open transaction ends: with true just before its
    // commit, inside it (a failure fails the commit); with false after its
    // rollback. One per `key`; dropTransactionEnd forgets it.
    void atTransactionEnd(const void *key, std::function<void(bool committing)> f);
    void dropTransactionEnd(const void *key);
    // PostgreSQL: the session's server process (0 elsewhere).
    qint64 backendPid() const { return backendPid_; }
    // SQLite: how long a statement waits for another connection's lock
    // before it fails as locked (0: it fails at once). Opening sets the
    // lock time-out of the parameters.
    void setBusyTimeout(int ms);
    // Rolls back the whole transaction left open (every level), for a
    // failure that left its owner without ending it; its guards are spent:
    // their commit refuses. Answers how many levels were open.
    int rollbackAll();
    // Refuses (db::Error) when the databases cannot be written: a read-only
    // file or folder (SQLite), a read-only session (PostgreSQL).
    void checkWritable();
    QSqlDatabase &qt() { return qdb_; }
    // This connection's share of totalCounts() (PostgreSQL's buffers
    // are the process's only).
    const Counts &counts() const { return counts_; }

    // What differs by engine, asked by what it is for (capacidades.cpp).
    // Statements travel to a server: each answer waited for costs a round
    // trip, and reads() and write() share one. In process there is none to save.
    bool serverRoundTrips() const;
    // A commit writes and syncs the database's files itself: long runs group
    // their units in one transaction, and a write that would change nothing
    // is worth skipping.
    bool commitSyncsFiles() const;
    // A write transaction locks the whole database until it ends, so rows
    // need no lock of their own and a hold through another connection would
    // only wait for it.
    bool locksWholeDatabase() const;
    // The database runs functions stored in its own language (triggers'
    // bodies included); elsewhere the program registers its own functions
    // on the connection's handle.
    bool storedFunctions() const;
    // The driver scans every bound value to place each one: many rows of
    // values go cheaper as one bound text the database unpacks.
    bool bindsScanned() const;

private:
    friend class Transaction;
    friend class RetryableStep;
    friend class RowBatch;
    friend class Reserva;
    friend class TimeLimit;
    friend class SQLiteBackend;
    friend class PostgresBackend;
    friend class SqliteSession;
    friend class PgSession;
    friend QStringList otherSessionHosts(Connection &, const QStringList &, const Sessions &);
    friend void insertRow(Connection &, const QString &, const QString &, const Binds &, const QString &);
    friend void insertRows(Connection &, const QString &, const QString &, const QString &, const QVector<Binds> &);
    friend void updateRow(Connection &, const QString &, const QStringList &, const QStringList &, const Binds &,
                          const QString &);
    struct Prepared;
    int run(const QString &sql, const Binds &binds, Rows *out, bool plannedForValues = false);
    Rows queryPlannedOutsideTransaction(const QString &sql, const Binds &binds, const RowSink *each = nullptr);
    friend Rows queryPlannedForOwnValues(Connection &, const QString &, const Binds &);
    friend void queryPlannedForOwnValues(Connection &, const QString &, const Binds &, const RowSink &);
    int execute(const QString &sql, const Binds &binds, Rows *out, bool &lost);
    Error failed(const QString &sql, const class QSqlError &err, bool &lost);
    bool pipelines() const;
    void sendWrite(const QString &sql, const Binds &binds);
    void touch(RetryableStep &s);
    void touchOpenStep();
    void flushBatchFor(const QString &sql);
    std::vector<Rows> readsOneByOne(const std::vector<Read> &statements);
    void settle(bool raise);
    void abandonTransaction();
    void refuseNul(const Binds &binds) const;
    void drop(Prepared &p);
    void makeRoom();
    void control(const QString &sql, bool nesting = false);
    void connect();
    void disconnect();
    bool connected() const;
    void ready();
    void refuseIfSpoiled() const;
    bool broken(const class QSqlError &err);
    Error reopen(const QString &cause);
    void begin();
    void commit();
    void rollback();
    Error failure(const QString &sql, const class QSqlError &err) const;
    QString schemaOf(const QString &dbName) const;
    int runQt(const QString &sql, const Binds &binds, Rows *out, bool &lost, Prepared *kept, bool ok);
    void forget(const QString &sql);
    bool keeps(const QString &sql, bool bound);
    QStringList stepSavepoint();
    void takeStepSavepoint(bool &lost);
    void takeStepSavepointAhead();
    void sendBegin();
    void payOwed();
    void notTaken(const QStringList &sent, int level);
    quint64 queueStep();
    bool send(QSqlQuery &q, const QStringList &statements);
    QStringList releasePending();
    void levelEnded();
    void trip();
    void parsed();
    void countStatement();
    // While counting: rows a read handed over, and the engine's work.
    void fetched(quint64 rows);
    void worked(quint64 hits, quint64 misses, quint64 writes, quint64 steps);

    Params params_;
    QString ownDb_, otherDb_;
    QString connName_;
    // tableName's answers (a run names the same few tables per item, more
    // of them than a short list keeps).
    struct NameKey {
        QString db, table;
        bool operator==(const NameKey &o) const { return table == o.table && db == o.db; }
    };
    struct NameKeyHash {
        size_t operator()(const NameKey &k) const noexcept;
    };
    mutable std::unordered_map<NameKey, QString, NameKeyHash> namesSeen_;
    QSqlDatabase qdb_;
    // What differs by engine, chosen with the parameters.
    const EngineBackend *engine_;
    const Dialect *dialect_;
    std::unique_ptr<EngineSession> session_;
    int depth_ = 0;
    bool wanted_ = false;
    // A lock met while the engine tries again: who holds it is not looked up.
    bool semDono_ = false;
    // Open guards; those of a lost session refuse every statement until
    // they are gone, so nothing runs outside the transaction they stood for.
    std::vector<class Transaction *> guards_;
    int staleGuards_ = 0;
    // Statements stay prepared on the session, keyed by their text, so a
    // statement run again costs one round trip (PostgreSQL) and no new
    // parse: those with values at once, those without from their second
    // run. SQLite runs again those that return columns only inside a
    // transaction (see sessao_sqlite.cpp), and keeps none run outside one.
    struct Prepared {
        std::unique_ptr<QSqlQuery> query;
        int binds = 0;
        quint64 used = 0;
        quint64 shape = 0; // shapeEpoch_ when prepared
        bool rows = false; // returns columns
        // PostgreSQL: the statement's name on the session (prepared through
        // libpq), and its parameters' types once a value needed them.
        QByteArray name;
        std::vector<quint32> types;
        bool typed = false;
        quint32 runs = 0; // since prepared (PostgreSQL)
        // SQLite: the columns' names, read at the first run.
        QStringList names;
        std::shared_ptr<const ColumnIndex> index;
        bool named = false;
        // SQLite: the transaction (its first level's serial) a statement
        // returning columns was last run in.
        quint64 tx = 0;
    };
    // Every statement looks its text up here: a hash cheaper than Qt's
    // over texts of hundreds of characters.
    struct TextHash {
        size_t operator()(const QString &s) const noexcept;
    };
    std::unordered_map<QString, Prepared, TextHash> prepared_;
    QSet<QString> seen_;
    quint64 uses_ = 0;
    // Raised by DDL run here: a kept statement returning columns is
    // prepared again, as PostgreSQL refuses a plan whose columns changed.
    quint64 shapeEpoch_ = 0;
    // When each open level began (a serial shared with the steps).
    std::vector<quint64> levelSerial_;
    // Savepoints taken for retryable steps, oldest first, with the level
    // they were taken at.
    struct StepMark {
        quint64 step;
        QString name;
        int level;
        quint64 mark;   // marks_ when taken
        quint64 writes; // writes_ when taken
    };
    std::vector<StepMark> steps_;
    quint64 savepoints_ = 0;
    // PostgreSQL: what a nested level's begin owes the server (its
    // savepoint, the step's before it, releases before those), sent in
    // front of the level's next statement, in its round trip. A level whose
    // savepoint was not taken (what went before it failed) is unsaved_ (its
    // depth): its rollback has nothing to go back to, and the transaction
    // stays failed.
    QStringList owed_;
    int owedDepth_ = 0;
    int unsaved_ = 0;
    // Savepoints taken so far (steps and nested levels), and the one each
    // open level began with (0 for the transaction itself): a batch of rows
    // knows by them which rows a rollback undid.
    quint64 marks_ = 0;
    std::vector<quint64> levelMarks_;
    // The savepoint of a nested level that ended, released with the next
    // savepoint taken (one round trip for both): it is the newest, so a
    // rollback to any other savepoint or the transaction's end removes it.
    QString pendingRelease_;
    std::vector<std::pair<const void *, std::function<void(bool)>>> atEnd_;
    quint64 pendingWrites_ = 0; // writes_ when that savepoint was taken
    // Statements that may have changed something (all but plain reads), so
    // far: a savepoint with nothing written since stands where a new one
    // would, and the next step or level takes it over in place of a round
    // trip, with a mark of its own (rows queued meanwhile were queued before
    // it). Rows queued in a batch count once sent, not when queued.
    quint64 writes_ = 0;
    std::vector<quint64> levelWrites_; // writes_ when each open level's savepoint was taken
    RowBatch *batch_ = nullptr;
    // Answers the engine's session still owes (PostgreSQL: writes sent in
    // pipeline mode, see sessao_postgres.cpp), and whether commands went
    // since it last asked for them. They are read before anything else runs
    // here; a failure read where it cannot be raised (a batch's end) is
    // raised by the next statement.
    bool piping_ = false;
    bool unsynced_ = false;
    std::optional<Error> deferred_;
    // A statement failed inside the open transaction and no savepoint has
    // been rolled back to since (PostgreSQL then refuses all but that).
    bool spoiled_ = false;
    // PostgreSQL: the transaction's BEGIN, not sent yet: it goes with the
    // first thing sent in it (one round trip less); nothing sent, nothing
    // to commit or roll back.
    bool beginPending_ = false;
    // PostgreSQL: this session's server process and search path, for the
    // lock holders' lookup a failed transaction makes on a side connection.
    qint64 backendPid_ = 0;
    // SQLite: this connection's session marker (one per connection).
    QString marker_;
    QString searchPath_;
    std::shared_ptr<Connection *> self_;
    // The taker of the rows of the read running now, when they go to it as
    // they come (PgSession::runPlannedForValues).
    const RowSink *each_ = nullptr;
    Counts counts_;
    // The counting period the engine's session last started from (see trip).
    quint64 countEpoch_ = 0;
};

// Creates an empty SQLite file readable by its owner only (customer data,
// passwords). False when the file exists already; throws db::Error when it
// cannot be made.
bool createPrivateFile(const QString &file);

// Runs statements on the server outside any suite database (PostgreSQL
// schema creation and removal); nothing on SQLite.
void serverExec(const Params &p, const QStringList &statements);
// Runs fn on a bare connection to the server's database, closed afterwards.
void serverSession(const Params &p, const std::function<void(QSqlDatabase &)> &fn);

// While it lives, a statement of the connection that runs longer than `ms`
// is stopped and fails. SQLite: a progress handler; PostgreSQL:
// statement_timeout local to the open transaction, which it needs.
class TimeLimit {
public:
    TimeLimit(Connection &c, int ms);
    ~TimeLimit();
    TimeLimit(const TimeLimit &) = delete;
    TimeLimit &operator=(const TimeLimit &) = delete;
private:
    Connection &c_;
    QDeadlineTimer limit_;
};

// Rolls back unless committed. Nested guards become savepoints.
// SQLite: BEGIN IMMEDIATE takes the write lock of both attached files, so
// while one suite connection holds a transaction, writes through the other
// connection of the same workstation wait and fail as locked; write the
// other database through the connection holding the transaction (tableName).
class Transaction {
public:
    explicit Transaction(Connection &c);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
private:
    friend class Connection;
    Connection &c_;
    bool done_ = false;
    bool stale_ = false; // its session was lost
    bool undone_ = false; // rolled back under it (rollbackAll)
    int level_;
};

// PostgreSQL keeps one plan for a prepared statement after a few runs, made
// for an average value; where a column's values are skewed (a prefix that
// matches thousands, an origin no request follows), the rare value's run
// then reads the whole table or sorts every match. The statements that
// follow in the open transaction, to its end, are planned for their own
// values. Nothing on SQLite, which plans each run.
void planForOwnValues(Connection &c);
// One read planned for its own values: outside a transaction, alone (one
// round trip, as a plain read); inside one, in it, and what follows it
// there is planned so too, to its end.
Rows queryPlannedForOwnValues(Connection &c, const QString &sql, const Binds &binds = {});
// The same read, its rows handed to `each` in order. On PostgreSQL outside
// a transaction they go as they come, none kept: a list of tens of
// thousands of rows is then the only copy held, and is built while the
// server still reads. Elsewhere the rows are read whole first. A failure
// midway throws after the rows before it were handed; when `each` throws,
// the read is ended first and the session goes on.
void queryPlannedForOwnValues(Connection &c, const QString &sql, const Binds &binds, const RowSink &each);
// PostgreSQL puts a cache before an inner look-up by key where it expects
// the keys to repeat; a set read whose keys recur across the years but not
// within the read never hits it and pays more than the look-ups. The
// statements that follow in the open transaction, to its end, are planned
// without it. Nothing on SQLite.
void planWithoutLookUpCache(Connection &c);
// The joins of the statements that follow in the open transaction (to its
// end, or to the call with `on` false) go by hashing or merging their sets,
// never by one inner look-up per row: for a set read whose statistics were
// taken while its rows were in another state, and promise one of them.
// Nothing on SQLite.
void planJoinsBySets(Connection &c, bool on);

} // namespace db
