#include "schema/tabelas.h"

namespace schema {

void tabelasCodigos(Registro &)
{
}

} // namespace schema
