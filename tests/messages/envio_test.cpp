/*
 * Runs the send of the correspondence window from queue to outcome: rows are put in MensagemLog or
 * in the work table TEMPORARIO, cmdEnviar_Click is called, and the states, problems, boxes and
 * support-program calls left behind are compared. SMS travel over real HTTP to a scripted local
 * gateway whose address the fixture writes into the settings, while e-mails and app notifications
 * end in a run of the support program. Gateway answers, box answers and the channel switches have
 * to be set before the click, because the whole run happens inside it. The window's collaborators
 * are installed through static setters, so the fixture takes them out again after each test.
 */
#include "messages/fila_teste.h"

#include "common/controletelas.h"
#include "common/mensagens.h"
#include "messages/envio.h"
#include "messages/frmmonitoracorrespondencia.h"
#include "platform/report/relatorio.h"
#include "platform/db/reserva.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <deque>

using namespace rq;
using namespace rq::mensagens;

namespace {

// A gateway on 127.0.0.1 answering each request with the next scripted
// body ("000 ..." by default) or an HTTP 500 for "HTTP500"; it records the
// numbers and texts it was sent.
class GatewayRoteiro : public QObject {
public:
    // Answers are written from inside the socket's signal handlers, so the gateway works only
    // while an event loop runs in this thread, which the sending code has to provide while it
    // waits for its reply.
    GatewayRoteiro()
    {
        // Port 0 lets the system choose a free port; endereco() reads the chosen one back, so the
        // address is only right once listen() has run.
        servidor_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // drained rather than taking a single socket.
            while (QTcpSocket *s = servidor_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // A request may arrive in pieces, so text is gathered until the blank line
                    // that ends the headers. The buffer is shared by all connections, which holds
                    // as long as requests come one after another.
                    buffer_ += s->readAll();
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    // From a request line such as "GET /sms?to=551199998888 HTTP/1.1", the second
                    // space-separated part is "/sms?to=551199998888"; its query item "to" is the
                    // number recorded.
                    const QString linha = QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n")));
                    buffer_.clear();
                    const QUrlQuery q(QUrl(linha.section(' ', 1, 1)).query());
                    numeros << q.queryItemValue("to");
                    QByteArray corpo = "000 - ok";
                    // Each request uses up one scripted answer; once the script is empty, later
                    // requests get the default success. A test that wants a run to stop therefore
                    // sees a wrongly sent extra row as state 1.
                    if (!respostas.empty()) {
                        corpo = respostas.front();
                        respostas.pop_front();
                    }
                    // The marker picks the status line only; it is also sent as the body of the
                    // 500 answer.
                    const QByteArray status = corpo == "HTTP500" ? "500" : "200";
                    s->write("HTTP/1.1 " + status + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                             QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
                    // Qt closes the socket only after the pending bytes are written, so the answer
                    // is not cut off.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString endereco() const { return QString("http://127.0.0.1:%1/sms").arg(servidor_.serverPort()); }
    std::deque<QByteArray> respostas;
    QStringList numeros;

private:
    QTcpServer servidor_;
    QByteArray buffer_;
};

// The real peers, with the internet check played and, for app
// notifications, the support program's delivery played after it ran.
class CanaisTeste : public CanaisPadrao {
public:
    // A negative quedaApos means the connection never drops. Otherwise that many checks succeed
    // and the rest fail: with 1, the first check compares 0 < 1 and passes, the second compares 1
    // < 1 and fails. Checks are counted only when internet is true and a drop is planned.
    bool conectado() override { return internet && (quedaApos < 0 || verificacoes++ < quedaApos); }
    // The program is run first and its result returned untouched. For operation "6" with
    // entregaApp set, rows waiting in state 4 are then moved to 1, as a successful delivery would
    // do; without it they stay in 4 for the window to deal with.
    int executaSuporte(const QString &operacao, const QString &parametro) override
    {
        const int r = CanaisPadrao::executaSuporte(operacao, parametro);
        if (operacao == "6" && entregaApp)
            rq::estado().Conexao_Contas->exec("UPDATE MensagemLog SET Situacao = 1 WHERE Situacao = 4");
        return r;
    }
    bool internet = true;
    int quedaApos = -1, verificacoes = 0;
    bool entregaApp = false;
};

// Fixture that opens the window over a prepared queue with scripted channels. The public switches
// are copied into the channels by a factory, and listagem receives the text of the unsent listing
// in place of a printout.
class Envio : public rqtest::FilaTeste {
protected:
    void SetUp() override
    {
        FilaTeste::SetUp();
        // Request mode lists only rows whose request exists, so the requests used by the tests are
        // created up front.
        for (int i = 1; i <= 3; ++i)
            requerimento(i);
        const QString s = estado().Sistema_Contas;
        LeGrava_ControleTelas(true, s, kTelaSMSEmail, 1, "S");
        LeGrava_ControleTelas(true, s, kTelaSMSEmail, 9, "S");
        LeGrava_ControleTelas(true, s, kTelaSMSEmail, 3, "conta7");
        LeGrava_ControleTelas(true, s, kTelaSMSEmail, 4, "codigo7");
        // The gateway is a member and already listening when SetUp runs, so its port is known
        // here.
        LeGrava_ControleTelas(true, s, kTelaSMSEmail, 5, gateway.endereco());
        programa(0);
        // The factory reads the fixture's fields at the moment it is called, so a test sets
        // internet, quedaApos and entregaApp before the window asks for its channels. Each object
        // counts its connection checks from zero.
        FrmMonitoraCorrespondencia::defineCanais([this] {
            auto c = std::make_unique<CanaisTeste>();
            c->internet = internet;
            c->quedaApos = quedaApos;
            c->entregaApp = entregaApp;
            return c;
        });
        FrmMonitoraCorrespondencia::defineSaidaListagem([this](rpt::Relatorio &r) { listagem = r.gera().texto(); });
    }
    // The window goes first, while its channels and database are still there. The setters are then
    // emptied because their lambdas capture this fixture, or locals of a test, and would otherwise
    // outlive them.
    void TearDown() override
    {
        delete j.data();
        FrmMonitoraCorrespondencia::defineCanais({});
        FrmMonitoraCorrespondencia::defineSaidaListagem({});
        FrmMonitoraCorrespondencia::defineImpressaoCorrespondencia({});
        FilaTeste::TearDown();
    }
    // Drops the window of an earlier pass, so a loop can call it again. The access and origin
    // fields are set before Carrega, which chooses the mode from them: true gives request mode,
    // false the plain mode that also offers printed letters.
    FrmMonitoraCorrespondencia *abre(bool requerimento = true)
    {
        delete j.data();
        j = new FrmMonitoraCorrespondencia;
        j->vAcessoRequerimento = requerimento;
        j->vOrigem = 2;
        j->Carrega();
        return j;
    }
    GatewayRoteiro gateway;
    bool internet = true, entregaApp = false;
    int quedaApos = -1;
    QString listagem;
    // Becomes null by itself when the window is destroyed, so deleting j.data() twice does no
    // harm.
    QPointer<FrmMonitoraCorrespondencia> j;
};

// State 1 is sent, 0 still queued and 2 refused. Code 200 gives 0 because the gateway has only
// accepted the request. Code 77 is in no list and must fall back to the same state and text as
// 999.
TEST(EnvioStatus, EachGatewayStatusGivesItsStateAndText)
{
    const struct { qint32 status; int estado; const char *texto; } casos[] = {
        {0, 1, "SMS enviado com sucesso"},
        {200, 0, "Requisição aceita pela API."},
        {13, 2, "Celular destinatário está incompleto ou inválido. Verifique...!"},
        {900, 2, "Erro de autenticação. Verifique os campos \"Descrição da conta\" e \"Código da conta\" na "
                 "parametrização do sistema!"},
        {999, 2, "Erro desconhecido. Por favor, contate nosso suporte!"},
        {77, 2, "Erro desconhecido. Por favor, contate nosso suporte!"},
    };
    for (const auto &c : casos) {
        QString t;
        EXPECT_EQ(DefineSituacao(c.status, &t), c.estado) << c.status;
        EXPECT_EQ(t, u8(c.texto)) << c.status;
    }
}

// Answers are paired with rows in sending order, which here is the order of insertion: ok gets
// 000, aceita 200, r13a and r13b 013, r900 the authentication error. The leading zeros matter too,
// since "013" has to be read as status 13.
TEST_F(Envio, StatusesSetStatesProblemsAndTheSummaryListsTheUnsent)
{
    const qint64 ok = mensagem({.num = 1, .cel = "11999998888"});
    const qint64 aceita = mensagem({.num = 2, .cel = "11999998888"});
    const qint64 r13a = mensagem({.num = 3, .cel = "11999998888"});
    const qint64 r13b = mensagem({.num = 1, .cel = "1199998888"});
    const qint64 r900 = mensagem({.num = 2, .cel = "1199998888"});
    gateway.respostas = {"000 - ok", "200 - aceita", "013 - x", "013 - x", "900 - auth"};
    abre();
    // An unsent row of another day at the same time is not listed.
    const qint64 antiga = mensagem({.situacao = 2, .num = 1, .texto = "VELHA"});
    contas().exec("UPDATE MensagemLog SET DataHoraEnvio = ? WHERE ControleLogId = ?",
                  {QDateTime::currentDateTime().addDays(-1), antiga});
    caixa::Roteiro r;
    // Yes to the summary's question is what produces the listing checked below.
    r.responde(caixa::Yes);
    j->cmdEnviar_Click();
    EXPECT_EQ(situacao(ok), 1);
    EXPECT_EQ(situacao(aceita), 0);
    EXPECT_EQ(situacao(r13a), 2);
    EXPECT_EQ(situacao(r13b), 2);
    EXPECT_EQ(situacao(r900), 2);
    EXPECT_TRUE(problemas(aceita).isEmpty());
    const QString t13 = u8("Celular destinatário está incompleto ou inválido. Verifique...!");
    EXPECT_EQ(problemas(r13a), QStringList{t13});
    // Two rows were refused with code 13, yet the problem text is stored once and shared by both.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMLOGPROBL WHERE ProblemaTexto = ?", {t13}).toInt(), 1);
    // A refused row is stamped as well, with the start of the run and not the moment of its own
    // request; the listing can then find the rows of this run by that time.
    EXPECT_EQ(contas().query("SELECT DataHoraEnvio FROM MensagemLog WHERE ControleLogId = ?", {r13a})[0]
                  .dateTime("DataHoraEnvio"),
              j->ultimoEnvio().inicio);
    ASSERT_EQ(r.quantas(), 1);
    // Five rows were tried and one got 000. The four others count as not sent, including the one
    // answered 200, which has no problem recorded and stays queued.
    EXPECT_EQ(r.ultima().texto, u8("Total de mensagens enviadas: 1. Total de mensagens não enviadas: 4.\r\r"
                                   "Deseja imprimir a listagem com as mensagens não enviadas?"));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_TRUE(listagem.contains(t13)) << listagem.toStdString();
    // The listing has an entry per unsent row, so the shared text appears twice although its table
    // holds it once.
    EXPECT_EQ(listagem.count(t13), 2);
    EXPECT_EQ(listagem.count(u8("Erro de autenticação")), 1);
    EXPECT_FALSE(listagem.contains("VELHA"));
    // Numbers as the gateway got them, the country code in front.
    EXPECT_EQ(gateway.numeros, QStringList({"5511999998888", "5511999998888", "5511999998888", "551199998888",
                                            "551199998888"}));
    // The accepted one is shown and sent again.
    ASSERT_EQ(j->modelo().rowCount(), 1);
    EXPECT_EQ(j->modelo().linhas()[0].controleLogId, aceita);
}

// Covers both ways an answer can be unusable: an HTTP error, and a 200 whose body has no status
// number. Either one stops the run without undoing the row already delivered.
TEST_F(Envio, AFailureMidRunKeepsWhatTheGatewayDelivered)
{
    for (const QByteArray &falha : {QByteArray("HTTP500"), QByteArray("ERRO")}) {
        SCOPED_TRACE(falha.toStdString());
        contas().exec("DELETE FROM MensagemLog");
        const qint64 a = mensagem({.num = 1, .cel = "11999998888"});
        const qint64 b = mensagem({.num = 2, .cel = "11999998888"});
        const qint64 c = mensagem({.num = 3, .cel = "11999998888"});
        // Only two answers are scripted. Had the third row been tried, it would have received the
        // default 000 and ended in state 1, so its state 0 proves the run stopped at the second.
        gateway.respostas = {"000", falha};
        abre();
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        j->cmdEnviar_Click();
        EXPECT_TRUE(j->ultimoEnvio().interrompido);
        EXPECT_EQ(situacao(a), 1);
        EXPECT_EQ(situacao(b), 0);
        EXPECT_EQ(situacao(c), 0);
        EXPECT_EQ(j->modelo().rowCount(), 2);
        EXPECT_EQ(r.quantas(), 1);
        // The account code set in SetUp is a credential for the gateway, so the failure box must
        // not show it.
        EXPECT_FALSE(r.ultima().texto.contains("codigo7"));
    }
}

// The run acts on each queued row only while it is still queued as the
// window loaded it: rows sent or deleted by another workstation meanwhile
// are neither sent again nor set back to sent, and the closing message
// counts them.
TEST_F(Envio, RowsSentOrDeletedElsewhereAreLeftOutAndCounted)
{
    const qint64 enviada = mensagem({.num = 1, .cel = "11999998888"});
    const qint64 excluida = mensagem({.num = 2, .cel = "11999998888"});
    // Its ten digits set it apart from the eleven-digit rows, so the gateway's list shows which
    // row went out.
    const qint64 livre = mensagem({.num = 3, .cel = "1199998888"});
    const qint64 emailFora = mensagem({.tipo = 2, .num = 1, .email = "a@b.com"});
    const qint64 emailLivre = mensagem({.tipo = 2, .num = 2, .email = "c@d.com"});
    abre();
    ASSERT_EQ(j->modelo().rowCount(), 5);
    // A fixed past time: if the run stamped a row it should leave alone, the comparison at the end
    // would show it.
    const QDateTime quando(QDate(2024, 2, 2), QTime(7, 0));
    rqtest::SegundaEstacao outra(params);
    // The changes are made after the window has loaded its five rows, so the grid still shows them
    // as queued and marked when the send starts. Only a new look at the database can reveal that
    // they are not.
    outra.contas().exec("UPDATE MensagemLog SET Situacao = 1, DataHoraEnvio = ? WHERE ControleLogId IN (?, ?)",
                        {quando, enviada, emailFora});
    outra.contas().exec("UPDATE MensagemLog SET Situacao = 3 WHERE ControleLogId = ?", {excluida});
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    EXPECT_EQ(gateway.numeros, QStringList{"551199998888"}); // only the row still queued
    EXPECT_EQ(situacao(enviada), 1);
    EXPECT_EQ(situacao(excluida), 3);
    EXPECT_EQ(situacao(livre), 1);
    EXPECT_EQ(situacao(emailFora), 1);
    EXPECT_EQ(situacao(emailLivre), 1);
    for (qint64 id : {enviada, emailFora})
        EXPECT_EQ(contas().query("SELECT DataHoraEnvio FROM MensagemLog WHERE ControleLogId = ?", {id})[0]
                      .dateTime("DataHoraEnvio"),
                  quando);
    // The three are the SMS already sent, the deleted SMS and the e-mail already sent; the two
    // free rows are not counted.
    EXPECT_TRUE(r.textos().join("|").contains(u8("3 mensagens foram deixadas de fora"))) << r.textos().join("|").toStdString();
}

// An SMS another workstation is sending now (its row held) is not sent a
// second time: the run waits for the hold, then leaves the row out.
TEST_F(Envio, AnSMSHeldByAnotherWorkstationIsNotSentTwice)
{
    const qint64 dela = mensagem({.num = 1, .cel = "11999998888"});
    const qint64 livre = mensagem({.num = 2, .cel = "1199998888"});
    abre();
    rqtest::SegundaEstacao outra(params);
    // The hold belongs to the other station's connection and lasts until envioDela is destroyed at
    // the end of the test. The run's wait must therefore end by itself, with the row still in
    // state 0 and free for a later send.
    db::Reserva envioDela(outra.contas());
    ASSERT_TRUE(envioDela.segura("MensagemLog", "ControleLogId = ?", {dela}));
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    EXPECT_EQ(gateway.numeros, QStringList{"551199998888"});
    EXPECT_EQ(situacao(dela), 0);
    EXPECT_EQ(situacao(livre), 1);
    EXPECT_TRUE(r.textos().join("|").contains(u8("1 mensagem foi deixada de fora"))) << r.textos().join("|").toStdString();
}

TEST_F(Envio, RecipientsAndNumberFormats)
{
    // Type 2 asks for both recipients. Here only one of the two numbers is filled in, so a single
    // request goes out and the row still counts as sent; doisVazios has neither and stays queued.
    // The gateway thus sees two numbers for three rows.
    const qint64 umVazio = mensagem({.num = 1, .cel = "11999998888", .tipoDest = 2});
    const qint64 doisVazios = mensagem({.num = 2, .cel = "", .tipoLig = 1, .tipoDest = 2});
    const qint64 soDono = mensagem({.num = 3, .cel = "1199998888", .tipoLig = 1, .tipoDest = 1});
    abre();
    j->cmdEnviar_Click();
    EXPECT_EQ(gateway.numeros, QStringList({"5511999998888", "551199998888"}));
    EXPECT_EQ(situacao(umVazio), 1);
    EXPECT_EQ(situacao(soDono), 1);
    // "() -" is no number: with both recipients nothing is sent.
    EXPECT_EQ(situacao(doisVazios), 0);
}

TEST_F(Envio, EmailsAreRecordedAuditedAndHandedToTheSupportProgramWithoutThePassword)
{
    const qint64 com = mensagem({.tipo = 2, .num = 1, .email = "a@b.com", .assunto = "ASSUNTO"});
    const qint64 sem = mensagem({.tipo = 2, .num = 2, .email = ""});
    contas().exec("DELETE FROM ControleImpressao");
    // The logo stored under id 1 must reach ImageEmail.JPG byte for byte, where the support
    // program can pick it up.
    contas().exec("INSERT INTO ControleImpressao (cod_controleImpressao, cabec_logotipo) VALUES (1, ?)",
                  {QByteArray("\xff\xd8LOGO")});
    abre();
    caixa::Roteiro r;
    r.responde(caixa::No); // the summary: the address-less one is not sent
    j->cmdEnviar_Click();
    EXPECT_EQ(situacao(com), 1);
    // A missing address is found before anything is handed over: the row goes to state 2 with its
    // own problem text, like an SMS the gateway refuses.
    EXPECT_EQ(situacao(sem), 2);
    EXPECT_EQ(problemas(sem), QStringList{ProblemaSemEmail()});
    EXPECT_EQ(j->vAssunto, "ASSUNTO");
    QFile logo(pasta.filePath("ImageEmail.JPG"));
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), QByteArray("\xff\xd8LOGO"));
    EXPECT_EQ(j->Parametros, "MensagemLog_");
    const QStringList c = chamadas();
    ASSERT_EQ(c.size(), 1);
    // Of the eleven bracketed arguments, the tenth is the operation, 5 for e-mail, and the last is
    // Parametros. The password appears only after env=, that is, in the environment and not on the
    // command line.
    EXPECT_EQ(c[0], "[servidor][1][usuario][][][CONTAS][REQUERIM][1433][" + estado().Identificador_Operador +
                        "][5][MensagemLog_] env=s3gredo-Fila");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 507").toInt(), 1);
    // The handed-over e-mail is in state 1, yet the sent total in the summary is 0: it does not
    // include e-mails passed to the support program.
    EXPECT_EQ(r.textos().filter("Total de mensagens enviadas: 0").size(), 1);
    EXPECT_FALSE(r.textos().join(' ').contains("s3gredo"));
}

TEST_F(Envio, ASupportProgramThatCannotRunPutsTheEmailsBackInTheQueue)
{
    // With the executable gone the program cannot start. The e-mail must end in state 0 so the
    // next run takes it again, and the failure box must be the only one, with no summary after it.
    QFile::remove(pasta.filePath("ProgSuporteVandrel/progSuporteVandrel"));
    const qint64 com = mensagem({.tipo = 2, .num = 1, .email = "a@b.com"});
    abre();
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    EXPECT_EQ(situacao(com), 0);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.contains(u8("não pôde ser executado"))) << r.ultima().texto.toStdString();
}

// Sending an app notification writes a new log row with request number 0, which waits in state 4
// for the support program. What that program leaves behind decides the result: still 4 goes back
// to 0, while 1 brings the success box.
TEST_F(Envio, AppNotificationsLeftInState4GoBackToTheQueue)
{
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_LINK", 4, "LINK");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_APP", 2, "U");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_APP", 3, "K");
    for (bool entrega : {false, true}) {
        SCOPED_TRACE(entrega);
        entregaApp = entrega;
        contas().exec("DELETE FROM MensagemLog");
        // Removes the record of calls, so chamadas() returns those of this pass only.
        QFile::remove(pasta.filePath("chamadas.txt"));
        mensagem({.tipo = 3, .num = 1, .ligacao = 42});
        abre();
        j->OptApp->click();
        // A load counts app rows as marked without marking them. Clearing and setting the box
        // again really marks them; otherwise there would be nothing to send.
        j->ChkSelecionarTudo->setChecked(false);
        j->ChkSelecionarTudo->setChecked(true);
        caixa::Roteiro r;
        j->cmdEnviar_Click();
        EXPECT_EQ(j->Parametros, "LINK+U+K+ +OBRA VIVA");
        EXPECT_EQ(chamadas(), QStringList{"[servidor][1][usuario][][][CONTAS][REQUERIM][1433][" +
                                          estado().Identificador_Operador +
                                          "][6][LINK+U+K+ +OBRA VIVA] env=s3gredo-Fila"});
        // Request number 0 tells the new row from the queued one, which belongs to request 1; the
        // connection number 42 must be carried over.
        const db::Rows novas = contas().query("SELECT Situacao, Cod_ligacao FROM MensagemLog WHERE TipoMensagem = 3 "
                                              "AND num_requerimento = 0");
        ASSERT_EQ(novas.size(), 1);
        EXPECT_EQ(novas[0].integer("Cod_ligacao"), 42);
        EXPECT_EQ(novas[0].integer("Situacao"), entrega ? 1 : 0);
        EXPECT_EQ(r.textos(), entrega ? QStringList{u8("Notificação enviada com sucesso!")} : QStringList{});
    }
    // With items 4 and 5 filled, item 5 takes the third place, item 4 the last, and items 2 and 3
    // no longer appear. A part without a value is a single space, so the text keeps its five
    // parts.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_APP", 4, "ZELTRA");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE_APP", 5, "Z5");
    EXPECT_EQ(ParametrosApp(), "LINK+ +Z5+ +ZELTRA");
}

