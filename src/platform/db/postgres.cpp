#include "platform/db/postgres.h"
#include "platform/db/momento.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>
#include <libpq-fe.h>

namespace db::pg {

namespace {

// Type codes of the server's catalogue (pg_type), as Qt's driver reads them.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kRegproc = 24, kOid = 26, kXid = 28, kCid = 29,
    kFloat4 = 700, kFloat8 = 701, kAbstime = 702, kReltime = 703, kDate = 1082, kTime = 1083, kTimestamp = 1114,
    kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700
};

QMetaType::Type qtType(Oid t)
{
    switch (t) {
    case kBool:
        return QMetaType::Bool;
    case kInt8:
        return QMetaType::LongLong;
    case kInt2: case kInt4: case kOid: case kRegproc: case kXid: case kCid:
        return QMetaType::Int;
    case kNumeric: case kFloat4: case kFloat8:
        return QMetaType::Double;
    case kAbstime: case kReltime: case kDate:
        return QMetaType::QDate;
    case kTime: case kTimetz:
        return QMetaType::QTime;
    case kTimestamp: case kTimestamptz:
        return QMetaType::QDateTime;
    case kBytea:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// A value of the result as Qt's driver makes it (numbers of any precision
// as double, the driver's default).
QVariant value(const char *val, int len, QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Bool:
        return QVariant(val[0] == 't');
    case QMetaType::QString:
        return QString::fromUtf8(val, len);
    case QMetaType::LongLong:
        if (val[0] == '-')
            return QByteArray::fromRawData(val, len).toLongLong();
        return QByteArray::fromRawData(val, len).toULongLong();
    case QMetaType::Int:
        return std::atoi(val);
    case QMetaType::Double: {
        bool ok = false;
        const double d = QByteArray::fromRawData(val, len).toDouble(&ok);
        if (ok)
            return d;
        if (qstricmp(val, "NaN") == 0)
            return qQNaN();
        if (qstricmp(val, "Infinity") == 0)
            return qInf();
        if (qstricmp(val, "-Infinity") == 0)
            return -qInf();
        return QVariant();
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(val, len), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(val, len), Qt::ISODate);
    case QMetaType::QDateTime:
        // Without a fraction or a zone (the columns' form), a kept local time.
        if (len == 19)
            if (const std::optional<QDateTime> m = momentText(QString::fromLatin1(val, len), Qt::LocalTime))
                return *m;
        return QDateTime::fromString(QString::fromLatin1(val, len), Qt::ISODate).toLocalTime();
    case QMetaType::QByteArray: {
        size_t n = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &n);
        QByteArray ba(reinterpret_cast<const char *>(raw), qsizetype(n));
        PQfreemem(raw);
        return ba;
    }
    default:
        return QVariant();
    }
}

// Null as Qt's driver takes a bound value: an empty variant or a null
// text, date or byte array.
bool nullBind(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isNull();
    default:
        return false;
    }
}

bool fractional(const QVariant &v)
{
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float)
        return false;
    const double d = v.toDouble();
    return std::isfinite(d) && d != std::trunc(d);
}

QSqlError error(PGconn *conn, PGresult *r, const char *what)
{
    QString msg = QString::fromUtf8(PQerrorMessage(conn));
    QString code;
    if (r) {
        code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        msg += QString("(%1)").arg(code);
    }
    return QSqlError(QLatin1String("QPSQL: ") + QLatin1String(what), msg, QSqlError::StatementError, code);
}

} // namespace

void *handle(QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type after libpq's own struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

QByteArray numbered(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    int n = 0;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            out += ch;
        } else if (ch == u'?') {
            out += u'$' + QString::number(++n);
        } else {
            if (ch == u'\'' || ch == u'"' || ch == u'`')
                closing = ch;
            out += ch;
        }
    }
    return out.toUtf8();
}

bool prepare(void *c, const QByteArray &name, const QString &sql, QSqlError &err)
{
    PGconn *conn = static_cast<PGconn *>(c);
    PGresult *r = PQprepare(conn, name.constData(), numbered(sql).constData(), 0, nullptr);
    const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        err = error(conn, r, "Unable to prepare statement");
    PQclear(r);
    return ok;
}

