/*
 * Opens a connection on its pair of databases, then checks each further one before making it
 * reachable; the first one missing throws, and the unique_ptr releases the connection.
 */
#include "platform/db/alcance.h"
#include "platform/db/backend.h"

namespace db {

std::unique_ptr<Connection> openReaching(const Params &p, const QString &ownDb, const QString &otherDb,
                                         const QStringList &further)
{
    auto c = std::make_unique<Connection>(p, ownDb, otherDb);
    c->open();
    for (const QString &nome : further) {
        if (!c->databaseExists(nome))
            throw Error(ErrorKind::Connection, "O banco de dados " + nome.toUpper() + " não foi localizado.");
        backendFor(p.backend).reach(*c, nome);
    }
    return c;
}

} // namespace db
