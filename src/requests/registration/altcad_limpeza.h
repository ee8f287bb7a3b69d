#pragma once
// The integrated registration change's reset as data: the boxes it empties,
// unselects or frees, by name, each list in the order the reset runs it
// (emptying a box fires its handlers, so the order is kept).

#include <QVector>

namespace rq::altcadinteg {

using NomesCaixas = QVector<const char *>;

// Freed at every reset, whatever a saved request had locked.
const NomesCaixas &LiberadasNaLimpeza();
// The requester's line boxes.
const NomesCaixas &CaixasDoRequerente();
// The items' line boxes and lists (a list left with no choice).
const NomesCaixas &CaixasDosItens();
const NomesCaixas &ListasDosItens();
// The header's line boxes: the map reference, the service place, the
// protocol and the notes.
const NomesCaixas &CaixasDoCabecalho();

} // namespace rq::altcadinteg
