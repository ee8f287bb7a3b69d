/*
 * Runs the existence probes for columns, functions, triggers and databases against real objects,
 * and the read and write of one settings value in the request database. Each test creates what it
 * needs through the fixture's two connections, req() and contas(), then compares the probes'
 * answers with the expected ones. Names are often given in another letter case than the one they
 * were created with, and several tests pair a true answer with a false one, so a probe that gave a
 * constant answer would fail.
 */
#include "upgrade/sondas.h"
#include "harness/fixture.h"

using namespace rq;

namespace {

class Sondas : public rqtest::BancoTeste {
protected:
    // A trigger on the request database's settings table.
    void criaGatilho(const QString &nome)
    {
        // A PostgreSQL trigger can only call a function, so nome + "_fn" has to exist before the
        // trigger. SQLite takes the body inline and requires at least one statement in it, hence a
        // SELECT that changes nothing.
        if (rqtest::usaPostgres()) {
            req().exec("CREATE FUNCTION " + nome + "_fn() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql");
            req().exec("CREATE TRIGGER " + nome + " AFTER INSERT ON ControleTelas FOR EACH ROW EXECUTE FUNCTION " + nome + "_fn()");
        } else {
            req().exec("CREATE TRIGGER " + nome + " AFTER INSERT ON ControleTelas BEGIN SELECT 1; END");
        }
    }
    // Takes the connection as a parameter so that the same key can be counted in both databases.
    int linhas(db::Connection &c, int indice)
    {
        return c.scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'SysTeste' AND tela = 'CONTROLE' AND Indice = ?",
                        {indice}).toInt();
    }
};

} // namespace

TEST_F(Sondas, ColumnProbesIgnoreLetterCaseAndAnswerFalseForAMissingTable)
{
    struct Caso {
        bool req;
        const char *tabela, *coluna;
        bool esperado;
    };
    const Caso casos[] = {
        {false, "usuario", "TELEMETRIA", true}, {false, "Usuario", "telemetria", true},
        {false, "USUARIO", "sem_coluna", false}, {false, "NAO_EXISTE_T", "telemetria", false},
        {true, "requerimento", "NUM_REQUERIMENTO", true}, {true, "Requerimento", "num_requerimento", true},
        {true, "NAO_EXISTE_T", "num_requerimento", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + "." + c.coluna);
        EXPECT_EQ(c.req ? Existe_CampoReq(c.tabela, c.coluna) : Existe_CampoCC(c.tabela, c.coluna, "U"), c.esperado);
    }
}

TEST_F(Sondas, ColumnProbesCountUserTablesOnlyNotViews)
{
    req().exec("CREATE VIEW VW_SONDA_T AS SELECT Num_requerimento AS coluna_da_visao FROM Requerimento");
    contas().exec("CREATE VIEW VW_SONDA_T AS SELECT cod_ligacao AS coluna_da_visao FROM USUARIO");
    EXPECT_FALSE(Existe_CampoReq("VW_SONDA_T", "coluna_da_visao"));
    EXPECT_FALSE(Existe_CampoCC("VW_SONDA_T", "coluna_da_visao", "U"));
    // The same view and column answer true once the kind asked for is "V", so the false answers
    // above come from the kind of object and not from a name that is missing.
    EXPECT_TRUE(Existe_CampoCC("VW_SONDA_T", "coluna_da_visao", "V"));
}

TEST_F(Sondas, FunctionProbesAnswerFalseForAProcedureOrAViewOfTheName)
{
    contas().exec("CREATE VIEW fn_sonda_visao AS SELECT 1 AS x");
    EXPECT_FALSE(Existe_FuncaoCC("fn_sonda_visao"));
    if (rqtest::usaPostgres()) {
        contas().exec("CREATE PROCEDURE fn_sonda_proc() LANGUAGE sql AS $$ SELECT 1 $$");
        EXPECT_FALSE(Existe_FuncaoCC("fn_sonda_proc"));
        // Created through req() alone: the request probe finds it under an upper-case name, while
        // the accounts probe must not see it.
        req().exec("CREATE FUNCTION fn_sonda_req(x integer) RETURNS integer AS $$ SELECT x $$ LANGUAGE sql");
        EXPECT_TRUE(Existe_FuncaoReq("FN_SONDA_REQ"));
        EXPECT_FALSE(Existe_FuncaoCC("fn_sonda_req"));
    } else {
        // SQLite's functions live in the program, registered on every connection.
        EXPECT_TRUE(Existe_FuncaoCC("rq_fold"));
        EXPECT_TRUE(Existe_FuncaoReq("rq_fold"));
    }
}

TEST_F(Sondas, TriggerProbeGivesTheSameAnswerThroughEitherConnection)
{
    criaGatilho("trg_sonda_req");
    for (int modo : {0, 1}) {
        EXPECT_TRUE(Existe_TriggerReq("TRG_SONDA_REQ", modo)) << modo;
        EXPECT_FALSE(Existe_TriggerReq("trg_sem_gatilho", modo)) << modo;
    }
    EXPECT_FALSE(Existe_TriggerCC("trg_sonda_req"));
}

TEST_F(Sondas, DatabaseProbeKnowsTheSuiteDatabases)
{
    EXPECT_TRUE(Existe_BancoDados("REQUERIM"));
    EXPECT_TRUE(Existe_BancoDados(" contas "));
    EXPECT_FALSE(Existe_BancoDados("REQ999999"));
}

// The request database's own settings: one row added once, then changed in
// place; nothing written to the accounts settings nor to the audit log.
TEST_F(Sondas, RequestSettingsAddOnceUpdateAndReadMissingAsEmpty)
{
    // Taken before any call, so the last line can show that neither the reads nor the two writes
    // added an audit row.
    const int auditoria = contas().scalar("SELECT COUNT(*) FROM auditoria").toInt();
    EXPECT_EQ(LeGrava_ControleTelasReq(false, "SysTeste", "CONTROLE", 300), "");
    // Reading a missing key must not create its row.
    EXPECT_EQ(linhas(req(), 300), 0);
    EXPECT_EQ(LeGrava_ControleTelasReq(true, "SysTeste", "CONTROLE", 300, "6.0.30"), "");
    // The second write also answers "", not the 6.0.30 it replaces.
    EXPECT_EQ(LeGrava_ControleTelasReq(true, "SysTeste", "CONTROLE", 300, "6.0.31"), "");
    EXPECT_EQ(linhas(req(), 300), 1);
    EXPECT_EQ(linhas(contas(), 300), 0);
    EXPECT_EQ(LeGrava_ControleTelasReq(false, "SysTeste", "CONTROLE", 300), "6.0.31");
    // Here the row exists but its value is NULL, which must read like a missing row.
    req().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('SysTeste', 'CONTROLE', 301, NULL)");
    EXPECT_EQ(LeGrava_ControleTelasReq(false, "SysTeste", "CONTROLE", 301), "");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), auditoria);
}
