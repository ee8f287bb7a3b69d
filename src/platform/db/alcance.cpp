#include "platform/db/alcance.h"

namespace db {

std::unique_ptr<Connection> openReaching(const Params &p, const QString &ownDb, const QString &otherDb,
                                         const QStringList &further)
{
    auto c = std::make_unique<Connection>(p, ownDb, otherDb);
    c->open();
    for (const QString &nome : further) {
        if (!c->databaseExists(nome))
            throw Error(ErrorKind::Connection, "O banco de dados " + nome.toUpper() + " não foi localizado.");
        if (p.backend == Backend::SQLite) {
            // sqliteFile() refuses a name unfit for the statement.
            const QString arquivo = p.sqliteFile(nome);
            c->exec("ATTACH DATABASE ? AS " + nome.toUpper(), {arquivo});
        }
    }
    return c;
}

} // namespace db
