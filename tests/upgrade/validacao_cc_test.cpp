// The accounts database's checks, one row per edge case.
#include "validacao_apoio.h"

using namespace upgrade;
using rqtest::CasoValidacao;
using rqtest::ValidacaoTeste;

namespace {

// These texts begin with a blank because a column name is joined in front of them. They stand
// above the case tables because those tables are built from them during static initialization,
// which follows the order of declaration within one source file.
const QString kNaoExisteCc = QString::fromUtf8(" NÃO EXISTE NA TABELA");
const QString kSemValorCc = QString::fromUtf8(" NÃO CONTÊM VALOR DEFAULT");
const QString kTabelaCc = QString::fromUtf8("TABELA NÃO EXISTE");

// The number is the width the check wants, not the one it found: LEITURA3 narrowed to 17 still
// gives "TAMANHO DO CAMPO LEITURA3 NÃO É O CONVERTIDO(19)".
QString tamanhoCc(const QString &coluna, int n)
{
    return "TAMANHO DO CAMPO " + coluna + QString::fromUtf8(" NÃO É O CONVERTIDO(%1)").arg(n);
}

// For each row confere() fills the tables the check reads, applies the damage, runs the check and
// compares the whole log, order included. A damage with no line among the expected ones therefore
// shows that the check ended before reaching it, or that it tolerates that state. Many rows do a
// second damage for just this purpose.
const CasoValidacao kCasosCc2910[] = {
    {"Cc2910MissingCedenteStopsTheLaterGroups", 0, 2910,
     [](ValidacaoTeste &t) {
         t.removeTabela(0, "CEDENTE");
         // Belongs to a later group, so its absence must stay unlogged once CEDENTE has failed.
         t.removeTabela(0, "DADOSADICIONAISUSUARIO09");
     },
     {{"CEDENTE", kTabelaCc}}, false, {}},
    {"Cc2910TwoCreditDatesMissingInOrder", 0, 2910,
     [](ValidacaoTeste &t) {
         // Removed in the opposite order to the expected lines, which shows that the log follows
         // the check's own order. Both dates belong to one group, so both are reported, while the
         // narrowed LEITURA1 comes later and is not.
         t.removeColuna(0, "DA_ESPELHO_CONTA", "DT_CREDITO");
         t.removeColuna(0, "CAPA_LOTE", "DT_CREDITO");
         t.mudaTipo(0, "USUARIO", "LEITURA1", schema::VarChar(17));
     },
     {{"CAPA_LOTE", "DT_CREDITO" + kNaoExisteCc}, {"DA_ESPELHO_CONTA", "DT_CREDITO" + kNaoExisteCc}}, false, {}},
    {"Cc2910TwoReadingsNarrowedGiveOneSizeLine", 0, 2910,
     [](ValidacaoTeste &t) {
         // Two columns are too narrow but only one line is expected, and it names LEITURA3
         // although LEITURA5 was changed first.
         t.mudaTipo(0, "USUARIO", "LEITURA5", schema::VarChar(17));
         t.mudaTipo(0, "USUARIO", "LEITURA3", schema::VarChar(17));
     },
     {{"USUARIO", tamanhoCc("LEITURA3", 19)}}, false, {}},
    {"Cc2911BothColumnsMissingTipoFirst", 0, 2911, [](ValidacaoTeste &t) { t.removeTabela(0, "NUMGUIA_CONVERSAO"); },
     {{"NUMGUIA_CONVERSAO", "TIPO" + kNaoExisteCc}, {"NUMGUIA_CONVERSAO", "INDICE" + kNaoExisteCc}}, false, {}},
    {"Cc2914MissingColumnOfTheSecondTableStops", 0, 2914,
     [](ValidacaoTeste &t) {
         // The finding here must keep the check from reporting the missing CONTROLEPARC.
         t.removeColuna(0, "DA_DIVIDAATIVA", "INSCRICAO_LIVROANO");
         t.removeTabela(0, "CONTROLEPARC");
     },
     {{"DA_DIVIDAATIVA", "INSCRICAO_LIVROANO" + kNaoExisteCc}}, false, {}},
    {"Cc2914NarrowedOldSlipNumber", 0, 2914,
     [](ValidacaoTeste &t) { t.mudaTipo(0, "NUMGUIA_CONVERSAO", "NUM_GUIAANTIGO", schema::VarChar(20)); },
     {{"NUMGUIA_CONVERSAO", tamanhoCc("NUM_GUIAANTIGO", 30)}}, false, {}},
    {"Cc2916EmptyServicesWarnAndTheLaterGroupsRun", 0, 2916,
     [](ValidacaoTeste &t) {
         // The fill has already put a row in this table, so the DELETE is what leaves no value to
         // read. An empty table only warns and the check goes on; the false answer comes from the
         // missing RESTITUICAO.
         t.esvazia(0, "SERVICO_AUX");
         t.removeTabela(0, "RESTITUICAO");
     },
     {{"SERVICO_AUX", "SERVICOAGREGADOCONTA" + kSemValorCc}, {"RESTITUICAO", kTabelaCc}}, false, {}},
    {"Cc2916MissingDiscountMessageStops", 0, 2916,
     [](ValidacaoTeste &t) {
         // Unlike the empty table of the row above, a missing column ends the check, so the
         // TEMPORARIO_REAVISO column goes unreported.
         t.removeColuna(0, "TEMPORARIO_CONTA", "MENSAGEMDESCONTO_02");
         t.removeColuna(0, "TEMPORARIO_REAVISO", "MENSAGEMDESCONTO_01");
     },
     {{"TEMPORARIO_CONTA", "MENSAGEMDESCONTO_02" + kNaoExisteCc}}, false, {}},
    {"Cc2917OnlyTheFirstOfTwoMissingGroups", 0, 2917,
     [](ValidacaoTeste &t) {
         t.removeTabela(0, "ESPELHO_CONTATQ");
         t.removeTabela(0, "BANCO_REPASSE");
     },
     {{"ESPELHO_CONTATQ", kTabelaCc}}, false, {}},
    {"Cc2910CompleteDatabasePasses", 0, 2910, {}, {}, true, {}},
};

const CasoValidacao kCasosCc2925[] = {
    {"Cc2925MissingTableStopsEveryOtherGroup", 0, 2925,
     [](ValidacaoTeste &t) {
         // With the whole table gone the check stops at once, and the address column removed next
         // leaves no line.
         t.removeTabela(0, "DADOSADICIONAISUSUARIO11");
         t.removeColuna(0, "TEMPORARIO_CONTA", "END_CORR_PERS_01");
     },
     {{"DADOSADICIONAISUSUARIO11", kTabelaCc}}, false, {}},
    {"Cc2925FourAddressColumnsMissingInOrder", 0, 2925,
     [](ValidacaoTeste &t) {
         // Listed backwards on purpose: the expected lines run from END_CORR_PERS_01 to
         // END_CORR_PERS_MUNICIPIO_02. All four are logged because they are one group on one
         // table; the TEMPORARIO_REAVISO column belongs to a group that is not reached.
         for (const char *c : {"END_CORR_PERS_MUNICIPIO_02", "END_CORR_PERS_02", "END_CORR_PERS_MUNICIPIO_01", "END_CORR_PERS_01"})
             t.removeColuna(0, "TEMPORARIO_CONTA", c);
         t.removeColuna(0, "TEMPORARIO_REAVISO", "END_CORR_PERS_01");
     },
     {{"TEMPORARIO_CONTA", "END_CORR_PERS_01" + kNaoExisteCc},
      {"TEMPORARIO_CONTA", "END_CORR_PERS_02" + kNaoExisteCc},
      {"TEMPORARIO_CONTA", "END_CORR_PERS_MUNICIPIO_01" + kNaoExisteCc},
      {"TEMPORARIO_CONTA", "END_CORR_PERS_MUNICIPIO_02" + kNaoExisteCc}},
     false, {}},
    {"Cc2925EmptyBanksOnlyWarn", 0, 2925, [](ValidacaoTeste &t) { t.esvazia(0, "BANCO"); },
     {{"BANCO", "DIA_REPASSEDCO" + kSemValorCc}}, true, {}},
    {"Cc2925BothReasonsNarrowedGiveOneSizeLine", 0, 2925,
     [](ValidacaoTeste &t) {
         // Both tables hold a MOTIVO of 30 where 40 is wanted, yet one line is expected, under
         // ESTORNO, the table changed second.
         t.mudaTipo(0, "INCLUSAO", "MOTIVO", schema::VarChar(30));
         t.mudaTipo(0, "ESTORNO", "MOTIVO", schema::VarChar(30));
     },
     {{"ESTORNO", tamanhoCc("MOTIVO", 40)}}, false, {}},
    {"Cc2931MissingColumnNamedUnderTheBank", 0, 2931, [](ValidacaoTeste &t) { t.removeColuna(0, "BANCO", "VRTARIFA"); },
     {{"BANCO", "VRTARIFA" + kNaoExisteCc}}, false, {}},
    {"Cc2940ReadingLineNarrowed", 0, 2940,
     [](ValidacaoTeste &t) {
         // Takes out ten bar-code columns, five for each of the suffixes _01 and _02. If they
         // stayed, the size line would name LINHADIGITAVELBLOCO01_01, as the next row shows, and
         // the narrowed LINHA03_01 would not be the one reported.
         rqtest::reaviso2940(t);
         t.mudaTipo(0, "TEMPORARIO_REAVISO", "LINHA03_01", schema::VarChar(20));
     },
     {{"TEMPORARIO_REAVISO", tamanhoCc("LINHA03_01", 25)}}, false, {}},
    // Run again on the current schema the check also reads the later bar-code
    // lines, whose names begin with LINHA as well.
    {"Cc2940OnTheCurrentSchemaNamesTheLaterBarCodeLine", 0, 2940, {},
     {{"TEMPORARIO_REAVISO", tamanhoCc("LINHADIGITAVELBLOCO01_01", 25)}}, false, {}},
    {"Cc3100MissingTableIsAMissingColumn", 0, 3100, [](ValidacaoTeste &t) { t.removeTabela(0, "CONTROLEPARC"); },
     {{"CONTROLEPARC", "PARCELAFINAL" + kNaoExisteCc}}, false, {}},
    {"Cc3502BothWorkTablesMissingEndTheCheck", 0, 3502,
     [](ValidacaoTeste &t) {
         // The two work tables are tested together, so both are logged before the check ends;
         // NOME_NOTIF in CONTAARRASTE is then never reported.
         t.removeTabela(0, "TEMPORARIO5");
         t.removeTabela(0, "TEMPORARIO6");
         t.removeColuna(0, "CONTAARRASTE", "NOME_NOTIF");
     },
     {{"TEMPORARIO5", kTabelaCc}, {"TEMPORARIO6", kTabelaCc}}, false, {}},
    {"Cc3506ColumnMissingInOneTableAndRightInTheOther", 0, 3506,
     [](ValidacaoTeste &t) { t.removeColuna(0, "CONTAS_BANCO", "DATA_REF"); }, {}, true, {}},
};

const CasoValidacao kCasosCc4000[] = {
    {"Cc4000TwoCustomerColumnsMissingEmailFirst", 0, 4000,
     [](ValidacaoTeste &t) {
         t.removeVisao(0, "VW_USUARIO"); // reads both columns
         // EMAIL is removed last but logged first. The DA_CONTROLE column is a later group's and
         // stays out of the log.
         t.removeColuna(0, "USUARIO", "DOC_CNPJ_PROP");
         t.removeColuna(0, "USUARIO", "EMAIL");
         t.removeColuna(0, "DA_CONTROLE", "PARCELAMENTO_RESP2JUD");
     },
     {{"USUARIO", "EMAIL" + kNaoExisteCc}, {"USUARIO", "DOC_CNPJ_PROP" + kNaoExisteCc}}, false, {}},
    {"Cc4000MissingAdditionalDataTableGivesNineColumnLines", 0, 4000,
     [](ValidacaoTeste &t) {
         // This check asks for columns, not for the table, so one missing table gives nine lines,
         // one for each column asked for, and no line saying that the table itself is missing. The
         // second removed table is not reached.
         t.removeTabela(0, "DADOSADICIONAISUSUARIO08");
         t.removeTabela(0, "DADOSADICIONAISUSUARIO15");
     },
     {{"DADOSADICIONAISUSUARIO08", "NUM_REQUERIMENTO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "DATA_REF_REQUERIMENTO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "COD_BANCO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "COD_AGENCIA" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "TIPOOPERACAO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "DTVENC_ENVIO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "DT_INCLUSAODCO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "SITUACAO" + kNaoExisteCc},
      {"DADOSADICIONAISUSUARIO08", "MOTIVO_CANCELADCO" + kNaoExisteCc}},
     false, {}},
    {"Cc4000Memo07MissingFromOneWorkTable", 0, 4000,
     [](ValidacaoTeste &t) {
         // Only the work table that lacks the column is named, and the missing RELATORIOS after it
         // is not reported.
         t.removeColuna(0, "TEMPORARIO3", "MEMO07");
         t.removeTabela(0, "RELATORIOS");
     },
     {{"TEMPORARIO3", "MEMO07" + kNaoExisteCc}}, false, {}},
    {"Cc4000NoMeterTableFourLinesInOrder", 0, 4000,
     [](ValidacaoTeste &t) {
         // Removed from last to first of the expected lines; one group reports all four tables.
         for (const char *tabela : {"NOTAFISCALHD", "FORNECEDORHD", "FABRICANTEHD", "HIDROMETRO"})
             t.removeTabela(0, tabela);
     },
     {{"HIDROMETRO", kTabelaCc}, {"FABRICANTEHD", kTabelaCc}, {"FORNECEDORHD", kTabelaCc}, {"NOTAFISCALHD", kTabelaCc}}, false, {}},
    {"Cc4000EmptyOccurrencesWarnWithTheReadingTypo", 0, 4000, [](ValidacaoTeste &t) { t.esvazia(0, "OCORRENCIAS"); },
     {{"OCORRENCIAS", "LEIUTRAVALORZERO" + kSemValorCc}}, true, {}},
    {"Cc4000EmptyBankMaskWarnsAndTheLaterGroupsRun", 0, 4000,
     [](ValidacaoTeste &t) {
         // The warning for the empty table does not end the check: the missing TIPO is still
         // found, and it alone turns the answer to false.
         t.esvazia(0, "BANCO");
         t.removeColuna(0, "MOTIVO", "TIPO");
     },
     {{"BANCO", "MASCARA_CONTACORRENTE" + kSemValorCc}, {"MOTIVO", "TIPO" + kNaoExisteCc}}, false, {}},
};

// The accounts setting CONTROLE 152 that opens the gated groups.
void controle152(ValidacaoTeste &t, const QString &valor)
{
    // Clears the key first, so the value inserted below is the only one the check can read,
    // whatever the database held before. An empty valor is stored as a row with an empty text, not
    // as a missing row.
    t.conexao(0).exec("DELETE FROM ControleTelas WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 152",
                      {rq::estado().Sistema_Contas});
    t.conexao(0).exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE', 152, ?)",
                      {rq::estado().Sistema_Contas, valor});
}

