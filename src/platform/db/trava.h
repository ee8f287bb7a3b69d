#pragma once
// A whole table held for the rest of a transaction.

#include "platform/db/banco.h"

namespace db {

// Keeps other writers of `table` out until the transaction open on `c`
// ends, so a decision read from the table (is a name free, is a text
// stored) still holds when the write it leads to commits. SQLite: nothing,
// its write transaction holds the whole file already.
void lockTable(Connection &c, const QString &table);

} // namespace db
