/*
 * Runs the rules on agreements, billing months and request transfers against tables reached
 * through contas() and req(). A test inserts the rows a rule reads, calls it, and checks its
 * answer and the rows or message boxes it left. For agreements the path is longer: the agreement
 * row holds two-digit codes, the codes select statement texts, and the joined texts, cut at "#",
 * run as queries whose results decide. A caixa::Roteiro counts the boxes, so it is created before
 * the calls it watches.
 */
#include "common/caixa.h"
#include "common/convenio.h"
#include "regras_test.h"

#include <QElapsedTimer>

using namespace rq;
using namespace rqtest;

class Convenio : public RegrasTeste {
protected:
    void instrucao(int cod, const QString &sql)
    {
        insere(contas(), "INSTRUCAO_SQL", {{"Cod_InstrucaoSQL", cod}, {"Tipo", 0}, {"Descricao", "X"}, {"InstrucaoSQL", sql}});
    }
    void convenio(int cod, const QString &verifCadastro)
    {
        insere(contas(), "convenio", {{"CodConvenio", cod}, {"Descricao", "CONVENIO SOCIAL"}, {"ClausulaSQL_VerifCadastro", verifCadastro}});
    }
    int usuarios() { return conta("SELECT COUNT(*) FROM usuario"); }
};

// The code string is read two digits at a time and the texts follow its order, not that of the
// rows: "0307" is 3 then 7, and "07035" is 7, 3 and a lone 5.
TEST_F(Convenio, StatementTextsJoinedInTheOrderOfTheCodes)
{
    instrucao(3, "A#");
    instrucao(7, "B#");
    instrucao(5, "C#");
    EXPECT_EQ(Busca_InstrucaoSQL("0307"), "A#B#");
    EXPECT_EQ(Busca_InstrucaoSQL("07035"), "B#A#C#"); // an odd last character is a code of its own
    EXPECT_EQ(Busca_InstrucaoSQL("0899"), "");
    EXPECT_EQ(Busca_InstrucaoSQL(""), "");
}

// A criterion describes who is refused: if its query returns a row the answer is false, and an
// empty result leaves the decision to the next one. The "$" takes the connection's code, so for
// connection 2 the first text asks for cod_ligacao = 2.
TEST_F(Convenio, EachCriterionRunsWithTheConnectionBound)
{
    usuario(1, {{"situacao", "N"}, {"obs_conta", "SOCIAL"}});
    usuario(2, {{"situacao", "D"}, {"obs_conta", "SOCIAL"}});
    usuario(3, {{"situacao", "N"}, {"obs_conta", "COMUM"}});
    instrucao(1, "SELECT cod_ligacao FROM usuario WHERE cod_ligacao = $ AND situacao <> 'N'#");
    instrucao(2, " select cod_ligacao from usuario where cod_ligacao = $ and obs_conta <> 'SOCIAL' ;#");
    convenio(10, "0102");
    convenio(11, "");
    convenio(12, "09");
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_Convenio(1, 10));
    EXPECT_EQ(r.quantas(), 0);
    // Connection 2 has situacao 'D' and is caught by the first statement; connection 3 passes that
    // one and is caught by the second, because its obs_conta is 'COMUM'.
    for (qint32 cod : {2, 3}) {
        EXPECT_FALSE(Verifica_Convenio(cod, 10)) << cod;
        EXPECT_EQ(r.ultima().texto,
                  QString::fromUtf8("O convênio informado não atende aos critérios para o seu cadastramento. Verifique...!"));
        EXPECT_EQ(r.ultima().estilo, 16);
        EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    }
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_TRUE(Verifica_Convenio(2, 11)); // no criteria
    EXPECT_TRUE(Verifica_Convenio(2, 12)); // codes without a statement
    EXPECT_FALSE(Verifica_Convenio(2, 13)); // no such agreement
}

