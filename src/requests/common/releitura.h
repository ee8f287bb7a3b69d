#pragma once
// A request writer's re-read of the stored request inside its own
// transaction, under the backend's row lock and honouring other holds
// (db::Reserva::releParaGravar), and the refusal when its state no longer
// lets a window's change be saved: cancelled meanwhile, or sent to or
// concluded in the accounts database since the window loaded it.

#include "platform/db/banco.h"

#include <QString>
#include <initializer_list>
#include <stdexcept>

namespace db { class Reserva; }

namespace rq::requests {

// The change is refused; `texto` is the window's own message for the state.
struct RequerimentoRecusado : std::runtime_error {
    explicit RequerimentoRecusado(const QString &t) : std::runtime_error(t.toStdString()), texto(t) {}
    QString texto;
};

// The stored request row (none when it is gone). `propria`: the window's
// hold, through whose connection `c` the writer writes. `situacaoCarregada`:
// the state the window loaded (-1 unknown). Throws RequerimentoRecusado,
// or db::Error(Lock) when another workstation holds it.
db::Rows ReleRequerimentoParaAlterar(db::Connection &c, qint32 numero, const QString &dataRef,
                                     const db::Reserva *propria, int situacaoCarregada);

// Holds the request type and the streets a save writes into the request,
// inside its transaction on `c`, so that a delete of one waits for the
// save and then finds it in use. Codes of 0 name nothing.
void SeguraNomeados(db::Connection &c, qint64 tipo, std::initializer_list<qint64> ruas);

} // namespace rq::requests
