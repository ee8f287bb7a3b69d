#pragma once
// The text of the ticked changes that the integrated registration change's
// form prints, from the request's value (not from the window's boxes).

#include "requests/registration/gravacao_altcad.h"

#include <QStringList>

namespace rq::altcadinteg {

// What the text reads beyond the value: the free correspondence address's
// lines as listed, the per-bill cut-off terms as summarised, and the
// re-registration fields (each list ends with an empty entry).
struct ExtrasDescricao {
    QStringList linhasEndCorresp;
    QString prazosCorte;
    QStringList recadCampos, recadTitulos, recadValores, recadTextos;
};

QString DescricaoAlteracao(const PedidoIntegrado &p, const ExtrasDescricao &x);

} // namespace rq::altcadinteg
