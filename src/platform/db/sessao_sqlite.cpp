#include "platform/db/sessao_sqlite.h"
#include "platform/db/sqlitefold.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <unistd.h>

namespace db {

using detail::plainRead;

namespace {
// How long SQLite's own wait may hold what a statement already locked.
constexpr int kEsperaCurtaMs = 25;
} // namespace

SqliteSession::~SqliteSession() { apagaSondaEsquema(std::exchange(sonda_, nullptr)); }

void SqliteSession::closing()
{
    apagaSondaEsquema(std::exchange(sonda_, nullptr));
    schemaChecked_ = 0;
    leaseTables.clear();
}

// Outside a transaction: a lock is waited for with nothing held.
// The engine's own wait keeps the lock it took on one attached file while
// it waits for the other; a writer of the other connection, whose commit
// locks the files in the other order, then waits for it in turn, and both
// wait out the whole time-out (reads failed after it as write refusals).
// Short engine waits, each given up and tried again after a pause, let the
// writer through; the whole wait is still the lock time-out.
template <class F>
auto SqliteSession::semPrender(bool leitura, F &&fn) -> decltype(fn())
{
    const int total = busyMs_;
    if (total <= 0)
        return fn();
    QElapsedTimer t;
    t.start();
    const auto volta = qScopeGuard([&, dono = c_.semDono_] {
        busyMs_ = total;
        c_.semDono_ = dono;
    });
    for (int vez = 0;; ++vez) {
        const int pausa = std::min(2 << std::min(vez, 5), 50) + int(::getpid() % 7);
        const bool ultima = t.elapsed() + kEsperaCurtaMs + pausa >= total;
        busyMs_ = ultima ? std::max(1, total - int(t.elapsed())) : std::min(total, kEsperaCurtaMs);
        // A read's refusal names nobody (see Connection::failed): no
        // holders looked up.
        c_.semDono_ = leitura || !ultima;
        try {
            return fn();
        } catch (const Error &e) {
            if (e.kind() != ErrorKind::Lock || e.deadlock())
                throw;
            if (ultima)
                throw;
        }
        ::usleep(useconds_t(pausa) * 1000);
    }
}

int SqliteSession::busy(void *self, int count)
{
    auto *s = static_cast<SqliteSession *>(self);
    if (Observer *o = detail::observer())
        o->waiting(s->c_);
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int n = int(std::size(delays));
    int delay = count < n ? delays[count] : delays[n - 1];
    const int prior = count < n ? totals[count] : totals[n - 1] + delay * (count - (n - 1));
    if (prior + delay > s->busyMs_)
        delay = s->busyMs_ - prior;
    if (delay <= 0)
        return 0;
    ::usleep(useconds_t(delay) * 1000);
    return 1;
}

void SqliteSession::beginLocked(const QString &sql)
{
    semPrender(false, [&] {
        c_.control(sql);
        return 0;
    });
}

int SqliteSession::run(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    if (c_.depth_ == 0 && busyMs_ > 0 && plainRead(sql))
        return semPrender(true, [&] {
            if (out)
                out->clear();
            return c_.execute(sql, binds, out, lost);
        });
    return c_.execute(sql, binds, out, lost);
}

// A statement returning columns stays only when run inside a transaction
// (see checkKeptReads), or in a read of its own.
int SqliteSession::runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    bool waited = false;
    const bool alone = out && c_.depth_ == 0 && plainRead(sql) && beginReadAlone(waited);
    const int busyMs = std::exchange(busyMs_, waited ? 0 : busyMs_);
    const auto endAlone = qScopeGuard([&] {
        busyMs_ = busyMs;
        if (alone)
            endReadAlone();
    });
    bool ok = false, reused = false;
    Connection::Prepared *kept = prepared(sql, int(binds.size()), reused, ok);
    const int affected = c_.runQt(sql, binds, out, lost, kept, ok);
    if (kept->rows && c_.depth_ == 0 && !alone)
        c_.forget(sql);
    return affected;
}

// One statement per call.
bool SqliteSession::send(QSqlQuery &q, const QStringList &statements)
{
    for (const QString &s : statements) {
        c_.trip();
        if (!q.exec(s))
            return false;
        if (counting())
            ran(q);
    }
    return true;
}

// The connection's page counts cover every statement since they were last
// taken (the schema probe's too); the machine's steps are the statement's.
void SqliteSession::countFrom() { sqlitePages(c_.qdb_); }

void SqliteSession::aboutToRun(const QSqlQuery &q) { sqliteSteps(q); }

