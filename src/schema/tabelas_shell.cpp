#include "schema/tabelas.h"

namespace schema {

void tabelasShell(Registro &)
{
}

} // namespace schema
