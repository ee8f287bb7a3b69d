// The customer search's criteria and filters over a small register, on the
// run's backend.

#include "cadastro.h"
#include "search/busca_usuario.h"
#include "search/linhas.h"
#include "harness/plano.h"

#include <algorithm>

using namespace rq::search;

class BuscaUsuario : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        rqtest::CriaCadastro(contas(), req());
        c.contas = &contas();
        c.filtro.ocultaZ = true;
        c.filtro.ocultaCancelados = true;
    }
    // The codes listed, in ascending order (the queries do not sort).
    static QList<int> Codigos(const Resultado &r)
    {
        QList<int> out;
        for (const LinhaMatriz &m : r.matriz)
            out << m[2].toInt();
        std::sort(out.begin(), out.end());
        return out;
    }
    ContextoBusca c;
};

namespace {

using L = QList<int>;

} // namespace

TEST_F(BuscaUsuario, CodigoDeLigacao)
{
    struct Caso {
        QString texto, depois;
        QString recusa;
        L codigos;
        bool limpa = false;
    };
    const QString falta = u8("É necessário indicar o cód. da ligação. Verifique...!");
    const Caso casos[] = {
        {"1", "1", {}, {1}},
        {"    1234", "    1234", {}, {1}},                               // five characters taken as typed
        {u8("JOSÉ DA SILVA").leftJustified(25) + " - 00001-7", "00001-7", {}, {1}}, // a picked line
        {"2", "2", {}, {2}},                                             // cancelled: listed anyway
        {"3", "3", {}, {}},                                              // situation Z hidden
        {"", "", falta, {}},
        {"00000", "00000", falta, {}},
        {"12a45", "12a45", u8("O código da ligação está incorreto. Verifique...!"), {}, true},
    };
    for (const Caso &k : casos) {
        QString texto = k.texto;
        const Resultado r = BuscaCodigo(c, texto);
        EXPECT_EQ(texto, k.depois);
        EXPECT_EQ(r.recusa, k.recusa) << k.texto.toStdString();
        EXPECT_EQ(Codigos(r), k.codigos) << k.texto.toStdString();
        EXPECT_EQ(r.limpaLista, k.limpa);
        EXPECT_EQ(r.nadaEncontrado, k.recusa.isEmpty() && k.codigos.isEmpty());
    }
    QString t = "1";
    const Resultado r = BuscaCodigo(c, t);
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0], u8("JOSÉ DA SILVA").leftJustified(25) + " - 00001-7");
    const QStringList esperado = {"", "1", "00001", u8("Por Código de ligação: 00001"), u8("Situação"),
                                  u8("Serviço"), "A", u8("ÁGUA E ESGOTO"), "", "", "1", ""};
    EXPECT_EQ(r.matriz[0], esperado);
}

