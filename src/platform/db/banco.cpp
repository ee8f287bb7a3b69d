#include "platform/db/banco.h"
#include "platform/db/backend.h"
#include "platform/db/guarda.h"
#include "platform/db/lote.h"
#include "platform/db/momento.h"
#include "platform/db/vigia.h"
#include "platform/db/passo.h"
#include "platform/db/sessoes.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace db {

namespace {

QAtomicInt gConnSerial;

// Orders transaction levels and retryable steps: a level that began after a
// step needs no savepoint for it.
std::atomic<quint64> gSerial{0};
thread_local std::vector<RetryableStep *> tSteps;

std::atomic<bool> gCounting{false};

std::atomic<Observer *> gObserver{nullptr};
} // namespace

Observer *detail::observer() { return gObserver.load(std::memory_order_acquire); }
using detail::observer;

namespace {

// Tells the observer of a statement sent and, on every way out, answered.
class Observed {
public:
    Observed(Connection &c, const QString &sql) : o_(observer()), c_(c)
    {
        if (o_)
            o_->before(c_, sql);
    }
    ~Observed()
    {
        if (o_)
            o_->after(c_);
    }
    Observed(const Observed &) = delete;
    Observed &operator=(const Observed &) = delete;
private:
    Observer *o_;
    Connection &c_;
};
std::atomic<quint64> gStatements{0}, gTrips{0}, gRows{0}, gPages{0}, gPagesRead{0}, gPagesWritten{0}, gSteps{0};
// Each turn of counting on: a connection's session drops what its engine
// counted before its first statement in it.
std::atomic<quint64> gEpoch{0};
// The server's buffers when counting was turned on.
quint64 gBuffersFrom = 0;
bool gBuffersKnown = false;

} // namespace

namespace detail {

const QString kTempoEsgotado = QString::fromUtf8("A instrução passou do tempo limite e foi interrompida.");

// Names that go into SQL text unbound must be plain identifiers.
// Checked by hand: every table name a statement builds comes through here.
QString checkedName(const QString &name)
{
    const auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    bool ok = !name.isEmpty() && letter(name[0].unicode());
    for (qsizetype i = 1; ok && i < name.size(); ++i)
        ok = letter(name[i].unicode()) || (name[i] >= u'0' && name[i] <= u'9');
    if (!ok)
        throw Error(ErrorKind::Other, "Nome inválido de objeto do banco de dados: " + name);
    return name;
}

QString sessionsDir(const Params &p) { return p.sqliteDir + "/sessoes"; }

// The session tag other workstations see: schema and host, in the characters
// and length PostgreSQL keeps of an application name.
QString pgTag(const QString &schema, const QString &host)
{
    QString tag = QString("rq:%1:%2").arg(schema, host.trimmed()).left(63);
    tag.replace(QRegularExpression("[^A-Za-z0-9_:.\\-]"), "_");
    return tag;
}

bool pidAlive(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

} // namespace detail

using detail::checkedName;
using detail::kTempoEsgotado;

namespace {

// The workstations a refused lock waited for, so the clerk is told whom to
// ask (each backend says how it finds them).
// `pid`: this session's server process, left out (PostgreSQL). `aside`
// (the session's search path): its transaction failed and refuses every
// query, so the lookup goes through a connection of its own.
QString lockHolders(const EngineBackend &e, QSqlDatabase &db, const Params &p, const QString &ownDb, const QString &sql,
                    const QString &message, qint64 pid = 0, const QString &aside = {})
{
    QStringList hosts = e.lockHolders(db, p, ownDb, sql, message, pid, aside);
    hosts.removeAll(QString());
    return hosts.join(", ");
}

} // namespace

namespace {

void anexaDigitos(QString &t, int v, int largura)
{
    char d[4];
    for (int i = largura - 1; i >= 0; --i) {
        d[i] = char('0' + v % 10);
        v /= 10;
    }
    t.append(QLatin1String(d, largura));
}

// "yyyy-MM-dd HH:mm:ss" written by hand: Qt's formatter goes through the
// calendar and locale for every value, which costs more than binding it in
// a run of thousands of rows. Years outside 1..9999 keep Qt's text.
QString textoMomento(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime h = dt.time();
    if (!dt.isValid() || d.year() < 1 || d.year() > 9999)
        return dt.toString("yyyy-MM-dd HH:mm:ss");
    QString t;
    t.reserve(19);
    anexaDigitos(t, d.year(), 4);
    t += u'-';
    anexaDigitos(t, d.month(), 2);
    t += u'-';
    anexaDigitos(t, d.day(), 2);
    t += u' ';
    anexaDigitos(t, h.hour(), 2);
    t += u':';
    anexaDigitos(t, h.minute(), 2);
    t += u':';
    anexaDigitos(t, h.second(), 2);
    return t;
}

} // namespace

// Dates travel as one text form on both backends; SQLite stores it as is.
QVariant normaliseBind(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant() : QVariant(textoMomento(v.toDateTime()));
    case QMetaType::QDate:
        return v.isNull() ? QVariant() : QVariant(v.toDate().toString("yyyy-MM-dd") + " 00:00:00");
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    default:
        return v;
    }
}

QString Params::sqliteFile(const QString &dbName) const
{
    return sqliteDir + "/" + checkedName(dbName).toUpper() + ".sqlite";
}

QString Params::pgSchema(const QString &dbName) const
{
    // Every table name a statement builds asks for it (dozens per order of
    // a run): the last few answers are kept, by suffix and name.
    struct Visto {
        QString sufixo, banco, esquema;
    };
    thread_local Visto vistos[4];
    thread_local unsigned proximo = 0;
    for (const Visto &v : vistos)
        if (!v.esquema.isEmpty() && v.banco == dbName && v.sufixo == schemaSuffix)
            return v.esquema;
    const QString esquema = checkedName(dbName).toLower() + schemaSuffix.toLower();
    vistos[proximo++ % 4] = {schemaSuffix, dbName, esquema};
    return esquema;
}

void setCounting(bool on)
{
    gStatements = 0;
    gTrips = 0;
    gRows = 0;
    gPages = 0;
    gPagesRead = 0;
    gPagesWritten = 0;
    gSteps = 0;
    ++gEpoch;
    gCounting = on;
    quint64 dropped = 0;
    if (on)
        gBuffersKnown = detail::serverBuffers(gBuffersFrom, dropped);
    else
        detail::endServerBuffers();
}

bool counting() { return gCounting; }

void setObserver(Observer *o) { gObserver.store(o, std::memory_order_release); }

namespace {
const char *kLeituraOcupada = "O banco de dados ficou ocupado por outra estação além do tempo de espera e a leitura "
                              "não pôde ser feita. Tente novamente.";
} // namespace

Counts totalCounts()
{
    Counts c{.statements = gStatements, .roundTrips = gTrips, .rows = gRows, .pages = gPages,
             .pagesRead = gPagesRead, .pagesWritten = gPagesWritten, .steps = gSteps};
    // Past a drop the total can fall below where it started: only the
    // difference of two counts with the same drops means anything.
    quint64 now = 0;
    if (gCounting && gBuffersKnown && detail::serverBuffers(now, c.buffersDropped)) {
        c.buffers = now - gBuffersFrom;
        c.buffersKnown = true;
    }
    return c;
}

