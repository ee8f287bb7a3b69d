#include "platform/db/sessao_postgres.h"
#include "platform/db/postgres.h"
#include "platform/db/vigia.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace db {

namespace {

// The values as they are bound: the list itself, shared and not copied,
// unless one of them is of a type normaliseBind rewrites.
Binds normalised(const Binds &binds)
{
    for (const QVariant &b : binds) {
        const int t = b.typeId();
        if (t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::Bool) {
            Binds values;
            values.reserve(binds.size());
            for (const QVariant &v : binds)
                values << normaliseBind(v);
            return values;
        }
    }
    return binds;
}

} // namespace

using detail::observer;
using detail::plainRead;

PgSession::PgSession(Connection &c) : c_(c) {}
PgSession::~PgSession() = default;

void PgSession::closing()
{
    if (c_.piping_ && c_.connected())
        if (void *h = pg::handle(c_.qdb_)) {
            sync();
            pg::collect(h, pipeSyncs_);
        }
    piped_.clear();
    pipeSyncs_ = 0;
    leaseTables.clear();
}

int PgSession::run(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    return c_.execute(sql, binds, out, lost);
}

void PgSession::commit()
{
    if (c_.beginPending_)
        c_.settle(true); // nothing was sent: nothing to commit
    else if (!commitPiped())
        c_.control("COMMIT");
}

bool PgSession::lost(const QSqlError &err)
{
    if (!c_.connected()) // the driver gave the session up itself
        return c_.wanted_;
    const QString code = err.nativeErrorCode();
    if (!code.isEmpty() && !code.startsWith("08") && !code.startsWith("57P"))
        return false;
    return !QSqlQuery(c_.qdb_).exec("SELECT 1");
}

// Statements without values in one round trip, the pending BEGIN first.
bool PgSession::send(QSqlQuery &q, const QStringList &statements)
{
    c_.trip();
    return q.exec((std::exchange(c_.beginPending_, false) ? "BEGIN; " : "") + statements.join("; "));
}

// Inside a transaction, and while no observer wants each statement answered
// before the next, in one round trip after the writes still unanswered.
std::vector<Rows> PgSession::reads(const std::vector<Read> &statements)
{
    if (observer())
        return c_.readsOneByOne(statements);
    c_.ready();
    std::vector<Rows> out(statements.size());
    std::vector<Binds> values(statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        const Read &r = statements[i];
        c_.refuseNul(r.binds);
        c_.flushBatchFor(r.sql);
        values[i] = normalised(r.binds);
        // Parameter types still unknown cost a round trip of their own.
        if (pg::needsTypes(values[i]))
            if (auto it = c_.prepared_.find(r.sql); it == c_.prepared_.end() || !it->second.typed)
                return c_.readsOneByOne(statements);
    }
    void *h = pg::handle(c_.qdb_);
    if (!h)
        return c_.readsOneByOne(statements);
    for (int attempt = 0;; ++attempt) {
        pipeOwed(h);
        c_.takeStepSavepointAhead();
        // A row lock or a write among them counts as a write (as in
        // execute), once its step's savepoint is taken.
        if (attempt == 0)
            for (const Read &r : statements)
                c_.writes_ += !plainRead(r.sql);
        if (c_.deferred_) // a failure read where it could not be raised
            c_.settle(true);
        if (!pg::enterPipeline(h))
            return c_.readsOneByOne(statements);
        c_.piping_ = true;
        pipeBegin(h);
        for (size_t i = 0; i < statements.size(); ++i) {
            out[i].clear();
            pipe(h, statements[i].sql, values[i], &out[i]);
        }
        try {
            c_.settle(true);
            return out;
        } catch (const Error &e) {
            // As query: a kept statement whose tables changed shape (another
            // session's DDL) is prepared again, and outside a transaction
            // run again once.
            const bool shape = e.nativeCode() == "0A000";
            if (!shape && e.nativeCode() != "26000")
                throw;
            for (const Read &r : statements)
                c_.forget(r.sql);
            if (!shape || attempt > 0 || c_.depth_ > 0 || !c_.connected())
                throw;
        }
    }
}

