#pragma once
// A connection that also reaches further suite databases beside its pair
// (a closed month's copies, "REQmmyyyy" and "CCmmyyyy"), by tableName(),
// so one transaction writes all of them or none.
//
// PostgreSQL: every suite database is a schema of the one PG database, so a
// qualified name already reaches it; only its presence is checked.
// SQLite: each further file is attached under its name for the
// connection's life. The rollback journal (never WAL) makes a commit over
// attached files atomic through SQLite's master journal.

#include "platform/db/banco.h"

#include <QStringList>
#include <memory>

namespace db {

// Opened on `ownDb` beside `otherDb`, reaching `further` too. Throws
// Error(Connection) naming a further database that is not there.
std::unique_ptr<Connection> openReaching(const Params &p, const QString &ownDb, const QString &otherDb,
                                         const QStringList &further);

} // namespace db
