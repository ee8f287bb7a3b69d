/*
 * Sends work orders by file through Gera_ArquivoOSColetor and compares the fixed-width lines it
 * writes, A10 for the order itself and A15, A26, A45 and A60 for its history, technical data and
 * questions, mostly character by character. The fixture fills the accounts and request databases
 * with a small town and registers the writers. A test then adds a connection with ligacao and an
 * order with pedido, and calls envia, which runs a whole send and returns the lines of one record.
 * Positions come from a local HTTP server living in the test's own thread, so it answers only
 * while the event loop runs during the send. Options travel in the shared rq::estado().Coletor and
 * in the screen-control settings, so they must be set before envia is called. Loops that need
 * fresh tables call recomeca first and then insert everything again.
 */
#include "coletor_teste.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/geocodificacao.h"
#include "orders/collector/registros_os.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <list>
#include <string>

using namespace rq::coletor;
using namespace rqtest;

namespace {

// Pads but doesn't cut: a text longer than largura comes back whole and would shift every later
// field of an expected line. Expected texts that exceed their field are therefore cut with left()
// first.
QString bl(const QString &t, int largura) { return t.leftJustified(largura, ' '); }
QString br(int n) { return QString(n, ' '); }

// The geocoding service on 127.0.0.1: each request gets the current answer
// (status, body, delay), and its request line is kept.
class GeocodificadorLocal : public QObject {
public:
    GeocodificadorLocal()
    {
        // Port 0 lets the system pick a free port, so parallel runs don't collide; endereco()
        // reads back the one chosen.
        servidor_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // A request can arrive in several pieces, so each socket gathers its bytes
                    // until the blank line that ends the headers. A GET has no body, so nothing
                    // more is awaited.
                    QByteArray &b = buffers_[s];
                    b += s->readAll();
                    if (!b.contains("\r\n\r\n"))
                        return;
                    pedidos << QString::fromLatin1(b.left(b.indexOf("\r\n")));
                    b.clear();
                    QPointer<QTcpSocket> p(s);
                    // The answer is put together now and captured by value. A delayed one keeps
                    // the status and body of its own case even if the next case has changed them
                    // before the timer fires.
                    const QByteArray resposta = "HTTP/1.1 " + QByteArray::number(status) +
                                                " X\r\nContent-Type: application/xml\r\nContent-Length: " +
                                                QByteArray::number(corpo.size()) +
                                                "\r\nConnection: close\r\n\r\n" + corpo;
                    // The delay runs on a timer, not a sleep, because the client under test shares
                    // this thread and must go on counting its own time-out. The QPointer is null
                    // if the socket object has been destroyed by then, and nothing is written.
                    QTimer::singleShot(atrasoMs, this, [p, resposta] {
                        if (p) {
                            p->write(resposta);
                            p->disconnectFromHost();
                        }
                    });
                });
            }
        });
    }
    QString endereco() const { return QString("http://127.0.0.1:%1").arg(servidor_.serverPort()); }
    // Puts back status 200 and no delay as well as the body, so a case that wants another status,
    // delay or body must set it after this call. Seven decimals in 'f' format turn -23.5505199
    // into exactly that text, which the tests compare as text.
    void responde(double lat, double lng)
    {
        status = 200;
        atrasoMs = 0;
        corpo = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GeocodeResponse>\n <status>OK</status>\n <result>\n"
                "  <type>street_address</type>\n  <formatted_address>Rua</formatted_address>\n  <geometry>\n"
                "   <location>\n    <lat>" + QByteArray::number(lat, 'f', 7) + "</lat>\n    <lng>" +
                QByteArray::number(lng, 'f', 7) + "</lng>\n   </location>\n   <location_type>ROOFTOP</location_type>\n"
                "  </geometry>\n </result>\n</GeocodeResponse>\n";
    }
    // Request lines in order of arrival. Their count tells whether a position was asked for at
    // all, and a refused connection leaves no entry.
    QStringList pedidos;
    int status = 200;
    int atrasoMs = 0;
    QByteArray corpo;

private:
    QTcpServer servidor_;
    QHash<QTcpSocket *, QByteArray> buffers_;
};

} // namespace

// Fixture shared by the order tests. gtest builds a new one for each test, so geo starts with no
// requests and a new port, while SetUp refills the tables that the order's address is looked up
// in.
class OrdensColetor : public ColetorTeste {
protected:
    static constexpr qint32 kLig = 500;

