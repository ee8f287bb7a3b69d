/*
 * Checks that undoing a chain of upgrade steps from the latest schema gives the baseline, and that
 * folding the chain forward again gives back the latest. The schema tests work on models in
 * memory: cadeiaDeTeste supplies a latest schema with its matching chain, linhaBase walks it back
 * and dobra walks it forward. The last test has montaPar build real CONTAS and REQUERIM databases
 * from such folds and reads them back with diferencas. Another compares BASELINE.md under
 * RQ_SOURCE_DIR with the generated text, after rewriting it when RQ_GRAVA_BASELINE is 1.
 */
#include "upgrade/comparador.h"
#include "upgrade/linhabase.h"
#include "harness/fixture.h"

#include <QFile>

using namespace upgrade;
using schema::Coluna;

namespace {

// The result of the lookup is dereferenced unchecked, so nome has to be a table the registry
// declares for b.
schema::Tabela doRegistro(schema::Banco b, const char *nome) { return *schema::registro().busca(b, nome); }

// A small schema at its latest version and the chain that led to it.
struct Teste {
    Modelo atual;
    Modelo requerim;
    Cadeia cadeia;
};

// The latest schema and the chain have to agree exactly, because linhaBase starts from atual and
// takes back what each step did. CLIENTE_T is made by no step, so it outlives the undoing in an
// older shape, while PEDIDO_T comes from the 2.9.10 step and goes with it.
Teste cadeiaDeTeste()
{
    schema::Tabela cliente;
    cliente.nome = "CLIENTE_T";
    cliente.colunas = {{"cod", schema::Int(), true, {}},
                       {"nome", schema::VarChar(40), true, "''"},
                       {"email", schema::VarChar(60), false, {}}};
    cliente.chave = {"cod"};
    cliente.indices = {{"Idx_nome", {"nome"}}};
    schema::Tabela pedido;
    pedido.nome = "PEDIDO_T";
    pedido.colunas = {{"num", schema::Int(), true, {}}, {"cod", schema::Int(), false, {}}};
    pedido.chave = {"num"};
    const QString visao = "SELECT cod, nome FROM CLIENTE_T";

    Teste t;
    t.atual.banco = schema::Banco::Contas;
    t.atual.tabelas = {cliente, pedido, doRegistro(schema::Banco::Contas, "ControleTelas")};
    t.atual.visoes = {{schema::Banco::Contas, "VW_CLIENTE_T", visao}};
    // This seed is the row the 6.0.31 step sets, key and value alike, so undoing that step empties
    // the seeds.
    t.atual.sementes = {{"ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString("CONTROLE")}, {"Indice", 27}},
                         {{"valor", QString("S")}}}};
    t.requerim.banco = schema::Banco::Requerim;
    t.requerim.tabelas = {doRegistro(schema::Banco::Requerim, "ControleTelas")};
    t.cadeia = {
        {"2.9.10", {criaTabela(pedido)}},
        {"4.0.00",
         {adicionaColuna("CLIENTE_T", cliente.colunas[2]),
          alteraColuna("CLIENTE_T", cliente.colunas[1], {"nome", schema::VarChar(30), false, {}}, true)}},
        {"5.0.03", {criaIndice("CLIENTE_T", cliente.indices[0]), criaVisao(schema::Banco::Contas, "VW_CLIENTE_T", visao)}},
        {"6.0.31", {configuracao("SysKVTContas", "CONTROLE", 27, "S")}},
    };
    return t;
}

class Montagem : public ::testing::Test {
protected:
    void SetUp() override { params = rqtest::novosParametros(dir); }
    void TearDown() override
    {
        // The connections are locals of the test body, so they are already closed when the
        // databases are dropped.
        schema::apagaBanco(params, "CONTAS");
        schema::apagaBanco(params, "REQUERIM");
    }
    QTemporaryDir dir;
    db::Params params;
};

} // namespace

