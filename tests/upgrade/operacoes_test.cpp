#include "upgrade/comparador.h"
#include "upgrade/operacoes.h"
#include "support/fixture.h"

using namespace upgrade;
using schema::Coluna;

namespace {

// An empty database of a given name (the accounts database or a
// month-closing copy), on the backend of the run.
class BancoVazio : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        params = rqtest::novosParametros(dir);
        nome = GetParam();
        schema::criaBancoVazio(params, nome);
        c = std::make_unique<db::Connection>(params, nome, QString());
        c->open();
        modelo.banco = schema::Banco::Contas;
    }
    void TearDown() override
    {
        c.reset();
        schema::apagaBanco(params, nome);
    }
    Contexto ctx() { return Contexto{*c, &modelo, nome, bancoPrincipal(nome)}; }
    bool pg() const { return params.backend == db::Backend::PostgreSQL; }
    QStringList coluna(const QString &sql)
    {
        QStringList out;
        for (const db::Row &r : c->query(sql))
            out << (r.at(0).isNull() ? QString("NULL") : r.textAt(0));
        return out;
    }

    QTemporaryDir dir;
    db::Params params;
    QString nome;
    std::unique_ptr<db::Connection> c;
    Modelo modelo;
};

schema::Tabela usuario()
{
    schema::Tabela t;
    t.nome = "USUARIO_T";
    t.colunas = {{"cod_ligacao", schema::Int(), true, {}},
                 {"nome", schema::VarChar(30), false, {}},
                 {"leitura1", schema::VarChar(19), false, {}}};
    t.chave = {"cod_ligacao"};
    t.indices = {{"Idx_nome", {"nome"}}};
    return t;
}

schema::Tabela tabelaRegistro(const char *nome)
{
    schema::Tabela t = *schema::registro().busca(schema::Banco::Contas, nome);
    return t;
}

} // namespace

