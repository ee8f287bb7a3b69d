// The remote work-order export: what a send writes into a remote database
// made by the test, what it leaves in the queue and its log, and how it
// ends when there is nothing to send, no settings, no server, a register
// row missing or a failure after the remote commit.

#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/regras.h"
#include "orders/returns/retorno_remoto.h"
#include "schema/esquema.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"
#include "web/remote/envio_remoto.h"

#include <algorithm>

using namespace rq;
using namespace rqtest;

namespace {

// The reference month of the requests made here, written year then month. Remote work-order keys
// turn it round: request 123 with check digit 7 becomes 000123 + 05 + 2024 + 7, or 0001230520247.
// The log lines keep it as it stands: 000123 + 202405 + 7, or 0001232024057. The expected texts
// below depend on that difference.
const char *kRef = "202405";

// The base values with those of `mais` put over them.
Campos mescla(Campos base, const Campos &mais)
{
    // Works on its own copy of the base. A field that is already there is replaced in place
    // instead of being appended, so an override does not name its column twice in the insert.
    // `ligacao(1234, {{"economia_com", 2}})` therefore keeps the one domestic unit and changes the
    // commercial count from 0 to 2.
    for (const auto &m : mais) {
        auto it = std::find_if(base.begin(), base.end(), [&](const auto &b) { return b.first == m.first; });
        if (it != base.end())
            it->second = m.second;
        else
            base.push_back(m);
    }
    return base;
}

} // namespace

