#pragma once
// The request-paid notices of a whole batch update, queued in a few
// statements on the connection holding the update's transaction. Texts,
// recipients and the one-row-per-text and one-notice-per-recipient rules
// are those of Gera_MensagemSMSEmail for the request-paid event; a request
// per call there would cost the update several statements per request.

#include "platform/db/banco.h"

namespace rq::baixa {

// `pagos`: rows with num_requerimento, data_ref_requerimento, dv_requerimento,
// data_requerimento, cod_ligacao, tipo_requerimento, descricao (NULL when
// the request's type is missing: no notice), telefone_celular_requerente
// and EmailRequerente; on SQLite also rq_rowid, the request's rowid, by
// which the queue reads the request's own columns. A notice whose recipient
// does not fit the queue's columns is left out, as the single writer leaves
// it after its failure.
void EnfileiraAvisosPagos(db::Connection &c, const db::Rows &pagos, bool sms, bool email);

} // namespace rq::baixa
