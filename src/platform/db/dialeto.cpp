/*
 * Writes the SQL fragments on which SQLite and PostgreSQL differ, so a caller can build one
 * statement and have it read the same on both engines. The two dialect classes are hidden in the
 * unnamed namespace and reached through sqliteDialect() and postgresDialect(), which hand out
 * shared instances. Their methods paste the expressions they receive straight into the text, so
 * values travel as placeholders; a method that takes binds appends its values in the order of the
 * question marks it writes. An empty string means that the engine has no such statement, clause or
 * answer, and the caller has to expect it.
 */
#include "platform/db/dialeto.h"
#include "platform/db/vigia.h"
#include "platform/db/lote.h"
#include "platform/db/sqlitefold.h"

#include <algorithm>

namespace db {

namespace {

// Accented letters folded by the PostgreSQL side; SQLite uses rq_fold(),
// which folds the same set.
const char *kAccented = "áàâãäåéèêëíìîïóòôõöúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ";
// translate() pairs the two strings by position and deletes a character that has no partner, so an
// accent added above needs its plain letter at the same place here. Capitals are in the list as
// well because lower() may leave them untouched, depending on the server's locale.
const char *kPlain    = "aaaaaaeeeeiiiiooooouuuucnyyaaaaaaeeeeiiiiooooouuuucny";
// Case pairs a server in the C locale would not change.
const char *kMinusculas = "áàâãäåéèêëíìîïóòôõöúùûüçñý";
// Same order as kMinusculas, letter for letter: upper() and lower() use the pair in opposite
// directions. ÿ is left out of both, as its capital is not among these letters.
const char *kMaiusculas = "ÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ";

// "<open>1,2,3<close>", written without a temporary per value.
QString listaInteiros(const QVector<qint64> &valores, char16_t abre, char16_t fecha)
{
    QString lista;
    // Eight characters a value is an estimate that avoids most regrowth; longer numbers still fit,
    // as the string grows. An empty vector gives just the two brackets, which is a valid empty
    // list on either engine.
    lista.reserve(valores.size() * 8 + 2);
    lista += abre;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i)
            lista += u',';
        lista += QString::number(valores[i]);
    }
    lista += fecha;
    return lista;
}

