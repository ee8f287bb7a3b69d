#include "platform/db/banco.h"

namespace db {

bool Params::databasesAreFiles() const { return backend == Backend::SQLite; }

bool Connection::serverRoundTrips() const { return backend() == Backend::PostgreSQL; }
bool Connection::commitSyncsFiles() const { return backend() == Backend::SQLite; }
bool Connection::locksWholeDatabase() const { return backend() == Backend::SQLite; }
bool Connection::storedFunctions() const { return backend() == Backend::PostgreSQL; }
bool Connection::bindsScanned() const { return backend() == Backend::SQLite; }

} // namespace db
