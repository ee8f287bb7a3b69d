#pragma once
// The master connections (condominiums' master meters) a work order's
// connection may belong to: the link rows of DadosAdicionaisUsuario09 of
// types 1, 2, 4 and 5 whose connection has a customer, one entry per link
// row in the link table's order, "00123-4   NAME".

#include "platform/db/banco.h"

#include <QStringList>
#include <optional>

namespace rq::registers::mestres {

struct Lista {
    bool haVinculos = false; // any link row of those types at all
    QStringList entradas;
};
// Those whose property lies on the street `codLogradouro`; all when none.
Lista hidrometrosMestre(db::Connection &c, std::optional<qint64> codLogradouro);

QString entradaMestre(qint64 codLigacao, qint64 dv, const QString &nome);
// The connection code with its check digit handed back: the first seven
// characters.
QString codigoEntradaMestre(const QString &entrada);

} // namespace rq::registers::mestres
