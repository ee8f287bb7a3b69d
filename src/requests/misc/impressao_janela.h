#pragma once
// Printing from a request window after its save: the window's turn at the
// shared work table, and the slip of the saved request.

#include "platform/db/banco.h"
#include "platform/db/reserva.h"
#include "platform/report/relatorio.h"

#include <QString>
#include <memory>

namespace rq::diversos {

// Takes the work table for this workstation (waiting for another's turn up
// to the lock time-out), through `vez` when the window kept one from an
// earlier save: opening a connection costs more than a save's statements.
// Throws as the hold does.
void SeguraVezReq5(std::unique_ptr<db::Reserva> &vez, const db::Connection &req);
// Gives the turn up and keeps the hold for the next save.
void LiberaVezReq5(std::unique_ptr<db::Reserva> &vez);
// Whether printing the request form (`emiteRequerimento` of its type) fills
// the work table after the save.
bool UsaTemporarioReq5(const QString &emiteRequerimento);
// Where nothing after the save uses the work table, gives the turn up
// within the save's transaction open on `c`: the turn ends with its commit,
// with no commit of its own. LiberaVezReq5 afterwards all the same.
void LiberaVezReq5NaGravacao(std::unique_ptr<db::Reserva> &vez, db::Connection &c, const QString &emiteRequerimento);

// The slip of a saved request: the requester's data, the connection's
// inscription and the collection or bank-slip template, sent to the
// destination the clerk chose.

struct ContaImpressa {
    qint32 numero = 0;
    QString dataRef;
    QString natureza;    // the slip's heading
    QString codLigacao;  // as shown; its first five digits name the connection
    int destino = rpt::Relatorio::Janela;
};

// Throws as the report control does.
void ImprimeContaRequerimento(rpt::Relatorio &r, db::Connection &req, const ContaImpressa &c);

} // namespace rq::diversos