// Each operation is applied, the database read back equals the model, the
// inverse brings both back to what they were, and the operation goes again.
TEST_P(BancoVazio, EveryOperationMatchesTheModelAndIsUndoneByItsInverse)
{
    const bool lite = !pg();
    Funcao dobro{lite ? "rq_fold" : "fn_dobro_t",
                 {{}, {"CREATE FUNCTION fn_dobro_t(x integer) RETURNS integer AS $$ SELECT x * 2 $$ LANGUAGE sql"}}};
    Gatilho gatilho{"trg_tipo_t", "TIPO_T",
                    {{"CREATE TRIGGER trg_tipo_t AFTER INSERT ON TIPO_T BEGIN SELECT 1; END"},
                     {"CREATE OR REPLACE FUNCTION trg_tipo_t_fn() RETURNS trigger AS $$ BEGIN RETURN NEW; END $$ LANGUAGE plpgsql",
                      "CREATE TRIGGER trg_tipo_t AFTER INSERT ON TIPO_T FOR EACH ROW EXECUTE FUNCTION trg_tipo_t_fn()"}}};
    schema::Tabela tipo;
    tipo.nome = "TIPO_T";
    tipo.colunas = {{"codigo", schema::Int(), true, {}}, {"descricao", schema::VarChar(20), false, {}}};
    tipo.chave = {"codigo"};
    schema::Tabela log;
    log.nome = "LOG_T";
    log.colunas = {{"id", schema::Identity(), true, {}}, {"texto", schema::VarChar(10), false, {}}};
    log.chave = {"id"};

    // Identity columns, the key and another, numbered on after a rebuild.
    schema::Tabela seq;
    seq.nome = "SEQ_T";
    seq.colunas = {{"cod", schema::Int(), true, {}}, {"seq", schema::Identity(), false, {}}, {"texto", schema::VarChar(10), false, {}}};
    seq.chave = {"cod"};
    schema::Tabela logLargo = log, seqLargo = seq;
    logLargo.colunas[1].tipo = schema::VarChar(20);
    seqLargo.colunas[2].tipo = schema::VarChar(20);

    // LEIT_T rebuilt wider under an index and a view, a column renamed through the copy map.
    schema::Tabela leit;
    leit.nome = "LEIT_T";
    leit.colunas = {{"cod", schema::Int(), true, {}}, {"leitura", schema::VarChar(19), false, {}},
                    {"nome", schema::VarChar(30), false, {}}};
    leit.chave = {"cod"};
    leit.indices = {{"Idx_nome", {"nome"}}};
    schema::Tabela larga = leit;
    larga.colunas = {{"cod", schema::Int(), true, {}}, {"leitura", schema::VarChar(25), false, {}},
                     {"nome_completo", schema::VarChar(40), false, {}}};
    larga.indices = {{"Idx_nome", {"nome_completo"}}};

    const Coluna situacao{"situacao", schema::Char(1), true, "'A'"};
    const Coluna flag{"flag", schema::VarChar(1), false, "'N'"};
    const Coluna valor{"valor", schema::Numeric(19, 4), true, "0"};
    const Coluna obs{"obs", schema::VarChar(10), false, {}};
    const Coluna zona{"zona", schema::VarChar(2), false, "'1'"};
    const schema::Indice idxLeitura{"Idx_leitura", {"leitura1"}};
    Semente tipo1{"TIPO_T", {{"codigo", 1}}, {{"descricao", QString("LIGACAO")}}};
    Semente tipo2{"TIPO_T", {{"codigo", 2}}, {{"descricao", QString("CORTE")}}};

    struct Caso {
        Op op;
        std::function<void()> confere; // after the operation, data checks
    };
    const QVector<Caso> casos{
        {criaTabela(usuario()), {}},
        {gancho("linhas de teste",
                [](Contexto &x) {
                    for (int i = 1; i <= 3; ++i)
                        x.c.exec("INSERT INTO USUARIO_T (cod_ligacao, nome, leitura1) VALUES (?, ?, ?)",
                                 {i, QString("NOME %1").arg(i), QString("000%1").arg(i)});
                },
                [](Contexto &x) { x.c.exec("DELETE FROM USUARIO_T"); }),
         {}},
        {criaTabela(tipo), {}},
        {criaTabela(log), {}},
        {criaTabela(tabelaRegistro("menus")), {}},
        {criaTabela(tabelaRegistro("ControleTelas")), {}},
        {adicionaColuna("USUARIO_T", obs), [&] { EXPECT_EQ(coluna("SELECT obs FROM USUARIO_T"), QStringList({"NULL", "NULL", "NULL"})); }},
        {adicionaColuna("USUARIO_T", situacao, Preenchimento::padrao()),
         [&] { EXPECT_EQ(coluna("SELECT situacao FROM USUARIO_T"), QStringList({"A", "A", "A"})); }},
        {adicionaColuna("USUARIO_T", flag, Preenchimento::padraoSoPrincipal()),
         [&] {
             const QString velho = bancoPrincipal(nome) ? "N" : "NULL";
             EXPECT_EQ(coluna("SELECT flag FROM USUARIO_T"), QStringList({velho, velho, velho}));
             c->exec("INSERT INTO USUARIO_T (cod_ligacao) VALUES (9)");
             EXPECT_EQ(coluna("SELECT flag FROM USUARIO_T WHERE cod_ligacao = 9"), QStringList{"N"});
             c->exec("DELETE FROM USUARIO_T WHERE cod_ligacao = 9");
         }},
        {adicionaColuna("USUARIO_T", valor, Preenchimento::atualiza("cod_ligacao * ?", {2})),
         [&] {
             EXPECT_EQ(coluna("SELECT CAST(valor AS INTEGER) FROM USUARIO_T ORDER BY cod_ligacao"), QStringList({"2", "4", "6"}));
         }},
        {alteraColuna("USUARIO_T", {"leitura1", schema::VarChar(25), false, {}}, {"leitura1", schema::VarChar(19), false, {}}),
         [&] { EXPECT_EQ(coluna("SELECT leitura1 FROM USUARIO_T ORDER BY cod_ligacao"), QStringList({"0001", "0002", "0003"})); }},
        {alteraColuna("USUARIO_T", {"obs", schema::VarChar(10), false, "'-'"}, obs), {}},
        {adicionaColuna("USUARIO_T", zona, Preenchimento::padrao()), {}},
        // A text default a number cannot take: the change still goes through.
        {alteraColuna("USUARIO_T", {"zona", schema::SmallInt(), false, "0"}, zona),
         [&] { EXPECT_EQ(coluna("SELECT zona FROM USUARIO_T"), QStringList({"1", "1", "1"})); }},
        {alteraColuna("USUARIO_T", {"nome", schema::VarChar(30), true, {}}, {"nome", schema::VarChar(30), false, {}}),
         [&] { EXPECT_EQ(coluna("SELECT COUNT(*) FROM USUARIO_T"), QStringList{"3"}); }},
        {renomeiaColuna("USUARIO_T", "flag", "bandeira"), {}},
        {defineChave("USUARIO_T", {"cod_ligacao", "situacao"}, {"cod_ligacao"}), {}},
        {defineChave("TIPO_T", {}, {"codigo"}), {}},
        {criaIndice("USUARIO_T", idxLeitura), {}},
        {criaVisao(schema::Banco::Contas, "VW_USUARIO_T", "SELECT cod_ligacao, nome FROM USUARIO_T"), {}},
        {criaTabela(seq), {}},
        {gancho("numerados",
                [](Contexto &x) {
                    x.c.exec("INSERT INTO LOG_T (texto) VALUES ('a')");
                    x.c.exec("INSERT INTO LOG_T (texto) VALUES ('b')");
                    x.c.exec("INSERT INTO SEQ_T (cod, texto) VALUES (1, 'a')");
                    x.c.exec("INSERT INTO SEQ_T (cod, texto) VALUES (2, 'b')");
                },
                [](Contexto &x) {
                    x.c.exec("DELETE FROM LOG_T");
                    x.c.exec("DELETE FROM SEQ_T");
                }),
         {}},
        {reconstroi(logLargo, log), [&] {
             const qint64 maior = c->scalar("SELECT MAX(id) FROM LOG_T").toLongLong();
             c->exec("INSERT INTO LOG_T (texto) VALUES ('c')");
             EXPECT_EQ(coluna("SELECT id FROM LOG_T WHERE texto = 'c'"), QStringList{QString::number(maior + 1)});
             c->exec("DELETE FROM LOG_T WHERE texto = 'c'");
         }},
        {reconstroi(seqLargo, seq), [&] {
             const qint64 maior = c->scalar("SELECT MAX(seq) FROM SEQ_T").toLongLong();
             c->exec("INSERT INTO SEQ_T (cod, texto) VALUES (3, 'c')");
             EXPECT_EQ(coluna("SELECT seq FROM SEQ_T WHERE cod = 3"), QStringList{QString::number(maior + 1)});
             c->exec("DELETE FROM SEQ_T WHERE cod = 3");
         }},
        {criaTabela(leit), {}},
        {gancho("leituras", [](Contexto &x) { x.c.exec("INSERT INTO LEIT_T (cod, leitura, nome) VALUES (1, '12', 'A')"); },
                [](Contexto &x) { x.c.exec("DELETE FROM LEIT_T"); }),
         {}},
        {criaVisao(schema::Banco::Contas, "VW_LEIT_T", "SELECT cod, leitura FROM LEIT_T"), {}},
        {reconstroi(larga, leit, {{"cod", "cod"}, {"leitura", "leitura"}, {"nome_completo", "nome"}}),
         [&] { EXPECT_EQ(coluna("SELECT nome_completo FROM LEIT_T"), QStringList{"A"}); }},
        {semeia({tipo1, tipo2}), [&] { EXPECT_EQ(coluna("SELECT descricao FROM TIPO_T ORDER BY codigo"), QStringList({"LIGACAO", "CORTE"})); }},
        {linhaMenu("Contas", {10, 20}, "mnuPrimeiro", "frmA", "Primeiro"), {}},
        {linhaMenu("Contas", {10, 20}, "mnuSegundo", "frmB", "Segundo"),
         [&] { EXPECT_EQ(coluna("SELECT SubItem1 FROM menus WHERE NomeMenu = 'mnuSegundo'"), QStringList{"30"}); }},
        {configuracao("SysKVTContas", "CONTROLE", 40, "X"), {}},
        {configuracao("SysKVTContas", "CONTROLE", 40, "Y", true, QString("X")),
         [&] { EXPECT_EQ(coluna("SELECT valor FROM ControleTelas WHERE Indice = 40"), QStringList{"X"}); }},
        {marcaUnica("SysKVTContas", "OBRAS", 3, "obra de teste",
                    [](Contexto &x) { x.c.exec("UPDATE USUARIO_T SET leitura1 = '9'"); }),
         [&] { EXPECT_EQ(coluna("SELECT DISTINCT leitura1 FROM USUARIO_T"), QStringList{"9"}); }},
        {criaFuncao(dobro), {}},
        {criaGatilho(gatilho), {}},
        {removeColuna("USUARIO_T", {"leitura1", schema::VarChar(25), false, {}}, {idxLeitura}), {}},
        {apagaTabela(logLargo), {}},
    };

    db::Transaction t(*c);
    Contexto x = ctx();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.op->descricao().toStdString());
        const QString antes = descreve(modelo, true);
        caso.op->aplica(x);
        ASSERT_EQ(diferencas(*c, modelo).join("\n").toStdString(), "");
        if (caso.confere)
            caso.confere();
        if (Op inv = caso.op->inversa()) {
            inv->aplica(x);
            ASSERT_EQ(diferencas(*c, modelo).join("\n").toStdString(), "");
            ASSERT_EQ(descreve(modelo, true).toStdString(), antes.toStdString());
            caso.op->aplica(x);
            ASSERT_EQ(diferencas(*c, modelo).join("\n").toStdString(), "");
        }
    }
    t.commit();
}

INSTANTIATE_TEST_SUITE_P(Operacoes, BancoVazio, ::testing::Values("CONTAS", "CC032012"));