TEST_F(BuscaUsuario, NomeSemAcentoNemCaixaComCuringasLiterais)
{
    struct Caso {
        QString texto;
        bool proprietario;
        L codigos;
    };
    const Caso casos[] = {
        {"jose", false, {1, 4}},                    // accents and case ignored; 3 is in situation Z
        {u8("JOSÉ DA"), false, {1}},
        {"jose_", false, {4}},                      // "_" typed is a letter, not a wild card
        {u8("joão d'á"), false, {}},                // the apostrophe is searched; 2 is cancelled
        {"JOSEFINA 10%", false, {}},                // "%" typed is a letter too
        {"maria prop", true, {1}},
        {"  alvaro ", false, {5}},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(Codigos(BuscaNome(c, k.texto, k.proprietario)), k.codigos) << k.texto.toStdString();

    c.filtro.ocultaCancelados = false;
    EXPECT_EQ(Codigos(BuscaNome(c, u8("joão d'á"), false)), L{2});
    c.filtro.ocultaZ = false;
    EXPECT_EQ(Codigos(BuscaNome(c, "JOSEFINA 100% p", false)), L{3});

    // A picked line is searched again by its name column.
    const Resultado r = BuscaNome(c, "alvaro", false);
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(Codigos(BuscaNome(c, r.linhas[0], false)), L{5});
    EXPECT_EQ(r.matriz[0][3], "Por nome: alvaro");
    EXPECT_EQ(r.matriz[0][7], ""); // service 9 has no text
    EXPECT_EQ(BuscaNome(c, " ", true).recusa, u8("É necessário indicar o nome do proprietário. Verifique...!"));
}

// A prefix finds what begins with it, whatever its last letter, its accents
// or its length against the stored name; its neighbours find nothing.
TEST_F(BuscaUsuario, PrefixoAchaSoOQueComecaPorEle)
{
    const struct {
        QString texto;
        L codigos;
    } casos[] = {
        {"jos", {1, 4}},          {"josd", {}},     {"josf", {}},      {"jose da silva", {1}},
        {"jose da silvb", {}},    {"jose da silvaa", {}}, {u8("zé"), {12345}}, {"ZE DAS COUVES", {12345}},
        {u8("Á"), {5}},           {"b", {}},        {"jose\\", {}},
    };
    for (const auto &k : casos)
        EXPECT_EQ(Codigos(BuscaNome(c, k.texto, false)), k.codigos) << k.texto.toStdString();
    EXPECT_EQ(Codigos(BuscaEndereco(c, u8("SÃO JOÃO"))), (L{1, 12345}));
    EXPECT_EQ(Codigos(BuscaEndereco(c, u8("sao joap"))), L{});
}

TEST_F(BuscaUsuario, DocumentosCEPEEndereco)
{
    EXPECT_EQ(Codigos(BuscaDocumento(c, "123", false, false)), (L{1, 2}));  // no cancelled filter
    EXPECT_EQ(Codigos(BuscaDocumento(c, "999", false, true)), L{1});
    EXPECT_EQ(Codigos(BuscaDocumento(c, "mg12", true, false)), (L{1, 2}));
    EXPECT_EQ(Codigos(BuscaDocumento(c, "sp", true, true)), L{1}); // the owner's RG when the box is ticked
    EXPECT_EQ(Codigos(BuscaDocumento(c, "sp", true, false)), L{});
    const Resultado cpf = BuscaDocumento(c, "12345", false, false);
    ASSERT_EQ(cpf.linhas.size(), 1);
    EXPECT_EQ(Pedaco(cpf.linhas[0], 39, 25).trimmed(), "12345678901");
    EXPECT_EQ(Codigos(BuscaDocumento(c, cpf.linhas[0], false, false)), L{1}); // picked line
    EXPECT_EQ(cpf.matriz[0][3], "Por cpf: 12345");

    EXPECT_EQ(Codigos(BuscaCEP(c, "135")), (L{1, 4, 12345}));
    EXPECT_EQ(Codigos(BuscaCEP(c, "136")), L{5});
    c.filtro.ocultaCancelados = false;
    EXPECT_EQ(Codigos(BuscaCEP(c, "136")), (L{2, 5}));
    EXPECT_TRUE(BuscaCEP(c, cpf.linhas[0]).nadaEncontrado); // a picked line is taken as a CEP

    EXPECT_EQ(Codigos(BuscaEndereco(c, "sao jo")), (L{1, 12345}));
    EXPECT_TRUE(BuscaEndereco(c, "velha").nadaEncontrado); // street not active
    const Resultado end = BuscaEndereco(c, "brasil");
    ASSERT_EQ(end.linhas.size(), 2);
    for (const QString &l : end.linhas)
        EXPECT_EQ(Codigos(BuscaEndereco(c, l)), (L{2, 5})) << l.toStdString();
}

TEST_F(BuscaUsuario, Hidrometro)
{
    struct Caso {
        QString texto;
        bool qualquer;
        L codigos;
    };
    const Caso casos[] = {
        {"A%%N000001", false, {1}},
        {"a%", false, {1}},
        {"A%001", true, {1}},
        {"A%001", false, {}},
        {"A12N0 lixo", false, {1}}, // read up to the first blank
        {"%A1", true, {1, 4}},
    };
    for (const Caso &k : casos)
        EXPECT_EQ(Codigos(BuscaHidrometro(c, k.texto, k.qualquer)), k.codigos) << k.texto.toStdString();
    c.filtro.ocultaZ = false;
    EXPECT_EQ(Codigos(BuscaHidrometro(c, "A%%N000001", false)), (L{1, 3}));
    // A picked line matches its meter whole.
    const Resultado r = BuscaHidrometro(c, "XA", false);
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(Codigos(BuscaHidrometro(c, r.linhas[0], false)), L{4});
    EXPECT_EQ(r.matriz[0][3], u8("Por número de hidrômetro: XA"));
}

TEST_F(BuscaUsuario, RotaDeLeitura)
{
    Resultado r = BuscaRota(c, {" A - 01"});
    EXPECT_EQ(Codigos(r), (L{1, 2}));
    EXPECT_FALSE(r.nadaEncontrado);

    r = BuscaRota(c, {" A - 01", " Z - 09"});
    EXPECT_EQ(Codigos(r), (L{1, 2}));
    EXPECT_TRUE(r.nadaEncontrado); // one route without customers

    r = BuscaRota(c, {" A - 01", " B - 02", " C - 03"});
    ASSERT_EQ(r.matriz.size(), 5);
    EXPECT_EQ(r.matriz[0][3], "Por rota de leitura: A - 01");
    EXPECT_EQ(r.matriz[2][3], "Por rota de leitura: A - 01, B - 02");
    EXPECT_EQ(r.matriz[4][3], "Por rota de leitura: A - 01, B - 02, C - 03");
    EXPECT_EQ(r.matriz[4][11], " C - 03");
    EXPECT_EQ(r.matriz[4][1], "0000000005");
    EXPECT_TRUE(BuscaRota(c, {}).linhas.isEmpty());

    // The chosen route line finds its customer again by position.
    const Resultado a = BuscaRota(c, {" A - 01"});
    for (const QString &l : a.linhas) {
        const Escolha e = LocalizaFiltro(c, AbaRoteiro, l);
        ASSERT_TRUE(e.valida && e.usuario);
        EXPECT_EQ(e.usuario->integer("sequencia"), Pedaco(l, 11, 4).toInt());
    }
}

TEST_F(BuscaUsuario, RotaDeQuatroPartes)
{
    contas().exec("UPDATE usuario SET setor = 4, quadra = 5, sub_quadra = 'B', lote = 6, sub_lote = 'C' WHERE cod_ligacao = 1");
    c.tipoRotaLeitura = "2";
    const Resultado r = BuscaRota(c, {" A - 01 - 04 - 05"});
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.linhas[0].left(40), " A - 01 - 04 - 05 - B - 06 - C - 0010 - ");
    const Escolha e = LocalizaFiltro(c, AbaRoteiro, r.linhas[0]);
    ASSERT_TRUE(e.usuario);
    EXPECT_EQ(e.usuario->integer("cod_ligacao"), 1);
    QString torta = r.linhas[0];
    torta.replace(24, 2, "xx"); // the lot is not a number
    EXPECT_FALSE(LocalizaFiltro(c, AbaRoteiro, torta).valida);
}

