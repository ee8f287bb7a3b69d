#pragma once
// Routines of the window of work orders without request (FrmOs_Revelia)
// that need no widget: what it reads when it opens, its type list, the
// neighbour look-up and the customer's additional-data rows of its print
// table. The window gathers its controls, calls these and shows the result.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>

namespace rq::revelia {

// The `Controle` row as the window reads it when it opens.
struct ControleRevelia {
    bool existe = false;
    QString osFormGrande = "N";
    QString tipoRotaLeit = "1";
    int nivelIntegSist = 0;
    QString dataUltFech; // "yyyymm" trimmed; empty when no month is closed
};
ControleRevelia LeControleRevelia(db::Connection &contas);

// The reference month of new requests ("yyyymm"): the month after the last
// closing; empty when none is recorded.
QString RefMesAtual(const ControleRevelia &c);

// The active request types of kind 3, trimmed, in the server's order.
QStringList TiposRevelia(db::Connection &req);

// The additional-data rows (kind 2) of a request whose type lists code
// "13": stamps the customer's DadosAdicionaisUsuario row with the request
// (adding it when missing) and writes the rows into the print table
// `tabela`, numbered from `indice` (advanced). Runs on `c`, the connection
// holding the caller's transaction.
void Busca_DadosAdicionais(db::Connection &c, const QString &tabela, qint32 &indice, const QString &tiposOS,
                           qint32 numRequerimento, const QString &dataRef, qint32 codLigacao);

// The form of an order without request: large ("S", "3") or small, with
// the map, with the customer's stub (code "23"), or the readings form ("3").
QString ModeloOSRevelia(const QString &osFormGrande, bool mapa, bool tipo23);

// How the form names the customer: "-" when the request came from a
// connection request or names no connection, else "00000-d" (the code and
// its check digit; "-" when the register lacks it).
QString CodigoClienteOS(db::Connection &req, qint32 numRequerimento, const QString &dataRef, qint32 codLigacao);

} // namespace rq::revelia