    void SetUp() override
    {
        ColetorTeste::SetUp();
        RegistraEscritoresOS();
        // Route type '2' makes the A10 line carry the connection's setor, quadra and lote; one
        // test switches to '1' to get the Cad... columns. Cidade differs from the municipality on
        // purpose of the comparison: the expected geocoding query names SAO JOSE, taken from
        // municipio.
        contas().exec("UPDATE Controle SET Tipo_Rota_Leit = '2', Cidade = 'Pirapora '");
        geo.responde(-23.5505199, -46.6333094);
        const QString s = rq::estado().Sistema_Requerimento;
        // Items 1, 2 and 3 of this screen are the service's address, the time-out in milliseconds
        // and the key, which comes back as key=k-1 in the request line.
        rq::LeGrava_ControleTelas(true, s, kTelaGeocodificacao, 1, geo.endereco());
        // Wide enough for a loaded test machine; the slow case waits well past it.
        rq::LeGrava_ControleTelas(true, s, kTelaGeocodificacao, 2, "3000");
        rq::LeGrava_ControleTelas(true, s, kTelaGeocodificacao, 3, "k-1");
        tipo(10, "LIGACAO DE AGUA", "0102");
        insere(contas(), "municipio", {{"cod_municipio", 1}, {"nome_municipio", u8("SÃO JOSÉ")}, {"uf", "SP"}});
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"cod_municipio", 1}, {"nome_localidade", "CENTRO"}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "VILA NOVA"}, {"cod_localidade", 1}});
        // District 2 points to locality 9, which has no row, so the way from street 11 to a
        // municipality breaks here. The test of the line that ends early depends on that.
        insere(contas(), "bairro", {{"cod_bairro", 2}, {"nome_bairro", "SEM CIDADE"}, {"cod_localidade", 9}});
        rua(10, "RUA", "DAS FLORES & CIA", "12345000", 1);
        rua(11, "AV", "BRASIL", "13000000", 2);
        insere(contas(), "ROTA_LEITURA", {{"quadrante_zona", "A1"}, {"sub_quadrante_rota", 2}, {"grade", 7}});
    }
    void TearDown() override
    {
        // The writers are registered outside the fixture and would outlast it, so each slot is
        // handed an empty one before the base class cleans up.
        for (SlotColetor s : {SlotOrdemServico, SlotHistorico, SlotDebitos, SlotTecnicosA26, SlotTecnicosA45,
                              SlotPerguntasVistoria, SlotExamePredial, SlotDadosAdicionais})
            RegistraEscritorColetor(s, {});
        ColetorTeste::TearDown();
    }
    // The code is what end_imo, end_servico and end_requerente refer to. From the street the
    // lookup goes on to bairro, localidade and municipio, so a street needs that whole chain to
    // give a complete address.
    void rua(int cod, const QString &tipo, const QString &nome, const QString &cep, int bairro)
    {
        insere(contas(), "logradouro",
               {{"cod_logradouro", cod}, {"tipo", tipo}, {"nome_logradouro", nome}, {"cep", cep}, {"cod_bairro", bairro}});
    }
    // Replaces values only in columns c already lists under the same spelling; a name not found
    // there is dropped without a word. A test that needs another column must have it added to the
    // default list first.
    static void sobrepoe(Campos &c, const Campos &mais)
    {
        for (const auto &m : mais)
            for (auto &x : c)
                if (x.first == m.first)
                    x.second = m.second;
    }
    void ligacao(const Campos &mais = {})
    {
        // The monthly reading column is nine digits of reading, two of occurrence and eight of
        // date: 000001200, 01 and 10052023 make reading 1200, occurrence 1, 10/05/2023. The two
        // sets of inscription columns (setor 3 against CadSetor 8, and so on) differ so that a
        // line shows which set was used.
        Campos c{{"hidrometro", "A123"}, {"situacao", "A"}, {"nome", "MARIA DA SILVA"}, {"end_imo", 10},
                 {"num_imo", "12"}, {"compl_imo", "FUNDOS"}, {"telefone", "1633334444"},
                 {"leitura14", "0000012000110052023"}, {"quadrante_zona", "A1"}, {"sub_quadrante_rota", 2},
                 {"setor", 3}, {"quadra", 4}, {"sub_quadra", "B"}, {"lote", 5}, {"sub_lote", "C"},
                 {"sequencia", 60}, {"economia_dom", 1}, {"economia_com", 0}, {"economia_ind", 0},
                 {"economia_pub", 0}, {"economia_out", 2}, {"dt_ligacao_h", dia(15, 3, 2010)},
                 {"area_construida", "120.5"}, {"servico", 2}, {"CadSetor", 8}, {"CadQuadra", 9},
                 {"CadSubQuadra", " XYZ "}, {"CadLote", 11}, {"CadSubLote", "Q7"}};
        sobrepoe(c, mais);
        usuario(kLig, c);
    }
    // A work order with its request, in the work table.
    void pedido(qint32 num, qint32 lig, int tipoReq = 10, const Campos &req_ = {}, const Campos &os = {})
    {
        // Service and requester share street 10, number 12. That equality is what lets the
        // position be read from the store and saved to it, so changing one side alone changes the
        // geocoding behaviour too.
        Campos r{{"Num_requerimento", num},       {"Data_ref_requerimento", kRef},
                 {"Tipo_requerimento", tipoReq},  {"Situacao", 3},
                 {"cod_ligacao", lig},            {"end_servico", 10},
                 {"end_num_servico", 12},         {"end_requerente", 10},
                 {"end_num_requerente", 12},      {"nome_requerente", "JOAO REQUERENTE"},
                 {"end_compl_servico", "CASA 2"}, {"telefone", "1699998888"},
                 {"data_requerimento", QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15))}};
        sobrepoe(r, req_);
        insere(req(), "Requerimento", r);
        // The order takes the same number as its request, so num 100 gives 000100, then the year
        // and check digit 3, as 00010020243. The CR LF in observacao must become two spaces, since
        // a line break would split the record.
        Campos o{{"num_os", num},
                 {"ano_os", kAno},
                 {"dv_os", 3},
                 {"num_requerimento", num},
                 {"data_ref_requerimento", kRef},
                 {"situacao", "0"},
                 {"natureza", "LIGACAO DE AGUA"},
                 {"data_os_emissao", dia(6, 3, 2024)},
                 {"observacao", "A\r\nB"}};
        sobrepoe(o, os);
        insere(req(), "OS", o);
        linhaTrabalho(num, 3);
    }
    // A send by file; the file's lines of one record.
    QStringList envia(const QString &registro)
    {
        // A reference to the shared state: options a test has set, such as ReavisoDebitos, stay in
        // force, and only the file mode is imposed here. Each call is a complete send with its
        // effects on the database, so asking for two records sends twice.
        rq::EnvioColetor &e = rq::estado().Coletor;
        e.EnvioOnLine = false;
        Gera_ArquivoOSColetor(e);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void.
        // After a failed send the lines are still read, and the comparison in the caller fails as
        // well.
        EXPECT_TRUE(e.EnvioColetorOK);
        QStringList out;
        for (const QString &l : linhas(pasta("arquivos/" + e.NomeArquivoColetor)))
            if (l.startsWith(registro))
                out << l;
        return out;
    }
    // Gives "latitude|longitude" of the first stored row, or "-" when the table is empty. The
    // query doesn't filter by connection, so a test should keep at most one row there.
    QString cache()
    {
        const db::Rows r = contas().query("SELECT gps_latitude, gps_longitude FROM DADOSADICIONAISUSUARIO16");
        return r.isEmpty() ? "-" : r.front().text("gps_latitude") + "|" + r.front().text("gps_longitude");
    }

    GeocodificadorLocal geo;
};

