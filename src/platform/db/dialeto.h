#pragma once
// The few SQL differences between the backends.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace db {

class Dialect {
public:
    virtual ~Dialect() = default;
    virtual bool isSQLite() const = 0;
    // Case- and accent-insensitive form of an expression, for comparisons
    // the way the clerks expect them.
    virtual QString fold(const QString &expr) const = 0;
    QString ciEquals(const QString &a, const QString &b) const { return fold(a) + " = " + fold(b); }
    QString ciLike(const QString &a, const QString &pattern) const {
        return fold(a) + " LIKE " + fold(pattern) + " ESCAPE '\\'";
    }
    // Upper and lower case of a text expression, accented letters included
    // whatever the server's locale.
    virtual QString upper(const QString &expr) const = 0;
    virtual QString lower(const QString &expr) const = 0;
    virtual QString now() const = 0;          // current local date and time
    virtual QString today() const = 0;        // current date, time 00:00:00
    virtual QString forUpdate() const = 0;    // suffix that locks the selected rows
    // Statement that keeps other writers of a table out until the
    // transaction ends (empty on SQLite, whose write transaction already does).
    virtual QString lockTable(const QString &table) const = 0;
    // Statement that has the planner read an order from an index rather
    // than sort, until the transaction ends: for a sort key it prices far
    // below its cost (empty on SQLite, which reads an order index unasked).
    virtual QString orderFromIndex() const = 0;
    // Statement that empties a whole table inside a transaction (a rollback
    // keeps its rows). PostgreSQL's DELETE leaves every row as a dead version
    // that the next insert's key checks read until vacuum; TRUNCATE gives the
    // table new files but holds it exclusively until the transaction ends.
    // SQLite's DELETE without a WHERE already truncates.
    virtual QString emptyTable(const QString &table) const = 0;
    // The server keeps one plan for a prepared statement after a few runs,
    // whatever its values (SQLite plans each run).
    virtual bool keepsGenericPlans() const = 0;
    // The planner may put a cache of results before an inner look-up by key.
    virtual bool cachesInnerLookUps() const = 0;
    // A FROM item may read the columns of the items before it (LATERAL).
    virtual bool lateralJoins() const = 0;
    virtual QString identityColumn(bool primaryKey) const = 0;
    // Text form of a date expression as "yyyy-MM-dd HH:mm:ss".
    virtual QString dateText(const QString &expr) const = 0;
    // Text of any expression (for concatenation and comparisons).
    virtual QString castText(const QString &expr) const = 0;
    virtual QString castInt(const QString &expr) const = 0;
    // A text ordered by its characters' codes, alike on both backends
    // (PostgreSQL's default collation sorts by locale, and slower).
    virtual QString binaryOrder(const QString &expr) const = 0;
    // The same order of a folded text as its prefix-search index holds it
    // (fold() of a column, ciLikePrefix()'s index): an ORDER BY the index
    // gives, so a broad prefix with a LIMIT reads only the rows it lists.
    virtual QString prefixIndexOrder(const QString &folded) const = 0;
    // Ends a FROM subquery that must be read on its own, in its ORDER BY:
    // PostgreSQL would merge it into the outer joins, computing its
    // expressions again above them; SQLite needs nothing.
    virtual QString separateSubquery() const = 0;
    // Date expression with whole days added.
    virtual QString addDays(const QString &dateExpr, const QString &days) const = 0;
    // A text 'yyyy-MM-dd HH:mm:ss' as a date value.
    virtual QString dateLiteral(const QString &quoted) const = 0;
    // The first day of a month written "yyyyMM" (or "yyyy/MM": its first
    // four and last two characters), at 00:00:00.
    virtual QString yearMonthStart(const QString &textExpr) const = 0;
    virtual QString monthStart(const QString &dateExpr) const = 0;
    virtual QString dayStart(const QString &dateExpr) const = 0;
    // Year, month or day ("year", "month", "day") of a date as an integer.
    virtual QString datePart(const QString &part, const QString &dateExpr) const = 0;
    // A moment from six integer expressions: year, month, day, hour, minute, second.
    virtual QString makeMoment(const QStringList &parts) const = 0;
    virtual QString dateBr(const QString &dateExpr) const = 0;      // "dd/MM/yyyy"
    virtual QString dateTimeBr(const QString &dateExpr) const = 0;  // "dd/MM/yyyy HH:mm"
    virtual QString timeText(const QString &dateExpr) const = 0;    // "HH:mm:ss"
    // Minutes from 1970-01-01 00:00 to a moment, its seconds dropped (NULL:
    // the zero date 1899-12-30).
    virtual QString epochMinutes(const QString &dateExpr) const = 0;
    // A number's digits padded with zeros to a width; a wider number whole.
    virtual QString zeroPad(const QString &number, int width) const = 0;
    virtual QString smallIntType() const = 0;
    // Whether a plain LIKE already ignores the case of ASCII letters.
    virtual bool likeIgnoresCase() const = 0;
    // Whether a CROSS JOIN runs its left side outside, in its order: rows
    // read from a set in key order come out in that order without a sort.
    virtual bool crossJoinKeepsLeftOrder() const = 0;
    virtual QString dropTrigger(const QString &trigger, const QString &table) const = 0;
    // Makes the session refuse writes, and write again.
    virtual QString readOnlySession() const = 0;
    virtual QString writableSession() const = 0;
    // Makes the open transaction refuse writes (empty where transactions
    // cannot: the session is made read-only instead).
    virtual QString readOnlyTransaction() const = 0;
    // The names of the own database's base tables, one per row.
    virtual QString baseTables() const = 0;
    // The highest id an identity column (identityColumn(true)) of `table`
    // has ever given, read by one statement (its values appended to binds),
    // for a writer that holds the whole database to give the next ids
    // itself; empty where the ids come from a sequence other writers draw
    // from at the same time.
    virtual QString highestIdentity(const QString &table, const QString &column, QVariantList &binds) const = 0;
    // The column by which the engine finds a row fastest, stable while the
    // row lives (SQLite's rowid); empty where it has none to keep.
    virtual QString rowId() const = 0;
    // A key's columns are NOT NULL by being its columns (SQLite lets a key
    // other than an INTEGER one hold NULL).
    virtual bool keyColumnsNotNull() const = 0;
    // A non-key identity column is numbered by a trigger of its table's,
    // named <table>_ident (elsewhere by the column itself).
    virtual bool identityByTrigger() const = 0;
    // The catalogue keeps a definition's text as it was written (a server
    // keeps its own spelling of it).
    virtual bool keepsDefinitionsAsWritten() const = 0;
    // ciLike() of a clerk's pattern whose literal beginning is `prefix`,
    // with the range of folded texts that begin so, which an index on the
    // folded expression serves; its values are appended to binds.
    virtual QString ciLikePrefix(const QString &expr, const QString &pattern, const QString &prefix,
                                 QVariantList &binds) const = 0;
    // Integers bound as one value (integerList), unpacked by the database
    // into rows of one column, value (integerListRows: its one placeholder).
    virtual QString integerList(const QVector<qint64> &values) const = 0;
    virtual QString integerListRows() const = 0;
    // Rows bound as one JSON array of arrays, read back as rows key (0, 1,
    // ... in their order), c0, c1, ... (texts where the engine gives texts).
    virtual QString jsonRowsSet(int columns) const = 0;
    // Texts bound as one JSON array of strings (jsonTextsValue), read back
    // as rows chave (0, 1, ... in their order), texto.
    virtual QString jsonTextsSet() const = 0;
    virtual QVariant jsonTextsValue(const QString &json) const = 0;
};

const Dialect &sqliteDialect();
const Dialect &postgresDialect();

// Escapes LIKE wild cards typed by a clerk (escape character: backslash).
QString escapeLike(const QString &text);

} // namespace db
