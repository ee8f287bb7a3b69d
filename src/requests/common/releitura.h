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
#include <utility>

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

// A register row a save writes into a request by its code (0 names
// nothing): the field that names it for the clerk, and the name the screen
// showed for it (empty: the code alone is checked).
struct Nomeado {
    Nomeado(qint64 c, QString campo_, QString nome_ = {}) : codigo(c), campo(std::move(campo_)), nome(std::move(nome_)) {}
    qint64 codigo = 0;
    QString campo;
    QString nome;
};

// "<field> não encontrado...": a register row gone, or under its code
// another one now, refuses the save that names it.
RequerimentoRecusado NomeNaoEncontrado(const QString &campo);

// Holds the request type and the streets a save writes into the request,
// inside its transaction on `c`, so that a delete of one waits for the
// save and then finds it in use. One deleted elsewhere since the screen
// showed it, or whose code names another row now, refuses the save
// (NomeNaoEncontrado): nothing is saved under another name.
void SeguraNomeados(db::Connection &c, const Nomeado &tipo, std::initializer_list<Nomeado> ruas);
// The same for a service a budget line or an item names, `nome` as the
// line showed it (empty: the code alone).
void SeguraServicoMostrado(db::Connection &c, qint64 codigo, const QString &nome = {});

} // namespace rq::requests