TEST_F(OrdensColetor, AnOrderOnAConnectionCarriesItsCustomerRouteAndPosition)
{
    ligacao();
    insere(contas(), "leitura_e_outros", {{"cod_ligacao", kLig}, {"cod_servico", 1}, {"data_ref", "202405"},
                                          {"leitura", 1250}, {"data_leitura", dia(20, 5, 2024)}, {"situacao", "1"}});
    // June is later than May but has situacao "0", so the May reading must be the one shown:
    // Leit.Atual:1250 with DtLeit:20/05/24.
    insere(contas(), "leitura_e_outros", {{"cod_ligacao", kLig}, {"cod_servico", 1}, {"data_ref", "202406"},
                                          {"leitura", 1300}, {"data_leitura", dia(20, 6, 2024)}, {"situacao", "0"}});
    // The cut reading comes from an earlier order of tipo 1 on the same connection, here 1180. The
    // undated order 91 with 777 must not replace it.
    insere(req(), "OS", {{"num_os", 90}, {"ano_os", 2023}, {"tipo", 1}, {"Cod_ligacao", kLig},
                         {"leitura_hidrometro", 1180}, {"data_os_emissao", dia(1, 1, 2023)}});
    // Undated rows are never the latest while a dated one exists, on either backend.
    insere(contas(), "leitura_e_outros", {{"cod_ligacao", kLig}, {"cod_servico", 1}, {"data_ref", "202404"},
                                          {"leitura", 999}, {"situacao", "1"}});
    insere(req(), "OS", {{"num_os", 91}, {"ano_os", 2023}, {"tipo", 1}, {"Cod_ligacao", kLig},
                         {"leitura_hidrometro", 777}});
    pedido(100, kLig);
    const QStringList a10 = envia("A10");
    ASSERT_EQ(a10.size(), 1);
    // Offsets used by the other tests follow from these widths, counted from 0: name at 70, house
    // number at 150, reading at 227, observation at 715, route at 1015, connection date at 1046.
    // The position starts at 1056 as two right-aligned fields of 19, longitude before latitude.
    // The five unit counts take two digits each, so 1, 0, 0, 0, 2 gives 0100000002.
    const QString esperado =
        "A10" + bl("00010020243", 15) + "06/03/2024" + bl("500", 15) + bl("A123", 12) + bl("ATIVO", 15) +
        bl("MARIA DA SILVA", 40) + bl("RUA DAS FLORES & CIA", 40) + "000012" + bl("FUNDOS", 15) +
        bl("VILA NOVA", 20) + bl("CENTRO", 20) + bl("1633334444", 16) + "00001200" +
        bl("<b>Lt. Corte: 1180</b>", 25) + "00010" + br(90) +
        bl(u8("Dtlig:15/03/10-AreaConst:120.5M2-Grade:7-Serv:Água/Esgoto-Leit.Atual:1250 DtLeit:20/05/24"), 90) +
        "0100000002" + br(230) + "N" + "00000" + "00000" + "14:30:15" + "N" + "10/05/2023" + bl("A  B", 300) +
        "02" + "A1 " + "0002" + "003" + "004" + "B " + "005" + "C " + "000060" + "N" + "N" + " " + "15/03/2010" +
        "        -46.6333094" + "        -23.5505199" + bl(u8("SÃO JOSÉ"), 50) + bl("12345000", 10) + "SP" +
        br(1000) + "N" + QString(25, '0');
    EXPECT_EQ(a10.front().size(), 2182);
    EXPECT_EQ(a10.front(), esperado);
    // The address goes out encoded ("&" stays inside it), É plain, Ã kept.
    ASSERT_EQ(geo.pedidos.size(), 1);
    // %C3 alone is Ã as one byte of the Latin code page; UTF-8 would have sent %C3%83. The house
    // number and the state come from the same address as the A10 fields.
    EXPECT_EQ(geo.pedidos.front(),
              "GET /maps/api/geocode/xml?address=RUA+DAS+FLORES+%26+CIA+12+S%C3O+JOSE+SP&key=k-1 HTTP/1.1");
    EXPECT_EQ(cache(), "-23.5505199|-46.6333094") << "asked at the requester's own address: kept";
    // The send blanks the observation it has written, leaving one space. A second send of the same
    // order therefore no longer carries the original text.
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 100").toString(), " ");
}

// The file's record is its width in bytes whatever the letters: one the code
// page lacks (an emoji, two UTF-16 units) is one "?", one it holds one byte.
TEST_F(OrdensColetor, ARecordIsItsWidthInTheFileWithAnEmojiOrACedilla)
{
    // The emoji is four bytes in UTF-8 and two units in a QString, so counting either would
    // misplace the fields behind it. Ç and à have one byte each in windows-1252 and must survive
    // unchanged.
    const struct {
        const char *nome;
        const char *noArquivo;
    } casos[] = {{"MARIA \xF0\x9F\x98\x80 DA SILVA", "MARIA ? DA SILVA"}, {"MARIA DA CONCEI\xC3\x87\xC3\x83O", "MARIA DA CONCEI\xC3\x87\xC3\x83O"}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.noArquivo);
        recomeca();
        // Both complements should fill seven characters in the file. "MARIA " plus the emoji needs
        // eight QString units, since seven would cut the surrogate pair in half, while "MARIA D"
        // needs seven.
        ligacao({{"nome", u8(caso.nome)}, {"compl_imo", u8(caso.nome).left(caso.noArquivo[6] == '?' ? 8 : 7)}});
        pedido(100, kLig);
        rq::EnvioColetor &e = rq::estado().Coletor;
        e.EnvioOnLine = false;
        Gera_ArquivoOSColetor(e);
        ASSERT_TRUE(e.EnvioColetorOK);
        QByteArray registro;
        // Reads raw bytes and not envia's decoded lines, because the width being checked is that
        // of the file.
        for (const QByteArray &l : bytes(pasta("arquivos/" + e.NomeArquivoColetor)).split('\n'))
            if (l.startsWith("A10"))
                registro = l.chopped(1); // its CR
        EXPECT_EQ(registro.size(), 2182);
        // windows-1252 has one character per byte, so offsets in the decoded text are byte offsets
        // in the record.
        const QString l = QStringDecoder("windows-1252").decode(registro);
        EXPECT_EQ(l.mid(70, 40), u8(caso.noArquivo).leftJustified(40));
        EXPECT_EQ(l.mid(150, 6), "000012") << "the fields after the name stay in place";
        EXPECT_EQ(l.mid(156, 15), u8(caso.noArquivo).left(7).leftJustified(15));
    }
}