// A test builds its registers with `ligacao` and its queued requests with `pedido`, runs the send,
// and then looks at both ends. `situacao` and `logs` read the local queue table, which holds the
// queue rows and the log lines together; `remotas` and `os` read the remote database through the
// test's own connection.
class EnvioRemoto : public RegrasTeste {
protected:
    void SetUp() override
    {
        // The base fixture comes first because `params` and the local connections are used by what
        // follows. The remote database must exist before `remoto` can connect to it, and the
        // settings must name that same database, or the send would write somewhere the assertions
        // do not look.
        RegrasTeste::SetUp();
        schema::criaBancoAvulso(params, schema::Banco::Remoto, "REMOTO");
        remoto = outraConexao("REMOTO", {});
        // `reqremoto::EnviaReqRemoto` reaches the web export through this installed function. The
        // installation outlives a single test, so TearDown replaces it with an empty one.
        reqremoto::InstalaEnvioReqRemoto(web::EnviaReqRemoto);
        // Setting 1 turns the remote connection on; with "N" a run is cancelled before it sends.
        // Settings 2, 3 and 5 are the server, the database and the password. Without Postgres the
        // server is blank and the database is a file beside the others.
        ajusta(1, "S");
        ajusta(2, usaPostgres() ? params.pgHost : QString());
        ajusta(3, "REMOTO");
        ajusta(4, usaPostgres() ? params.pgUser : QString("clerk"));
        ajusta(5, usaPostgres() ? params.pgPassword : QString("segredo"));
        ajusta(7, "False");
        cadastros();
    }
    void TearDown() override
    {
        // Undoes SetUp from the outside in: the installed function goes first, then the remote
        // connection is closed, and the base fixture tears down last.
        reqremoto::InstalaEnvioReqRemoto({});
        remoto.reset();
        RegrasTeste::TearDown();
    }
    void ajusta(int indice, const QString &valor)
    {
        // The leading `true` makes this call write the setting. The settings are read again for a
        // send, so a test can change them between two sends and the later one uses the new values.
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", indice, valor);
    }
    // Remote type 5 priced 78.00 (1.30 × 60.00, no hour rule), a type that
    // is not remote, street 10 of district 3, material 7.
    void cadastros()
    {
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 5}, {"Descricao", u8("VAZAMENTO NA LIGAÇÃO")}, {"origem_os", 91}});
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 6}, {"Descricao", "CORTE"}, {"origem_os", 10}});
        // With `converte_hora` set to S, the quantity 1.30 counts as one hour and thirty minutes,
        // which is 1.5 hours. The price is therefore 1.5 × 60.00 = 90.00, the `valor` expected in
        // the remote SERVICO row.
        insere(req(), "Servico", {{"cod_servico", 1}, {"tipo", "S"}, {"converte_hora", "S"}, {"vl_fixo", "60.00"}});
        insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 5}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", 1}, {"qtde", "1.30"}});
        insere(contas(), "bairro", {{"cod_bairro", 3}, {"nome_bairro", "CENTRO"}});
        insere(contas(), "logradouro", {{"cod_logradouro", 10}, {"tipo", "RUA"}, {"nome_logradouro", "DAS FLORES"},
                                        {"cep", "12345-678"}, {"cod_bairro", 3}});
        insere(contas(), "MaterialRedeRamal", {{"codigo", 7}, {"tipo", 0}, {"descricao", "PASSEIO"}});
    }
    void ligacao(qint32 cod, const Campos &mais = {})
    {
        // A reading is nine digits of meter value, two of occurrence and eight of date.
        // "00000150001" gives 1500 and occurrence 1. `leitura14` becomes remote reading 01 and
        // `leitura9` becomes 06, and a consumption is the difference from the reading before: 1500
        // - 1400 = 100. `leitura8` is there so that reading 06 also has something to subtract:
        // 1000 - 900 = 100.
        Campos c{{"num_imo", "15"}, {"nome", u8("JOSÉ DA SILVA")}, {"telefone", "1633334444"}, {"end_imo", 10},
                 {"servico", 2}, {"situacao", "A"}, {"cons_medio", 12}, {"quadra", 4}, {"lote", 8}, {"setor", 2},
                 {"economia_dom", 1}, {"economia_com", 0}, {"economia_ind", 0}, {"economia_pub", 0}, {"economia_out", 0},
                 {"hidrometro", "A123"}, {"dt_ligacao_h", dia(2, 1, 2020)}, {"dt_ligacao", dia(1, 1, 2020)},
                 {"leitura14", "00000150001" + QString("10052024")}, {"leitura13", "00000140000" + QString("00000000")},
                 {"leitura12", "00000130000" + QString("10032024")}, {"leitura11", "00000120000" + QString("10022024")},
                 {"leitura10", "00000110000" + QString("10012024")}, {"leitura9", "00000100000" + QString("10122023")},
                 {"leitura8", "00000090000" + QString("10112023")}};
        c.insert(c.begin(), {"Cod_ligacao", cod});
        insere(contas(), "Usuario", mescla(c, mais));
    }
    // Request `num` of May 2024 (check digit 7), queued in `situacao`;
    // with a work order unless `os` is false.
    void pedido(qint32 num, qint32 lig, bool os = true, const QString &situacao = "0", const Campos &mais = {})
    {
        Campos c{{"num_requerimento", num}, {"data_ref_requerimento", kRef}, {"dv_requerimento", 7},
                 {"cod_ligacao", lig}, {"tipo_requerimento", 5}, {"nome_requerente", u8("MARIA")},
                 {"telefone", "1699998888"}, {"end_requerente", 10}, {"end_num_requerente", 15},
                 {"end_compl_requerente", "FUNDOS"}, {"id_operador", "OPERADOR"},
                 {"data_requerimento", dia(3, 5, 2024)}, {"Observacao", u8("SEM ÁGUA")}, {"mapa_cadastral", "M-1"}};
        insere(req(), "Requerimento", mescla(c, mais));
        // The work order takes the request's number plus 1000, so request 123 has order 1123.
        // Keeping the two numbers apart shows a mix-up between `Cod_os` and the request number.
        if (os)
            insere(req(), "OS", {{"num_os", num + 1000}, {"ano_os", 2024}, {"num_requerimento", num},
                                 {"data_ref_requerimento", kRef}, {"data_os_emissao", dia(4, 5, 2024)}});
        insere(req(), "TempReqRemoto", {{"Num_requerimento", num}, {"data_ref", kRef}, {"situacao", situacao},
                                        {"Memo01", " "}, {"Memo02", " "}});
    }
    QString situacao(qint32 num)
    {
        // The reference month is part of the search because the log lines of a request sit in the
        // same table under the same number, with keys such as LOG001 in `data_ref`. Searching by
        // number alone could return the state of a log line.
        return req().scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = ? AND data_ref = ?", {num, kRef})
            .toString();
    }
    // The log texts of a number, after their time stamps, oldest first.
    QStringList logs(qint32 num)
    {
        QStringList l;
        // Log rows are those in state L, and their `data_ref` key gives the order. The first 22
        // characters of the text, the time stamp, are cut off so that tests can compare the rest
        // exactly.
        for (const db::Row &r : req().query("SELECT Memo01 FROM TempReqRemoto WHERE Num_requerimento = ? AND situacao = 'L'"
                                            " ORDER BY data_ref",
                                            {num}))
            l << r.text("Memo01").mid(22);
        return l;
    }
    int remotas(const QString &tabela) { return remoto->scalar("SELECT COUNT(*) FROM " + tabela).toInt(); }
    db::Row os(const QString &cod)
    {
        // An absent work order comes back as a row without columns, so callers test `names()` or
        // `has()` before they trust a value.
        const db::Rows r = remoto->query("SELECT * FROM ORDEM_SERVICO WHERE Cod_requerimento = ?", {cod});
        return r.isEmpty() ? db::Row() : r.front();
    }
    std::unique_ptr<db::Connection> remoto;
};

