// The shared request rules (open debts of a work order, cancellation,
// warnings about a connection, look-ups, agreement criteria, transfer log,
// meter history) use only tables and columns that the database-wide
// declarations already hold; nothing to add here.

#include "schema/tabelas.h"

namespace schema {

void tabelasRegras(Registro &)
{
}

} // namespace schema