// Without a "#" the whole text still runs and can still refuse, but no box is shown, so the false
// answer is all the caller gets.
TEST_F(Convenio, TextWithoutTerminatorIsOneCriterionWithoutMessage)
{
    usuario(2, {{"situacao", "D"}});
    instrucao(1, "SELECT cod_ligacao FROM usuario WHERE cod_ligacao = $ AND situacao <> 'N'");
    convenio(10, "01");
    caixa::Roteiro r;
    EXPECT_FALSE(Verifica_Convenio(2, 10));
    EXPECT_TRUE(Verifica_Convenio(1, 10));
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Convenio, OnlyASingleReadOnlyQueryIsEverRun)
{
    usuario(1);
    // The third text adds a second statement after a ";". The fourth closes a parenthesis it never
    // opened, which would end a subquery put around the text and let the DELETE stand alone. The
    // last begins like a query, so a look at its first word alone would let it through.
    const QStringList recusadas = {
        "DELETE FROM usuario WHERE cod_ligacao = $#",
        "UPDATE usuario SET situacao = 'C' WHERE cod_ligacao = $#",
        "SELECT 1 FROM usuario WHERE cod_ligacao = $; DELETE FROM usuario#",
        "SELECT 1 FROM usuario) q; DELETE FROM usuario; SELECT (1#",
        "INSERT INTO usuario (cod_ligacao) SELECT $ + 100#",
        // A write hidden inside a query.
        "SELECT 1 FROM usuario WHERE EXISTS (WITH d AS (DELETE FROM usuario RETURNING 1) SELECT 1 FROM d)#",
    };
    int n = 0;
    for (const QString &sql : recusadas) {
        // Each pass uses code 1 and agreement 10 again, so the rows of the previous pass have to
        // go first.
        contas().exec("DELETE FROM INSTRUCAO_SQL");
        contas().exec("DELETE FROM convenio");
        instrucao(1, sql);
        convenio(10, "01");
        EXPECT_THROW(Verifica_Convenio(1, 10), db::Error) << n;
        // One row left means that no DELETE ran, nor the INSERT, which would have added connection
        // 101.
        EXPECT_EQ(usuarios(), 1) << n;
        ++n;
    }
    // The connection writes normally afterwards.
    usuario(2);
    EXPECT_EQ(usuarios(), 2);
}

TEST_F(Convenio, CriteriaCallOnlyValueFunctions)
{
    usuario(1, {{"situacao", "N"}});
    // Several texts turn on how literals and comments are read. In the E'' text the backslash
    // escapes an apostrophe, so the string ends one apostrophe later and pg_sleep(60) is a real
    // call; a reader ignoring the backslash would take the call for part of a literal. The "--"
    // and $a$ texts work likewise.
    const QStringList recusadas = {
        "SELECT pg_sleep(60)#",
        "SELECT 1 FROM usuario WHERE cod_ligacao = $ AND pg_terminate_backend(1)#",
        "SELECT pg_advisory_lock(1)#",
        "SELECT \"pg_sleep\" (60)#",
        "SELECT 1 FROM pg_catalog.set_config('a.b', 'c', false) x#",
        "SELECT load_extension('x')#",
        "SELECT randomblob(1000000000)#",
        "SELECT 1 -- '\n, pg_sleep(60) -- '\n#",
        "SELECT E'\\' ', pg_sleep(60), ' '#",
        "SELECT $ + $a$ ' $a$, pg_sleep(60), '#",
    };
    int n = 0;
    for (const QString &sql : recusadas) {
        contas().exec("DELETE FROM INSTRUCAO_SQL");
        contas().exec("DELETE FROM convenio");
        instrucao(1, sql);
        convenio(10, "01");
        // The start of the description is compared as well, so that a db::Error raised for another
        // reason does not pass for the refusal.
        try {
            Verifica_Convenio(1, 10);
            ADD_FAILURE() << "accepted: " << sql.toStdString();
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.description().startsWith(QString::fromUtf8("Critério de convênio recusado"))) << n;
        }
        ++n;
    }
    contas().exec("DELETE FROM INSTRUCAO_SQL");
    contas().exec("DELETE FROM convenio");
    // The accepted case: IN stands before a parenthesis without being a function, and the "(1)"
    // within the literal is no call. Connection 1 has situacao 'N', so no row comes back and the
    // answer is true.
    instrucao(1, "SELECT cod_ligacao FROM usuario WHERE cod_ligacao = $ AND UPPER(COALESCE(situacao, 'x')) IN ('D', 'C') "
                 "AND obs_conta <> 'R$ (1)'#");
    convenio(10, "01");
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_Convenio(1, 10));
}