TEST_F(Envio, LosingTheInternetStopsTheRunKeepingWhatWasSent)
{
    const qint64 a = mensagem({.num = 1, .cel = "11999998888"});
    const qint64 b = mensagem({.num = 2, .cel = "11999998888"});
    // One check passes and the next fails, so the first SMS goes out and the second is stopped
    // before its request. The connection is thus checked again for each SMS and not just once per
    // run.
    quedaApos = 1;
    abre();
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    EXPECT_TRUE(j->ultimoEnvio().semInternet);
    EXPECT_EQ(situacao(a), 1);
    EXPECT_EQ(situacao(b), 0);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Atenção!!!\rNão é possível continuar o envio")));
    EXPECT_TRUE(chamadas().isEmpty());
    EXPECT_EQ(j->modelo().rowCount(), 1);
}

TEST_F(Envio, WorkTableRowsBecomeLogRowsAndLeaveTheTable)
{
    usuario(10, "ANA", "11999998888", "ana@x.com");
    contas().exec("INSERT INTO tbTempOrdemCorte (Cod_lig) VALUES (10)");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 15, "Corte amanha");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 17, "Corte amanha email");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 18, "AVISO");
    // The window is not opened through abre(): PreencheComunicadoCorte fills the work table and
    // loads the grid itself.
    j = new FrmMonitoraCorrespondencia;
    ASSERT_TRUE(j->PreencheComunicadoCorte(true, true));
    ASSERT_EQ(j->marcadas(), 2);
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 0);
    const db::Rows log = contas().query("SELECT L.TipoMensagem, L.Situacao, L.Cod_ligacao, L.Celular, L.Email, "
                                        "C.ConteudoMsg, C.Assunto FROM MensagemLog L INNER JOIN MENSAGEMCONTEUDO C "
                                        "ON C.MensagemConteudoId = L.MensagemConteudoId ORDER BY L.TipoMensagem");
    ASSERT_EQ(log.size(), 2);
    // The SMS text is put in capitals on its way into the work table, while the e-mail text keeps
    // its case.
    EXPECT_EQ(log[0].text("ConteudoMsg"), "CORTE AMANHA");
    EXPECT_EQ(log[0].text("Celular"), "11999998888");
    EXPECT_EQ(log[0].integer("Situacao"), 1);
    EXPECT_EQ(log[1].text("ConteudoMsg"), "Corte amanha email");
    EXPECT_EQ(log[1].text("Assunto"), "AVISO");
    EXPECT_EQ(log[1].text("Email"), "ana@x.com");
    EXPECT_EQ(log[1].integer("Cod_ligacao"), 10);
    // The SMS went to the gateway, so only the e-mail accounts for a call to the support program.
    EXPECT_EQ(chamadas().size(), 1);
}