TEST_F(EnvioRemoto, AnEmptyQueueIsToldAndLoggedTwiceUnderTheGeneralNumber)
{
    // The script takes the place of the message boxes while it lives: it records what was shown
    // and gives the prepared answers. It has to be declared before the call that may open a box.
    caixa::Roteiro r;
    EXPECT_FALSE(reqremoto::EnviaReqRemoto(0));
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.caixas()[0].texto, u8("Não existe requerimentos a serem enviados. Verifique"));
    EXPECT_EQ(r.caixas()[0].estilo, 16);
    EXPECT_EQ(r.caixas()[1].texto, u8("000 Requerimento(s) Remoto(s) enviado(s)."));
    EXPECT_EQ(r.caixas()[1].estilo, 64);
    // Number 9999 collects the lines that belong to the run and not to one request. The first
    // logged text stops before the "Verifique" that the box shows.
    EXPECT_EQ(logs(9999), QStringList({u8("Não existe requerimentos a serem enviados"),
                                       u8("000 Requerimento(s) Remoto(s) enviado(s).")}));
    // Type 5 is remote and registered, yet its row is not written either: an empty queue ends the
    // run before the reference data is sent.
    EXPECT_EQ(remotas("SERVICO"), 0);
}

TEST_F(EnvioRemoto, WithoutSettingsTheRunIsCancelledAndNothingIsLogged)
{
    pedido(123, 0);
    ajusta(1, "N");
    caixa::Roteiro r;
    // Calls the export itself, with both local connections and settings loaded after setting 1
    // became "N". The last argument is the mode: 0 sends and 1 cancels.
    EXPECT_FALSE(web::ExportaReqRemoto(req(), contas(), reqremoto::CarregaParametrosReqRemoto(), 0));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Conexão com servidor do requerimento remoto está inativa.\nVerifique os parâmetros "
                                   "da conexão.\nOperação cancelada."));
    EXPECT_EQ(situacao(123), "0");
    EXPECT_TRUE(logs(9999).isEmpty());
    EXPECT_TRUE(logs(123).isEmpty());
}

TEST_F(EnvioRemoto, AnUnreachableServerIsLoggedAndToldWithoutThePassword)
{
    pedido(123, 0);
    struct Caso {
        const char *servidor, *banco;
    };
    // A missing file beside the databases, and a server that does not exist.
    for (const Caso &c : {Caso{"", "NAOEXISTE"}, Caso{"servidor.invalid", "REMOTO"}}) {
        SCOPED_TRACE(c.servidor);
        ajusta(2, c.servidor);
        ajusta(3, c.banco);
        // The password is a text that would not turn up by chance, so searching the boxes and the
        // log for it shows whether a connection error carried it along.
        ajusta(5, "Senha#Secreta9");
        caixa::Roteiro r;
        EXPECT_FALSE(reqremoto::EnviaReqRemoto(0));
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().estilo, 16);
        EXPECT_TRUE(r.ultima().texto.startsWith(u8("Não foi possível conectar"))) << r.ultima().texto.toStdString();
        EXPECT_FALSE(r.textos().join(" ").contains("Senha#Secreta9"));
        EXPECT_EQ(situacao(123), "0");
    }
    // One general line for each of the two attempts. Request 123 gets no line of its own, because
    // the run failed before it reached the queue.
    EXPECT_EQ(logs(9999).size(), 2);
    EXPECT_FALSE(logs(9999).join(" ").contains("Senha#Secreta9"));
    EXPECT_TRUE(logs(123).isEmpty());
}

