// The start-up and the main menu read tables declared with their databases:
// Controle, CONTROLEIMPRESSAO, ControleTelas, auditoria, capa_lote,
// MensagemLog, municipio, Municipio_operador (accounts), TIPO_REQUERIMENTO
// and the lock rows (requests).

#include "schema/tabelas.h"

namespace schema {

void tabelasShell(Registro &)
{
}

} // namespace schema
