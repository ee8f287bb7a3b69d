#include "schema/tabelas.h"

namespace schema {

void tabelasContas(Registro &)
{
}

} // namespace schema