TEST_F(EnvioRemoto, AQueuedRequestIsWrittenWithItsReferenceDataAndReadBackByTheReturns)
{
    ligacao(1234, {{"economia_com", 2}});
    // One code per outcome: P, I, M, E and D translate to a side or a position, and the unknown X
    // becomes DESCONHECIDO. Location 7 is a registered material and gives PASSEIO, while 99 is not
    // registered and gives the text "NULL".
    insere(contas(), "DadosAdicionaisUsuario02",
           {{"cod_ligacao", 1234}, {"lado_rede_agua", "P"}, {"Loc_Rede_Agua", 7}, {"Cod_RedeMat_Agua", 99},
            {"extensao_rede_agua", "2.5"}, {"lado_ramal_agua", "M"}, {"ref_ramal_agua", "X"}, {"lado_rede_esgoto", "I"},
            {"lado_ramal_esgoto", "E"}, {"ref_ramal_esgoto", "D"}, {"Diametro_ramal_esgoto", "100"}});
    // 60 characters, accents counted as one each: the remote keeps 50.
    const QString nome = u8("JOÃO ") + QString(55, QChar(0x00C7));
    // The first 50 characters of this name take 96 bytes in UTF-8: 6 for "JOÃO " and 90 for the 45
    // Ç after it. A cut counted in bytes would leave a shorter name than the one expected below.
    pedido(123, 1234, true, "0", {{"nome_requerente", nome}});
    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 8}, {"Descricao", QString(50, 'D')}, {"origem_os", 90}});
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(r.textos(), QStringList{u8("001 Requerimento(s) Remoto(s) enviado(s).")});
    EXPECT_EQ(situacao(123), "E");
    EXPECT_EQ(logs(123), QStringList{"Requerimento enviado: 0001232024057"});
    EXPECT_EQ(logs(9999), QStringList{u8("001 Requerimento(s) Remoto(s) enviado(s).")});

    // Every remote type with its price, the others not.
    const db::Rows tipos = remoto->query("SELECT * FROM SERVICO ORDER BY SERVICO");
    // Types 5 and 8 arrive, whose `origem_os` is 91 and 90; type 6, with 10, does not. Type 8 is
    // sent although no queued request uses it.
    ASSERT_EQ(tipos.size(), 2);
    EXPECT_EQ(tipos[0].integer("SERVICO"), 5);
    EXPECT_EQ(tipos[0].integer("COD_GRUPO"), 91);
    EXPECT_EQ(tipos[0].text("Descricao"), u8("VAZAMENTO NA LIGAÇÃO"));
    EXPECT_EQ(db::Dinheiro::deVariant(tipos[0].value("valor")).texto(2), "90.00");
    EXPECT_EQ(tipos[1].text("Descricao"), QString(50, 'D'));

    EXPECT_EQ(remoto->scalar("SELECT rua FROM RUA WHERE COD_RUA = 10").toString(), "RUA DAS FLORES");
    EXPECT_EQ(remoto->scalar("SELECT Bairro FROM BAIRRO WHERE COD_BAIRRO = 3").toString(), "CENTRO");
    EXPECT_EQ(remoto->scalar("SELECT NM_CLIENTE FROM CLIENTE WHERE COD_CLIENTE = 1234").toString(), u8("JOSÉ DA SILVA"));
    EXPECT_EQ(remoto->scalar("SELECT NUM_HD FROM HIDROMETRO WHERE IDENT_LIG = 1234").toString(), "A123");

    const db::Row l = remoto->query("SELECT * FROM LIGACAO WHERE IDENT_LIG = 1234").front();
    EXPECT_EQ(l.integer("TIP_LIG"), 3);
    EXPECT_EQ(l.text("Categoria"), "Mista");
    EXPECT_EQ(l.integer("cod_bairro"), 3);
    EXPECT_EQ(l.text("NR_CEP"), "12345-678");
    EXPECT_EQ(l.text("MAPA_CAD"), "M-1");
    EXPECT_EQ(l.text("Grade"), "00");
    EXPECT_EQ(l.integer("ULT_LEIT_01"), 1500);
    EXPECT_EQ(l.integer("ULT_LEIT_OC_01"), 1);
    EXPECT_EQ(l.dateTime("ULT_LEIT_DT_01"), dia(10, 5, 2024));
    EXPECT_EQ(l.integer("ULT_LEIT_CONS_01"), 100);
    // Eight zeros in the date: the server's zero date.
    EXPECT_EQ(ParaDataHora(l.value("ULT_LEIT_DT_02")), kDataZeroServidor);
    EXPECT_EQ(l.integer("ULT_LEIT_06"), 1000);
    EXPECT_EQ(l.integer("ULT_LEIT_CONS_06"), 100);

    const db::Row o = os("0001230520247");
    ASSERT_FALSE(o.names().isEmpty());
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 1);
    EXPECT_EQ(o.integer("Cod_os"), 1123);
    EXPECT_EQ(o.integer("Servico"), 5);
    EXPECT_EQ(o.text("nome_requerente"), nome.left(50));
    EXPECT_EQ(o.text("Rua_requerente"), "DAS FLORES");
    EXPECT_EQ(o.text("Bairro_requerente"), "CENTRO");
    EXPECT_EQ(o.text("Nr_porta_requerente"), "15");
    EXPECT_EQ(o.integer("Ident_lig"), 1234);
    EXPECT_EQ(o.integer("Ind_requerimento_revelia"), 1);
    EXPECT_EQ(o.dateTime("Dt_emissao_os"), dia(4, 5, 2024));
    EXPECT_EQ(o.text("Obs_reclamacao"), u8("SEM ÁGUA"));
    EXPECT_TRUE(o.isNull("Dt_Cancelamento_VELQ"));
    const QStringList rede{"rede_agua_lado", "Rede_agua_local", "Rede_agua_material", "Ramal_agua_lado",
                           "Ramal_agua_local", "rede_esgoto_lado", "Ramal_esgoto_lado", "Ramal_esgoto_local"};
    QStringList valores;
    for (const QString &c : rede)
        valores << o.text(c);
    EXPECT_EQ(valores, QStringList({"LADO PAR", "PASSEIO", "NULL", "MEIO", "DESCONHECIDO", "LADO IMPAR", "ESQUERDO",
                                    "DIREITO"}));
    EXPECT_EQ(db::Dinheiro::deVariant(o.value("Rede_agua_dist")).texto(2), "2.50");
    EXPECT_EQ(db::Dinheiro::deVariant(o.value("Ramal_esgoto_diam")).texto(2), "100.00");

    // The returns take the key apart from the right.
    const retorno::ChaveRemota k = retorno::ChaveCodRequerimento(o.text("Cod_requerimento"));
    // Read from the right, 0001230520247 gives the check digit 7, the year 2024 and the month 05,
    // and what remains is request 123. The month and year are turned back into 202405, the form
    // the local tables use.
    EXPECT_TRUE(k.valida);
    EXPECT_EQ(k.numRequerimento, 123);
    EXPECT_EQ(k.dataRef, kRef);
}