const CasoValidacao kCasosCc4001[] = {
    {"Cc4001MissingNoticeNoteStopsTheCheck", 0, 4001,
     [](ValidacaoTeste &t) {
         // The same column name is missing from two tables, but the first finding ends the check,
         // so only DA_DIVIDAATIVA is logged.
         t.removeColuna(0, "DA_DIVIDAATIVA", "OBS_NOTIF");
         t.removeColuna(0, "CONTAARRASTE", "OBS_NOTIF");
     },
     {{"DA_DIVIDAATIVA", "OBS_NOTIF" + kNaoExisteCc}}, false, {}},
    {"Cc4001FourteenDescriptionColumnsInOrder", 0, 4001,
     [](ValidacaoTeste &t) {
         // Two suffixes by the numbers 9 to 15 make fourteen columns. The number is padded to two
         // digits, so the first is DESCRICAO_VALOR09_01 and the last DESCRICAO_VALOR15_02.
         for (const char *s : {"_01", "_02"})
             for (int i = 9; i <= 15; ++i)
                 t.removeColuna(0, "TEMPORARIO_CONTA", QString("DESCRICAO_VALOR%1%2").arg(i, 2, 10, QChar('0')).arg(s));
         t.removeColuna(0, "BAIXACONTA_PROBL", "SITUACAO_RESTITUICAO");
     },
     [] {
         // Built by a lambda called on the spot, with the suffix as the outer loop: the seven _01
         // lines come first, then the seven _02. Swapping the loops would change the expected
         // order and fail the row.
         QVector<QPair<QString, QString>> l;
         for (const char *s : {"_01", "_02"})
             for (int i = 9; i <= 15; ++i)
                 l.push_back({"TEMPORARIO_CONTA", QString("DESCRICAO_VALOR%1%2").arg(i, 2, 10, QChar('0')).arg(s) + kNaoExisteCc});
         return l;
     }(),
     false, {}},
    {"Cc4002MeterStatusStillPresentFailsAndStops", 0, 4002,
     [](ValidacaoTeste &t) {
         // This check is the reverse of the others: the column must be gone, so the damage is to
         // add it back. The finding also stops the check before the missing COMPLEMENTO.
         t.conexao(0).exec("ALTER TABLE HIDROMETRO ADD SITUACAO VARCHAR(1)");
         t.removeColuna(0, "SERVICO_AUX", "COMPLEMENTO");
     },
     {{"HIDROMETRO", QString::fromUtf8("SITUAÇÃO AINDA EXISTE NA TABELA")}}, false, {}},
    {"Cc4002WithoutTheMeterTablePasses", 0, 4002, [](ValidacaoTeste &t) { t.removeTabela(0, "HIDROMETRO"); }, {}, true, {}},
    {"Cc4007DescriptionNotTextFails", 0, 4007,
     [](ValidacaoTeste &t) {
         // Puts back RECAD_ROTA, which the current schema no longer has, so that the column
         // damaged next is the only difference left for the check of 4.0.07 to meet.
         rqtest::recad4007(t);
         t.mudaTipo(0, "LEITURA_PROBL", "DESCRICAOPROBL", schema::VarChar(100));
     },
     {{"LEITURA_PROBL", QString::fromUtf8("CAMPO DESCRICAOPROBL NÃO DO TIPO QUE FOI CONVERTIDO(TEXT)")}}, false, {}},
    {"Cc4007DescriptionMissingLogsNothing", 0, 4007,
     [](ValidacaoTeste &t) {
         rqtest::recad4007(t);
         // A wrong type fails in the row above, but a missing column leaves nothing to compare: no
         // line and a true answer.
         t.removeColuna(0, "LEITURA_PROBL", "DESCRICAOPROBL");
     },
     {}, true, {}},
    {"Cc4007CollectorColumnUnderItsTable", 0, 4007, [](ValidacaoTeste &t) {
         rqtest::recad4007(t);
         t.removeColuna(0, "COLETOR", "COLETOROS");
     },
     {{"COLETOR", "COLETOROS" + kNaoExisteCc}}, false, {}},
    {"Cc4009LastResponsibleMissing", 0, 4009, [](ValidacaoTeste &t) { t.removeColuna(0, "DA_CONTROLE", "EXECFISCAL_RESP2"); },
     {{"DA_CONTROLE", "EXECFISCAL_RESP2" + kNaoExisteCc}}, false, {}},
    {"Cc4010SettingSOpensTheGatedGroup", 0, 4010,
     [](ValidacaoTeste &t) {
         // The setting must be exactly "S" for the check to look at TIPO_REGISTRO. The next two
         // rows do the same damage with "s" and with an empty value, and there it passes
         // unnoticed.
         controle152(t, "S");
         t.removeColuna(0, "DADOSADICIONAISUSUARIO", "TIPO_REGISTRO");
     },
     {{"DADOSADICIONAISUSUARIO", "TIPO_REGISTRO" + kNaoExisteCc}}, false, {}},
    {"Cc4010LowerCaseSettingKeepsItClosed", 0, 4010,
     [](ValidacaoTeste &t) {
         controle152(t, "s");
         t.removeColuna(0, "DADOSADICIONAISUSUARIO", "TIPO_REGISTRO");
     },
     {}, true, {}},
    {"Cc4010EmptySettingKeepsItClosed", 0, 4010,
     [](ValidacaoTeste &t) {
         controle152(t, "");
         t.removeColuna(0, "DADOSADICIONAISUSUARIO", "TIPO_REGISTRO");
     },
     {}, true, {}},
    {"Cc4010FirstGroupFindingEndsBeforeTheSetting", 0, 4010,
     [](ValidacaoTeste &t) {
         // The setting would open the gated group, but a finding in the first group ends the check
         // before that, so TIPO_REGISTRO is not reported.
         controle152(t, "S");
         t.removeColuna(0, "DADOSADICIONAISUSUARIOLAYOUT", "ENVIACOLETOR");
         t.removeColuna(0, "DADOSADICIONAISUSUARIO", "TIPO_REGISTRO");
     },
     {{"DADOSADICIONAISUSUARIOLAYOUT", "ENVIACOLETOR" + kNaoExisteCc}}, false, {}},
    {"Cc4010GatedGroupRunsAfterAFindingOfTheGroupBefore", 0, 4010,
     [](ValidacaoTeste &t) {
         // Not every finding stops the check: the one in RECAD_DADOS is logged and the gated group
         // still runs, giving two lines. Compare the row above, where the finding in the first
         // group does end it.
         controle152(t, "S");
         t.removeColuna(0, "RECAD_DADOS", "NOME_PROPRIETARIO");
         t.removeColuna(0, "DADOSADICIONAISUSUARIO", "TIPO_REGISTRO");
     },
     {{"RECAD_DADOS", "NOME_PROPRIETARIO" + kNaoExisteCc}, {"DADOSADICIONAISUSUARIO", "TIPO_REGISTRO" + kNaoExisteCc}}, false, {}},
    {"Cc4010OnlyTheMissingColumnIsNamed", 0, 4010, [](ValidacaoTeste &t) { t.removeColuna(0, "RECAD_DADOS", "TIPO_REGISTRO"); },
     {{"RECAD_DADOS", "TIPO_REGISTRO" + kNaoExisteCc}}, false, {}},
    {"Cc4011BothGroupsWithTheSettingS", 0, 4011,
     [](ValidacaoTeste &t) {
         // Same pattern in 4.0.11: the missing BAIRRO does not keep the gated group from running.
         controle152(t, "S");
         t.removeColuna(0, "RECAD_DADOS", "BAIRRO");
         t.removeColuna(0, "DADOSADICIONAISUSUARIO", "TIPO_FONTE_PROPRIA");
     },
     {{"RECAD_DADOS", "BAIRRO" + kNaoExisteCc}, {"DADOSADICIONAISUSUARIO", "TIPO_FONTE_PROPRIA" + kNaoExisteCc}}, false, {}},
};

