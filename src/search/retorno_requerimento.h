#pragma once
// What a confirmed line of the request search names: the request key is
// read back out of the fixed-width line of its tab (request, connection
// order or work order) and the request is looked up. Every caller of
// frmlocalizar_Requerente hands the result to its own window.

#include "platform/db/banco.h"

#include <QString>
#include <optional>

namespace rq::search {

struct EscolhaRequerimento {
    bool reconhecida = false;  // the text is a line of its tab
    bool osInvalida = false;   // a work-order line whose number or year is not numeric
    std::optional<db::Row> requerimento; // the Requerimento row, when still there
};

// `aba` is the dialog's tab (AbaRequerente); `req` the request database.
EscolhaRequerimento RequerimentoDaLinha(db::Connection &req, int aba, const QString &linha);

// "000123.012024-7": number, month and year of the reference, check digit.
QString NumeroRequerimentoMascara(const db::Row &requerimento);

} // namespace rq::search
