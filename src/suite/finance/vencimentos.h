#pragma once
// Exceptional due dates of the billing side (rules of 2020 and 2021, each
// with its period, customer condition and new date) and the next business
// day after weekends and holidays.

#include "platform/db/banco.h"

#include <QDate>

namespace suite {

// The new due date of rule `Regra` when it covers `DataVenc` (and its
// customer condition holds), else `VencAtual`. Database failures reach the
// caller.
QDate Calcula_VencimentoEspecial(db::Connection &contas, const QDate &DataVenc, const QDate &VencAtual, int Regra,
                                 const QString &cod_ligacao);
// `Data` moved by `Dias` days, then further from it past Saturdays,
// Sundays and holidays (100 candidates at most). After a failure the clerk
// gave up: `Data`; answered otherwise: the server's zero date.
QDate Proximo_DiaUtil(db::Connection &contas, const QDate &Data, int Dias);

} // namespace suite
