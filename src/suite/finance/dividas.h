#pragma once
// Small look-ups bills and notices print: overdue active-debt guides and
// bills, an active-debt principal line of a month, and the income-tax
// immunity text of a municipal utility.

#include "platform/db/banco.h"

namespace suite {

// The count of overdue open guides outside negotiations: "DÍVIDA ATIVA EM
// ATRASO: Qte Guias: 03", or with `Modo` "S" the number alone ("00" for
// none). Empty after a failure the clerk gave up.
QString Texto_DividaAtivaAtraso(db::Connection &contas, qint32 cod_ligacao, const QString &Modo);
// Open bills of some value due before `DataLimite` (dd/mm/yyyy), at least
// two digits; empty when the date is not a date or after a failure.
QString Conta_ContasVencidas(db::Connection &contas, qint32 cod_ligacao, const QString &DataLimite);
bool Existe_FaturamentoDA(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref);
// The immunity text when the company prints it and the customer is not
// marked as not immune.
QString Texto_IsencaoIR(db::Connection &contas, qint32 cod_ligacao);

} // namespace suite