TEST_F(BuscaUsuario, InscricaoDividaCodAntigoELote)
{
    Resultado r = BuscaInscricao(c, "01.02");
    EXPECT_EQ(Codigos(r), (L{1, 1})); // once per inscription
    EXPECT_EQ(r.matriz[0][3], u8("Por inscrição cad.usuario: 01.02"));
    EXPECT_EQ(r.matriz[0][8], u8("Inscrição Nº"));
    EXPECT_EQ(Codigos(BuscaInscricao(c, r.linhas[1])), L{1}); // a picked line: its inscription
    EXPECT_EQ(Codigos(BuscaInscricao(c, "99")), L{2});

    r = BuscaDivida(c, "500", false);
    EXPECT_EQ(Codigos(r), L{1}); // only the first customer of the certificate
    EXPECT_EQ(r.matriz[0][1], "1");
    EXPECT_EQ(r.matriz[0][9], "500");
    EXPECT_EQ(BuscaDivida(c, "5x", false).recusa,
              u8("O número da certidão de dívida ativa está incorreto. Verifique...!"));
    EXPECT_TRUE(BuscaDivida(c, "5x", false).limpaLista);
    EXPECT_EQ(BuscaDivida(c, "000", true).recusa,
              u8("É necessário indicar o número da ORDEM de dívida ativa. Verifique...!"));
    EXPECT_EQ(Codigos(BuscaDivida(c, " 20231 ", true)), L{1}); // leading blanks belong to the number
    EXPECT_TRUE(BuscaDivida(c, "20231", true).nadaEncontrado);

    EXPECT_EQ(Codigos(BuscaCodAntigo(c, "12345")), L{1}); // by number: stored "0012345"
    EXPECT_EQ(Codigos(BuscaCodAntigo(c, "77")), L{});     // "ABC-77" is no number, and breaks nothing
    c.filtro.ocultaCancelados = true;
    EXPECT_EQ(Codigos(BuscaCodAntigo(c, "C-77")), L{2});  // ends with; no cancelled filter here
    EXPECT_TRUE(BuscaCodAntigo(c, "00012345").nadaEncontrado); // eight digits: ends with
    EXPECT_EQ(BuscaCodAntigo(c, "1").matriz.size(), 0);

    // Text no database compares as typed is refused on every backend, not
    // turned into a driver error or a match of everything.
    const QString nul = QString("12") + QChar(0) + "x", meia = QString("A") + QChar(0xDC00),
                  invalido = u8("O texto informado contém caracteres inválidos. Verifique...!");
    for (const QString &t : {nul, meia}) {
        EXPECT_EQ(BuscaCodAntigo(c, t).recusa, invalido);
        EXPECT_EQ(BuscaNome(c, t, false).recusa, invalido);
        EXPECT_EQ(BuscaHidrometro(c, t, true).recusa, invalido);
        EXPECT_EQ(BuscaEndereco(c, t).recusa, invalido);
    }
    EXPECT_TRUE(BuscaNome(c, QString::fromUtf8("JOSÉ 😀"), false).recusa.isEmpty()); // a whole pair is fine

    EXPECT_EQ(Codigos(BuscaLote(c, "01.002.a  .003.   ")), L{1});
    EXPECT_EQ(Codigos(BuscaLote(c, "  .002.   .   .   ")), L{1});
    EXPECT_EQ(BuscaLote(c, "  .   .   .   .   ").recusa, u8("É necessário indicar os campos completos. Verifique...!"));
    r = BuscaLote(c, " 1.  2.   .   .   ");
    ASSERT_EQ(r.linhas.size(), 1);
    EXPECT_EQ(r.matriz[0][3], "Por lote:  1.  2.   .   .   ");
    EXPECT_EQ(r.matriz[0][9], "01.002.A.003.");
}

