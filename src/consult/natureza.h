#pragma once
// The nature the next work order of a connection request would carry:
// "ORÇAMENTO: " and the connection type in the budget state, a numbered
// inspection text while inspections are due, the bare type otherwise.
// Read-only; texts in the work orders are matched ignoring case, with every
// description bound as a pattern.

#include "platform/db/banco.h"

#include <QString>

namespace rq::consulta {

// `requerimento`: the Requerimento row; `tipo`: its Tipo_Requerimento row;
// `osDivideNatureza`: Controle's OS_divide_natureza. Empty without
// connection types or when one of them is missing from Tipo_Ligacao.
QString Busca_Natureza(db::Connection &req, const db::Row &requerimento, const db::Row &tipo,
                       const QString &osDivideNatureza);

} // namespace rq::consulta