TEST_F(Convenio, AnEndlessCriterionIsStoppedAtTheCommandTimeOut)
{
    usuario(1);
    estado().TimeoutComando = 1;
    // The recursion counts up from 1 while the filter wants n below 0, so there is no first row at
    // which the check could stop early. "$ > 0" holds for connection 1 and keeps the marker in the
    // text.
    instrucao(1, "SELECT 1 FROM (WITH RECURSIVE r AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM r) "
                 "SELECT n FROM r WHERE n < 0) x WHERE $ > 0#");
    convenio(10, "01");
    QElapsedTimer relogio;
    relogio.start();
    try {
        Verifica_Convenio(1, 10);
        ADD_FAILURE() << "no time limit";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.description(), QString::fromUtf8("A instrução passou do tempo limite e foi interrompida."));
    }
    EXPECT_LT(relogio.elapsed(), 10000);
    // The connection goes on working, without a limit.
    usuario(2);
    EXPECT_EQ(usuarios(), 2);
}

// The check works within the transaction the caller has open, so it must read the UPDATE before
// any commit and must not leave the transaction read-only.
TEST_F(Convenio, InsideTheCallersTransactionTheCheckSeesItsChangesAndLeavesItWritable)
{
    usuario(1, {{"situacao", "N"}});
    instrucao(1, "SELECT cod_ligacao FROM usuario WHERE cod_ligacao = $ AND situacao <> 'N'#");
    convenio(10, "01");
    caixa::Roteiro r;
    {
        db::Transaction t(contas());
        contas().exec("UPDATE usuario SET situacao = 'D' WHERE cod_ligacao = 1");
        // A writer with its transaction open takes the refusal's text instead of a box.
        QString aviso;
        EXPECT_FALSE(Verifica_Convenio(1, 10, &aviso));
        EXPECT_EQ(aviso, QString::fromUtf8("O convênio informado não atende aos critérios para o seu "
                                           "cadastramento. Verifique...!"));
        contas().exec("UPDATE usuario SET situacao = 'N' WHERE cod_ligacao = 1");
        EXPECT_TRUE(Verifica_Convenio(1, 10, &aviso));
        // This insert comes after both checks and fails if either left the transaction unable to
        // write.
        usuario(2);
        t.commit();
    }
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(usuarios(), 2);
}

TEST_F(Convenio, AgreementName)
{
    convenio(10, "");
    EXPECT_EQ(Busca_NomeConvenio("010"), "CONVENIO SOCIAL");
    EXPECT_EQ(Busca_NomeConvenio("11"), "");
    EXPECT_EQ(Busca_NomeConvenio(""), "");
}

