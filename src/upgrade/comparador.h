#pragma once
// Holds a database against a model: every table, column (type as tipoSql
// renders it, NOT NULL, default), key, index, search index (unique or not,
// its text as the server keeps it), view, function, trigger and seed row
// of the model must be there as the model says. What the database
// holds beyond the model is a warning, not a difference.

#include "upgrade/modelo.h"

#include <QString>
#include <QVector>

namespace upgrade {

struct Diferenca {
    QString objeto; // "USUARIO.leitura1", "índice USUARIO_Idx_x", ...
    QString texto;  // what differs, model first
    bool aviso = false;
    QString tabela; // the table it belongs to (the object's own name for views, functions, triggers)
};

QVector<Diferenca> compara(db::Connection &c, const Modelo &m);
// The differences alone (warnings left out), one line each.
QStringList diferencas(db::Connection &c, const Modelo &m);

} // namespace upgrade
