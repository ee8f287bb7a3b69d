#pragma once
// The few SQL differences between the backends.

#include <QString>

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
    virtual QString identityColumn(bool primaryKey) const = 0;
    // Text form of a date expression as "yyyy-MM-dd HH:mm:ss".
    virtual QString dateText(const QString &expr) const = 0;
    // Text of any expression (for concatenation and comparisons).
    virtual QString castText(const QString &expr) const = 0;
    virtual QString castInt(const QString &expr) const = 0;
    // A text ordered by its characters' codes, alike on both backends
    // (PostgreSQL's default collation sorts by locale, and slower).
    virtual QString binaryOrder(const QString &expr) const = 0;
    // Date expression with whole days added.
    virtual QString addDays(const QString &dateExpr, const QString &days) const = 0;
};

const Dialect &sqliteDialect();
const Dialect &postgresDialect();

// Escapes LIKE wild cards typed by a clerk (escape character: backslash).
QString escapeLike(const QString &text);

} // namespace db
