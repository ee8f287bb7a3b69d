/*
 * Runs upgrade operations on a real database and checks what they leave there. In the first test
 * each operation changes the database and a Modelo through one Contexto, diferencas compares the
 * two, and the inverse is applied and compared in the same way. The other two tests call executa
 * alone and look at text columns turned into numbers, first on a small table made by hand and then
 * on each such change found by replaying both chains on a model. The fixture supplies the
 * database, the connection and the empty model they start from.
 */
#include "upgrade/comparador.h"
#include "upgrade/linhabase.h"
#include "upgrade/operacoes.h"
#include "harness/fixture.h"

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
        // The database has to exist before a connection can be opened on it.
        schema::criaBancoVazio(params, nome);
        c = std::make_unique<db::Connection>(params, nome, QString());
        c->open();
        // The model holds no tables yet, as the new database does; from here aplica has to keep
        // the two in step.
        modelo.banco = schema::Banco::Contas;
    }
    void TearDown() override
    {
        // The connection is closed first, so the database is not in use by this test when it is
        // dropped.
        c.reset();
        schema::apagaBanco(params, nome);
    }
    // The context points at the fixture's own connection and model, so operations run through it
    // change what diferencas later reads. Its last member tells whether the name is a main
    // database, which padraoSoPrincipal depends on.
    Contexto ctx() { return Contexto{*c, &modelo, nome, bancoPrincipal(nome)}; }
    bool pg() const { return params.backend == db::Backend::PostgreSQL; }
    // Gives the first column of each row as text, with a null written as NULL so that it differs
    // from an empty string. The rows come in the order of the query, so a caller that expects
    // differing values has to sort them.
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

