// The accounts database's checks, one row per edge case.
#include "validacao_apoio.h"

using namespace upgrade;
using rqtest::CasoValidacao;
using rqtest::ValidacaoTeste;

namespace {

// The leading space matters: this text and the next are appended straight to a column name, as in
// "DT_CREDITO" + kNaoExisteCc, while kTabelaCc stands alone as a whole message.
const QString kNaoExisteCc = QString::fromUtf8(" NÃO EXISTE NA TABELA");
const QString kSemValorCc = QString::fromUtf8(" NÃO CONTÊM VALOR DEFAULT");
const QString kTabelaCc = QString::fromUtf8("TABELA NÃO EXISTE");

// The number is the size the check expects, not the narrowed one: a column cut to 17 is still
// reported with 19.
QString tamanhoCc(const QString &coluna, int n)
{
    // arg() binds before the +, so it fills only the literal and a column name is never scanned
    // for %1.
    return "TAMANHO DO CAMPO " + coluna + QString::fromUtf8(" NÃO É O CONVERTIDO(%1)").arg(n);
}

const CasoValidacao kCasosCc2910[] = {
    {"Cc2910MissingCedenteStopsTheLaterGroups", 0, 2910,
     [](ValidacaoTeste &t) {
         t.removeTabela(0, "CEDENTE");
         // A second fault that must leave no line: the expected list ends at CEDENTE.
         t.removeTabela(0, "DADOSADICIONAISUSUARIO09");
     },
     {{"CEDENTE", kTabelaCc}}, false, {}},
    {"Cc2910TwoCreditDatesMissingInOrder", 0, 2910,
     [](ValidacaoTeste &t) {
         // Removed in the reverse of the expected order, so the lines must follow the check's own
         // order. Both appear, so one missing column does not hide the other.
         t.removeColuna(0, "DA_ESPELHO_CONTA", "DT_CREDITO");
         t.removeColuna(0, "CAPA_LOTE", "DT_CREDITO");
         // Would give a size line if the check went on after the missing columns.
         t.mudaTipo(0, "USUARIO", "LEITURA1", schema::VarChar(17));
     },
     {{"CAPA_LOTE", "DT_CREDITO" + kNaoExisteCc}, {"DA_ESPELHO_CONTA", "DT_CREDITO" + kNaoExisteCc}}, false, {}},
    {"Cc2910TwoReadingsNarrowedGiveOneSizeLine", 0, 2910,
     [](ValidacaoTeste &t) {
         // LEITURA5 is narrowed first, yet only LEITURA3 is expected.
         t.mudaTipo(0, "USUARIO", "LEITURA5", schema::VarChar(17));
         t.mudaTipo(0, "USUARIO", "LEITURA3", schema::VarChar(17));
     },
     {{"USUARIO", tamanhoCc("LEITURA3", 19)}}, false, {}},
    {"Cc2911BothColumnsMissingTipoFirst", 0, 2911, [](ValidacaoTeste &t) { t.removeTabela(0, "NUMGUIA_CONVERSAO"); },
     {{"NUMGUIA_CONVERSAO", "TIPO" + kNaoExisteCc}, {"NUMGUIA_CONVERSAO", "INDICE" + kNaoExisteCc}}, false, {}},
    {"Cc2914MissingColumnOfTheSecondTableStops", 0, 2914,
     [](ValidacaoTeste &t) {
         t.removeColuna(0, "DA_DIVIDAATIVA", "INSCRICAO_LIVROANO");
         t.removeTabela(0, "CONTROLEPARC");
     },
     {{"DA_DIVIDAATIVA", "INSCRICAO_LIVROANO" + kNaoExisteCc}}, false, {}},
    {"Cc2914NarrowedOldSlipNumber", 0, 2914,
     [](ValidacaoTeste &t) { t.mudaTipo(0, "NUMGUIA_CONVERSAO", "NUM_GUIAANTIGO", schema::VarChar(20)); },
     {{"NUMGUIA_CONVERSAO", tamanhoCc("NUM_GUIAANTIGO", 30)}}, false, {}},
    {"Cc2916EmptyServicesWarnAndTheLaterGroupsRun", 0, 2916,
     [](ValidacaoTeste &t) {
         // An emptied table gives a line without ending the check, so the missing RESTITUICAO
         // below is logged too, unlike in the cases that stop.
         t.esvazia(0, "SERVICO_AUX");
         t.removeTabela(0, "RESTITUICAO");
     },
     {{"SERVICO_AUX", "SERVICOAGREGADOCONTA" + kSemValorCc}, {"RESTITUICAO", kTabelaCc}}, false, {}},
    {"Cc2916MissingDiscountMessageStops", 0, 2916,
     [](ValidacaoTeste &t) {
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

class ChecagensCc2910 : public rqtest::TabelaValidacao {};
class ChecagensCc : public ValidacaoTeste {};

} // namespace

TEST_P(ChecagensCc2910, LogsExactlyTheFindingsAndAnswers) { confere(); }
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensCc2910, ::testing::ValuesIn(kCasosCc2910), rqtest::nomeCaso);

// Every accounts check on a database that holds every tested object with values.
TEST_F(ChecagensCc, EveryCheckPassesWithNoLineOnACompleteDatabase)
{
    // All versions are filled before the first check runs, so no check meets a half-filled
    // database.
    for (const Verificacao &v : verificacoesContas())
        preenche(0, v.versao);
    // Has to exist before the checks run, as it counts the boxes they open; no answer is scripted
    // because none is expected.
    caixa::Roteiro r;
    for (const Verificacao &v : verificacoesContas())
        EXPECT_TRUE(Valida_Conversao(0, v.versao)) << v.versao;
    // linhasLog() also gives an empty list when the log cannot be opened, so a run that writes no
    // log passes here.
    EXPECT_EQ(linhasLog().join("\n").toStdString(), "");
    EXPECT_EQ(r.quantas(), 0);
}
