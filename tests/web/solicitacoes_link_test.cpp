// Fetching the self-service portal's solicitations: the document read,
// the rows stored with the file's state, the entries applied at once, the
// log lines and the coded result, on a local HTTP server and a stand-in
// support program.

#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/pix.h"
#include "harness/servidor_http.h"
#include "harness/textos.h"
#include "web/download/documento_link.h"
#include "web/download/solicitacoes_link.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

using namespace rq;
using namespace rqtest;

namespace {

// Passed to each fetch as the name of the calling window. It comes back as the last field of the
// audit rows that auditorias() lists, so the expected audit texts end with it.
const QString kJanela = "FrmLancamentoReqViaLink";
// The request path of the portal when the second member of DefineConfigPortal is false. The
// request-line test compares it whole, and the redirect test uses it as the key of the answer to
// replace.
const QString kCaminho = "/v5.0/scripts/gerarsolicitacoesreqxml.php";

// Builds the header section: number, year, declared count of records and server time. The count
// must equal the records of the other sections taken together, such as 4 for three certifications
// and one access, because a fetch refuses a document whose count disagrees. ERROS entries are not
// counted. A count of 0 means there is nothing to process, even when records follow.
QString arquivo(int qte = 3, int num = 12, int ano = 2024)
{
    return QString("<ARQUIVO><N>%1</N><A>%2</A><Q>%3</Q><D>10/03/2024 08:30:00</D></ARQUIVO>").arg(num).arg(ano).arg(qte);
}
// Builds one solicitation record. The text is escaped so that quotes, ampersands and angle
// brackets reach the reader as data, and it is inserted last so that a percent mark in it is not
// taken for a placeholder. With v51 the last two fields, h and i, are left out, which gives seven
// fields instead of nine.
QString sol(qint32 cod, int tipo, const QString &obs = "OBS", int codSol = 0, bool upload = false, bool v51 = false)
{
    QString r = QString("<S><a>%1</a><b>5</b><c>1</c><d>%2</d><e>10/03/2024</e><f>09:15</f><g>%3</g>")
                    .arg(cod)
                    .arg(tipo)
                    .arg(obs.toHtmlEscaped());
    if (!v51)
        r += QString("<h>%1</h><i>%2</i>").arg(codSol).arg(upload ? "true" : "false");
    return r + "</S>";
}
QString sols(const QStringList &s) { return "<SOLICITACOES>" + s.join("") + "</SOLICITACOES>"; }
// Builds one certification record. The blanks around the type are deliberate: the audits expected
// further down show that the type is recognised in spite of them.
QString cert(qint32 cod, const QString &tipo = "2A VIA")
{
    return QString("<C><a>%1</a><b> %2 </b><c>11/03/2024</c><d>10:05</d><e>SEGUNDA VIA</e><f>K123</f><g>10.0.0.1</g></C>")
        .arg(cod)
        .arg(tipo);
}
QString certs(const QStringList &c) { return "<CERTIFICACOES>" + c.join("") + "</CERTIFICACOES>"; }
QString acessos(qint32 cod)
{
    return QString("<ACESSOS><X><a>%1</a><b>12/03/2024</b><c>11:00</c><d>CONSULTA</d></X></ACESSOS>").arg(cod);
}
// One record for each number in the list, repeats included, so that a test can send the same
// upload twice. The declared count has to include the repeats.
QString uploads(const QList<int> &numeros)
{
    QString u = "<UPLOADS>";
    for (int n : numeros)
        u += QString("<U><a>%1</a><b>7</b><c>FOTO</c><d>10/03/2024 10:00</d><e>M</e></U>").arg(n);
    return u + "</UPLOADS>";
}
// Wraps the sections in the root element and encodes the whole as UTF-8, as the declaration says.
// The closing tag has 7 bytes, a length the test of cut answers relies on.
QByteArray doc(const QString &secoes) { return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><RAIZ>" + secoes + "</RAIZ>").toUtf8(); }

// The whole coded result expected after a successful fetch: the digit 0, then the text for the
// clerk. The counts are those received, not those stored. The file number is padded to four
// digits, so 12 gives REQLINK_0012, and the date is today's, not the document's.
QString resumo(int sol, int cert = 0, int ac = 0, int up = 0, int num = 12)
{
    // A count of zero is shown as nothing at all, so resumo(0, 2) leaves the line of solicitations
    // ending in a blank after its colon.
    auto n = [](int v) { return v > 0 ? QString::number(v) : QString(); };
    return "0Arquivo gerado: REQLINK_" + QString("%1").arg(num, 4, 10, QChar('0')) + "-" +
           QDate::currentDate().toString("dd-MM-yyyy") + "\r\n\r\nDados atualizados:\r\n" + u8(" - Solicitações: ") +
           n(sol) + "\r\n" + u8(" - Certificações: ") + n(cert) + "\r\n - Acessos: " + n(ac) + "\r\n - Upload: " + n(up);
}

} // namespace

// Gives each test its own folder, portal settings, local server and support program, on top of the
// databases of the base fixture. Tests normally go through busca(), then compare the coded result
// with what arquivos(), auditorias(), log() and chamadas() find left behind.
class SolicitacoesLink : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        ASSERT_TRUE(pasta.isValid());
        Estado &e = estado();
        // Both program folders point at the temporary one, where log() looks for LogWeb.log. The
        // second also decides where the copy of the document is written, and one test spoils it on
        // purpose to make that writing fail.
        e.DirExe_Contas = pasta.path();
        e.DirExe_Requerimento = pasta.path();
        controle();
        // Fixes the counter, so the first concluded request draws 101. The test of a failed
        // document expects to find 100 here again.
        req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 100 WHERE indice = 1");
        // Settings 4 and 5 are the customer code and the database name sent in the request.
        // Setting 6, below, is the folder for attachments, and tests that want a copy of the
        // document on disk set number 10 to S.
        ajuste(4, "123");
        ajuste(5, "MinhaBase");
        anexos = QDir(pasta.path()).filePath("anexos");
        QDir().mkpath(anexos);
        ajuste(6, anexos);
        // The local server speaks plain http, which is accepted because it is a loopback address.
        // The second member chooses the portal version: false for 5.0, true for 5.1.
        web::DefineConfigPortal({servidor.endereco(), false});
        instalaSuporte();
    }
    void TearDown() override
    {
        // The portal address is kept outside the fixture, so it is cleared here. Otherwise it
        // would go on pointing at a server that ends with this test.
        web::DefineConfigPortal({});
        RegrasTeste::TearDown();
    }
    void ajuste(int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_LINK", indice, valor);
    }
    // Puts a script in the place where the support program is looked for. The script finds beside
    // it two files written here: the command of the database client and the schema prefix. The
    // prefix stays empty on SQLite.
    void instalaSuporte()
    {
        suporte = QDir(pasta.path()).filePath("ProgSuporteVandrel");
        QDir().mkpath(suporte);
        const QString arq = QDir(suporte).filePath("progSuporteVandrel");
        ASSERT_TRUE(QFile::copy(arquivoDaFonte("tests/web/suporte_anexos.sh"), arq));
        // A copied file takes the permissions of its source, so the right to execute is set
        // explicitly. Without it the program might not start on a checkout that lost that bit.
        QFile::setPermissions(arq, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QString cliente, esquema;
        if (params.backend == db::Backend::PostgreSQL) {
            estado().SenhaBD = params.pgPassword;
            esquema = params.pgSchema("REQUERIM") + ".";
            // The options make psql ignore the user's start-up file and print bare values, with no
            // headings or alignment, so that what the script reads does not depend on the machine.
            cliente = QString("psql -X -q -At 'host=%1 port=%2 user=%3 dbname=%4'")
                          .arg(params.pgHost)
                          .arg(params.pgPort)
                          .arg(params.pgUser, params.pgDatabase);
        } else {
            // SQLite needs no password, but this one must not be empty: every text contains the
            // empty text, so the check that the command line lacks the password would fail.
            estado().SenhaBD = "segredo";
            cliente = "sqlite3 '" + params.sqliteFile("REQUERIM") + "'";
        }
        escreve("cliente.txt", cliente);
        escreve("esquema.txt", esquema);
    }
    // Replaces the file each time, so a test can change the behaviour of the support program
    // between two fetches, as the upload test does with saida.txt.
    void escreve(const QString &nome, const QString &texto)
    {
        QFile f(QDir(suporte).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    // One line for each run of the support program, its arguments separated by vertical bars. A
    // missing file means the program has not run yet, so it gives an empty list and not a failure.
    QStringList chamadas() const
    {
        QFile f(QDir(suporte).filePath("chamadas.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The web log's lines without their time stamps.
    QStringList log() const
    {
        QFile f(QDir(pasta.path()).filePath("LogWeb.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l;
        // Drops what follows the last hash, which is the time stamp. A line such as 1#TEXT#stamp
        // becomes 1#TEXT, and a hash inside the text stays. The file is read as Latin-1, so
        // accented letters compare correctly.
        for (const QString &x : QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
            l << x.section('#', 0, -2);
        return l;
    }
    // Sets the server's answer, then runs the fetch. The first character of resultado is the code:
    // 0 for data taken in, 1 for nothing to process, 2 for a failure. It is left empty when the
    // clerk cancels the box about a malformed document. Code 1 still returns true.
    bool busca(QString &resultado, const QByteArray &corpo, int status = 200, const QByteArray &razao = "OK")
    {
        servidor.responde(status, corpo, razao);
        return web::BuscaSolicitacoesLink(kJanela, resultado);
    }
    // "state:rows" of each stored file.
    QStringList arquivos()
    {
        QStringList l;
        // The count is a subquery, so a file with no stored rows is still listed, with 0. The
        // tests meet three states: A, B and C, the last for a cancelled file. A file holding only
        // changes applied at once ends in B, but a phone change together with a certification ends
        // in A with no rows.
        for (const db::Row &r : req().query("SELECT a.Situacao, (SELECT COUNT(*) FROM ReqLink_requerimentos s WHERE "
                                            "s.Cod_Arquivo = a.Cod_Arquivo) AS n FROM ReqLink_Arquivos a ORDER BY "
                                            "a.Cod_Arquivo"))
            l << r.text("Situacao") + ":" + r.text("n");
        return l;
    }
    QStringList auditorias()
    {
        QStringList l;
        // Joins connection, operation code, text and window with vertical bars. The rows come in
        // order of operation and then connection, not in the order in which the document brought
        // them.
        for (const db::Row &r : contas().query("SELECT Cod_Ligacao, Operacao, Auditoria, NomeForm FROM auditoria "
                                               "ORDER BY Operacao, Cod_Ligacao"))
            l << r.text("Cod_Ligacao") + "|" + r.text("Operacao") + "|" + r.text("Auditoria") + "|" +
                     r.text("NomeForm");
        return l;
    }
    // Declared before the server, so it is destroyed after it. The folder and all that the test
    // wrote in it go away with the fixture object, which GoogleTest creates anew for each test.
    QTemporaryDir pasta;
    QString anexos, suporte;
    // Besides answering, it records the request lines in pedidos, by which tests prove what was
    // sent or that nothing was sent.
    ServidorHttp servidor;
};

// One small document each: what is stored, the file's state, the log and the result.
TEST_F(SolicitacoesLink, EachDocumentGivesItsRowsFileStateLogAndCodedResult)
{
    struct Caso {
        const char *nome;
        QByteArray corpo;
        bool ok;
        QString resultado;
        QStringList arquivos;
        QStringList log;
    };
    const QString nada = "1Nenhum registro a ser processado";
    const QStringList logNada{"1#NENHUM REGISTRO A SER PROCESSADO"};
    // The less obvious cases: section names match in any letter case, and unknown sections are
    // passed over. When a section appears twice the last one counts, so two solicitations followed
    // by a section with one agree with a declared count of 1. Errors told by the portal do not
    // stop the records from being stored; the first is trimmed, added to the summary and logged
    // with code 2.
    const QList<Caso> casos{
        {"three requests", doc(arquivo() + sols({sol(1, 0), sol(2, 0), sol(3, 0)})), true, resumo(3), {"A:3"}, {}},
        {"phone change only", doc(arquivo(1) + sols({sol(1, 3, "#U9999-0000#X#")})), true, resumo(1), {"B:0"}, {}},
        {"phone change and certification", doc(arquivo(2) + sols({sol(1, 3, "#U9999-0000#X#")}) + certs({cert(1)})),
         true, resumo(1, 1), {"A:0"}, {}},
        {"certifications only", doc(arquivo(2) + certs({cert(1), cert(2, "CERTIDAO")})), true, resumo(0, 2),
         {"B:0"}, {}},
        {"lower-case sections", doc(arquivo().replace("ARQUIVO", "Arquivo") + sols({sol(1, 0), sol(2, 11), sol(3, 10, "A|b#c")}).replace("SOLICITACOES", "Solicitacoes") + "<OUTRA><x>1</x></OUTRA>"),
         true, resumo(3), {"A:3"}, {}},
        {"a later section replaces the earlier", doc(sols({sol(1, 0), sol(2, 0)}) + arquivo(1) + sols({sol(3, 0)})),
         true, resumo(1), {"A:1"}, {}},
        {"no ARQUIVO", doc(sols({sol(1, 0)})), true, nada, {}, logNada},
        {"QteRegistros 0", doc(arquivo(0) + sols({sol(1, 0)})), true, nada, {}, logNada},
        {"empty body", QByteArray(), true, nada, {}, logNada},
        {"portal errors with records", doc(arquivo(1) + sols({sol(1, 0)}) + "<ERROS><E> Base fora do ar </E><E>x</E></ERROS>"),
         true, resumo(1) + u8("\r\n\r\nErros informados pelo Autoatendimento:\r\nBase fora do ar"), {"A:1"},
         {"2#BASE FORA DO AR"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one fixture, so what the previous one left is cleared, the rows before
        // the files they refer to. The log is removed too, since each case compares the whole of
        // it.
        req().exec("DELETE FROM ReqLink_requerimentos");
        req().exec("DELETE FROM ReqLink_Arquivos");
        QFile::remove(QDir(pasta.path()).filePath("LogWeb.log"));
        // The phone change needs a customer to apply to. The row is deleted at the end of the turn
        // so that the next case can insert it again.
        usuario(1);
        caixa::Roteiro r;
        QString res;
        EXPECT_EQ(busca(res, c.corpo), c.ok);
        EXPECT_EQ(res, c.resultado);
        EXPECT_EQ(arquivos(), c.arquivos);
        EXPECT_EQ(log(), c.log);
        // No message box may appear in any of these cases: the outcome is told only through the
        // coded result and the log.
        EXPECT_EQ(r.quantas(), 0) << r.textos().join(" / ").toStdString();
        contas().exec("DELETE FROM Usuario");
    }
}

// An answer that broke off or is not the portal's whole document is a
// failure to repeat, never "nothing to process".
TEST_F(SolicitacoesLink, ACutOrUnreadableAnswerIsAFailureThatCanBeRepeated)
{
    // Keeps the wait short in the case where the server stops sending without closing the
    // connection.
    estado().TimeoutComando = 1;
    const QByteArray inteiro = doc(arquivo() + sols({sol(1, 0), sol(2, 0), sol(3, 0)}));
    struct Caso {
        const char *nome;
        QByteArray corpo;
        // How many bytes of the body are sent before it breaks off, or -1 to send it whole. With
        // trava the server then goes silent instead of closing, so the fetch ends by its time
        // limit.
        qsizetype corte;
        bool trava;
        QString motivo;
    };
    // The first two cases break the transfer itself. The others arrive whole as HTTP answers and
    // are wrong only in content: taking away the last 7 bytes removes exactly the closing root
    // tag, which the transport cannot notice. The last case is sound XML that declares 1 record
    // and brings 3.
    const QList<Caso> casos{
        {"dropped mid-document", inteiro, inteiro.size() / 2, false, u8("a conexão caiu no meio da resposta")},
        {"time-out mid-body", inteiro, inteiro.size() / 2, true,
         u8("o Autoatendimento parou de responder no meio da resposta")},
        {"cut before the closing tag", inteiro.left(inteiro.size() - 7), -1, false,
         u8("o documento recebido está incompleto ou não é XML")},
        {"not XML", "Servidor em manutenção", -1, false, u8("o documento recebido está incompleto ou não é XML")},
        {"a NUL byte", doc(arquivo(1) + sols({sol(1, 0, QString("a") + QChar(0) + "b")})), -1, false,
         u8("o documento recebido contém um byte nulo")},
        {"an HTML page", "<!DOCTYPE html><html><head><title>Erro</title></head><body><p>Falha</p></body></html>", -1,
         false, u8("o Autoatendimento respondeu uma página da web, não o documento de dados")},
        {"a count that disagrees", doc(arquivo(1) + sols({sol(1, 0), sol(2, 0), sol(3, 0)})), -1, false,
         u8("o arquivo declara 1 registro(s) e traz 3")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(QDir(pasta.path()).filePath("LogWeb.log"));
        servidor.corte = c.corte;
        servidor.trava = c.trava;
        caixa::Roteiro r;
        QString res;
        EXPECT_FALSE(busca(res, c.corpo));
        // Only the beginning and the end are compared, because for damaged XML the reason goes on
        // with the position in parentheses.
        EXPECT_TRUE(res.startsWith(u8("2O download do Autoatendimento falhou: ") + c.motivo)) << res.toStdString();
        EXPECT_TRUE(res.endsWith(u8(". Nada foi gravado; o download pode ser repetido."))) << res.toStdString();
        EXPECT_EQ(log().size(), 1);
        EXPECT_TRUE(log().value(0).startsWith(u8("2#O DOWNLOAD DO AUTOATENDIMENTO FALHOU: ")));
        EXPECT_EQ(arquivos(), QStringList{});
        // These failures are reported through the result, with no box. A document that is sound
        // XML but has a wrong field takes another path, where the clerk is asked what to do.
        EXPECT_EQ(r.quantas(), 0) << r.textos().join(" / ").toStdString();
    }
}

// A damaged document is told in Portuguese, with the line, the column and
// what was expected there; the XML reader's own text never reaches the clerk.
// An address nobody answers at: the clerk reads which service and what to
// check, never the network layer's English text.
TEST(PortalSemResposta, AnUnreachablePortalIsNamedInPortuguese)
{
    try {
        // Nothing is expected to listen on port 1 of the local machine, so the connection is
        // refused at once, without waiting for a time limit or needing a network.
        web::GetPortal(QUrl("http://127.0.0.1:1/x"));
        // Without this line a call that returned normally would let the test pass with nothing
        // checked.
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u8("Não foi possível consultar o Autoatendimento: o Autoatendimento não "
                                                  "pôde ser alcançado. Verifique a conexão de rede e o endereço "
                                                  "configurado."));
    }
}

TEST(DocumentoLinkDanificado, SaysWhereTheDocumentBrokeAndWhatWasExpectedThere)
{
    const QByteArray cabeca = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const QString prefixo = u8("o documento recebido está incompleto ou não é XML (");
    const QList<std::pair<QByteArray, QString>> casos{
        {cabeca + "<DADOS>\n<ARQUIVO><N>12</N>\n",
         u8("linha 4: o texto acaba antes do fim; era esperado o fechamento de <DADOS>)")},
        {cabeca + "<DADOS>\n<ARQUIVO><N>12</Q></ARQUIVO>\n</DADOS>\n",
         u8("linha 3, coluna 18: era esperada a marca que fecha o elemento aberto, veio outra)")},
        {cabeca + "<DADOS></DADOS>\n<MAIS/>\n",
         u8("linha 3, coluna 7: era esperado o fim do documento depois de <DADOS>, veio mais texto)")},
    };
    // Pieces of the English messages of Qt's XML reader. The equality above already fixes the
    // text; this shows plainly when the reader's own words have leaked into it.
    const QRegularExpression ingles("Premature|mismatch|Extra content|Unexpected|Expected|document\\.");
    for (const auto &[corpo, onde] : casos) {
        SCOPED_TRACE(corpo.toStdString());
        const QString defeito = web::LeDocumentoLink(corpo, false).defeito;
        EXPECT_EQ(defeito, prefixo + onde);
        EXPECT_FALSE(ingles.match(defeito).hasMatch()) << defeito.toStdString();
    }
}

// The reader takes a document up to 16 MB; a longer answer is refused
// before it is stored (it is not even taken in whole).
TEST_F(SolicitacoesLink, AnAnswerPastTheSizeLimitIsRefused)
{
    const QByteArray base = doc(arquivo(1) + sols({sol(1, 0)}));
    // Pads with blanks after the root element, which XML allows there, so the two documents differ
    // in size alone. The limit itself is accepted and one byte more is refused.
    auto doTamanho = [&](qsizetype n) { return base + QByteArray(n - base.size(), ' '); };
    EXPECT_EQ(web::LeDocumentoLink(doTamanho(web::kTamanhoMaximoLink), false).defeito, "");
    EXPECT_EQ(web::LeDocumentoLink(doTamanho(web::kTamanhoMaximoLink + 1), false).defeito,
              u8("o documento passa de 16 MB"));
    caixa::Roteiro r;
    QString res;
    EXPECT_FALSE(busca(res, doTamanho(web::kTamanhoMaximoLink + 1)));
    // The wording differs from the reader's message above: here the answer is refused while it is
    // being downloaded, before the document is read.
    EXPECT_EQ(res, u8("2O download do Autoatendimento falhou: a resposta passa de 16 MB. Nada foi gravado; o download "
                      "pode ser repetido."));
    EXPECT_EQ(arquivos(), QStringList{});
    EXPECT_EQ(r.quantas(), 0);
}

// A document in UTF-16 is stored whole, its text as sent (it used to be
// refused on PostgreSQL and kept with NUL characters on SQLite).
TEST_F(SolicitacoesLink, AUtf16DocumentIsStoredWithItsText)
{
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The name of the encoding is changed in the text before it is encoded, so that declaration
    // and bytes agree. A document that still declared UTF-8 here would be contradicting itself.
    const QByteArray corpo = utf16.encode(
        QString::fromUtf8(doc(arquivo(1) + sols({sol(1, 0, u8("ligação nova"))})).replace("UTF-8", "UTF-16")));
    caixa::Roteiro r;
    QString res;
    EXPECT_TRUE(busca(res, corpo)) << res.toStdString();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" / ").toStdString();
    EXPECT_EQ(req().scalar("SELECT Observacao FROM ReqLink_requerimentos").toString(), u8("ligação nova"));
    EXPECT_TRUE(req().scalar("SELECT Arquivo FROM ReqLink_Arquivos").toString().contains(u8("ligação nova")));
}

TEST_F(SolicitacoesLink, ModelsKeepTheirObservationEmailNumberAndUploadFlag)
{
    caixa::Roteiro r;
    QString res;
    // Three types with different treatment. Type 0 keeps its note, trimmed. Type 11 has its hash
    // turned into an at sign and another hash put in front, so a#b becomes #a@b. Type 10 is split
    // at the first vertical bar into the note and an e-mail, whose hash also becomes an at sign.
    ASSERT_TRUE(busca(res, doc(arquivo() + sols({sol(7, 0, " PEDIDO R ", 41, true), sol(8, 11, "a#b", 42),
                                                  sol(9, 10, "leitura 123|maria#mail.com|x", 43)}))));
    QStringList l;
    for (const db::Row &x : req().query("SELECT Cod_ligacao, Cod_requerimento, Tipo_ligacao, Tipo_requerimento, "
                                        "DataHora, Observacao, Situacao, modelo, email, cod_solicitacao, upload FROM "
                                        "ReqLink_requerimentos ORDER BY Cod_ReqLink"))
        l << QStringList{x.text("Cod_ligacao"), x.text("Cod_requerimento"), x.text("Tipo_ligacao"),
                         x.text("Tipo_requerimento"), x.dateTime("DataHora").toString("dd/MM/yyyy HH:mm"),
                         x.text("Observacao"), x.text("Situacao"), x.text("modelo"), x.text("email"),
                         x.text("cod_solicitacao"), x.text("upload")}
                 .join("|");
    // In the third row the e-mail is everything after the first bar, so it holds a bar of its own:
    // the x before 43 belongs to it and is not another column. The letters R, P and F are the
    // models stored for types 0, 11 and 10.
    EXPECT_EQ(l, (QStringList{"7|5|1|0|10/03/2024 09:15|PEDIDO R|A|R||41|S",
                              "8|5|1|11|10/03/2024 09:15|#a@b|A|P||42|N",
                              "9|5|1|10|10/03/2024 09:15|leitura 123|A|F|maria@mail.com|x|43|N"}));
    // The document is stored as received, quotes and all.
    EXPECT_TRUE(req().scalar("SELECT Arquivo FROM ReqLink_Arquivos").toString().contains("maria#mail.com"));
    // Exactly one request is made, and the database name, set with capitals, is sent in lower
    // case.
    EXPECT_EQ(servidor.pedidos, QStringList{"GET " + kCaminho + "?sCodCliente=123&sNomeBD=minhabase HTTP/1.1"});
}

TEST_F(SolicitacoesLink, TheVersion51PortalHasSevenFieldRecords)
{
    web::DefineConfigPortal({servidor.endereco(), true});
    caixa::Roteiro r;
    QString res;
    ASSERT_TRUE(busca(res, doc(arquivo(1) + sols({sol(7, 0, "OBS", 0, false, true)}))));
    EXPECT_EQ(res, resumo(1));
    // With no such fields in the record, the solicitation number is stored as 0 and the upload
    // flag as N.
    EXPECT_EQ(req().scalar("SELECT cod_solicitacao || upload FROM ReqLink_requerimentos").toString(), "0N");
    // Stops the test if no request came, since taking the first element of an empty list is not
    // allowed.
    ASSERT_EQ(servidor.pedidos.size(), 1);
    EXPECT_TRUE(servidor.pedidos.front().startsWith("GET /v5.1/scripts/gerarsolicitacoesreqxml.php?"));
}

// A malformed document goes to the translator; nothing is stored when the clerk cancels.
TEST_F(SolicitacoesLink, AMalformedDocumentIsNamedAndNothingIsStored)
{
    // Records and fields are numbered from 1 in the message. The cases are a header without its
    // date, a record with two fields, a connection number too large for 32 bits (the largest is
    // 2147483647), a 31st of February in the fifth field, and an error section with no entry.
    const QList<std::pair<QByteArray, QString>> casos{
        {doc("<ARQUIVO><N>1</N><A>2024</A><Q>1</Q></ARQUIVO>" + sols({sol(1, 0)})), "ARQUIVO"},
        {doc(arquivo(1) + "<SOLICITACOES><S><a>1</a><b>5</b></S></SOLICITACOES>"), "SOLICITACOES, registro 1"},
        {doc(arquivo(1) + sols({sol(1, 0), sol(2, 0).replace("<a>2</a>", "<a>99999999999</a>")})),
         "SOLICITACOES, registro 2, campo 1"},
        {doc(arquivo(1) + sols({sol(1, 0).replace("10/03/2024", "31/02/2024")})), "registro 1, campo 5"},
        {doc(arquivo(1) + "<ERROS/>"), "ERROS"},
    };
    for (const auto &[corpo, onde] : casos) {
        SCOPED_TRACE(onde.toStdString());
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        // Starts with some text so that the empty result below proves that the call cleared it.
        QString res = "x";
        EXPECT_FALSE(busca(res, corpo));
        // An empty result sets the clerk's own cancellation apart from a failure, which would
        // begin with 2.
        EXPECT_EQ(res, "");
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_TRUE(r.ultima().texto.contains(onde)) << r.ultima().texto.toStdString();
        EXPECT_EQ(arquivos(), QStringList{});
    }
}

TEST_F(SolicitacoesLink, StatusesOutside2xxAreHttpErrorsAndARedirectIsFollowed)
{
    for (const auto &[status, razao] : QList<std::pair<int, QByteArray>>{
             {404, "Not Found"}, {500, "Internal Server Error"}, {506, "Variant Also Negotiates"}}) {
        SCOPED_TRACE(status);
        QFile::remove(QDir(pasta.path()).filePath("LogWeb.log"));
        caixa::Roteiro r;
        QString res;
        EXPECT_FALSE(busca(res, doc(arquivo(1) + sols({sol(1, 0)})), status, razao));
        const QString texto = u8("Erro ao buscar dados de requerimentos no autoatendimento.\r\nErro Ocorrido : ") +
                              QString::number(status) + " - " + razao;
        EXPECT_EQ(res, "2" + texto);
        // The log keeps one line for each entry, so the line break inside the message becomes a
        // blank and the text is put in capitals, while the result keeps both as they were.
        EXPECT_EQ(log(), QStringList{"2#" + texto.toUpper().replace("\r\n", " ")});
        EXPECT_EQ(arquivos(), QStringList{});
    }
    // The redirect and its target are set by path, and the fetch is called directly instead of
    // through busca(). The last general answer was an error 506, so the success below can come
    // only from following the redirect.
    servidor.porCaminho.insert(kCaminho, {302, "Found", {}, "Location: /outro.xml\r\n"});
    servidor.porCaminho.insert("/outro.xml", {200, "OK", doc(arquivo(1) + sols({sol(1, 0)})), {}});
    caixa::Roteiro r;
    QString res;
    EXPECT_TRUE(web::BuscaSolicitacoesLink(kJanela, res));
    EXPECT_EQ(res, resumo(1));
    EXPECT_EQ(arquivos(), QStringList{"A:1"});
}

TEST_F(SolicitacoesLink, MissingSettingsSendNothingAndTheBoxShowsADashAlone)
{
    // A code of 0, an empty code and a blank database name must each stop the operation. The empty
    // screen passed in the call also shows that its actions may be left out.
    for (const auto &[codigo, base] : QList<std::pair<QString, QString>>{{"0", "B"}, {"", "B"}, {"5", " "}}) {
        ajuste(4, codigo);
        ajuste(5, base);
        caixa::Roteiro r;
        r.responde(caixa::Yes);
        // True here means that the clerk agreed to go on, not that data came. Answering No gives
        // false, as the test of the button shows.
        EXPECT_TRUE(web::SolicitarDadosLink(kJanela, {}));
        // The first box is the confirmation question, whose wording is not under test, so its own
        // text is used as the expected one. The second is compared in full.
        EXPECT_EQ(r.textos(), (QStringList{r.caixas().front().texto,
                                           u8("Atenção!!!\n\nForam encontradas divergências no processo: \n-\n\n"
                                              "Operação cancelada!")}));
    }
    EXPECT_TRUE(servidor.pedidos.isEmpty());
    // A base address that is neither https nor loopback is refused before any request.
    ajuste(4, "123");
    ajuste(5, "B");
    web::DefineConfigPortal({"http://portal.example.com", false});
    caixa::Roteiro r;
    QString res;
    EXPECT_FALSE(web::BuscaSolicitacoesLink(kJanela, res));
    EXPECT_TRUE(res.startsWith("2"));
    EXPECT_TRUE(servidor.pedidos.isEmpty());
}

TEST_F(SolicitacoesLink, TheButtonsBoxesAskClearReportAndRefill)
{
    servidor.responde(200, doc(arquivo(1) + sols({sol(1, 0)})));
    QStringList passos;
    web::TelaSolicitarDados tela{[&] { passos << "limpa"; }, [&](const QString &s) { passos << "status:" + s; },
                                 [&] { passos << "recarrega"; }};
    {
        // When the clerk answers No nothing may happen: the screen is not cleared and no status is
        // shown.
        caixa::Roteiro r;
        r.responde(caixa::No);
        EXPECT_FALSE(web::SolicitarDadosLink(kJanela, tela));
        EXPECT_TRUE(passos.isEmpty());
        EXPECT_EQ(r.caixas().front().titulo, "Controle de Dados");
        EXPECT_EQ(r.caixas().front().estilo, caixa::SimNao);
    }
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    EXPECT_TRUE(web::SolicitarDadosLink(kJanela, tela));
    // The order matters to the clerk: the old data leaves the screen before the wait starts, the
    // list is filled again after the fetch, and the status line is emptied last.
    EXPECT_EQ(passos, (QStringList{"limpa", "status:Buscando dados no Autoatendimento...", "recarrega", "status:"}));
    ASSERT_EQ(r.quantas(), 2);
    // The box shows the result without its code digit. Trimming also takes the blank left at the
    // end, where the upload count of zero shows nothing.
    EXPECT_EQ(r.caixas()[1].texto, u8("Dados importados com sucesso!\n\n") + resumo(1).mid(1).trimmed());
    EXPECT_EQ(r.caixas()[1].estilo, caixa::Informacao);
    // Forgets the earlier boxes, so that index 1 is again the second box of this run.
    r.limpa();
    passos.clear();
    r.responde(caixa::Yes);
    servidor.responde(200, "");
    web::SolicitarDadosLink(kJanela, tela);
    EXPECT_EQ(r.caixas()[1].texto, u8("Informação!!!\n\n-Nenhum registro a ser processado"));
}

TEST_F(SolicitacoesLink, PhoneAndEmailChangesRewriteTheCustomerWithTheExactAudit)
{
    usuario(1, {{"telefone_celular", "3188887777"}, {"telefone_celular_prop", "3100000000"}});
    usuario(2, {{"Email", " velho@x.com "}, {"Email_Prop", "prop@x.com"}});
    caixa::Roteiro r;
    QString res;
    // The text is cut at the hashes: what comes before the first is ignored, then come the letter
    // U for the user or P for the owner with the new value, and then a note. The last two records,
    // one for a connection with no customer and one with no hash, are part of the declared 6 but
    // change nothing and leave no audit.
    ASSERT_TRUE(busca(res, doc(arquivo(6) + sols({sol(1, 3, "x#U(31) 9999-0000#PEDIDO PELO SITE#"),
                                                   sol(1, 3, "#P(31) 7777-1111#DONO#"),
                                                   sol(2, 4, "#U novo@x.com #pelo site#"),
                                                   sol(2, 4, "#P  dono@x.com  #"),
                                                   sol(3, 3, "#U1234#sem cliente#"), sol(1, 3, "sem valor")}))));
    const db::Row u1 = contas().query("SELECT * FROM Usuario WHERE cod_ligacao = 1").front();
    // The phone is stored without its punctuation, so (31) 9999-0000 becomes 3199990000, while the
    // audit quotes the value as it was sent.
    EXPECT_EQ(u1.text("telefone_celular"), "3199990000");
    EXPECT_EQ(u1.text("telefone_celular_prop"), "3177771111");
    const db::Row u2 = contas().query("SELECT * FROM Usuario WHERE cod_ligacao = 2").front();
    // The user's e-mail keeps the blanks it came with and the owner's is stored trimmed. The audit
    // quotes both new values with their blanks and the previous value without them.
    EXPECT_EQ(u2.text("Email"), " novo@x.com ");
    EXPECT_EQ(u2.text("Email_Prop"), "dono@x.com");
    // The file's name in the audits is the number in five digits followed by the year: 00012 and
    // 2024. The summary writes the number in four.
    const QString arq = "\r\n-ARQUIVO: REQLINK000122024|" + kJanela;
    EXPECT_EQ(auditorias(),
              (QStringList{u8("1|444|ALT CADASTRAL DE TELEFONE DO USUÁRIO PARA [(31) 9999-0000]\r\nPEDIDO PELO SITE "
                              "(ANT.: 3188887777)") + arq,
                           u8("1|444|ALT CADASTRAL DE TELEFONE DO PROPRIETÁRIO PARA [(31) 7777-1111]\r\nDONO (ANT.: "
                              "3100000000)") + arq,
                           u8("2|444|ALT CADASTRAL DE E-MAIL DO USUÁRIO PARA [ NOVO@X.COM ]\r\nPELO SITE (ANT.: "
                              "VELHO@X.COM)") + arq,
                           u8("2|444|ALT CADASTRAL DE E-MAIL DO PROPRIETÁRIO PARA [  DONO@X.COM  ]\r\n (ANT.: "
                              "PROP@X.COM)") + arq}));
    // The audit carries the date and time of the solicitation, not the moment at which it was
    // applied.
    EXPECT_EQ(contas().query("SELECT Data_operacao FROM auditoria ORDER BY Cod_Ligacao LIMIT 1").front().dateTime("Data_operacao"),
              QDateTime(QDate(2024, 3, 10), QTime(9, 15)));
    EXPECT_EQ(arquivos(), QStringList{"B:0"});
}

// PostgreSQL refuses a text longer than its column where SQLite keeps it:
// on both the value is stored cut, the audit keeps the value asked for and
// says what was stored, the document keeps everything, and the summary
// names the connections.
TEST_F(SolicitacoesLink, APhoneOrEmailLongerThanItsColumnIsStoredCutOnBothBackendsAndTheSummarySaysSo)
{
    usuario(1, {{"telefone_celular", "3188887777"}});
    usuario(2, {{"Email_Prop", "prop@x.com"}});
    // With the 6 characters after the repeated letter this makes 296, past the 256 that the e-mail
    // column keeps. The one below makes 246, past the 200 of the solicitation's e-mail.
    const QString emailLongo = QString(290, 'a') + "@x.com";
    const QString faturaLonga = QString(240, 'b') + "#x.com";
    caixa::Roteiro r;
    QString res;
    ASSERT_TRUE(busca(res, doc(arquivo(4) + sols({sol(1, 3, "#U+55 (31) 99999-0000 r. 12#SITE#"),
                                                   sol(2, 4, "#P" + emailLongo + "#"), sol(2, 4, "#Ucurto@x.com#"),
                                                   sol(9, 10, "leitura|" + faturaLonga, 43)}))));
    EXPECT_EQ(r.quantas(), 0);
    // The 14 characters that are kept end before the extension that followed the number.
    EXPECT_EQ(contas().scalar("SELECT telefone_celular FROM Usuario WHERE cod_ligacao = 1").toString(),
              "+5531999990000");
    EXPECT_EQ(contas().scalar("SELECT Email_Prop FROM Usuario WHERE cod_ligacao = 2").toString(), emailLongo.left(256));
    EXPECT_EQ(contas().scalar("SELECT Email FROM Usuario WHERE cod_ligacao = 2").toString(), "curto@x.com");
    // The hash is replaced and the value then cut. Only repeated letters are left within the first
    // 200 characters.
    EXPECT_EQ(req().scalar("SELECT email FROM ReqLink_requerimentos").toString(),
              QString(faturaLonga).replace('#', '@').left(200));
    const QString arq = "\r\n-ARQUIVO: REQLINK000122024";
    const QStringList a = auditorias();
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0], u8("1|444|ALT CADASTRAL DE TELEFONE DO USUÁRIO PARA [+55 (31) 99999-0000 R. 12]\r\nSITE (ANT.: "
                       "3188887777)") + arq + "\r\n-GRAVADO CORTADO: +5531999990000|" + kJanela);
    EXPECT_EQ(a[1], u8("2|444|ALT CADASTRAL DE E-MAIL DO PROPRIETÁRIO PARA [") + emailLongo.toUpper() +
                        "]\r\n (ANT.: PROP@X.COM)" + arq + "\r\n-GRAVADO CORTADO: " + emailLongo.left(256).toUpper() +
                        "|" + kJanela);
    // The short e-mail fits its column, so its audit has no line about a cut value.
    EXPECT_FALSE(a[2].contains("GRAVADO"));
    EXPECT_EQ(res, resumo(4) + u8("\r\n\r\nTelefones ou e-mails maiores que o cadastro, gravados cortados (inteiros "
                                  "no arquivo recebido): ligação 1, 2, 9"));
    EXPECT_EQ(arquivos(), QStringList{"A:1"});
    EXPECT_TRUE(req().scalar("SELECT Arquivo FROM ReqLink_Arquivos").toString().contains(faturaLonga));
}

// A note the portal sends past what a solicitation keeps (1 MB here) is not
// stored: the solicitation is refused and named in the summary, the others
// go in, and the stored document keeps the whole text.
TEST_F(SolicitacoesLink, ASolicitationNoteLongerThanItsLimitIsRefusedAndNamed)
{
    // A million characters against a limit of 32000. The third solicitation below has exactly the
    // limit and must go in whole.
    const QString longa = QString(1000 * 1000, 'x');
    caixa::Roteiro r;
    QString res;
    ASSERT_TRUE(busca(res, doc(arquivo(3) + sols({sol(1, 0, longa, 71), sol(1, 0, "CURTA", 72),
                                                   sol(2, 0, QString(web::kTamanhoMaximoTextoLink, 'y'), 73)}))));
    EXPECT_EQ(r.quantas(), 0);
    const db::Rows s = req().query("SELECT cod_solicitacao, LENGTH(Observacao) AS n FROM ReqLink_requerimentos "
                                   "ORDER BY cod_solicitacao");
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].integer("cod_solicitacao"), 72);
    EXPECT_EQ(s[1].integer("n"), web::kTamanhoMaximoTextoLink);
    // The summary still counts 3, the number received, although two rows were stored. The refused
    // one is named by connection and solicitation number, since connection 1 has another
    // solicitation that was accepted.
    EXPECT_EQ(res, resumo(3) + u8("\r\n\r\nSolicitações recusadas, observação maior que 32000 caracteres (inteira no "
                                  "arquivo recebido): ligação 1 (solicitação 71)"));
    EXPECT_TRUE(req().scalar("SELECT Arquivo FROM ReqLink_Arquivos").toString().contains(longa));
}

TEST_F(SolicitacoesLink, CertificationsAndAccessesAreAuditedWithTheFile)
{
    caixa::Roteiro r;
    QString res;
    // The type decides the audit operation: 442 for a second copy and 443 for a certificate, in
    // any letter case. The third type leaves no audit but still counts in the summary. An access
    // is audited as 445.
    ASSERT_TRUE(busca(res, doc(arquivo(4) + certs({cert(4), cert(5, "certidao"), cert(6, "OUTRA")}) + acessos(7))));
    EXPECT_EQ(res, resumo(0, 3, 1));
    const QString corpo = u8(" * SEGUNDA VIA\r\n * CHAVE GERADA: K123\r\n * IP: 10.0.0.1\r\n * ARQUIVO: REQLINK000122024|") + kJanela;
    EXPECT_EQ(auditorias(), (QStringList{"4|442|" + corpo, "5|443|" + corpo,
                                         "7|445| * CONSULTA\r\n * ARQUIVO: REQLINK000122024|" + kJanela}));
    EXPECT_EQ(arquivos(), QStringList{"B:0"});
}

TEST_F(SolicitacoesLink, ConcludedRequestsDrawDistinctNumbersOnTwoConnectionsWithTheirCheckDigit)
{
    usuario(55);
    caixa::Roteiro r;
    QString res;
    // Type 997 is written straight into the table of requests as already concluded, so the file
    // keeps no rows of its own and ends in B.
    ASSERT_TRUE(busca(res, doc(arquivo(1) + sols({sol(55, 997)}))));
    // Closed month 202005: first day plus 35 days falls in June.
    const db::Row q = req().query("SELECT * FROM Requerimento").front();
    EXPECT_EQ(q.integer("num_requerimento"), 101);
    EXPECT_EQ(q.text("data_ref_requerimento"), "202006");
    EXPECT_EQ(q.integer("dv_requerimento"), Calcula_DVRequerimento(101, "202006"));
    EXPECT_EQ(q.integer("tipo_requerimento"), 997);
    EXPECT_EQ(q.integer("situacao"), 6);
    EXPECT_EQ(q.integer("cod_ligacao"), 55);
    EXPECT_EQ(q.integer("parcelas"), 1);
    EXPECT_EQ(q.text("ArqGeradoContasConsumo"), "N");
    EXPECT_EQ(arquivos(), QStringList{"B:0"});

    // The counter has to be read from the database at each draw. The other connection takes 102
    // and commits, and this one must then see it and take 103; a value remembered from the first
    // draw would give 102 twice.
    auto outra = outraConexao("REQUERIM", "CONTAS");
    QString a, b;
    {
        db::Transaction t(*outra);
        a = web::GravaRequerimentoConcluido(*outra, 56, "202006");
        t.commit();
    }
    {
        db::Transaction t(req());
        b = web::GravaRequerimentoConcluido(req(), 57, "202006");
        t.commit();
    }
    // The returned text is the reference month followed by the number in six digits.
    EXPECT_EQ(a, "202006000102");
    EXPECT_EQ(b, "202006000103");
    // A number already taken refuses the request and leaves the counter.
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 101");
    // With the counter put back to 101 the next draw is 102, which the other connection has
    // already used for this month.
    db::Transaction t(req());
    EXPECT_THROW(web::GravaRequerimentoConcluido(req(), 58, "202006"), std::runtime_error);
}

TEST_F(SolicitacoesLink, AFailureMidDocumentLeavesOnlyTheCancelledFileWithTheWholeDocument)
{
    usuario(1, {{"telefone_celular", "3188887777"}});
    usuario(55);
    // The fourth solicitation is the one that fails, for type 10 needs a vertical bar in its text.
    // Before it come a row to store, a phone change and a concluded request, so the failure finds
    // work begun in both databases. The quotes in the first note check that the document is stored
    // unaltered.
    const QByteArray corpo = doc(arquivo(5) + sols({sol(1, 0, "O'Brien \"x\""), sol(1, 3, "#U9999-0000#X#"),
                                                     sol(55, 997), sol(2, 10, "sem barra")}) + acessos(1));
    caixa::Roteiro r;
    // Retry runs the same data again and meets the same failure, so a second box comes, and there
    // the clerk gives up.
    r.responde(caixa::Retry).responde(caixa::Cancel);
    QString res;
    EXPECT_FALSE(busca(res, corpo));
    EXPECT_TRUE(res.startsWith(u8("2Os dados recebidos não foram gravados")));
    ASSERT_EQ(r.quantas(), 2); // the retry failed again
    EXPECT_TRUE(r.ultima().texto.contains("\"|\""));
    // The cancelled file row remains although the rest was undone. It is what keeps the received
    // document available.
    EXPECT_EQ(arquivos(), QStringList{"C:0"});
    EXPECT_EQ(req().scalar("SELECT Arquivo FROM ReqLink_Arquivos").toString(), QString::fromUtf8(corpo));
    // The customer, the requests, the number counter and the audit must all be as before. The
    // counter at 100 shows that the number drawn for the concluded request was given back.
    EXPECT_EQ(contas().scalar("SELECT telefone_celular FROM Usuario WHERE cod_ligacao = 1").toString(), "3188887777");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento").toInt(), 0);
    EXPECT_EQ(req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toInt(), 100);
    EXPECT_TRUE(auditorias().isEmpty());
}

TEST_F(SolicitacoesLink, UploadsReachTheSupportProgramOnceEachWithoutThePasswordOnItsCommandLine)
{
    caixa::Roteiro r;
    QString res;
    ASSERT_TRUE(busca(res, doc(arquivo(3) + uploads({31, 31, 32}))));
    // The summary counts the three records received, while the support program gets number 31 only
    // once, as the end of its call shows.
    EXPECT_EQ(res, resumo(0, 0, 0, 3));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" / ").toStdString();
    EXPECT_EQ(arquivos(), QStringList{"B:0"});
    const QStringList c = chamadas();
    ASSERT_EQ(c.size(), 1);
    const QStringList a = c.front().split('|');
    ASSERT_EQ(a.size(), 13);
    EXPECT_EQ(a[3], "");  // the password slot
    EXPECT_FALSE(c.front().contains(estado().SenhaBD));
    EXPECT_EQ(a[9], "9");
    // This argument joins the folder for attachments and the name of the work table with a plus
    // sign. The checks below take the part after the sign to see that the table was dropped.
    EXPECT_TRUE(a[10].startsWith(anexos + "+TEMPORARIOREQ_"));
    EXPECT_EQ(a[11], "bd=sim");
    EXPECT_EQ(a[12], "linhas=31,32,");
    // The work table is gone.
    EXPECT_FALSE(req().tableExists(a[10].section('+', 1)));

    // A failing program is told; the table is dropped all the same.
    escreve("saida.txt", "1");
    caixa::Roteiro r2;
    // The fetch still succeeds when the attachments fail: the document is stored and the clerk
    // only gets a warning.
    ASSERT_TRUE(busca(res, doc(arquivo(1) + uploads({33}))));
    EXPECT_EQ(r2.textos(), QStringList{u8("Não foi possível fazer o download dos arquivos anexos às solicitações!")});
    EXPECT_FALSE(req().tableExists(chamadas().last().split('|')[10].section('+', 1)));

    // Without a folder the program is not run.
    ajuste(6, "");
    caixa::Roteiro r3;
    ASSERT_TRUE(busca(res, doc(arquivo(1) + uploads({34}))));
    EXPECT_EQ(r3.textos(), (QStringList{u8("Não foi encontrado nenhuma pasta configurada para salvar os arquivos "
                                           "anexos. Verifique!"),
                                        u8("Não foi possível fazer o download dos arquivos anexos às solicitações!")}));
    // Still the two earlier runs: without a folder the program was not started a third time.
    EXPECT_EQ(chamadas().size(), 2);
}

TEST_F(SolicitacoesLink, ASecondDownloadOfTheDayReplacesTheCopyFile)
{
    ajuste(10, "S");
    caixa::Roteiro r;
    QString res;
    const QByteArray primeiro = doc(arquivo(1) + sols({sol(1, 0, "primeiro")}));
    const QByteArray segundo = doc(arquivo(1) + sols({sol(1, 0, "segundo")}));
    ASSERT_TRUE(busca(res, primeiro));
    // The name is made of the file number and today's date, so both documents get the same one.
    // The copy must hold the second document byte for byte, with nothing left of the first, while
    // the database keeps a row for each.
    const QString copia = web::ArquivoCopiaReqLink(12);
    EXPECT_EQ(QFileInfo(copia).fileName(), "REQLINK_0012-" + QDate::currentDate().toString("dd-MM-yyyy") + ".xml");
    ASSERT_TRUE(busca(res, segundo));
    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), segundo);
    EXPECT_EQ(arquivos(), (QStringList{"A:1", "A:1"}));
}

// A copy that cannot be written is retried alone: the clerk's Retry
// stores no second file row, and giving up leaves the one cancelled row.
TEST_F(SolicitacoesLink, ACopyThatCannotBeWrittenLeavesOneFileRow)
{
    ajuste(10, "S");
    // A plain file stands where a folder is expected. Writing below it fails whatever rights the
    // user has, which a read-only folder would not ensure for an administrator.
    const QString naoPasta = QDir(pasta.path()).filePath("um_arquivo");
    QFile f(naoPasta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    estado().DirExe_Requerimento = naoPasta;
    caixa::Roteiro r;
    // The Retry here must repeat just the copy. If it ran the storing again, the list of files at
    // the end would show two rows.
    r.responde(caixa::Retry).responde(caixa::Cancel);
    QString res;
    EXPECT_FALSE(busca(res, doc(arquivo(1) + sols({sol(1, 0)}))));
    EXPECT_GE(r.quantas(), 2);
    EXPECT_TRUE(r.caixas().front().texto.contains(u8("Não foi possível gravar a cópia do arquivo")));
    EXPECT_TRUE(res.startsWith(u8("2Os dados recebidos não foram gravados"))) << res.toStdString();
    EXPECT_EQ(arquivos(), QStringList{"C:0"});
}

// A field's text is its own text, then its children's, in document order,
// however deep; an element's own text split by a child joins up.
TEST(DocumentoLink, AFieldsTextIsItsOwnTextThenItsChildrensAtAnyDepth)
{
    // Each number is spread over nested elements: 1 and 2 give 12, then 20, 2 and 4 give 2024.
    // Text lying directly in the root or in a section must be ignored.
    const QByteArray corpo =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RAIZ>texto da raiz"
        "<ARQUIVO>solto<N>1<x>2</x></N><A>20<b>2<c>4</c></b></A><Q> 3 </Q><D>10/03/2024</D></ARQUIVO>"
        "<ERROS><E>falha<x>um</x> geral<y>dois<z>tres</z></y></E><E>outra</E></ERROS>"
        "<ACESSOS>lixo<X><a>7</a><b>12/03/2024</b><c>11:00</c><d>CON<i>SUL</i>TA</d></X></ACESSOS></RAIZ>";
    const rq::web::DocumentoLink d = rq::web::LeDocumentoLink(corpo, false);
    ASSERT_FALSE(d.vazio);
    EXPECT_EQ(d.arquivo.Num_Arquivo, 12);
    EXPECT_EQ(d.arquivo.Ano_Arquivo, 2024);
    EXPECT_EQ(d.arquivo.QteRegistros, 3);
    // The element's own two pieces join first, then the children follow in order. Only the first
    // error's text is kept, though both are counted. By the same rule the access description
    // becomes CONTASUL and not the word as it reads on the page.
    EXPECT_EQ(d.erros, "falha geralumdoistres");
    EXPECT_EQ(d.qteErros, 2);
    ASSERT_EQ(d.acessos.size(), 1);
    EXPECT_EQ(d.acessos[0].Cod_ligacao, 7);
    EXPECT_EQ(d.acessos[0].Descricao, "CONTASUL");
}

// Elements nest up to the limit; one level more is refused by both
// readings, however deep the document goes (it used to crash the program).
TEST(DocumentoLink, ElementsNestUpToTheLimitAndDeeperIsRefused)
{
    // RAIZ, ACESSOS, the record and its fourth field are levels 1 to 4.
    auto corpo = [](int niveis) {
        // Four levels are used up by the elements around the text, so a document of 64 levels has
        // 60 inner elements.
        const int dentro = niveis - 4;
        QByteArray d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RAIZ><ARQUIVO><N>1</N><A>2024</A><Q>1</Q>"
                       "<D>10/03/2024</D></ARQUIVO><ACESSOS><X><a>7</a><b>12/03/2024</b><c>11:00</c><d>";
        d += QByteArray("<i>").repeated(dentro) + "CONTA" + QByteArray("</i>").repeated(dentro);
        return d + "</d></X></ACESSOS></RAIZ>";
    };
    const QString fundo = u8("o documento passa de 64 níveis de elementos");
    for (const web::LeituraLink leitura : {web::LeituraLink::Direta, web::LeituraLink::Completa}) {
        const web::DocumentoLink no = web::LeDocumentoLink(corpo(web::kNiveisMaximosLink), false, leitura);
        EXPECT_EQ(no.defeito, "");
        ASSERT_EQ(no.acessos.size(), 1);
        EXPECT_EQ(no.acessos[0].Descricao, "CONTA");
        // One level past the limit tests the boundary. The huge depth tests that the refusal comes
        // without recursing through the whole document.
        for (const int niveis : {web::kNiveisMaximosLink + 1, 200000}) {
            SCOPED_TRACE(niveis);
            const web::DocumentoLink alem = web::LeDocumentoLink(corpo(niveis), false, leitura);
            EXPECT_EQ(alem.defeito, fundo);
            EXPECT_TRUE(alem.acessos.isEmpty());
        }
    }
}

// The declared encoding is checked against the bytes: what disagrees is
// refused and named, never stored garbled.
TEST(DocumentoLink, TheDeclaredEncodingIsCheckedAgainstTheBytes)
{
    // The note is given as raw bytes, so each case can put in bytes that agree with its
    // declaration or contradict it.
    auto corpo = [](const QString &declaracao, const QByteArray &obs) {
        return declaracao.toLatin1() +
               "<RAIZ><ARQUIVO><N>1</N><A>2024</A><Q>1</Q><D>10/03/2024</D></ARQUIVO><SOLICITACOES><S><a>1</a><b>5</b>"
               "<c>1</c><d>0</d><e>10/03/2024</e><f>09:15</f><g>" +
               obs + "</g><h>7</h><i>false</i></S></SOLICITACOES></RAIZ>";
    };
    const QString acao = u8("ação");
    const QString latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const QString utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray emUtf16 =
        utf16.encode(QString::fromUtf8(corpo("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", acao.toUtf8())));
    struct Caso {
        const char *nome;
        QByteArray corpo;
        QString defeito;
    };
    // In the two invalid cases the first byte opens a longer UTF-8 sequence that the next
    // character does not continue. Any bytes can be read as Latin-1, so the case that declares it
    // over UTF-8 can be caught only by noticing that the bytes form UTF-8. One literal is written
    // in two pieces because the letter b would otherwise be read as part of the hexadecimal
    // escape.
    const QList<Caso> casos{
        {"latin-1 as declared", corpo(latin1, acao.toLatin1()), ""},
        {"utf-8 as declared", corpo(utf8, acao.toUtf8()), ""},
        {"utf-16 with its mark", emUtf16, ""},
        {"latin-1 declared over utf-8", corpo(latin1, acao.toUtf8()), u8("o documento declara ISO-8859-1, mas vem em UTF-8")},
        {"invalid utf-8", corpo(utf8, "a\xC3(b"), u8("bytes inválidos para a codificação UTF-8 declarada")},
        {"invalid without a declaration", corpo("", "a\xE7" "b"), u8("bytes inválidos para a codificação UTF-8")},
        {"unknown encoding", corpo("<?xml version=\"1.0\" encoding=\"X-NADA\"?>", "a"),
         u8("codificação \"X-NADA\" desconhecida")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Both readings must accept and refuse the same documents, with the same words.
        for (const web::LeituraLink leitura : {web::LeituraLink::Direta, web::LeituraLink::Completa}) {
            const web::DocumentoLink d = web::LeDocumentoLink(c.corpo, false, leitura);
            EXPECT_EQ(d.defeito, c.defeito);
            if (c.defeito.isEmpty()) {
                ASSERT_EQ(d.solicitacoes.size(), 1);
                EXPECT_EQ(d.solicitacoes[0].Observacao, acao);
                EXPECT_TRUE(web::TextoDocumentoLink(c.corpo).contains(acao));
            } else {
                EXPECT_TRUE(d.solicitacoes.isEmpty());
            }
        }
    }
}

namespace {
// What a reading gives, fields in order, or the reason it was refused.
QString resumo(const QByteArray &corpo, web::LeituraLink leitura)
{
    // A malformed field is reported by an exception. Its message becomes the summary, so the two
    // readings have to agree on the failures as well. The brackets around the texts make a
    // difference in blanks visible.
    try {
        const web::DocumentoLink d = web::LeDocumentoLink(corpo, false, leitura);
        QStringList t{d.vazio ? "vazio" : "doc", d.defeito, d.temArquivo ? "arquivo" : "-",
                      QString::number(d.arquivo.Num_Arquivo), QString::number(d.arquivo.QteRegistros),
                      d.arquivo.DataHoraServ.toString(Qt::ISODate), d.erros, QString::number(d.qteErros)};
        for (const web::SolicitacaoLink &s : d.solicitacoes)
            t << QString::number(s.Cod_ligacao) << QString::number(s.Tipo_requerimento) << s.DataHora.toString(Qt::ISODate)
              << "[" + s.Observacao + "]" << QString::number(s.cod_solicitacao) << (s.upload ? "U" : "-");
        for (const web::AcessoLink &a : d.acessos)
            t << QString::number(a.Cod_ligacao) << "[" + a.Descricao + "]";
        return t.join("|");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}
} // namespace

// The portal's documents are read straight over their text; whatever that
// reading leaves to Qt's XML reader, or reads itself, both give the same.
TEST(DocumentoLink, TheDirectReadingAgreesWithTheXmlReaderOnEveryShape)
{
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Unlike the helper of the same name above, this one takes the bytes unescaped, so that a case
    // can place entities, comments or broken markup inside the field.
    auto sol = [](const QByteArray &obs) {
        return "<S><a>1</a><b>5</b><c>1</c><d>0</d><e>10/03/2024</e><f>09:15</f><g>" + obs +
               "</g><h>7</h><i>false</i></S>";
    };
    auto corpo = [&](const QByteArray &meio) {
        return declaracao + "<RAIZ><ARQUIVO><N>12</N><A>2024</A><Q>1</Q><D>10/03/2024 08:30:00</D></ARQUIVO>" + meio +
               "</RAIZ>";
    };
    auto sols = [&](const QByteArray &obs) { return corpo("<SOLICITACOES>" + sol(obs) + "</SOLICITACOES>"); };
    // Groups of shapes that a reading over the raw text could treat differently from an XML
    // reader: entities, comments, nested elements, character references, CDATA, line ends,
    // attributes, empty elements, prefixes, text after the root, other declarations and encodings,
    // forbidden characters, and records with missing or wrong fields.
    const QByteArray casos[] = {
        sols("PEDIDO 1"),
        sols("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"),
        sols(" &amp; "),
        sols("  <!-- nota -->  x <!-- outra --> y  "),
        sols("\n\t "),
        sols("um<x>dois<y>tres</y></x> quatro"),
        sols(QString::fromUtf8("ação çÇ é \xF0\x9F\x92\xA7").toUtf8()),
        sols("&#233;&#x41;"),
        sols("<![CDATA[<b>]]>"),
        sols("fim ]]> aqui"),
        sols("&naoexiste;"),
        sols("&amp"),
        sols("linha\r\nnova"),
        sols("<!-- a -- b -->"),
        sols("<?pi x?>"),
        corpo("<SOLICITACOES>" + sol("x").replace("<S>", "<S id=\"1\">") + "</SOLICITACOES>"),
        corpo("<SOLICITACOES >" + sol("x").replace("<g>x</g>", "<g/>") + "</SOLICITACOES >"),
        corpo("<!-- entre --><SOLICITACOES/><acessos><X><a>3</a><b>12/03/2024</b><c>11:00</c><d>C</d></X></acessos>"),
        corpo("<SOLICITACOES>" + sol("x") + "</SOLICITACAO>"),
        corpo("<ns:SOLICITACOES xmlns:ns=\"u\">" + sol("x") + "</ns:SOLICITACOES>"),
        corpo("<ERROS><E>falha<x>um</x></E><E>outra</E></ERROS>"),
        sols("x") + "<!-- depois -->\n",
        sols("x") + "<OUTRA/>",
        sols("x") + "lixo",
        "<!-- antes -->\n" + sols("x").mid(declaracao.size()),
        sols("x").replace("encoding=\"UTF-8\"", "encoding='utf-8' standalone='yes'"),
        sols("x").replace("version=\"1.0\"", "version=\"1.1\""),
        QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><RAIZ><SOLICITACOES>").toLatin1() +
            sol("a\xE7\xE3o") + "</SOLICITACOES></RAIZ>",
        "\xEF\xBB\xBF" + sols("x"),
        sols("a\xC3(b"),
        sols("a\x01" "b"),
        corpo("<SOLICITACOES><S><a>1</a></S></SOLICITACOES>"),
        corpo("<SOLICITACOES><S><a>x</a><b>5</b><c>1</c><d>0</d><e>10/03/2024</e><f>09:15</f><g/><h>7</h><i>0</i></S>"
              "</SOLICITACOES>"),
        "",
        "nada",
        "<RAIZ/>",
        "<RAIZ>",
    };
    for (const QByteArray &c : casos) {
        SCOPED_TRACE(c.toStdString());
        // Only agreement is checked, not which answer is right. A new case needs no expected
        // value, but the results themselves are fixed by the other tests.
        EXPECT_EQ(resumo(c, web::LeituraLink::Direta), resumo(c, web::LeituraLink::Completa));
    }
}
