// Customer message queue and notice templates, the integration database of
// an outside collection system, and the PIX identifiers of request slips.

#include "schema/tabelas.h"

namespace schema {

void tabelasMensagens(Registro &r)
{
    // The queue: every column is given by its writers.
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
        .chave({"ControleLogId"})
        .indice("idx_requerimento", {"Num_requerimento", "Data_ref_requerimento"})
        .indice("idx_conteudo", {"MensagemConteudoId"});

    r.tabela(Banco::Contas, "MENSAGEMCONTEUDO")
        .col("MensagemConteudoId", Identity(), true)
        .col("Assunto", VarChar(200), true)
        .col("ConteudoMsg", Text())
        .chave({"MensagemConteudoId"});

    r.tabela(Banco::Requerim, "TIPO_REQUERIMENTOSMSEMAIL")
        .col("Cod_requerimento", Int(), true)
        .col("Tipo", SmallInt(), true)
        .col("Aplicacao", Int(), true)
        .col("Mensagem", Text())
        .chave({"Cod_requerimento", "Tipo", "Aplicacao"});

    // Integration database (named by setting CONTROLE 19).
    r.tabela(Banco::Integracao, "IntegracaoQvnST")
        .col("Cod_ligacao", Int(), true)
        .col("Nome", VarChar(50))
        .col("NumGuia", Float(), true)
        .col("DataVencimento", DateTime())
        .col("ValorConta", Money())
        .col("DataPagto", DateTime())
        .col("ValorPago", Money())
        .col("Situacao", VarChar(1))
        .col("DataTransf", DateTime())
        .chave({"NumGuia"});

    r.tabela(Banco::Integracao, "IntegracaoQvnCP")
        .col("Data", DateTime(), true)
        .col("CodBanco", Int(), true)
        .col("CodTributo", VarChar(30), true)
        .col("Valor", Money())
        .col("Situacao", VarChar(1))
        .col("DataTransf", DateTime())
        .chave({"Data", "CodBanco", "CodTributo"});

    // Static PIX identifiers of a request slip.
    r.tabela(Banco::Requerim, "Espelho_conta")
        .col("TxIDEstatico", VarChar(25))
        .col("InfoAdicPIX", VarChar(50));
}

} // namespace schema