TEST_F(EnvioRemoto, TheCategoryComesFromTheUnitCounts)
{
    struct Caso {
        qint32 lig;
        Campos unidades;
        const char *categoria;
    };
    // Two kinds of unit together give "Mista", a single kind gives its own name, and no unit at
    // all gives an empty category. The zeros for `economia_dom` are needed because `ligacao`
    // starts with one domestic unit.
    const Caso casos[] = {
        {1, {{"economia_dom", 2}, {"economia_com", 1}}, "Mista"},
        {2, {{"economia_dom", 0}, {"economia_pub", 3}}, "Pública"},
        {3, {{"economia_dom", 0}, {"economia_ind", 1}}, "Industrial"},
        {4, {{"economia_dom", 0}}, ""},
    };
    for (const Caso &c : casos) {
        ligacao(c.lig, c.unidades);
        pedido(100 + c.lig, c.lig);
    }
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    for (const Caso &c : casos)
        EXPECT_EQ(remoto->scalar("SELECT Categoria FROM LIGACAO WHERE IDENT_LIG = ?", {c.lig}).toString(), u8(c.categoria))
            << c.lig;
}

TEST_F(EnvioRemoto, RequestsWithoutWorkOrderOrConnectionAreSentWithWhatTheyHave)
{
    ligacao(1234);
    pedido(1, 1234, false);                                      // no work order
    pedido(2, 0, true, "0", {{"end_requerente", 0}});           // no connection, no street
    pedido(3, 0, true, "0", {{"end_num_requerente", 44}});      // no connection, with a number
    pedido(4, 1234, true, "0", {{"end_requerente", 77}});       // requester street not registered
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(r.textos(), QStringList{u8("004 Requerimento(s) Remoto(s) enviado(s).")});
    for (qint32 n : {1, 2, 3, 4})
        EXPECT_EQ(situacao(n), "E") << n;
    // Without a work order there is nothing to put in ORDEM_SERVICO, but the request still counts
    // as sent. That leaves 4 - 1 = 3 remote orders, and one LIGACAO row, since requests 1 and 4
    // share connection 1234.
    EXPECT_FALSE(os("0000010520247").has("Cod_os"));
    EXPECT_EQ(remotas("LIGACAO"), 1);
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 3);

    const db::Row sem = os("0000020520247");
    EXPECT_TRUE(sem.isNull("Ident_lig"));
    // The two gaps are told apart: a request with no street gets a single blank, while request 4,
    // whose street 77 is not registered, gets the text "NULL". Request 2 also gets door number
    // "0", although its own row says 15.
    EXPECT_EQ(sem.text("Rua_requerente"), " ");
    EXPECT_EQ(sem.text("Bairro_requerente"), " ");
    EXPECT_EQ(sem.text("Nr_porta_requerente"), "0");
    EXPECT_EQ(sem.text("rede_agua_lado"), "");
    EXPECT_EQ(sem.text("Ramal_esgoto_material"), "");
    EXPECT_TRUE(db::Dinheiro::deVariant(sem.value("Rede_agua_dist")).zero());
    EXPECT_EQ(os("0000030520247").text("Nr_porta_requerente"), "44");
    EXPECT_EQ(os("0000040520247").text("Rua_requerente"), "NULL");
}

