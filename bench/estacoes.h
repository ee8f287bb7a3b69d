#pragma once
// What the probes of several workstations (processes) on one embedded pair
// share: each workstation's connection parameters.

#include "platform/db/banco.h"

#include <QString>

namespace bench {

inline db::Params parametrosEstacao(const QString &pasta, int esperaMs, const QString &estacao)
{
    db::Params p;
    p.sqliteDir = pasta;
    p.lockTimeoutMs = esperaMs;
    p.applicationTag = estacao;
    return p;
}

} // namespace bench
