// The request database's checks, one row per edge case.
#include "validacao_apoio.h"

#include <QDir>

using namespace upgrade;
using rqtest::CasoValidacao;
using rqtest::ValidacaoTeste;

namespace {

// The leading blank lets this and the next constant be joined straight onto a column name, as in
// "MEMO03" + kNaoExisteReq. kTabelaReq has none, since it is a whole message by itself.
const QString kNaoExisteReq = QString::fromUtf8(" NÃO EXISTE NA TABELA");
const QString kSemValorReq = QString::fromUtf8(" NÃO CONTÊM VALOR DEFAULT");
const QString kTabelaReq = QString::fromUtf8("TABELA NÃO EXISTE");
const QString kGatilhoReq = "TGR_SEQCONTA_ESPELHO_CONTA_REQ";

// The call to arg() binds tighter than +, so the width goes into the last literal and the column
// name is never searched for a place marker. tamanhoReq("LEITURA12", 19) ends in "CONVERTIDO(19)".
QString tamanhoReq(const QString &coluna, int n)
{
    return "TAMANHO DO CAMPO " + coluna + QString::fromUtf8(" NÃO É O CONVERTIDO(%1)").arg(n);
}

// The accounts setting CONTROLE 27 that switches the trigger test on.
void controle27(ValidacaoTeste &t, const QString &valor)
{
    // The setting goes in through connection 0, although the rows that use it test database 1: the
    // 6.0.00 request check depends on both databases.
    t.conexao(0).exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES (?, 'CONTROLE', 27, ?)",
                      {rq::estado().Sistema_Contas, valor});
}

// The trigger does nothing when it fires, as the check only asks whether one of this name exists.
// PostgreSQL needs a separate function for the body, while the other backend takes it inline; both
// need espelho_conta to be there first.
void criaGatilhoReq(ValidacaoTeste &t)
{
    db::Connection &c = t.conexao(1);
    if (rqtest::usaPostgres()) {
        c.exec("CREATE FUNCTION tgr_seq_fn() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql");
        c.exec("CREATE TRIGGER " + kGatilhoReq + " AFTER INSERT ON espelho_conta FOR EACH ROW EXECUTE FUNCTION tgr_seq_fn()");
    } else {
        c.exec("CREATE TRIGGER " + kGatilhoReq + " AFTER INSERT ON espelho_conta BEGIN SELECT 1; END");
    }
}

