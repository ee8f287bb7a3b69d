#pragma once
// The change audit of an updated miscellaneous request: one audit row
// (operation 9) per audited column of the request row whose value the
// update changed, all with one time stamp. Written through the connection
// that holds the update's transaction, so a rolled-back update leaves none.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>

namespace rq::diversos {

// The audited columns of Requerimento, in the order they are compared.
const QStringList &ColunasAuditadas();

struct AuditoriaAlteracao {
    QString tipoTexto;         // the request type's combo text
    QString operador;          // first 10 characters of the operator hand-off
    QString programa, janela;
};

// Compares the row as it was read (`lido`) with the row after the writer
// (`gravado`) and writes one row per changed column. A column going from
// empty to a value, or back, counts as changed (the missing side written
// empty); trailing blanks do not. Returns how many rows were written.
int Checa_Modificacoes(db::Connection &c, const db::Row &lido, const db::Row &gravado, const AuditoriaAlteracao &a);

} // namespace rq::diversos
