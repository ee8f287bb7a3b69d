#include "harness/registro_travas.h"
#include "platform/db/trava.h"
#include "harness/fixture.h"
#include "harness/ordem_travas.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"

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
        rqtest::travas::recolhe();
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
        for (const ViolacaoOrdem &v : confereOrdem(rqtest::travas::recolhe()))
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

// The program takes a table's rows by its key's columns in one order
// (requests by reference, then number): a key above one taken before in the
// first of them that differs comes after it, whatever the others hold. Two
// writers over (4, 202402) and (5, 202401), one going by number, the other
// by reference, deadlocked on PostgreSQL.
TEST_F(OrdemTravasChaves, AKeyIsBelowAnotherByTheFirstColumnOfTheProgramsOrderThatDiffers)
{
    struct Caso {
        const char *tabela, *ondeAntes;
        QVariantList antes;
        const char *ondeDepois;
        QVariantList depois;
        bool menor;
    };
    const char *const pedido = "num_requerimento = ? AND data_ref_requerimento = ?";
    const char *const os = "num_os = ? AND ano_os = ?";
    const char *const coletorOS = "numarq = ? AND dataprocarq = ? AND num_os = ? AND ano_os = ?";
    const char *const coletor = "numarq = ? AND dataprocarq = ?";
    const char *const linha = "num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ? AND "
                              "cod_servico = ?";
    const char *const guia = "num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ?";
    const char *const capa = "dt_pagto = ? AND cod_banco = ? AND cod_agencia = ? AND lote = ?";
    const QDate dia(2024, 3, 1);
    const Caso casos[] = {
        {"REQUERIMENTO", pedido, {4, "202402"}, pedido, {5, "202401"}, true},
        {"REQUERIMENTO", pedido, {5, "202401"}, pedido, {4, "202402"}, false},
        {"OS", os, {1, 2026}, os, {9, 2025}, true},
        {"OS", os, {9, 2025}, os, {1, 2026}, false},
        // A column of the order only one of them names tells nothing; one
        // outside it does not hide those that differ.
        {"OS", os, {9, 2025}, "num_os = ?", {1}, false},
        {"OS", os, {2, 2025}, "num_os = ? AND ano_os = ? AND situacao = '1'", {1, 2025}, true},
        {"OS_COLETOR_OS", coletorOS, {1, "012025", 5, 2025}, coletorOS, {2, "012025", 4, 2025}, true},
        {"OS_COLETOR_OS", coletorOS, {2, "012025", 4, 2025}, coletorOS, {1, "012025", 5, 2025}, false},
        {"OS_COLETOR", coletor, {2, "012025"}, coletor, {1, "022025"}, true},
        {"FATURAMENTO", linha, {4, "202401", 5, 2, 10}, linha, {4, "202401", 5, 1, 20}, true},
        {"FATURAMENTO", linha, {4, "202401", 5, 1, 20}, linha, {4, "202401", 5, 2, 10}, false},
        {"espelho_conta", guia, {4, "202401", 5, 1}, guia, {4, "202401", 4, 2}, true},
        {"capa_lote", capa, {dia, 2, 1, 1}, capa, {dia, 1, 9, 9}, true},
        {"capa_lote", capa, {dia, 1, 9, 9}, capa, {dia.addDays(1), 1, 1, 1}, false},
    };
    for (const Caso &c : casos) {
        const QString tabela = c.tabela, muda = QString(c.ondeAntes).section(' ', 0, 0);
        const auto escreve = [&](const char *onde, const QVariantList &valores) {
            req().exec("UPDATE " + tabela + " SET " + muda + " = " + muda + " WHERE " + onde, valores);
        };
        const QStringList esperadas = c.menor ? QStringList{tabela.toUpper() + " > " + tabela.toUpper()} : QStringList{};
        EXPECT_EQ(violacoes([&] {
                      escreve(c.ondeAntes, c.antes);
                      escreve(c.ondeDepois, c.depois);
                  }),
                  esperadas)
            << c.tabela << ": " << c.ondeDepois << " " << QVariant(c.depois).toStringList().join(", ").toStdString();
    }
}

