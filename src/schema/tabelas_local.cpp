// The local settings file of a workstation: server settings and the suite's
// operators with their cargos.

#include "schema/tabelas.h"

namespace schema {

void tabelasLocal(Registro &r)
{
    r.tabela(Banco::Local, "orgao")
        .col("BDutilizado", SmallInt())
        .col("NomeServidor", VarChar(100))
        .col("CommandTimeout", Int())
        .col("UID_conn", VarChar(50))
        .col("PWD_Conn", VarChar(50))
        .col("Trusted_conn", VarChar(3))
        .col("UID_rpt", VarChar(50))
        .col("PWD_rpt", VarChar(50));

    r.tabela(Banco::Local, "Operador")
        .col("codoperador", Int(), true)
        .col("nome", VarChar(34))
        .col("identificador", VarChar(10), true)
        .col("administrador", Char(1))
        .col("Senha", VarChar(20))
        .col("datacadastral", DateTime())
        .chave({"codoperador"})
        .indice("identificador", {"identificador"});

    r.tabela(Banco::Local, "cargo")
        .col("codcargo", Int(), true)
        .col("nomecargo", VarChar(30))
        .chave({"codcargo"});

    r.tabela(Banco::Local, "operadorcargo")
        .col("codoperador", Int(), true)
        .col("codcargo", Int(), true)
        .chave({"codoperador", "codcargo"});
}

} // namespace schema
