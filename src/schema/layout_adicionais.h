#pragma once
// The rows of the additional-data layout that describe the survey columns of
// DADOSADICIONAISUSUARIO. A fresh database and the upgrade write them from
// this list; each row is keyed by `Campo`.
#include "schema/esquema.h"

namespace schema {

// The survey fields of 6.0.00, then the two 6.0.28 added.
QVector<Linha> linhasLayoutAdicionais();
QVector<Linha> linhasLayoutAdicionaisPosteriores();

} // namespace schema
