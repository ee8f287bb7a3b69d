#include "schema/tabelas.h"

namespace schema {

void tabelasRequerim(Registro &)
{
}

} // namespace schema