TEST_F(EnvioRemoto, ARequestMissingFromTheRegistersWaitsInTheQueueAndTheRunGoesOn)
{
    // Each bad connection breaks one link further along the chain: 10 does not exist, 20 points to
    // the missing street 99, and 30 has a street whose district 88 is missing. The requester's
    // street is valid in all three, so the refusal has to come from the connection's data.
    ligacao(20, {{"end_imo", 99}});
    insere(contas(), "logradouro", {{"cod_logradouro", 30}, {"nome_logradouro", "SEM BAIRRO"}, {"cod_bairro", 88}});
    ligacao(30, {{"end_imo", 30}});
    ligacao(40);
    pedido(1, 10); // connection missing
    pedido(2, 20); // its street missing
    pedido(3, 30); // the street's district missing
    pedido(4, 40);
    // A queue row whose request is not there.
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 5}, {"data_ref", "202403"}, {"situacao", "0"}, {"Memo01", " "}, {"Memo02", " "}});
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(r.textos(), QStringList{u8("001 Requerimento(s) Remoto(s) enviado(s).")});
    EXPECT_EQ(logs(1), QStringList{u8("Requerimento não enviado (ligação 10 não cadastrada): 0000012024057")});
    EXPECT_EQ(logs(2), QStringList{u8("Requerimento não enviado (logradouro 99 não cadastrado): 0000022024057")});
    EXPECT_EQ(logs(3), QStringList{u8("Requerimento não enviado (bairro 88 não cadastrado): 0000032024057")});
    for (qint32 n : {1, 2, 3})
        EXPECT_EQ(situacao(n), "0") << n;
    EXPECT_EQ(situacao(4), "E");
    // A queue row without its request (deleted): closed, with a log line.
    EXPECT_EQ(req().scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = 5 AND data_ref = '202403'").toString(),
              "F");
    // With the request gone there is no check digit to print, so this key has twelve digits,
    // 000005 + 202403, instead of thirteen.
    EXPECT_EQ(logs(5), QStringList{u8("Requerimento não encontrado, retirado da fila: 000005202403")});
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 1);
}

