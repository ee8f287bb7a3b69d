#pragma once
// The databases a management report of one month reads: the live ones for
// the current processing month, else that month's closing copies
// ("cc"/"req" + MMYYYY), which are opened read-only.

#include "platform/db/banco.h"

#include <memory>

namespace rq::relatorio {

struct Bases {
    std::unique_ptr<db::Connection> contas;  // the month's accounts database
    std::unique_ptr<db::Connection> contas2; // attendance mode: the month's accounts, else the live one
    std::unique_ptr<db::Connection> req;     // the month's request database
};

// `mes` "MM/YYYY"; `refAtual` the current processing month "MMYYYY". False
// after telling the operator that a database the report needs is missing.
bool Abre_BasesRelatorio(bool tecnico, const QString &mes, const QString &refAtual, Bases &b);

} // namespace rq::relatorio
