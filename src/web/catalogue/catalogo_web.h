#pragma once
// The catalogue of request types the web portal offers, with their prices:
// table REQ_DISPONIVEL of the SQLite file "ReqNet.db" in the requests
// system's program folder, which the web side takes as a whole.
//
// A new file is filled beside the old one and renamed over it only once
// complete, so a failure keeps the previous catalogue for the portal.

#include "platform/db/banco.h"

#include <QString>

namespace rq::web {

// The catalogue file: the requests system's program folder + "/ReqNet.db".
QString ArquivoCatalogoWeb();

// Creates the catalogue database `nome` (its table and primary key) in the
// place `p` names.
void CriaTab(const db::Params &p, const QString &nome);

// Writes the catalogue to `arquivo`: one row per active type offered on the
// web, a connection request type one row per active connection type. The
// number of rows written; a failure throws and leaves `arquivo` as it was.
int GeraCatalogoWeb(db::Connection &req, const QString &arquivo);

} // namespace rq::web
