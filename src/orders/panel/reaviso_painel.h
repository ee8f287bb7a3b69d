#pragma once
// Reads behind the panel's debt-notice options (reaviso_painel.cpp).

#include "platform/db/banco.h"

#include <QDate>

namespace rq::painel {

// The service of a notice kind: cod_reaviso for 1 and 6, Cod_ContaArraste
// for any other; 0 without the Controle row.
int BuscaServicoReaviso(db::Connection &c, int tipo);
// The first day from `data` on that is neither a weekend day nor a holiday
// of `feriado` ("ddmm", every year).
QDate DiaUtilReaviso(db::Connection &c, QDate data);

} // namespace rq::painel
