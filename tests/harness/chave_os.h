#pragma once
// The work-order table as databases from before its key on number and year
// still have it, so a test can hold an order number issued twice (SQLite
// rebuilds the table with its rows, its views and triggers set aside
// meanwhile).

#include "platform/db/banco.h"

namespace rqtest {

inline void tiraChaveOS(db::Connection &req)
{
    if (req.backend() == db::Backend::PostgreSQL) {
        const QString chave =
            req.scalar("SELECT conname FROM pg_constraint WHERE conrelid = 'os'::regclass AND contype = 'p'").toString();
        req.exec("ALTER TABLE OS DROP CONSTRAINT " + chave);
        return;
    }
    const db::Rows dependentes =
        req.query("SELECT type, name, sql FROM sqlite_master WHERE type = 'view' OR (type = 'trigger' AND "
                  "lower(tbl_name) = 'os') ORDER BY type DESC, name");
    for (const db::Row &d : dependentes)
        req.exec("DROP " + d.textAt(0).toUpper() + " " + d.textAt(1));
    req.exec("CREATE TABLE os_sem_chave AS SELECT * FROM OS");
    req.exec("DROP TABLE OS");
    req.exec("ALTER TABLE os_sem_chave RENAME TO OS");
    for (const db::Row &d : dependentes)
        req.exec(d.textAt(2));
}

} // namespace rqtest
