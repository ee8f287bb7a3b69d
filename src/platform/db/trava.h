#pragma once
// A whole table, or the rows a write depends on, held for the rest of a
// transaction.

#include "platform/db/banco.h"

namespace db {

// Keeps other writers of `table` out until the transaction open on `c`
// ends, so a decision read from the table (is a name free, is a text
// stored) still holds when the write it leads to commits. SQLite: nothing,
// its write transaction holds the whole file already.
void lockTable(Connection &c, const QString &table);

// A delete that refuses while rows of other tables name a row, and the
// writers of those rows: the delete locks the row before it looks
// (holdForDelete), each writer holds it before it writes (holdParent), so
// the delete either sees the writer's rows or the writer finds the row
// gone. `where` is the code's own condition, its values in `binds`. Both
// answer whether any row matched. SQLite: plain reads, the write
// transaction holds the file already.
bool holdForDelete(Connection &c, const QString &table, const QString &where, const Binds &binds);
bool holdParent(Connection &c, const QString &table, const QString &where, const Binds &binds);
// holdParent for a writer that does not read the answer: on PostgreSQL
// inside a transaction both reads go as writes do (without waiting, where
// writes are sent so), the hold taken in the same place among the
// transaction's statements; on SQLite inside a transaction no read at all
// (the file is held already).
void holdParentAhead(Connection &c, const QString &table, const QString &where, const Binds &binds);
// holdParentAhead of every row of `table` whose `column` is one of `keys`,
// in one pair of statements: the rows are locked in key order (each key
// once, whatever order the caller has them in), so two writers holding the
// same rows never take them the other way round. No keys, no statement.
void holdParentsAhead(Connection &c, const QString &table, const QString &column, Binds keys);

// Locks the rows `select` reads (FOR UPDATE) until the transaction open on
// `c` ends, for a writer that reads nothing from them: on PostgreSQL sent
// as a write is (Connection::write). SQLite: nothing is read, its write
// transaction holds the file already.
void lockRows(Connection &c, const QString &select, const Binds &binds);

} // namespace db
