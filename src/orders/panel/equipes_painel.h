#pragma once
// The collector tab of the panel (GridEquipeOS), free of widgets: every team
// with an open collector batch and the work orders of its batches.

#include "platform/db/banco.h"

#include <QList>
#include <QString>

namespace rq::painel {

struct OSEquipe {
    QString numeroOS;  // "nnnnnn.yyyy-d"
    QString endereco;  // street, number and district
    QString natureza;
    int situacao = 0;  // OS_COLETOR_OS.situacao: 0 file, 3 on-line, 4 visited, 1 closed
};

struct EquipeColetor {
    int codigo = 0;
    QString descricao;
    QList<OSEquipe> ordens;
    // "DESCRIPTION - 005"
    QString texto() const;
};

// The teams in code order, each with its orders; `municipios` (not empty)
// keeps only orders of districts of those municipalities.
QList<EquipeColetor> Carrega_EquipesOS(db::Connection &c, const QString &municipios);

} // namespace rq::painel
