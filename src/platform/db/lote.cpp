#include "platform/db/lote.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

namespace db {

namespace {

bool wordChar(QChar ch) { return ch.isLetterOrNumber() || ch == u'_'; }

// The statement names the table (its name as a whole word; a false match
// only writes the rows a little early).
bool searchNames(const QString &sql, const QString &table)
{
    for (qsizetype at = sql.indexOf(table, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(table, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + table.size();
        if ((at == 0 || !wordChar(sql[at - 1])) && (end >= sql.size() || !wordChar(sql[end])))
            return true;
    }
    return false;
}

// The same, remembered: a batch's rows wait while the run's statements go,
// the same texts request after request, and a case-blind search of a long
// text costs far more than finding it among those seen.
bool names(const QString &sql, const QString &table)
{
    thread_local QHash<QString, QHash<QString, bool>> seen;
    QHash<QString, bool> &forTable = seen[table];
    if (const auto it = forTable.constFind(sql); it != forTable.constEnd())
        return it.value();
    if (forTable.size() >= 1024)
        forTable.clear();
    const bool found = searchNames(sql, table);
    forTable.insert(sql, found);
    return found;
}

QString ownName(const QString &table)
{
    const qsizetype dot = table.lastIndexOf(u'.');
    return (dot < 0 ? table : table.mid(dot + 1)).trimmed();
}

// The row's text: one '?' per value when not given.
QString rowText(const QString &row, qsizetype values)
{
    return row.isEmpty() ? "(" + QStringList(values, "?").join(", ") + ")" : row;
}

QString insertText(const QString &table, const QString &columns, const QString &row, size_t rows)
{
    return "INSERT INTO " + table + " (" + columns + ") VALUES " + QStringList(qsizetype(rows), row).join(", ");
}

// Rows per statement: as many values as one takes well on SQLite, sets of
// 50 rows on PostgreSQL.
size_t perStatement(const Connection &c, qsizetype each)
{
    if (!c.dialect().isSQLite())
        return 50;
    return size_t(std::max<qsizetype>(1, 250 / std::max<qsizetype>(1, each)));
}

// The key values of an update's row (its last values), as one text.
QString keyText(const Binds &values, qsizetype keys)
{
    QString k;
    for (qsizetype i = values.size() - keys; i < values.size(); ++i)
        k += normaliseBind(values[i]).toString() + u'\x1f';
    return k;
}

} // namespace

RowBatch::RowBatch(Connection &c) : c_(c), outer_(c.batch_), level_(c.depth_) { c_.batch_ = this; }

RowBatch::~RowBatch()
{
    const bool abandoned = attached_ && c_.depth_ > 0 && unfinished();
    if (attached_)
        c_.batch_ = outer_;
    // Its writes still unanswered are read now; a failure among them goes
    // to the next statement.
    try {
        c_.settle(false);
    } catch (...) {
    }
    if (abandoned)
        c_.abandonTransaction();
}

// Rows waiting (a rollback may queue again rows a flush wrote), or queued
// since the last flush and written early.
bool RowBatch::unfinished() const
{
    return !pending_.empty() ||
           std::any_of(written_.begin(), written_.end(), [&](const Queued &r) { return r.seq > flushedSeq_; });
}

int RowBatch::group(const QString &table, const QString &columns, const QString &row, const QStringList &keys)
{
    int g = 0;
    while (g < int(groups_.size()) && (groups_[g].table != table || groups_[g].columns != columns ||
                                       groups_[g].row != row || groups_[g].keys != keys))
        ++g;
    if (g == int(groups_.size())) {
        groups_.push_back({table, columns, row, ownName(table), keys, {}});
        queued_.push_back(0);
    }
    return g;
}

void RowBatch::queue(int g, const Binds &values, quint64 step)
{
    pending_.push_back({++seq_, g, values, c_.marks_, 0, step});
    ++queued_[g];
    // Outside a transaction no commit would write it.
    if (c_.depth_ == 0) {
        flush();
    } else if (c_.pipelines() && size_t(queued_[g]) >= perStatement(c_, values.size()) &&
               std::all_of(queued_.begin(), queued_.begin() + g, [](int n) { return n == 0; })) {
        // A full set goes at once when sending costs no wait: the server
        // writes it while the run goes on. Only when no earlier group has
        // rows waiting, so the writes keep the order a commit gives them.
        std::vector<bool> which(groups_.size(), false);
        which[size_t(g)] = true;
        flushGroups(which);
    }
}

void RowBatch::insert(const QString &table, const QString &columns, const Binds &values, const QString &row)
{
    const quint64 step = c_.queueStep();
    queue(group(table, columns, rowText(row, values.size()), {}), values, step);
}

void RowBatch::update(const QString &table, const QStringList &columns, const QStringList &keys, const Binds &values,
                      const QString &row)
{
    const quint64 step = c_.queueStep();
    const int g = group(table, columns.join(", "), rowText(row, values.size()), keys);
    const QString key = keyText(values, keys.size());
    if (groups_[g].queuedKeys.contains(key)) {
        std::vector<bool> which(groups_.size(), false);
        which[g] = true;
        flushGroups(which);
    }
    groups_[g].queuedKeys.insert(key);
    queue(g, values, step);
}

// The statement of `rows` queued rows of a group.
QString RowBatch::statement(const Group &g, size_t rows) const
{
    if (g.keys.isEmpty())
        return insertText(g.table, g.columns, g.row, rows);
    const QString values = QStringList(qsizetype(rows), g.row).join(", ");
    // VALUES names its columns column1, column2 ... on both backends.
    const QStringList columns = g.columns.split(", ");
    QStringList set, where;
    for (qsizetype i = 0; i < columns.size(); ++i)
        set << columns[i] + " = v.column" + QString::number(i + 1);
    for (qsizetype i = 0; i < g.keys.size(); ++i)
        where << "t." + g.keys[i] + " = v.column" + QString::number(columns.size() + i + 1);
    return "UPDATE " + g.table + " AS t SET " + set.join(", ") + " FROM (VALUES " + values + ") AS v WHERE " +
           where.join(" AND ");
}

void RowBatch::flush()
{
    flushGroups(std::vector<bool>(groups_.size(), true));
    flushedSeq_ = seq_;
}

void RowBatch::flushFor(const QString &sql)
{
    if (flushing_)
        return;
    std::vector<bool> which(groups_.size(), false);
    bool any = false;
    for (size_t g = 0; g < groups_.size(); ++g)
        if (queued_[g] > 0 && names(sql, groups_[g].name))
            any = which[g] = true;
    if (any)
        flushGroups(which);
    if (outer_)
        outer_->flushFor(sql);
}

void RowBatch::flushGroups(const std::vector<bool> &which)
{
    flushing_ = true;
    try {
        for (int g = 0; g < int(groups_.size()); ++g) {
            if (!which[g] || queued_[g] == 0)
                continue;
            std::vector<size_t> rows;
            for (size_t i = 0; i < pending_.size(); ++i)
                if (pending_[i].group == g)
                    rows.push_back(i);
            const Group &grp = groups_[g];
            const qsizetype each = pending_[rows.front()].values.size();
            const size_t per = perStatement(c_, each);
            for (size_t i = 0; i < rows.size(); i += per) {
                const size_t n = std::min(per, rows.size() - i);
                Binds b;
                b.reserve(qsizetype(n) * each);
                for (size_t k = 0; k < n; ++k)
                    b << pending_[rows[i + k]].values;
                c_.sendWrite(statement(grp, n), b);
                for (size_t k = 0; k < n; ++k)
                    pending_[rows[i + k]].written = c_.marks_ + 1;
            }
            for (Queued &r : pending_)
                if (r.written)
                    written_.push_back(std::move(r));
            std::erase_if(pending_, [](const Queued &r) { return r.written != 0; });
            queued_[g] = 0;
            groups_[g].queuedKeys.clear();
        }
    } catch (...) {
        // Rows of a failed statement stay queued (their transaction has failed).
        for (Queued &r : pending_)
            if (r.written)
                written_.push_back(std::move(r));
        std::erase_if(pending_, [](const Queued &r) { return r.written != 0; });
        recount();
        flushing_ = false;
        throw;
    }
    flushing_ = false;
}

void RowBatch::recount()
{
    std::fill(queued_.begin(), queued_.end(), 0);
    for (Group &g : groups_)
        g.queuedKeys.clear();
    for (const Queued &r : pending_) {
        ++queued_[r.group];
        Group &g = groups_[r.group];
        if (!g.keys.isEmpty())
            g.queuedKeys.insert(keyText(r.values, g.keys.size()));
    }
}

// Back to a savepoint taken when `mark` savepoints had been taken: rows
// queued since are gone (written or not); rows queued before it and
// written since are queued again, as the rollback undid their writing.
void RowBatch::rolledBackTo(quint64 mark)
{
    const auto after = [&](const Queued &r) { return r.mark >= mark; };
    std::erase_if(pending_, after);
    std::erase_if(written_, after);
    bool back = false;
    for (Queued &r : written_)
        if (r.written > mark) {
            r.written = 0;
            pending_.push_back(std::move(r));
            back = true;
        }
    if (back) {
        std::erase_if(written_, [](const Queued &r) { return r.written == 0; });
        std::sort(pending_.begin(), pending_.end(), [](const Queued &a, const Queued &b) { return a.seq < b.seq; });
    }
    recount();
    if (outer_)
        outer_->rolledBackTo(mark);
}

// A step undone: its rows are gone (those written, with its savepoint).
// Steps nest and are numbered as they begin, so the rows of the step and of
// steps inside it are those of its number or a later one.
void RowBatch::stepUndone(quint64 step)
{
    const auto inside = [&](const Queued &r) { return r.step >= step; };
    std::erase_if(pending_, inside);
    std::erase_if(written_, inside);
    recount();
    if (outer_)
        outer_->stepUndone(step);
}

void RowBatch::discard()
{
    pending_.clear();
    written_.clear();
    recount();
    if (outer_)
        outer_->discard();
}

void insertRow(Connection &c, const QString &table, const QString &columns, const Binds &values, const QString &row)
{
    insertRows(c, table, columns, row, {values});
}

void updateRow(Connection &c, const QString &table, const QStringList &columns, const QStringList &keys,
               const Binds &values, const QString &row)
{
    if (c.batch_) {
        c.batch_->update(table, columns, keys, values, row);
        return;
    }
    c.exec("UPDATE " + table + " SET " + columns.join(" = ?, ") + " = ? WHERE " + keys.join(" = ? AND ") + " = ?",
           values);
}

void insertRows(Connection &c, const QString &table, const QString &columns, const QString &row,
                const QVector<Binds> &rows)
{
    if (rows.isEmpty())
        return;
    if (c.batch_) {
        for (const Binds &r : rows)
            c.batch_->insert(table, columns, r, row);
        return;
    }
    // Inside a transaction on PostgreSQL the sets go as writes answered by
    // the next statement; outside one each row is written at once, alone.
    const QString text = rowText(row, rows.front().size());
    const size_t per = c.transactionDepth() > 0 ? perStatement(c, rows.front().size()) : 1;
    for (qsizetype i = 0; i < rows.size(); i += qsizetype(per)) {
        const qsizetype n = std::min(qsizetype(per), rows.size() - i);
        Binds b;
        b.reserve(n * rows[i].size());
        for (qsizetype k = 0; k < n; ++k)
            b << rows[i + k];
        c.write(insertText(table, columns, text, size_t(n)), b);
    }
}

namespace {
void jsonText(QString &out, const QString &t)
{
    out += u'"';
    // Most texts need no escape: appended whole.
    if (std::none_of(t.cbegin(), t.cend(), [](QChar ch) { return ch.unicode() < 0x20 || ch == u'"' || ch == u'\\'; })) {
        out += t;
        out += u'"';
        return;
    }
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += ch;
        } else if (u < 0x20) {
            out += QString::asprintf("\\u%04x", unsigned(u));
        } else {
            out += ch;
        }
    }
    out += u'"';
}
} // namespace

QString jsonRows(const QVector<Binds> &rows)
{
    QString out;
    out += u'[';
    for (qsizetype i = 0; i < rows.size(); ++i) {
        out += i ? u",[" : u"[";
        const Binds &r = rows[i];
        for (qsizetype k = 0; k < r.size(); ++k) {
            if (k)
                out += u',';
            const QVariant v = normaliseBind(r[k]);
            if (v.isNull()) {
                out += u"null";
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                out += v.toString();
                break;
            default:
                jsonText(out, v.toString());
            }
        }
        out += u']';
    }
    out += u']';
    return out;
}

QString jsonColumns(int n)
{
    QStringList c;
    for (int i = 0; i < n; ++i)
        c << QString("json_extract(value, '$[%1]') AS c%1").arg(i);
    return c.join(", ");
}

} // namespace db
