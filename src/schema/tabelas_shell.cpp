// Tables the start-up and the main menu read.

#include "schema/tabelas.h"

namespace schema {

void tabelasShell(Registro &r)
{
    // Payment batches of the accounts side; the status bar shows the last one applied.
    r.tabela(Banco::Contas, "capa_lote")
        .col("dt_pagto", DateTime(), true)
        .col("dt_credito", DateTime(), true)
        .col("cod_banco", Int(), true)
        .col("cod_agencia", Int(), true)
        .col("lote", Int(), true)
        .col("Qtde_guia", Int())
        .col("Valor_lote", Money())
        .col("situacao", SmallInt())
        .chave({"dt_pagto", "dt_credito", "cod_banco", "cod_agencia", "lote"});

    // Queue of messages to customers; the status bar counts what waits.
    r.tabela(Banco::Contas, "MensagemLog")
        .col("ControleLogId", Identity(), true)
        .col("Cod_ligacao", Int(), true)
        .col("Data_proc", VarChar(6), true)
        .col("Num_requerimento", Int(), true)
        .col("Data_ref_requerimento", VarChar(6), true)
        .col("DataHoraEnvio", DateTime(), true)
        .col("Celular", VarChar(14), true)
        .col("Email", VarChar(50), true)
        .col("TipoMensagem", SmallInt(), true)
        .col("TipoLigacao", SmallInt(), true)
        .col("MensagemConteudoId", Int(), true)
        .col("Situacao", SmallInt(), true)
        .col("TipoDestinatario", SmallInt(), true)
        .chave({"ControleLogId"});

    r.tabela(Banco::Contas, "Municipio")
        .col("cod_municipio", SmallInt(), true)
        .col("nome_municipio", VarChar(20))
        .col("uf", VarChar(2))
        .chave({"cod_municipio"});

    r.tabela(Banco::Contas, "Municipio_operador")
        .col("Cod_municipio", Int(), true)
        .col("Cod_operador", Int(), true)
        .col("Nome_operador", VarChar(34), true)
        .col("Identificador", VarChar(10), true)
        .chave({"Cod_municipio", "Cod_operador"});

    // Request types, as the connection-request menu and the web entry read them.
    r.tabela(Banco::Requerim, "Tipo_Requerimento")
        .col("Cod_requerimento", Int(), true)
        .col("Descricao", VarChar(100))
        .col("tipo", SmallInt())
        .col("situacao", Char(1))
        .col("emite_protocolo", Char(1))
        .col("emite_orcamento", Char(1))
        .col("emite_requerimento", Char(1))
        .col("emite_Conta", Char(1))
        .col("emite_os", Char(1))
        .col("emite_vistoria", VarChar(5))
        .col("Informa_Contas_e_Consumo", Char(1))
        .col("UsoObrigDocRequerido", VarChar(6))
        .col("UsoObrigCodLig", Char(1))
        .col("TipoCobrPadrao", SmallInt())
        .col("TempoExecucao", VarChar(4))
        .col("DisponivelInternet", Char(1))
        .chave({"Cod_requerimento"});
}

} // namespace schema
