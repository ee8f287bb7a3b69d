#include "platform/db/backend.h"

namespace db {

// Every capability the areas ask for follows from whether the engine is a
// server (PostgreSQL) or files opened in the process (SQLite).
bool Params::databasesAreFiles() const { return !backendFor(backend).server; }

bool Connection::serverRoundTrips() const { return backendFor(backend()).server; }
bool Connection::commitSyncsFiles() const { return !backendFor(backend()).server; }
bool Connection::locksWholeDatabase() const { return !backendFor(backend()).server; }
bool Connection::storedFunctions() const { return backendFor(backend()).server; }
bool Connection::bindsScanned() const { return !backendFor(backend()).server; }

} // namespace db