void Connection::countStatement()
{
    if (!gCounting)
        return;
    ++counts_.statements;
    ++gStatements;
}

void Connection::parsed()
{
    if (gCounting)
        ++counts_.parses;
}

// Each request to the engine passes here first: the first in a counting
// period drops what the engine's session counted before it.
void Connection::trip()
{
    if (!gCounting)
        return;
    if (const quint64 e = gEpoch; countEpoch_ != e) {
        countEpoch_ = e;
        session_->countFrom();
    }
    ++counts_.roundTrips;
    ++gTrips;
}

void Connection::fetched(quint64 rows)
{
    if (!gCounting)
        return;
    counts_.rows += rows;
    gRows += rows;
}

void Connection::worked(quint64 hits, quint64 misses, quint64 writes, quint64 steps)
{
    const quint64 pages = hits + misses + writes;
    counts_.pages += pages;
    counts_.pagesRead += misses;
    counts_.pagesWritten += writes;
    counts_.steps += steps;
    gPages += pages;
    gPagesRead += misses;
    gPagesWritten += writes;
    gSteps += steps;
}

// ---- Row ----

// Column names are ASCII but for a rare one: folded by hand, Qt's folding
// only past the first other character.
bool sameColumnName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const QChar *x = a.constData(), *y = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t c = x[i].unicode(), d = y[i].unicode();
        if (c == d)
            continue;
        if (c >= 0x80 || d >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (c >= u'A' && c <= u'Z')
            c += 32;
        if (d >= u'A' && d <= u'Z')
            d += 32;
        if (c != d)
            return false;
    }
    return true;
}

namespace {

char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// sameColumnName against an ASCII name, without making a text of it.
inline bool sameAsciiName(const QString &column, const char *name, qsizetype n)
{
    if (column.size() != n)
        return false;
    const QChar *c = column.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t a = c[i].unicode();
        if (a >= 0x80)
            return column.compare(QLatin1StringView(name, n), Qt::CaseInsensitive) == 0;
        if (foldAscii(a) != foldAscii(char16_t(uchar(name[i]))))
            return false;
    }
    return true;
}

} // namespace

// Open addressing over the folded names' hashes, the first of equal names
// kept (the one a walk would find). Only a shape whose names are all ASCII
// has one: Qt's fold takes some other characters to ASCII letters (the
// Kelvin sign to k), which a hash of ASCII folds would miss.
class ColumnIndex {
public:
    explicit ColumnIndex(const QStringList &names)
    {
        size_t size = 8;
        while (size < size_t(names.size()) * 2)
            size *= 2;
        slots_.assign(size, Slot{0, -1});
        mask_ = size - 1;
        for (int i = 0; i < names.size(); ++i) {
            const QString &c = names[i];
            const quint32 h = hashOf(c.constData(), c.size());
            size_t s = h & mask_;
            bool repeated = false;
            for (; slots_[s].at >= 0; s = (s + 1) & mask_)
                if (slots_[s].hash == h && sameColumnName(names[slots_[s].at], c)) {
                    repeated = true;
                    break;
                }
            if (!repeated)
                slots_[s] = Slot{h, i};
        }
    }

    static quint32 step(quint32 h, char16_t c) { return (h ^ foldAscii(c)) * 16777619u; }
    static quint32 last(quint32 h, qsizetype n)
    {
        h = (h ^ quint32(n)) * 16777619u;
        return h ^ (h >> 15); // the slot is taken from the low bits
    }
    static constexpr quint32 kStart = 2166136261u;

    static quint32 hashOf(const QChar *p, qsizetype n)
    {
        quint32 h = kStart;
        for (qsizetype i = 0; i < n; ++i)
            h = step(h, p[i].unicode());
        return last(h, n);
    }

    // A name written in the code, in one pass: its length, its hash, and
    // false when it is not ASCII (then nothing else is set).
    static bool hashOf(const char *p, quint32 &hash, qsizetype &n)
    {
        quint32 h = kStart;
        qsizetype i = 0;
        for (; p[i]; ++i) {
            if (uchar(p[i]) >= 0x80)
                return false;
            h = step(h, char16_t(uchar(p[i])));
        }
        n = i;
        hash = last(h, n);
        return true;
    }

