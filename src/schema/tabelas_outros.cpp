// The other databases the system reaches: the local settings file, the
// integration database, the remote work-order database, the file of request
// types built for the web side and the GIS database.
// Names as the upgrade steps spell them; identifiers go unquoted.

#include "schema/tabelas.h"

namespace schema {

namespace {

// Fills the registry with one chain per table: tabela() picks the database and name, col() adds a
// column with its type, and chave() names the key. The third argument of col() is not what makes a
// key, so a new key column has to be listed in chave() as well; operadorcargo, for one, is keyed
// by the pair, letting an operator hold several cargos. orgao and the three Geo tables name no
// key, so nothing declared here keeps their rows distinct. CommandTimeout is the one column with a
// fourth argument, its default of 300, which forces the third to be spelled out as false.
void outrosParte1(Registro &r)
{
    // Types chosen from use.
    r.tabela(Banco::Local, "cargo")
        .col("CodCargo", Int(), true)
        .col("nomecargo", VarChar(30))
        .chave({"CodCargo"});

    // Types chosen from use.
    r.tabela(Banco::Local, "Operador")
        .col("CodOperador", Int(), true)
        .col("Identificador", VarChar(10))
        .col("administrador", Char(1))
        .col("Senha", VarChar(20))
        .col("datacadastral", DateTime())
        .col("nomeoperador", VarChar(50))
        .chave({"CodOperador"});

    // Types chosen from use.
    r.tabela(Banco::Local, "operadorcargo")
        .col("CodOperador", Int(), true)
        .col("CodCargo", Int(), true)
        .chave({"CodOperador", "CodCargo"});

    // Types chosen from use.
    r.tabela(Banco::Local, "orgao")
        .col("BDutilizado", VarChar(10))
        .col("NomeServidor", VarChar(100))
        .col("CommandTimeout", Int(), false, "300")
        .col("UID_conn", VarChar(50))
        .col("PWD_Conn", VarChar(50))
        .col("Trusted_conn", VarChar(3))
        .col("UID_rpt", VarChar(50))
        .col("PWD_rpt", VarChar(50));

    // The key takes all three columns, so one bank may have many rows for the same moment as long
    // as CodTributo differs, and the same CodTributo may come back at another Data. Data is a
    // DateTime, not a plain day: bank 1 with code X at 08:00 and again at 09:00 makes two keys,
    // while a second row at exactly 08:00 clashes with the first. A writer that means one row per
    // day must therefore give Data the same time of day each time. Valor, Situacao and DataTransf
    // stay outside the key, so they can change without the row becoming another one.
    r.tabela(Banco::Integracao, "IntegracaoQvnCP")
        .col("Data", DateTime(), true)
        .col("CodBanco", Int(), true)
        .col("CodTributo", VarChar(30), true)
        .col("Valor", Money())
        .col("Situacao", VarChar(1))
        .col("DataTransf", DateTime())
        .chave({"Data", "CodBanco", "CodTributo"});

    // The guide number alone is the key. Cod_ligacao carries the same true flag as the key columns
    // but is left out of chave(), so guide 1001 can be held once, not once per connection: a row
    // for 1001 under connection 20 clashes with one already there under connection 10. numguia is
    // a Float and so compares as a number: 1001 and 1001.0 are the same key, and leading zeros of
    // a printed number are not kept. The billed value and due date sit beside the paid value and
    // payment date, so 50.00 billed and 51.20 paid can both stand in one row.
    r.tabela(Banco::Integracao, "IntegracaoQvnST")
        .col("numguia", Float(), true)
        .col("Cod_ligacao", Int(), true)
        .col("Nome", VarChar(50))
        .col("dataVencimento", DateTime())
        .col("ValorConta", Money())
        .col("DataPagto", DateTime())
        .col("valorPago", Money())
        .col("Situacao", VarChar(1))
        .col("DataTransf", DateTime())
        .chave({"numguia"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "BAIRRO")
        .col("COD_BAIRRO", Int(), true)
        .col("Bairro", VarChar(30))
        .chave({"COD_BAIRRO"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "CLIENTE")
        .col("COD_CLIENTE", Int(), true)
        .col("NM_CLIENTE", VarChar(100))
        .col("NR_TEL_RESIDENCIAL", VarChar(20))
        .chave({"COD_CLIENTE"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "HIDROMETRO")
        .col("IDENT_LIG", Int(), true)
        .col("NUM_HD", VarChar(20))
        .col("DT_INST", DateTime())
        .chave({"IDENT_LIG"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "LIGACAO")
        .col("IDENT_LIG", Int(), true)
        .col("TIP_LIG", SmallInt())
        .col("NR_PORTA", VarChar(10))
        .col("DT_LIG_ESGOTO", DateTime())
        .col("COD_QUADRA", VarChar(10))
        .col("COD_LOTE", VarChar(10))
        .col("COD_SETOR", VarChar(10))
        .col("Categoria", VarChar(20))
        .col("COD_CLIENTE", Int())
        .col("SIT_LIG", Char(1))
        .col("COD_RUA", Int())
        .col("cod_bairro", Int())
        .col("MAPA_CAD", VarChar(20))
        .col("Grade", VarChar(10))
        .col("consumo_medio", Int())
        .col("NR_CEP", VarChar(9))
        .col("ULT_LEIT_01", Int())
        .col("ULT_LEIT_02", Int())
        .col("ULT_LEIT_03", Int())
        .col("ULT_LEIT_04", Int())
        .col("ULT_LEIT_05", Int())
        .col("ULT_LEIT_06", Int())
        .col("ULT_LEIT_OC_01", SmallInt())
        .col("ULT_LEIT_OC_02", SmallInt())
        .col("ULT_LEIT_OC_03", SmallInt())
        .col("ULT_LEIT_OC_04", SmallInt())
        .col("ULT_LEIT_OC_05", SmallInt())
        .col("ULT_LEIT_OC_06", SmallInt())
        .col("ULT_LEIT_DT_01", DateTime())
        .col("ULT_LEIT_DT_02", DateTime())
        .col("ULT_LEIT_DT_03", DateTime())
        .col("ULT_LEIT_DT_04", DateTime())
        .col("ULT_LEIT_DT_05", DateTime())
        .col("ULT_LEIT_DT_06", DateTime())
        .col("ULT_LEIT_CONS_01", Int())
        .col("ULT_LEIT_CONS_02", Int())
        .col("ULT_LEIT_CONS_03", Int())
        .col("ULT_LEIT_CONS_04", Int())
        .col("ULT_LEIT_CONS_05", Int())
        .col("ULT_LEIT_CONS_06", Int())
        .chave({"IDENT_LIG"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "ORDEM_SERVICO")
        .col("Cod_requerimento", VarChar(20), true)
        .col("rua_dimens_comp1", Money())
        .col("rua_dimens_larg1", Money())
        .col("rua_dimens_comp2", Money())
        .col("rua_dimens_larg2", Money())
        .col("rua_dimens_comp3", Money())
        .col("rua_dimens_larg3", Money())
        .col("rua_dimens_comp4", Money())
        .col("rua_dimens_larg4", Money())
        .col("cal_dimens_comp1", Money())
        .col("cal_dimens_larg1", Money())
        .col("cal_dimens_comp2", Money())
        .col("cal_dimens_larg2", Money())
        .col("cal_dimens_comp3", Money())
        .col("cal_dimens_larg3", Money())
        .col("cal_dimens_comp4", Money())
        .col("cal_dimens_larg4", Money())
        .col("exec_rd_agua_lado", VarChar(20))
        .col("exec_rd_agua_local", VarChar(30))
        .col("exec_rd_agua_dist", VarChar(20))
        .col("exec_rd_agua_profund", VarChar(20))
        .col("exec_rd_agua_diam", VarChar(20))
        .col("exec_rd_agua_material", VarChar(30))
        .col("exec_rm_agua_lado", VarChar(20))
        .col("exec_rm_agua_local", VarChar(30))
        .col("exec_rm_agua_dist", VarChar(20))
        .col("exec_rm_agua_profund", VarChar(20))
        .col("exec_rm_agua_diam", VarChar(20))
        .col("exec_rm_agua_material", VarChar(30))
        .col("exec_rd_esg_lado", VarChar(20))
        .col("exec_rd_esg_local", VarChar(30))
        .col("exec_rd_esg_dist", VarChar(20))
        .col("exec_rd_esg_profund", VarChar(20))
        .col("exec_rd_esg_diam", VarChar(20))
        .col("exec_rd_esg_material", VarChar(30))
        .col("exec_rm_esg_lado", VarChar(20))
        .col("exec_rm_esg_local", VarChar(30))
        .col("exec_rm_esg_dist", VarChar(20))
        .col("exec_rm_esg_profund", VarChar(20))
        .col("exec_rm_esg_diam", VarChar(20))
        .col("exec_rm_esg_material", VarChar(30))
        .col("dt_exportacao", DateTime())
        .col("dt_conclusao", DateTime())
        .col("dt_leitura_velq", DateTime())
        .col("Dt_execucao", DateTime())
        .col("NUM_HD", VarChar(20))
        .col("leitura", Int())
        .col("duracao", VarChar(10))
        .col("Observacao_os", Text())
        .col("Rua_tipo_piso", VarChar(25))
        .col("cal_tipo_piso", VarChar(25))
        .col("ind_vazamento", SmallInt())
        .col("ind_local_vazamento_esgoto", SmallInt())
        .col("diametro_ligacao", VarChar(20))
        .col("Material_ligacao", VarChar(30))
        .col("ind_caixa_esgoto", SmallInt())
        .col("ind_cob_desentup", SmallInt())
        .col("Cod_os", Int())
        .col("Servico", SmallInt())
        .col("nome_requerente", VarChar(50))
        .col("Tel_requerente", VarChar(20))
        .col("Rua_requerente", VarChar(100))
        .col("Nr_porta_requerente", VarChar(10))
        .col("Bairro_requerente", VarChar(30))
        .col("Complemento_requerente", VarChar(100))
        .col("Ident_lig", Int())
        .col("Nome_atendente", VarChar(50))
        .col("Dt_requerimento", DateTime())
        .col("Ind_requerimento_revelia", SmallInt())
        .col("Dt_emissao_os", DateTime())
        .col("Obs_reclamacao", VarChar(300))
        .col("Dt_Cancelamento_VELQ", VarChar(10))
        .col("rede_agua_lado", VarChar(20))
        .col("Rede_agua_local", VarChar(50))
        .col("Rede_agua_dist", Money())
        .col("Rede_agua_profund", Money())
        .col("Rede_agua_diam", Money())
        .col("Rede_agua_material", VarChar(50))
        .col("Ramal_agua_lado", VarChar(20))
        .col("Ramal_agua_local", VarChar(20))
        .col("Ramal_agua_dist", Money())
        .col("Ramal_agua_profund", Money())
        .col("Ramal_agua_diam", Money())
        .col("Ramal_agua_material", VarChar(50))
        .col("rede_esgoto_lado", VarChar(20))
        .col("Rede_esgoto_local", VarChar(50))
        .col("Rede_esgoto_dist", Money())
        .col("Rede_esgoto_profund", Money())
        .col("Rede_esgoto_diam", Money())
        .col("Rede_esgoto_material", VarChar(50))
        .col("Ramal_esgoto_lado", VarChar(20))
        .col("Ramal_esgoto_local", VarChar(20))
        .col("Ramal_esgoto_dist", Money())
        .col("Ramal_esgoto_profund", Money())
        .col("Ramal_esgoto_diam", Money())
        .col("Ramal_esgoto_material", VarChar(50))
        .chave({"Cod_requerimento"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "RUA")
        .col("COD_RUA", Int(), true)
        .col("rua", VarChar(60))
        .chave({"COD_RUA"});

    // Types chosen from use.
    r.tabela(Banco::Remoto, "SERVICO")
        .col("SERVICO", SmallInt(), true)
        .col("COD_GRUPO", Int())
        .col("Descricao", VarChar(100))
        .col("valor", Money())
        .chave({"SERVICO"});

    // Types chosen from use.
    r.tabela(Banco::Web, "REQ_DISPONIVEL")
        .col("cod_requerimento", SmallInt(), true)
        .col("cod_TipoLigacao", SmallInt(), true)
        .col("DescricaoReq", VarChar(50))
        .col("Tipo", SmallInt())
        .col("Grupo", SmallInt())
        .col("SubGrupo", SmallInt())
        .col("ObsReq", Text())
        .col("Valor_Req", Money())
        .chave({"cod_requerimento", "cod_TipoLigacao"});

    // Types chosen from use.
    r.tabela(Banco::Geo, "Points7")
        .col("OBJECT_ID", Int())
        .col("X", Float())
        .col("Y", Float());

    // Types chosen from use.
    r.tabela(Banco::Geo, "RAMAIS_AGUA_LIGACAO")
        .col("NRO_LIGACAO", VarChar(20))
        .col("OBJECT_ID_", Int());

    // Types chosen from use.
    r.tabela(Banco::Geo, "ZUKA_V_LIG_COMERCIAL")
        .col("NRO_LIGACAO_SEM_DV", Int())
        .col("NRO_LIGACAO", VarChar(20));
}

} // namespace

// Runs as one entry of areasDeTabelas(), which is why it must keep the AreaTabelas signature: a
// Registro and no connection. It only declares; no database is opened or written here. Its tables
// belong to the Local, Integracao, Remoto, Web and Geo databases, and the Local ones have to stay
// here because tabelasLocal() adds nothing. dadosBase() and indicesBusca() work on Contas and
// Requerim alone, so a counter, lock row or search index meant for one of these five would not be
// made by those two functions even if its table were declared here.
void tabelasOutros(Registro &r)
{
    // The helper lives in the unnamed namespace, so no other source file can call it and this call
    // is what brings its declarations into the registry; without it the area would still run but
    // add no table. A further helper split off from it would need its own call here. The order of
    // such calls would not matter for the present tables, since each is declared whole in a single
    // chain and none refers to another.
    outrosParte1(r);
}

} // namespace schema