// Number 100 issued to requests 50 and 100: the order's line carries the
// lowest request's data, the order the send tags, whichever was issued first.
TEST_F(OrdensColetor, AnOrderNumberIssuedTwiceIsWrittenFromTheLowestRequestsOrder)
{
    // Runs with the rows inserted in both orders, so that a result depending on the physical order
    // of the rows fails in one of the passes.
    for (const bool menorPrimeiro : {true, false}) {
        SCOPED_TRACE(menorPrimeiro ? "lowest request first" : "lowest request last");
        recomeca();
        // Both orders get number 100 of the same year, which a unique key on those columns would
        // refuse. It has to be done on each pass, after recomeca and before the inserts.
        tiraChaveOS(req());
        tipo(11, "CORTE A PEDIDO", "0125");
        // Adds a request and its order but no row in the work table; pedido does that for number
        // 100. One work row with two matching orders must still give a single A10 line.
        const auto outra = [&](qint32 numReq) {
            insere(req(), "Requerimento",
                   {{"Num_requerimento", numReq}, {"Data_ref_requerimento", kRef}, {"Tipo_requerimento", 11},
                    {"Situacao", 3}, {"cod_ligacao", 0}, {"end_servico", 10}, {"end_num_servico", 12},
                    {"nome_requerente", "REQUERENTE " + QString::number(numReq)}});
            insere(req(), "OS", {{"num_os", 100}, {"ano_os", kAno}, {"dv_os", 3}, {"num_requerimento", numReq},
                                 {"data_ref_requerimento", kRef}, {"situacao", "0"}, {"natureza", "CORTE"},
                                 {"data_os_emissao", dia(6, 3, 2024)}});
        };
        if (menorPrimeiro)
            outra(50);
        pedido(100, 0, 11, {{"nome_requerente", "REQUERENTE 100"}});
        if (!menorPrimeiro)
            outra(50);
        const QStringList a10 = envia("A10");
        ASSERT_EQ(a10.size(), 1);
        // Without a connection the name field holds the requester's name, which here tells the two
        // requests apart.
        EXPECT_EQ(a10.front().mid(70, 40), bl("REQUERENTE 50", 40));
    }
}

// With connection 0 the line stops after 1046 characters, just where the connection date would
// start. Name, address, complement and phone come from the request, and the street goes out
// without its type: "DAS FLORES & CIA", not "RUA DAS FLORES & CIA".
TEST_F(OrdensColetor, AnOrderWithoutAConnectionIsTheShortLineOfTheRequest)
{
    tipo(11, "CORTE A PEDIDO", "0125");
    pedido(101, 0, 11, {{"end_num_servico", 45}},
           {{"natureza", "CORTE"}, {"observacao", "  ver\r\nportao  "}});
    // Set before the send, which is expected to turn EnviaDebitos on in the same shared state.
    rq::estado().Coletor.ReavisoDebitos = true;
    const QStringList a10 = envia("A10");
    ASSERT_EQ(a10.size(), 1);
    // The observation follows the order's natureza and a colon. Its leading spaces stay, so
    // "CORTE: " and "  ver" give three spaces in a row, and CR LF becomes two.
    const QString esperado =
        "A10" + bl("00010120243", 15) + "06/03/2024" + bl("0", 15) + br(12) + br(15) + bl("JOAO REQUERENTE", 40) +
        bl("DAS FLORES & CIA", 40) + "000045" + bl("CASA 2", 15) + bl("VILA NOVA", 20) + bl("CENTRO", 20) +
        bl("1699998888", 16) +
        "00000000" + br(25) + "00011" + br(90) + br(90) + "0000000000" + br(230) + "N" + "0000000000" +
        "14:30:15" + "S" + "00/00/0000" + bl("CORTE:   ver  portao", 300) + "02" + br(20) + "000000" + "N" +
        "S" + " ";
    EXPECT_EQ(a10.front(), esperado);
    EXPECT_EQ(a10.front().size(), 1046);
    EXPECT_TRUE(rq::estado().Coletor.EnviaDebitos);
    // With no connection there is neither a position to ask for nor a reading history, even though
    // the geocoding service is set up and would answer.
    EXPECT_TRUE(geo.pedidos.isEmpty());
    EXPECT_TRUE(envia("A15").isEmpty());
}

TEST_F(OrdensColetor, FieldsKeepTheirWidthsAndTheLineEndsWhereTheServiceAddressIsUnknown)
{
    // Values that don't fit their fields: a number that isn't numeric, a seven-digit sequence for
    // six places, 120 units for two digits, and an empty reading column.
    ligacao({{"num_imo", "S/N"}, {"sequencia", 1234567}, {"economia_dom", 120}, {"economia_out", 0},
             {"leitura14", ""}});
    // A stored pair for the service address, so the service isn't asked. The latitude is longer
    // than its 19 places and must be cut without pushing the next field.
    insere(contas(), "DADOSADICIONAISUSUARIO16", {{"Cod_ligacao", kLig},
                                                  {"gps_latitude", "-23.55051990000000000001"},
                                                  {"gps_longitude", "-46.6333094"}});
    contas().exec("UPDATE Controle SET Tipo_Rota_Leit = '1'");
    pedido(102, kLig, 10, {{"data_requerimento", dia(5, 3, 2024)}});
    QString l = envia("A10").value(0);
    ASSERT_EQ(l.size(), 2182);
    EXPECT_EQ(l.mid(150, 6), "000000") << "S/N";
    EXPECT_EQ(l.mid(227, 8), "00000000");
    // 120 doesn't fit two digits, so the short counts all go out as zero. The line's last 26
    // characters then carry S and five counts of five digits, starting with 00120; when the counts
    // fit, that tail is N and zeros.
    EXPECT_EQ(l.mid(445, 10), "0000000000");
    EXPECT_EQ(l.mid(696, 8), "00:00:00");
    EXPECT_EQ(l.mid(705, 10), "00/00/0000");
    // Route type '1' takes the Cad... columns. " XYZ " is trimmed and keeps its last two
    // characters, YZ, just as the sequence 1234567 keeps its last six digits below.
    EXPECT_EQ(l.mid(1015, 22), "01" "A1 " "0002" "008" "009" "YZ" "011" "Q7") << "cadastral inscription";
    EXPECT_EQ(l.mid(1037, 6), "234567");
    EXPECT_EQ(l.mid(1056, 38), "        -46.6333094-23.550519900000000") << "stored pair, cut to its field";
    EXPECT_EQ(l.right(26), "S00120" + QString(20, '0'));
    EXPECT_TRUE(geo.pedidos.isEmpty());

    struct Caso {
        const char *nome;
        int servico;
        int bairro;
    } casos[] = {{"service street missing", 77, 1}, {"district without municipality", 11, 2}};
    // Street 77 has no row, and street 11 leads to district 2, whose locality has none. In both
    // cases the line ends at 1056, after the connection date, with no position, municipality or
    // later fields.
    for (const Caso &c : casos) {
        recomeca();
        ligacao();
        pedido(103, kLig, 10, {{"end_servico", c.servico}, {"end_requerente", c.servico}});
        l = envia("A10").value(0);
        EXPECT_EQ(l.size(), 1056) << c.nome;
        EXPECT_EQ(l.right(10), "15/03/2010") << c.nome;
    }
}

