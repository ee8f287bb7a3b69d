#pragma once
// The report-engine formula texts the accounts database keeps in its
// settings (screen "FORMULAS_RPT"), one per index: declared rows of a fresh
// database, written again by the upgrade.

#include <QString>

namespace schema {

inline constexpr int kFormulasRPT = 73;

// The fixed text of formula 1 to kFormulasRPT; "" for any other index.
QString RetornaFormulaRPT(int indice);

} // namespace schema
