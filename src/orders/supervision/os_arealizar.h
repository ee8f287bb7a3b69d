#pragma once
// The work orders still to be carried out (open or refused orders of
// requests in execution), newest issue first, for the kinds of request
// asked: the lines of FrmOS_aRealizar, read apart from the window.

#include "platform/db/banco.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::supervisao {

struct LinhaOSaRealizar {
    QDate emissao;
    QString requerimento; // the type's description, or the order's nature
    QString endereco;
    QString numero;       // "000123.012024-7"
    QString requerente;
    QString situacao;     // "-" open, "Indeferido"
};

struct ListaOSaRealizar {
    QVector<LinhaOSaRealizar> linhas;
    QStringList ruasAusentes; // the message of each request whose street is not registered
};

// `tipos`: the request kinds (0 registration change, 1 connection, 2
// miscellaneous, 3 order without request); `municipios` limits the service
// streets when not empty.
ListaOSaRealizar OSaRealizar(db::Connection &req, const QList<int> &tipos, const QList<qint64> &municipios);

} // namespace rq::supervisao
