#include "platform/db/backend.h"
#include "platform/db/guarda.h"
#include "platform/db/sessao_sqlite.h"
#include "platform/db/sessoes.h"
#include "platform/db/sqlitefold.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>
#include <unistd.h>

namespace db {

using detail::checkedName;
using detail::kTempoEsgotado;
using detail::pidAlive;
using detail::sessionsDir;

// Negative: KiB rather than pages.
constexpr int kCacheKiB = -16384;

// SQLite: one file per suite database, the other ATTACHed under its name; a
// transaction takes the files for writing, and a marker file per connection
// tells the other sessions.
class SQLiteBackend final : public EngineBackend {
public:
    SQLiteBackend() : EngineBackend(false, false, true) {}

    const Dialect &dialect() const override { return sqliteDialect(); }
    std::unique_ptr<EngineSession> session(Connection &c) const override
    {
        return std::make_unique<SqliteSession>(c);
    }

    void configure(Connection &c) const override
    {
        QString file = c.params_.sqliteFile(c.ownDb_);
        if (!QFile::exists(file))
            throw Error(ErrorKind::Connection, "O banco de dados " + c.ownDb_ + " não foi localizado (" + file + ").");
        configureSqliteLibrary();
        c.qdb_ = QSqlDatabase::addDatabase("QSQLITE", c.connName_);
        c.qdb_.setDatabaseName(file);
        c.qdb_.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(c.params_.lockTimeoutMs));
    }

    void setUp(Connection &c) const override
    {
        registerSqliteFunctions(c.qdb_);
        guarda::conecta(c);
        // Ours in place of the driver's time-out: the same waits, and
        // an observer is told of them.
        SqliteSession &s = SqliteSession::of(c);
        s.setBusyTimeout(c.params_.lockTimeoutMs);
        setSqliteBusyHandler(c.qdb_, &SqliteSession::busy, &s);
        c.exec("PRAGMA journal_mode=DELETE");
        cacheFor(c, "main");
        attachOther(c);
        registerSession(c);
    }

    void closed(Connection &c) const override
    {
        if (!c.marker_.isEmpty())
            QFile::remove(std::exchange(c.marker_, QString()));
    }

    void reach(Connection &c, const QString &dbName) const override
    {
        // sqliteFile() refuses a name unfit for the statement.
        const QString arquivo = c.params_.sqliteFile(dbName);
        c.exec("ATTACH DATABASE ? AS " + dbName.toUpper(), {arquivo});
        cacheFor(c, dbName.toUpper());
    }

    QString schemaOf(const Connection &c, const QString &n) const override
    {
        if (n == c.ownDb_)
            return "main";
        return checkedName(n);
    }
    QString tableName(const Connection &c, const QString &n, const QString &table) const override
    {
        if (n == c.ownDb_)
            return table;
        return checkedName(n) + "." + table;
    }

    Error failure(const QSqlError &err) const override
    {
        const QString code = err.nativeErrorCode();
        const QString text = err.databaseText().isEmpty() ? err.text() : err.databaseText();
        if (text.contains("UNIQUE constraint failed") || code == "2067" || code == "1555")
            return Error::duplicate(text);
        if (text.contains("NOT NULL constraint failed") || code == "1299")
            return Error::nulo(text);
        if (text.contains("database is locked") || text.contains("database table is locked") ||
            code == "5" || code == "6")
            return Error::lock();
        if (code == "9" || text == "interrupted")
            return Error(ErrorKind::Other, kTempoEsgotado, code);
        return Error(ErrorKind::Other, text, code);
    }

    // SQLite keeps no lock owners: the other hosts with a session on the
    // database.
    QStringList lockHolders(QSqlDatabase &, const Params &p, const QString &ownDb, const QString &, const QString &,
                            qint64, const QString &) const override
    {
        QStringList hosts;
        for (const QString &f : QDir(sessionsDir(p)).entryList(QDir::Files)) {
            const QStringList parts = f.split('@');
            if (parts.size() >= 3 && parts[0] == ownDb && parts[1] != p.applicationTag && !hosts.contains(parts[1]) &&
                pidAlive(parts[2].toLongLong()))
                hosts << parts[1];
        }
        return hosts;
    }

    // BEGIN IMMEDIATE holds the write lock of every attached file.
    void begin(Connection &c) const override { SqliteSession::of(c).beginLocked("BEGIN IMMEDIATE"); }

