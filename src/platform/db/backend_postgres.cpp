#include "platform/db/backend.h"
#include "platform/db/postgres.h"
#include "platform/db/sessao_postgres.h"
#include "platform/db/sessoes.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <mutex>
#include <optional>

namespace db {

using detail::kTempoEsgotado;
using detail::pgTag;

// PostgreSQL: one database, one schema per suite database; a server process
// per session, rows locked one by one.
class PostgresBackend final : public EngineBackend {
public:
    PostgresBackend() : EngineBackend(true, true, false) {}

    const Dialect &dialect() const override { return postgresDialect(); }
    std::unique_ptr<EngineSession> session(Connection &c) const override { return std::make_unique<PgSession>(c); }

    void configure(Connection &c) const override
    {
        const Params &p = c.params_;
        c.qdb_ = QSqlDatabase::addDatabase("QPSQL", c.connName_);
        c.qdb_.setHostName(p.pgHost);
        c.qdb_.setPort(p.pgPort);
        c.qdb_.setUserName(p.pgUser);
        c.qdb_.setPassword(p.pgPassword);
        c.qdb_.setDatabaseName(p.pgDatabase);
        // Other workstations are told apart by this tag (see otherSessionHosts).
        // No just-in-time compilation: our statements are short reads and
        // writes, and a listing's compile costs more than it saves (12-15 ms
        // on each run of one). In the startup packet it costs no round trip,
        // and a reopened or cloned session carries it too. The options given
        // here replace PGOPTIONS, so the site's own follow ours and win.
        QString opcoes = "-c jit=off";
        const QString doAmbiente = QString::fromLocal8Bit(qgetenv("PGOPTIONS")).trimmed();
        if (!doAmbiente.isEmpty())
            opcoes += ' ' + doAmbiente;
        opcoes.replace('\\', "\\\\").replace('\'', "\\'");
        c.qdb_.setConnectOptions("connect_timeout=10;options='" + opcoes + "';application_name=" +
                                 pgTag(p.pgSchema(c.ownDb_), p.applicationTag));
    }

    void setUp(Connection &c) const override
    {
        QString own = c.params_.pgSchema(c.ownDb_);
        const QVariant pid = c.scalar("SELECT pg_backend_pid() FROM pg_namespace WHERE nspname = ?", {own});
        if (!pid.isValid())
            throw Error(ErrorKind::Connection, "O banco de dados " + c.ownDb_ + " não foi localizado.");
        c.backendPid_ = pid.toLongLong();
        c.searchPath_ = own;
        if (!c.otherDb_.isEmpty())
            c.searchPath_ += ", " + c.params_.pgSchema(c.otherDb_);
        c.searchPath_ += ", public";
        c.exec("SET search_path TO " + c.searchPath_);
        c.exec(QString("SET lock_timeout = %1").arg(c.params_.lockTimeoutMs));
        detail::noteServer(c.params_);
    }

    void closed(Connection &) const override {}
    // Every schema of the database is reachable already.
    void reach(Connection &, const QString &) const override {}

    QString schemaOf(const Connection &c, const QString &n) const override { return c.params_.pgSchema(n); }
    QString tableName(const Connection &c, const QString &n, const QString &table) const override
    {
        const QString esquema = c.params_.pgSchema(n);
        QString nome;
        nome.reserve(esquema.size() + 1 + table.size());
        nome.append(esquema).append(u'.').append(table);
        return nome;
    }

    Error failure(const QSqlError &err) const override
    {
        const QString code = err.nativeErrorCode();
        const QString text = err.databaseText().isEmpty() ? err.text() : err.databaseText();
        if (code == "23505")
            return Error::duplicate(text);
        if (code == "23502")
            return Error::nulo(text);
        if (code == "40P01")
            return Error(ErrorKind::Lock, Error::lock().description(), code);
        if (code == "55P03" || code == "40001")
            return Error::lock();
        if (code == "57014")
            return Error(ErrorKind::Other, kTempoEsgotado, code);
        if (err.type() == QSqlError::ConnectionError)
            return Error(ErrorKind::Connection, text, code);
        return Error(ErrorKind::Other, text, code);
    }

