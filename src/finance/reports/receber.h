#pragma once
// The receivables report apart from its window: the request slips' lines
// still to be received (in none of the states E, B, X, b, e, 0) of a range
// of reference months, or of every month up to a final one, summed by
// accounting code in the order the codes first appear by service.

#include "finance/reports/trabalho_req2.h"

#include <QDate>
#include <optional>

namespace rq::receber {

// Months are the first day of the month.
struct Meses {
    std::optional<QDate> inicio;
    QDate fim;
};

// One work row per accounting code: Indice "00001"..., Campo01 the code's
// description (a blank when it is not registered), Campo02 the code.
QVector<financeiro::LinhaTrabalho> Reune(db::Connection &req, const Meses &m);

// The final month the window proposes: the month after the last closed
// request month, or on a month-closing copy the latest reference among its
// requests; invalid when there is none.
QDate MesFinalProposto(db::Connection &contas, db::Connection &req, bool copiaFechamento);

// "mm/yyyy" of a month; the audit text and the report's Data_Limite.
QString MesAno(const QDate &d);
QString TextoAuditoria(const Meses &m);
QString FormulaDataLimite(const Meses &m);

} // namespace rq::receber