namespace {

// A geocoding answer with its status OK and the given position's texts.
const char *posicao(const char *lat, const char *lng)
{
    // The table of cases keeps bare pointers to these texts. A std::list doesn't move its elements
    // as it grows, whereas a vector could reallocate and leave the earlier pointers dangling.
    static std::list<std::string> guardadas; // the texts stay where they are
    guardadas.push_back(std::string("<GeocodeResponse><status>OK</status><result><geometry><location><lat>") + lat +
                        "</lat><lng>" + lng + "</lng></location></geometry></result></GeocodeResponse>");
    return guardadas.back().c_str();
}

} // namespace

// A position is two numbers within the world's ranges or nothing: nothing
// else reaches the cache or the record.
TEST_F(OrdensColetor, ThePositionComesFromTheStoreOrTheServiceAndEveryFailureIsZero)
{
    ligacao();
    pedido(104, kLig);
    const QString s = rq::estado().Sistema_Requerimento;
    QTcpServer fechado;
    // Listening and closing again yields a port that was free a moment ago and has no listener, so
    // connecting to it is refused at once instead of timing out.
    fechado.listen(QHostAddress::LocalHost, 0);
    const QString semServidor = QString("http://127.0.0.1:%1").arg(fechado.serverPort());
    fechado.close();
    // A position that can't be had is a right-aligned 0 in each of the two 19-character fields, so
    // the line keeps its length.
    const QString zero = br(18) + "0" + br(18) + "0";
    const QString resposta = "        -46.6333094        -23.5505199";
    // One row per outcome: what the service does, what is stored beforehand, and what the record,
    // the request count and the store must show afterwards. guardado and depois are latitude then
    // longitude, while campos has longitude first, as in the record. The slow answer counts as one
    // request, since it was received, but its 8000 ms exceed the 3000 ms allowed, so the position
    // is zero.
    struct Caso {
        const char *nome;
        int status;
        const char *corpo; // nullptr: the good answer
        int atrasoMs;
        bool recusa;
        const char *guardado; // the stored pair before, "" none
        bool outroEndereco, semCoordenadas;
        QString campos;
        int pedidos;
        QString depois;
    } casos[] = {
        {"answer at the own address is stored", 200, nullptr, 0, false, "", false, false, resposta, 1,
         "-23.5505199|-46.6333094"},
        {"ZERO_RESULTS", 200,
         "<?xml version=\"1.0\"?><GeocodeResponse><status>ZERO_RESULTS</status></GeocodeResponse>", 0, false, "",
         false, false, zero, 1, "-"},
        {"another status", 200,
         "<GeocodeResponse><status>REQUEST_DENIED</status><result><geometry><location><lat>1</lat><lng>2</lng>"
         "</location></geometry></result></GeocodeResponse>",
         0, false, "", false, false, zero, 1, "-"},
        {"404", 404, "<GeocodeResponse/>", 0, false, "", false, false, zero, 1, "-"},
        {"malformed XML", 200, "<GeocodeResponse><status>OK</status><result><geometry><location><lat>1</lat>", 0,
         false, "", false, false, zero, 1, "-"},
        {"slower than the time-out", 200, nullptr, 8000, false, "", false, false, zero, 1, "-"},
        {"refused port", 200, nullptr, 0, true, "", false, false, zero, 0, "-"},
        {"stored pair used", 200, nullptr, 0, false, "-1.5|-2.5", false, false,
         br(15) + "-2.5" + br(15) + "-1.5", 0, "-1.5|-2.5"},
        {"stored \"0\" asked again", 200, nullptr, 0, false, "0|0", false, false, resposta, 1,
         "-23.5505199|-46.6333094"},
        {"other address: store neither read nor written", 200, nullptr, 0, false, "-1.5|-2.5", true, false, resposta,
         1, "-1.5|-2.5"},
        {"other address, nothing stored", 200, nullptr, 0, false, "", true, false, resposta, 1, "-"},
        {"no-coordinates switch", 200, nullptr, 0, false, "", false, true, zero, 0, "-"},
        {"CR LF inside the latitude", 200, posicao("-23.5&#13;&#10;A10XYZ", "-46.6"), 0, false, "", false, false,
         zero, 1, "-"},
        {"words", 200, posicao("norte", "oeste"), 0, false, "", false, false, zero, 1, "-"},
        {"200 digits", 200, posicao(std::string(200, '7').c_str(), "-46.6"), 0, false, "", false, false, zero, 1, "-"},
        {"off the globe", 200, posicao("-91", "-46.6"), 0, false, "", false, false, zero, 1, "-"},
        {"decimals past the field, cut", 200, posicao(("-23.5505199" + std::string(190, '1')).c_str(), "+46.6"), 0,
         false, "", false, false, br(14) + "+46.6" + br(3) + "-23.550519911111", 1, "-23.550519911111|+46.6"},
    };
    for (const Caso &c : casos) {
        // Has to come first, as it resets the status, body and delay that the case may then
        // override.
        geo.responde(-23.5505199, -46.6333094);
        geo.status = c.status;
        if (c.corpo)
            geo.corpo = c.corpo;
        geo.atrasoMs = c.atrasoMs;
        geo.pedidos.clear();
        // Written on every pass, so the closed port of one case doesn't stay in force for the
        // next.
        rq::LeGrava_ControleTelas(true, s, kTelaGeocodificacao, 1, c.recusa ? semServidor : geo.endereco());
        // Item 34 of CONTROLE set to SIM turns coordinates off. The history, technical-data and
        // question tests use it to send without any geocoding request.
        rq::LeGrava_ControleTelas(true, s, "CONTROLE", 34, c.semCoordenadas ? "SIM" : "NAO");
        // The previous case may have stored its answer, and a leftover pair would be used instead
        // of asking the service.
        contas().exec("DELETE FROM DADOSADICIONAISUSUARIO16");
        if (*c.guardado) {
            const QStringList p = QString(c.guardado).split('|');
            insere(contas(), "DADOSADICIONAISUSUARIO16",
                   {{"Cod_ligacao", kLig}, {"gps_latitude", p[0]}, {"gps_longitude", p[1]}});
        }
        // The service is at number 12; 99 makes the requester's address a different one, and then
        // the stored pair is neither read nor replaced.
        req().exec("UPDATE Requerimento SET end_num_requerente = ?", {c.outroEndereco ? 99 : 12});
        const QString l = envia("A10").value(0);
        EXPECT_EQ(l.mid(1056, 38), c.campos) << c.nome;
        EXPECT_EQ(geo.pedidos.size(), c.pedidos) << c.nome;
        // A fresh answer is cut before it is stored, so store and record agree: the long latitude
        // becomes -23.550519911111, 16 characters, in both. The longitude keeps its plus sign.
        EXPECT_EQ(cache(), c.depois) << c.nome;
    }
}