// Each row gives the test name, the kind and version passed to the check, the change made to the
// database, the expected lines in order, the expected answer and the start of an expected box. An
// empty change leaves the database as the fixture built it. Expected lines together with true are
// warnings: they are logged but do not fail the check.
const CasoValidacao kCasosReq[] = {
    {"Req2915BothTablesMissingTwoLinesInOrder", 1, 2915,
     [](ValidacaoTeste &t) {
         // The tables are dropped in the opposite order to the expected lines, so the order in the
         // log has to come from the check and not from the preparation.
         t.removeTabela(1, "CTRL_TEMPREQREMOTO");
         t.removeTabela(1, "TEMPREQREMOTO");
     },
     {{"TEMPREQREMOTO", kTabelaReq}, {"CTRL_TEMPREQREMOTO", kTabelaReq}}, false, {}},
    {"Req2910MissingColumnStopsTheLaterGroups", 1, 2910,
     [](ValidacaoTeste &t) {
         // Three faults are planted and one line is expected. The missing column ends the check
         // before it reaches the missing DT_CREDITO or the narrowed reading.
         t.removeColuna(1, "PEDIDO_LIGACAO", "DESMEMBRAMENTO");
         t.removeColuna(1, "CAPA_LOTE", "DT_CREDITO");
         t.mudaTipo(1, "OS_ADICIONAL04", "LEITURA12", schema::VarChar(18));
     },
     {{"PEDIDO_LIGACAO", "DESMEMBRAMENTO" + kNaoExisteReq}}, false, {}},
    {"Req2910OneReadingColumnNarrowedGivesOneSizeLine", 1, 2910,
     [](ValidacaoTeste &t) {
         // Width 17 is accepted for LEITURAULTIMA, so it adds no line. LEITURA12 and LEITURA13 are
         // both one short of 19, yet only the first of them is reported.
         t.mudaTipo(1, "OS_ADICIONAL01", "LEITURAULTIMA", schema::VarChar(17));
         t.mudaTipo(1, "OS_ADICIONAL04", "LEITURA12", schema::VarChar(18));
         t.mudaTipo(1, "OS_ADICIONAL04", "LEITURA13", schema::VarChar(18));
     },
     {{"OS_ADICIONAL04", tamanhoReq("LEITURA12", 19)}}, false, {}},
    {"Req2913BothNarrowedOneLineUnderTheFirstTable", 1, 2913,
     [](ValidacaoTeste &t) {
         // Both columns are 20 wide where 30 is wanted, but the two are tested as one condition:
         // the single line carries the first table's name.
         t.mudaTipo(1, "PEDIDO_LIGACAO", "ECONOMIAS", schema::VarChar(20));
         t.mudaTipo(1, "OS_ADICIONAL07", "ECONOMIAS", schema::VarChar(20));
     },
     {{"PEDIDO_LIGACAO", tamanhoReq("ECONOMIAS", 30)}}, false, {}},
    {"Req2935Memo03MissingInBothWorkTables", 1, 2935,
     [](ValidacaoTeste &t) {
         // Unlike the narrowed ECONOMIAS pair, two missing columns here give a line each, so a
         // finding does not hide another one of its own group.
         t.removeColuna(1, "TEMPORARIOREQ", "MEMO03");
         t.removeColuna(1, "TEMPORARIOREQ2", "MEMO03");
     },
     {{"TEMPORARIOREQ", "MEMO03" + kNaoExisteReq}, {"TEMPORARIOREQ2", "MEMO03" + kNaoExisteReq}}, false, {}},
    {"Req4000SizeFindingStopsGroupsFourAndFive", 1, 4000,
     [](ValidacaoTeste &t) {
         // Width 50 against the wanted 100 already fails the check, so the dropped VEICULO table
         // must leave no line of its own.
         t.mudaTipo(1, "TIPO_REQUERIMENTO", "ALTCAD_PERMISSAO", schema::VarChar(50));
         t.removeTabela(1, "VEICULO");
     },
     {{"TIPO_REQUERIMENTO", tamanhoReq("ALTCAD_PERMISSAO", 100)}}, false, {}},
    {"Req4000EmptyWorkOrdersWarnOnlyWithTheLacreTypo", 1, 4000, [](ValidacaoTeste &t) { t.esvazia(1, "OS"); },
     {{"OS", "COD_VEICULO" + kSemValorReq},
      {"OS", "VEICULOKM" + kSemValorReq},
      {"OS", "LACREDHD" + kSemValorReq},
      {"OS", "SEQARQPALM" + kSemValorReq},
      {"OS", "POREQUIPEMEMBRO" + kSemValorReq}},
     true, {}},
    {"Req4011EmptyBudgetsWarnWithTheNoOsTypo", 1, 4011, [](ValidacaoTeste &t) { t.esvazia(1, "ORCAMENTO"); },
     {{"ORCAMENTO", "NUM_OS" + kSemValorReq}, {"ORCAMENTO", "NO_OS" + kSemValorReq}}, true, {}},
    {"Req5000EmptyRequestsWarnWithTheEmailTypo", 1, 5000,
     [](ValidacaoTeste &t) { t.esvazia(1, "REQUERIMENTO"); },
     {{"REQUERIMENTO", "EMAILREQUERNETE" + kSemValorReq},
      {"REQUERIMENTO", "TELEFONE_CELULAR_REQUERENTE" + kSemValorReq},
      {"REQUERIMENTO", "EXECUTAR_ORDENADO" + kSemValorReq},
      {"REQUERIMENTO", "ORCAMENTO_AGRUPADO" + kSemValorReq}},
     true, {}},
    {"Req5003ShortReadingStopsTheLaterGroups", 1, 5003,
     [](ValidacaoTeste &t) {
         // Eighteen characters is one below the limit of 19. The column itself keeps its width, so
         // this finding comes from the stored data; the missing OS_ORDEMEXEC belongs to a later
         // group and stays unreported.
         t.conexao(1).exec("UPDATE OS_ADICIONAL04 SET LEITURA12 = ?", {QString("1").repeated(18)});
         t.removeTabela(1, "OS_ORDEMEXEC");
     },
     {{"OS_ADICIONAL04", QString::fromUtf8("DADOS DOS CAMPOS 'LEITURAX' ESTÃO COM QTE DE CARACTERES MENORES QUE 19")}}, false, {}},
    {"Req5003TrailingBlanksMakeAReadingShort", 1, 5003,
     [](ValidacaoTeste &t) {
         // Nineteen characters are stored, but only 16 remain once the trailing blanks are
         // dropped, one below the limit of 17. Counted with its blanks, the value would pass.
         t.conexao(1).exec("UPDATE OS_ADICIONAL01 SET LEITURAULTIMA = ?", {QString("1").repeated(16) + "   "});
     },
     {{"OS_ADICIONAL01", QString::fromUtf8("DADOS DOS CAMPOS 'LEITURAULTIMA' ESTÁ COM QTE DE CARACTERES MENOR QUE 17")}}, false, {}},
    {"Req5003NullReadingNeverCounts", 1, 5003,
     [](ValidacaoTeste &t) { t.conexao(1).exec("UPDATE OS_ADICIONAL04 SET LEITURA12 = NULL"); }, {}, true, {}},
    {"Req5003MissingLogradouroColumnUsesTheTypoAndStops", 1, 5003,
     [](ValidacaoTeste &t) {
         // The column dropped is spelt with REQ and the logged one with REG, so the expected text
         // is written out in full and not built from the column name. DIAMETRO_HIDR, also dropped,
         // must not be reported.
         t.removeColuna(1, "TIPO_REQUERIMENTO", "VERIFICAREQLOGRAD");
         t.removeColuna(1, "PEDIDO_LIGACAO", "DIAMETRO_HIDR");
     },
     {{"TIPO_REQUERIMENTO", QString::fromUtf8("VERIFICAREGLOGRAD NÃO EXISTE NA TABELA")}}, false, {}},
    {"Req5004WarningDoesNotStopTheNextGroup", 1, 5004,
     [](ValidacaoTeste &t) {
         // The empty date only warns, so the check goes on and finds the missing column as well.
         // The answer false is due to that second line, since a warning alone gives true.
         t.conexao(1).exec("UPDATE REQUERIMENTO SET DATA_AGENDAMENTOOS = NULL");
         t.removeColuna(1, "TIPO_REQUERIMENTO", "OBSCANHOTOREQ");
     },
     {{"REQUERIMENTO", "DATA_AGENDAMENTOS" + kSemValorReq}, {"TIPO_REQUERIMENTO", "OBSCANHOTOREQ" + kNaoExisteReq}}, false, {}},
    {"Req6000SettingSAndNoTriggerFails", 1, 6000, [](ValidacaoTeste &t) { controle27(t, "S"); },
     {{kGatilhoReq, QString::fromUtf8("TRIGGER NÃO EXISTE NO BANCO DE DADOS")}}, false, {}},
    {"Req6000SettingSWithTheTriggerPasses", 1, 6000,
     [](ValidacaoTeste &t) {
         controle27(t, " S ");
         criaGatilhoReq(t);
     },
     {}, true, {}},
    {"Req6000LowerCaseSettingAsksNothing", 1, 6000, [](ValidacaoTeste &t) { controle27(t, "s"); }, {}, true, {}},
    {"Req6000NoSettingAsksNothing", 1, 6000, {}, {}, true, {}},
    {"Req5001TestsNothing", 1, 5001, [](ValidacaoTeste &t) { t.removeTabela(1, "OS_ORDEMEXEC"); }, {}, true, {}},
    {"Req6012TestsNothing", 1, 6012, {}, {}, true, {}},
    {"Req5003FailingQueryShowsTheBoxWithReq", 1, 5003,
     [](ValidacaoTeste &t) { t.removeColuna(1, "OS_ADICIONAL04", "LEITURA9"); }, {}, false,
     QString::fromUtf8("Erro na validação das tabelas da versão req 5.0.03. \r")},
};

