// The statement forms each engine is given, as text: a form that changes
// its SQL changes what a whole area runs.
#include "platform/db/dialeto.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Forma {
    const char *nome;
    std::function<QString(const db::Dialect &)> gera;
    const char *sqlite, *postgres;
};

} // namespace

TEST(Dialeto, EachFormWritesItsEnginesSql)
{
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
    };
    for (const Forma &f : formas) {
        EXPECT_EQ(f.gera(db::sqliteDialect()).toStdString(), f.sqlite) << f.nome;
        EXPECT_EQ(f.gera(db::postgresDialect()).toStdString(), f.postgres) << f.nome;
    }
    EXPECT_TRUE(db::sqliteDialect().likeIgnoresCase());
    EXPECT_FALSE(db::postgresDialect().likeIgnoresCase());
}