    void checkWritable(Connection &c) const override
    {
        // Without the write lock: a start is not refused, nor kept waiting,
        // while other workstations write. Writing needs the file and, for the
        // journal beside it, its folder (as this process's effective user).
        const QString file = c.params_.sqliteFile(c.ownDb_);
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        if (!sqliteReadOnly(c.qdb_, "main") && ::euidaccess(folder.constData(), W_OK | X_OK) == 0)
            return;
        throw Error(ErrorKind::Connection, QString::fromUtf8("Não é possível gravar no banco de dados ") + c.ownDb_ + " (" +
                                               file +
                                               QString::fromUtf8("): o arquivo ou a sua pasta é somente leitura. "
                                                                 "Verifique as permissões."));
    }

    // A progress handler.
    void startTimeLimit(Connection &c, const QDeadlineTimer *limit, int) const override
    {
        setSqliteDeadline(c.qt(), limit);
    }
    void endTimeLimit(Connection &c) const override
    {
        if (c.isOpen())
            setSqliteDeadline(c.qt(), nullptr);
    }

    bool tableExists(Connection &c, const QString &table, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND lower(name) = lower(?)", {table}).isValid();
    }
    bool viewExists(Connection &c, const QString &view, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'view' AND lower(name) = lower(?)", {view}).isValid();
    }
    bool columnExists(Connection &c, const QString &table, const QString &column, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM pragma_table_info(?, ?) WHERE lower(name) = lower(?)",
                        {table, schema, column}).isValid();
    }
    // Functions live in the program.
    bool functionExists(Connection &c, const QString &name, const QString &) const override
    {
        return sqliteFunctionRegistered(name) ||
               c.scalar("SELECT 1 FROM pragma_function_list WHERE lower(name) = lower(?)", {name}).isValid();
    }
    bool triggerExists(Connection &c, const QString &name, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'trigger' AND lower(name) = lower(?)", {name}).isValid();
    }
    bool indexExists(Connection &c, const QString &table, const QString &index, const QString &schema) const override
    {
        return c.scalar("SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'index' AND lower(tbl_name) = "
                        "lower(?) AND lower(name) = lower(?)",
                        {table, index}).isValid();
    }
    bool databaseExists(Connection &c, const QString &dbName) const override
    {
        return QFile::exists(c.params_.sqliteFile(dbName));
    }

    // Markers name their database.
    QString sessionDb(const Params &, const QString &dbName) const override { return dbName.toUpper(); }
    void eachSession(Connection &c, const Sessions &which,
                     const std::function<void(const QString &, const QString &)> &add) const override
    {
        // Each open connection leaves a marker file; a marker of this
        // host whose process is gone is stale and removed (another
        // host's process cannot be looked up from here).
        const Params &p = c.params_;
        QDir dir(sessionsDir(p));
        const QString tagHost = p.applicationTag.trimmed().toUpper();
        for (const QString &f : dir.entryList(QDir::Files)) {
            const QStringList parts = f.split('@');
            const QString path = dir.filePath(f);
            if (parts.size() < 3 || path == c.sessionMarker() || (which.also && path == which.also->sessionMarker()))
                continue;
            if (parts[1].trimmed().toUpper() == tagHost && !pidAlive(parts[2].toLongLong())) {
                dir.remove(f);
                continue;
            }
            add(parts[0], parts[1]);
        }
    }

private:
    static void attachOther(Connection &c)
    {
        if (c.otherDb_.isEmpty())
            return;
        QString file = c.params_.sqliteFile(c.otherDb_);
        if (!QFile::exists(file)) {
            c.disconnect();
            throw Error(ErrorKind::Connection, "O banco de dados " + c.otherDb_ + " não foi localizado (" + file + ").");
        }
        c.exec("ATTACH DATABASE ? AS " + checkedName(c.otherDb_), {file});
        cacheFor(c, checkedName(c.otherDb_));
    }

    // The library's 2 MiB cache fills with a batch's dirty index pages and
    // spills them to the file mid-transaction (a journal sync and a second
    // write of each page at the commit). The cache is per file, an ATTACHed
    // one starts at the default; 16 MiB is a cap, not a reservation.
    static void cacheFor(Connection &c, const QString &schema)
    {
        c.exec("PRAGMA " + schema + ".cache_size = " + QString::number(kCacheKiB));
    }

    static void registerSession(Connection &c)
    {
        // The fourth part tells this process's connections apart.
        static std::atomic<quint64> serial{0};
        QDir().mkpath(sessionsDir(c.params_));
        c.marker_ = sessionsDir(c.params_) +
                    QString("/%1@%2@%3@%4").arg(c.ownDb_, c.params_.applicationTag).arg(::getpid()).arg(++serial);
        QFile f(c.marker_);
        if (f.open(QIODevice::WriteOnly))
            f.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8());
    }
};

const EngineBackend &sqliteBackend()
{
    static const SQLiteBackend b;
    return b;
}

} // namespace db
