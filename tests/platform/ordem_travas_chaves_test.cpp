#include "platform/db/ordem_travas.h"
#include "platform/db/trava.h"
#include "support/fixture.h"
#include "support/ordem_travas.h"

using namespace rqtest;

namespace {

// What the lock-order check sees beyond the first touch of each table: the
// rows themselves, by the keys a statement names.
class OrdemTravasChaves : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        req().exec("INSERT INTO REQUERIMENTO (num_requerimento, data_ref_requerimento) VALUES (1, '012025')");
        for (int os : {1, 2})
            req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento) "
                       "VALUES (?, 2025, 1, '012025')",
                       {os});
        db::travas::recolhe();
    }
    // The check's verdict on one transaction of `passos`.
    QStringList violacoes(const std::function<void()> &passos)
    {
        {
            db::Transaction t(req());
            passos();
            t.commit();
        }
        QStringList out;
        for (const ViolacaoOrdem &v : confereOrdem(db::travas::recolhe()))
            out << v.antes + " > " + v.depois;
        return out;
    }
    void seguraOS(int os) { db::holdForDelete(req(), "OS", "num_os = ? AND ano_os = ?", {os, 2025}); }
    void seguraRequerimento() { db::holdParent(req(), "REQUERIMENTO", "num_requerimento = ?", {1}); }
    void escreveLote() { req().exec("UPDATE OS_COLETOR SET numarq = 1 WHERE numarq = ?", {1}); }
};

TEST_F(OrdemTravasChaves, TwoRowsOfOneTableAreTakenInKeyOrder)
{
    EXPECT_EQ(violacoes([&] {
                  seguraOS(2);
                  seguraOS(1);
              }),
              QStringList{"OS > OS"});
    EXPECT_EQ(violacoes([&] {
                  seguraOS(1);
                  seguraOS(2);
                  req().exec("UPDATE OS SET situacao = '1' WHERE num_os = ? AND ano_os = ?", {1, 2025});
                  // Other columns: no key order to go by.
                  req().exec("DELETE FROM OS WHERE num_requerimento = 0");
              }),
              QStringList{});
}

// A row the transaction inserted is its own; an insert does not make the
// table's other rows so.
TEST_F(OrdemTravasChaves, AnInsertExemptsItsOwnRowOnly)
{
    EXPECT_EQ(violacoes([&] {
                  req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento) "
                             "VALUES (?, ?, 1, '012025')",
                             {3, 2025});
                  escreveLote();
                  req().exec("UPDATE OS SET situacao = '1' WHERE num_os = ? AND ano_os = ?", {1, 2025});
              }),
              QStringList{"OS_COLETOR > OS"});
    EXPECT_EQ(violacoes([&] {
                  req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento) "
                             "VALUES (4, 2025, 1, '012025')");
                  seguraRequerimento();
                  escreveLote();
                  req().exec("UPDATE OS SET situacao = '1' WHERE num_os = ? AND ano_os = ?", {4, 2025});
                  seguraOS(4);
              }),
              QStringList{});
}

// The lease table a first row hold makes is no upgrade step; a change of a
// table's shape still is.
TEST_F(OrdemTravasChaves, OnlyAnUpgradeStepsSchemaChangeExemptsItsTransaction)
{
    EXPECT_EQ(violacoes([&] {
                  req().exec("CREATE TABLE IF NOT EXISTS rq_reserva (chave TEXT PRIMARY KEY, dono TEXT NOT NULL, "
                             "estacao TEXT, pid INTEGER, expira TEXT NOT NULL)");
                  seguraOS(1);
                  seguraRequerimento();
              }),
              QStringList{"OS > REQUERIMENTO"});
    EXPECT_EQ(violacoes([&] {
                  req().exec("ALTER TABLE OS ADD COLUMN rq_passo INTEGER");
                  seguraOS(1);
                  seguraRequerimento();
              }),
              QStringList{});
}