TEST_F(BuscaUsuario, RestricaoDeMunicipiosELimite)
{
    c.filtro.restringe = true;
    c.filtro.municipios = {1};
    EXPECT_TRUE(BuscaNome(c, "alvaro", false).nadaEncontrado); // street of municipality 2
    QString t = "5";
    EXPECT_TRUE(BuscaCodigo(c, t).nadaEncontrado);
    EXPECT_EQ(Codigos(BuscaRota(c, {" C - 03"})), L{12345});
    c.filtro.municipios = {};
    EXPECT_TRUE(BuscaNome(c, "jose", false).nadaEncontrado); // no municipality, no customer
    c.filtro.restringe = false;

    c.limite = 1;
    const Resultado r = BuscaNome(c, "jos", false);
    EXPECT_EQ(r.linhas.size(), 1);
    EXPECT_TRUE(r.cortado);
}

// Past the cap both backends keep the same customers, in the order the
// list shows them: by name (folded, then as written), by street, number and
// complement, the connection breaking ties.
TEST_F(BuscaUsuario, PastTheCapTheNameAndStreetListsKeepOneOrder)
{
    struct U {
        int cod;
        const char *nome;
        int num;
        const char *compl_;
    };
    const U us[] = {{901, "MARIZA A", 7, ""}, {902, "MARIZÁ A", 3, "B"}, {903, "MARIZA A", 3, "A"},
                    {904, "mariza b", 3, "A"}, {905, "MARIZA C", 1, ""}, {906, "MARIZA A", 3, "A"}};
    contas().exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro, cep, situacao) "
                  "VALUES (4, 'RUA', 'MARIZAS', 100, '13500001', 'A')");
    for (const U &u : us)
        rqtest::InsereUsuario(contas(), {{"cod_ligacao", u.cod}, {"nome", u8(u.nome)}, {"end_imo", 4}, {"num_imo", u.num},
                                         {"compl_imo", u.compl_}});
    const auto ordem = [](const Resultado &r) {
        QList<int> out;
        for (const LinhaMatriz &m : r.matriz)
            out << m[2].toInt();
        return out;
    };
    c.limite = 4;
    Resultado r = BuscaNome(c, "mariz", false);
    EXPECT_TRUE(r.cortado);
    EXPECT_EQ(ordem(r), (L{901, 903, 906, 902}));
    r = BuscaEndereco(c, "marizas");
    EXPECT_TRUE(r.cortado);
    EXPECT_EQ(ordem(r), (L{905, 903, 904, 906}));
}