TEST_F(OrdensColetor, ReadingHistoryWorksOutEachMonthsConsumption)
{
    // The occurrence code in a reading selects the formula: ViradaHidr marks a meter that passed
    // its highest value, hidrInvertido one that runs backwards. Code 9 is left unregistered and
    // still gives a line, with "09 -" and no description.
    insere(contas(), "Ocorrencias", {{"cod_ocorrencia", 1}, {"Descricao", " NORMAL "}});
    insere(contas(), "Ocorrencias", {{"cod_ocorrencia", 5}, {"Descricao", "VIRADA"}, {"ViradaHidr", "S"}});
    insere(contas(), "Ocorrencias", {{"cod_ocorrencia", 7}, {"Descricao", "INVERTIDO"}, {"hidrInvertido", "S"}});
    insereHidrometro(contas(), "H4", {{"QtdeDigitos", 4}});
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Requerimento, "CONTROLE", 34, "SIM");
    ligacao();
    pedido(105, kLig);
    const QString k = "A15" + bl("00010520243", 15);
    // An A15 line is the 18-character order prefix, the date, eight digits of reading, five places
    // of consumption with any minus sign inside them, and 50 for the occurrence.
    auto linha = [&](const QString &data, const QString &leitura, const QString &consumo, const QString &ocorr) {
        return k + data + leitura + consumo + bl(ocorr, 50);
    };
    // leitura14 against leitura13 (undated, so only its value counts).
    struct Caso {
        // Turnover adds the meter's full range: with four digits, 10000 - 9990 + 30 = 40. The F
        // and K meters count five digits, so K1 gives 100000 - 54321 + 100 = 45779; the A meter
        // and the empty number count four. An inverted meter swaps the operands, 950 - 900 = 50.
        // Elsewhere a drop stays negative, 100 - 150 = -0050.
        const char *nome, *hidrometro, *atual, *anterior;
        QStringList linhas;
    } casos[] = {
        {"ordinary", "X1", "0000012000110052023", "0000011500100000000",
         {linha("10/05/2023", "00001200", "00050", "01 - NORMAL")}},
        {"turnover, 4-digit meter", "H4", "0000000300510052023", "0000099900100000000",
         {linha("10/05/2023", "00000030", "00040", "05 - VIRADA")}},
        {"turnover, F meter", "F9", "0000000300510052023", "0000999900100000000",
         {linha("10/05/2023", "00000030", "00040", "05 - VIRADA")}},
        {"turnover, A meter", "A1", "0000000300510052023", "0000099900100000000",
         {linha("10/05/2023", "00000030", "00040", "05 - VIRADA")}},
        {"turnover, K meter", "K1", "0000001000510052023", "0000543210100000000",
         {linha("10/05/2023", "00000100", "45779", "05 - VIRADA")}},
        {"turnover, no meter number", "", "0000000300510052023", "0000099900100000000",
         {linha("10/05/2023", "00000030", "00040", "05 - VIRADA")}},
        {"inverted", "X1", "0000009000710052023", "0000009500100000000",
         {linha("10/05/2023", "00000900", "00050", "07 - INVERTIDO")}},
        {"negative consumption", "X1", "0000001000110052023", "0000001500100000000",
         {linha("10/05/2023", "00000100", "-0050", "01 - NORMAL")}},
        {"reading kept, no consumption", "X1", "0000001500110052023", "0000001500100000000",
         {linha("10/05/2023", "00000150", "00000", "01 - NORMAL")}},
        {"occurrence not registered", "X1", "0000001600910052023", "0000001500100000000",
         {linha("10/05/2023", "00000160", "00010", "09 -")}},
        {"reading and consumption 0", "X1", "0000000000110052023", "0000000000100000000", {}},
        {"undated", "X1", "0000012000100000000", "0000011500100000000", {}},
        {"short column", "X1", "00000120001", "0000011500100000000", {}},
    };
    for (const Caso &c : casos) {
        contas().exec("UPDATE Usuario SET hidrometro = ?, leitura14 = ?, leitura13 = ?",
                      {QString(c.hidrometro), QString(c.atual), QString(c.anterior)});
        EXPECT_EQ(envia("A15"), c.linhas) << c.nome;
    }
    // Six months at most, latest first, each against the one before.
    contas().exec("UPDATE Usuario SET leitura14 = '0000001600106062023', leitura13 = '0000001500105052023', "
                  "leitura12 = '0000001400104042023', leitura11 = '0000001300103032023', "
                  "leitura10 = '0000001200102022023', leitura9 = '0000001100101012023', "
                  "leitura8 = '0000001000101122022'");
    // Seven columns are filled but six lines come out. leitura8, with 100, has no line of its own
    // and serves as the reading that January's 110 is measured against.
    const QStringList seis = envia("A15");
    ASSERT_EQ(seis.size(), 6);
    EXPECT_EQ(seis.front(), linha("06/06/2023", "00000160", "00010", "01 - NORMAL"));
    EXPECT_EQ(seis.back(), linha("01/01/2023", "00000110", "00010", "01 - NORMAL"));
}

