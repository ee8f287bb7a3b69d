#include "platform/db/sqlitefold.h"
#include "platform/db/erro.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>
#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace db {

namespace {

const QString kAccentedLower = QString::fromUtf8("áàâãäåéèêëíìîïóòôõöúùûüçñýÿ");
const QString kPlainLower = QString::fromUtf8("aaaaaaeeeeiiiiooooouuuucnyy");

// A text function of one argument; NULL stays NULL.
template <QString (*F)(const QString &)>
void textFn(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *txt = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    QByteArray out = F(QString::fromUtf8(txt)).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

QString upperText(const QString &s) { return s.toUpper(); }
QString lowerText(const QString &s) { return s.toLower(); }

const char *const kFunctions[] = {"rq_fold", "rq_upper", "rq_lower"};

} // namespace

QString foldText(const QString &s)
{
    QString out = s.toLower();
    for (QChar &c : out) {
        int i = kAccentedLower.indexOf(c);
        if (i >= 0)
            c = kPlainLower[i];
    }
    return out;
}

void configureSqliteLibrary()
{
    static std::once_flag feito;
    std::call_once(feito, [] {
        // A savepoint's journal (each request of a run inside a caller's
        // transaction has one) stays in memory: at the library's 64 KiB
        // one request's pages went to a temporary file, a system call per
        // page. Never spilled: the system's SQLite fails a statement whose
        // journal spills past a size of 256 KiB or more as "database or disk
        // is full" (one rewriting a large work table in a transaction).
        // Refused (ignored) once the library runs.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);
    });
}

void registerSqliteFunctions(QSqlDatabase &db)
{
    QVariant h = db.driver()->handle();
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        throw Error(ErrorKind::Connection, "SQLite handle unavailable");
    using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);
    const std::pair<const char *, Fn> fns[] = {
        {"rq_fold", textFn<foldText>}, {"rq_upper", textFn<upperText>}, {"rq_lower", textFn<lowerText>}};
    for (const auto &[nome, fn] : fns)
        sqlite3_create_function_v2(handle, nome, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr,
                                   nullptr);
}

bool sqliteFunctionRegistered(const QString &name)
{
    for (const char *f : kFunctions)
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {
int expirou(void *limite) { return static_cast<const QDeadlineTimer *>(limite)->hasExpired() ? 1 : 0; }
} // namespace

void setSqliteDeadline(QSqlDatabase &db, const QDeadlineTimer *limite)
{
    QVariant h = db.driver()->handle();
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        return;
    if (limite)
        sqlite3_progress_handler(handle, 1000, expirou, const_cast<QDeadlineTimer *>(limite));
    else
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

void setSqliteBusyHandler(QSqlDatabase &db, int (*fn)(void *, int), void *arg)
{
    QVariant h = db.driver()->handle();
    if (auto *handle = *static_cast<sqlite3 *const *>(h.data()))
        sqlite3_busy_handler(handle, fn, arg);
}

bool sqliteReadOnly(QSqlDatabase &db, const QString &schema)
{
    QVariant h = db.driver()->handle();
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    return handle && sqlite3_db_readonly(handle, schema.toUtf8().constData()) == 1;
}

bool sqliteHasTable(QSqlDatabase &db, const QString &schema, const QString &table)
{
    QVariant h = db.driver()->handle();
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        throw Error(ErrorKind::Connection, "SQLite handle unavailable");
    // Without a column the call only looks the table up.
    return sqlite3_table_column_metadata(handle, schema.toUtf8().constData(), table.toUtf8().constData(), nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

struct SondaEsquema {
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    // BEGIN and COMMIT of a read of its own, prepared at its first.
    sqlite3_stmt *inicio = nullptr, *fim = nullptr;
    bool primeira = true;
};

SondaEsquema *criaSondaEsquema(QSqlDatabase &db, const QStringList &schemas)
{
    QVariant h = db.driver()->handle();
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    if (!handle)
        return nullptr;
    // Each schema read checks that schema's version before it runs.
    QStringList partes;
    for (const QString &s : schemas)
        partes << "SELECT 1 FROM " + s + ".sqlite_master";
    const QByteArray sql = (partes.join(" UNION ALL ") + " LIMIT 1").toUtf8();
    auto *sonda = new SondaEsquema;
    sonda->db = handle;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &sonda->stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(sonda->stmt);
        delete sonda;
        return nullptr;
    }
    return sonda;
}

namespace {
// The probe's run: whether it read, and whether SQLite prepared it again
// since its last run (always on the first).
bool sondaLeu(SondaEsquema *sonda, bool &mudou)
{
    const int antes = sqlite3_stmt_status(sonda->stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int r = sqlite3_step(sonda->stmt);
    sqlite3_reset(sonda->stmt);
    mudou = std::exchange(sonda->primeira, false) ||
            sqlite3_stmt_status(sonda->stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != antes;
    return r == SQLITE_ROW || r == SQLITE_DONE;
}

// Runs a kept transaction statement once; SQLITE_DONE when it went through.
int passo(sqlite3 *db, sqlite3_stmt *&stmt, const char *sql)
{
    if (!stmt && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return SQLITE_ERROR;
    }
    const int r = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return r;
}
} // namespace

bool esquemaMudou(SondaEsquema *sonda)
{
    bool mudou = false;
    return !sondaLeu(sonda, mudou) || mudou;
}

LeituraSonda abreLeituraSonda(SondaEsquema *sonda, bool &mudou)
{
    if (!sqlite3_get_autocommit(sonda->db) || passo(sonda->db, sonda->inicio, "BEGIN") != SQLITE_DONE)
        return LeituraSonda::Fora;
    if (!sondaLeu(sonda, mudou)) {
        fechaLeituraSonda(sonda);
        return LeituraSonda::NaoLeu;
    }
    return LeituraSonda::Aberta;
}

void fechaLeituraSonda(SondaEsquema *sonda)
{
    // A read-only transaction: its end writes nothing; ROLLBACK when the
    // COMMIT could not end it.
    if (passo(sonda->db, sonda->fim, "COMMIT") != SQLITE_DONE && !sqlite3_get_autocommit(sonda->db))
        sqlite3_exec(sonda->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void apagaSondaEsquema(SondaEsquema *sonda)
{
    if (!sonda)
        return;
    sqlite3_finalize(sonda->inicio);
    sqlite3_finalize(sonda->fim);
    sqlite3_finalize(sonda->stmt);
    delete sonda;
}

SqlitePages sqlitePages(QSqlDatabase &db)
{
    QVariant h = db.driver()->handle();
    auto *handle = *static_cast<sqlite3 *const *>(h.data());
    SqlitePages p;
    if (!handle)
        return p;
    auto toma = [&](int op, quint64 &n) {
        int cur = 0, hi = 0;
        if (sqlite3_db_status(handle, op, &cur, &hi, 1) == SQLITE_OK)
            n = quint64(cur);
    };
    toma(SQLITE_DBSTATUS_CACHE_HIT, p.hits);
    toma(SQLITE_DBSTATUS_CACHE_MISS, p.misses);
    toma(SQLITE_DBSTATUS_CACHE_WRITE, p.writes);
    return p;
}

quint64 sqliteSteps(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    if (!r)
        return 0;
    const QVariant h = r->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return 0;
    auto *stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
    return stmt ? quint64(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1)) : 0;
}

} // namespace db