// GoogleTest does not let TEST_P and TEST_F share a suite, so the table of rows and the single
// tests each get a class of their own.
class ChecagensReq : public rqtest::TabelaValidacao {};
class ChecagensReqFalha : public ValidacaoTeste {};

} // namespace

TEST_P(ChecagensReq, LogsExactlyTheFindingsAndAnswers) { confere(); }

// The value returned by nomeCaso becomes part of the test's name, so it must be unique among the
// rows and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, ChecagensReq, ::testing::ValuesIn(kCasosReq), rqtest::nomeCaso);

// The log failing under the check's second line: the box names the request
// version, the dispatcher answers false, and the first line stays.
TEST_F(ChecagensReqFalha, AnErrorMidwayShowsTheBoxAndKeepsTheLinesWritten)
{
    removeTabela(1, "CTRL_TEMPREQREMOTO");
    removeTabela(1, "TEMPREQREMOTO");
    const QString log = caminhoLogConversao();
    int leituras = 0;
    // The clock is read once for each line, which makes it a hook into the middle of the check:
    // the second reading falls after the first line was written and before the second one is.
    teste::defineRelogioLog([&] {
        if (++leituras == 2) { // the disk goes away under the log
            // The rename has to come first, because a folder cannot be made while a file holds its
            // name. Afterwards the log's path is a folder, so it cannot be opened for writing, and
            // the first line survives under ".1".
            QFile::rename(log, log + ".1");
            QDir().mkpath(log);
        }
        return momento();
    });
    caixa::Roteiro r;
    EXPECT_FALSE(Valida_Conversao(1, 2915));
    // A fatal assertion, since the checks below read the last box and need one to exist.
    ASSERT_EQ(r.quantas(), 1);
    // Just the two ends of the text are compared; the error's own description stands between them
    // and is left open.
    EXPECT_TRUE(r.ultima().texto.startsWith(QString::fromUtf8("Erro na validação das tabelas da versão req 2.9.15. \r")))
        << r.ultima().texto.toStdString();
    EXPECT_TRUE(r.ultima().texto.endsWith(". \r\rEntre em contato com a empresa Desenvolvedora"));
    // The line written before the failure is in the renamed file, as the log's own path now names
    // a folder.
    QFile f(log + ".1");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 1);
    EXPECT_TRUE(bytes.contains("| TEMPREQREMOTO ")) << bytes.toStdString();
}

// Every request check on a database that holds every tested object with
// values; reading columns at their 2.9.10 width (later blocks widen them).
TEST_F(ChecagensReqFalha, EveryCheckPassesWithNoLineOnACompleteDatabase)
{
    // This is the same width that the 2.9.10 row above sets without getting a line for it.
    mudaTipo(1, "OS_ADICIONAL01", "LEITURAULTIMA", schema::VarChar(17));
    confereCompleto(1);
}
