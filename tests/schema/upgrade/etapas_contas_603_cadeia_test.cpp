// The accounts chain from 6.0.17 to the last version through the driver: a
// database at the fold of 6.0.17 reaches a fresh installation's schema, and
// every block run again changes nothing.
#include "blocos_contas_apoio.h"
#include "schema/upgrade/conversao.h"
#include "schema/upgrade/etapas_contas_603.h"

using namespace upgrade;

namespace {

class Cadeia6017 : public rqtest::BlocoContas {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        semEtapasPorConstruir();
        volta("6.0.17");
        versao("6.0.17");
        // The field re-registration in use: 6.0.28 adds its two survey fields.
        grava("CONTROLE", 152, "S");
        insere("CEDENTE", {{"Cod_Banco", 1}, {"Cod_Agencia", 10}});
    }
    // Steps of these blocks not built yet pass as nothing.
    static void semEtapasPorConstruir()
    {
        for (const LinhaCadeia &l : cadeiaContas())
            if (numeroConversao(l.versao) >= 6018)
                for (const Item &i : l.antes + l.passos + l.aposCommit)
                    if (!i.nome.startsWith('@') && !procuraEtapa(i.nome))
                        registraEtapa(i.nome, [](int &, int, const QString &) {});
    }
    void TearDown() override
    {
        restauraEtapas();
        BlocoContas::TearDown();
    }
    void versao(const QString &v) { grava("CONTROLE", 22, v); }
    bool converte(int &flag)
    {
        const bool r = ConverteBancoContas(flag, "CONTAS", 0);
        contas().open();
        return r;
    }
    QString dump() { return rqtest::dumpContas(contas(), {"SELECT CobrMulta, CobrJuros FROM CEDENTE ORDER BY Cod_Banco"}); }
};

} // namespace

// From 6.0.17 the driver reaches the last version with the registry's
// schema, no box; the collection account gets its switches once. Run again
// from 6.0.17 and from 6.0.30 nothing changes.
TEST_F(Cadeia6017, TheDriverReachesAFreshInstallationAndEveryBlockAgainChangesNothing)
{
    ASSERT_EQ(difere("6.0.17"), "");
    ASSERT_FALSE(contas().columnExists("CEDENTE", "CobrMulta"));
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.textos().join("\n").toStdString(), "");
    EXPECT_EQ(le("CONTROLE", 22), "6.0.31");
    EXPECT_EQ(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
    EXPECT_EQ(linhas("SELECT CobrMulta, CobrJuros FROM CEDENTE"), "N|N");

    // A switch turned on stays on: the columns are not made again.
    contas().exec("UPDATE CEDENTE SET CobrMulta = 'S'");
    const QString depois = dump();
    for (const char *v : {"6.0.17", "6.0.30"}) {
        SCOPED_TRACE(v);
        versao(v);
        EXPECT_TRUE(converte(flag));
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(le("CONTROLE", 22), "6.0.31");
        EXPECT_EQ(rqtest::difereLinhas(depois, dump()), "");
    }
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}

// A failure at a step of 6.0.31 takes that block back: the database stays at
// the fold of 6.0.30 with that block's rows.
TEST_F(Cadeia6017, AFailureInBlock6031LeavesBlock6030AndItsRows)
{
    roteiro.responde(caixa::OK);
    registraEtapa("cc6031_CriaTabela_Lixo12", [this](int &flag, int, const QString &) {
        contas().exec("CREATE TABLE Lixo12 (Tipo INTEGER)");
        flag = 2;
    });
    int flag = 0;
    EXPECT_FALSE(converte(flag));
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(le("CONTROLE", 22), "6.0.30");
    EXPECT_EQ(difere("6.0.30"), "");
    EXPECT_EQ(linhas("SELECT CobrMulta, CobrJuros FROM CEDENTE"), "N|N");
    EXPECT_EQ(le("CONTROLE_INDEX", 22), "S");
    EXPECT_EQ(le("CONTROLE_INDEX", 23), "S");
    EXPECT_EQ(linhas("SELECT NomeMenu FROM menus WHERE NomeMenu IN ('mnuCieloConsult', 'mnuCieloEnviarGuia', 'mnuGerarGuiaAvulsa') "
                     "ORDER BY NomeMenu"),
              "mnuCieloConsult; mnuCieloEnviarGuia");
}

namespace {

class BlocoProprio : public Cadeia6017 {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        semEtapasPorConstruir();
    }
    void altera(const QString &coluna, const schema::Tipo &tipo)
    {
        Contexto ctx{contas(), nullptr, "CONTAS", true};
        alteraColuna("DADOSADICIONAISUSUARIO", colunaAntes("DADOSADICIONAISUSUARIO", coluna, tipo),
                     colunaAtual(contas(), "DADOSADICIONAISUSUARIO", coluna)->coluna)
            ->executa(ctx);
    }
    int tamanho(const QString &coluna) { return colunaAtual(contas(), "DADOSADICIONAISUSUARIO", coluna)->coluna.tipo.tamanho; }
};

} // namespace

// A database of the last version without the read indexes and with the
// survey columns narrower: our own block mends them after the check, which
// passes them over; a column already wider stays.
TEST_F(BlocoProprio, ReadIndexesAndNarrowSurveyColumnsAreMendedAfterTheLastCheck)
{
    for (const auto &[tabela, nome] : {std::pair{"USUARIO", "Idx_Usuario_Sequencia"}, {"DA_FATURAMENTO", "Idx_DAFaturamento_Divida"},
                                       {"DA_PARCELA", "Idx_DAParcela_Divida"}, {"USUARIO", "idx_cadlote"},
                                       {"DA_CERTIDAO", "idx_distribuicao"}, {"DadosAdicionaisUsuario13", "idx_dau13_os"},
                                       {"DADOSADICIONAISUSUARIO09", "idx_dau09_pedido"}}) {
        const schema::Tabela *t = schema::registro().busca(schema::Banco::Contas, tabela);
        ASSERT_TRUE(t) << tabela;
        for (const schema::Indice &i : t->indices)
            if (i.nome == nome)
                contas().exec("DROP INDEX " + schema::nomeIndiceSql(t->nome, i));
    }
    altera("nome_usuario", schema::VarChar(50));
    altera("Situacao", schema::Char(1));
    ASSERT_NE(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");

    altera("Situacao", schema::VarChar(5));
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(tamanho("Situacao"), 5);
    EXPECT_EQ(tamanho("nome_usuario"), 100);
}