// A cut-notice run that stops early (the gateway fails, the internet goes)
// gives its lock up before the list comes back: the grid shows the notices
// not sent, and no box says the workstation's own lock holds them.
TEST_F(Envio, ACutNoticeRunThatStopsEarlyListsTheNoticesNotSent)
{
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 15, "Corte amanha");
    for (int i = 0; i < 2; ++i) {
        const bool semInternet = i == 1;
        SCOPED_TRACE(semInternet ? "internet down" : "gateway failure");
        contas().exec("DELETE FROM tbTempOrdemCorte");
        contas().exec("DELETE FROM TEMPORARIO");
        for (int lig = 10; lig <= 12; ++lig) {
            // The first pass uses connections 10 to 12 and the second 20 to 22, since the users of
            // the first pass are not removed between them.
            usuario(lig + 10 * i, "ANA", "11999998888", "");
            contas().exec("INSERT INTO tbTempOrdemCorte (Cod_lig) VALUES (?)", {lig + 10 * i});
        }
        // In the first pass the second notice meets the HTTP error. In the second pass the
        // connection check fails before that request, so the HTTP500 answer is left unused.
        gateway.respostas = {"000", "HTTP500"};
        quedaApos = semInternet ? 1 : -1;
        delete j.data();
        j = new FrmMonitoraCorrespondencia;
        ASSERT_TRUE(j->PreencheComunicadoCorte(true, false));
        ASSERT_EQ(j->modelo().rowCount(), 3);
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        j->cmdEnviar_Click();
        EXPECT_TRUE(semInternet ? j->ultimoEnvio().semInternet : j->ultimoEnvio().interrompido);
        // One of three notices was delivered and left the table; two remain in it and in the grid.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 2);
        EXPECT_EQ(j->modelo().rowCount(), 2);
        EXPECT_TRUE(r.textos().filter("bloqueado").isEmpty()) << r.textos().join("\n").toStdString();
    }
}

