#include "schema/tabelas.h"

namespace schema {

void tabelasRelatorios(Registro &)
{
}

} // namespace schema