// The customer name search, a keystroke's prefix, a broad one or the whole
// name, with the lot columns shown or not, reads its list from its name
// index alone and in that index's order: a large register's table rows,
// scattered over the table, are never read one by one, nor its matches all
// sorted (each name folded again) for the first rows of the list. The owner
// search still lists its own column.
TEST_F(BuscaUsuario, TheNameListIsReadFromItsIndexAlone)
{
    const bool lite = contas().backend() == db::Backend::SQLite;
    // A register in use has its pages marked all visible.
    if (!lite)
        contas().exec("VACUUM ANALYZE usuario");
    const auto plano = [&](const Consulta &q) { return rqtest::planoDe(contas(), q.sql, q.binds); };
    const QString lido = lite ? "USING COVERING INDEX usuario_nome_ordem" : "Index Only Scan using usuario_nome_ordem";
    struct Caso {
        const char *texto;
        bool exibeLote;
        L codigos;
    };
    const Caso casos[] = {{"jos", false, {1, 4}}, {"j", true, {1, 4}}, {"jose da silva", false, {1}}, {"b", true, {}}};
    for (const Caso &k : casos) {
        c.exibeLote = k.exibeLote;
        const QString p = plano(ConsultaNome(c, k.texto, false));
        EXPECT_TRUE(p.contains(lido)) << k.texto << ":\n" << p.toStdString();
        EXPECT_FALSE(p.contains(lite ? "TEMP B-TREE" : "Sort")) << k.texto << ":\n" << p.toStdString();
        EXPECT_EQ(Codigos(BuscaNome(c, k.texto, false)), k.codigos) << k.texto;
    }
    EXPECT_EQ(Codigos(BuscaNome(c, "maria prop", true)), L{1});
}

// The lot's columns are read only for the lines that show them; shown, the
// name, owner and street lines carry the customer's lot as before.
TEST_F(BuscaUsuario, TheNameAndStreetLinesShowTheLotOnlyWhenAsked)
{
    const QString lote = "(01.002.A  .003.   )";
    for (const bool exibe : {false, true}) {
        c.exibeLote = exibe;
        const Resultado rs[] = {BuscaNome(c, "jose da", false), BuscaNome(c, "maria prop", true),
                                BuscaEndereco(c, "sao joao")};
        for (const Resultado &r : rs) {
            const auto l = std::find_if(r.linhas.begin(), r.linhas.end(),
                                        [](const QString &x) { return x.endsWith("00001-7"); });
            ASSERT_NE(l, r.linhas.end()) << r.linhas.join('\n').toStdString();
            EXPECT_EQ(l->contains(lote), exibe) << l->toStdString();
            EXPECT_EQ(l->contains("("), exibe) << l->toStdString();
        }
    }
}