// One fixed text for all the readings: it carries a literal X in place of the column's number, so
// the log doesn't tell which reading is short.
const QString kLeiturasCurtas = QString::fromUtf8("DADOS DOS CAMPOS 'LEITURAX' ESTÃO COM QTE DE CARACTERES MENORES QUE 19");

const CasoValidacao kCasosCc4201[] = {
    {"Cc4202BothDuplicateTablesMissing", 0, 4202,
     [](ValidacaoTeste &t) {
         // Both tables are in one group, so the first missing one does not hide the second.
         t.removeTabela(0, "DUPLICIDADE");
         t.removeTabela(0, "DUPLICIDADEDEV");
     },
     {{"DUPLICIDADE", kTabelaCc}, {"DUPLICIDADEDEV", kTabelaCc}}, false, {}},
    {"Cc5000NarrowEmailStopsTheReadings", 0, 5000,
     [](ValidacaoTeste &t) {
         // EMAIL is cut to 100 where 256 is wanted; that finding comes before the readings, so the
         // missing LATITUDE is not logged.
         t.mudaTipo(0, "USUARIO", "EMAIL", schema::VarChar(100));
         t.removeColuna(0, "LEITURAS", "LATITUDE");
     },
     {{"USUARIO", tamanhoCc("EMAIL", 256)}}, false, {}},
    {"Cc5000MissingMessageTableStopsTheSizes", 0, 5000,
     [](ValidacaoTeste &t) {
         // The missing table is found before the sizes are compared, so the narrow EMAIL_PROP
         // gives no line.
         t.removeTabela(0, "MENSAGEMLOGPROBL");
         t.mudaTipo(0, "USUARIO", "EMAIL_PROP", schema::VarChar(100));
     },
     {{"MENSAGEMLOGPROBL", kTabelaCc}}, false, {}},
    {"Cc5003ShortReadingFailsBeforeTheTypeWarning", 0, 5003,
     [](ValidacaoTeste &t) {
         // The filled row has readings at full width; this cuts one to 12 characters, under the 19
         // wanted. The failure ends the check, so the smallint below, which by itself would be at
         // most a warning, is not logged. A NULL reading, in the next row, is not counted as
         // short.
         t.conexao(0).exec("UPDATE USUARIO SET leitura7 = ?", {QString("1").repeated(12)});
         t.mudaTipo(0, "ESPELHO_CONTA", "CONS_MEDIO", schema::SmallInt());
     },
     {{"USUARIO", kLeiturasCurtas}}, false, {}},
    {"Cc5003NullReadingNeverCounts", 0, 5003, [](ValidacaoTeste &t) { t.conexao(0).exec("UPDATE USUARIO SET leitura7 = NULL"); },
     {}, true, {}},
    {"Cc5003FailingSecondQueryShowsTheBoxAndKeepsTheWarning", 0, 5003,
     [](ValidacaoTeste &t) {
         // The empty table gives a warning line first. The removed LEITURA7 then makes the query
         // on the readings fail, which shows one box and answers false, and the line already
         // logged must survive. Only the start of the box's text is compared, since the rest is
         // left open.
         t.esvazia(0, "CONTAARRASTE");
         t.removeColuna(0, "USUARIO", "LEITURA7");
     },
     {{"CONTAARRASTE", "VR_INICIAL_GUIA" + kSemValorCc}}, false,
     QString::fromUtf8("Erro na validação das tabelas da versão 5.0.03. \r")},
    {"Cc5005TwoMissingColumnsInListedOrder", 0, 5005,
     [](ValidacaoTeste &t) {
         // Logged second although removed first: the expected order is FATURAMENTO, then LEITURAS.
         t.removeColuna(0, "LEITURAS", "OCORRENCIA_AUX");
         t.removeVisoesDe(0, "FATURAMENTO"); // a billing view reads the column
         t.removeColuna(0, "FATURAMENTO", "OCORRENCIA_AUX");
     },
     {{"FATURAMENTO", "OCORRENCIA_AUX" + kNaoExisteCc}, {"LEITURAS", "OCORRENCIA_AUX" + kNaoExisteCc}}, false, {}},
    {"Cc5006NineSuiteTablesMissingInOrder", 0, 5006,
     [](ValidacaoTeste &t) {
         // Listed from last to first of the expected lines, so the log can't match by following
         // the order of removal. All nine are reported because they form one group.
         for (const char *v : {"VAND_ORGAO", "VAND_OPERADORCARGO", "VAND_OPERADOR", "VAND_MENSAGEM", "VAND_GRUPO",
                               "VAND_CUSTODIA_ACESSO", "VAND_CONTROLE", "VAND_CARGOACESSO", "VAND_CARGO"})
             t.removeTabela(0, v);
     },
     {{"VAND_CARGO", kTabelaCc},
      {"VAND_CARGOACESSO", kTabelaCc},
      {"VAND_CONTROLE", kTabelaCc},
      {"VAND_CUSTODIA_ACESSO", kTabelaCc},
      {"VAND_GRUPO", kTabelaCc},
      {"VAND_MENSAGEM", kTabelaCc},
      {"VAND_OPERADOR", kTabelaCc},
      {"VAND_OPERADORCARGO", kTabelaCc},
      {"VAND_ORGAO", kTabelaCc}},
     false, {}},
    {"Cc6000TestsNothing", 0, 6000, [](ValidacaoTeste &t) { t.removeTabela(0, "VAND_ORGAO"); }, {}, true, {}},
};