std::vector<quint32> parameterTypes(void *c, const QByteArray &name)
{
    std::vector<quint32> types;
    PGresult *r = PQdescribePrepared(static_cast<PGconn *>(c), name.constData());
    if (r && PQresultStatus(r) == PGRES_COMMAND_OK)
        for (int i = 0; i < PQnparams(r); ++i)
            types.push_back(PQparamtype(r, i));
    PQclear(r);
    return types;
}

bool needsTypes(const Binds &binds)
{
    for (const QVariant &b : binds)
        if (fractional(b))
            return true;
    return false;
}

namespace {

// The values in libpq's form (text, bytes as they are), kept alive while
// the statement is sent: one text holds them all, each ended by a NUL
// (libpq reads a text value up to it), so a statement's values cost no
// allocation each.
struct Bound {
    QByteArray text;
    QVarLengthArray<const char *, 24> values;
    QVarLengthArray<int, 24> lengths, formats;
    int n = 0;
};

void appendUtf8(QByteArray &to, const QString &s)
{
    const qsizetype at = to.size();
    to.resize(at + s.size());
    char *d = to.data() + at;
    const char16_t *c = reinterpret_cast<const char16_t *>(s.constData());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (c[i] >= 0x80) {
            to.truncate(at);
            to.append(s.toUtf8());
            return;
        }
        d[i] = char(c[i]);
    }
}

template <typename T>
void appendNumber(QByteArray &to, T x)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    to.append(buf, qsizetype(r.ptr - buf));
}

Bound bound(const Binds &binds, const std::vector<quint32> *types)
{
    Bound o;
    o.n = int(binds.size());
    o.values.resize(o.n);
    o.lengths.resize(o.n);
    o.formats.resize(o.n);
    QVarLengthArray<qsizetype, 24> starts(o.n);
    o.text.reserve(16 * o.n + 64);
    for (int i = 0; i < o.n; ++i) {
        const QVariant &v = binds[i];
        o.lengths[i] = o.formats[i] = 0;
        starts[i] = -1;
        if (nullBind(v))
            continue;
        starts[i] = o.text.size();
        switch (v.typeId()) {
        case QMetaType::QString:
            appendUtf8(o.text, *static_cast<const QString *>(v.constData()));
            break;
        case QMetaType::QByteArray:
            o.text.append(*static_cast<const QByteArray *>(v.constData()));
            o.formats[i] = 1; // the bytes as they are
            break;
        // As QVariant::toString writes them.
        case QMetaType::Int:
            appendNumber(o.text, *static_cast<const int *>(v.constData()));
            break;
        case QMetaType::UInt:
            appendNumber(o.text, *static_cast<const uint *>(v.constData()));
            break;
        case QMetaType::LongLong:
            appendNumber(o.text, *static_cast<const qlonglong *>(v.constData()));
            break;
        case QMetaType::ULongLong:
            appendNumber(o.text, *static_cast<const qulonglong *>(v.constData()));
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            double x = v.toDouble();
            if (std::isnan(x)) {
                o.text.append("NaN");
                break;
            }
            if (std::isinf(x)) {
                o.text.append(x < 0 ? "-Infinity" : "Infinity");
                break;
            }
            // A literal with a fraction given to an integer parameter is
            // rounded (half away from zero) by the server's cast.
            const Oid t = types && size_t(i) < types->size() ? (*types)[size_t(i)] : 0;
            if ((t == kInt2 || t == kInt4 || t == kInt8) && fractional(v))
                x = std::round(x);
            o.text.append(QVariant(x).toString().toUtf8());
            break;
        }
        default:
            o.text.append(v.toString().toUtf8());
        }
        o.lengths[i] = int(o.text.size() - starts[i]);
        o.text.append('\0');
    }
    for (int i = 0; i < o.n; ++i)
        o.values[i] = starts[i] < 0 ? nullptr : o.text.constData() + starts[i];
    return o;
}

// A result's columns: their names and the types their values take.
struct Columns {
    QStringList names;
    std::shared_ptr<const ColumnIndex> index;
    std::vector<QMetaType::Type> kinds;
    explicit Columns(PGresult *r);
};