// The answer is the month after the one in Controle, 202005 to 202006, and one month later still
// once the zone has open readings or charges for 202006. The last argument picks which: true looks
// at readings, false at charges. With an empty zone, the connection in the second argument
// supplies it.
TEST_F(Convenio, BillingMonthMovesOnWhenTheZoneIsAlreadyReadOrBilled)
{
    usuario(1, {{"Quadrante_zona", "A"}, {"sub_quadrante_rota", 1}, {"setor", 2}, {"quadra", 3}});
    // Route 1 matches connection 1 in zone, setor and quadra too, so it is that connection's own
    // route.
    auto rota = [&](const char *sit, int subRota) {
        insere(contas(), "rota_leitura",
               {{"quadrante_zona", "A"}, {"sub_quadrante_rota", subRota}, {"setor", 2}, {"quadra", 3}, {"situacao", sit}});
    };
    controle("202005", "202005", 0, 0);
    EXPECT_EQ(Busca_MesReferencia("", 1, true), "202006");
    EXPECT_EQ(Busca_MesReferencia("", 1, false), "202006");
    insere(contas(), "Leitura_e_outros",
           {{"cod_ligacao", 9}, {"data_ref", "202006"}, {"cod_servico", 1}, {"situacao", "F"}, {"quadrante_zona", "A"}});
    EXPECT_EQ(Busca_MesReferencia("", 1, true), "202006"); // already billed readings do not count
    insere(contas(), "Leitura_e_outros",
           {{"cod_ligacao", 10}, {"data_ref", "202006"}, {"cod_servico", 1}, {"situacao", "L"}, {"quadrante_zona", "A"}});
    EXPECT_EQ(Busca_MesReferencia("", 1, true), "202007");
    EXPECT_EQ(Busca_MesReferencia(" B ", 1, true), "202006");
    EXPECT_EQ(Busca_MesReferencia(" A ", 0, true), "202007");
    insere(contas(), "faturamento", {{"cod_ligacao", 9}, {"data_ref", "202006"}, {"cod_servico", 1}, {"quadrante_zona", "A"}});
    EXPECT_EQ(Busca_MesReferencia("", 1, false), "202007");

    // From here the states in rota_leitura decide instead: the reading and faturamento rows for
    // 202006 are still there, yet both answers fall back to 202006 while no route is at '3'.
    contas().exec("UPDATE Controle SET LeituraComImpConta = 1");
    rota("1", 1);
    rota("0", 2);
    EXPECT_EQ(Busca_MesReferencia("", 1, false), "202006");
    EXPECT_EQ(Busca_MesReferencia("", 1, true), "202006");
    // Another route of the zone read: the charge waits for the zone, the reading for the route.
    contas().exec("UPDATE rota_leitura SET situacao = '3' WHERE sub_quadrante_rota = 2");
    EXPECT_EQ(Busca_MesReferencia("", 1, false), "202007");
    EXPECT_EQ(Busca_MesReferencia("", 1, true), "202006");
    contas().exec("UPDATE rota_leitura SET situacao = '3' WHERE sub_quadrante_rota = 1");
    EXPECT_EQ(Busca_MesReferencia("", 1, true), "202007");
}

// True means that the request must wait. Whether an open inspection counts depends on the type's
// emite_vistoria; the type's tipo, %TRANSF in the observation or "N" as second argument can lift
// the wait.
TEST_F(Convenio, OpenWorkOrdersHoldBackTheTransfer)
{
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 1}, {"tipo", 1}, {"emite_vistoria", "01"}});
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 2}, {"tipo", 1}, {"emite_vistoria", "00"}});
    insere(req(), "Tipo_Requerimento", {{"cod_requerimento", 3}, {"tipo", 2}, {"emite_vistoria", "00"}});
    auto os = [&](int num, const char *natureza, const char *sit) {
        insere(req(), "OS", {{"num_os", num}, {"ano_os", 2024}, {"num_requerimento", 5}, {"data_ref_requerimento", "202403"},
                             {"natureza", natureza}, {"situacao", sit}});
    };
    auto linha = [](int tipo, const QString &obs) {
        return db::Row({"Tipo_requerimento", "Num_requerimento", "Data_ref_requerimento", "observacaoReq"},
                       {tipo, 5, "202403", obs});
    };
    os(1, "Vistoria de ligacao", "0");
    os(2, "LIGACAO DE AGUA", "3");
    EXPECT_TRUE(Verifica_OSAbertasReq(linha(1, ""), "X"));
    EXPECT_FALSE(Verifica_OSAbertasReq(linha(2, ""), "X")); // only an inspection open, type without inspections
    EXPECT_FALSE(Verifica_OSAbertasReq(linha(1, "OBS %TRANSF OK"), "X"));
    EXPECT_FALSE(Verifica_OSAbertasReq(linha(1, ""), "N"));
    EXPECT_FALSE(Verifica_OSAbertasReq(linha(3, ""), "X"));
    os(3, "LIGACAO DE ESGOTO", "0");
    EXPECT_TRUE(Verifica_OSAbertasReq(linha(2, ""), "X"));
    EXPECT_FALSE(Verifica_OSAbertasReq(linha(2, "%TRANSF"), "X"));
}