// One empty class for each case table: INSTANTIATE_TEST_SUITE_P binds rows to a suite name, and
// every TEST_P of that suite runs once for each row. A new table needs its own class, TEST_P and
// instantiation, or its rows never run.
class ChecagensCc2910 : public rqtest::TabelaValidacao {};
class ChecagensCc4201 : public rqtest::TabelaValidacao {};
class ChecagensCc4001 : public rqtest::TabelaValidacao {};
class ChecagensCc4000 : public rqtest::TabelaValidacao {};
class ChecagensCc2925 : public rqtest::TabelaValidacao {};
// Derived from the plain fixture, because its tests use TEST_F and have no row for GetParam() to
// return.
class ChecagensCc : public ValidacaoTeste {};

} // namespace

TEST_P(ChecagensCc2910, LogsExactlyTheFindingsAndAnswers) { confere(); }
// nomeCaso makes each row's nome part of the test's name, so it must be unique within the table
// and hold only characters GoogleTest accepts there, letters and digits above all.
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensCc2910, ::testing::ValuesIn(kCasosCc2910), rqtest::nomeCaso);

TEST_P(ChecagensCc4000, LogsExactlyTheFindingsAndAnswers) { confere(); }
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensCc4000, ::testing::ValuesIn(kCasosCc4000), rqtest::nomeCaso);

