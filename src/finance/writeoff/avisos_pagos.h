#pragma once
// The request-paid notices of a whole batch update, queued in a few
// statements on the connection holding the update's transaction. Texts,
// recipients and the one-row-per-text and one-notice-per-recipient rules
// are those of Gera_MensagemSMSEmail for the request-paid event; a request
// per call there would cost the update several statements per request.

#include "platform/db/banco.h"

namespace rq::baixa {

// `pagos`: rows with num_requerimento, data_ref_requerimento, dv_requerimento,
// data_requerimento, tipo_requerimento, telefone_celular_requerente,
// EmailRequerente, and either cod_ligacao and descricao (the type's; NULL
// when the request's type is missing: no notice) or, on SQLite, rq_rowid,
// the request's rowid, by which the queue reads the request's own columns
// (the description is then the type's own). A notice whose recipient does
// not fit the queue's columns is left out, as the single writer leaves it
// after its failure.
void EnfileiraAvisosPagos(db::Connection &c, const db::Rows &pagos, bool sms, bool email);

} // namespace rq::baixa
