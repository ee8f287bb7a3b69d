// Customer message queue: the look-ups of the notice writer. The tables
// themselves (MensagemLog, MENSAGEMCONTEUDO, TIPO_REQUERIMENTOSMSEMAIL, the
// integration tables and the PIX columns of the slips) are declared with
// their databases.

#include "schema/tabelas.h"

namespace schema {

void tabelasMensagens(Registro &r)
{
    // A notice is looked up by request before it is queued again.
    r.tabela(Banco::Contas, "MensagemLog")
        .indice("idx_requerimento", {"num_requerimento", "Data_ref_requerimento"});
}

} // namespace schema
