#pragma once
// The critique prints: the lines of the shared work table TEMPORARIOREQ for
// the critique of a period (grouped as the return print, or batch by batch)
// and for the orders of concluded remote requests, the print at the end of
// a return from the closing window's own work table, and the probe of the
// latest month without critiques. The fills write through `c` and expect
// the caller to hold ctrl_temporarioreq.

#include "orders/closing/baixa_estado.h"

#include <QDate>
#include <QString>

namespace db {
class Connection;
}
namespace rpt {
class Relatorio;
}

namespace rq::retorno {

// Empties TEMPORARIOREQ and writes one line per critique row of the orders
// executed from `inicial` to `final` (that day at 00:00). `lotes` gets the
// period's batches joined with ", ". Returns the count of lines.
int MontaCriticaPeriodo(db::Connection &c, const QDate &inicial, const QDate &final, bool agrupado,
                        QString *lotes = nullptr);

// Empties TEMPORARIOREQ and writes the first order of each concluded remote
// request of the month "yyyymm". Returns the count of lines.
int MontaReqConcluidos(db::Connection &c, const QString &anoMes);

// Walks back from the month of `data` ("dd/mm/yyyy") to the latest month
// whose database holds no critique rows of that month; gives its first day
// ("01/mm/yyyy"), or the month after the first one without a database.
// `mesAberto` ("yyyymm") is the month the current database stands for.
QString Busca_MesSemCritica(const QString &data, const QString &mesAberto);

// The print at the end of a return, from the window's work table: asks the
// print question (Cancel prints nothing), names the file (or the batch)
// in the title and forgets the file. False when the clerk cancelled.
bool Imprime_RelatorioCritica(EstadoBaixa &e, rpt::Relatorio &RptPrint);

// A text as a formula's quoted literal.
QString LiteralFormula(const QString &texto);

} // namespace rq::retorno
