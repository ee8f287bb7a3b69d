#pragma once
// Saving a stored request of the simple registration-change window again
// (FrmAlteracaoCadastral), without its controls: the budget change, which
// brings the request's budget rows, slip lines and slip into line with the
// screen's budget, never touching an active slip line without a reversal
// (estorno) or addition (inclusao) row numbered per service; then the
// request's own columns. One transaction on the connection given, which is
// the one holding the loaded request row.

#include "platform/db/banco.h"
#include "requests/registration/frmalteracaocadastral_gravacao.h"

#include <QString>

namespace db {
class Reserva;
}

namespace rq::altcadsimples {

// The combo text of a stored Tipo_Cobranca; another code reads as
// "Cobrança imediata/parcelada".
QString TextoCodigoCobranca(int codigo);
// "Cobrança imediata/parcelada" or "Cobrança imediata e OS Parcelada".
bool CobrancaImediata(const QString &tipoCobranca);

// Modificacao_Orcamento: the whole budget change of request `numero` of
// `referencia`, inside the caller's transaction. `cobrancaAnterior` is the
// stored Tipo_Cobranca. True when the request is charged now (an
// immediate charge type and a positive instalment total).
bool Modificacao_Orcamento(db::Connection &req, const TelaSimples &t, qint32 numero, const QString &referencia,
                           int cobrancaAnterior);

struct AtualizadoSimples {
    bool encontrado = false; // the request row was there
    bool cobrado = false;    // the budget change's charge flag
};
// Botao_Atualizar's writing: the budget change when `orcamentoAlteravel`,
// the screen's columns, and Situacao (below 2 and changeable budget: 1 when
// charged, else 0). No number, protocol or counter is drawn. Decides from
// the request and slip it holds: throws requests::RequerimentoRecusado for
// a request cancelled or concluded since it was loaded; a slip paid or sent
// to the bank meanwhile keeps the budget as stored. `reserva`: the window's
// hold of the request, re-read first: one lost since writes only over the
// row as taken, else refuses (db::Desatualizado naming the column).
AtualizadoSimples AtualizaRequerimentoSimples(db::Connection &req, const TelaSimples &t, qint32 numero,
                                              const QString &referencia, bool orcamentoAlteravel,
                                              const db::Reserva *reserva = nullptr);

} // namespace rq::altcadsimples