// A hold of several rows by a list of keys takes them in the order its
// ORDER BY of that column gives: each is a key of its own. A list without
// it is a filter of rows the check cannot tell apart (a list of states).
TEST_F(OrdemTravasChaves, TheRowsOfAListAreTakenOneByOneInTheStatementsOrder)
{
    const auto lista = [&](const char *fim, const QVariantList &valores) {
        db::holdForDelete(req(), "OS", QString("ano_os = ? AND num_os IN (?, ?)") + fim, valores);
    };
    struct Caso {
        int antes; // an order held alone first (0: none)
        const char *fim;
        QVariantList valores;
        QStringList esperadas;
    };
    const Caso casos[] = {
        {0, " ORDER BY num_os", {2025, 2, 1}, {}},
        {2, "", {2025, 2, 1}, {}},
        {1, " ORDER BY num_os", {2025, 2, 1}, {}},
        {2, " ORDER BY num_os", {2025, 2, 1}, {"OS > OS"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(violacoes([&] {
                      if (c.antes)
                          seguraOS(c.antes);
                      lista(c.fim, c.valores);
                  }),
                  c.esperadas)
            << c.antes << c.fim << " " << QVariant(c.valores).toStringList().join(", ").toStdString();
}

// A writer that deletes two parent rows in key order, one statement each,
// and another workstation that holds both in one statement, naming them
// the other way round: the hold waits at the first row without having
// taken the second, so the delete goes on and the hold ends after it. (Rows
// taken in the named order, or the table's, deadlocked on PostgreSQL: the
// rows are stored against key order here, so a scan meets the second
// first.)
TEST_F(OrdemTravasChaves, AHoldOfSeveralParentsInOneStatementWaitsInKeyOrder)
{
    req().exec("CREATE TABLE PAI_T (cod INTEGER NOT NULL)");
    for (int cod : {2, 1})
        req().exec("INSERT INTO PAI_T (cod) VALUES (?)", {cod});
    SegundaEstacao b(params);
    int restam = -1;
    const Intercalado r = intercala(
        b, "^DELETE FROM PAI_T",
        [&] {
            db::Transaction t(req());
            db::holdForDelete(req(), "PAI_T", "cod = ?", {1});
            req().exec("DELETE FROM PAI_T WHERE cod = ?", {2});
            t.commit();
        },
        [&] {
            db::Connection &c = *rq::estado().Conexao_Requerimento;
            db::Transaction t(c);
            db::holdParentsAhead(c, "PAI_T", "cod", {2, 1, 2});
            restam = c.scalar("SELECT COUNT(*) FROM PAI_T").toInt();
            t.commit();
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(restam, 1);
}

// A writer that holds a whole reference's requests goes back to one of them
// after a request of the next reference: that row waits on nobody. Taken
// only by a shared hold it still does; a key lower in every column is
// flagged all the same.
TEST_F(OrdemTravasChaves, RowsAnExclusiveHoldTookBeforeAreTheWritersAlready)
{
    const auto requerimento = [&](int num, const char *ref) {
        req().exec("UPDATE REQUERIMENTO SET situacao = 1 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                   {num, ref});
    };
    const auto porMes = [&](bool exclusiva) {
        const auto segura = exclusiva ? db::holdForDelete : db::holdParent;
        segura(req(), "REQUERIMENTO", "data_ref_requerimento = ?", {"202401"});
    };
    struct Caso {
        bool exclusiva;
        int num;
        QStringList esperadas;
    };
    const Caso casos[] = {
        {true, 5, {}},
        {false, 5, {"REQUERIMENTO > REQUERIMENTO"}},
        {true, 3, {"REQUERIMENTO > REQUERIMENTO"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(violacoes([&] {
                      porMes(c.exclusiva);
                      requerimento(4, "202402");
                      requerimento(c.num, "202401");
                  }),
                  c.esperadas)
            << (c.exclusiva ? "exclusive, " : "shared, ") << c.num;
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
                             "estacao TEXT, pid INTEGER, expira TEXT NOT NULL, operador TEXT, janela TEXT)");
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
        EXPECT_EQ(rqtest::travas::tabelasTocadas(c.sql, &propria), c.tabelas) << c.sql;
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
        EXPECT_EQ(rqtest::travas::condicoes(c.sql, c.valores), c.esperadas) << c.sql;

    struct Chaves {
        const char *sql;
        QVariantList valores;
        std::vector<QVariantMap> esperadas;
    };
    const Chaves chaves[] = {
        {"SELECT 1 FROM servico WHERE cod_servico IN (?, ?, ?) ORDER BY cod_servico FOR KEY SHARE",
         {12, 9, 10},
         {{{"COD_SERVICO", 9}}, {{"COD_SERVICO", 10}}, {{"COD_SERVICO", 12}}}},
        {"SELECT 1 FROM os WHERE ano_os = ? AND num_os IN (?, 3) ORDER BY num_os FOR UPDATE",
         {2025, 7},
         {{{"ANO_OS", 2025}, {"NUM_OS", "3"}}, {{"ANO_OS", 2025}, {"NUM_OS", 7}}}},
        {"SELECT 1 FROM os WHERE ano_os = ? AND num_os IN (?, ?) FOR UPDATE", {2025, 2, 1}, {{{"ANO_OS", 2025}}}},
        {"SELECT 1 FROM os WHERE num_os IN (?, ?) ORDER BY num_os DESC FOR UPDATE", {1, 2}, {{}}},
        {"SELECT * FROM requerimento WHERE situacao IN (0, 1) ORDER BY data_ref_requerimento /* FOR UPDATE */", {}, {{}}},
        {"SELECT 1 FROM os WHERE num_os IN (SELECT num_os FROM x) AND ano_os = ? FOR UPDATE",
         {2025},
         {{{"ANO_OS", 2025}}}},
        {"SELECT 1 FROM os WHERE num_os = ? FOR UPDATE", {7}, {{{"NUM_OS", 7}}}},
    };
    for (const Chaves &c : chaves)
        EXPECT_EQ(rqtest::travas::chavesTomadas(c.sql, c.valores), c.esperadas) << c.sql;

    const auto linhas = rqtest::travas::linhasInseridas(
        "INSERT INTO req.os (num_os, ano_os, obs, data) VALUES (?, 2025, 'x', now()), (?, ?, 'y', ?)", {1, 2, 2026, 3});
    ASSERT_TRUE(linhas.has_value());
    EXPECT_EQ(*linhas, (std::vector<QVariantMap>{{{"NUM_OS", 1}, {"ANO_OS", "2025"}, {"OBS", "x"}},
                                                 {{"NUM_OS", 2}, {"ANO_OS", 2026}, {"OBS", "y"}, {"DATA", 3}}}));
    EXPECT_FALSE(rqtest::travas::linhasInseridas("INSERT INTO os (num_os) SELECT 1", {}).has_value());
}

} // namespace
