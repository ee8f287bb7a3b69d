#pragma once
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

namespace db {

// Process-wide settings of the SQLite library, taken before its first
// connection opens (later calls do nothing).
void configureSqliteLibrary();

// Registers the program's SQL functions (rq_fold, ...) on a SQLite connection.
void registerSqliteFunctions(QSqlDatabase &db);
bool sqliteFunctionRegistered(const QString &name);

// The fold both backends apply: lower case, accents removed.
QString foldText(const QString &s);

// Stops every statement of the connection once `limite` has expired (a
// null pointer removes the limit).
void setSqliteDeadline(QSqlDatabase &db, const QDeadlineTimer *limite);

// What the connection does while another holds the lock it needs: `fn`
// answers whether to try again (SQLite's busy handler).
void setSqliteBusyHandler(QSqlDatabase &db, int (*fn)(void *, int), void *arg);

// The connection opened the file of `schema` ("main" or an attached name)
// for reading only (the file cannot be written by this process).
bool sqliteReadOnly(QSqlDatabase &db, const QString &schema);

// `table` is in the file of `schema` as the connection last read that
// file's schema: no statement runs. Current once a statement of the open
// transaction has read a table of that file (SQLite reloads a schema another
// connection changed before the statement runs).
bool sqliteHasTable(QSqlDatabase &db, const QString &schema, const QString &table);

// A read of every schema of the connection (`schemas`: "main" and the
// attached names), to learn whether any connection changed one: its run
// answers true when SQLite had to prepare it again since its last run
// (always on the first). Null when the driver gives no handle.
struct SondaEsquema;
SondaEsquema *criaSondaEsquema(QSqlDatabase &db, const QStringList &schemas);
bool esquemaMudou(SondaEsquema *sonda);
void apagaSondaEsquema(SondaEsquema *sonda);
// A read transaction of its own (a deferred BEGIN: no lock until its first
// read) on the probe's connection, with the probe run first in it: `mudou`
// says what esquemaMudou would. Nothing is left open when the connection is
// inside a transaction already (Fora) or the probe could not read (NaoLeu:
// another connection's lock held past the busy time, a time limit).
enum class LeituraSonda { Aberta, Fora, NaoLeu };
LeituraSonda abreLeituraSonda(SondaEsquema *sonda, bool &mudou);
void fechaLeituraSonda(SondaEsquema *sonda);

// The pages the connection's statements found in the cache, read and
// wrote since the last call, and the machine's steps of `q`'s statement
// since the last call (0 when it has none); each call starts them again.
struct SqlitePages {
    quint64 hits = 0, misses = 0, writes = 0;
};
SqlitePages sqlitePages(QSqlDatabase &db);
quint64 sqliteSteps(const QSqlQuery &q);

} // namespace db
