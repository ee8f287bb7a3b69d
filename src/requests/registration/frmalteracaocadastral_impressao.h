#pragma once
// The printouts of the simple registration-change window after a save: the
// request form (AlteracaoCadastral) and its slip (Conta).

#include "platform/report/relatorio.h"

#include <QString>

namespace rq::altcadsimples {

// Formula 1 of the form: "Valor_a_pagar = 0" for a blank box, else the
// amount as ToNumber('0000001234.56').
QString FormulaValorAPagar(const QString &valorAPagar);

// The form of request `numero` of `referencia` from the folder `pasta`;
// `emiteRequerimento` "S" prints it without the requester's stub.
void ConfiguraFormularioSimples(rpt::Relatorio &r, qint32 numero, const QString &referencia,
                                const QString &valorAPagar, const QString &emiteRequerimento, const QString &pasta);

// The slip's selection: the request's slip lines that are charged ("1",
// "I", "2", "i").
QString SelecaoContaSimples(qint32 numero, const QString &referencia);

} // namespace rq::altcadsimples