    // The transactions holding the row the message names, else the other
    // sessions holding a write lock on the table the message or the
    // statement names, in this database only (copies of one database share
    // table ids).
    QStringList lockHolders(QSqlDatabase &db, const Params &, const QString &, const QString &sql,
                            const QString &message, qint64 pid, const QString &aside) const override
    {
        QStringList hosts;
        static const QRegularExpression inMessage("relation \"([^\"]+)\"");
        static const QRegularExpression inRow("tuple (\\(\\d+,\\d+\\)) in relation \"([^\"]+)\"");
        static const QRegularExpression inSql("\\b(?:FROM|UPDATE|INTO)\\s+([A-Za-z_][A-Za-z0-9_.]*)",
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression qualifiedInSql(
            "\\b(?:FROM|UPDATE|INTO|JOIN)\\s+([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)",
            QRegularExpression::CaseInsensitiveOption);
        QStringList parts;
        if (const QRegularExpressionMatch m = inMessage.match(message); m.hasMatch())
            parts << m.captured(1);
        else if (const QRegularExpressionMatch s = inSql.match(sql); s.hasMatch())
            parts = s.captured(1).toLower().split('.');
        else
            return {};
        // The message names the table bare and both databases have tables
        // of the same name: the statement says which one it meant.
        for (auto it = qualifiedInSql.globalMatch(sql); parts.size() == 1 && it.hasNext();) {
            const QRegularExpressionMatch q = it.next();
            if (q.captured(2).compare(parts[0], Qt::CaseInsensitive) == 0)
                parts.prepend(q.captured(1).toLower());
        }
        QString table;
        for (QString part : parts)
            table += (table.isEmpty() ? "\"" : ".\"") + part.replace('"', "\"\"") + '"';
        const QRegularExpressionMatch row = inRow.match(message);
        // How many sessions it found, ours or not.
        auto names = [&](QSqlQuery &q) {
            int found = 0;
            if (q.exec())
                for (; q.next(); ++found) {
                    const QStringList tag = q.value(0).toString().split(QLatin1Char(':'));
                    if (tag.size() >= 3 && tag[0] == "rq")
                        hosts << tag.mid(2).join(QLatin1Char(':'));
                }
            return found;
        };
        auto look = [&](QSqlDatabase &on) {
            // The waiter's own transaction is over by now (the lock timed
            // out), so who blocked it is read from the row itself: its xmax,
            // or the members of the multixact there when the lock is shared
            // (also when a nested level updated a row its transaction locked).
            // Members are asked only where the number can be a live
            // multixact: the call fails on any other.
            if (row.hasMatch()) {
                QSqlQuery q(on);
                q.prepare("WITH t AS (SELECT xmax AS x, mxid_age(xmax) > 0 AND mxid_age(xmax) <= (SELECT "
                          "mxid_age(datminmxid) FROM pg_database WHERE datname = current_database()) AND NOT EXISTS "
                          "(SELECT 1 FROM pg_locks WHERE locktype = 'transactionid' AND transactionid = xmax) AS multi "
                          "FROM " + table + " WHERE ctid = CAST(? AS tid)), "
                          "x AS (SELECT x FROM t UNION ALL SELECT m.xid FROM t, "
                          "pg_get_multixact_members(CASE WHEN t.multi THEN t.x END) m) "
                          "SELECT DISTINCT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                          "WHERE l.locktype = 'transactionid' AND l.transactionid IN (SELECT x FROM x) AND l.granted "
                          "AND l.mode = 'ExclusiveLock' AND l.pid <> pg_backend_pid() AND l.pid <> ? ORDER BY 1");
                q.addBindValue(row.captured(1));
                q.addBindValue(pid);
                // A holder outside the program is still the holder.
                if (names(q) > 0)
                    return;
            }
            QSqlQuery q(on);
            q.prepare("SELECT DISTINCT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                      "WHERE l.relation = to_regclass(?) AND l.database = (SELECT oid FROM pg_database WHERE "
                      "datname = current_database()) AND l.pid <> pg_backend_pid() AND l.pid <> ? AND l.granted "
                      "AND l.mode IN ('RowShareLock', 'RowExclusiveLock', 'ShareRowExclusiveLock', 'ExclusiveLock', "
                      "'AccessExclusiveLock') ORDER BY 1");
            q.addBindValue(table);
            q.addBindValue(pid);
            names(q);
        };
        if (aside.isEmpty()) {
            look(db);
        } else {
            const QString name = db.connectionName() + "_travas";
            {
                QSqlDatabase side = QSqlDatabase::cloneDatabase(db, name);
                // Its search path is the session's: the table name may be bare.
                if (side.open()) {
                    QSqlQuery(side).exec("SET search_path TO " + aside);
                    look(side);
                }
                side.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        return hosts;
    }

    // The BEGIN goes with the first thing sent in the transaction.
    void begin(Connection &c) const override
    {
        c.ready();
        c.settle(true);
        c.beginPending_ = true;
    }

    void checkWritable(Connection &c) const override
    {
        if (c.scalar("SELECT current_setting('transaction_read_only')").toString() == "on")
            throw Error(ErrorKind::Connection, QString::fromUtf8("Não é possível gravar no banco de dados ") + c.ownDb_ +
                                                   QString::fromUtf8(": a conexão com o servidor é somente leitura."));
    }

    // Local to the open transaction, which it needs; it ends with it.
    void startTimeLimit(Connection &c, const QDeadlineTimer *, int ms) const override
    {
        if (c.transactionDepth() == 0)
            throw Error(ErrorKind::Other, "TimeLimit needs an open transaction.");
        c.exec(QString("SET LOCAL statement_timeout = %1").arg(qMax(1, ms)));
    }
    void endTimeLimit(Connection &) const override {}

    bool tableExists(Connection &c, const QString &table, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM information_schema.tables WHERE table_schema = ? AND table_name = lower(?) AND table_type = 'BASE TABLE'",
                        {schema, table}).isValid();
    }
    bool viewExists(Connection &c, const QString &view, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM information_schema.views WHERE table_schema = ? AND table_name = lower(?)",
                        {schema, view}).isValid();
    }
    bool columnExists(Connection &c, const QString &table, const QString &column, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM information_schema.columns WHERE table_schema = ? AND table_name = lower(?) AND column_name = lower(?)",
                        {schema, table, column}).isValid();
    }
    // Functions only: a procedure or an aggregate of that name does not count.
    bool functionExists(Connection &c, const QString &name, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ? "
                        "AND p.proname = lower(?) AND p.prokind = 'f'",
                        {schema, name}).isValid();
    }
    bool triggerExists(Connection &c, const QString &name, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE n.nspname = ? AND t.tgname = lower(?) AND NOT t.tgisinternal",
                        {schema, name}).isValid();
    }
    bool indexExists(Connection &c, const QString &table, const QString &index, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM pg_indexes WHERE schemaname = ? AND tablename = lower(?) AND lower(indexname) = lower(?)",
                        {schema, table, index}).isValid();
    }
    bool databaseExists(Connection &c, const QString &dbName) const override
    {
        return c.scalar("SELECT 1 FROM pg_namespace WHERE nspname = ?", {c.params_.pgSchema(dbName)}).isValid();
    }

    // Sessions name their schema.
    QString sessionDb(const Params &p, const QString &dbName) const override { return p.pgSchema(dbName).toUpper(); }
    void eachSession(Connection &c, const Sessions &which,
                     const std::function<void(const QString &, const QString &)> &add) const override
    {
        const Rows rows = c.query("SELECT pid, application_name FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND pid <> pg_backend_pid() AND application_name LIKE 'rq:%'");
        for (const Row &r : rows) {
            const QString tag = r.at(1).toString();
            const QStringList parts = tag.split(':');
            if (parts.size() < 3 || (which.also && r.at(0).toLongLong() == which.also->backendPid()))
                continue;
            // Compare as the tag was made, so a long or accented host
            // name still knows its own sessions.
            if (which.ownHost && tag.compare(pgTag(parts[1], *which.ownHost), Qt::CaseInsensitive) == 0)
                continue;
            add(parts[1], parts.mid(2).join(':'));
        }
    }
};