TEST_P(ChecagensCc4001, LogsExactlyTheFindingsAndAnswers) { confere(); }
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensCc4001, ::testing::ValuesIn(kCasosCc4001), rqtest::nomeCaso);

TEST_P(ChecagensCc4201, LogsExactlyTheFindingsAndAnswers) { confere(); }
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensCc4201, ::testing::ValuesIn(kCasosCc4201), rqtest::nomeCaso);

// A smallint average consumption is a warning only; SQLite declares every
// integer INTEGER, so there it cannot be told from an int and never warns.
TEST_F(ChecagensCc, SmallintAverageConsumptionWarnsOnlyWhereTheCatalogueTellsIt)
{
    // The fill comes before the type change so that no empty table adds a warning of its own to
    // the log.
    preenche(0, 5003);
    mudaTipo(0, "ESPELHO_CONTA", "CONS_MEDIO", schema::SmallInt());
    caixa::Roteiro r;
    // True on both databases: where the type is reported, it is a warning and does not fail the
    // check.
    EXPECT_TRUE(Valida_Conversao(0, 5003));
    const QStringList esperadas = rqtest::usaPostgres()
                                      ? QStringList{QString("ESPELHO_CONTA").leftJustified(50) +
                                                    QString::fromUtf8(" | TIPO DE CAMPO NÃO ALTERADO (DE SMALLINT PARA INT)")}
                                      : QStringList{};
    QStringList lidas;
    // confere() cuts 55 characters and keeps the version; this also cuts "5.0.03" and the " | "
    // after it, 6 + 3 = 9, so 64 leaves the text from the table's name on.
    for (const QString &l : linhasLog())
        lidas << l.mid(64);
    EXPECT_EQ(lidas.join("\n").toStdString(), esperadas.join("\n").toStdString());
    EXPECT_EQ(r.quantas(), 0);
}

TEST_P(ChecagensCc2925, LogsExactlyTheFindingsAndAnswers) { confere(); }
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensCc2925, ::testing::ValuesIn(kCasosCc2925), rqtest::nomeCaso);

// Every accounts check on a database that holds every tested object with
// values, the reminder work table as 2.9.40 left it (no bar-code lines yet)
// and the route table of the first re-registration files, dropped by 6.0.00.
TEST_F(ChecagensCc, EveryCheckPassesWithNoLineOnACompleteDatabase)
{
    // These three calls bring back older shapes that the checks of 2.9.40, 4.0.07 and 5.0.04
    // expect. They must come before confereCompleto(), which fills the tables and runs every check
    // in the same call, leaving no point at which to change the schema in between.
    rqtest::reaviso2940(*this);
    rqtest::recad4007(*this);
    rqtest::rotaLeitura5004(*this);
    confereCompleto(0);
}
