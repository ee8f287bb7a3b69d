#pragma once
// The rows of the field re-registration layout: one per known column of
// RECAD_DADOS, numbered in the view by the layout's own list. A fresh
// database and the upgrade write them from the same list.
#include "schema/esquema.h"

namespace schema {

// `colunas`: the columns of RECAD_DADOS as the table has them.
// Columns the layout does not know (keys, bookkeeping, later additions) get
// no row; each row is keyed by `Campo`.
QVector<Linha> linhasLayoutRecad(const QVector<Coluna> &colunas);
// The rows of the two survey fields added after the layout's first fill,
// with the places in the view that version gave them.
QVector<Linha> linhasLayoutRecadPosteriores();

} // namespace schema
