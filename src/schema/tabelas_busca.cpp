#include "schema/tabelas.h"

namespace schema {

void tabelasBusca(Registro &)
{
}

} // namespace schema
