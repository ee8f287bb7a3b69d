// The local settings file (orgao, Operador, operadorcargo, cargo) is
// declared with the other databases of the system (tabelas_outros.cpp).

#include "schema/tabelas.h"

namespace schema {

void tabelasLocal(Registro &)
{
}

} // namespace schema
