#include "schema/tabelas.h"

namespace schema {

void tabelasRegras(Registro &)
{
}

} // namespace schema