void SqliteSession::ran(const QSqlQuery &q)
{
    const SqlitePages p = sqlitePages(c_.qdb_);
    c_.worked(p.hits, p.misses, p.writes, sqliteSteps(q));
}

// A transaction that wrote nothing has nothing to keep. A COMMIT would still
// write and sync a super-journal, as BEGIN IMMEDIATE took both files for
// writing.
void SqliteSession::commit()
{
    if (!c_.levelWrites_.empty() && c_.levelWrites_.front() == c_.writes_)
        c_.control("ROLLBACK");
    else
        c_.control("COMMIT");
}

// A statement returning columns, kept from an earlier transaction, runs
// again only while no connection changed a schema since (Qt's driver sizes
// a row from the columns the statement had before a run, and SQLite
// prepares a statement again within the run when the schema changed).
// Looked at once a transaction, before the first such statement runs
// again: the transaction's write lock keeps other connections' DDL out
// until it ends. Any change drops them all.
void SqliteSession::checkKeptReads()
{
    const quint64 tx = c_.levelSerial_.front();
    if (schemaChecked_ == tx)
        return;
    schemaChecked_ = tx;
    if (!sonda_)
        sonda_ = criaSondaEsquema(c_.qdb_, c_.otherDb_.isEmpty() ? QStringList{"main"} : QStringList{"main", c_.otherDb_});
    if (sonda_)
        c_.trip();
    if (!sonda_ || esquemaMudou(sonda_))
        std::erase_if(c_.prepared_, [tx](const auto &kv) { return kv.second.rows && kv.second.tx != tx; });
}

// Outside a transaction: a read whose statement may be kept runs in a read
// transaction of its own, the schemas looked at first in it, so no other
// connection's DDL comes between the look and the run, and the statement
// is not parsed again at each run. Answers whether it opened one; when the
// look could not read (a lock held past the busy time: `waited`), the read
// goes on without waiting again.
bool SqliteSession::beginReadAlone(bool &waited)
{
    if (!sonda_)
        sonda_ = criaSondaEsquema(c_.qdb_, c_.otherDb_.isEmpty() ? QStringList{"main"} : QStringList{"main", c_.otherDb_});
    if (!sonda_)
        return false;
    bool mudou = false;
    const LeituraSonda aberta = abreLeituraSonda(sonda_, mudou);
    if (aberta == LeituraSonda::Fora)
        return false;
    c_.trip(); // BEGIN
    c_.trip(); // the look
    if (aberta == LeituraSonda::NaoLeu) {
        c_.trip(); // its end
        std::erase_if(c_.prepared_, [](const auto &kv) { return kv.second.rows; });
        waited = true;
        return false;
    }
    if (mudou)
        std::erase_if(c_.prepared_, [](const auto &kv) { return kv.second.rows; });
    readAlone_ = true;
    return true;
}

void SqliteSession::endReadAlone()
{
    readAlone_ = false;
    c_.trip();
    fechaLeituraSonda(sonda_);
}

Connection::Prepared *SqliteSession::prepared(const QString &sql, int binds, bool &reused, bool &ok)
{
    auto &cache = c_.prepared_;
    auto it = cache.find(sql);
    if (it != cache.end() && it->second.rows) {
        if (c_.depth_ == 0) {
            // Its read of its own looked at the schemas (see readAlone_).
            if (!readAlone_) {
                cache.erase(it);
                it = cache.end();
            }
        } else if (it->second.tx != c_.levelSerial_.front()) {
            checkKeptReads();
            it = cache.find(sql);
        }
    }
    reused = it != cache.end() && it->second.binds == binds &&
             (!it->second.rows || it->second.shape == c_.shapeEpoch_);
    if (reused) {
        it->second.used = ++c_.uses_;
        if (c_.depth_ > 0)
            it->second.tx = c_.levelSerial_.front();
        ok = true;
        return &it->second;
    }
    if (it != cache.end())
        cache.erase(it);
    c_.makeRoom();
    auto q = std::make_unique<QSqlQuery>(c_.qdb_);
    q->setForwardOnly(true);
    c_.trip();
    c_.parsed();
    ok = q->prepare(sql);
    Connection::Prepared &p = cache[sql];
    p.query = std::move(q);
    p.binds = binds;
    p.used = ++c_.uses_;
    p.shape = c_.shapeEpoch_;
    if (c_.depth_ > 0)
        p.tx = c_.levelSerial_.front();
    return &p;
}

} // namespace db
