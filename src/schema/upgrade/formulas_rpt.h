#pragma once
// The report-engine formula texts the accounts database keeps in its
// settings (screen "FORMULAS_RPT"), one per index.

#include <QString>

namespace upgrade {

// The fixed text of formula 1 to 73; "" for any other index.
QString RetornaFormulaRPT(int indice);

} // namespace upgrade
