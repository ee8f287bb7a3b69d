#include "schema/tabelas.h"

namespace schema {

void tabelasLocal(Registro &)
{
}

} // namespace schema
