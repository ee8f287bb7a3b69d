/*
 * Checks the declared schema in memory, where repeated declarations of a table must merge without
 * conflict, and against the fixture's databases, which must hold the declared tables and columns
 * and number identity columns.
 */
#include "schema/esquema.h"
#include "support/fixture.h"

using namespace schema;

TEST(Esquema, DeclarationsAgree)
{
    const QStringList c = registro().conflitos();
    EXPECT_TRUE(c.isEmpty()) << c.join("\n").toStdString();
}

TEST(Esquema, UnionOfDeclarationsAndConflicts)
{
    Registro r;
    r.tabela(Banco::Contas, "T").col("a", Int()).chave({"a"});
    // Names match whatever their case: t joins T, and A repeats a with the same type, leaving one
    // table with two columns, a and b.
    r.tabela(Banco::Contas, "t").col("b", VarChar(5)).col("A", Int());
    ASSERT_EQ(r.tabelas().size(), 1);
    EXPECT_EQ(r.tabelas()[0].colunas.size(), 2);
    EXPECT_TRUE(r.conflitos().isEmpty());
    // b is already VarChar(5), so declaring it with length 6 counts as one conflict.
    r.tabela(Banco::Contas, "T").col("b", VarChar(6));
    EXPECT_EQ(r.conflitos().size(), 1);
}

class EsquemaBanco : public rqtest::BancoTeste {};

TEST_F(EsquemaBanco, FreshPairHoldsEveryTableAtTheCurrentVersion)
{
    for (const Tabela &t : registro().tabelas()) {
        // Local and Integracao tables must be skipped, or the choice below would look for them
        // through req().
        if (t.modelo || t.banco == Banco::Local || t.banco == Banco::Integracao)
            continue;
        db::Connection &c = t.banco == Banco::Contas ? contas() : req();
        EXPECT_TRUE(c.tableExists(t.nome)) << t.nome.toStdString();
        for (const Coluna &col : t.colunas)
            EXPECT_TRUE(c.columnExists(t.nome, col.nome)) << t.nome.toStdString() << "." << col.nome.toStdString();
    }
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTContas' AND tela = 'CONTROLE' AND Indice = 22").toString(),
              kVersaoAtual);
    EXPECT_EQ(req().scalar("SELECT num_os FROM UltNum_OrdemServico WHERE indice = 1").toInt(), 0);
}

TEST_F(EsquemaBanco, NonKeyIdentityIsNumberedOnBothBackends)
{
    Tabela t;
    t.banco = Banco::Contas;
    t.nome = "TesteIdent";
    // id lies outside the key and the inserts omit it, so the backend must number it; the second
    // row reads 2.
    t.colunas = {{"codigo", VarChar(5), false, {}}, {"id", Identity(), false, {}}};
    t.chave = {"codigo"};
    contas().execScript(ddlTabela(t, contas().backend(), contas().tableName("CONTAS", "TesteIdent")));
    contas().exec("INSERT INTO TesteIdent (codigo) VALUES ('a')");
    contas().exec("INSERT INTO TesteIdent (codigo) VALUES ('b')");
    EXPECT_EQ(contas().scalar("SELECT id FROM TesteIdent WHERE codigo = 'b'").toInt(), 2);
}