TEST_F(OrdemTravasChaves, AWriteAfterCommonTablesIsReadForItsTable)
{
    EXPECT_EQ(violacoes([&] {
                  escreveLote();
                  req().exec("WITH r AS (SELECT num_os FROM OS WHERE num_os = 1) "
                             "UPDATE OS SET situacao = '1' WHERE num_os IN (SELECT num_os FROM r)");
              }),
              QStringList{"OS_COLETOR > OS"});
    EXPECT_EQ(violacoes([&] {
                  seguraRequerimento();
                  req().exec("WITH r AS (SELECT num_os FROM OS WHERE num_os = 1) "
                             "DELETE FROM OS_COLETOR_OS WHERE num_os IN (SELECT num_os FROM r)");
                  escreveLote();
              }),
              QStringList{});
}

TEST(OrdemTravasChavesTexto, TheTablesAndRowsOfAStatementAreReadFromItsText)
{
    struct Caso {
        const char *sql;
        QStringList tabelas;
        bool propria;
    };
    const Caso casos[] = {
        {"WITH RECURSIVE a (n) AS (SELECT 1), b AS MATERIALIZED (SELECT 2) SELECT * FROM os", {}, false},
        {"WITH a AS (SELECT 1) UPDATE OR IGNORE req.os SET situacao = 1", {"OS"}, false},
        {"WITH a AS (SELECT 1) DELETE FROM os_coletor WHERE x IN (SELECT 1 FROM a)", {"OS_COLETOR"}, false},
        {"WITH a AS (SELECT num_os FROM os) INSERT INTO os_supervisao (num_os) SELECT num_os FROM a", {"OS_SUPERVISAO"},
         true},
        {"WITH m AS (UPDATE os SET situacao = 1 RETURNING num_os) INSERT INTO os_equipe (num_os) SELECT num_os FROM m",
         {"OS", "OS_EQUIPE"},
         false},
        {"WITH a AS (SELECT num_os FROM os FOR UPDATE) SELECT * FROM a", {"OS"}, false},
    };
    for (const Caso &c : casos) {
        bool propria = !c.propria;
        EXPECT_EQ(db::travas::tabelasTocadas(c.sql, &propria), c.tabelas) << c.sql;
        EXPECT_EQ(propria, c.propria) << c.sql;
    }

    struct Condicoes {
        const char *sql;
        QVariantList valores;
        QVariantMap esperadas;
    };
    const Condicoes condicoes[] = {
        {"SELECT rowid AS rq_rowid, * FROM req.OS WHERE num_os = ? AND o.ano_os = ? FOR UPDATE",
         {7, 2025},
         {{"NUM_OS", 7}, {"ANO_OS", 2025}}},
        {"UPDATE os SET situacao = ?, obs = 'a = ''?''' WHERE num_os = ? AND situacao <> '9' AND ano_os = -1",
         {1, 7},
         {{"NUM_OS", 7}, {"ANO_OS", "-1"}}},
        {"UPDATE os SET a = 1 WHERE (num_os = ? AND ano_os = 1) OR num_os = 2", {7}, {}},
        {"DELETE FROM os WHERE num_os = ? OR ano_os = ?", {7, 2025}, {}},
        {"SELECT 1 FROM os o JOIN os_coletor_os c ON c.num_os = o.num_os WHERE num_os = ? FOR UPDATE OF c", {7}, {}},
        {"SELECT 1 FROM os WHERE num_os IN (SELECT num_os FROM x WHERE y = ?) AND ano_os = ? /* FOR UPDATE */",
         {1, 2025},
         {{"ANO_OS", 2025}}},
    };
    for (const Condicoes &c : condicoes)
        EXPECT_EQ(db::travas::condicoes(c.sql, c.valores), c.esperadas) << c.sql;

    const auto linhas = db::travas::linhasInseridas(
        "INSERT INTO req.os (num_os, ano_os, obs, data) VALUES (?, 2025, 'x', now()), (?, ?, 'y', ?)", {1, 2, 2026, 3});
    ASSERT_TRUE(linhas.has_value());
    EXPECT_EQ(*linhas, (std::vector<QVariantMap>{{{"NUM_OS", 1}, {"ANO_OS", "2025"}, {"OBS", "x"}},
                                                 {{"NUM_OS", 2}, {"ANO_OS", 2026}, {"OBS", "y"}, {"DATA", 3}}}));
    EXPECT_FALSE(db::travas::linhasInseridas("INSERT INTO os (num_os) SELECT 1", {}).has_value());
}

} // namespace