// PostgreSQL keeps, after a few runs of a statement, one plan for every
// value, made for a guessed share of the register: for the name list it
// would join every customer a broad prefix finds to the streets and sort
// them all, for the cap's first. The list is planned for its prefix at each
// run, read from its index in its order up to the cap.
TEST_F(BuscaUsuario, TheNameListIsPlannedForItsPrefixAtEveryRun)
{
    if (contas().backend() == db::Backend::SQLite)
        GTEST_SKIP() << "SQLite plans a statement at each run";
    // A register of some size, its streets read whole by hash for a guessed
    // hundred customers look cheaper than their look-ups one by one.
    contas().exec("INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cod_bairro, cep, situacao) "
                  "SELECT g, ?, ? || CAST(g AS TEXT), 100, ?, ? FROM generate_series(1000, 1199) g",
                  {"RUA", "RUA ", "13500000", "A"});
    contas().exec("INSERT INTO usuario (cod_ligacao, dv_ligacao, nome, situacao, servico, end_imo, num_imo, compl_imo, "
                  "quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, sequencia) "
                  "SELECT g, 0, ? || CAST(g AS TEXT), ?, 1, 1000 + g % 200, 1, ?, ?, 1, 0, 0, ?, 0, ?, 1 "
                  "FROM generate_series(20000, 39999) g",
                  {"CLIENTE ", "A", "", "A", "0", "0"});
    // Listed first by its name, were it not on a street the register lacks.
    rqtest::InsereUsuario(contas(), {{"cod_ligacao", 40000}, {"nome", "CLIENTE 0"}, {"end_imo", 9999}});
    for (const char *t : {"usuario", "logradouro", "bairro"})
        contas().exec(QString("VACUUM ANALYZE %1").arg(t));
    for (int vez = 0; vez < 8; ++vez) {
        const Resultado r = BuscaNome(c, "cliente", false);
        ASSERT_FALSE(r.cortado);
        ASSERT_EQ(r.matriz.size(), 20000);
        EXPECT_EQ(r.matriz.front()[2], "20000");
        EXPECT_EQ(r.matriz.back()[2], "39999");
    }
    const db::Rows planos = contas().query("SELECT generic_plans, custom_plans FROM pg_prepared_statements "
                                           "WHERE statement LIKE ?",
                                           {"%AS chave FROM usuario%"});
    EXPECT_TRUE(planos.isEmpty()) << "sent unnamed, planned for its prefix at each run, nothing kept";
    // The plan of a broad prefix past the cap, with its values.
    c.limite = 50;
    const Consulta q = ConsultaNome(c, "cliente", false);
    const QString p = rqtest::planoDe(contas(), q.sql, q.binds, rqtest::LeituraInteira::Livre);
    EXPECT_TRUE(p.contains("Index Only Scan using usuario_nome_ordem")) << p.toStdString();
    EXPECT_FALSE(p.contains("Sort")) << p.toStdString();
    EXPECT_FALSE(p.contains("Hash")) << p.toStdString();
}

