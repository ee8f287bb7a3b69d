#pragma once
// The free address of a request (a 161-character record from the
// free-address dialog) as its row in the accounts database.

#include "platform/db/banco.h"

#include <QString>

namespace rq::requests {

// Writes the record into dadosadicionaisusuario11 on the caller's
// connection: the row of the request and kind `busca` is updated, or
// inserted with kind `tipoReg`; an empty record deletes it.
void GravaEnderecoPersonalizado(db::Connection &c, qint32 num, const QString &ref, int busca, int tipoReg,
                                qint64 codLigacao, const QString &registro);
// The requester's (kind 2) and the service's (kind 1) records of a request.
void GravaEnderecosRequerimento(db::Connection &c, qint32 num, const QString &ref, qint64 codLigacao,
                                const QString &requerente, const QString &servico);

} // namespace rq::requests