// The columns of the last result shapes a thread read, with their names
// as the server sent them: a wide row's names are decoded once, not once a
// result (a unit of a run reads the same few shapes for every item), and
// the rows of every result of a shape share one list of names.
struct FormaLida {
    std::vector<QByteArray> brutos;
    std::vector<Oid> tipos;
    QStringList names;
    std::shared_ptr<const ColumnIndex> index;
    std::vector<QMetaType::Type> kinds;
    bool igual(PGresult *r) const
    {
        const int n = PQnfields(r);
        if (n != int(tipos.size()))
            return false;
        for (int j = 0; j < n; ++j)
            if (PQftype(r, j) != tipos[size_t(j)] || std::strcmp(brutos[size_t(j)].constData(), PQfname(r, j)) != 0)
                return false;
        return true;
    }
};

Columns::Columns(PGresult *r)
{
    constexpr size_t kFormas = 64;
    thread_local std::vector<FormaLida> formas;
    thread_local size_t proxima = 0;
    for (const FormaLida &f : formas)
        if (f.igual(r)) {
            names = f.names;
            index = f.index;
            kinds = f.kinds;
            return;
        }
    FormaLida f;
    const int n = PQnfields(r);
    for (int j = 0; j < n; ++j) {
        f.brutos.emplace_back(PQfname(r, j));
        f.tipos.push_back(PQftype(r, j));
        f.names << QString::fromUtf8(f.brutos.back());
        f.kinds.push_back(qtType(f.tipos.back()));
    }
    f.index = indexColumns(f.names);
    names = f.names;
    index = f.index;
    kinds = f.kinds;
    if (formas.size() < kFormas) {
        formas.push_back(std::move(f));
    } else {
        formas[proxima] = std::move(f);
        proxima = (proxima + 1) % kFormas;
    }
}

// Row i of a result as Qt's driver gives it.
Row rowOf(PGresult *r, int i, const Columns &k)
{
    const int cols = int(k.kinds.size());
    QVector<QVariant> vals;
    vals.reserve(cols);
    for (int j = 0; j < cols; ++j)
        vals.emplace_back(PQgetisnull(r, i, j) ? QVariant(QMetaType(k.kinds[size_t(j)]), nullptr)
                                               : value(PQgetvalue(r, i, j), PQgetlength(r, i, j), k.kinds[size_t(j)]));
    return Row(k.names, std::move(vals), k.index);
}

// A result's rows as Qt's driver gives them.
void rowsOf(PGresult *r, Rows &out)
{
    const Columns k(r);
    const int rows = PQntuples(r);
    out.reserve(out.size() + rows);
    for (int i = 0; i < rows; ++i)
        out.push_back(rowOf(r, i, k));
}

// A statement's answer, its result freed.
Outcome outcome(PGconn *conn, PGresult *r, Rows *out)
{
    Outcome o;
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK) {
        o.ok = o.select = true;
        o.affected = PQntuples(r);
        if (out)
            rowsOf(r, *out);
    } else if (st == PGRES_COMMAND_OK) {
        o.ok = true;
        o.affected = QByteArray(PQcmdTuples(r)).toInt();
    } else {
        o.error = error(conn, r, "Unable to create query");
    }
    PQclear(r);
    return o;
}

} // namespace

Outcome run(void *c, const QByteArray &name, const Binds &binds, const std::vector<quint32> *types, Rows *out)
{
    PGconn *conn = static_cast<PGconn *>(c);
    const Bound b = bound(binds, types);
    return outcome(conn,
                   PQexecPrepared(conn, name.constData(), b.n, b.values.data(), b.lengths.data(), b.formats.data(), 0),
                   out);
}

namespace {

// The answer of a statement sent in single-row mode, each row to `each`.
Outcome handed(PGconn *conn, const RowSink &each)
{
    Outcome o;
    o.ok = o.select = true;
    std::optional<Columns> k;
    std::exception_ptr thrown;
    while (PGresult *r = PQgetResult(conn)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE) {
            if (!k)
                k.emplace(r);
            ++o.affected;
            if (!thrown) {
                try {
                    each(rowOf(r, 0, *k));
                } catch (...) {
                    thrown = std::current_exception(); // the answer is read to its end first
                }
            }
        } else if (st == PGRES_COMMAND_OK) {
            o.select = false;
            o.affected = QByteArray(PQcmdTuples(r)).toInt();
        } else if (st != PGRES_TUPLES_OK && o.ok) {
            o.ok = false;
            o.error = error(conn, r, "Unable to create query");
        }
        PQclear(r);
    }
    if (thrown)
        std::rethrow_exception(thrown);
    return o;
}

} // namespace