// The server fixes a statement's plan after its fifth run from the tables'
// sizes then, for good: a table filled from empty by the same run (a first
// issue into empty order tables) keeps a sequential scan that costs more
// with every row. Prepared again at runs 64, 256, 1024 ..., the plan follows
// the tables for a few round trips.
namespace {
bool replans(quint32 runs)
{
    return runs >= 64 && (runs & (runs - 1)) == 0 && (runs & 0x55555555u) != 0;
}
} // namespace

// PostgreSQL: the statement prepared through libpq (see postgres.h), null
// when the server refused it. The server fixes a parameter's type when it
// prepares: after DDL here (a code column rebuilt from numbers to text) a
// statement with values is prepared again, or it would cast to the old type.
Connection::Prepared *PgSession::prepared(const QString &sql, int binds, bool &reused, QSqlError &err,
                                               bool piped)
{
    auto it = c_.prepared_.find(sql);
    reused = it != c_.prepared_.end() && it->second.binds == binds &&
             ((!it->second.rows && binds == 0) || it->second.shape == c_.shapeEpoch_) && !replans(it->second.runs);
    if (reused) {
        it->second.used = ++c_.uses_;
        return &it->second;
    }
    quint32 runs = 0;
    // The same text under the same tables takes the same parameter types.
    std::optional<std::vector<quint32>> types;
    if (it != c_.prepared_.end()) {
        runs = it->second.runs + (replans(it->second.runs) ? 1 : 0);
        if (it->second.typed && it->second.shape == c_.shapeEpoch_ && it->second.binds == binds)
            types = it->second.types;
        c_.drop(it->second);
        c_.prepared_.erase(it);
    }
    c_.makeRoom();
    void *conn = pg::handle(c_.qdb_);
    if (!conn) {
        err = QSqlError("QPSQL: Unable to prepare statement", "no connection", QSqlError::ConnectionError);
        return nullptr;
    }
    const QByteArray name = "rq_p" + QByteArray::number(++statementNames_);
    if (piped) {
        // Its failure comes back with the answers (collect forgets it then).
        pg::sendPrepare(conn, name, sql);
        piped_.push_back({sql, name});
        c_.unsynced_ = true;
    } else {
        c_.trip();
        if (!pg::prepare(conn, name, sql, err))
            return nullptr;
    }
    c_.parsed();
    Connection::Prepared &p = c_.prepared_[sql];
    p.name = name;
    p.binds = binds;
    p.used = ++c_.uses_;
    p.shape = c_.shapeEpoch_;
    p.runs = runs;
    if (types) {
        p.types = std::move(*types);
        p.typed = true;
    }
    return &p;
}


// A kept statement on PostgreSQL: its values go as parameters of the
// prepared statement (one round trip), its rows come back whole.
int PgSession::runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    const Binds values = normalised(binds);
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        QSqlError err;
        Connection::Prepared *p = prepared(sql, int(values.size()), reused, err);
        if (p) {
            if (!p->typed && pg::needsTypes(values)) {
                c_.trip();
                p->types = pg::parameterTypes(pg::handle(c_.qdb_), p->name);
                p->typed = true;
            }
            c_.trip();
            const pg::Outcome o = pg::run(pg::handle(c_.qdb_), p->name, values, p->typed ? &p->types : nullptr, out);
            if (o.ok) {
                p->rows = o.select;
                ++p->runs;
                if (o.select)
                    c_.fetched(quint64(o.affected));
                return o.affected;
            }
            err = o.error;
        }
        Error e = c_.failed(sql, err, lost);
        const QString code = err.nativeErrorCode();
        // A kept statement whose tables changed shape since it was prepared
        // (another session's DDL) is prepared again, once; inside a
        // transaction the failure has spoilt it. Any other failure leaves
        // the prepared statement as good as it was.
        const bool retry = reused && attempt == 0 && !lost && c_.depth_ == 0 && code == "0A000";
        if (p && (code == "0A000" || code == "26000") && !lost)
            c_.forget(sql);
        if (retry)
            continue;
        throw e;
    }
}


