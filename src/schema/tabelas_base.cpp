// Settings store, audit log, parameter and print-settings rows, lock rows
// and the number counters.

#include "schema/tabelas.h"

namespace schema {

void tabelasBase(Registro &r)
{
    r.tabela(Banco::Contas, "ControleTelas")
        .col("Sistema", VarChar(50), true)
        .col("tela", VarChar(50), true)
        .col("Indice", SmallInt(), true)
        .col("valor", Text())
        .chave({"Sistema", "tela", "Indice"});

    r.tabela(Banco::Contas, "auditoria")
        .col("Cod_Ligacao", Int())
        .col("Operacao", Int())
        .col("AltCad_CampoModif", VarChar(100))
        .col("AltCad_Antigo", Text())
        .col("AltCad_Novo", Text())
        .col("Data_operacao", DateTime())
        .col("Auditoria", Text())
        .col("Valor", Money())
        .col("SujeitoCobr", Char(1))
        .col("Id_operador", VarChar(10))
        .col("Sistema", VarChar(50))
        .col("NomeForm", VarChar(100))
        .indice("operacao", {"Operacao"});

    auto c = r.tabela(Banco::Contas, "Controle");
    c.col("cod_controle", SmallInt(), true).chave({"cod_controle"});
    for (const char *n : {"nome_empresa", "autarquia", "nome_orgao_resp", "Logradouro", "Bairro", "Cidade",
                          "Cep", "Fone", "CGC", "insc", "certidaonegdeb", "e_mail", "tipo_autarquia",
                          "obs_pedidoLig", "Obs_PedidoLig_Conta", "Obs_SujeitoCorte"})
        c.col(n, VarChar(100));
    c.col("UF", VarChar(2));
    for (const char *n : {"BuscaRedeProx", "calcmed_min", "cobra_deslig_fpg", "cobra_deslig_pedido",
                          "contaarraste_pre_imp", "corte_pre_imp", "Cta_pre_imp", "desmembrarTBO",
                          "icms_tipo", "ICMS_excluiRegFech", "imp_cod_barra", "Imp_ContaVrZero",
                          "opc_dco", "opc_fat", "PossuiDividaAtiva", "ProcLeituraMes", "reaviso_pre_imp",
                          "tipo_correc", "tipo_reaviso", "Tipo_Rota_Leit", "AtualizaArq_Febraban",
                          "OS_divide_natureza", "os_form_grande", "SugestaoMapaCad", "OpcAuto_OS"})
        c.col(n, VarChar(1));
    for (const char *n : {"Cod_2via_Conta", "Cod_certidaonegdeb", "Cod_contaarraste", "cod_reaviso",
                          "cod_Religacao", "cod_religacao_apedido", "cod_violacao", "corte_qtdemeses",
                          "Data_Validade_OS", "Diasvenc_ContaResumida", "Layoutconta", "layoutconta_arqtexto",
                          "MesesMedia", "num_ordem_corte", "num_ordem_religacao", "Num_Ult_BDA", "Tabela_lixo",
                          "tipo_coletor", "UtilizaTabAdicional", "dias_venc"})
        c.col(n, SmallInt());
    c.col("TimeOut", Int());
    for (const char *n : {"Data_implant_correc", "Data_implant_JurosMora", "data_implant_sistema", "data_proc",
                          "data_ult_bda", "icms_data_implant", "data_implant_Requerimento", "data_proc_requerimento"})
        c.col(n, DateTime());
    c.col("Data_ult_fech", VarChar(6))
        .col("Data_ult_fech_Requerimento", VarChar(6))
        .col("ICMS_Nomenclatura", VarChar(20))
        .col("ident_empresa", VarChar(4))
        .col("nivel_integ_sist", VarChar(2));

    auto ci = r.tabela(Banco::Contas, "CONTROLEIMPRESSAO");
    ci.col("cod_controleImpressao", SmallInt(), true).chave({"cod_controleImpressao"});
    for (int i = 1; i <= 6; ++i)
        ci.col(QString("Cabec_linha%1").arg(i, 2, 10, QChar('0')), VarChar(100));
    ci.col("Logotipo", Binary());

    for (const char *n : {"ctrl_temporarioreq", "ctrl_temporarioreq2"})
        r.tabela(Banco::Requerim, n).col("BloqReg", SmallInt(), true).chave({"BloqReg"});

    r.tabela(Banco::Requerim, "UltNum_requerimento").col("indice", SmallInt(), true).col("num_requerimento", Int()).chave({"indice"});
    r.tabela(Banco::Requerim, "UltNum_Pedido").col("indice", SmallInt(), true).col("num_pedido", Int()).chave({"indice"});
    r.tabela(Banco::Requerim, "UltNum_Protocolo").col("indice", SmallInt(), true).col("num_protocolo", Int()).chave({"indice"});
    r.tabela(Banco::Requerim, "UltNum_OrdemServico").col("indice", SmallInt(), true).col("num_os", Int()).chave({"indice"});
}

void dadosBase(db::Connection &contas, db::Connection &requerim)
{
    for (const char *t : {"UltNum_requerimento", "UltNum_Pedido", "UltNum_Protocolo", "UltNum_OrdemServico"}) {
        const Tabela *def = registro().busca(t);
        requerim.exec(QString("INSERT INTO %1 (indice, %2) VALUES (1, 0)").arg(t, def->colunas[1].nome));
    }
    contas.exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysKVTContas', 'CONTROLE', 22, ?)",
                {kVersaoAtual});
}

} // namespace schema