TEST_F(EnvioRemoto, ASecondSendUpdatesTheRemoteRowsAndAddsNone)
{
    ligacao(1234);
    pedido(123, 1234);
    // A row the remote side already holds keeps what the remote side wrote.
    insere(*remoto, "ORDEM_SERVICO", {{"Cod_requerimento", "0001230520247"}, {"Observacao_os", "FEITO"}, {"nome_requerente", "ANTIGO"}});
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    req().exec("UPDATE Requerimento SET nome_requerente = 'NOVO NOME' WHERE num_requerimento = 123");
    contas().exec("UPDATE Usuario SET nome = 'OUTRO CLIENTE' WHERE cod_ligacao = 1234");
    req().exec("UPDATE TempReqRemoto SET situacao = '0' WHERE Num_requerimento = 123 AND data_ref = ?", {kRef});
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    // Two sends leave one row in each table because rows are matched by key and updated. In the
    // order, `nome_requerente` is overwritten while `Observacao_os`, which the remote side filled
    // in, survives. The log does grow, by one line per send.
    for (const char *t : {"ORDEM_SERVICO", "CLIENTE", "LIGACAO", "RUA", "BAIRRO", "HIDROMETRO", "SERVICO"})
        EXPECT_EQ(remotas(t), 1) << t;
    EXPECT_EQ(os("0001230520247").text("nome_requerente"), "NOVO NOME");
    EXPECT_EQ(os("0001230520247").text("Observacao_os"), "FEITO");
    EXPECT_EQ(remoto->scalar("SELECT NM_CLIENTE FROM CLIENTE").toString(), "OUTRO CLIENTE");
    EXPECT_EQ(logs(123), QStringList({"Requerimento enviado: 0001232024057", "Requerimento enviado: 0001232024057"}));
}

TEST_F(EnvioRemoto, CancelModeWritesTodayAndKeepsTheRowCancelled)
{
    ligacao(1234);
    pedido(123, 1234, true, "C");
    pedido(124, 1234, true, "0");
    caixa::Roteiro r;
    // Mode 1 picks up the queue rows in state C and leaves those in state 0 alone, so request 124
    // is neither sent nor marked and has no remote order.
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(1));
    EXPECT_EQ(r.textos(), QStringList{u8("001 Requerimento(s) Remoto(s) cancelado(s).")});
    EXPECT_EQ(situacao(123), "C");
    EXPECT_EQ(situacao(124), "0");
    EXPECT_EQ(logs(123), QStringList{"Requerimento cancelado: 0001232024057"});
    EXPECT_EQ(os("0001230520247").text("Dt_Cancelamento_VELQ"), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 1);
}

TEST_F(EnvioRemoto, AFailureAfterTheRemoteCommitSendsTheRowAgainWithoutDuplicates)
{
    ligacao(1234);
    for (qint32 n : {123, 124, 125})
        pedido(n, 1234);
    SegundaEstacao outra(params);
    // The other workstation holds a queue row: the marks of the rows sent
    // cannot be written, and the clerk gives up.
    outra.segura("REQUERIM", [](db::Connection &c) {
        // Only the row of 124 is held, yet 123 and 125 keep state 0 too: the marks of a group are
        // written together or not at all. The Cancel below answers the box about the lock.
        c.exec("UPDATE TempReqRemoto SET Memo02 = ' ' WHERE Num_requerimento = 124");
    });
    {
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        EXPECT_FALSE(reqremoto::EnviaReqRemoto(0));
        EXPECT_GE(r.quantas(), 1);
    }
    outra.solta();
    // The remote side was committed before the local marks were tried, so the three orders are
    // already there. The queue still says they are unsent, which is why the next run must update
    // by key instead of inserting.
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 3);
    for (qint32 n : {123, 124, 125}) {
        EXPECT_EQ(situacao(n), "0") << n;
        EXPECT_TRUE(logs(n).isEmpty()) << n;
    }
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(r.textos(), QStringList{u8("003 Requerimento(s) Remoto(s) enviado(s).")});
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 3);
    for (const char *t : {"CLIENTE", "LIGACAO", "RUA", "BAIRRO", "HIDROMETRO"})
        EXPECT_EQ(remotas(t), 1) << t;
    for (qint32 n : {123, 124, 125}) {
        EXPECT_EQ(situacao(n), "E") << n;
        EXPECT_EQ(logs(n), QStringList{"Requerimento enviado: 000" + QString::number(n) + "2024057"}) << n;
    }
}

