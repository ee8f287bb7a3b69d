#pragma once
// The items of a registration-change request applied to the customer
// register: each item changes the open connection row (saved once by the
// engine), writes the connection's satellite tables at once, or both.
//
// Items run on the engine's connection inside the request's savepoint, so
// an item that fails leaves nothing of its request. Item values reach SQL
// only as bound values; the field names that items 40 and 90 carry are used
// only when their layout table lists them and the table has that column.

#include "transfer/transferencia.h"

#include <QString>

namespace rq::transf {

// Puts the item writer into `e`.
void preencheEscritoresAltCad(Escritores &e);

// Applies the request's item of that code to the open rsUsuario; false
// (vErroTransf set) when the item failed.
bool AtualizaDadosUsuarioCC(MotorTransf &m, int tipoAltCad);

// The items that write the connection's additional data. Each takes the
// item's value; false (vErroTransf set) when the value does not fit.
bool AltCad_Convenios(MotorTransf &m, const QString &alteracao);         // 17
bool AltCad_PrazoCorte(MotorTransf &m, const QString &alteracao);        // 18
bool AltCad_Inscricoes(MotorTransf &m, const QString &alteracao);        // 20
bool AltCad_ConsumoFixo(MotorTransf &m, const QString &alteracao);       // 33
bool AltCad_TaxaResiduo(MotorTransf &m, const QString &alteracao);       // 39
bool AltCad_DadosRecadastramento(MotorTransf &m, const QString &alteracao); // 40
bool AltCad_DadosAdicionais(MotorTransf &m, const QString &alteracao);   // 90

// A failed item: the box waits for the end of the run, the request fails.
bool FalhaAltCad(MotorTransf &m, const QString &texto);

} // namespace rq::transf