// The unnamed statement: a new plan source at each parse, so planned for
// these values, in the one round trip a kept read costs. A number with a
// fraction is rounded to an integer parameter as a kept statement rounds
// it, by the types the unnamed statement's parse gives (two trips more).
int PgSession::runPlannedForValues(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    const Binds values = normalised(binds);
    QSqlError err;
    if (void *h = pg::handle(c_.qdb_)) {
        std::optional<pg::Outcome> o;
        if (!pg::needsTypes(values)) {
            c_.trip();
            o = pg::runOnce(h, sql, values, out, c_.each_);
        } else {
            c_.trip();
            if (pg::prepare(h, {}, sql, err)) {
                c_.trip();
                const std::vector<quint32> types = pg::parameterTypes(h, {});
                c_.trip();
                o = pg::run(h, {}, values, &types, out);
            }
        }
        c_.parsed();
        if (o && o->ok) {
            if (o->select)
                c_.fetched(quint64(o->affected));
            return o->affected;
        }
        if (o)
            err = o->error;
    } else {
        err = QSqlError("QPSQL: Unable to create query", "no connection", QSqlError::ConnectionError);
    }
    throw c_.failed(sql, err, lost);
}

// What a level's begin owes, into the pipeline ahead of the statement that
// follows (alone when the pipeline cannot be entered).
void PgSession::pipeOwed(void *h)
{
    if (c_.owed_.isEmpty())
        return;
    if (!c_.piping_) {
        if (!pg::enterPipeline(h)) {
            c_.payOwed();
            return;
        }
        c_.piping_ = true;
    }
    pipeBegin(h);
    for (const QString &sql : std::exchange(c_.owed_, {})) {
        piped_.push_back({sql, {}, nullptr, sql.startsWith("SAVEPOINT rq_tx") ? c_.owedDepth_ : 0});
        c_.unsynced_ = true;
        if (!pg::sendCommand(h, sql.toUtf8())) {
            c_.settle(true);
            throw Error(ErrorKind::Connection, "QPSQL: Unable to send query");
        }
    }
}


// The pending BEGIN as the open pipeline's first command.
void PgSession::pipeBegin(void *h)
{
    if (!c_.beginPending_)
        return;
    c_.beginPending_ = false;
    piped_.push_back({"BEGIN", {}});
    c_.unsynced_ = true;
    if (!pg::sendCommand(h, "BEGIN")) {
        c_.settle(true);
        throw Error(ErrorKind::Connection, "QPSQL: Unable to send query");
    }
}


// A batch's write whose answer is only its success (PostgreSQL, inside a
// transaction): sent in pipeline mode without waiting, so the server writes
// while the run goes on; settle reads the answer before the next thing
// that runs here. Elsewhere, and for values whose parameter types are not
// known yet (a round trip), it runs as any statement.
void PgSession::sendWrite(const QString &sql, const Binds &binds)
{
    const Binds values = normalised(binds);
    if (pg::needsTypes(values))
        if (auto it = c_.prepared_.find(sql); it == c_.prepared_.end() || !it->second.typed) {
            c_.exec(sql, binds);
            return;
        }
    void *h = pg::handle(c_.qdb_);
    if (!h) {
        c_.exec(sql, binds);
        return;
    }
    c_.ready();
    c_.refuseNul(binds);
    pipeOwed(h);
    c_.takeStepSavepointAhead();
    if (!c_.piping_) {
        if (!pg::enterPipeline(h)) {
            c_.exec(sql, binds);
            return;
        }
        c_.piping_ = true;
    }
    pipeBegin(h);
    ++c_.writes_;
    pipe(h, sql, values, nullptr);
    c_.touchOpenStep();
    // Answers wait in the client's memory; a bound on them keeps it small.
    if (piped_.size() >= 2000)
        c_.settle(true);
}

// Sends one prepared statement into the open pipeline; a read's rows go to
// `rows` when its answer is read.
void PgSession::pipe(void *h, const QString &sql, const Binds &values, Rows *rows)
{
    c_.countStatement();
    if (LockNotices *n = lockNotices())
        n->sent(c_, sql, values);
    bool reused = false;
    // A piped statement's failure comes with its answer: this one is not
    // read (and not made per statement).
    thread_local QSqlError unread;
    Connection::Prepared *p = prepared(sql, int(values.size()), reused, unread, true);
    // Writes go to the server in sets of a few, so it works while the run
    // goes on at a system call per set.
    const bool sent = p && pg::sendRun(h, p->name, values, p->typed ? &p->types : nullptr, piped_.size() % 8 == 7);
    piped_.push_back({sql, {}, rows});
    c_.unsynced_ = true;
    if (!sent) {
        c_.settle(true);
        throw Error(ErrorKind::Connection, "QPSQL: Unable to send query");
    }
    p->rows = rows != nullptr;
    ++p->runs;
}

