// The statement forms each engine is given, as text: a form that changes
// its SQL changes what a whole area runs.
#include "platform/db/dialeto.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Checks the exact SQL text that the SQLite and PostgreSQL dialect objects give for the same
// request. Each table row pairs a callable with the text expected from either dialect, and the
// loop at the end of the table calls it once per dialect. Forms that also bind values go through
// small helpers that append those values to the SQL, so one string comparison covers the text, the
// values and their order. The test runs no SQL, so a pass shows that the text is unchanged, not
// that an engine accepts it.
struct Forma {
    const char *nome;
    // The dialect is a parameter, not a capture, so one callable serves both engines.
    std::function<QString(const db::Dialect &)> gera;
    // Rows are filled by position, SQLite first. Both are plain strings, so swapped texts still
    // compile and only show up as failed comparisons.
    std::string sqlite, postgres;
};

// A form's text and, after " | ", the values it bound.
QString comValores(const QString &sql, const QVariantList &binds)
{
    // Values are compared as text, so a number 7 and a string "7" look alike here; the type of a
    // bound value is not checked.
    QStringList v;
    for (const QVariant &b : binds)
        v << b.toString();
    // The separator is written even when nothing was bound: empty SQL with no values gives " | ",
    // which is what the highestIdentity rows expect from PostgreSQL.
    return sql + " | " + v.join(", ");
}

// The pattern comes with its LIKE escapes and wild cards, while the prefix is the plain text it
// begins with: pattern J\_% goes with prefix J_. The list starts empty on each call, so values
// bound for one dialect can't show up in the other's result.
QString prefixo(const db::Dialect &d, const QString &padrao, const QString &prefixo)
{
    QVariantList binds;
    const QString sql = d.ciLikePrefix("x", padrao, prefixo, binds);
    return comValores(sql, binds);
}

// The table name may carry a schema. For B.t the expected SQLite text reads B.sqlite_sequence, but
// the bound name is t alone.
QString maiorId(const db::Dialect &d, const QString &tabela)
{
    QVariantList binds;
    const QString sql = d.highestIdentity(tabela, "id", binds);
    return comValores(sql, binds);
}

// PostgreSQL's folded x and placeholder.
const std::string kPgX = "translate(lower(CAST(x AS TEXT)), "
                         "'áàâãäåéèêëíìîïóòôõöúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ', "
                         "'aaaaaaeeeeiiiiooooouuuucnyyaaaaaaeeeeiiiiooooouuuucny')";
// Expands the shorthand F(x) and F(?) in an expected text to the full folding expression, so the
// rows stay readable. The whole string is searched, including the values after the separator, so a
// bound value must not contain either marker.
std::string pg(std::string s)
{
    // The index is set by the condition before the body uses it. The loop ends because the
    // replacement text does not itself contain F(x).
    for (std::string::size_type i; (i = s.find("F(x)")) != std::string::npos;)
        s.replace(i, 4, kPgX);
    // The placeholder is folded by the same expression as the column, with only the operand of the
    // CAST changed, so both sides of a comparison fold alike.
    std::string q = kPgX;
    q.replace(q.find("CAST(x"), 6, "CAST(?");
    for (std::string::size_type i; (i = s.find("F(?)")) != std::string::npos;)
        s.replace(i, 4, q);
    return s;
}

} // namespace

