#pragma once
// The tests' record of the tables each transaction locks or writes rows of,
// in the order it does, read from the text of the statements it sends and
// of the holds it takes without one (trava.h and Reserva on SQLite), as the
// database layer's lock notices (vigia.h) tell them. Two writers that take
// rows of two tables in opposite orders deadlock on PostgreSQL; the check
// (ordem_travas.h) compares each record with the program's one order.
//
// What counts as touching a table's rows: SELECT ... FOR UPDATE / NO KEY
// UPDATE / SHARE / KEY SHARE (the tables of its FROM clause, or those named
// after OF), UPDATE, DELETE, LOCK TABLE, and INSERT ... ON CONFLICT DO UPDATE.
// A plain INSERT locks no row another writer can wait on (a new row is
// nobody's until the commit): it is kept apart, as the writer's own rows of
// that table (see Toque::propria).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace rqtest::travas {

// One statement that touched rows of ranked or unranked tables.
struct Toque {
    QStringList tabelas; // upper case, without database or schema
    QString sql;
    // A plain INSERT: rows of its own, no lock another writer waits on.
    bool propria = false;
    QVariantList valores; // its bound values, in order
};

struct TransacaoVista {
    QString conexao; // database and workstation of the connection
    std::vector<Toque> toques;
    // It changed a table's shape (an upgrade step, which runs alone); the
    // lease table a first row hold makes is no upgrade.
    bool mudaEsquema = false;
};

// Listens to the database layer's lock notices. Once on, off pauses the record (a test sending another workstation's
// statement on its own connection) and on resumes it.
void liga(bool on);

// Every transaction ended since the last call, then those still open (their
// statements so far), oldest first; the record starts over.
std::vector<TransacaoVista> recolhe();

// The tables a statement locks or writes rows of; `propria` tells a plain
// INSERT. Empty for reads and everything else.
QStringList tabelasTocadas(const QString &sql, bool *propria = nullptr);

// The column = value conditions every row a statement locks or writes
// meets (its WHERE's, joined by AND at its own level; values bound or
// written out), upper-case names without table. Empty when there are none or
// it cannot tell (an OR, a join).
QVariantMap condicoes(const QString &sql, const QVariantList &valores);
// The keys a statement locks or writes rows by: its conditions (as
// condicoes gives them); for a WHERE that names one column's values in a
// list (`col IN (?, ?)`) and an ORDER BY of that column alone, one key a
// value, with the other conditions, in that order (the engine's).
std::vector<QVariantMap> chavesTomadas(const QString &sql, const QVariantList &valores);
// The rows a plain INSERT ... VALUES writes, each as column = value of the
// values it can read; nullopt for one it cannot (INSERT ... SELECT).
std::optional<std::vector<QVariantMap>> linhasInseridas(const QString &sql, const QVariantList &valores);

} // namespace rqtest::travas