const EngineBackend &postgresBackend()
{
    static const PostgresBackend b;
    return b;
}

// The shared buffers the server's statements hit or read, from its statement
// statistics (pg_stat_statements: exact per statement, kept as each one
// ends, and nothing per session, so a process total). Read on a session of
// its own: the read is no statement or round trip of the connections', and
// it never waits for their transactions; its own text names the view, so
// it is left out of the sum. Without the statistics loaded nothing is
// made and the count is not known.
namespace {
const QString kServerCounts = QStringLiteral("rq_contagem_servidor");
std::mutex gServerMutex;
std::optional<Params> gServer;
// Whether the open counting session found the statistics.
bool gServerStats = false;
} // namespace

void detail::noteServer(const Params &p)
{
    const std::lock_guard lock(gServerMutex);
    gServer = p;
}

bool detail::serverBuffers(quint64 &buffers, quint64 &dropped)
{
    const std::lock_guard lock(gServerMutex);
    if (!gServer)
        return false;
    QSqlDatabase d = QSqlDatabase::database(kServerCounts, false);
    if (!d.isValid()) {
        d = QSqlDatabase::addDatabase("QPSQL", kServerCounts);
        d.setHostName(gServer->pgHost);
        d.setPort(gServer->pgPort);
        d.setUserName(gServer->pgUser);
        d.setPassword(gServer->pgPassword);
        d.setDatabaseName(gServer->pgDatabase);
        gServerStats = false;
        if (!d.open())
            return false;
        QSqlQuery q(d);
        // Asked first: IF NOT EXISTS would send each run a notice on stderr.
        gServerStats = q.exec("SHOW shared_preload_libraries") && q.next() &&
                       q.value(0).toString().contains("pg_stat_statements") &&
                       q.exec("SELECT 1 FROM pg_extension WHERE extname = 'pg_stat_statements'") &&
                       (q.next() || q.exec("CREATE EXTENSION pg_stat_statements"));
    }
    if (!gServerStats || !d.isOpen())
        return false;
    QSqlQuery q(d);
    if (!q.exec("SELECT coalesce(sum(shared_blks_hit + shared_blks_read), 0)::bigint, "
                "(SELECT dealloc FROM pg_stat_statements_info) FROM pg_stat_statements "
                "WHERE dbid = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                "AND query NOT LIKE '%pg_stat_statements%'") ||
        !q.next())
        return false;
    buffers = q.value(0).toULongLong();
    dropped = q.value(1).toULongLong();
    return true;
}

void detail::endServerBuffers()
{
    const std::lock_guard lock(gServerMutex);
    if (!QSqlDatabase::contains(kServerCounts))
        return;
    QSqlDatabase::database(kServerCounts, false).close();
    QSqlDatabase::removeDatabase(kServerCounts);
}

} // namespace db