TEST_F(OrdensColetor, TechnicalDataGiveTheCodeTableAndFourLinesPerOrder)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Requerimento, "CONTROLE", 34, "SIM");
    // The A26 table takes the rows of tipo 4, 5 and 6. Code 13 has another tipo and code 14 an
    // empty description, so neither gets a line.
    for (const auto &[cod, tipo, desc] : std::vector<std::tuple<int, int, QString>>{
             {2, 6, "ESQUERDO"}, {3, 6, "DIREITO"}, {4, 6, "DESCONHECIDO"}, {11, 4, "CALCADA"},
             {12, 5, "LEITO DA RUA"}, {13, 1, "PVC"}, {14, 4, ""}})
        insere(contas(), "MATERIALREDERAMAL", {{"codigo", cod}, {"tipo", tipo}, {"descricao", desc}});
    ligacao();
    insere(contas(), "DADOSADICIONAISUSUARIO02",
           {{"cod_ligacao", kLig},
            {"lado_rede_agua", "P"}, {"LOC_REDE_AGUA", 11}, {"extensao_rede_agua", "12345.678"},
            {"profundidade_rede_agua", "1.2"}, {"Diametro_rede_agua", "0"}, {"Cod_RedeMat_Agua", 13},
            {"Conservacao_rede_agua", 1}, {"Pavimentacao_rede_agua", 2},
            {"lado_ramal_agua", "M"}, {"ref_ramal_agua", "E"}, {"extensao_ramal_agua", "2.345"},
            {"Diametro_ramal_agua", "1500"}, {"Cod_RamalMat_Agua", 123456},
            {"lado_rede_esgoto", "I"}, {"LOC_REDE_ESGO", 12}, {"profundidade_rede_esgoto", "-1"},
            {"lado_ramal_esgoto", ""}, {"ref_ramal_esgoto", "X"}, {"Conservacao_ramal_esgoto", 2},
            {"Pavimentacao_ramal_esgoto", 4}});
    pedido(106, kLig);
    pedido(107, 0); // no connection: no technical data
    const QString k = "A45" + bl("00010620243", 15);
    const QString zero = "0000000.00";
    // The four lines are water main, water branch, sewer main and sewer branch. Decimals are
    // rounded to two places, so 12345.678 gives 0012345.68, and the negative depth becomes zero.
    // Material 123456 is cut to its first five digits. The branch reference "E" resolves to code
    // 2, ESQUERDO, and the unknown "X" to code 4, DESCONHECIDO.
    const QStringList a45{
        k + "0101" + "01" + "00011" + "0012345.68" + "0000001.20" + zero + "00013" + "01" + "02",
        k + "0102" + "00" + "00002" + "0000002.35" + zero + "0001500.00" + "12345" + "00" + "00",
        k + "0201" + "02" + "00012" + zero + zero + zero + "00000" + "00" + "00",
        k + "0202" + "03" + "00004" + zero + zero + zero + "00000" + "02" + "04",
    };
    // Must exist before the sends, as it records the message boxes they show; the count of 0 below
    // refers to both sends.
    caixa::Roteiro r;
    EXPECT_EQ(envia("A26"), QStringList({"A2600002" "02" + bl("ESQUERDO", 30) + "03",
                                         "A2600003" "02" + bl("DIREITO", 30) + "03",
                                         "A2600004" "02" + bl("DESCONHECIDO", 30) + "03",
                                         "A2600011" "01" + bl("CALCADA", 30) + "01",
                                         "A2600012" "01" + bl("LEITO DA RUA", 30) + "02"}));
    EXPECT_EQ(envia("A45"), a45);
    EXPECT_EQ(r.quantas(), 0);
    // A reference missing from the register: a box, once the send's
    // transaction has ended, and zeros.
    contas().exec("DELETE FROM MATERIALREDERAMAL WHERE codigo = 4");
    // Looks at both databases at the moment the box appears. A box waits for the user, and a
    // transaction left open meanwhile would hold its locks; the "preso ||" keeps a hit from being
    // overwritten by a later box.
    bool preso = false;
    r.aoMostrar([&](const caixa::Registro &) {
        preso = preso || contas().transactionDepth() > 0 || req().transactionDepth() > 0;
    });
    const QStringList sem = envia("A45");
    ASSERT_EQ(sem.size(), 4);
    // 18 characters of order prefix, four of line code and two of side put the reference at 24.
    // The fourth line's "X" needs the deleted code 4, so that field falls to zeros while the line
    // is still written.
    EXPECT_EQ(sem[3].mid(24, 5), "00000");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.textos().front(), u8("A referência/localização da rede de dados técnicos não foi encontrada, entre em "
                                     "contato com o suporte técnico!"));
    EXPECT_FALSE(preso);
}

// Questions and fields without an order of display come first on both
// backends, where SQLite puts them.
TEST_F(OrdensColetor, QuestionsAndFieldsWithoutAnOrderComeFirstOnBothBackends)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Requerimento, "CONTROLE", 34, "SIM");
    ligacao();
    tipo(20, "EXAME E TRIAGEM", "0413", "NNNNN", "N", "S");
    pedido(200, kLig, 20);
    // The exam questions need this row; an order without it gets no exam lines.
    insere(req(), "OS_Adicional01", {{"num_os", 200}, {"ano_os", kAno}});
    // The question with an order of display is inserted first and has the lower code, so sorting
    // by insertion or by code would give the opposite of what is expected. The two layout fields
    // below are arranged the same way.
    insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 1}, {"Pergunta", "PERGUNTA UM"}, {"OrdemExibicao", 1}});
    insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 2}, {"Pergunta", "PERGUNTA DOIS"}});
    insere(req(), "OS_Adicional08", {{"num_os", 200}, {"ano_os", kAno}, {"cod_CadVistoria", 1}, {"OrdemExibicao", 1}});
    insere(req(), "OS_Adicional08", {{"num_os", 200}, {"ano_os", kAno}, {"cod_CadVistoria", 2}});
    insere(contas(), "DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"TituloCampo", "COM ORDEM"}, {"TipoDados", "Data"},
                                                      {"Tamanho", 10}, {"OrdemVisualizacao", 1}});
    insere(contas(), "DadosAdicionaisUsuarioLayout",
           {{"Indice", 2}, {"TituloCampo", "SEM ORDEM"}, {"TipoDados", "Data"}, {"Tamanho", 10}});
    QStringList titulos;
    // In an A60 line the title follows the 18-character prefix and two five-digit numbers, hence
    // offset 28 and width 50.
    for (const QString &l : envia("A60"))
        titulos << l.mid(28, 50).trimmed();
    // indexOf gives -1 for a title that isn't there, which would also pass as smaller, so the
    // check against 0 that follows is needed too.
    EXPECT_LT(titulos.indexOf("PERGUNTA DOIS"), titulos.indexOf("PERGUNTA UM")) << titulos.join("|").toStdString();
    EXPECT_GE(titulos.indexOf("PERGUNTA DOIS"), 0);
    EXPECT_LT(titulos.indexOf("SEM ORDEM"), titulos.indexOf("COM ORDEM")) << titulos.join("|").toStdString();
    EXPECT_GE(titulos.indexOf("SEM ORDEM"), 0);
}

