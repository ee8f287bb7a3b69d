#pragma once
// Where a missing reference value or register is set. A window that finds
// one missing adds this to its refusal, so a clerk on a new installation
// learns which setting to fill instead of only that something is wrong.

#include "platform/db/banco.h"

#include <QString>

namespace rq {

// The closing-month messages ("Data do último fechamento não cadastrado...",
// "É necessário possuir a última data de fechamento...") with where the
// months are kept.
QString ComOndeFechamento(const QString &texto);

// The bar-code refusal of a slip, with where the parameters a collection
// bar code is made of are set when one of them is missing or malformed
// (FEBRABAN segment, company code); `c` reaches the accounts database.
QString ComOndeCodigoBarras(const QString &texto, db::Connection &c);

// The charging kinds (`Tipo_cobranca`) and the billing services of the
// accounts database belong to the accounts program; no window of ours
// writes them.
QString SemTiposCobranca();
QString SemServicosContas();

} // namespace rq