    // same(position) compares the name whose hash is h with a column.
    template <typename Same>
    int find(quint32 h, Same same) const
    {
        for (size_t s = h & mask_; slots_[s].at >= 0; s = (s + 1) & mask_)
            if (slots_[s].hash == h && same(slots_[s].at))
                return slots_[s].at;
        return -1;
    }

private:
    struct Slot {
        quint32 hash;
        int at;
    };
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

std::shared_ptr<const ColumnIndex> indexColumns(const QStringList &names)
{
    for (const QString &c : names)
        for (QChar ch : c)
            if (ch.unicode() >= 0x80)
                return nullptr;
    return std::make_shared<const ColumnIndex>(names);
}

int Row::index(const QString &name) const
{
    if (index_) {
        bool ascii = true;
        for (QChar ch : name)
            if (ch.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        if (ascii)
            return index_->find(ColumnIndex::hashOf(name.constData(), name.size()),
                                [&](int i) { return sameColumnName(names_[i], name); });
    }
    // Simple case folding keeps a name's length: only names of the same
    // length are compared, which a wide row of a batch read feels.
    for (int i = 0; i < names_.size(); ++i)
        if (sameColumnName(names_[i], name))
            return i;
    return -1;
}

int Row::index(const char *name) const
{
    if (index_) {
        quint32 h = 0;
        qsizetype n = 0;
        if (ColumnIndex::hashOf(name, h, n))
            return index_->find(h, [&](int i) { return sameAsciiName(names_[i], name, n); });
        return index(QString::fromUtf8(name));
    }
    const qsizetype n = qsizetype(std::strlen(name));
    for (qsizetype i = 0; i < n; ++i)
        if (uchar(name[i]) >= 0x80)
            return index(QString::fromUtf8(name, n));
    for (int i = 0; i < names_.size(); ++i)
        if (sameAsciiName(names_[i], name, n))
            return i;
    return -1;
}

QVariant Row::value(const QString &name) const
{
    int i = index(name);
    if (i < 0)
        throw Error::semColuna(name);
    return values_[i];
}

QVariant Row::value(const char *name) const
{
    int i = index(name);
    if (i < 0)
        throw Error::semColuna(QString::fromUtf8(name));
    return values_[i];
}

namespace {
QString rowText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    return v.toString();
}

// A date column's value as a local time (Qt::LocalTime), or with the same
// date and time marked Qt::UTC.
QDateTime dataBanco(const QVariant &v, Qt::TimeSpec spec)
{
    if (v.isNull())
        return {};
    const auto em = [spec](const QDateTime &d) {
        return spec == Qt::UTC && d.isValid() && d.timeSpec() != Qt::UTC ? QDateTime(d.date(), d.time(), Qt::UTC) : d;
    };
    if (v.typeId() == QMetaType::QDateTime)
        return em(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return spec == Qt::LocalTime ? localDayStart(v.toDate()) : v.toDate().startOfDay(spec);
    QString s = v.toString().trimmed();
    if (const std::optional<QDateTime> rapida = momentText(s, spec))
        return *rapida;
    QDateTime d = QDateTime::fromString(s.left(19), "yyyy-MM-dd HH:mm:ss");
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    if (!d.isValid()) {
        QDate dd = QDate::fromString(s.left(10), "yyyy-MM-dd");
        if (dd.isValid())
            return dd.startOfDay(spec);
    }
    return em(d);
}
} // namespace

QString Row::text(const QString &name) const { return rowText(value(name)); }
QString Row::textAt(int i) const { return rowText(values_.at(i)); }

qint64 Row::integer(const QString &name) const
{
    QVariant v = value(name);
    return v.isNull() ? 0 : v.toLongLong();
}

qint64 Row::integerAt(int i) const
{
    const QVariant &v = values_.at(i);
    return v.isNull() ? 0 : v.toLongLong();
}

bool Row::isNull(const QString &name) const { return value(name).isNull(); }

QDateTime Row::dateTime(const QString &name) const { return dataBanco(value(name), Qt::LocalTime); }
QDateTime Row::wallClock(const QString &name) const { return dataBanco(value(name), Qt::UTC); }
QDateTime Row::wallClockAt(int i) const { return dataBanco(values_.at(i), Qt::UTC); }

QString Row::text(const char *name) const { return rowText(value(name)); }

qint64 Row::integer(const char *name) const
{
    QVariant v = value(name);
    return v.isNull() ? 0 : v.toLongLong();
}

bool Row::isNull(const char *name) const { return value(name).isNull(); }
QDateTime Row::dateTime(const char *name) const { return dataBanco(value(name), Qt::LocalTime); }
QDateTime Row::wallClock(const char *name) const { return dataBanco(value(name), Qt::UTC); }

// ---- Connection ----

Connection::Connection(const Params &params, QString ownDb, QString otherDb)
    : params_(params), ownDb_(ownDb.toUpper()), otherDb_(otherDb.toUpper()),
      connName_(QString("rq_conn_%1").arg(gConnSerial.fetchAndAddRelaxed(1))),
      engine_(&backendFor(params.backend)), dialect_(&engine_->dialect()), session_(engine_->session(*this)),
      self_(std::make_shared<Connection *>(this))
{
    checkedName(ownDb_);
    if (!otherDb_.isEmpty())
        checkedName(otherDb_);
}

Connection::~Connection() { close(); }

bool Connection::connected() const { return qdb_.isValid() && qdb_.isOpen(); }

QString Connection::schemaOf(const QString &dbName) const
{
    return engine_->schemaOf(*this, dbName.isEmpty() ? ownDb_ : dbName.toUpper());
}

void Connection::open()
{
    close();
    connect();
    wanted_ = true;
}

void Connection::close()
{
    wanted_ = false;
    disconnect();
}

void Connection::connect()
{
    disconnect();
    engine_->configure(*this);
    if (!qdb_.open()) {
        QSqlError e = qdb_.lastError();
        QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        disconnect();
        throw Error(ErrorKind::Connection, text);
    }
    // A session only half set up (no search path) is never left open.
    try {
        engine_->setUp(*this);
    } catch (...) {
        disconnect();
        throw;
    }
}

void Connection::disconnect()
{
    session_->closing();
    piping_ = unsynced_ = false;
    deferred_.reset();
    prepared_.clear(); // its statements belong to this session
    seen_.clear();
    steps_.clear();
    pendingRelease_.clear();
    owed_.clear();
    unsaved_ = 0;
    spoiled_ = false;
    beginPending_ = false;
    if (qdb_.isValid()) {
        if (qdb_.isOpen() && depth_ > 0) {
            QSqlQuery(qdb_).exec("ROLLBACK");
            depth_ = 0;
        }
        levelSerial_.clear();
        levelMarks_.clear();
        levelWrites_.clear();
        if (batch_)
            batch_->discard(); // its transaction is gone
        qdb_.close();
        engine_->closed(*this);
    }
    qdb_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connName_);
}

QString Connection::tableName(const QString &dbName, const QString &table) const
{
    // The answer depends on the names and this connection's fixed
    // parameters only; a name refused is never kept.
    NameKey k{dbName, table};
    auto it = namesSeen_.find(k);
    if (it != namesSeen_.end())
        return it->second;
    checkedName(table);
    QString name = engine_->tableName(*this, dbName.isEmpty() ? ownDb_ : dbName.toUpper(), table);
    // Names come from the code, a bounded set; the bound is for a caller
    // that builds them.
    if (namesSeen_.size() >= 1024)
        namesSeen_.clear();
    namesSeen_.emplace(std::move(k), name);
    return name;
}

size_t Connection::NameKeyHash::operator()(const NameKey &k) const noexcept
{
    return TextHash()(k.table) * 31 ^ TextHash()(k.db);
}

Error Connection::failure(const QString &sql, const QSqlError &err) const
{
    Q_UNUSED(sql);
    return guarda::traduz(*this, engine_->failure(err));
}

namespace {
const char *kTransacaoFalhou = "A transação em andamento foi desfeita porque uma instrução dela falhou. "
                              "Refaça a operação.";
const char *kTransacaoDesfeita = "A transação em andamento foi desfeita depois de uma falha. Refaça a operação.";
const char *kTransacaoPerdida = "A transação em andamento foi desfeita quando a conexão com o banco de dados foi "
                                "interrompida. Refaça a operação.";

Error aborted()
{
    return Error(ErrorKind::Other, "current transaction is aborted, commands ignored until end of transaction block",
                 "25P02");
}
} // namespace

// PostgreSQL refuses every statement of a transaction a failed statement
// spoilt, until it is rolled back (whole, or to a savepoint taken before the
// failure); SQLite, which undoes the statement alone, answers the same, so
// code that catches a failure and goes on shows on both backends.
void Connection::refuseIfSpoiled() const
{
    if (spoiled_ && engine_->failureSpoilsOnServer)
        throw aborted();
}

// A writer left its transaction half done (a batch dropped unfinished): the
// next statement fails, and the commit is refused as after a failed one.
void Connection::abandonTransaction()
{
    spoiled_ = true;
    if (!deferred_)
        deferred_ = Error(ErrorKind::Other, QString::fromUtf8(kTransacaoFalhou));
}

void Connection::ready()
{
    if (connected() && staleGuards_ == 0)
        return;
    if (!wanted_)
        throw Error(ErrorKind::Connection, "Operation is not allowed when the object is closed.");
    if (staleGuards_ > 0)
        throw Error(ErrorKind::Connection, QString::fromUtf8(kTransacaoPerdida));
    connect(); // the server was away when the session was lost
}

// Only a session that cannot answer at all: the server ended it or is gone.
bool Connection::broken(const QSqlError &err) { return session_->lost(err); }

void Connection::atTransactionEnd(const void *key, std::function<void(bool)> f)
{
    dropTransactionEnd(key);
    atEnd_.emplace_back(key, std::move(f));
}

void Connection::dropTransactionEnd(const void *key)
{
    std::erase_if(atEnd_, [&](const auto &e) { return e.first == key; });
}

void Connection::setBusyTimeout(int ms) { session_->setBusyTimeout(ms); }

Error Connection::reopen(const QString &cause)
{
    const bool inTransaction = depth_ > 0;
    depth_ = 0; // the server rolled it back with the session
    pendingRelease_.clear();
    levelSerial_.clear();
    levelWrites_.clear();
    levelMarks_.clear();
    if (batch_)
        batch_->discard();
    disconnect();
    QString text = QString::fromUtf8("A conexão com o banco de dados ") + ownDb_ + QString::fromUtf8(" foi interrompida");
    if (inTransaction)
        text += QString::fromUtf8("; a operação em andamento foi desfeita");
    try {
        connect();
        text += QString::fromUtf8(". A conexão foi refeita.");
    } catch (const Error &e) {
        text += QString::fromUtf8(". Não foi possível refazê-la: ") + e.description();
    }
    for (Transaction *g : guards_)
        if (!g->done_ && !g->stale_) {
            g->stale_ = true;
            ++staleGuards_;
        }
    return Error(ErrorKind::Connection, text + "\r\n" + cause.trimmed());
}

using detail::plainRead;

int Connection::run(const QString &sql, const Binds &binds, Rows *out, bool plannedForValues)
{
    ready();
    payOwed();
    if (batch_)
        batch_->flushFor(sql);
    settle(true);
    countStatement();
    if (LockNotices *n = lockNotices())
        n->sent(*this, sql, binds);
    bool lost = false;
    try {
        if (!plannedForValues)
            return session_->run(sql, binds, out, lost);
        // Not through execute, which watches and checks the others.
        Observed seen(*this, sql);
        refuseNul(binds);
        return session_->runPlannedForValues(sql, binds, out, lost);
    } catch (const Error &e) {
        if (!lost)
            throw;
        throw reopen(e.description()); // the statement's query is gone by now
    }
}

// Outside a transaction nothing is owed or batched: run's path, the
// session's own call for values.
Rows Connection::queryPlannedOutsideTransaction(const QString &sql, const Binds &binds, const RowSink *each)
{
    Rows rows;
    const RowSink *before = std::exchange(each_, each);
    try {
        run(sql, binds, &rows, true);
    } catch (...) {
        each_ = before;
        throw;
    }
    each_ = before;
    return rows;
}

namespace {
// Prepared statements a connection keeps; the least used of late goes first.
constexpr size_t kMaxPrepared = 128;
// Texts without values seen once, so the second run prepares.
constexpr int kMaxSeen = 512;

// The statement's first word, upper case.
QString firstWord(const QString &sql)
{
    int a = 0;
    while (a < sql.size() && (sql[a].isSpace() || sql[a] == u'('))
        ++a;
    int b = a;
    while (b < sql.size() && sql[b].isLetter())
        ++b;
    return sql.mid(a, b - a).toUpper();
}
} // namespace

// No row lock, no sequence, not the guide-number draw, which writes.
bool detail::plainRead(const QString &sql)
{
    static const QRegularExpression writing("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY)\\b|NEXTVAL|SETVAL|PROXIMO",
                                            QRegularExpression::CaseInsensitiveOption);
    if (firstWord(sql) != "SELECT")
        return false;
    // The same texts come again and again; the pattern costs more than a
    // look-up.
    thread_local QHash<QString, bool> vistos;
    if (auto i = vistos.constFind(sql); i != vistos.cend())
        return *i;
    if (vistos.size() >= kMaxSeen)
        vistos.clear();
    return *vistos.insert(sql, !writing.match(sql).hasMatch());
}

// Four characters a step; equal texts are compared whole after it. A long
// text's middle is sampled (a statement's own words are at its ends: its
// tables, its columns, its conditions), at most 48 steps a text.
size_t Connection::TextHash::operator()(const QString &s) const noexcept
{
    const char *p = reinterpret_cast<const char *>(s.constData());
    const size_t n = size_t(s.size()) * sizeof(QChar);
    quint64 h = 0x9e3779b97f4a7c15ull ^ n;
    const auto mix = [&](size_t at) {
        quint64 w;
        std::memcpy(&w, p + at, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    };
    if (n <= 256) {
        size_t at = 0;
        for (; at + 8 <= n; at += 8)
            mix(at);
        quint64 w = 0;
        std::memcpy(&w, p + at, n - at);
        h = (h ^ w) * 0x100000001b3ull;
    } else {
        for (size_t at = 0; at < 128; at += 8)
            mix(at);
        const size_t passo = std::max<size_t>(8, ((n - 256) / 16 + 7) & ~size_t(7));
        for (size_t at = 128; at + 8 <= n - 128; at += passo)
            mix(at);
        for (size_t at = n - 128; at < n; at += 8)
            mix(at);
    }
    return size_t(h ^ (h >> 32));
}

// PostgreSQL prepares only queries and writes (not SET, BEGIN, DDL...).
bool Connection::keeps(const QString &sql, bool bound)
{
    const QString w = firstWord(sql);
    if (w == "CREATE" || w == "ALTER" || w == "DROP") {
        ++shapeEpoch_;
        return false;
    }
    if (bound)
        return true;
    if (w != "SELECT" && w != "INSERT" && w != "UPDATE" && w != "DELETE" && w != "WITH")
        return false;
    if (prepared_.count(sql))
        return true;
    if (seen_.contains(sql))
        return true;
    if (seen_.size() >= kMaxSeen)
        seen_.clear();
    seen_.insert(sql);
    return false;
}

// The least used of late goes when the connection keeps its most.
void Connection::makeRoom()
{
    if (prepared_.size() < kMaxPrepared)
        return;
    auto oldest = prepared_.begin();
    for (auto i = prepared_.begin(); i != prepared_.end(); ++i)
        if (i->second.used < oldest->second.used)
            oldest = i;
    drop(oldest->second);
    prepared_.erase(oldest);
}

// Only statements prepared through libpq have a name on the session.
void Connection::drop(Prepared &p)
{
    if (!p.name.isEmpty() && connected())
        session_->drop(p.name);
}

void Connection::forget(const QString &sql)
{
    if (auto it = prepared_.find(sql); it != prepared_.end()) {
        drop(it->second);
        prepared_.erase(it);
    }
}

// A failed statement's error as the callers know it; the transaction it ran
// in is spoilt.
Error Connection::failed(const QString &sql, const QSqlError &err, bool &lost)
{
    Error e = failure(sql, err);
    spoiled_ = depth_ > 0;
    lost = broken(err);
    // A read outside a transaction that could not get in holds nothing and
    // was refused nothing: it says so, not that a row is held.
    if (e.kind() == ErrorKind::Lock && !e.deadlock() && depth_ == 0 && plainRead(sql))
        return Error(ErrorKind::Lock, QString::fromUtf8(kLeituraOcupada), e.nativeCode());
    if (e.kind() == ErrorKind::Lock && !e.deadlock() && !e.description().contains('\'') && connected() && !semDono_)
        e = Error::lock(lockHolders(*engine_, qdb_, params_, ownDb_, sql, err.databaseText(), backendPid_,
                                    spoiled_ ? searchPath_ : QString()));
    return e;
}

// Statements without values, in as few round trips as the engine allows.
bool Connection::send(QSqlQuery &q, const QStringList &statements)
{
    Observed seen(*this, statements.join("; "));
    return session_->send(q, statements);
}

// The savepoint the innermost retryable step needs before its next
// statement here (none when it has one, or when every open level began
// inside the step: their guards undo it). Savepoints of steps that ended,
// taken last at this level, are released first: left open, they would nest
// deeper with every step.
QStringList Connection::stepSavepoint()
{
    if (depth_ == 0 || tSteps.empty())
        return {};
    RetryableStep *s = tSteps.back();
    if (levelSerial_.empty() || levelSerial_.back() > s->serial_)
        return {};
    for (const StepMark &m : steps_)
        if (m.step == s->serial_)
            return {};
    auto active = [](quint64 serial) {
        for (const RetryableStep *a : tSteps)
            if (a->serial_ == serial)
                return true;
        return false;
    };
    size_t first = steps_.size();
    while (first > 0 && steps_[first - 1].level == depth_ && !active(steps_[first - 1].step))
        --first;
    QStringList sql;
    if (first + 1 == steps_.size() && steps_.back().writes == writes_) {
        // The step that ended last here wrote nothing since its savepoint:
        // undoing to it is undoing to now, so this step takes it over. Rows
        // queued since stay queued: a new mark leaves them out of what an
        // undo of this step drops.
        steps_.back().step = s->serial_;
        steps_.back().mark = ++marks_;
    } else {
        sql = releasePending();
        if (first < steps_.size())
            sql << "RELEASE SAVEPOINT " + steps_[first].name;
        steps_.erase(steps_.begin() + qsizetype(first), steps_.end());
        const QString name = QString("rq_passo%1").arg(++savepoints_);
        sql << "SAVEPOINT " + name;
        steps_.push_back({s->serial_, name, depth_, ++marks_, writes_});
    }
    touch(*s);
    return sql;
}

// The step learns the connections it ran on, to undo and answer them.
void Connection::touch(RetryableStep &s)
{
    for (const std::weak_ptr<Connection *> &w : s.touched_)
        if (w.lock() == self_)
            return;
    s.touched_.push_back(self_);
}

// The release of an ended level's savepoint, to go first in the round trip
// that takes the next savepoint.
QStringList Connection::releasePending()
{
    if (pendingRelease_.isEmpty())
        return {};
    return {"RELEASE SAVEPOINT " + std::exchange(pendingRelease_, QString())};
}

// What a level's begin owes, sent now on its own (one round trip).
void Connection::payOwed()
{
    if (owed_.isEmpty())
        return;
    const QStringList sql = std::exchange(owed_, {});
    QSqlQuery q(qdb_);
    if (send(q, sql))
        return;
    const QSqlError err = q.lastError();
    notTaken(sql, owedDepth_); // which one failed is not told: none is counted on
    Error e = failure(sql.join("; "), err);
    if (broken(err))
        throw reopen(e.description());
    throw e;
}

// Savepoints sent and not taken (a statement before them failed): a step
// whose savepoint it was has nothing to go back to, nor has the level
// (unsaved_), so the transaction stays failed until rolled back further.
void Connection::notTaken(const QStringList &sent, int level)
{
    spoiled_ = depth_ > 0;
    for (const QString &sql : sent) {
        if (!sql.startsWith("SAVEPOINT "))
            continue;
        const QString name = sql.mid(10);
        if (name.startsWith("rq_tx"))
            unsaved_ = level;
        else
            std::erase_if(steps_, [&](const StepMark &m) { return m.name == name; });
    }
}

// For a statement sent without waiting: a session found lost is reopened
// here, as run() does for one that waits.
void Connection::takeStepSavepointAhead()
{
    bool lost = false;
    try {
        takeStepSavepoint(lost);
    } catch (const Error &e) {
        if (!lost)
            throw;
        throw reopen(e.description());
    }
}

// The pending BEGIN before a statement that cannot carry it: with the
// savepoints a level owes, or on its own.
void Connection::sendBegin()
{
    payOwed();
    if (std::exchange(beginPending_, false))
        control("BEGIN");
}

void Connection::takeStepSavepoint(bool &lost)
{
    if (const QStringList sp = stepSavepoint(); !sp.isEmpty()) {
        try {
            settle(true); // a write sent before the savepoint fails before it
        } catch (...) {
            if (!steps_.empty())
                steps_.pop_back();
            throw;
        }
        QSqlQuery q(qdb_);
        if (!send(q, sp)) {
            steps_.pop_back();
            const QSqlError err = q.lastError();
            spoiled_ = depth_ > 0;
            lost = broken(err);
            throw failure(sp.join("; "), err);
        }
    }
}

// What a statement checks before it runs, for a row a batch queues; the
// innermost retryable step open on this connection's transaction (0 for
// none), which the row then belongs to: no savepoint is taken for it, as
// queueing cannot fail, and an undo of the step drops the row. Not a
// write: a savepoint taken over later gets a new mark, so a rollback to it
// keeps the rows queued before (see RowBatch::rolledBackTo).
quint64 Connection::queueStep()
{
    ready();
    refuseIfSpoiled();
    if (depth_ == 0 || tSteps.empty())
        return 0;
    RetryableStep *s = tSteps.back();
    touch(*s);
    return s->serial_;
}

// PostgreSQL refuses a NUL inside a text and SQLite keeps it: refused here
// on both, in words, before the statement runs.
void Connection::refuseNul(const Binds &binds) const
{
    for (const QVariant &b : binds)
        if (b.typeId() == QMetaType::QString && b.toString().contains(QChar(0)))
            throw Error(ErrorKind::Other,
                        QString::fromUtf8("Texto com caractere nulo (código 0): não pode ser gravado no banco de dados."));
}

bool Connection::pipelines() const
{
    return engine_->pipelines && depth_ > 0 && connected() && !observer();
}

// A batch's write whose answer is only its success: inside a transaction on
// a server it goes without waiting (the engine's sendWrite); elsewhere it
// runs as any statement.
void Connection::sendWrite(const QString &sql, const Binds &binds)
{
    if (!pipelines() || binds.isEmpty()) {
        exec(sql, binds);
        return;
    }
    session_->sendWrite(sql, binds);
}

// The rows a batch queued that `sql` may read go first.
void Connection::flushBatchFor(const QString &sql)
{
    if (batch_)
        batch_->flushFor(sql);
}

// The step a statement sent without waiting ran in reads its answer before
// the step is over.
void Connection::touchOpenStep()
{
    if (!tSteps.empty())
        touch(*tSteps.back());
}

// Reads the answers the engine still owes (writes sent without waiting). A
// failure is that of its statement, as if it had run alone: raised here
// when `raise`, else kept for the next statement (a rollback drops it).
void Connection::settle(bool raise)
{
    if (piping_)
        session_->collect();
    if (raise && deferred_) {
        const Error e = *deferred_;
        deferred_.reset();
        throw e;
    }
}

int Connection::execute(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    Observed seen(*this, sql);
    refuseNul(binds);
    refuseIfSpoiled();
    takeStepSavepoint(lost);
    if (!plainRead(sql))
        ++writes_;
    const bool keep = keeps(sql, !binds.isEmpty());
    if (beginPending_) {
        // A read kept without values carries the BEGIN in its round trip
        // too (query sends those with values).
        if (keep && out && !observer()) {
            *out = reads({{sql, binds}}).front();
            return int(out->size());
        }
        sendBegin();
    }
    if (keep)
        return session_->runKept(sql, binds, out, lost);
    // Statements not kept run unprepared: PostgreSQL cannot prepare SET,
    // BEGIN or DDL.
    return runQt(sql, binds, out, lost, nullptr, false);
}

// Through Qt's driver: `kept` prepared already (`ok` when that succeeded),
// else unprepared.
int Connection::runQt(const QString &sql, const Binds &binds, Rows *out, bool &lost, Prepared *kept, bool ok)
{
    std::optional<QSqlQuery> plain;
    QSqlQuery *q = nullptr;
    if (kept) {
        q = kept->query.get();
    } else {
        plain.emplace(qdb_);
        q = &*plain;
        q->setForwardOnly(true);
        trip();
        parsed();
        ok = binds.isEmpty() ? q->exec(sql) : q->prepare(sql);
    }
    if (ok && (kept || !binds.isEmpty())) {
        for (int i = 0; i < binds.size(); ++i)
            q->bindValue(i, normaliseBind(binds[i]));
        trip();
        if (gCounting)
            session_->aboutToRun(*q);
        ok = q->exec();
    }
    auto fail = [&](const QSqlError &err) {
        q->finish();
        Error e = failed(sql, err, lost);
        if (kept)
            forget(sql); // q is gone from here on
        return e;
    };
    if (!ok)
        throw fail(q->lastError());
    int affected = 0;
    if (q->isSelect()) {
        // A kept statement's columns are read once.
        QStringList names;
        if (kept && kept->named) {
            names = kept->names;
        } else {
            const QSqlRecord rec = q->record();
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
            if (kept) {
                kept->names = names;
                kept->index = indexColumns(names);
                kept->named = true;
            }
        }
        const std::shared_ptr<const ColumnIndex> index = kept ? kept->index : nullptr;
        const int columns = int(names.size());
        while (q->next()) {
            ++affected;
            if (!out)
                continue;
            QVector<QVariant> vals(columns);
            for (int i = 0; i < columns; ++i)
                vals[i] = q->value(i);
            out->push_back(Row(names, std::move(vals), index));
        }
        if (q->lastError().isValid())
            throw fail(q->lastError());
        fetched(quint64(affected));
    } else {
        affected = q->numRowsAffected();
    }
    if (gCounting)
        session_->ran(*q);
    q->finish();
    if (kept)
        kept->rows = q->isSelect();
    return affected;
}

Rows Connection::query(const QString &sql, const Binds &binds)
{
    // PostgreSQL: a pending BEGIN, the savepoints a level's begin owes and
    // the writes still unanswered go in the round trip of the next read.
    if ((beginPending_ || !owed_.isEmpty() || (piping_ && unsynced_)) && !binds.isEmpty() &&
        firstWord(sql) == "SELECT")
        return reads({{sql, binds}}).front();
    Rows rows;
    run(sql, binds, &rows);
    return rows;
}

std::vector<Rows> Connection::reads(const std::vector<Read> &statements) { return session_->reads(statements); }

// What reads answers where nothing goes together.
std::vector<Rows> Connection::readsOneByOne(const std::vector<Read> &statements)
{
    std::vector<Rows> out(statements.size());
    payOwed();
    settle(true);
    sendBegin();
    for (size_t i = 0; i < statements.size(); ++i)
        out[i] = query(statements[i].sql, statements[i].binds);
    return out;
}

QVariant Connection::scalar(const QString &sql, const Binds &binds, const QVariant &dflt)
{
    Rows r = query(sql, binds);
    if (r.isEmpty() || r.front().size() == 0)
        return dflt;
    const QVariant &v = r.front().at(0);
    return v.isNull() ? dflt : v;
}

int Connection::exec(const QString &sql, const Binds &binds)
{
    return run(sql, binds, nullptr);
}

void Connection::write(const QString &sql, const Binds &binds)
{
    if (!pipelines() || binds.isEmpty()) {
        exec(sql, binds);
        return;
    }
    ready();
    if (batch_)
        batch_->flushFor(sql);
    if (deferred_) // a failure read where it could not be raised
        settle(true);
    sendWrite(sql, binds);
}

void Connection::execScript(const QStringList &statements)
{
    for (const QString &s : statements)
        exec(s);
}

qint64 Connection::drawCounter(const QString &table, const QString &column, const QString &where,
                               const Binds &binds, const QString &atLeast, const std::vector<Read> &after,
                               std::vector<Rows> &read)
{
    checkedName(column);
    const QString atual = "COALESCE(" + column + ", 0)";
    QString sql = "UPDATE " + table + " SET " + column + " = " + atual + " + 1";
    if (!atLeast.isEmpty()) {
        const QString piso = "COALESCE((" + atLeast + "), 0)";
        sql = "UPDATE " + table + " SET " + column + " = CASE WHEN " + atual + " >= " + piso + " THEN " + atual +
              " ELSE " + piso + " END + 1";
    }
    if (!where.isEmpty())
        sql += " WHERE " + where;
    sql += " RETURNING " + column;
    std::vector<Read> all{{sql, binds}};
    all.insert(all.end(), after.begin(), after.end());
    std::vector<Rows> r = reads(all);
    if (r.front().isEmpty())
        throw Error(ErrorKind::Other, "Contador não encontrado: " + table + "." + column);
    const qint64 value = r.front().front().at(0).toLongLong();
    read.assign(std::make_move_iterator(r.begin() + 1), std::make_move_iterator(r.end()));
    return value;
}

qint64 Connection::drawCounter(const QString &table, const QString &column, const QString &where,
                               const Binds &binds, const QString &atLeast)
{
    std::vector<Rows> none;
    return drawCounter(table, column, where, binds, atLeast, {}, none);
}

void Connection::checkWritable()
{
    ready();
    engine_->checkWritable(*this);
}

// ---- catalogue probes ----

bool Connection::tableExists(const QString &table, const QString &dbName)
{
    return engine_->tableExists(*this, table, schemaOf(dbName));
}

bool Connection::viewExists(const QString &view, const QString &dbName)
{
    return engine_->viewExists(*this, view, schemaOf(dbName));
}

bool Connection::columnExists(const QString &table, const QString &column, const QString &dbName)
{
    return engine_->columnExists(*this, table, column, schemaOf(dbName));
}

bool Connection::functionExists(const QString &name, const QString &dbName)
{
    return engine_->functionExists(*this, name, schemaOf(dbName));
}

bool Connection::triggerExists(const QString &name, const QString &dbName)
{
    return engine_->triggerExists(*this, name, schemaOf(dbName));
}

bool Connection::indexExists(const QString &table, const QString &index, const QString &dbName)
{
    return engine_->indexExists(*this, table, index, schemaOf(dbName));
}

bool Connection::databaseExists(const QString &dbName) { return engine_->databaseExists(*this, dbName); }

QStringList otherSessionHosts(Connection &c, const QStringList &dbNames, const Sessions &which)
{
    const Params &p = c.params();
    const EngineBackend &e = *c.engine_;
    QStringList wanted;
    for (const QString &d : dbNames)
        wanted << e.sessionDb(p, d.trimmed());
    const auto own = [&](const QString &host) {
        if (!which.ownHost)
            return false;
        const QString h = host.trimmed().toUpper();
        return h.isEmpty() || h == which.ownHost->trimmed().toUpper();
    };
    const auto look = [&] {
        QStringList hosts;
        const auto add = [&](const QString &db, const QString &host) {
            const QString h = host.trimmed().toUpper();
            if (wanted.contains(db.trimmed().toUpper()) && !own(host) && !hosts.contains(h))
                hosts << h;
        };
        e.eachSession(c, which, add);
        hosts.sort();
        return hosts;
    };
    QElapsedTimer t;
    t.start();
    QStringList hosts = look();
    // SQLite markers go with their connection's close: nothing lingers.
    while (e.server && !hosts.isEmpty() && t.elapsed() < which.waitMs) {
        QThread::msleep(100);
        hosts = look();
    }
    return hosts;
}

bool createPrivateFile(const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    const int fd = ::open(QFile::encodeName(file).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw Error(ErrorKind::Connection, QString::fromUtf8("Não foi possível criar o arquivo ") + file + " (" +
                                               QString::fromLocal8Bit(::strerror(errno)) + ").");
    }
    ::close(fd);
    return true;
}

void serverSession(const Params &p, const std::function<void(QSqlDatabase &)> &fn)
{
    if (!backendFor(p.backend).server)
        return;
    const QString name = QString("rq_server_%1").arg(gConnSerial.fetchAndAddRelaxed(1));
    auto done = [&](QSqlDatabase &d) {
        d.close();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    };
    QSqlDatabase d = QSqlDatabase::addDatabase("QPSQL", name);
    d.setHostName(p.pgHost);
    d.setPort(p.pgPort);
    d.setUserName(p.pgUser);
    d.setPassword(p.pgPassword);
    d.setDatabaseName(p.pgDatabase);
    if (!d.open()) {
        const QString t = d.lastError().text();
        done(d);
        throw Error(ErrorKind::Connection, t);
    }
    try {
        fn(d);
    } catch (...) {
        done(d);
        throw;
    }
    done(d);
}

void serverExec(const Params &p, const QStringList &statements)
{
    serverSession(p, [&](QSqlDatabase &d) {
        for (const QString &s : statements) {
            QSqlQuery q(d);
            if (!q.exec(s))
                throw Error(ErrorKind::Other, q.lastError().text());
        }
    });
}

// ---- time limit ----

TimeLimit::TimeLimit(Connection &c, int ms) : c_(c), limit_(qMax(1, ms))
{
    c_.engine_->startTimeLimit(c_, &limit_, ms);
}

TimeLimit::~TimeLimit()
{
    c_.engine_->endTimeLimit(c_);
}

// ---- transactions ----

void Connection::control(const QString &sql, bool nesting)
{
    ready();
    settle(true);
    payOwed();
    Error e(ErrorKind::Other, {});
    bool lost = false;
    {
        QSqlQuery q(qdb_);
        QStringList sp;
        if (nesting) {
            sp = stepSavepoint();
            // The ended level's savepoint at this depth, with nothing
            // written since, stands for the new level's.
            if (sp.isEmpty() && sql == "SAVEPOINT " + pendingRelease_ && pendingWrites_ == writes_) {
                pendingRelease_.clear();
                return;
            }
            if (sp.isEmpty())
                sp = releasePending();
            // PostgreSQL: they go with the level's next statement, in its
            // round trip (a failure there leaves the level unsaved).
            if (engine_->pipelines) {
                owed_ = sp + QStringList{sql};
                owedDepth_ = depth_ + 1;
                return;
            }
        }
        if (send(q, sp + QStringList{sql}))
            return;
        // The step's savepoint (last of sp) was not taken.
        if (!sp.isEmpty() && sp.last().startsWith("SAVEPOINT"))
            steps_.pop_back();
        e = failure(sql, q.lastError());
        spoiled_ = depth_ > 0;
        lost = broken(q.lastError());
    }
    if (e.kind() == ErrorKind::Lock && !e.deadlock() && !lost && connected() && !semDono_)
        e = Error::lock(lockHolders(*engine_, qdb_, params_, ownDb_, sql, {}, backendPid_, spoiled_ ? searchPath_ : QString()));
    if (lost)
        throw reopen(e.description());
    throw e;
}

void Connection::begin()
{
    // A nested level inside a retryable step takes the step's savepoint
    // first (control), so a level committed within the step is undone too.
    if (depth_ == 0) {
        if (LockNotices *n = lockNotices())
            n->began(*this);
        engine_->begin(*this);
        levelMarks_.push_back(0);
    } else {
        refuseIfSpoiled();
        // The server would refuse the level's savepoint, which goes later.
        if (spoiled_)
            throw aborted();
        control(QString("SAVEPOINT rq_tx%1").arg(depth_), true);
        levelMarks_.push_back(++marks_);
    }
    levelWrites_.push_back(writes_);
    ++depth_;
    levelSerial_.push_back(++gSerial);
    if (depth_ == 1)
        guarda::inicioDaTransacao(*this);
}

// The savepoints taken inside the level that ended are gone with it.
void Connection::levelEnded()
{
    --depth_;
    if (depth_ < owedDepth_)
        owed_.clear();
    if (unsaved_ > depth_)
        unsaved_ = 0;
    if (depth_ == 0) {
        if (LockNotices *n = lockNotices())
            n->ended(*this);
        spoiled_ = false;
        beginPending_ = false;
        pendingRelease_.clear(); // gone with the transaction
        guarda::fimDaTransacao(*this);
    }
    // Batches made inside the level end with it: written by its commit, or
    // rolled back.
    while (batch_ && batch_->level_ > depth_) {
        batch_->discard();
        batch_->attached_ = false;
        batch_ = batch_->outer_;
    }
    if (!levelMarks_.empty())
        levelMarks_.pop_back();
    if (!levelWrites_.empty())
        levelWrites_.pop_back();
    if (!levelSerial_.empty())
        levelSerial_.pop_back();
    std::erase_if(steps_, [&](const StepMark &m) { return m.level > depth_; });
    // After a commit these ran before it.
    if (depth_ == 0)
        for (auto fins = std::exchange(atEnd_, {}); auto &[key, f] : fins)
            f(false);
}

void Connection::commit()
{
    if (depth_ <= 0)
        throw Error(ErrorKind::Other, "No transaction is active.");
    // PostgreSQL answers the COMMIT of a transaction a failed statement
    // spoilt with a rollback and no error: a caught failure must not turn
    // into a save reported as done (refused on SQLite too, see
    // refuseIfSpoiled).
    if (spoiled_)
        throw Error(ErrorKind::Other, QString::fromUtf8(kTransacaoFalhou));
    // The transaction's commit writes every batch's rows; a nested level's
    // those of the batches made inside it, which end with it (the others'
    // rows stay queued: a later rollback knows them by their savepoints).
    for (RowBatch *b = batch_; b; b = b->outer_)
        if (depth_ == 1 || b->level_ >= depth_)
            b->flush();
    if (depth_ == 1)
        for (auto fins = std::exchange(atEnd_, {}); auto &[key, f] : fins)
            f(true);
    payOwed();
    // depth_ stays until the commit succeeds, so a failure still rolls back.
    // A nested level's savepoint is released with the next savepoint taken;
    // the answers of its writes are read first, so their failure is its own.
    if (depth_ == 1) {
        session_->commit();
    } else {
        settle(true);
        pendingRelease_ = QString("rq_tx%1").arg(depth_ - 1);
        pendingWrites_ = levelWrites_.empty() ? 0 : levelWrites_.back();
    }
    levelEnded();
}

void Connection::rollback()
{
    // A failure of a write still unanswered is what this rollback undoes.
    settle(false);
    deferred_.reset();
    if (depth_ <= 0 || !connected())
        return;
    if (depth_ > 1) {
        try {
            payOwed();
        } catch (const Error &) {
        }
    }
    QSqlQuery q(qdb_);
    if (depth_ == 1) {
        spoiled_ = false; // no transaction
        if (!std::exchange(beginPending_, false))
            send(q, {"ROLLBACK"});
    } else if (unsaved_ == depth_) {
        // Its savepoint was never taken: the failure stays the enclosing
        // level's to roll back.
        pendingRelease_.clear();
    } else {
        // Any newer savepoint is gone with the rollback; the level's own
        // stays until the next savepoint taken releases it.
        const QString name = QString("rq_tx%1").arg(depth_ - 1);
        pendingRelease_.clear();
        spoiled_ = !send(q, {"ROLLBACK TO SAVEPOINT " + name}); // back to before the failure
        if (!spoiled_) {
            pendingRelease_ = name;
            pendingWrites_ = writes_; // back where it was taken
        }
    }
    if (depth_ > 1 && batch_ && !levelMarks_.empty())
        batch_->rolledBackTo(levelMarks_.back());
    levelEnded();
}

int Connection::rollbackAll()
{
    const int levels = depth_;
    for (Transaction *g : guards_)
        if (!g->done_ && !g->stale_)
            g->done_ = g->undone_ = true;
    while (depth_ > 0) {
        const int before = depth_;
        rollback();
        if (depth_ == before) // nothing to send it to: the session is gone
            levelEnded();
    }
    return levels;
}

RetryableStep::RetryableStep() : serial_(++gSerial) { tSteps.push_back(this); }

RetryableStep::~RetryableStep() { std::erase(tSteps, this); }

void RetryableStep::finish()
{
    for (const std::weak_ptr<Connection *> &w : touched_)
        if (const std::shared_ptr<Connection *> p = w.lock())
            (*p)->settle(true);
}

void RetryableStep::undo() noexcept
{
    for (const std::weak_ptr<Connection *> &w : touched_) {
        const std::shared_ptr<Connection *> p = w.lock();
        if (!p)
            continue;
        Connection &c = **p;
        try {
            c.settle(false);
            c.payOwed();
        } catch (...) {
        }
        if (c.batch_)
            c.batch_->stepUndone(serial_);
        for (size_t i = 0; i < c.steps_.size(); ++i) {
            if (c.steps_[i].step != serial_)
                continue;
            if (c.connected()) {
                QSqlQuery q(c.qdb_);
                c.pendingRelease_.clear(); // newer than the step's: gone with the rollback
                if (c.send(q, {"ROLLBACK TO SAVEPOINT " + c.steps_[i].name})) {
                    c.spoiled_ = false;
                    c.deferred_.reset();
                    if (c.batch_)
                        c.batch_->rolledBackTo(c.steps_[i].mark);
                }
            }
            // Later savepoints are gone; the step's own stays for its next run.
            c.steps_.erase(c.steps_.begin() + qsizetype(i) + 1, c.steps_.end());
            break;
        }
    }
}

Transaction::Transaction(Connection &c) : c_(c)
{
    c_.begin();
    level_ = c_.depth_;
    c_.guards_.push_back(this);
}

Transaction::~Transaction()
{
    std::erase(c_.guards_, this);
    if (stale_) {
        if (!done_)
            --c_.staleGuards_;
        return;
    }
    if (!done_ && c_.depth_ == level_)
        c_.rollback();
}

void Transaction::commit()
{
    if (undone_)
        throw Error(ErrorKind::Other, QString::fromUtf8(kTransacaoDesfeita));
    if (done_)
        return;
    if (stale_)
        throw Error(ErrorKind::Connection, QString::fromUtf8(kTransacaoPerdida));
    c_.commit();
    done_ = true;
}

void planForOwnValues(Connection &c)
{
    // Local to the transaction; sent with the next statement.
    if (c.dialect().keepsGenericPlans())
        c.write("SELECT set_config(?, ?, true)", {"plan_cache_mode", "force_custom_plan"});
}

void planWithoutLookUpCache(Connection &c)
{
    if (c.dialect().cachesInnerLookUps())
        c.write("SELECT set_config(?, ?, true)", {"enable_memoize", "off"});
}

void planJoinsBySets(Connection &c, bool on)
{
    if (c.dialect().keepsGenericPlans())
        c.write("SELECT set_config(?, ?, true)", {"enable_nestloop", on ? "off" : "on"});
}

Rows queryPlannedForOwnValues(Connection &c, const QString &sql, const Binds &binds)
{
    if (!c.dialect().keepsGenericPlans())
        return c.query(sql, binds);
    if (c.transactionDepth() == 0)
        return c.queryPlannedOutsideTransaction(sql, binds);
    Transaction t(c);
    planForOwnValues(c);
    Rows rows = c.query(sql, binds);
    t.commit();
    return rows;
}

void queryPlannedForOwnValues(Connection &c, const QString &sql, const Binds &binds, const RowSink &each)
{
    // Those the session did not hand as they came.
    Rows rows = c.dialect().keepsGenericPlans() && c.transactionDepth() == 0
                    ? c.queryPlannedOutsideTransaction(sql, binds, &each)
                    : queryPlannedForOwnValues(c, sql, binds);
    for (Row &r : rows) {
        each(std::as_const(r));
        r = Row();
    }
}

} // namespace db