TEST_F(BuscaUsuario, ReleituraPelaLinhaEscolhida)
{
    c.filtro.ocultaCancelados = false;
    struct Caso {
        int aba;
        QString linha;
        bool valida;
        int codigo; // 0: not found
    };
    const QString curta = u8("JOSÉ DA SILVA").leftJustified(25) + " - 00001-7";
    const QString nome = BuscaNome(c, "jose da", false).linhas.value(0);
    const QString endereco = BuscaEndereco(c, "brasil").linhas.value(0);
    const QString insc = BuscaInscricao(c, "99").linhas.value(0);
    const QString lote = BuscaLote(c, "01.   .   .   .   ").linhas.value(0);
    const Caso casos[] = {
        {AbaLigacao, curta, true, 1},
        {AbaLigacao, curta.left(29), false, 0},
        {AbaCDA, curta, true, 1},
        {AbaUsuario, nome, true, 1},
        {AbaUsuario, nome.left(100), false, 0},
        {AbaEndereco, endereco, true, 0},        // found below: 2 or 5
        {AbaInscricao, insc, true, 2},
        {AbaInscricao, insc + " ", true, 2},     // the length is taken trimmed
        {AbaInscricao, insc.left(57), false, 0},
        {AbaLote, lote, true, 1},
        {AbaLote, lote.left(55), false, 0},
        {AbaCPF, curta + " -  x", true, 1},      // longer than 35: the code at 29-33
        {AbaRG, QString(40, 'x'), false, 0},
        {AbaLigacao, QString("x").repeated(28) + "00003-1", true, 0}, // situation Z
    };
    for (const Caso &k : casos) {
        const Escolha e = LocalizaFiltro(c, k.aba, k.linha);
        EXPECT_EQ(e.valida, k.valida) << k.aba << " " << k.linha.toStdString();
        if (k.codigo) {
            EXPECT_EQ(e.usuario ? e.usuario->integer("cod_ligacao") : 0, k.codigo) << k.linha.toStdString();
        }
    }
    EXPECT_TRUE(LocalizaFiltro(c, AbaEndereco, endereco).usuario.has_value());
    EXPECT_FALSE(LocalizaFiltro(c, AbaLigacao, QString("x").repeated(28) + "00003-1").usuario.has_value());
}

TEST_F(BuscaUsuario, CargaERotas)
{
    DadosCarga d = LeDadosCarga(contas());
    EXPECT_EQ(d.tipoRotaLeitura, "1");
    EXPECT_TRUE(d.temInscricao);
    EXPECT_TRUE(d.temCodAntigo);
    EXPECT_EQ(ItensRotasLeitura(contas(), "1", false, {}), (QStringList{" A - 01", " B - 02", " C - 03"}));
    EXPECT_EQ(ItensRotasLeitura(contas(), "2", true, {2}), QStringList{" C - 03 - 00 - 00"});
    contas().exec("DELETE FROM controle");
    contas().exec("DELETE FROM DadosAdicionaisUsuario06");
    contas().exec("UPDATE usuario SET codliganterior = '  '");
    d = LeDadosCarga(contas());
    EXPECT_EQ(d.tipoRotaLeitura, "1");
    EXPECT_FALSE(d.temInscricao);
    EXPECT_FALSE(d.temCodAntigo);
}

TEST_F(BuscaUsuario, SemSituacaoEhListadoEmTodaAba)
{
    rqtest::InsereUsuario(contas(), {{"cod_ligacao", 77}, {"dv_ligacao", 2}, {"nome", "NULO SEM SITUACAO"},
                                     {"nome_proprietario", "NULO DONO"}, {"situacao", QVariant()},
                                     {"hidrometro", "N77"}, {"doc_cic", "77700000000"}, {"doc_rg", "RG77"},
                                     {"end_imo", 2}, {"codliganterior", "N-77"}});
    QString codigo = "77";
    struct Caso {
        const char *aba;
        Resultado r;
    };
    const Caso casos[] = {
        {"codigo", BuscaCodigo(c, codigo)},
        {"nome", BuscaNome(c, "nulo sem", false)},
        {"proprietario", BuscaNome(c, "nulo dono", true)},
        {"cpf", BuscaDocumento(c, "777", false, false)},
        {"rg", BuscaDocumento(c, "rg77", true, false)},
        {"endereco", BuscaEndereco(c, "brasil")},
        {"cep", BuscaCEP(c, "136")},
        {"hidrometro", BuscaHidrometro(c, "N77", false)},
        {"codigo antigo", BuscaCodAntigo(c, "N-77")},
    };
    for (const Caso &k : casos)
        EXPECT_TRUE(Codigos(k.r).contains(77)) << k.aba;
    const QString linha = BuscaNome(c, "nulo sem", false).linhas.value(0);
    const Escolha e = LocalizaFiltro(c, AbaUsuario, linha);
    ASSERT_TRUE(e.usuario.has_value());
    EXPECT_EQ(e.usuario->integer("cod_ligacao"), 77);
}
