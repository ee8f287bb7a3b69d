// The checks of the accounts database's upgrade blocks. Names and messages
// as the checks always wrote them, typos included.
#include "upgrade/verificacao.h"

namespace upgrade {

using namespace monta;

namespace {

// 2.9.10 to 2.9.17.
QVector<Verificacao> contas2910()
{
    // Version 2916 asks for these two columns in both TEMPORARIO_CONTA and TEMPORARIO_REAVISO. It
    // uses colunas, so the columns only have to exist and no warning is given when they hold no
    // values.
    const QStringList mensagemDesconto{"MENSAGEMDESCONTO_01", "MENSAGEMDESCONTO_02"};
    // How the tests are split into groups decides what reaches the log. In 2910 CEDENTE and
    // DADOSADICIONAISUSUARIO09 are separate groups, so a missing CEDENTE is logged alone and
    // nothing after it is tested. The five DT_CREDITO columns share a group, so each missing one
    // gets its own line. Merging or splitting groups therefore changes the log, even though the
    // tests stay the same.
    return {
        {2910,
         {tabelas({"CEDENTE"}), tabelas({"DADOSADICIONAISUSUARIO09"}),
          grupo({valores("ESPELHO_CONTA", "DT_CREDITO"), valores("CAPA_LOTE", "DT_CREDITO"), valores("CONTAARRASTE", "DT_CREDITO"),
                 valores("BAIXACONTA_PROBL", "DT_CREDITO"), valores("DA_ESPELHO_CONTA", "DT_CREDITO")}),
          grupo({tamanhoPrefixo("USUARIO", "LEITURA", 19)}),
          comValores("BANCO", {"MASCARACODLIGDCO", "PREENCHEZEROSCONTACORRENTE"}), tabelas({"TIPOHIDROMETRO"}),
          comValores("ESPELHO_CONTA", {"CONTAANTECIPADA"}), comValores("CONTROLEIMPRESSAO", {"CABEC_TIPO"})}},
        {2911, {comValores("NUMGUIA_CONVERSAO", {"TIPO", "INDICE"})}},
        {2913, {tabelas({"TEMPADVANCED"})}},
        {2914,
         {grupo({valores("DA_LIVRO", "LIVROANO"), valores("DA_DIVIDAATIVA", "INSCRICAO_LIVROANO")}), tabelas({"CONTROLEPARC"}),
          grupo({tamanho("NUMGUIA_CONVERSAO", "NUM_GUIAANTIGO", 30)})}},
        {2915, {comValores("TIPO_COBRANCA", {"TIPODESCONTO"}), tabelas({"DADOSADICIONAISUSUARIO10"})}},
        {2916,
         {tabelas({"CONTAS_BANCOPROBLDCO"}), comValores("SERVICO_AUX", {"SERVICOAGREGADOCONTA"}),
          colunas("TEMPORARIO_CONTA", mensagemDesconto), colunas("TEMPORARIO_REAVISO", mensagemDesconto),
          comValores("DA_DIVIDAATIVA", {"NUM_NEGOCIACAO"}), tabelas({"LAYOUTCOLETORPERSONALIZADO"}), tabelas({"RESTITUICAO"})}},
        {2917,
         {tabelas({"SERVICO_CONTAB"}), comValores("ESPELHO_CONTA", {"TERMOQUITACAO"}), tabelas({"ESPELHO_CONTATQ"}),
          tabelas({"BANCO_REPASSE"})}},
    };
}

// 2.9.25 to 3.5.13.
QVector<Verificacao> contas2925()
{
    // Version 2925 asks for these four columns in TEMPORARIO_CONTA and again in
    // TEMPORARIO_REAVISO, as two groups: a column missing from the first table keeps the second
    // from being tested.
    const QStringList endereco{"END_CORR_PERS_01", "END_CORR_PERS_02", "END_CORR_PERS_MUNICIPIO_01", "END_CORR_PERS_MUNICIPIO_02"};
    // Ten names, VALOR16 to VALOR25. Version 2935 joins the tests for TEMPORARIO and TEMPORARIO2
    // into one group of twenty, so gaps in both tables are logged in the same run.
    const QStringList valores16a25 = serie("VALOR", 16, 25);
    // Length tests stay in groups of their own because the group's first test picks the routine.
    // In 2925 a wrong ESTORNO.MOTIVO ends that group, so INCLUSAO.MOTIVO is not reported until the
    // first is right. The lengths must match exactly: DATA_REF in 3506 has to be declared with 6,
    // and 7 would fail as well. In 2940 the prefix LINHA covers every column of TEMPORARIO_REAVISO
    // that begins with it, and the first one not declared with 25 is the one logged.
    return {
        {2925,
         {tabelas({"DADOSADICIONAISUSUARIO11"}), colunas("TEMPORARIO_CONTA", endereco), colunas("TEMPORARIO_REAVISO", endereco),
          tabelas({"CONTASPAGAS"}),
          grupo({valores("ESPELHO_CONTA", "GUIACODBARRAS"), valores("CONTAARRASTE", "GUIACODBARRAS"),
                 valores("DA_ESPELHO_CONTA", "GUIACODBARRAS")}),
          tabelas({"MOTIVO"}), grupo({tamanho("ESTORNO", "MOTIVO", 40), tamanho("INCLUSAO", "MOTIVO", 40)}),
          comValores("BANCO", {"DIA_REPASSEDCO"})}},
        {2930, {grupo({valores("DA_PARCELA", "COD_SERVICOCC"), valores("DA_ESPELHO_CONTA", "TIPO_NEGOCIACAO")})}},
        {2931, {tabelas({"CONTASBANCO_VRPAGO"}), comValores("BANCO", {"CODREDUZIDO", "VRTARIFA"})}},
        {2935,
         {tabelas({"DA_CERTIDAO"}), tabelas({"ULTNUM_CDA"}), comValores("DA_DIVIDAATIVA", {"NUM_CDA", "DV_CDA"}),
          comValores("RESERVATORIOLCMENSAL", {"AMOSTRAS"}),
          grupo(colunas("TEMPORARIO", valores16a25).testes + colunas("TEMPORARIO2", valores16a25).testes)}},
        // UPPER(name) LIKE 'Linha%' under a case-insensitive collation: names beginning LINHA in any case.
        {2940, {grupo({tamanhoPrefixo("TEMPORARIO_REAVISO", "LINHA", 25)}), comValores("CEDENTE", {"CONTA", "DV_CONTA", "ESPECIE_DOC"})}},
        {3000, {tabelas({"TEMPORARIO3", "TEMPORARIO4"})}},
        {3100,
         {comValores("DA_DIVIDAATIVA", {"DOC_RG_NOTIF", "DOC_CIC_NOTIF", "DOC_CNPJ_NOTIF", "TIPOUSUARIO_NOTIF"}),
          tabelas({"DADOSADICIONAISUSUARIO12"}), comValores("CONTROLEPARC", {"PARCELAFINAL"})}},
        {3200, {tabelas({"ANEXOFAIXA"})}},
        {3300, {comValores("DA_DIVIDAATIVA", {"NUMARQ_FORUM", "NUMPROTOCOLO"})}},
        {3301, {comValores("CONTAARRASTE", {"NATUREZA"}), comValores("CONTAARRASTE_GUIAS", {"TIPO_REG", "COD_SERVICO", "VALOR"})}},
        {3400, {comValores("USUARIO", {"CODLIGANTERIOR", "CADSETOR", "CADQUADRA", "CADSUBQUADRA", "CADLOTE", "CADSUBLOTE"})}},
        {3401,
         {grupo({valores("DA_ESTORNO", "MOTIVO"), valores("DA_ESTORNO", "ID_OPERADOR"), valores("DA_INCLUSAO", "MOTIVO"),
                 valores("DA_INCLUSAO", "ID_OPERADOR")})}},
        {3500, {tabelas({"DADOSADICIONAISUSUARIO13"}), comValores("ROTA_LEITURA", {"REGLIDOSCOLETOR", "CTIMPRESSACOLETOR"})}},
        {3501, {tabelas({"DADOSADICIONAISUSUARIO14"})}},
        {3502,
         {tabelas({"TEMPORARIO5", "TEMPORARIO6"}),
          comValores("CONTAARRASTE", {"DT_NOTIFICACAO", "TIPOUSUARIO_NOTIF", "NOME_NOTIF", "DOC_RG_NOTIF", "DOC_CIC_NOTIF",
                                      "DOC_CNPJ_NOTIF"})}},
        {3504,
         {comValores("CONVENIO", {"CLAUSULASQL_VERIFCADASTRO", "CLAUSULASQL_CADASTRO", "CLAUSULASQL_VERIFCANCELAMENTO"}),
          tabelas({"INSTRUCAO_SQL"})}},
        {3506, {grupo({tamanho("CONTAS_BANCO", "DATA_REF", 6), tamanho("CONTAS_BANCODCO", "DATA_REF", 6)})}},
        {3511, {comValores("PARCELAMENTO", {"DATA_REF_CONTAINC", "DT_VENC_CONTAINC", "DT_PRORROG_CONTAINC"})}},
        {3513,
         {colunas("TEMPORARIO_CONTA",
                  {"NUM_GUIA_01", "NUM_GUIA_02", "DT_VENCIMENTO_01", "DT_VENCIMENTO_02", "VR_CONTA_01", "VR_CONTA_02"})}},
    };
}

// 4.0.00.
QVector<Verificacao> contas4000()
{
    // Version 4000 wants MEMO06 and MEMO07 in each of these six tables.
    const QStringList temporarios{"TEMPORARIO", "TEMPORARIO2", "TEMPORARIO3", "TEMPORARIO4", "TEMPORARIO5", "TEMPORARIO6"};
    Grupo memos;
    // The memo loop is the outer one, so the twelve tests, and with them the log lines, run
    // through MEMO06 in all six tables before MEMO07 begins. As one group they take a single
    // query, and every missing column is logged, not just the first.
    for (const char *memo : {"MEMO06", "MEMO07"})
        for (const QString &t : temporarios)
            memos.testes << monta::coluna(t, memo);
    // The last test gives the column two names. If LEITURAVALORZERO is missing, the failing line
    // uses that name; if it exists without values, the warning says LEIUTRAVALORZERO, the spelling
    // passed as nomeValores. Only the first name reaches the SQL, so the second can differ without
    // affecting the query. The memo group sits between the tables DADOSADICIONAISUSUARIO15 and
    // RELATORIOS, and runs only when nothing before it has failed.
    return {
        {4000,
         {comValores("USUARIO", {"TELEFONE_COMERCIAL", "TELEFONE_CELULAR", "EMAIL", "TELEFONE_PROP", "TELEFONE_COMERCIAL_PROP",
                                 "TELEFONE_CELULAR_PROP", "EMAIL_PROP", "DOC_RG_PROP", "DOC_CIC_PROP", "DOC_CNPJ_PROP"}),
          comValores("DA_CONTROLE", {"PARCELAMENTO_CABECJUD", "PARCELAMENTO_TEXTOJUD", "PARCELAMENTO_RESP1JUD",
                                     "PARCELAMENTO_RESP2JUD"}),
          comValores("DADOSADICIONAISUSUARIO08", {"NUM_REQUERIMENTO", "DATA_REF_REQUERIMENTO", "COD_BANCO", "COD_AGENCIA",
                                                  "TIPOOPERACAO", "DTVENC_ENVIO", "DT_INCLUSAODCO", "SITUACAO",
                                                  "MOTIVO_CANCELADCO"}),
          tabelas({"DADOSADICIONAISUSUARIO15"}), memos, tabelas({"RELATORIOS"}),
          comValores("ESPELHO_CONTATQ", {"DESCRICAO", "DT_EMISSAO"}),
          colunas("TEMPORARIO_REAVISO", {"MEMO01_01", "MEMO02_01", "MEMO03_01", "MEMO01_02", "MEMO02_02", "MEMO03_02",
                                         "DATAEMISSAO01_01", "DATAEMISSAO01_02"}),
          comValores("LEITURA_E_OUTROS", {"LEITURA_ORIG"}),
          tabelas({"HIDROMETRO", "FABRICANTEHD", "FORNECEDORHD", "NOTAFISCALHD"}),
          grupo({valores("ESPELHO_CONTA", "CTRLREPARCELAMENTO"), valores("DA_DIVIDAATIVA", "CTRLRENEGOCIACOES")}),
          comValores("BANCO", {"MASCARA_CONTACORRENTE"}), comValores("MOTIVO", {"TIPO"}),
          grupo({valores("OCORRENCIAS", "LEITURAVALORZERO", "LEIUTRAVALORZERO")})}},
    };
}

// 4.0.01 to 4.0.11.
QVector<Verificacao> contas4001()
{
    // The tables that must have CAMPO12 from version 4007 on.
    const QStringList temporarios{"TEMPORARIO", "TEMPORARIO2", "TEMPORARIO3", "TEMPORARIO4", "TEMPORARIO5", "TEMPORARIO6"};
    // Six existence tests in one group, placed last in 4007. A failing finding in an earlier group
    // there, such as a DESCRICAOPROBL of another type, keeps them from running; columns that
    // merely hold no values do not, as those are warnings.
    Grupo campo12;
    for (const QString &t : temporarios)
        campo12.testes << monta::coluna(t, "CAMPO12");
    // In 4010 and 4011 the gated group comes right after the RECAD_DADOS group, so a column
    // missing there does not keep it from running. In 4010 a missing ENVIACOLETOR does: the
    // ungated RECAD_DADOS group is then refused and the loop ends before the gate is read. With
    // CONTROLE 152 not "S", the columns of DADOSADICIONAISUSUARIO are not looked at. In 4002 the
    // finding is the reverse of the usual one: HIDROMETRO fails when SITUACAO is still there.
    return {
        {4001,
         {comValores("DA_DIVIDAATIVA", {"OBS_NOTIF"}), comValores("CONTAARRASTE", {"OBS_NOTIF"}),
          tabelas({"NOTAS_USUARIO", "NOTAS_ASSUNTO", "LEITURAS"}), comValores("TAXA_REF", {"MENSAGEMREF"}),
          comValores("TEMPORARIO_CONTA", {"COD_LEITURISTA_01", "COD_LEITURISTA_02", "DT_PROXIMALEITURA_01", "DT_PROXIMALEITURA_02",
                                          "DT_ENTREGACONTA_01", "DT_ENTREGACONTA_02"}),
          tabelas({"TIPO_CORTE"}), comValores("LEITURA_E_OUTROS", {"CONS_REAL_MODIF"}),
          colunas("TEMPORARIO_CONTA",
                  serie("DESCRICAO_VALOR", 9, 15, 2, "_01") + serie("DESCRICAO_VALOR", 9, 15, 2, "_02")),
          comValores("BAIXACONTA_PROBL", {"SITUACAO_RESTITUICAO"}), comValores("COLETOR", {"COMANDO_ENVIAR", "COMANDO_RECEBER"}),
          comValores("ESPELHO_CONTA", {"DESCRROTAENTREGA"}), comValores("DADOSADICIONAISUSUARIO08", {"IDENTIFICADORCLIENTE_SISANT"})}},
        {4002,
         {tabelas({"LAYOUTBDAPERSONALIZADO"}), comValores("FABRICANTEHD", {"GARANTIA"}), tabelas({"HIDROMETRO_MOVIMENTACAO"}),
          grupo({removida("HIDROMETRO", "SITUACAO", QString::fromUtf8("SITUAÇÃO AINDA EXISTE NA TABELA"))}),
          comValores("SERVICO_AUX", {"COMPLEMENTO", "CATEGORIA"}), comValores("DADOSADICIONAISUSUARIO03", {"DATA_REF"})}},
        {4004, {comValores("DADOSADICIONAISUSUARIOLAYOUT", {"EDITAVEL"})}},
        {4007,
         {tabelas({"RECAD_FISCAL", "RECAD_CONTROLE", "RECAD_ROTA", "RECAD_DADOS", "RECAD_DADOS_PROBL"}),
          comValores("NOTAS_USUARIO", {"DTVALIDADE_NOTA"}), tabelas({"DADOSADICIONAISUSUARIO16"}),
          grupo({tipo("LEITURA_PROBL", "DESCRICAOPROBL", schema::Text(),
                      QString::fromUtf8("CAMPO DESCRICAOPROBL NÃO DO TIPO QUE FOI CONVERTIDO(TEXT)"), false)}),
          grupo({valores("LEITURISTAS", "SITUACAO"), valores("COLETOR", "COLETOROS")}), campo12}},
        {4008, {tabelas({"FATURAMENTO_ACUMULADO"})}},
        {4009,
         {comValores("DA_CONTROLE", {"NOTIF_RESP2", "CERTIDAO_RESP2", "CERTIDAOTRIBUT_RESP2", "COBRJUDICIAL_RESP2",
                                     "EXECFISCAL_RESP2"})}},
        // The blocks add the gated columns only under the same setting.
        {4010,
         {comValores("DADOSADICIONAISUSUARIOLAYOUT", {"ENVIACOLETOR"}),
          comValores("RECAD_DADOS", {"NOME_PROPRIETARIO", "TIPO_REGISTRO"}),
          grupo(comValores("DADOSADICIONAISUSUARIO", {"TIPO_REGISTRO"}).testes, Portao::Controle152)}},
        {4011,
         {comValores("RECAD_DADOS", {"NOME_USUARIO", "BAIRRO", "TIPO_FONTE_PROPRIA"}),
          grupo(comValores("DADOSADICIONAISUSUARIO", {"TIPO_FONTE_PROPRIA"}).testes, Portao::Controle152)}},
    };
}

// 4.2.01 to 6.0.00.
QVector<Verificacao> contas4201()
{
    // Six tests for version 5002: NUM_GUIA, TIPO_GUIA and INDICE_GUIA in DUPLICIDADE, then in
    // DUPLICIDADEDEV. The tables themselves are tested in 4202. Should one be missing here, its
    // columns are counted as 0 and three lines are logged for it, without an error, since the
    // value test is skipped for a column that does not exist.
    QVector<TesteValidacao> duplicidades;
    for (const char *t : {"DUPLICIDADE", "DUPLICIDADEDEV"})
        for (const char *c : {"NUM_GUIA", "TIPO_GUIA", "INDICE_GUIA"})
            duplicidades << valores(t, c);
    // In 5003 the minimum-length test stands alone in its group, because only the first test of
    // such a group is read. It covers LEITURA1 to LEITURA14 of USUARIO by naming them in the SQL,
    // so all fourteen must exist or the query is refused and the check ends in an error. The
    // CONS_MEDIO type test after it is a warning: a wrong type is logged and the block still
    // passes. Version 6000 has an entry without groups, which runs no query and finds nothing.
    return {
        {4201, {grupo({valores("NOTAS_USUARIO", "TIPO"), valores("NOTAS_ASSUNTO", "TIPO")}), tabelas({"LEITURASLOG"})}},
        {4202, {tabelas({"DUPLICIDADE", "DUPLICIDADEDEV"})}},
        {5000,
         {comValores("RELATORIOS", {"TIPOCORRESP", "ASSUNTO"}),
          tabelas({"MENSAGEMLOG", "MENSAGEMCONTEUDO", "MENSAGEMLOGPROBL", "MENSAGEMLOG_CTRL_PROBL"}),
          grupo({tamanho("USUARIO", "EMAIL", 256), tamanho("USUARIO", "EMAIL_PROP", 256)}),
          comValores("LEITURAS", {"LATITUDE", "LONGITUDE"})}},
        {5001,
         {tabelas({"DA_CADAPRESENTANTE_PROTESTO", "DA_CERTIDAO_PROTESTO", "DA_CERTIDAO_PROTESTO_OBS",
                   "DA_PROTESTO_OCORRENCIAIRREGULARIDADES"}),
          comValores("OCORRENCIAS", {"IMPCOMUNICADOOCORR", "IMPCONTAWEB"}),
          comValores("CEDENTE", {"ALTERA_VALIDADE", "QTE_DIAS_VALIDADE"})}},
        {5002,
         {grupo(duplicidades),
          comValores("TEMPADVANCED", {"TELEFONE01", "TELEFONE02", "CODIGORUA", "CODIGOBAIRRO", "DOCCONSUMIDOR", "SUBQUADRANTE",
                                      "UNIDADE"}),
          tabelas({"DADOSADICIONAISUSUARIO06B"})}},
        {5003,
         {comValores("CONTAARRASTE", {"VR_INICIAL_GUIA"}),
          grupo({comprimento("USUARIO", serie("LEITURA", 1, 14), 19,
                             QString::fromUtf8("DADOS DOS CAMPOS 'LEITURAX' ESTÃO COM QTE DE CARACTERES MENORES QUE 19"))}),
          // SQLite declares every integer INTEGER: there a smallint cannot be told from an int.
          grupo({tipo("ESPELHO_CONTA", "CONS_MEDIO", schema::Int(),
                      QString::fromUtf8("TIPO DE CAMPO NÃO ALTERADO (DE SMALLINT PARA INT)"), true)})}},
        {5004,
         {comValores("ROTA_LEITURA", {"TELEMETRIA"}), tabelas({"LEITURA_TEMP"}), comValores("USUARIO", {"TELEMETRIA"}),
          tabelas({"FATURAMENTO_LIXO07"})}},
        {5005,
         {grupo({valores("OCORRENCIAS", "OCORRENCIAAUX"), valores("LEITURA_E_OUTROS", "OCORRENCIA_AUX"),
                 valores("FATURAMENTO", "OCORRENCIA_AUX"), valores("LEITURAS", "OCORRENCIA_AUX"),
                 valores("LEITURA_PROBL", "OCORRENCIA_AUX")})}},
        {5006,
         {tabelas({"ESPELHO_CONTA_RESTRICAO", "ESPELHO_CONTA_RESTRICAOGUIAS", "CADSECRETARIAS", "USUARIO_SECRETARIAS",
                   "FATURAMENTO_ANTECIPADO", "VAND_CARGO", "VAND_CARGOACESSO", "VAND_CONTROLE", "VAND_CUSTODIA_ACESSO",
                   "VAND_GRUPO", "VAND_MENSAGEM", "VAND_OPERADOR", "VAND_OPERADORCARGO", "VAND_ORGAO",
                   "DADOSADICIONAISUSUARIO06C"})}},
        {6000, {}},
    };
}

// Joins the parts in ascending version order, with each version present once. A new version
// belongs in the part whose range covers it, or at the end of the last part.
QVector<Verificacao> montaVerificacoesContas()
{
    return contas2910() + contas2925() + contas4000() + contas4001() + contas4201();
}

} // namespace

const QVector<Verificacao> &verificacoesContas()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing. C++ guarantees that the initialisation of a local static
    // runs once, even if two threads arrive together. The list is const: a caller that wants to
    // alter a check has to copy it.
    static const QVector<Verificacao> v = montaVerificacoesContas();
    return v;
}

} // namespace upgrade