TEST_F(Convenio, TransferLogRow)
{
    // 70000 does not fit in 16 bits: 70000 - 65536 leaves 4464, the value expected in Posicao.
    Grava_LogTransf(Monta_LogTransf(7, 15, "202403", 30, 2024, 70000)); // the position narrowed to 16 bits
    const RegLogTransf vazio = Limpa_LogTransf();
    EXPECT_EQ(vazio.Operador, "OPERADOR T");
    EXPECT_EQ(vazio.NumOS, 0);
    const db::Rows r = req().query("SELECT * FROM LogTransfDados");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("Cod_ligacao"), 7);
    EXPECT_EQ(r[0].integer("Num_requerimento"), 15);
    EXPECT_EQ(r[0].text("Data_ref_requerimento"), "202403");
    EXPECT_EQ(r[0].integer("Num_os"), 30);
    EXPECT_EQ(r[0].integer("Ano_os"), 2024);
    EXPECT_EQ(r[0].text("Operador"), "OPERADOR T");
    EXPECT_EQ(r[0].integer("Posicao"), qint16(70000));
    EXPECT_LE(qAbs(r[0].dateTime("Data_transf").secsTo(QDateTime::currentDateTime())), 60);
}

// A step logged without a reference month or an operator (a run started
// without one) keeps empty texts: the columns hold no NULL.
TEST_F(Convenio, ATransferLogRowWithoutMonthOrOperatorHoldsEmptyTexts)
{
    Grava_LogTransf(req(), RegLogTransf{});
    const db::Rows r = req().query("SELECT Data_ref_requerimento, Operador FROM LogTransfDados");
    ASSERT_EQ(r.size(), 1);
    EXPECT_FALSE(r[0].isNull("Data_ref_requerimento") || r[0].isNull("Operador"));
    EXPECT_EQ(r[0].text("Data_ref_requerimento") + r[0].text("Operador"), "");
}

// A request's steps written together are the rows its steps written one by
// one make, in the same order, across the statements a long trace takes and
// where the request (or its connection code) changes in the list.
TEST_F(Convenio, ARequestsStepsWrittenTogetherAreTheRowsWrittenOneByOne)
{
    // The changes fall at different steps: connection at 120, request at 150, month at 200,
    // operator at 225. Steps divisible by 3 carry an order, such as 503 of 2024 at step 3; the
    // others carry 0.
    QVector<RegLogTransf> passos;
    for (int i = 0; i < 230; ++i) {
        RegLogTransf r = Monta_LogTransf(i < 120 ? 0 : 101, i < 150 ? 15 : 16, i < 200 ? "202403" : "202404",
                                         i % 3 ? 0 : 500 + i, qint16(i % 3 ? 0 : 2024), 400 + i);
        if (i == 225)
            r.Operador = "OUTRO";
        passos << r;
    }
    // Reads the rows in the order of Indice and then empties the table, so the second way of
    // writing starts from nothing. Data_transf stays out of the compared text because the two runs
    // write at different times.
    const auto linhas = [&] {
        QStringList out;
        for (const db::Row &r : req().query("SELECT * FROM LogTransfDados ORDER BY Indice")) {
            EXPECT_LE(qAbs(r.dateTime("Data_transf").secsTo(QDateTime::currentDateTime())), 60);
            out << QStringList{r.text("Cod_ligacao"), r.text("Num_requerimento"), r.text("Data_ref_requerimento"),
                               r.text("Num_os"), r.text("Ano_os"), r.text("Operador"), r.text("Posicao")}
                       .join('|');
        }
        req().exec("DELETE FROM LogTransfDados");
        return out;
    };
    const FormatoLogTransf f = FormatoLogTransfEm(req());
    for (const RegLogTransf &r : passos)
        Grava_LogTransf(req(), f, r);
    const QStringList umAUm = linhas();
    ASSERT_EQ(umAUm.size(), passos.size());
    {
        db::Transaction t(req());
        Grava_LogTransf(req(), f, passos);
        t.commit();
    }
    EXPECT_EQ(linhas(), umAUm);
}