TEST_F(OrdensColetor, QuestionsOfInspectionBuildingExamAndAdditionalData)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Requerimento, "CONTROLE", 34, "SIM");
    ligacao();
    tipo(20, "EXAME E TRIAGEM", "0413", "NNNNN", "N", "S");
    tipo(21, "EXAME DUPLO", "0404");
    tipo(22, "TRIAGEM SEM CAMPOS", "0102", "NNNNN", "N", "S");
    pedido(200, kLig, 20);
    pedido(201, kLig, 21);
    pedido(202, kLig, 20); // no exam row
    pedido(203, kLig, 22);
    for (int os : {200, 201})
        insere(req(), "OS_Adicional01", {{"num_os", os}, {"ano_os", kAno}});
    const QString pergunta = "QUAL O ESTADO DO CAVALETE E DO REGISTRO DE ENTRADA DO IMOVEL";
    // The register and the order's own row disagree on purpose: display order 9 against 2, answer
    // REGISTRO against BOM and RUIM. The line must take the question's text from here, and its
    // order and answers from OS_Adicional08.
    insere(req(), "OS_CadVistoria", {{"cod_CadVistoria", 1}, {"Pergunta", pergunta}, {"Resp01", "REGISTRO"},
                                     {"OrdemExibicao", 9}});
    insere(req(), "OS_Adicional08", {{"num_os", 200}, {"ano_os", kAno}, {"cod_CadVistoria", 1},
                                     {"OrdemExibicao", 2}, {"resp01", "BOM"}, {"resp02", "RUIM"}});
    struct Campo {
        int indice;
        const char *titulo, *tipo, *itens;
        int tamanho, ordem;
    } campos[] = {{1, "SITUACAO", "Caixa Opção", "Não; Sim, com laudo; Não Informado", 0, 1},
                  {2, "POSSUI POCO", "Sim/Não", "", 0, 2},
                  {3, "AREA", "Número", "", 8, 3},
                  {4, "PESSOAS", "Número", "", 0, 4},
                  {5, "DATA", "Data", "", 10, 5}};
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    for (const Campo &c : campos)
        insere(contas(), "DadosAdicionaisUsuarioLayout",
               {{"Indice", c.indice}, {"TituloCampo", c.titulo}, {"TipoDados", u8(c.tipo)},
                {"ItensCaixaOpcao", u8(c.itens)}, {"Tamanho", c.tamanho}, {"OrdemVisualizacao", c.ordem}});
    const QStringList a60 = envia("A60");
    // Picks one order's lines by the six-digit number at offset 3, keeping the order they have in
    // the file.
    auto de = [&](int os) {
        QStringList out;
        for (const QString &l : a60)
            if (l.mid(3, 6) == QString::number(os).rightJustified(6, '0'))
                out << l;
        return out;
    };
    const QString k200 = "A60" + bl("00020020243", 15);
    const QStringList d200 = de(200);
    // One inspection question, 18 fixed exam questions numbered 99981 to 99998, and the five
    // layout fields, in that sequence; the indexes below rely on it.
    ASSERT_EQ(d200.size(), 1 + 18 + 5);
    // The title is cut at 50 characters. Inspection questions and additional fields have room for
    // ten answers of 20, the exam questions for five.
    EXPECT_EQ(d200[0], k200 + "00001" "00002" + pergunta.left(50) + bl("BOM", 20) + bl("RUIM", 20) + br(160));
    EXPECT_EQ(d200[1], k200 + "99981" "99981" + bl(u8("Hidrômetro lacrado"), 50) + bl("SIM", 20) +
                           bl(u8("NÃO"), 20) + br(60));
    EXPECT_EQ(d200[7], k200 + "99987" "99987" + bl("Testes utilizados", 50) + bl("SUCCAO", 20) +
                           u8("BAIXA DO NÍVEL DO RESERV.").left(20) + bl("MOV.PONTEIRO", 20) +
                           u8("CINZA NO VASO SANITÁRIO").left(20) + bl("REGISTRO", 20));
    EXPECT_EQ(d200[18], k200 + "99998" "99998" + bl("TEMPO DE MORADIA", 50) + br(100));
    // An additional field is numbered 80000 plus its Indice, followed by its display order. The
    // options are split at semicolons, so the comma in "Sim, com laudo" stays, and they are
    // trimmed and lose their accents.
    EXPECT_EQ(d200[19], k200 + "80001" "00001" + bl("SITUACAO", 50) + bl("Nao", 20) + bl("Sim, com laudo", 20) +
                            bl("Nao Informado", 20) + br(140) + "N01   ");
    EXPECT_EQ(d200[20], k200 + "80002" "00002" + bl("POSSUI POCO", 50) + bl("SIM", 20) + bl("NAO", 20) + br(160) +
                            "N01   ");
    // The last six characters describe the entry: S and 02 for a number, then its size in three
    // digits. A number with Tamanho 0 gets 030, while the date gets N01 and blanks even though its
    // size is 10.
    EXPECT_EQ(d200[21].right(206), br(200) + "S02008");
    EXPECT_EQ(d200[22].right(6), "S02030");
    EXPECT_EQ(d200[23].right(6), "N01   ");
    // Type 0404 names the exam twice, so its 18 questions are written twice, 36 lines. It isn't a
    // screening type, so it adds no layout fields and no audit row; the three rows counted below
    // belong to orders 200, 202 and 203.
    EXPECT_EQ(de(201).size(), 36) << "nature 04 twice";
    EXPECT_EQ(de(202).size(), 5) << "no exam row: additional data only";
    EXPECT_EQ(de(203).size(), 0);
    // One audit row per screening order, with or without nature 13.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 445 AND Cod_Ligacao = ? AND "
                              "Auditoria = ?",
                              {kLig, "ARQUIVO: 24070001.EOS(ENVIO DAS PERGUNTAS DOS DADOS ADICIONAIS USUARIO OS)"})
                  .toInt(),
              3);
}
