#pragma once
// The work of the street listing apart from its window: the shared work
// table TEMPORARIO is filled with the streets to list under the
// ctrl_temporario lock, which serialises every window that fills it.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QList>

namespace rq::registers {

struct OpcoesLogradouros {
    bool alfabetica = true;
    bool subdivide = false;        // Campo01 gets the district name
    bool restringe = false;        // only districts of these municipalities
    QList<qint64> municipios;
};

// Takes the ctrl_temporario row on the holder's own connection (adding
// the row when the table is empty). Throws db::Error(Lock) when another
// workstation holds it.
void seguraTemporario(db::Reserva &r);

// Empties TEMPORARIO and fills it with one row per listed street (code
// above 0 whose district exists): Indice the line number as ten digits,
// valor11 the street code, Campo01 the district name or ".". One
// statement, in one transaction. Returns the number of rows. Throws
// db::Error(Lock), the last rows kept, while another connection's open
// transaction has written into the table (on PostgreSQL, or read it).
int preencheTemporarioLogradouros(db::Connection &c, const OpcoesLogradouros &o);
// That statement (the INSERT into TEMPORARIO) with its values.
db::Read escritaTemporarioLogradouros(const db::Dialect &d, const OpcoesLogradouros &o);
// The statement that empties TEMPORARIO inside the fill's transaction.
QString esvaziaTemporario(const db::Dialect &d);
// The planner settings that statement runs under, set on `c` for the rest
// of its open transaction.
void planoTemporarioLogradouros(db::Connection &c, const OpcoesLogradouros &o);

} // namespace rq::registers
