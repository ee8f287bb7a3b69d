#pragma once
// The filter rows of the panel's grids, free of widgets: the match rule and
// the scheduling grid's day and team lists.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>

namespace rq::painel {

// A row stays when its cell is empty or contains the text, capitals aside
// (accents are not folded).
bool MantemNoFiltro(const QString &celula, const QString &texto);

// The days of every schedule ("dd/MM/yyyy") and the active teams with a
// schedule ("005 - DESCRIPTION"), in the order the server gives them.
QStringList DiasFiltroProg(db::Connection &c);
QStringList EquipesFiltroProg(db::Connection &c);

} // namespace rq::painel