// A cut-notice e-mail whose address the log cannot hold whole is not
// recorded as sent to the address cut short: the row stays and is named.
TEST_F(Envio, ACutNoticeEmailTooLongForTheLogIsKeptAndNamed)
{
    // Sixty letters plus "@x.com" make 66 characters, more than the log's e-mail column holds.
    const QString longo = QString(60, QChar('a')) + "@x.com";
    usuario(10, "ANA", "", longo);
    usuario(11, "BIA", "", "bia@x.com");
    contas().exec("INSERT INTO tbTempOrdemCorte (Cod_lig) VALUES (10), (11)");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 17, "Corte amanha email");
    j = new FrmMonitoraCorrespondencia;
    ASSERT_TRUE(j->PreencheComunicadoCorte(false, true));
    ASSERT_EQ(j->marcadas(), 2);
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    const db::Rows log = contas().query("SELECT Email, Situacao FROM MensagemLog ORDER BY ControleLogId");
    // The notice for the other user still goes out: one address that does not fit must not stop
    // the rest of the run.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].text("Email"), "bia@x.com");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 1);
    EXPECT_EQ(j->modelo().rowCount(), 1);
    ASSERT_EQ(r.textos().filter(longo).size(), 1) << r.textos().join("\n").toStdString();
    // The box also gives the connection number, padded to five digits, so the clerk can find the
    // user to correct.
    EXPECT_TRUE(r.textos().filter(longo).front().contains("00010"));
    // Nor does the log take it cut from any other caller.
    EXPECT_THROW(Preenche_MensagemLOG(contas(), 2, 10, {}, 1, longo, 0, 0, 0, "202402", QDateTime::currentDateTime()),
                 db::Error);
}