// The remote database refuses the middle one of three rows: it is logged
// and stays queued, the rows after it are sent, the summary names it, and
// a later run sends it once the remote side takes it.
TEST_F(EnvioRemoto, ARowTheRemoteDatabaseRefusesIsLoggedAndSkippedAndTheRestIsSent)
{
    ligacao(1234);
    for (qint32 n : {1, 2, 3})
        pedido(n, 1234);
    // Both triggers refuse the insert of request 2 alone. Postgres needs a function that raises
    // the exception, while SQLite raises it inside the trigger body.
    if (usaPostgres()) {
        remoto->exec("CREATE FUNCTION falha_teste() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'falha de teste'; "
                     "END $$ LANGUAGE plpgsql");
        remoto->exec("CREATE TRIGGER falha_os BEFORE INSERT ON ORDEM_SERVICO FOR EACH ROW WHEN "
                     "(NEW.Cod_requerimento = '0000020520247') EXECUTE FUNCTION falha_teste()");
    } else {
        remoto->exec("CREATE TRIGGER falha_os BEFORE INSERT ON ORDEM_SERVICO WHEN NEW.Cod_requerimento = "
                     "'0000020520247' BEGIN SELECT RAISE(ABORT, 'falha de teste'); END");
    }
    const QString naFila = u8("Recusado(s) pelo banco remoto, continua(m) na fila: 0000022024057");
    {
        caixa::Roteiro r;
        EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
        EXPECT_EQ(r.textos(), QStringList{u8("002 Requerimento(s) Remoto(s) enviado(s).\n") + naFila});
    }
    EXPECT_EQ(situacao(1), "E");
    EXPECT_EQ(situacao(2), "0");
    EXPECT_EQ(situacao(3), "E");
    EXPECT_EQ(logs(3), QStringList{"Requerimento enviado: 0000032024057"});
    ASSERT_EQ(logs(2).size(), 1);
    EXPECT_TRUE(logs(2).front().startsWith(u8("Requerimento não enviado (recusado pelo banco remoto: ")));
    EXPECT_TRUE(logs(2).front().contains("falha de teste"));
    EXPECT_TRUE(logs(2).front().endsWith("): 0000022024057"));
    // The box shows the count and the refused key as two lines of one message; the log stores them
    // as two entries under the general number.
    EXPECT_EQ(logs(9999), (QStringList{u8("002 Requerimento(s) Remoto(s) enviado(s)."), naFila}));
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 2);

    // Postgres wants the table named when a trigger is dropped; SQLite takes the trigger name
    // alone.
    remoto->exec("DROP TRIGGER falha_os" + QString(usaPostgres() ? " ON ORDEM_SERVICO" : ""));
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(r.textos(), QStringList{u8("001 Requerimento(s) Remoto(s) enviado(s).")});
    EXPECT_EQ(situacao(2), "E");
    EXPECT_EQ(remotas("ORDEM_SERVICO"), 3);
}

TEST_F(EnvioRemoto, MoreRowsThanOneGroupOfMarksAreEachMarkedAndLoggedOnce)
{
    ligacao(1234);
    // One full group of marks and one more row.
    const int total = 51;
    for (qint32 n = 1; n <= total; ++n)
        pedido(n, 1234);
    caixa::Roteiro r;
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(r.textos(), QStringList{u8("051 Requerimento(s) Remoto(s) enviado(s).")});
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = 'E'"), total);
    // The first count proves that each request has its LOG001 line. The second, without a key,
    // would exceed 51 if the row beyond the full group caused an earlier one to be logged again.
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = 'L' AND data_ref = 'LOG001' AND "
                        "Num_requerimento BETWEEN 1 AND 51"),
              total);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao = 'L' AND Num_requerimento <> 9999"), total);
    EXPECT_EQ(remotas("ORDEM_SERVICO"), total);
}
