#include "platform/db/backend.h"

namespace db {

// Every capability the areas ask for follows from whether the engine is a
// server (PostgreSQL) or files opened in the process (SQLite).
bool Params::databasesAreFiles() const { return !backendFor(backend).server; }

bool Connection::serverRoundTrips() const { return engine_->server; }
bool Connection::commitSyncsFiles() const { return !engine_->server; }
bool Connection::locksWholeDatabase() const { return !engine_->server; }
bool Connection::storedFunctions() const { return engine_->server; }
bool Connection::bindsScanned() const { return !engine_->server; }

} // namespace db
