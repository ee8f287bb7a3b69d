#pragma once
// The report formulas the upgrade writes are the declared ones.
#include "schema/formulas_rpt.h"

namespace upgrade {
using schema::RetornaFormulaRPT;
} // namespace upgrade
