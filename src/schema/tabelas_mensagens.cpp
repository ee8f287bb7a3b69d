#include "schema/tabelas.h"

namespace schema {

void tabelasMensagens(Registro &)
{
}

} // namespace schema
