#pragma once
// The rows the finance reports print from the shared work table
// TemporarioReq2 (Indice, Campo01, Campo02, valor01). Written only while
// the caller holds the table's lock row (SeguraTabelaTrabalho), emptied and
// filled in one transaction so a failure leaves the table as it was.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>
#include <QVector>

namespace rq::financeiro {

// A null text or value is written as NULL (a column the report leaves out).
struct LinhaTrabalho {
    QString indice, campo01, campo02;
    db::Dinheiro valor01;
    QString campo03 = {}, campo04 = {}, campo05 = {};
    QVariant valor06 = {}, valor11 = {};
};

// Empties TemporarioReq2 and writes the rows, in one transaction on `req`.
// Texts longer than the table's 50 characters are cut.
void GravaTemporarioReq2(db::Connection &req, const QVector<LinhaTrabalho> &linhas);

} // namespace rq::financeiro