// Dates are handled as text in the form YYYY-MM-DD HH:MM:SS, which sorts in time order, so the
// date methods return that same shape. The rq_ functions are not built into SQLite: a connection
// must have them registered before it runs SQL from fold(), upper() or lower().
class SQLiteDialect final : public Dialect {
public:
    bool isSQLite() const override { return true; }
    QString fold(const QString &e) const override { return "rq_fold(" + e + ")"; }
    QString upper(const QString &e) const override { return "rq_upper(" + e + ")"; }
    QString lower(const QString &e) const override { return "rq_lower(" + e + ")"; }
    QString now() const override { return "strftime('%Y-%m-%d %H:%M:%S','now','localtime')"; }
    QString today() const override { return "strftime('%Y-%m-%d 00:00:00','now','localtime')"; }
    // BEGIN IMMEDIATE holds the write lock. While lock notices are
    // watched, a comment tells the watcher what PostgreSQL would lock.
    QString forUpdate() const override { return lockNotices() ? " /* FOR UPDATE */" : QString(); }
    QString lockTable(const QString &) const override { return QString(); }
    QString orderFromIndex() const override { return QString(); }
    QString emptyTable(const QString &t) const override { return "DELETE FROM " + t; }
    bool keepsGenericPlans() const override { return false; }
    bool cachesInnerLookUps() const override { return false; }
    bool lateralJoins() const override { return false; }
    QString identityColumn(bool pk) const override {
        return pk ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INTEGER";
    }
    QString dateText(const QString &e) const override {
        return "strftime('%Y-%m-%d %H:%M:%S'," + e + ")";
    }
    QString castText(const QString &e) const override { return "CAST(" + e + " AS TEXT)"; }
    QString castInt(const QString &e) const override { return "CAST(" + e + " AS INTEGER)"; }
    QString binaryOrder(const QString &e) const override { return e; }
    QString prefixIndexOrder(const QString &e) const override { return e; }
    QString separateSubquery() const override { return QString(); }
    QString addDays(const QString &d, const QString &n) const override {
        // The count becomes a modifier such as '3 days' or '-2 days'. The parentheses around n
        // matter: || binds tighter than +, so a bare a+1 would be joined to the text before the
        // sum.
        return "strftime('%Y-%m-%d %H:%M:%S'," + d + ",(" + n + ")||' days')";
    }
    QString dateLiteral(const QString &q) const override { return q; }
    QString yearMonthStart(const QString &t) const override {
        // Takes the first four and the last two characters, so '202403' and '2024-03' both give
        // '2024-03-01 00:00:00'. The expression is pasted twice, so a placeholder inside it needs
        // its value bound twice.
        return "(substr(" + t + ",1,4)||'-'||substr(" + t + ",-2)||'-01 00:00:00')";
    }
    QString monthStart(const QString &e) const override { return "strftime('%Y-%m-01 00:00:00'," + e + ")"; }
    QString dayStart(const QString &e) const override { return "strftime('%Y-%m-%d 00:00:00', " + e + ")"; }
    QString datePart(const QString &p, const QString &e) const override {
        // Whatever is neither "year" nor "month" is read as the day. The CAST turns '03' into 3,
        // matching the integer that PostgreSQL returns.
        return QString("CAST(strftime('%1', %2) AS INTEGER)").arg(p == "year" ? "%Y" : p == "month" ? "%m" : "%d", e);
    }
    QString makeMoment(const QStringList &p) const override {
        // Expects six parts, from year down to second: 2024, 3, 5, 7, 8, 9 gives '2024-03-05
        // 07:08:09'.
        return "printf('%04d-%02d-%02d %02d:%02d:%02d', " + p.join(", ") + ")";
    }
    QString dateBr(const QString &e) const override { return "strftime('%d/%m/%Y'," + e + ")"; }
    QString dateTimeBr(const QString &e) const override { return "strftime('%d/%m/%Y %H:%M', " + e + ")"; }
    QString timeText(const QString &e) const override { return "strftime('%H:%M:%S', " + e + ")"; }
    QString epochMinutes(const QString &e) const override {
        // The inner strftime drops the seconds before the division, which would otherwise round
        // toward zero for times before 1970: 1969-12-31 23:59:30 becomes 23:59:00, -60 seconds,
        // minute -1, where -30 / 60 would give 0. NULL counts as 1899-12-30 00:00.
        return "(CAST(strftime('%s', strftime('%Y-%m-%d %H:%M', COALESCE(" + e +
               ", '1899-12-30 00:00:00'))) AS INTEGER) / 60)";
    }
    // printf pads and keeps a wider number whole, in one call.
    QString zeroPad(const QString &n, int w) const override {
        return "printf('%0" + QString::number(w) + "d', " + n + ")";
    }
    QString smallIntType() const override { return "INTEGER"; }
    bool likeIgnoresCase() const override { return true; }
    bool crossJoinKeepsLeftOrder() const override { return true; }
    QString dropTrigger(const QString &t, const QString &) const override { return "DROP TRIGGER " + t; }
    QString readOnlySession() const override { return "PRAGMA query_only = 1"; }
    QString writableSession() const override { return "PRAGMA query_only = 0"; }
    QString readOnlyTransaction() const override { return QString(); }
    QString baseTables() const override { return "SELECT name FROM main.sqlite_master WHERE type = 'table'"; }
    // AUTOINCREMENT: above the highest row and its sequence's entry, which
    // keeps the highest id ever given, deleted rows' too.
    QString highestIdentity(const QString &table, const QString &column, QVariantList &binds) const override {
        // Each attached database has its own sqlite_sequence, so a name such as "aux.pedido" is
        // split into the prefix "aux." and the bare name that is bound. With no dot, the whole
        // name is bound and the prefix stays empty.
        const qsizetype ponto = table.lastIndexOf(u'.');
        const QString esquema = ponto < 0 ? QString() : table.left(ponto + 1);
        binds << table.mid(ponto + 1);
        // The two-argument MAX returns NULL if either side is NULL, hence both COALESCEs. Rows up
        // to 7 with a sequence at 12 give 12; a table that never had a row gives 0.
        return "SELECT MAX(COALESCE((SELECT MAX(" + column + ") FROM " + table + "), 0), COALESCE((SELECT MAX(seq) FROM " +
               esquema + "sqlite_sequence WHERE name = ? COLLATE NOCASE), 0))";
    }
    QString rowId() const override { return QStringLiteral("rowid"); }
    // SQLite accepts NULL in primary key columns unless they are INTEGER PRIMARY KEY, declared NOT
    // NULL, or in a WITHOUT ROWID or STRICT table.
    bool keyColumnsNotNull() const override { return false; }
    bool identityByTrigger() const override { return true; }
    bool keepsDefinitionsAsWritten() const override { return true; }
    // The range is bound folded here, as rq_fold() folds: the LIKE stays,
    // the range only narrows the index's scan.
    QString ciLikePrefix(const QString &e, const QString &pattern, const QString &prefix,
                         QVariantList &binds) const override {
        QString sql = ciLike(e, "?");
        binds << pattern;
        if (!prefix.isEmpty()) {
            // For the prefix "Ação" the range runs from 'acao' up to 'acao' followed by the
            // highest code point, which takes in the texts that start with it. With an empty
            // prefix there is no range and only the pattern is bound.
            const QString baixo = foldText(prefix);
            sql += " AND " + fold(e) + " >= ? AND " + fold(e) + " < ?";
            binds << baixo << baixo + QString::fromUcs4(U"\U0010FFFF");
        }
        return sql;
    }
    QString integerList(const QVector<qint64> &v) const override { return listaInteiros(v, u'[', u']'); }
    QString integerListRows() const override { return QStringLiteral("SELECT value FROM json_each(?)"); }
    QString jsonRowsSet(int n) const override { return "SELECT key, " + jsonColumns(n) + " FROM json_each(?)"; }
    // The array goes as UTF-8 bytes, read as text: bound as text it would be
    // converted from UTF-16 a byte at a time, dearer than Qt does.
    QString jsonTextsSet() const override {
        return "SELECT key AS chave, value AS texto FROM json_each(CAST(? AS TEXT))";
    }
    // A QByteArray is bound as a BLOB, and the CAST in jsonTextsSet() reads its bytes in the
    // database's encoding, which therefore has to be UTF-8. Change the two methods together.
    QVariant jsonTextsValue(const QString &json) const override { return QVariant(json.toUtf8()); }
};