void PgSession::sync()
{
    if (!c_.piping_ || !c_.unsynced_)
        return;
    c_.trip();
    if (void *h = pg::handle(c_.qdb_); h && pg::sync(h))
        ++pipeSyncs_;
    c_.unsynced_ = false;
}

// The answers of what went in pipeline mode; a failure is kept as the
// connection's deferred error (Connection::settle raises it).
void PgSession::collect()
{
    {
        sync();
        void *h = c_.connected() ? pg::handle(c_.qdb_) : nullptr;
        std::vector<Rows *> rows;
        for (size_t i = 0; i < piped_.size(); ++i)
            if (piped_[i].rows) {
                rows.resize(piped_.size());
                rows[i] = piped_[i].rows;
            }
        const pg::Collected got = h ? pg::collect(h, pipeSyncs_, rows) : pg::Collected{};
        if (counting())
            for (const Rows *r : rows)
                if (r)
                    c_.fetched(quint64(r->size()));
        const std::vector<Piped> sent = std::exchange(piped_, {});
        c_.piping_ = c_.unsynced_ = false;
        pipeSyncs_ = 0;
        // Statements whose preparing failed, or was skipped after a failure,
        // are not on the session.
        for (size_t i = 0; i < sent.size(); ++i)
            if (!sent[i].prepares.isEmpty() && (i >= got.ok.size() || !got.ok[i]))
                std::erase_if(c_.prepared_, [&](const auto &kv) { return kv.second.name == sent[i].prepares; });
        if (got.failedAt >= 0 || (h && got.ok.size() < sent.size())) {
            const size_t at = got.failedAt >= 0 ? size_t(got.failedAt) : got.ok.size();
            const QString sql = at < sent.size() ? sent[at].sql : QString();
            bool lost = false;
            Error e = c_.failed(sql, got.failedAt >= 0 ? got.error
                                                    : QSqlError("QPSQL: Unable to create query", "no answer",
                                                                QSqlError::ConnectionError),
                             lost);
            QStringList skipped;
            int level = 0;
            for (size_t i = at; i < sent.size(); ++i)
                if (sent[i].sql.startsWith("SAVEPOINT ")) {
                    skipped << sent[i].sql;
                    level = std::max(level, sent[i].owedLevel);
                }
            if (!skipped.isEmpty())
                c_.notTaken(skipped, level);
            if (lost)
                e = c_.reopen(e.description());
            if (!c_.deferred_)
                c_.deferred_ = e;
        }
    }
}


// Writes still unanswered (PostgreSQL): the COMMIT follows them in the same
// pipeline, one round trip for all. A failed write makes the server skip
// the COMMIT; the failure raised is the write's, and the transaction stays
// open for its guard to roll back, as when the writes were read first.
bool PgSession::commitPiped()
{
    if (!c_.piping_ || c_.deferred_ || !c_.connected())
        return false;
    void *h = pg::handle(c_.qdb_);
    if (!h)
        return false;
    piped_.push_back({"COMMIT", {}});
    c_.unsynced_ = true;
    const bool sent = pg::sendCommand(h, "COMMIT");
    c_.settle(true);
    if (!sent)
        throw Error(ErrorKind::Connection, "QPSQL: Unable to send query");
    return true;
}


void PgSession::drop(const QByteArray &name)
{
    if (void *conn = pg::handle(c_.qdb_)) {
        if (c_.piping_) {
            pg::sendCommand(conn, "DEALLOCATE " + name);
            piped_.push_back({"DEALLOCATE " + QString::fromLatin1(name), {}});
            c_.unsynced_ = true;
            return;
        }
        c_.trip();
        pg::drop(conn, name);
    }
}


} // namespace db