TEST_F(Envio, PrintedWorkTableRowsNeedTheCallersPrinting)
{
    contas().exec("INSERT INTO TEMPORARIO (Indice, valor06, campo03, valor25, valor11, valor14, Memo01) "
                  "VALUES ('0000000001', 77, 'OUTRO', 0, 1, 0, 'CARTA')");
    // Printed letters are offered only outside request mode.
    abre(false);
    j->OptImpressa->click();
    ASSERT_EQ(j->modelo().rowCount(), 1);
    caixa::Roteiro r;
    j->cmdEnviar_Click();
    // With no printing callback installed the send stops before touching any data: the letter
    // stays in the work table and nothing is logged.
    EXPECT_EQ(r.textos(), QStringList{"Processo interrompido...!"});
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog").toInt(), 0);
    QStringList impressas;
    // The callback gets the keys (Indice) of the letters to print, and its true lets the run log
    // them and remove them from the table. It refers to a local list, so it must not be called
    // after this test; TearDown removes it.
    FrmMonitoraCorrespondencia::defineImpressaoCorrespondencia([&](const QStringList &k) {
        impressas = k;
        return true;
    });
    j->cmdEnviar_Click();
    EXPECT_EQ(impressas, QStringList{"0000000001"});
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 0);
    const db::Rows log = contas().query("SELECT Situacao, TipoDestinatario FROM MensagemLog");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].integer("Situacao"), 1);
    EXPECT_EQ(log[0].integer("TipoDestinatario"), 10);
}

} // namespace

