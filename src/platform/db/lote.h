#pragma once
// Rows written in sets: a run that adds many rows one at a time queues them
// here, and they go to the database as multi-row INSERTs, a few statements
// in place of one round trip per row (PostgreSQL).
//
// While a batch lives on a connection, what that connection runs sees the
// queued rows as if they were written: a statement naming a table with
// queued rows writes them first, the transaction's commit writes the rest,
// and a rollback (of the transaction, a nested level or a retryable step)
// drops the rows queued after its savepoint (or inside the step) and queues
// again those queued before it but written after it.

#include "platform/db/banco.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

namespace db {

class RowBatch {
public:
    // Queues rows of `c` from here on; call it inside the transaction (or
    // nested level) that writes them (outside one a row is written at once).
    // The commit of that level writes the rows queued so far, and the batch
    // ends with the level: rows of `c` go at once after it.
    explicit RowBatch(Connection &c);
    // A batch left unfinished (rows waiting, or queued since its last flush,
    // its level neither committed nor rolled back) fails its transaction:
    // some of those rows may be written already (a read of their table, a
    // full set sent early), so the next statement and the commit are
    // refused and the transaction goes back whole, never half the rows.
    ~RowBatch();
    RowBatch(const RowBatch &) = delete;
    RowBatch &operator=(const RowBatch &) = delete;

    // One row of INSERT INTO `table` (`columns`) VALUES `row`: `row` is the
    // row's text ("(?, ?, 0)"), one '?' per value when empty.
    void insert(const QString &table, const QString &columns, const Binds &values, const QString &row = {});
    // One row of UPDATE `table` SET each of `columns` to its value WHERE the
    // `keys` columns equal the values after them; rows of one table and
    // shape go as one UPDATE ... FROM (VALUES ...). `row` as for insert,
    // values then keys, with the casts PostgreSQL needs to compare and
    // assign them ("(CAST(? AS INTEGER), ?)"). A row for a key already
    // queued writes the queued ones first, so the last one wins.
    void update(const QString &table, const QStringList &columns, const QStringList &keys, const Binds &values,
                const QString &row = {});
    // Writes every queued row.
    void flush();

private:
    friend class Connection;
    friend class RetryableStep;
    struct Group {
        QString table, columns, row;
        QString name;     // the table's own name, upper case, without schema
        QStringList keys; // an update's key columns (none: an insert)
        QSet<QString> queuedKeys;
    };
    struct Queued {
        quint64 seq; // order of queueing
        int group;
        Binds values;
        quint64 mark;    // savepoints taken on the connection when it was queued
        quint64 written; // the same plus one when it was written; 0 while queued
        quint64 step;    // the retryable step it was queued in (0 for none)
    };
    int group(const QString &table, const QString &columns, const QString &row, const QStringList &keys);
    void queue(int group, const Binds &values, quint64 step);
    QString statement(const Group &g, size_t rows) const;
    void flushGroups(const std::vector<bool> &which);
    void flushFor(const QString &sql);
    void rolledBackTo(quint64 mark);
    void stepUndone(quint64 step);
    void recount();
    void discard();
    bool unfinished() const;

    Connection &c_;
    RowBatch *outer_;
    int level_;            // the connection's transaction depth when made
    bool attached_ = true; // still the connection's (its level goes on)
    std::vector<Group> groups_;
    std::vector<int> queued_; // rows waiting, per group
    // Rows waiting, in the order queued; rows written, kept while the
    // transaction lasts for a rollback to a savepoint older than their writing.
    std::vector<Queued> pending_, written_;
    quint64 seq_ = 0;
    quint64 flushedSeq_ = 0; // rows queued up to here were flushed
    bool flushing_ = false;
};

// Adds one row through the connection's batch when it has one, else at once.
void insertRow(Connection &c, const QString &table, const QString &columns, const Binds &values,
               const QString &row = {});
// Updates one row (UPDATE `table` SET `columns` WHERE `keys`, values then
// keys) through the connection's batch when it has one, else at once.
void updateRow(Connection &c, const QString &table, const QStringList &columns, const QStringList &keys,
               const Binds &values, const QString &row = {});
// Adds rows in sets of as many as one statement takes well (more were
// slower when measured: what the driver spends on each bound value grows
// with their number).
void insertRows(Connection &c, const QString &table, const QString &columns, const QString &row,
                const QVector<Binds> &rows);

// Rows of values as one JSON array of arrays, for SQLite's json_each: a set
// of rows travels as one bound text (`SELECT key, <jsonColumns(n)> FROM
// json_each(?)`, ordered by key), where SQLite's driver would otherwise scan the
// list of bound values to place each one. Values become what binding them
// stores: numbers, texts, NULL, dates in their bound text form.
QString jsonRows(const QVector<Binds> &rows);
// "json_extract(value, '$[0]') AS c0, ..." for the first `n` values of each row.
QString jsonColumns(int n);

} // namespace db
