#pragma once
// Pieces of showing a stored miscellaneous request that need no window:
// the status text with its suffix, and the free-address record rebuilt
// from its stored row.

#include "platform/db/banco.h"

#include <QString>
#include <optional>

namespace rq::diversos {

// The status box's text for the request's situation; `abertas` is the
// number of its open slips with something to pay, `dividaAtiva` whether it
// is inscribed as an active debt (asked only when it has no open slip).
// None for a situation without a text (the box keeps what it shows).
std::optional<QString> TextoSituacao(int situacao, int abertas, bool dividaAtiva);

// The request's free address of kind `tipoReg` (1 service, 2 requester) as
// the 161-character record; empty when it has none.
QString EnderecoLivreGravado(db::Connection &req, qint32 numero, const QString &dataRef, int tipoReg);

} // namespace rq::diversos