// The document in the repository is the one the chains give.
TEST(LinhaBase, BaselineDocumentIsInStepWithTheChains)
{
    const QString caminho = qEnvironmentVariable("RQ_SOURCE_DIR") + "/src/upgrade/BASELINE.md";
    const QString texto = documentoLinhaBase();
    if (qEnvironmentVariable("RQ_GRAVA_BASELINE") == "1") {
        // w closes at the end of this block, so the new text is in the file when it is read back
        // and compared below.
        QFile w(caminho);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
        w.write(texto.toUtf8());
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    EXPECT_TRUE(QString::fromUtf8(f.readAll()) == texto)
        << "src/upgrade/BASELINE.md is out of step with the chains: run "
           "RQ_GRAVA_BASELINE=1 build/tests/test_upgrade --gtest_filter='LinhaBase.*' (RQ_SOURCE_DIR set to the clone)";
}

TEST(LinhaBase, UndoingAChainGivesTheOldestSchemaAndDoingItAgainTheLatest)
{
    const Teste t = cadeiaDeTeste();
    const Modelo base = linhaBase(t.atual, t.cadeia);
    ASSERT_TRUE(base.tabela("CLIENTE_T"));
    EXPECT_FALSE(base.tabela("PEDIDO_T"));
    EXPECT_FALSE(base.tabela("CLIENTE_T")->coluna("email"));
    EXPECT_TRUE(base.tabela("CLIENTE_T")->coluna("nome")->tipo == schema::VarChar(30));
    EXPECT_TRUE(base.visoes.isEmpty());
    EXPECT_TRUE(base.sementes.isEmpty());
    EXPECT_EQ(descreve(dobra(base, t.cadeia, "6.0.31"), true), descreve(t.atual, true));
    // The index belongs to 5.0.03, so a fold that stops at 4.0.00 must not have it yet.
    EXPECT_TRUE(dobra(base, t.cadeia, "4.0.00").tabela("CLIENTE_T")->indices.isEmpty());
    EXPECT_TRUE(documentoLinhaBase().contains("Linha de base"));
}

// A step that made a column of another type than the registry declares
// stops the derivation, naming both.
TEST(LinhaBase, AStepAndTheRegistryThatDisagreeAreBothNamed)
{
    Teste t = cadeiaDeTeste();
    // The 4.0.00 step still adds email as varchar(60), so undoing it meets a column of another
    // type.
    t.atual.tabela("CLIENTE_T")->colunas[2].tipo = schema::VarChar(80);
    try {
        linhaBase(t.atual, t.cadeia);
        FAIL() << "no failure";
    } catch (const db::Error &e) {
        const std::string s = e.description().toStdString();
        EXPECT_NE(s.find("4.0.00"), std::string::npos) << s;
        EXPECT_NE(s.find("varchar(60)"), std::string::npos) << s;
        EXPECT_NE(s.find("varchar(80)"), std::string::npos) << s;
    }
}

// A pair built at each version is that version's fold; built at an old
// version and carried forward by the chain, it is the latest schema.
TEST_F(Montagem, APairBuiltAtAVersionEqualsItsFold)
{
    const Teste t = cadeiaDeTeste();
    const Modelo base = linhaBase(t.atual, t.cadeia);
    // 2.9.7 comes before the first block, so its fold is the baseline itself; 6.0.31 takes in the
    // whole chain.
    for (const char *versao : {"2.9.7", "4.0.00", "6.0.31"}) {
        SCOPED_TRACE(versao);
        const Modelo fold = dobra(base, t.cadeia, versao);
        // c and r end with each pass, so this test holds no connection when the next pass builds
        // the pair under the same names.
        montaPar(params, fold, t.requerim, versao);
        db::Connection c(params, "CONTAS", "REQUERIM");
        c.open();
        EXPECT_EQ(diferencas(c, fold).join("\n").toStdString(), "");
        EXPECT_EQ(c.scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTContas' AND tela = 'CONTROLE' "
                           "AND Indice = 22").toString(),
                  QString(versao));
        db::Connection r(params, "REQUERIM", "CONTAS");
        r.open();
        EXPECT_EQ(diferencas(r, t.requerim).join("\n").toStdString(), "");
        EXPECT_EQ(r.scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTRequerimento'").toString(), QString(versao));
    }

    Modelo m = dobra(base, t.cadeia, "4.0.00");
    montaPar(params, m, t.requerim, "4.0.00");
    db::Connection c(params, "CONTAS", "REQUERIM");
    c.open();
    c.exec("INSERT INTO CLIENTE_T (cod, nome) VALUES (1, 'ANA')");
    db::Transaction bloco(c);
    Contexto ctx{c, &m, "CONTAS", true};
    // The fold in m already holds the 4.0.00 block, so only 5.0.03 and 6.0.31 are left to apply;
    // running 4.0.00 again would add email a second time.
    for (const Bloco &b : t.cadeia)
        if (numeroVersao(b.versao) > 4000)
            for (const Op &op : b.ops)
                op->aplica(ctx);
    bloco.commit();
    EXPECT_EQ(diferencas(c, t.atual).join("\n").toStdString(), "");
    EXPECT_EQ(c.scalar("SELECT nome FROM VW_CLIENTE_T").toString(), "ANA");
}
