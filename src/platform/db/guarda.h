#pragma once
// The writers' side of the holds: every update or delete of a row of a table
// that was ever held goes past a trigger of the table (both engines), which
// refuses the write while another holder's lease on the row is alive, as a
// refused hold is refused (Error(Lock) naming the holder). So a plain
// statement, of whatever window or workstation, honours the holds without
// asking. The trigger is made by the table's first hold, before its first
// lease is written, so no lease stands on a table without it.
//
// A writer acting under its own hold says so for its transaction (declara):
// Reserva::releParaGravar with `propria` does. Internal to the database
// layer but for the tests' probes.

#include "platform/db/banco.h"

namespace db::guarda {

// The trigger's name on `tabela` (one per table on PostgreSQL; SQLite
// names the update and the delete triggers after it, "_u" and "_d").
QString nome(const QString &tabela);

// PostgreSQL: the trigger of `tabela` (of suite database `banco`), made in a
// transaction of its own when missing (or inside the caller's, when one is
// open); SQLite: nothing (see instalaNaTomada).
void instalaAntes(Connection &c, const QString &banco, const QString &tabela);
// SQLite: the same, inside the hold's transaction, once the lease table is
// there; PostgreSQL: nothing.
void instalaNaTomada(Connection &c, const QString &banco, const QString &tabela);

// Whether `tabela` has its trigger (for the tests).
bool instalada(Connection &c, const QString &banco, const QString &tabela);

// The writes of the transaction open on `c` act under the hold of lease
// owner `dono`: its lease is no refusal to them. SQLite: kept until the
// transaction ends; PostgreSQL: a setting of the transaction, sent with its
// next statement. Outside a transaction nothing is declared.
void declara(Connection &c, const QString &dono);
// The same for the transaction open on `c`, or else for the next one begun
// on it before the program's event loop turns (a holder's save takes its
// connection, then begins).
void pendente(Connection &c, const QString &dono);
void inicioDaTransacao(Connection &c);
// PostgreSQL: the same as a read to send along with others.
Read leituraDeclara(const QString &dono);

// SQLite: what the guard knows of the connection (its workstation), set
// when it opens; and the end of its transaction (the owners declared go).
void conecta(Connection &c);
void fimDaTransacao(Connection &c);

// A trigger's refusal as the layer's lock error naming the holder, as seen
// from `c`; any other error unchanged.
Error traduz(const Connection &c, const Error &e);

} // namespace db::guarda
