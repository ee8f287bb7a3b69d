#pragma once
// A saved request's budget lines (origin 1) brought in line with the
// screen's list when the request is updated: the connection window and the
// misc request window share it. Each window splits a line's value into its
// later instalments and first instalment by its own rules, and takes the
// paid share off the later ones its own way; the routine compares and
// writes through the connection that holds the update's transaction.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>
#include <QVector>
#include <functional>

namespace rq::requests {

struct LinhaOrcamentoTela {
    qint64 codigo = 0;
    db::Dinheiro qtde, valor;
    qint64 tipoLigacao = 0;
    QString nome; // as the line shows it (empty: the code alone is checked)
};

struct PartesLinhaOrcamento {
    db::Dinheiro parcelado, primeira;
};

struct RegrasOrcamento {
    // The later-instalment and first-instalment values of a line.
    std::function<PartesLinhaOrcamento(const LinhaOrcamentoTela &)> partes;
    // What of `pago` (the service's paid slips) comes off its later
    // instalments; unset: nothing was paid.
    std::function<db::Dinheiro(const db::Dinheiro &pago)> parcelaPaga;
    // The line's connection type is compared and written (connection
    // requests); else it is left as stored and new lines get 0.
    bool comTipoLigacao = false;
};

// Lines gone from the list are deleted, changed ones rewritten (a quantity
// alone is no change), new ones inserted in the list's order (the last of
// a repeated code wins). True when anything changed.
bool ComparaOrcamento(db::Connection &c, qint32 numRequerimento, const QString &dataRef,
                      const QVector<LinhaOrcamentoTela> &linhas, const RegrasOrcamento &regras);

// Holds the item a line about to be written names, for that write's
// transaction: a delete of the item waits for it and then finds the line.
// False when the item is gone.
bool SeguraServico(db::Connection &c, qint64 codigo);

// Inserts a budget line of origin 1 for a new service of a request, unless
// the request holds one of that code already (left as it is).
void InsereLinhaOrcamento(db::Connection &c, qint32 numRequerimento, const QString &dataRef, qint64 codigo,
                          const db::Dinheiro &qtde, const db::Dinheiro &valor, const db::Dinheiro &primeira,
                          const db::Dinheiro &parcelada, const QString &nome = {});

} // namespace rq::requests