// A text without a subject (SMS, app, printed) is stored once, its subject
// empty; a log row without number, address or month holds empty texts.
TEST_F(Envio, ATextWithoutSubjectIsFoundAgainAndALogRowHoldsEmptyTexts)
{
    const qint64 texto = Preenche_MensagemConteudo(contas(), "CORTE AMANHA", {});
    // Getting the same id back shows that the stored text was found although its subject was
    // passed as a null string. In SQL a comparison with NULL is never true, so a NULL subject
    // would be missed and the text stored again.
    EXPECT_EQ(Preenche_MensagemConteudo(contas(), "CORTE AMANHA", {}), texto);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(), 1);
    const qint64 id = Preenche_MensagemLOG(contas(), 0, 77, {}, 1, {}, 0, 10, texto, {}, QDateTime::currentDateTime());
    const db::Rows r = contas().query("SELECT Celular, Email, Data_proc FROM MensagemLog WHERE ControleLogId = ?", {id});
    ASSERT_EQ(r.size(), 1);
    for (int i = 0; i < 3; ++i) {
        // NULL and the empty string are checked apart, because both can read as an empty text.
        EXPECT_FALSE(r[0].at(i).isNull()) << i;
        EXPECT_EQ(r[0].textAt(i), "") << i;
    }
}

