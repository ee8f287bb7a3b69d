// The accounts chain from 6.0.17 to the last version through the driver: a
// database at the fold of 6.0.17 reaches a fresh installation's schema, and
// every block run again changes nothing.
#include "blocos_contas_apoio.h"
#include "catalogo_par.h"
#include "common/regras_test.h"
#include "harness/plano.h"
#include "registers/listagens.h"
#include "registers/logradouro.h"
#include "requests/connection/pedidoligacao.h"
#include "schema/tabelas.h"
#include "search/busca_usuario.h"
#include "transfer/transf_cadastro.h"
#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_603.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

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

// The plan of the alphabetical street listing's fill, in its transaction.
QString planoAlfabetica(db::Connection &c, bool subdivide)
{
    rq::registers::OpcoesLogradouros o;
    o.subdivide = subdivide;
    const db::Read l = rq::registers::escritaTemporarioLogradouros(c.dialect(), o);
    db::Transaction t(c);
    rq::registers::planoTemporarioLogradouros(c, o);
    return rqtest::planoDe(c, l.sql, l.binds);
}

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

// A database of the last version without the read indexes, with the audit
// index on the operation alone (as 5.0.04 makes it) and the survey columns
// narrower: our own block mends them after the check, which passes them
// over; a column already wider stays.
TEST_F(BlocoProprio, ReadIndexesAndNarrowSurveyColumnsAreMendedAfterTheLastCheck)
{
    for (const auto &[tabela, nome] : {std::pair{"USUARIO", "Idx_Usuario_Sequencia"}, {"DA_FATURAMENTO", "Idx_DAFaturamento_Divida"},
                                       {"DA_PARCELA", "Idx_DAParcela_Divida"}, {"USUARIO", "idx_cadlote"},
                                       {"DA_CERTIDAO", "idx_distribuicao"}, {"DadosAdicionaisUsuario13", "idx_dau13_os"},
                                       {"DADOSADICIONAISUSUARIO09", "idx_dau09_pedido"}, {"MensagemLog", "idx_requerimento"},
                                       {"MENSAGEMCONTEUDO", "Idx_ConteudoMsg"}, {"Auditoria", "Idx_Index01"}}) {
        const schema::Tabela *t = schema::registro().busca(schema::Banco::Contas, tabela);
        ASSERT_TRUE(t) << tabela;
        for (const schema::Indice &i : t->indices)
            if (i.nome == nome)
                contas().exec("DROP INDEX " + schema::nomeIndiceSql(t->nome, i));
    }
    contas().exec("CREATE INDEX Auditoria_Idx_Index01 ON Auditoria (operacao)");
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

// Counts and links narrower than what they hold: a fresh database has them
// as wide as their keys, and one the former installation left at 6.0.31
// with the narrower types gets them widened by our own last block, keeping
// its rows; a count past 32767 then fits. The BI tables' service and the
// reading grid's meter are read by views: a service past 32767 and a meter
// of 15 characters are stored on both databases and the views, the
// program's and one an installation made over them, still answer.
TEST_F(BlocoProprio, CountsAndLinksNarrowerThanWhatTheyHoldAreWidened)
{
    struct Caso {
        const char *tabela, *coluna;
        schema::Tipo anterior;
    };
    const Caso colunas[] = {
        {"TEMPORARIO2", "valor11", schema::SmallInt()},          {"TEMPORARIO2", "valor12", schema::SmallInt()},
        {"TEMPORARIO2", "valor13", schema::SmallInt()},          {"ContaArraste_Guias", "Cod_servico", schema::SmallInt()},
        {"ControleParc", "cod_requerimento", schema::SmallInt()}, {"LEITURA_TEMP", "cod_leiturista", schema::SmallInt()},
        {"LEITURAS", "Cod_leiturista", schema::SmallInt()},      {"ROTA_LEITURA", "cod_leiturista", schema::SmallInt()},
        {"VAND_CARGO", "codcargo", schema::SmallInt()},          {"VAND_CARGOACESSO", "codcargo", schema::SmallInt()},
        {"VAND_OPERADOR", "codoperador", schema::SmallInt()},    {"ESTORNO", "cod_servico", schema::SmallInt()},
        {"Servico_aux", "cod_servico", schema::SmallInt()},      {"FATURAMENTO_TOTALBI", "cod_servico", schema::SmallInt()},
        {"FATURAMENTO_ESTARREC01_BI", "cod_servico", schema::SmallInt()}, {"ESTORNO_TOTALBI", "cod_servico", schema::SmallInt()},
        {"INCLUSAO_TOTALBI", "cod_servico", schema::SmallInt()}, {"GradeLeit_A11", "Hidrometro", schema::VarChar(12)}};
    const char *const tabelasBI[] = {"FATURAMENTO_TOTALBI", "FATURAMENTO_ESTARREC01_BI", "ESTORNO_TOTALBI", "INCLUSAO_TOTALBI"};
    const QString medidor = "ABC123456789XYZ";
    const auto tipo = [this](const char *t, const char *c) { return colunaAtual(contas(), t, c)->coluna.tipo; };
    const auto insereBI = [this, &tabelasBI](int servico) {
        for (const char *t : tabelasBI)
            contas().exec(QString("INSERT INTO %1 (id_matricula, cod_servico) VALUES ('0000000010', ?)").arg(t), {servico});
        rqtest::insereComBrancos(contas(), "GradeLeit_A11", {{"Grade", 5}, {"Data_ref", "202402"}, {"Indice", 1}, {"Codigo", 1}});
    };
    // What the views answer: each BI view's service, the grid's meter and
    // the monitor's count, and the installation's own view when there.
    const auto pelasVisoes = [this, &tabelasBI] {
        QStringList out;
        for (const char *t : tabelasBI)
            out << linhas(QString("SELECT cod_servico FROM VW_F_%1").arg(t));
        out << linhas("SELECT registros_enviados FROM VW_Grade_Monitor_01");
        if (contas().viewExists("VW_SERVICOS_BI"))
            out << linhas("SELECT cod_servico FROM VW_SERVICOS_BI");
        return out.join(", ").toStdString();
    };

    for (const Caso &a : colunas)
        EXPECT_EQ(tipo(a.tabela, a.coluna), colunaRegistrada(a.tabela, a.coluna).tipo) << a.tabela << "." << a.coluna << " (fresh)";
    insereBI(40000);
    contas().exec("UPDATE GradeLeit_A11 SET Hidrometro = ?", {medidor});
    EXPECT_EQ(pelasVisoes(), "40000, 40000, 40000, 40000, 1");
    EXPECT_EQ(linhas("SELECT Hidrometro FROM GradeLeit_A11"), medidor);
    for (const char *t : tabelasBI)
        contas().exec(QString("DELETE FROM %1").arg(t));
    contas().exec("DELETE FROM GradeLeit_A11");

    Contexto ctx{contas(), nullptr, "CONTAS", true};
    for (const Caso &a : colunas)
        alteraColuna(a.tabela, colunaAntes(a.tabela, a.coluna, a.anterior), colunaAtual(contas(), a.tabela, a.coluna)->coluna)->executa(ctx);
    contas().exec("INSERT INTO TEMPORARIO2 (Indice, valor11, valor12, valor13) VALUES ('0000000001', 7, 8, 9)");
    insereBI(7);
    contas().exec("UPDATE GradeLeit_A11 SET Hidrometro = '123456789012'");
    contas().exec("CREATE VIEW VW_SERVICOS_BI AS SELECT cod_servico FROM VW_F_FATURAMENTO_TOTALBI");
    if (contas().backend() == db::Backend::PostgreSQL) {
        // SQLite keeps any whole number in either: only the server tells them apart.
        ASSERT_NE(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
        EXPECT_ANY_THROW(contas().exec("UPDATE FATURAMENTO_TOTALBI SET cod_servico = 40000"));
    }
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
    for (const Caso &a : colunas)
        EXPECT_EQ(tipo(a.tabela, a.coluna), colunaRegistrada(a.tabela, a.coluna).tipo) << a.tabela << "." << a.coluna << " (upgraded)";
    EXPECT_EQ(linhas("SELECT valor11, valor12, valor13 FROM TEMPORARIO2"), "7|8|9");
    EXPECT_EQ(pelasVisoes(), "7, 7, 7, 7, 1, 7");
    EXPECT_EQ(linhas("SELECT Hidrometro FROM GradeLeit_A11"), "123456789012");
    contas().exec("UPDATE TEMPORARIO2 SET valor12 = 40000");
    EXPECT_EQ(linhas("SELECT valor12 FROM TEMPORARIO2"), "40000");
    for (const char *t : tabelasBI)
        contas().exec(QString("UPDATE %1 SET cod_servico = 40000").arg(t));
    contas().exec("UPDATE GradeLeit_A11 SET Hidrometro = ?", {medidor});
    EXPECT_EQ(pelasVisoes(), "40000, 40000, 40000, 40000, 1, 40000");
    EXPECT_EQ(linhas("SELECT Hidrometro FROM GradeLeit_A11"), medidor);
}

// The transfers' lookups that the keys do not serve (the meter at another
// connection and the sequences taken at a map place, blanks cut; whether a
// zone's month is billed; a new connection's route count, macro links,
// direct debit and correspondence address; a request's charge marks by
// the start of their text): a database upgraded before their indexes gets
// them from our own last block, and each lookup, written as the transfers
// write it, goes by its index.
TEST_F(BlocoProprio, TheTransfersLookupsGetTheirIndexesAndGoByThem)
{
    struct Caso {
        const char *indice;
        QString sql;
        db::Binds binds;
    };
    const db::Read marcasDoAno = rq::transf::LeituraMarcasCobradas(contas().dialect(), "auditoria", 12, "202403",
                                                                    QDate(2024, 1, 1).startOfDay());
    const db::Read marcas = rq::transf::LeituraMarcasCobradas(contas().dialect(), "auditoria", 12, "202403");
    const Caso casos[] = {
        {"auditoria_marca_cobrada", marcasDoAno.sql, marcasDoAno.binds},
        {"auditoria_marca_cobrada", marcas.sql, marcas.binds},
        {"usuario_hidrometro_aparado", "SELECT cod_ligacao, dv_ligacao FROM usuario WHERE TRIM(hidrometro) = ?", {QString("A123")}},
        {"usuario_posicao_aparada",
         "SELECT sequencia FROM usuario WHERE TRIM(Quadrante_zona) = ? AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? "
         "AND TRIM(sub_quadra) = ? AND lote = ? AND TRIM(sub_lote) = ? AND sequencia BETWEEN ? AND ?",
         {QString("A"), 1, 2, 3, QString(""), 4, QString(""), 10, 1010}},
        {"faturamento_mes_zona",
         "SELECT cod_ligacao FROM faturamento WHERE data_ref = ? AND quadrante_zona IN (SELECT u.quadrante_zona FROM "
         "usuario u WHERE u.cod_ligacao = ? LIMIT 1) LIMIT 1",
         {QString("202403"), 5}},
        {"rota_leitura_rota_aparada",
         "UPDATE rota_leitura SET Tot_reg_hidro = COALESCE(Tot_reg_hidro, 0) + 1 WHERE TRIM(quadrante_zona) = ? "
         "AND sub_quadrante_rota = ? AND setor = ? AND quadra = ?",
         {QString("A"), 1, 2, 3}},
        {"usuario_macro_ligacao", "DELETE FROM Usuario_macro WHERE (Cod_ligacao_macro = ? AND Cod_ligacao = 0) OR Cod_ligacao = ?",
         {5, 5}},
        {"dau08_requerimento",
         "UPDATE dadosadicionaisusuario08 SET cod_ligacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
         {5, 7, QString("202403")}},
        {"dau11_requerimento",
         "UPDATE dadosadicionaisusuario11 SET Cod_ligacao = ? WHERE Num_Requerimento = ? AND Data_ref_requerimento = ? "
         "AND Tipo_reg = 0 AND Cod_ligacao <> ? AND Cod_ligacao = (SELECT MIN(Cod_ligacao) FROM dadosadicionaisusuario11 "
         "WHERE Num_Requerimento = ? AND Data_ref_requerimento = ? AND Tipo_reg = 0)",
         {5, 7, QString("202403"), 5, 7, QString("202403")}},
    };
    for (const Caso &k : casos)
        contas().exec(QString("DROP INDEX IF EXISTS %1").arg(k.indice));
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    for (const Caso &k : casos) {
        const QString plano = rqtest::planoDe(contas(), k.sql, k.binds);
        EXPECT_TRUE(plano.contains(k.indice, Qt::CaseInsensitive)) << k.indice << ":\n" << plano.toStdString();
    }
}

// The connection request's opening lists the meter diameters in use: a
// database upgraded before their index gets it from our own last block, and
// the window's statement goes by it, not through every customer.
TEST_F(BlocoProprio, TheDiametersListGetsItsIndexAndGoesByIt)
{
    contas().exec("DROP INDEX IF EXISTS usuario_diametro_hidr");
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    const QString plano = rqtest::planoDe(contas(), rq::ligacao::LeituraDiametros());
    EXPECT_TRUE(plano.contains("usuario_diametro_hidr", Qt::CaseInsensitive)) << plano.toStdString();
}

// The customer name search's list index: a database upgraded before it
// gets it from our own last block, which drops the name indexes it replaced
// (kept, each name change would write them too), and the search, a
// keystroke's prefix or a broad one, reads its list from it alone.
TEST_F(BlocoProprio, TheNameSearchGetsItsListIndexAndReadsFromItAlone)
{
    const bool lite = contas().backend() == db::Backend::SQLite;
    contas().exec("DROP INDEX IF EXISTS usuario_nome_ordem");
    const QVector<schema::IndiceBusca> retirados = schema::indicesBuscaRetirados(schema::Banco::Contas);
    ASSERT_EQ(retirados.size(), 2);
    for (const schema::IndiceBusca &i : retirados)
        contas().exec(schema::sqlIndiceBusca(i, contas().backend()));
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    for (const schema::IndiceBusca &i : retirados)
        EXPECT_FALSE(upgrade::indiceExiste(contas(), i.nome)) << i.nome.toStdString();
    // Pages all visible, as a register in use has them.
    if (!lite)
        contas().exec("VACUUM ANALYZE usuario");
    rq::search::ContextoBusca c;
    c.contas = &contas();
    c.filtro.ocultaZ = c.filtro.ocultaCancelados = true;
    const QString lido = lite ? "COVERING INDEX usuario_nome_ordem" : "Index Only Scan using usuario_nome_ordem";
    for (const char *prefixo : {"maria sil", "m"}) {
        const rq::search::Consulta q = rq::search::ConsultaNome(c, prefixo, false);
        const QString plano = rqtest::planoDe(contas(), q.sql, q.binds);
        EXPECT_TRUE(plano.contains(lido)) << prefixo << ":\n" << plano.toStdString();
    }
}

// The street listing in alphabetical order, with and without the district
// names, and the street register's name box: a database upgraded before
// their indexes gets them from our own last block, and each statement reads
// its order from its index, no sort; on PostgreSQL from the index alone,
// the folded names too (folding each street again cost more than the walk).
TEST_F(BlocoProprio, TheStreetListingsGetTheirIndexesAndReadTheirOrderFromThem)
{
    const char *alfabetica = "logradouro_ordem_alfabetica";
    const char *caixa = "logradouro_nome_codigo";
    for (const char *indice : {alfabetica, caixa})
        contas().exec(QString("DROP INDEX IF EXISTS %1").arg(indice));
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    const bool lite = contas().backend() == db::Backend::SQLite;
    // Pages all visible, as a register in use has them.
    if (!lite)
        contas().exec("VACUUM ANALYZE logradouro");
    const QString soIndice = lite ? "COVERING INDEX %1" : "Index Only Scan using %1";
    const QString ordenada = lite ? "TEMP B-TREE" : "Sort Key";
    for (const bool subdivide : {false, true}) {
        const QString texto = planoAlfabetica(contas(), subdivide);
        EXPECT_TRUE(texto.contains(lite ? QString(alfabetica) : soIndice.arg(alfabetica), Qt::CaseInsensitive))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains(ordenada)) << texto.toStdString();
    }
    const db::Read l = rq::registers::logradouro::leituraLogradouros();
    const QString texto = rqtest::planoDe(contas(), l.sql, l.binds);
    EXPECT_TRUE(texto.contains(soIndice.arg(caixa), Qt::CaseInsensitive)) << texto.toStdString();
    EXPECT_FALSE(texto.contains(ordenada)) << texto.toStdString();
}

// A database whose street order index was made before it carried the name
// for index-only reads keeps its old index through a check by name alone:
// our own last block makes it again on PostgreSQL, the fill then walks it
// alone; SQLite's stays as it was, and a repeat changes nothing.
TEST_F(BlocoProprio, TheStreetOrderIndexWithoutTheNameIsMadeAgainWithIt)
{
    const bool lite = contas().backend() == db::Backend::SQLite;
    const QString nome = "logradouro_ordem_alfabetica";
    const auto &registrados = schema::registro().indicesBusca();
    const auto i = std::find_if(registrados.begin(), registrados.end(), [&](const schema::IndiceBusca &x) { return x.nome == nome; });
    ASSERT_NE(i, registrados.end());
    const QString corpo = i->corpo(contas().backend());
    ASSERT_EQ(corpo.contains(" INCLUDE ("), !lite);
    contas().exec("DROP INDEX IF EXISTS " + nome);
    contas().exec("CREATE INDEX " + nome + " ON Logradouro " + corpo.left(corpo.indexOf(" INCLUDE (")));
    // Its text and its storage: a repeat must leave both.
    const auto indice = [&] {
        return (lite ? linhas("SELECT sql, rootpage FROM sqlite_master WHERE name = ?", {nome})
                     : linhas("SELECT pg_get_indexdef(to_regclass(?)), to_regclass(?)::oid", {nome, nome}))
            .toStdString();
    };
    const std::string antes = indice();
    std::string feito;
    for (const char *vez : {"first run", "repeat"}) {
        SCOPED_TRACE(vez);
        versao("6.0.31");
        int flag = 0;
        EXPECT_TRUE(converte(flag));
        EXPECT_EQ(flag, 0) << roteiro.textos().join("\n").toStdString();
        if (feito.empty())
            feito = indice();
        EXPECT_EQ(indice(), feito);
    }
    EXPECT_EQ(feito == antes, lite) << feito;
    EXPECT_EQ(QString::fromStdString(feito).contains("INCLUDE (nome_logradouro)"), !lite) << feito;
    if (!lite) {
        contas().exec("VACUUM ANALYZE logradouro");
        const QString texto = planoAlfabetica(contas(), false);
        EXPECT_TRUE(texto.contains("Index Only Scan using " + nome)) << texto.toStdString();
    }
}

// An upgraded database's property rows (made without a key) get their key
// from our own block; rows that repeat it are all kept, the table stays
// without the key and the upgrade log says why; the upgrade goes on.
TEST_F(BlocoProprio, ThePropertyRowsGetTheirKeyUnlessRowsRepeatIt)
{
    rq::estado().DirExe_Vandrel = dir.path();
    const schema::Tabela &t = *schema::registro().busca(schema::Banco::Contas, "DadosAdicionaisUsuario06b");
    const auto log = [this] {
        QFile f(QDir(dir.path()).filePath("CONVERSAO_LOG.TMP"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    struct Caso {
        const char *nome;
        QStringList inscricoes;
        bool chave;
    };
    for (const Caso &c : {Caso{"distinct rows", {"A", "B"}, true}, Caso{"a repeated row", {"A", "A"}, false}}) {
        SCOPED_TRACE(c.nome);
        Contexto ctx{contas(), nullptr, "CONTAS", true};
        contas().exec("DELETE FROM " + t.nome);
        if (!leTabela(contas(), t.nome)->chave.isEmpty())
            defineChave(t.nome, {}, t.chave)->executa(ctx);
        for (const QString &i : c.inscricoes)
            insere(t.nome, {{"Cod_ligacao", 7}, {"InscricaoCad", i}, {"Lixo", "S"}});
        versao("6.0.31");
        int flag = 0;
        EXPECT_TRUE(converte(flag));
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        EXPECT_EQ(leTabela(contas(), t.nome)->chave.join(",").toLower().toStdString(), c.chave ? "cod_ligacao,inscricaocad" : "");
        EXPECT_EQ(linhas("SELECT InscricaoCad, Lixo FROM " + t.nome + " ORDER BY InscricaoCad"), c.chave ? "A|S; B|S" : "A|S; A|S");
        EXPECT_EQ(log().contains(QString::fromUtf8("CHAVE (COD_LIGACAO, INSCRICAOCAD) NÃO CRIADA")), !c.chave);
    }
}

// The grouped bills' columns an older installation of ours left nullable:
// our own block makes them NOT NULL after the check, unless a row holds NULL
// there (the column then stays, the log says so, the row is kept).
TEST_F(BlocoProprio, GroupedBillColumnsLeftNullableAreMadeNotNullUnlessARowHoldsNull)
{
    rq::estado().DirExe_Vandrel = dir.path();
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    const auto solta = [&](const char *tabela, const char *coluna) {
        const schema::Coluna atual = colunaAtual(contas(), tabela, coluna)->coluna;
        schema::Coluna nula = atual;
        nula.notNull = false;
        alteraColuna(tabela, nula, atual)->executa(ctx);
    };
    for (const char *c : {"Cod_ligacao", "Data_proc", "Dt_agrupada", "Descricao"})
        solta("ContaAgrupada", c);
    solta("ContaAgrupada_GuiasTemp", "Situacao");
    solta("ContaAgrupada_Guias", "GuiaPrincipal");
    solta("DA_Certidao_protocolar", "Competencia");
    contas().exec("INSERT INTO ContaAgrupada (Cod_ligacao, Data_proc, Dt_agrupada, Descricao) VALUES (7, '202401', ?, 'A')",
                  {QDateTime(QDate(2024, 1, 5), QTime(0, 0))});
    insere("ContaAgrupada_GuiasTemp", {{"IndiceTab", 1}, {"Tipo", 1}, {"Indice", 1}, {"Data_Ref", "202401"}, {"Num_guia", 1},
                                       {"Cod_ligacao", 7}, {"Situacao", QVariant()}});
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    for (const char *c : {"Cod_ligacao", "Data_proc", "Dt_agrupada", "Descricao"})
        EXPECT_TRUE(colunaAtual(contas(), "ContaAgrupada", c)->coluna.notNull) << c;
    EXPECT_FALSE(colunaAtual(contas(), "ContaAgrupada_GuiasTemp", "Situacao")->coluna.notNull);
    const auto principal = colunaAtual(contas(), "ContaAgrupada_Guias", "GuiaPrincipal")->coluna;
    EXPECT_TRUE(principal.notNull);
    EXPECT_FALSE(principal.padrao.isEmpty());
    EXPECT_TRUE(colunaAtual(contas(), "DA_Certidao_protocolar", "Competencia")->coluna.notNull);
    EXPECT_EQ(linhas("SELECT Descricao FROM ContaAgrupada"), "A");
    QFile f(QDir(dir.path()).filePath("CONVERSAO_LOG.TMP"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("COLUNA SITUACAO MANTIDA SEM NOT NULL"));
}

// Every column of the accounts list as an old installation left it:
// nullable and without the default the registry gives it. Made NOT NULL, it
// takes that default back, so an insert that leaves it out still goes in.
TEST_F(BlocoProprio, ColumnsOfAnOldInstallationMadeNotNullGetTheRegistrysDefaultBack)
{
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    QStringList comPadrao;
    for (const ColunaNaoNula &n : naoNulasContas()) {
        const schema::Coluna atual = colunaAtual(contas(), n.tabela, n.coluna)->coluna;
        schema::Coluna antiga = atual;
        antiga.notNull = false;
        antiga.padrao.clear();
        alteraColuna(n.tabela, antiga, atual)->executa(ctx);
        if (!colunaRegistrada(n.tabela, n.coluna).padrao.isEmpty())
            comPadrao << QString(n.tabela) + "." + n.coluna;
    }
    EXPECT_TRUE(comPadrao.contains("ContaAgrupada_Guias.GuiaPrincipal")) << comPadrao.join(",").toStdString();
    EXPECT_TRUE(colunaAtual(contas(), "ContaAgrupada_Guias", "GuiaPrincipal")->coluna.padrao.isEmpty());
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    for (const ColunaNaoNula &n : naoNulasContas()) {
        const schema::Coluna c = colunaAtual(contas(), n.tabela, n.coluna)->coluna;
        const schema::Coluna r = colunaRegistrada(n.tabela, n.coluna);
        EXPECT_TRUE(c.notNull) << n.tabela << "." << n.coluna;
        EXPECT_EQ(padraoNormalizado(c.padrao), padraoNormalizado(r.padrao)) << n.tabela << "." << n.coluna;
    }
    contas().exec("INSERT INTO ContaAgrupada_Guias (CodContaAgrupada, Cod_ligacao, Tipo, Indice, Data_Ref, Num_guia, "
                  "Dt_Venc, Valor) VALUES (1, 7, 1, 1, '202401', 1, ?, 10)",
                  {QDateTime(QDate(2024, 1, 5), QTime(0, 0))});
    EXPECT_EQ(linhas("SELECT GuiaPrincipal FROM ContaAgrupada_Guias"), "0");
}

// The reading-grid tables as an older installation of ours made them (other
// NULL clauses than the step's): our own block brings each to the step's in
// one ALTER, a column holding NULL excepted (it stays, the log says so).
TEST_F(BlocoProprio, ReadingGridColumnsTakeTheStepsNullClausesUnlessARowHoldsNull)
{
    rq::estado().DirExe_Vandrel = dir.path();
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    const auto muda = [&](const char *tabela, const QStringList &colunas, bool notNull) {
        QVector<Mudanca> m;
        for (const QString &c : colunas) {
            const schema::Coluna atual = colunaAtual(contas(), tabela, c)->coluna;
            schema::Coluna outra = atual;
            outra.notNull = notNull;
            outra.padrao.clear();
            m << Mudanca{outra, atual};
        }
        alteraColunas(tabela, m)->executa(ctx);
    };
    const schema::Tabela d03 = *schema::registro().busca(schema::Banco::Contas, "GradeLeit_D03");
    QStringList soltas;
    QVector<QPair<QString, QVariant>> valores;
    for (const schema::Coluna &c : d03.colunas) {
        if (!d03.chave.contains(c.nome, Qt::CaseInsensitive))
            soltas << c.nome;
        const QVariant v = c.nome == "nome" ? QVariant() : c.tipo.kind == schema::Kind::VarChar ? QVariant("1") : QVariant(1);
        valores.push_back({c.nome, v});
    }
    muda("GradeLeit_D03", soltas, false);
    muda("GradeLeit_A11", {"Nome", "Cep"}, false);
    muda("GradeLeit_A11", {"TxIDEstatico", "GPSLongitude"}, true);
    muda("GradeLeit_A22", {"IncideSobreTarifaCobranca"}, false);
    insere("GradeLeit_D03", valores);
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    for (const QString &c : soltas)
        EXPECT_EQ(colunaAtual(contas(), "GradeLeit_D03", c)->coluna.notNull, c != "nome") << c.toStdString();
    for (const char *c : {"Nome", "Cep"})
        EXPECT_TRUE(colunaAtual(contas(), "GradeLeit_A11", c)->coluna.notNull) << c;
    for (const char *c : {"TxIDEstatico", "GPSLongitude"})
        EXPECT_FALSE(colunaAtual(contas(), "GradeLeit_A11", c)->coluna.notNull) << c;
    EXPECT_TRUE(colunaAtual(contas(), "GradeLeit_A22", "IncideSobreTarifaCobranca")->coluna.notNull);
    EXPECT_EQ(linhas("SELECT cliCodigo, numeroMoradores FROM GradeLeit_D03"), "1|1");
    QFile f(QDir(dir.path()).filePath("CONVERSAO_LOG.TMP"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("COLUNA NOME MANTIDA SEM NOT NULL"));
}

// The bank-debit account as an older installation of ours made it, with a
// stray default: our own block drops the default after the check, which
// passes it over, and the rows stay.
TEST_F(BlocoProprio, TheBankDebitAccountLosesTheStrayDefaultOfAnOlderInstallation)
{
    rq::estado().DirExe_Vandrel = dir.path();
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    const schema::Coluna atual = colunaAtual(contas(), "DadosAdicionaisUsuario08", "ContaCorrente")->coluna;
    schema::Coluna espuria = atual;
    espuria.padrao = "'14)'";
    alteraColunas("DadosAdicionaisUsuario08", {Mudanca{espuria, atual}})->executa(ctx);
    ASSERT_EQ(colunaAtual(contas(), "DadosAdicionaisUsuario08", "ContaCorrente")->coluna.padrao, "'14)'");
    insere("DadosAdicionaisUsuario08", {{"cod_ligacao", 5}, {"ContaCorrente", "0012345"}});
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(colunaAtual(contas(), "DadosAdicionaisUsuario08", "ContaCorrente")->coluna.padrao, "");
    EXPECT_EQ(linhas("SELECT cod_ligacao, ContaCorrente FROM DadosAdicionaisUsuario08"), "5|0012345");
}

// The additions' BI table as an older installation of ours made it, without
// its zone: our own block adds the column, and the view over the table
// shows it after.
TEST_F(BlocoProprio, TheAdditionsBiTableGetsItsZoneAndItsViewShowsIt)
{
    rq::estado().DirExe_Vandrel = dir.path();
    contas().exec("DROP VIEW VW_F_INCLUSAO_TOTALBI");
    contas().exec("ALTER TABLE INCLUSAO_TOTALBI DROP COLUMN id_zona");
    contas().exec("CREATE VIEW VW_F_INCLUSAO_TOTALBI AS SELECT * FROM INCLUSAO_TOTALBI");
    insere("INCLUSAO_TOTALBI", {{"id_matricula", "77"}, {"data_ref", "202401"}});
    versao("6.0.31");
    int flag = 0;
    EXPECT_TRUE(converte(flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    ASSERT_TRUE(contas().columnExists("INCLUSAO_TOTALBI", "id_zona"));
    contas().exec("UPDATE INCLUSAO_TOTALBI SET id_zona = 'Z1'");
    EXPECT_EQ(linhas("SELECT id_matricula, id_zona FROM VW_F_INCLUSAO_TOTALBI"), "77|Z1");
}

namespace {

// What the chain from the baseline still writes differently from a fresh
// installation, each named with its reason.
// - The fiscal nature of the services (setting 93), which 3.1.00 reads from
//   the services a database holds: a fresh installation has none.
const QStringList kConfiguracoesDosDados{"SysKVTContas|CONTROLE|93|"};
// What a fresh and an upgraded pair's catalogues differ by, each named
// with its reason:
// - the baseline's tables known only by columns later steps add stand with
//   one column of their own (montaBanco); a real database keeps its own.
const QRegularExpression kColunaDaBase(R"(^\+ coluna \w+\.coluna_anterior )");
std::string diferencasDeCatalogo(const QStringList &fresco, const QStringList &atualizado)
{
    QStringList out;
    for (const QString &l : QString::fromStdString(rqtest::difereLinhas(fresco.join('\n'), atualizado.join('\n'))).split('\n', Qt::SkipEmptyParts))
        if (!kColunaDaBase.match(l).hasMatch())
            out << l;
    return out.join('\n').toStdString();
}

bool diferencaConhecida(const QString &linha)
{
    const QString l = linha.mid(2);
    return linha.startsWith("+ ") && std::any_of(kConfiguracoesDosDados.begin(), kConfiguracoesDosDados.end(),
                                                 [&](const QString &c) { return l.startsWith(c); });
}

// The pair at the baseline: each database made from its chain's fold below
// the chain's first block.
class CadeiaBase : public Cadeia6017 {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        semEtapasPorConstruir();
        rq::estado().DirExe_Vandrel = dir.path();
    }
    // The declared rows and the layouts the chain writes.
    QString dumpPar()
    {
        return rqtest::dumpContas(
            contas(), {"SELECT Campo, TituloCampo, TipoDados, Tamanho, ItensCaixaOpcao, ValoresCaixaOpcao, OrdemVisualizacao, "
                       "TabelaRelacionada FROM RECAD_DADOS_LAYOUT ORDER BY Campo",
                       "SELECT 'DADOSADICIONAISUSUARIOLAYOUT', Campo, Indice, TituloCampo, TipoDados, Tamanho, OrdemVisualizacao "
                       "FROM DADOSADICIONAISUSUARIOLAYOUT ORDER BY Campo",
                       "SELECT Indice, Num_protocolo FROM ULTNUM_PROTOCOLO ORDER BY Indice"});
    }
    // What the model checks logged as differing (the log keeps capitals,
    // in Latin-1).
    QString diferencasRegistradas()
    {
        QStringList out;
        for (const QFileInfo &f : QDir(dir.path()).entryInfoList({"LOG_CONVERSAO_*.log"}, QDir::Files)) {
            QFile arquivo(f.filePath());
            arquivo.open(QIODevice::ReadOnly);
            for (const QString &l : QString::fromLatin1(arquivo.readAll()).split('\n')) {
                const int i = l.indexOf("DIFERENTE DO MODELO: ");
                if (i >= 0)
                    out << l.mid(i + 21).trimmed();
            }
        }
        return out.join('\n');
    }
};

} // namespace

// The pair from the baseline, with a little data, upgraded by the driver:
// both databases hold what a fresh installation holds, schema (by the
// model and by the server's catalogue) and declared rows, and every check
// passes but for the named differences above.
TEST_F(CadeiaBase, FromTheBaselineThePairReachesWhatAFreshInstallationHolds)
{
    // The field re-registration in use, as in the other chain tests.
    grava("CONTROLE", 152, "S");
    const QString fresca = dumpPar();
    const QStringList catalogoContas = rqtest::catalogo(contas()), catalogoReq = rqtest::catalogo(req());
    // The baseline, below the chain's first block (2.9.10, which runs below
    // "2.9.8"): made from the fold, as the physical undo cannot reach it.
    const QString inicio = "2.9.7";
    ASSERT_LT(numeroVersao(inicio), numeroVersao(cadeia(schema::Banco::Contas).front().versao));
    rqtest::montaEm(contas(), schema::Banco::Contas, inicio);
    ASSERT_EQ(diferencas(contas(), rqtest::baseContas()).join("\n").toStdString(), "");
    grava("CONTROLE", 152, "S");
    versao(inicio);
    rqtest::montaReqEm(req(), "2.9.7");
    // A service that tells its fiscal nature, as any billing database holds.
    insere("servico", {{"cod_servico", 1}, {"tributado", "S"}});
    // The collection account comes with 2.9.x: the baseline has none.
    if (contas().tableExists("CEDENTE"))
        insere("CEDENTE", {{"Cod_Banco", 1}, {"Cod_Agencia", 10}});
    insere("Controle", {{"cod_controle", 1}, {"Cidade", "ARARAS"}, {"Data_ult_fech", "202312"}});

    // Every check passes: no box, and our own block runs after the last one.
    roteiro.responde(caixa::OK);
    int flag = 0;
    EXPECT_TRUE(ConverteBancoContas(flag, "CONTAS", 0));
    contas().open();
    EXPECT_EQ(diferencasRegistradas().toStdString(), "");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    flag = 0;
    EXPECT_TRUE(ConverteBancoRequerimento(flag, "REQUERIM", 0));
    req().open();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(le("CONTROLE", 22), schema::kVersaoAtual);

    EXPECT_EQ(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
    EXPECT_EQ(diferencas(req(), Modelo::doRegistro(schema::Banco::Requerim)).join("\n").toStdString(), "");
    // By the server's own catalogue, every table, column, key, index
    // (expression ones too), view, function and trigger, but for the
    // differences named above.
    EXPECT_EQ(diferencasDeCatalogo(catalogoContas, rqtest::catalogo(contas())), "");
    EXPECT_EQ(diferencasDeCatalogo(catalogoReq, rqtest::catalogo(req())), "");
    // The baseline's tables known only by columns later steps add stand
    // with one column of their own (montaBanco); the chain keeps the
    // columns it does not know, as it must on a real database.
    const QString depois = dumpPar().remove(QRegularExpression("coluna_anterior [^;|]*(; )?"));
    // The PIX receiver's city is the parameter row's: a fresh installation
    // has none, the pair's data has one.
    QStringList linhas;
    for (const QString &l : QString::fromStdString(rqtest::difereLinhas(fresca, depois)).split('\n', Qt::SkipEmptyParts))
        if (!diferencaConhecida(l))
            linhas << l;
    EXPECT_EQ(linhas.join("\n").toStdString(), "+ SysKVTContas|CONTROLE_PIX|6|ARARAS");
}
