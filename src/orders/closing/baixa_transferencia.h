#pragma once
// After a closing, without a window: whether the closed request is ready to
// go to the accounts database, the undo of the closing's charge marks when
// it did not go, the split-nature check, and today's reconnections whose
// connection is still not active. The transfer itself is the transfer
// area's (the window reaches it through the registry).

#include "orders/closing/baixa_fechamento.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace rq::baixa {

// The request judged: the loaded order's own (`propria`, its order's whole
// key in `chaveOS`) or a follow-up judged on itself only.
struct PedidoTransferencia {
    qint32 num = 0;
    QString ref;
    bool propria = false;
    // The order of a split-nature connection request (vPedidoLigacao, "X").
    bool divideNatureza = false;
    db::Binds chaveOS; // num_os, ano_os, num_requerimento, data_ref_requerimento
};

// The request of a closing as the window holds it (`e`): the loaded order's
// own when it is that order's request, else a follow-up.
PedidoTransferencia PedidoDaBaixa(const EstadoBaixa &e, qint32 num, const QString &ref);
// The transfer entry's arguments: the request, its month, the order (its
// own request only), the seal, and "1" inside the caller's transaction.
QStringList ArgumentosTransferencia(const EstadoBaixa &e, const PedidoTransferencia &p);

struct ProntidaoTransferencia {
    std::optional<Recusa> aviso; // the request or its type not found
    db::Row tipo;                // the request's type, when found
    bool espera = false;         // not ready yet: it waits, and no reconnection check runs
    bool transfere = false;      // ready, of a type that goes across
};
// Reads the request, its type, its bill and (split nature) its order.
ProntidaoTransferencia ProntoParaTransferir(db::Connection &c, const PedidoTransferencia &p);

// The closing's charge marks undone on the order (its "[&]") and its budget
// lines: in a transaction of its own, or a savepoint of the caller's.
void DesfazMarcasDaBaixa(db::Connection &c, const db::Binds &chaveOS);

// What the clerk is told when the transfer refused the request.
QString MensagemNaoTransferido(qint32 num, const QString &ref);

// True when a split-nature request (`req`, its row) still has an open
// inspection order and an open work order, and the transfer took no part of it.
bool OSAbertasVistoria(db::Connection &c, const db::Row &req);

// The connections reconnected on `dia` (accounts audit 506) still not active.
QStringList ReligacoesPendentes(db::Connection &contas, const QDate &dia);
// Logs them in `pasta` (the accounts program's folder) as of `agora`; true
// when the log was written and the clerk must be warned.
bool RegistraReligacoes(const QString &pasta, const QStringList &codigos, const QDateTime &agora);

} // namespace rq::baixa
