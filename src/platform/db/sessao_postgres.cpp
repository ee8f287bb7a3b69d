#include "platform/db/sessao_postgres.h"

#include <QSqlError>
#include <QSqlQuery>

namespace db {

int PgSession::run(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    return c_.execute(sql, binds, out, lost);
}

int PgSession::runKept(const QString &sql, const Binds &binds, Rows *out, bool &lost)
{
    return c_.executeBound(sql, binds, out, lost);
}

void PgSession::commit()
{
    if (c_.beginPending_)
        c_.settle(true); // nothing was sent: nothing to commit
    else if (!c_.commitPiped())
        c_.control("COMMIT");
}

bool PgSession::lost(const QSqlError &err)
{
    if (!c_.connected()) // the driver gave the session up itself
        return c_.wanted_;
    const QString code = err.nativeErrorCode();
    if (!code.isEmpty() && !code.startsWith("08") && !code.startsWith("57P"))
        return false;
    return !QSqlQuery(c_.qdb_).exec("SELECT 1");
}

} // namespace db