TEST(Dialeto, EachFormWritesItsEnginesSql)
{
    // Worked cases for the less obvious forms. zeroPad with 3: 7 becomes 1007, and dropping its
    // first digit leaves 007; 1000 and above are written whole, so no digit is lost. A prefix
    // range for J_ on PostgreSQL runs from j_ up to, but not including, j followed by the
    // character after the underscore (95 + 1 = 96); SQLite's upper bound is the prefix plus
    // U+10FFFF. ORDINALITY counts from 1, so k - 1 matches the keys json_each counts from 0. In
    // new literals, a hex escape swallows any hex digits that follow it, so split the string
    // there.
    const Forma formas[] = {
        {"dateLiteral", [](const db::Dialect &d) { return d.dateLiteral("'2026-01-02 03:04:05'"); },
         "'2026-01-02 03:04:05'", "CAST('2026-01-02 03:04:05' AS TIMESTAMP)"},
        {"yearMonthStart", [](const db::Dialect &d) { return d.yearMonthStart("t"); },
         "(substr(t,1,4)||'-'||substr(t,-2)||'-01 00:00:00')", "CAST(left(t,4)||'-'||right(t,2)||'-01' AS TIMESTAMP)"},
        {"monthStart", [](const db::Dialect &d) { return d.monthStart("x"); },
         "strftime('%Y-%m-01 00:00:00',x)", "date_trunc('month', x)"},
        {"dayStart", [](const db::Dialect &d) { return d.dayStart("x"); },
         "strftime('%Y-%m-%d 00:00:00', x)", "date_trunc('day', x)"},
        {"datePart month", [](const db::Dialect &d) { return d.datePart("month", "x"); },
         "CAST(strftime('%m', x) AS INTEGER)", "CAST(EXTRACT(MONTH FROM x) AS INTEGER)"},
        {"datePart year", [](const db::Dialect &d) { return d.datePart("year", "x"); },
         "CAST(strftime('%Y', x) AS INTEGER)", "CAST(EXTRACT(YEAR FROM x) AS INTEGER)"},
        {"makeMoment", [](const db::Dialect &d) { return d.makeMoment({"a", "b", "c", "h", "m", "s"}); },
         "printf('%04d-%02d-%02d %02d:%02d:%02d', a, b, c, h, m, s)",
         "make_timestamp(a, b, c, h, m, CAST(s AS DOUBLE PRECISION))"},
        {"dateBr", [](const db::Dialect &d) { return d.dateBr("x"); }, "strftime('%d/%m/%Y',x)",
         "to_char(x, 'DD/MM/YYYY')"},
        {"dateTimeBr", [](const db::Dialect &d) { return d.dateTimeBr("x"); }, "strftime('%d/%m/%Y %H:%M', x)",
         "to_char(x, 'DD/MM/YYYY HH24:MI')"},
        {"timeText", [](const db::Dialect &d) { return d.timeText("x"); }, "strftime('%H:%M:%S', x)",
         "to_char(x, 'HH24:MI:SS')"},
        {"epochMinutes", [](const db::Dialect &d) { return d.epochMinutes("x"); },
         "(CAST(strftime('%s', strftime('%Y-%m-%d %H:%M', COALESCE(x, '1899-12-30 00:00:00'))) AS INTEGER) / 60)",
         "(CAST(EXTRACT(EPOCH FROM date_trunc('minute', COALESCE(x, TIMESTAMP '1899-12-30 00:00:00'))) AS BIGINT) / 60)"},
        {"zeroPad", [](const db::Dialect &d) { return d.zeroPad("n", 3); }, "printf('%03d', n)",
         "CASE WHEN n < 1000 THEN SUBSTR(CAST(1000 + n AS TEXT), 2) ELSE CAST(n AS TEXT) END"},
        {"smallIntType", [](const db::Dialect &d) { return d.smallIntType(); }, "INTEGER", "SMALLINT"},
        {"dropTrigger", [](const db::Dialect &d) { return d.dropTrigger("g", "s.t"); }, "DROP TRIGGER g",
         "DROP TRIGGER g ON s.t"},
        {"readOnlySession", [](const db::Dialect &d) { return d.readOnlySession(); }, "PRAGMA query_only = 1",
         "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"},
        {"writableSession", [](const db::Dialect &d) { return d.writableSession(); }, "PRAGMA query_only = 0",
         "SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"},
        {"readOnlyTransaction", [](const db::Dialect &d) { return d.readOnlyTransaction(); }, "",
         "SET TRANSACTION READ ONLY"},
        {"baseTables", [](const db::Dialect &d) { return d.baseTables(); },
         "SELECT name FROM main.sqlite_master WHERE type = 'table'",
         "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
         "AND table_type = 'BASE TABLE'"},
        {"lockTable", [](const db::Dialect &d) { return d.lockTable("s.t"); }, "",
         "LOCK TABLE s.t IN SHARE ROW EXCLUSIVE MODE"},
        // A prefix and one wild card: on PostgreSQL the range alone.
        {"ciLikePrefix prefix", [](const db::Dialect &d) { return prefixo(d, "J\\_%", "J_"); },
         "rq_fold(x) LIKE rq_fold(?) ESCAPE '\\' AND rq_fold(x) >= ? AND rq_fold(x) < ? | J\\_%, j_, j_\xf4\x8f\xbf\xbf",
         pg("F(x) ~>=~ F(?) AND F(x) ~<~ (left(F(?), -1) || chr(ascii(right(F(?), 1)) + 1)) | J_, J_, J_")},
        // The range is bound folded on SQLite.
        {"ciLikePrefix folded", [](const db::Dialect &d) { return prefixo(d, "\xc3\x81gua%", "\xc3\x81gua"); },
         "rq_fold(x) LIKE rq_fold(?) ESCAPE '\\' AND rq_fold(x) >= ? AND rq_fold(x) < ? | \xc3\x81gua%, agua, "
         "agua\xf4\x8f\xbf\xbf",
         pg("F(x) ~>=~ F(?) AND F(x) ~<~ (left(F(?), -1) || chr(ascii(right(F(?), 1)) + 1)) | \xc3\x81gua, "
            "\xc3\x81gua, \xc3\x81gua")},
        // More after the prefix: the LIKE checks it, beside the range on SQLite.
        {"ciLikePrefix wild card inside", [](const db::Dialect &d) { return prefixo(d, "ab%c%", "ab"); },
         "rq_fold(x) LIKE rq_fold(?) ESCAPE '\\' AND rq_fold(x) >= ? AND rq_fold(x) < ? | ab%c%, ab, ab\xf4\x8f\xbf\xbf",
         pg("F(x) LIKE F(?) ESCAPE '\\' | ab%c%")},
        // No literal beginning: the LIKE alone.
        {"ciLikePrefix suffix", [](const db::Dialect &d) { return prefixo(d, "%ab", ""); },
         "rq_fold(x) LIKE rq_fold(?) ESCAPE '\\' | %ab", pg("F(x) LIKE F(?) ESCAPE '\\' | %ab")},
        // A character chr() cannot follow: the LIKE checks it.
        {"ciLikePrefix past chr()", [](const db::Dialect &d) { return prefixo(d, "a\xee\x80\x80%", "a\xee\x80\x80"); },
         "rq_fold(x) LIKE rq_fold(?) ESCAPE '\\' AND rq_fold(x) >= ? AND rq_fold(x) < ? | a\xee\x80\x80%, a\xee\x80\x80, "
         "a\xee\x80\x80\xf4\x8f\xbf\xbf",
         pg("F(x) LIKE F(?) ESCAPE '\\' | a\xee\x80\x80%")},
        {"integerList", [](const db::Dialect &d) { return d.integerList({-3, 0, 12345678901}); }, "[-3,0,12345678901]",
         "{-3,0,12345678901}"},
        {"integerList one", [](const db::Dialect &d) { return d.integerList({7}); }, "[7]", "{7}"},
        {"integerListRows", [](const db::Dialect &d) { return d.integerListRows(); }, "SELECT value FROM json_each(?)",
         "SELECT unnest(CAST(? AS BIGINT[]))"},
        {"jsonRowsSet", [](const db::Dialect &d) { return d.jsonRowsSet(2); },
         "SELECT key, json_extract(value, '$[0]') AS c0, json_extract(value, '$[1]') AS c1 FROM json_each(?)",
         "SELECT k - 1 AS key, e ->> 0 AS c0, e ->> 1 AS c1 FROM jsonb_array_elements(CAST(? AS jsonb)) WITH "
         "ORDINALITY AS j(e, k)"},
        // Ids given ahead only where the sequence is the table's own.
        {"highestIdentity", [](const db::Dialect &d) { return maiorId(d, "t"); },
         "SELECT MAX(COALESCE((SELECT MAX(id) FROM t), 0), COALESCE((SELECT MAX(seq) FROM sqlite_sequence WHERE name = ? "
         "COLLATE NOCASE), 0)) | t",
         " | "},
        // An attached file's sequence is its own.
        {"highestIdentity attached", [](const db::Dialect &d) { return maiorId(d, "B.t"); },
         "SELECT MAX(COALESCE((SELECT MAX(id) FROM B.t), 0), COALESCE((SELECT MAX(seq) FROM B.sqlite_sequence WHERE name "
         "= ? COLLATE NOCASE), 0)) | t",
         " | "},
        {"rowId", [](const db::Dialect &d) { return d.rowId(); }, "rowid", ""},
        {"jsonTextsSet", [](const db::Dialect &d) { return d.jsonTextsSet(); },
         "SELECT key AS chave, value AS texto FROM json_each(CAST(? AS TEXT))",
         "SELECT k - 1 AS chave, value AS texto FROM json_array_elements_text(CAST(? AS json)) WITH ORDINALITY AS "
         "j(value, k)"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // form that changed, each with its name.
    for (const Forma &f : formas) {
        // toStdString gives UTF-8, which is why accented expectations are spelled as UTF-8 bytes.
        EXPECT_EQ(f.gera(db::sqliteDialect()).toStdString(), f.sqlite) << f.nome;
        EXPECT_EQ(f.gera(db::postgresDialect()).toStdString(), f.postgres) << f.nome;
    }
    // SQLite's LIKE ignores ASCII case by default; PostgreSQL's is case sensitive.
    EXPECT_TRUE(db::sqliteDialect().likeIgnoresCase());
    EXPECT_FALSE(db::postgresDialect().likeIgnoresCase());
    // SQLite never reorders the tables of a CROSS JOIN, while PostgreSQL's planner is free to.
    EXPECT_TRUE(db::sqliteDialect().crossJoinKeepsLeftOrder());
    EXPECT_FALSE(db::postgresDialect().crossJoinKeepsLeftOrder());
    // PostgreSQL makes primary key columns NOT NULL; SQLite can accept NULL in a key that isn't an
    // INTEGER PRIMARY KEY.
    EXPECT_FALSE(db::sqliteDialect().keyColumnsNotNull());
    EXPECT_TRUE(db::postgresDialect().keyColumnsNotNull());
    EXPECT_TRUE(db::sqliteDialect().identityByTrigger());
    EXPECT_FALSE(db::postgresDialect().identityByTrigger());
    // SQLite keeps the text of each CREATE statement in sqlite_master, whereas PostgreSQL rebuilds
    // definitions such as a view's from their parsed form.
    EXPECT_TRUE(db::sqliteDialect().keepsDefinitionsAsWritten());
    EXPECT_FALSE(db::postgresDialect().keepsDefinitionsAsWritten());
    // SQLite reads the texts' array as UTF-8 bytes.
    const QString json = QString::fromUtf8("[\"\xc3\xa1\"]");
    // The sample is 5 characters but 6 bytes, as the accented letter takes two. A byte array binds
    // as a blob, which the CAST(? AS TEXT) in jsonTextsSet turns back into text.
    EXPECT_EQ(db::sqliteDialect().jsonTextsValue(json), QVariant(json.toUtf8()));
    EXPECT_EQ(db::postgresDialect().jsonTextsValue(json), QVariant(json));
}
