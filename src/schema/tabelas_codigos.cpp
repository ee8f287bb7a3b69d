// Payment codes. The cedente, registered-slip and slip tables are declared
// with their databases; this adds what the payment-code routines rely on.

#include "schema/tabelas.h"

#include <QDate>

namespace schema {

void tabelasCodigos(Registro &r)
{
    // Every registration looks its guide up by this key.
    r.tabela(Banco::Contas, "GuiasComRegistro").indice("idxGuiaComRegistroGuia", {"Tipo", "Indice", "Num_guia", "Data_ref"});
    // One pair per number, even when two workstations pair it at once.
    r.tabela(Banco::Contas, "GuiasComRegistroDePara").indice("uqGuiasComRegistroDePara", {"GuiaCodBarras"}, true);
}

// The counter of registered-slip numbers starts at 0 in the current month.
void dadosCodigos(db::Connection &contas, db::Connection &)
{
    contas.exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (0, ?)",
                {QDate::currentDate().toString("yyyyMM")});
}

} // namespace schema
