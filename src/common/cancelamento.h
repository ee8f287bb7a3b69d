#pragma once
// Cancelling a request: the checks and questions, the reason, the reversal
// of its open slip instalments, the request and its work orders marked
// cancelled, the audit row, and the customer's pending SMS and e-mail
// replaced by a cancellation notice.
//
// Everything is written in one transaction held on the accounts connection,
// which reaches both suite databases (attached file / schema): the request
// side and the accounts side commit together or not at all.

#include "platform/db/banco.h"

#include <QString>

namespace rq {

// Request windows: interactive, own transaction, empty reason. Monitoring
// panel: silencioso, own transaction, its own reason. With
// transacaoChamador the caller holds an open transaction on the accounts
// connection; nothing is committed here, no state question is asked, and
// the result tells whether the request was cancelled. In own-transaction
// mode the result is always false (as the callers expect).
// `ordensLidas`: the count of the request's work orders the caller decided
// from (-1: none); another count, before or under the lock, is a change
// made elsewhere and cancels nothing. `soOrdensAbertas`: the caller decided
// from orders none of which was closed; one executed or not executed,
// before or under the lock, cancels nothing either.
bool Cancela_Requerimento(qint32 numRequerimento, const QString &dataRef, bool transacaoChamador,
                          const QString &motivo, bool silencioso, int ordensLidas = -1, bool soOrdensAbertas = false);

// The customer's notice of the cancellation of request `num` of reference
// `ref` ("yyyymm").
QString TextoAvisoCancelamento(qint32 num, const QString &ref, const QString &motivo);

// The customer's pending SMS and e-mail about the request (accounts
// MensagemLog, situation 0) are withdrawn (3) and give way to one
// cancellation notice of each kind, to the first pending row's recipient.
// Runs on `c` inside the caller's transaction; false when the clerk gave up
// queuing a notice (the caller rolls back).
bool TrocaAvisosPorCancelamento(db::Connection &c, qint32 num, const QString &ref, const QString &motivo);

// How a reversal marks its lines and keeps the reason. A request's own
// cancellation marks 'I' and '2' lines "e" and keeps the reason's first 20
// characters; the support tool's period cancellation marks only '2' lines
// "e" and keeps the whole reason (the column holds 100).
enum class RegraEstorno { Requerimento, Periodo };

// Reverses the open instalments of the request: one estorno row per
// reversible line (a new group per instalment), the lines marked "E"/"e"
// and the instalments set to 0. Runs on `c` (which must reach the request
// database) inside the caller's transaction; holds the request, its lines,
// then its slips, the order of every writer of them.
void Grava_Estorno(db::Connection &c, qint32 numRequerimento, const QString &dataRef, const QString &motivo,
                   RegraEstorno regra = RegraEstorno::Requerimento);

} // namespace rq
