#pragma once
// What the closing window's reset leaves in its boxes, each named by its
// objectName: the window as a clerk starts a closing. The window applies
// it; the boxes a tab's own reset owns (technical data, the grids) and the
// dates (setting 26) are not here.

#include <QStringList>
#include <QVector>
#include <utility>

namespace rq::baixa {

struct Reinicio {
    QStringList vazias;      // line boxes and lists emptied
    QStringList desmarcadas; // lists with nothing chosen, boxes unticked
    QVector<std::pair<QString, QString>> textos;
    QStringList escondidas, desabilitadas, habilitadas;
};

// `mapaPorLote`: the reading route is of kind "2", whose map boxes (sector,
// block, lot) the reset hides with the others.
Reinicio ReinicioDaBaixa(bool mapaPorLote);

} // namespace rq::baixa
