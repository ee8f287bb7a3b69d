#pragma once
// A follow-up request of a closing, written in the closing's transaction:
// the request with its protocol (CriaRequerimentoSeguinte) and, when its
// type issues orders, its work order, numbered as the order issue numbers
// them. The source request is the closed order's (e.rsRequerimento).

#include "orders/closing/baixa_fechamento.h"

#include <optional>

namespace rq::baixa {

// Sets e.vNumReqNovo and e.vDataRefNovo. `marcada` is the follow-up line
// the clerk left selected (the audit names it; "" none). A refusal comes
// back as its text ("" when there is nothing to tell); the caller rolls
// the closing back.
std::optional<QString> CriaSeguinte(db::Connection &c, EstadoBaixa &e, const Seguinte &s, const QString &marcada,
                                    const QString &janela);

// The follow-up line the clerk adds: refused without a type or a requester
// (the list left blank takes the focus) and when its type is in the list
// already (`naLista`, the lines' types whole).
struct ConferenciaSeguinte {
    Aviso aviso;
    bool focoSolicitante = false;
};
ConferenciaSeguinte ConfereSeguinte(bool temTipo, bool temSolicitante, qint64 tipo, const QVector<qint64> &naLista);

} // namespace rq::baixa
