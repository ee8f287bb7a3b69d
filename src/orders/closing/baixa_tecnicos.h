#pragma once
// The audit of the connection's technical data (DadosAdicionaisUsuario02),
// apart from the closing window so the collector returns run it on the
// window's model (EstadoBaixa) alone: each audited column whose assigned
// value differs from the stored row writes one audit row (operation 450)
// with the decoded text the return kept for it (vTextoDadosTecnicos).

#include "orders/closing/baixa_estado.h"
#include "orders/closing/baixa_satelites.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

namespace rq::baixa {

// One audit row per column of `atribuidos` (by column name, any case; a
// column not assigned is not compared) whose value differs from
// e.rsDadosAdicionais02, written through `c`. Sets e.vAlterouDadosTecnicos
// when any column changed, cleared again when ControleTelas "CONTROLE" 186
// is "N". Returns the rows written.
int Checa_ModificacoesDadosTecnicos(EstadoBaixa &e, db::Connection &c, const QMap<QString, QVariant> &atribuidos);

// The closing's write of the technical data through `c`, its transaction:
// the row by order (numPedido > 0) or by connection. The row the load
// showed takes only the boxes the clerk changed (one changed elsewhere too
// refuses, db::Desatualizado); without it, a row another workstation added
// meanwhile takes only what changed from what the tab showed, and an empty
// tab adds no row.
void GravaDadosTecnicos(db::Connection &c, const DadosTecnicos &t, qint64 numPedido, qint64 anoPedido,
                        qint64 codLigacao);

} // namespace rq::baixa
