#include "platform/db/trava.h"

namespace db {

void lockTable(Connection &c, const QString &table)
{
    if (const QString sql = c.dialect().lockTable(table); !sql.isEmpty())
        c.exec(sql);
}

} // namespace db