// Dates are real timestamps without time zone here, so text is cast on the way in and formatted
// with to_char() on the way out.
class PostgresDialect final : public Dialect {
public:
    bool isSQLite() const override { return false; }
    QString fold(const QString &e) const override {
        // The three values go in with one arg() call, so a percent sign inside the expression is
        // not mistaken for a marker.
        return QString("translate(lower(CAST(%1 AS TEXT)), '%2', '%3')")
            .arg(e, QString::fromUtf8(kAccented), QString::fromUtf8(kPlain));
    }
    QString upper(const QString &e) const override {
        return QString("translate(upper(CAST(%1 AS TEXT)), '%2', '%3')")
            .arg(e, QString::fromUtf8(kMinusculas), QString::fromUtf8(kMaiusculas));
    }
    QString lower(const QString &e) const override {
        return QString("translate(lower(CAST(%1 AS TEXT)), '%2', '%3')")
            .arg(e, QString::fromUtf8(kMaiusculas), QString::fromUtf8(kMinusculas));
    }
    QString now() const override { return "LOCALTIMESTAMP(0)"; }
    QString today() const override { return "CAST(CURRENT_DATE AS TIMESTAMP)"; }
    // Waits for another holder up to the connection's lock_timeout, as
    // SQLite waits up to its busy time-out.
    QString forUpdate() const override { return " FOR UPDATE"; }
    // This mode stops other writers but lets plain reads go on. It needs an open transaction and
    // is held until that ends.
    QString lockTable(const QString &t) const override { return "LOCK TABLE " + t + " IN SHARE ROW EXCLUSIVE MODE"; }
    // SET LOCAL lasts until the transaction ends, so later queries in it are also steered away
    // from sorting. It discourages a sort rather than forbidding it.
    QString orderFromIndex() const override { return "SET LOCAL enable_sort = off"; }
    // Unlike DELETE, TRUNCATE fires no row-level delete triggers, takes an exclusive lock and is
    // refused while a table outside the command refers to this one by foreign key.
    QString emptyTable(const QString &t) const override { return "TRUNCATE " + t; }
    bool keepsGenericPlans() const override { return true; }
    bool cachesInnerLookUps() const override { return true; }
    bool lateralJoins() const override { return true; }
    QString identityColumn(bool pk) const override {
        // BY DEFAULT lets an insert supply its own id, but such an insert does not advance the
        // sequence behind the column.
        return pk ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                  : "BIGINT GENERATED BY DEFAULT AS IDENTITY";
    }
    QString dateText(const QString &e) const override {
        return "to_char(" + e + ", 'YYYY-MM-DD HH24:MI:SS')";
    }
    QString castText(const QString &e) const override { return "CAST(" + e + " AS TEXT)"; }
    QString castInt(const QString &e) const override { return "CAST(" + e + " AS INTEGER)"; }
    QString binaryOrder(const QString &e) const override { return "(" + e + ") COLLATE \"C\""; }
    // The pattern-ops index orders by its own operator, bytes as COLLATE "C".
    QString prefixIndexOrder(const QString &e) const override { return e + " USING ~<~"; }
    // OFFSET 0 changes no rows; it keeps the planner from merging the subquery into the outer
    // query.
    QString separateSubquery() const override { return QStringLiteral(" OFFSET 0"); }
    QString addDays(const QString &d, const QString &n) const override {
        return "(" + d + " + make_interval(days => CAST(" + n + " AS INTEGER)))";
    }
    QString dateLiteral(const QString &q) const override { return "CAST(" + q + " AS TIMESTAMP)"; }
    QString yearMonthStart(const QString &t) const override {
        return "CAST(left(" + t + ",4)||'-'||right(" + t + ",2)||'-01' AS TIMESTAMP)";
    }
    QString monthStart(const QString &e) const override { return "date_trunc('month', " + e + ")"; }
    QString dayStart(const QString &e) const override { return "date_trunc('day', " + e + ")"; }
    QString datePart(const QString &p, const QString &e) const override {
        return QString("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(p.toUpper(), e);
    }
    QString makeMoment(const QStringList &p) const override {
        // The seconds are split off because make_timestamp() takes them as double precision and
        // the other five parts as integers. The list must hold six items, as value(5) yields an
        // empty string when the last is absent.
        return "make_timestamp(" + p.mid(0, 5).join(", ") + ", CAST(" + p.value(5) + " AS DOUBLE PRECISION))";
    }
    QString dateBr(const QString &e) const override { return "to_char(" + e + ", 'DD/MM/YYYY')"; }
    QString dateTimeBr(const QString &e) const override { return "to_char(" + e + ", 'DD/MM/YYYY HH24:MI')"; }
    QString timeText(const QString &e) const override { return "to_char(" + e + ", 'HH24:MI:SS')"; }
    QString epochMinutes(const QString &e) const override {
        // Truncating to the minute first leaves a multiple of 60, so neither the cast's rounding
        // nor the integer division can shift the result.
        return "(CAST(EXTRACT(EPOCH FROM date_trunc('minute', COALESCE(" + e +
               ", TIMESTAMP '1899-12-30 00:00:00'))) AS BIGINT) / 60)";
    }
    QString zeroPad(const QString &n, int w) const override {
        // Adding a 1 followed by w zeros and cutting the first digit does the padding: with w = 3,
        // 7 becomes 1007 and then '007'. A number at or above the limit, such as 1234, is returned
        // whole. The expression is pasted three times.
        const QString limite = "1" + QString(w, '0');
        return QString("CASE WHEN %1 < %2 THEN SUBSTR(%3, 2) ELSE %4 END")
            .arg(n, limite, castText(limite + " + " + n), castText(n));
    }
    QString smallIntType() const override { return "SMALLINT"; }
    bool likeIgnoresCase() const override { return false; }
    bool crossJoinKeepsLeftOrder() const override { return false; }
    QString dropTrigger(const QString &t, const QString &table) const override {
        return "DROP TRIGGER " + t + " ON " + table;
    }
    QString readOnlySession() const override { return "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"; }
    QString writableSession() const override { return "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"; }
    QString readOnlyTransaction() const override { return "SET TRANSACTION READ ONLY"; }
    QString baseTables() const override {
        return "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
               "AND table_type = 'BASE TABLE'";
    }
    QString highestIdentity(const QString &, const QString &, QVariantList &) const override { return QString(); }
    // ctid moves with every update.
    QString rowId() const override { return QString(); }
    bool keyColumnsNotNull() const override { return true; }
    bool identityByTrigger() const override { return false; }
    // It rewrites casts, and IN as = ANY.
    bool keepsDefinitionsAsWritten() const override { return false; }
    // translate() costs microseconds a row: a LIKE left over the index's
    // range would fold every row found again. For a pattern that is its
    // prefix and one trailing wild card the range alone (the folded text up
    // to the next value of its last character) is exact and needs no
    // re-check; chr() gives that next value below the surrogates only.
    QString ciLikePrefix(const QString &e, const QString &pattern, const QString &prefix,
                         QVariantList &binds) const override {
        // The prefix arrives unescaped, so it is escaped before the comparison: prefix "50%"
        // matches the pattern "50\%%". Other patterns, such as one with a wild card in the middle,
        // fall back to the plain LIKE with a single bind.
        const bool soPrefixo = !prefix.isEmpty() && pattern == escapeLike(prefix) + "%" &&
                               std::all_of(prefix.begin(), prefix.end(), [](QChar c) { return c.unicode() < 0xD7FF; });
        if (!soPrefixo) {
            binds << pattern;
            return ciLike(e, "?");
        }
        // "Jo" folds to 'jo' and the upper bound becomes 'j' followed by 'p', so the range is from
        // 'jo' up to but excluding 'jp'. The prefix is folded by the server with the same
        // expression as the column, and is bound three times because its placeholder appears three
        // times.
        const QString dobrado = fold(e), texto = fold("?");
        binds << prefix << prefix << prefix;
        return dobrado + " ~>=~ " + texto + " AND " + dobrado + " ~<~ (left(" + texto + ", -1) || chr(ascii(right(" +
               texto + ", 1)) + 1))";
    }
    QString integerList(const QVector<qint64> &v) const override { return listaInteiros(v, u'{', u'}'); }
    QString integerListRows() const override { return QStringLiteral("SELECT unnest(CAST(? AS BIGINT[]))"); }
    // Every value comes back as text: numbers are cast where a column takes
    // them. The text is parsed once as jsonb, where each column of a json
    // row would parse its row again.
    QString jsonRowsSet(int n) const override {
        // n must be at least 1, or the SELECT is left with a dangling comma. For n = 2 the columns
        // are c0 and c1, taken from array positions 0 and 1; a row that is too short gives NULL.
        QStringList campos;
        for (int i = 0; i < n; ++i)
            campos << QString("e ->> %1 AS c%1").arg(i);
        // ORDINALITY counts from 1, while json_each() numbers array items from 0; subtracting 1
        // gives callers the same key on both engines.
        return "SELECT k - 1 AS key, " + campos.join(", ") +
               " FROM jsonb_array_elements(CAST(? AS jsonb)) WITH ORDINALITY AS j(e, k)";
    }
    QString jsonTextsSet() const override {
        return "SELECT k - 1 AS chave, value AS texto FROM json_array_elements_text(CAST(? AS json)) WITH ORDINALITY "
               "AS j(value, k)";
    }
    QVariant jsonTextsValue(const QString &json) const override { return QVariant(json); }
};

} // namespace

// Built on first use and kept until the process ends, so callers may hold on to the reference.
const Dialect &sqliteDialect() { static SQLiteDialect d; return d; }
const Dialect &postgresDialect() { static PostgresDialect d; return d; }

// Makes text match literally inside a LIKE pattern. The backslash is escaped too, or one already
// in the text would swallow the next character: a_b\c becomes a\_b\\c. PostgreSQL takes backslash
// as the escape by default, but SQLite needs an ESCAPE clause in the LIKE.
QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == '\\' || c == '%' || c == '_')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace db