Outcome runOnce(void *c, const QString &sql, const Binds &binds, Rows *out, const RowSink *each)
{
    PGconn *conn = static_cast<PGconn *>(c);
    const Bound b = bound(binds, nullptr);
    if (each) {
        if (PQsendQueryParams(conn, numbered(sql).constData(), b.n, nullptr, b.values.data(), b.lengths.data(),
                              b.formats.data(), 0) != 1) {
            Outcome o;
            o.error = error(conn, nullptr, "Unable to create query");
            return o;
        }
        PQsetSingleRowMode(conn);
        return handed(conn, *each);
    }
    return outcome(conn,
                   PQexecParams(conn, numbered(sql).constData(), b.n, nullptr, b.values.data(), b.lengths.data(),
                                b.formats.data(), 0),
                   out);
}

void drop(void *c, const QByteArray &name)
{
    PGconn *conn = static_cast<PGconn *>(c);
    PQclear(PQexec(conn, ("DEALLOCATE " + name).constData()));
}

bool enterPipeline(void *c)
{
    PGconn *conn = static_cast<PGconn *>(c);
    return PQpipelineStatus(conn) != PQ_PIPELINE_OFF || PQenterPipelineMode(conn) == 1;
}

// `push`: what libpq holds goes to the server now, after what has come back
// so far is read into its buffer, so the server never waits on a full
// socket while the client goes on sending. Statements go in small sets (a
// system call each way per set, not per statement); the sync sends the rest.
static bool sent(PGconn *conn, int ok, bool push = false)
{
    return ok == 1 && (!push || (PQconsumeInput(conn) == 1 && PQflush(conn) == 0));
}

bool sendPrepare(void *c, const QByteArray &name, const QString &sql)
{
    PGconn *conn = static_cast<PGconn *>(c);
    return sent(conn, PQsendPrepare(conn, name.constData(), numbered(sql).constData(), 0, nullptr));
}

bool sendRun(void *c, const QByteArray &name, const Binds &binds, const std::vector<quint32> *types, bool push)
{
    PGconn *conn = static_cast<PGconn *>(c);
    const Bound b = bound(binds, types);
    return sent(conn,
                PQsendQueryPrepared(conn, name.constData(), b.n, b.values.data(), b.lengths.data(), b.formats.data(), 0),
                push);
}

bool sendCommand(void *c, const QByteArray &sql)
{
    PGconn *conn = static_cast<PGconn *>(c);
    return sent(conn, PQsendQueryParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
}

bool sync(void *c) { return PQpipelineSync(static_cast<PGconn *>(c)) == 1; }

Collected collect(void *c, int syncs, const std::vector<Rows *> &rows)
{
    PGconn *conn = static_cast<PGconn *>(c);
    Collected o;
    while (syncs > 0) {
        PGresult *r = PQgetResult(conn);
        if (!r) { // the end of one command's results
            if (PQstatus(conn) == CONNECTION_BAD) {
                if (o.failedAt < 0) {
                    o.failedAt = int(o.ok.size());
                    o.error = error(conn, nullptr, "Unable to create query");
                    o.error = QSqlError(o.error.driverText(), o.error.databaseText(), QSqlError::ConnectionError);
                }
                break;
            }
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            --syncs;
        } else if (st == PGRES_SINGLE_TUPLE) {
            // libpq keeps the driver's row-by-row mode of its last read for
            // the first statement sent in a pipeline: its rows come one at a
            // time, before the empty answer that ends them.
            if (o.ok.size() < rows.size() && rows[o.ok.size()])
                rowsOf(r, *rows[o.ok.size()]);
        } else {
            const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
            if (st == PGRES_TUPLES_OK && o.ok.size() < rows.size() && rows[o.ok.size()])
                rowsOf(r, *rows[o.ok.size()]);
            if (!ok && st != PGRES_PIPELINE_ABORTED && o.failedAt < 0) {
                o.failedAt = int(o.ok.size());
                const QString code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                o.error = QSqlError(QLatin1String("QPSQL: Unable to create query"),
                                    QString::fromUtf8(PQresultErrorMessage(r)) + QString("(%1)").arg(code),
                                    QSqlError::StatementError, code);
            }
            o.ok.push_back(ok);
        }
        PQclear(r);
    }
    if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF)
        PQexitPipelineMode(conn);
    return o;
}

} // namespace db::pg