// Two runs storing one text and one problem at once (SMS sent by two
// workstations): the second waits for the first's transaction and finds its
// rows, on PostgreSQL too, where it would otherwise read before the first
// committed and store them again.
TEST_F(Envio, TwoWorkstationsStoringOneTextAndOneProblemKeepOneRowOfEach)
{
    // The problem has to be attached to a log row, so one is created and committed before the two
    // runs compete.
    const qint64 log = Preenche_MensagemLOG(contas(), 1, 77, "119", 2, {}, 0, 0, 0, {}, QDateTime::currentDateTime());
    // The connection is looked up when the lambda runs and not captured, so each station works on
    // its own. Both stores share one transaction, and whatever the first run holds is kept until
    // its commit.
    auto grava = [log] {
        db::Connection &c = *estado().Conexao_Contas;
        db::Transaction t(c);
        Preenche_MensagemConteudo(c, "CORTE AMANHA", {});
        Preenche_MensagemLog_PROBL(c, log, "NUMERO INVALIDO");
        t.commit();
    };
    // Each pass stops the first run at a different insert, so the text and the problem are both
    // tried as the point where the second run arrives.
    for (const char *antes : {"INSERT INTO MENSAGEMCONTEUDO", "INSERT INTO MENSAGEMLOGPROBL"}) {
        // Links are removed before the problems they refer to. The log row stays, as both runs
        // attach their problem to it.
        contas().exec("DELETE FROM MENSAGEMLOG_CTRL_PROBL");
        contas().exec("DELETE FROM MENSAGEMLOGPROBL");
        contas().exec("DELETE FROM MENSAGEMCONTEUDO");
        rqtest::SegundaEstacao b(params);
        const rqtest::Intercalado r = rqtest::intercala(b, antes, grava, grava);
        // Without a stop at the chosen statement the two runs would not have overlapped, and the
        // counts below would prove nothing.
        EXPECT_TRUE(r.parou) << antes;
        EXPECT_TRUE(r.bEsperou) << antes;
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(), 1) << antes;
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMLOGPROBL").toInt(), 1) << antes;
        // Both runs attach the same problem to the same log row, so even the link must exist only
        // once.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MENSAGEMLOG_CTRL_PROBL").toInt(), 1) << antes;
    }
}