// The table most cases work on. leitura1 starts at 19 characters because a later case widens it to
// 25, and Idx_nome is there so that changes to the table are made with an index on it.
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
    // The inner lists hold the statements of each backend, SQLite first and PostgreSQL second.
    // SQLite has no CREATE FUNCTION, so its list is empty.
    Funcao dobro{lite ? "rq_fold" : "fn_dobro_t",
                 {{}, {"CREATE FUNCTION fn_dobro_t(x integer) RETURNS integer AS $$ SELECT x * 2 $$ LANGUAGE sql"}}};
    // PostgreSQL needs the trigger function to exist before the trigger that calls it, hence two
    // statements in this order; SQLite keeps the body inside the trigger.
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
    // The copies are taken while both tables still have the narrow text column. Only that column
    // differs afterwards, so a rebuild between the two has to carry the identity values over
    // unchanged.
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
    // The index keeps its name but has to follow the renamed column, since larga has no nome any
    // more.
    larga.indices = {{"Idx_nome", {"nome_completo"}}};

    const Coluna situacao{"situacao", schema::Char(1), true, "'A'"};
    const Coluna flag{"flag", schema::VarChar(1), false, "'N'"};
    // The column refuses nulls, so rows already in the table need a value when it is added; its
    // case computes one from cod_ligacao instead of using the default 0.
    const Coluna valor{"valor", schema::Numeric(19, 4), true, "0"};
    const Coluna obs{"obs", schema::VarChar(10), false, {}};
    const Coluna zona{"zona", schema::VarChar(2), false, "'1'"};
    const schema::Indice idxLeitura{"Idx_leitura", {"leitura1"}};
    Semente tipo1{"TIPO_T", {{"codigo", 1}}, {{"descricao", QString("LIGACAO")}}};
    Semente tipo2{"TIPO_T", {{"codigo", 2}}, {{"descricao", QString("CORTE")}}};

    // One operation and an optional check. The check runs once, after the first application, and
    // not again after the operation is undone and repeated.
    struct Caso {
        Op op;
        std::function<void()> confere; // after the operation, data checks
    };
    // The order matters: all cases share one database and each finds what those before it left.
    // The hook's three rows are what the later column cases read, TIPO_T has to exist before its
    // seeds and trigger, and idxLeitura is made before the case that removes its column. Some
    // cases also rest on the one just before: the second menu line asks for the same place as the
    // first and gets SubItem1 30, and the second setting of Indice 40 passes Y but must leave X.
    const QVector<Caso> casos{
        {criaTabela(usuario()), {}},
        {gancho("linhas de teste",
                [](Contexto &x) {
                    // Gives 'NOME 1' with '0001', and so on up to 3. A hook has no inverse of its
                    // own to derive, so the delete is passed along with it.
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
             // Rows already there are filled only in a main database and stay null elsewhere, but
             // the default itself is set in both: row 9, inserted without a flag, reads N either
             // way.
             const QString velho = bancoPrincipal(nome) ? "N" : "NULL";
             EXPECT_EQ(coluna("SELECT flag FROM USUARIO_T"), QStringList({velho, velho, velho}));
             c->exec("INSERT INTO USUARIO_T (cod_ligacao) VALUES (9)");
             EXPECT_EQ(coluna("SELECT flag FROM USUARIO_T WHERE cod_ligacao = 9"), QStringList{"N"});
             // Row 9 goes away again because the later cases expect exactly three rows.
             c->exec("DELETE FROM USUARIO_T WHERE cod_ligacao = 9");
         }},
        {adicionaColuna("USUARIO_T", valor, Preenchimento::atualiza("cod_ligacao * ?", {2})),
         [&] {
             // cod_ligacao 1, 2 and 3 times the bound 2 gives 2, 4 and 6. The cast drops the four
             // decimals, which would otherwise show in the text.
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
             // The hook has inserted its rows, deleted them and inserted them again, so the ids
             // need not be 1 and 2. What counts is that the rebuilt table numbers on from the
             // highest one: reusing an id would clash with the key.
             const qint64 maior = c->scalar("SELECT MAX(id) FROM LOG_T").toLongLong();
             c->exec("INSERT INTO LOG_T (texto) VALUES ('c')");
             EXPECT_EQ(coluna("SELECT id FROM LOG_T WHERE texto = 'c'"), QStringList{QString::number(maior + 1)});
             c->exec("DELETE FROM LOG_T WHERE texto = 'c'");
         }},
        {reconstroi(seqLargo, seq), [&] {
             // Here the identity column is not the key, so a numbering that started over would
             // raise no key error; only this comparison shows it.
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

    // All cases run inside one transaction, as a block of the chain does. A failed ASSERT leaves
    // the test before the commit.
    db::Transaction t(*c);
    Contexto x = ctx();
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.op->descricao().toStdString());
        // The model as text before the operation, to compare with once the inverse has run.
        const QString antes = descreve(modelo, true);
        caso.op->aplica(x);
        // This stops the test instead of going on, because the next cases build on the state
        // checked here.
        ASSERT_EQ(diferencas(*c, modelo).join("\n").toStdString(), "");
        if (caso.confere)
            caso.confere();
        // An operation may have no inverse; inversa then gives null and the operation is applied
        // just once.
        if (Op inv = caso.op->inversa()) {
            inv->aplica(x);
            ASSERT_EQ(diferencas(*c, modelo).join("\n").toStdString(), "");
            // The database was just found equal to the model, so a model equal to the earlier text
            // means both are back where they were.
            ASSERT_EQ(descreve(modelo, true).toStdString(), antes.toStdString());
            // Applied once more because the next case needs its result, which also shows that the
            // inverse left nothing in the way.
            caso.op->aplica(x);
            ASSERT_EQ(diferencas(*c, modelo).join("\n").toStdString(), "");
        }
    }
    t.commit();
}

// A text column turned into a number reads as the old server read it, alike
// on both backends, whether the column is altered or the table rebuilt: a
// blank is 0, blanks around a figure go, NULL stays NULL. A value no number
// reads stops the change, naming table, column and value, and leaves the
// table as it was.
TEST_P(BancoVazio, TextTurnedIntoANumberReadsBlankAsZeroAndTrims)
{
    schema::Tabela texto;
    texto.nome = "REDE_T";
    // loc takes nulls and cod does not, and cod is a fixed-length Char, which PostgreSQL pads with
    // blanks to ten characters. Both kinds of text have to convert alike.
    texto.colunas = {{"id", schema::Int(), true, {}}, {"loc", schema::VarChar(10), false, {}}, {"cod", schema::Char(10), true, {}}};
    texto.chave = {"id"};
    schema::Tabela numero = texto;
    numero.colunas[1].tipo = schema::Int();
    numero.colunas[2].tipo = schema::SmallInt();
    struct Forma {
        const char *nome;
        Op op;
    };
    // The same change in two forms. In each pair, and in reconstroi, the new definition comes
    // first and the old one second.
    const Forma formas[] = {
        {"altera", alteraColunas("REDE_T", {{numero.colunas[1], texto.colunas[1]}, {numero.colunas[2], texto.colunas[2]}})},
        {"reconstroi", reconstroi(numero, texto)},
    };
    Contexto x = ctx();
    // Starts each run from the text version of the table, since a run that succeeded has left it
    // with numeric columns. Each row has to hold three values: id, loc and cod.
    const auto cria = [&](const QVector<QVariantList> &linhas) {
        c->exec("DROP TABLE IF EXISTS REDE_T");
        c->execScript(schema::ddlTabela(texto, c->backend(), texto.nome));
        for (const QVariantList &l : linhas)
            c->exec("INSERT INTO REDE_T (id, loc, cod) VALUES (?, ?, ?)", {l[0], l[1], l[2]});
    };
    // A null of string type, bound as NULL. It is not the same as the empty string of row 1, which
    // has to become 0.
    const QVariant nulo(QMetaType(QMetaType::QString));
    for (const Forma &f : formas) {
        SCOPED_TRACE(f.nome);
        // Row 2 loses the blanks and gives 12 and -3, the blank cod of row 3 gives 0, and in row 4
        // the null stays while '0012' becomes 12.
        cria({{1, "", "7"}, {2, "  12 ", " -3"}, {3, "7", "  "}, {4, nulo, "0012"}});
        f.op->executa(x);
        EXPECT_EQ(coluna("SELECT loc FROM REDE_T ORDER BY id"), QStringList({"0", "12", "7", "NULL"}));
        EXPECT_EQ(coluna("SELECT cod FROM REDE_T ORDER BY id"), QStringList({"7", "-3", "0", "12"}));
        // PostgreSQL refuses to compare a text column with bare numbers, so there this query also
        // shows that the types really changed.
        EXPECT_EQ(coluna("SELECT id FROM REDE_T WHERE loc = 12 AND cod = -3"), QStringList{"2"});

        struct Recusa {
            const char *loc, *cod, *valor, *coluna;
        };
        // The blank inside '1 2' is not at an end, so trimming does not help it. 40000 is past the
        // smallint limit of 32767 and 9999999999 past the int limit of 2147483647, so figures can
        // be refused too.
        for (const Recusa &r : {Recusa{"X", "1", "X", "loc"}, {"1 2", "1", "1 2", "loc"}, {"1", "40000", "40000", "cod"},
                                {"9999999999", "1", "9999999999", "loc"}}) {
            SCOPED_TRACE(r.valor);
            // The first row converts and the second does not, so a change left half done would
            // show.
            cria({{1, "5", "5"}, {2, r.loc, r.cod}});
            try {
                f.op->executa(x);
                ADD_FAILURE() << "accepted";
            } catch (const db::Error &e) {
                EXPECT_EQ(e.description(), QString::fromUtf8("O valor '%1' da coluna REDE_T.%2 não é um número do tipo %3.")
                                               .arg(r.valor, r.coluna, QString(r.coluna) == "loc" ? "int" : "smallint"));
            }
            // The test opens no transaction of its own, so it is up to the operation to leave the
            // old type and both rows in place after the error.
            EXPECT_EQ(colunaAtual(*c, "REDE_T", "loc")->coluna.tipo, schema::VarChar(10));
            EXPECT_EQ(coluna("SELECT loc FROM REDE_T ORDER BY id"), QStringList({"5", r.loc}));
        }
    }
    c->exec("DROP TABLE REDE_T");
}

namespace {

bool ehTexto(schema::Kind k) { return k == schema::Kind::Char || k == schema::Kind::VarChar || k == schema::Kind::Text; }
bool ehNumero(schema::Kind k)
{
    using K = schema::Kind;
    return k == K::Int || k == K::SmallInt || k == K::TinyInt || k == K::BigInt || k == K::Numeric || k == K::Float;
}

// An operation of a chain that turns text columns into numbers, with its
// table as it finds it.
struct Retipo {
    QString rotulo; // "6.0.16 MATERIALREDERAMAL.codigo"
    schema::Tabela antes;
    QStringList colunas;
    Op op;
};

// Replays a chain on a model alone, starting from its baseline, and compares the tables before and
// after each operation. An entry keeps the table as it stood before, so a test can create just
// that table without building the whole schema.
QVector<Retipo> retiposDaCadeia(schema::Banco banco)
{
    QVector<Retipo> out;
    Modelo m = linhaBase(banco);
    for (const Bloco &b : cadeia(banco))
        for (const Op &op : b.ops) {
            const QString d = op->descricao();
            // Operations are picked by how their description starts, so one worded differently
            // only moves the model forward and is not listed.
            if (!d.startsWith("altera coluna") && !d.startsWith("reconstroi tabela")) {
                op->noModelo(m);
                continue;
            }
            const Modelo antes = m;
            op->noModelo(m);
            for (const schema::Tabela &t : m.tabelas) {
                // A table that was not there before gives null here and then an empty list of
                // columns, so it is not listed. Columns are matched by name, which leaves out
                // those a rebuild renames.
                const schema::Tabela *a = antes.tabela(t.nome);
                Retipo r{{}, a ? *a : schema::Tabela{}, {}, op};
                for (const schema::Coluna &c : t.colunas)
                    if (const schema::Coluna *ca = a ? a->coluna(c.nome) : nullptr; ca && ehTexto(ca->tipo.kind) && ehNumero(c.tipo.kind))
                        r.colunas << c.nome;
                if (!r.colunas.isEmpty()) {
                    r.rotulo = b.versao + " " + t.nome + "." + r.colunas.join(",");
                    out << r;
                }
            }
        }
    return out;
}

} // namespace

// Every retyping of text into a number in both chains reads a blank as 0 and
// a padded figure as the figure, and refuses what no number reads, naming
// it, on both backends.
TEST_P(BancoVazio, EveryTextToNumberRetypingOfTheChainsConvertsAlike)
{
    if (QString(GetParam()) != "CONTAS")
        GTEST_SKIP() << "one database is enough";
    QStringList rotulos;
    // The tables of both chains are created one at a time in this single database, so the Requerim
    // chain needs no database of its own.
    QVector<Retipo> todos = retiposDaCadeia(schema::Banco::Contas) + retiposDaCadeia(schema::Banco::Requerim);
    for (const Retipo &r : todos)
        rotulos << r.rotulo;
    // Two changes known to be in the chain. Without them an empty list would let the loop below
    // pass with nothing tested.
    EXPECT_TRUE(rotulos.contains("6.0.16 MATERIALREDERAMAL.codigo")) << rotulos.join("\n").toStdString();
    EXPECT_TRUE(rotulos.contains("6.0.16 DADOSADICIONAISUSUARIO02.LOC_REDE_AGUA")) << rotulos.join("\n").toStdString();
    // The context carries no model: executa works on the database alone.
    Contexto x{*c, nullptr, nome, true};
    // The table as the operation finds it, one row per list of values (the
    // retyped columns take the row's value; other columns a blank of their
    // kind, a key column the row's number).
    const auto cria = [&](const Retipo &r, const QVector<QMap<QString, QString>> &linhas) {
        c->exec("DROP TABLE IF EXISTS " + r.antes.nome);
        c->execScript(schema::ddlTabela(r.antes, c->backend(), r.antes.nome));
        for (int i = 0; i < linhas.size(); ++i) {
            QStringList nomes, marcas;
            db::Binds binds;
            for (const schema::Coluna &col : r.antes.colunas) {
                QVariant v;
                // Key columns need a different value in each row: row 0 gets 1, row 1 gets 2, and
                // a date key gets 1 and 2 January 2020. Identity columns, and nullable ones
                // outside the key, are left out of the insert.
                const bool chave = r.antes.chave.contains(col.nome, Qt::CaseInsensitive);
                if (linhas[i].contains(col.nome))
                    v = linhas[i].value(col.nome);
                else if (col.tipo.kind == schema::Kind::Identity || (!col.notNull && !chave))
                    continue;
                else if (col.tipo.kind == schema::Kind::DateTime)
                    v = QDateTime(QDate(2020, 1, 1 + i), QTime(0, 0));
                else if (ehTexto(col.tipo.kind))
                    v = chave ? QString::number(i + 1) : QString("");
                else
                    v = chave ? i + 1 : 0;
                nomes << col.nome;
                marcas << "?";
                binds << v;
            }
            c->exec("INSERT INTO " + r.antes.nome + " (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", binds);
        }
    };
    for (const Retipo &r : todos) {
        SCOPED_TRACE(r.rotulo.toStdString());
        // The padded figure as wide as the narrowest column takes.
        int largura = 5;
        // One value goes into all the retyped columns, so the narrowest sets its width. A size of
        // 0 or less sets no limit.
        for (const QString &col : r.colunas)
            if (const int t = r.antes.coluna(col)->tipo.tamanho; t > 0)
                largura = std::min(largura, t);
        // A narrowest width of 3 gives ' 9 ' and a cifra of 9; a width of 1 leaves no room for a
        // blank.
        const QString preenchido = largura >= 5 ? "  12 " : largura == 4 ? " 12 " : largura == 3 ? " 9 " : largura == 2 ? " 9" : "9";
        const QString cifra = preenchido.trimmed();
        QVector<QMap<QString, QString>> linhas(3);
        // The three differ both as text and as numbers, so a retyped column may be part of the
        // key.
        const QString valores[] = {"", preenchido, "7"};
        for (int i = 0; i < 3; ++i)
            for (const QString &col : r.colunas)
                linhas[i][col] = valores[i];
        cria(r, linhas);
        r.op->executa(x);
        // The expected order holds for numbers only, as cifra is 12 or 9 and both come after 7.
        // Sorted as text, 12 would come before 7.
        for (const QString &col : r.colunas)
            EXPECT_EQ(coluna("SELECT " + col + " FROM " + r.antes.nome + " ORDER BY " + col), QStringList({"0", "7", cifra}))
                << col.toStdString();
        // Each column in turn holds the only bad value, so the error has to name that very column
        // and not just the first one retyped.
        for (const QString &alvo : r.colunas) {
            QVector<QMap<QString, QString>> comX(2);
            for (const QString &col : r.colunas) {
                comX[0][col] = "1";
                comX[1][col] = col == alvo ? "X" : "2";
            }
            // The table has to be made again, since the run before may have left numeric columns
            // behind.
            cria(r, comX);
            try {
                r.op->executa(x);
                ADD_FAILURE() << alvo.toStdString() << ": accepted";
            } catch (const db::Error &e) {
                // The match ends before the type, which differs from column to column, and ignores
                // case.
                EXPECT_TRUE(e.description().startsWith(QString("O valor 'X' da coluna %1.%2 ").arg(r.antes.nome, alvo), Qt::CaseInsensitive))
                    << e.description().toStdString();
            }
        }
        c->exec("DROP TABLE " + r.antes.nome);
    }
}

// Each test runs under both names. The check of the flag column expects filled or null rows
// according to what bancoPrincipal says of the name.
INSTANTIATE_TEST_SUITE_P(Operacoes, BancoVazio, ::testing::Values("CONTAS", "CC032012"));
