/*
 * Tests the queueing of SMS and e-mail notices, the check of an e-mail address and the sending of
 * an SMS over HTTP. The database tests share a fixture holding one request type, one request and
 * two templates. Gera_MensagemSMSEmail or Grava_MensagemEnvio then writes a queue row in
 * MensagemLog that points to its text in MENSAGEMCONTEUDO, and fila() reads both together. Message
 * boxes are scripted, and one left recorded at the end fails the test. The sending tests need no
 * database, only a small server in the same process.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/mensagens.h"
#include "schema/esquema.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace rq;

namespace {

// Its 25 characters are the base of the numbers in the size limit test, so another text would
// shift them.
const QString kSMS3 = "SEU PEDIDO FOI REGISTRADO";

// Each test starts with request 1234 of type 10 and templates for the requested event only; other
// events need modelo() first.
class Mensagens : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        roteiro = std::make_unique<caixa::Roteiro>();
        // Answers lined up for boxes that no test expects; TearDown then reports those boxes with
        // their texts.
        for (int i = 0; i < 5; ++i)
            roteiro->responde(caixa::Cancel);
        // The description ends in blanks on purpose: the expected texts end right after the last
        // word.
        req().exec("INSERT INTO Tipo_Requerimento (cod_requerimento, descricao, tipo) VALUES (10, ?, 1)",
                   {QString::fromUtf8("LIGAÇÃO DE ÁGUA  ")});
        requerimento(1234, "202402", "11999998888", "cliente@exemplo.com.br");
        modelo(10, CanalSMS, EventoRequerimentoSolicitado, " " + kSMS3 + " ");
        modelo(10, CanalEmail, EventoRequerimentoSolicitado, "Prezado cliente,");
    }
    // Check digit 7, type 10 and the date are fixed, and the expected texts rely on them. Number
    // 1234 with reference 202402 is printed as 001234.022024-7: six digits, then month before
    // year, then the check digit.
    void requerimento(int num, const QString &ref, const QString &cel, const QString &email)
    {
        req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, EmailRequerente, telefone_celular_requerente, data_requerimento) "
                   "VALUES (?, ?, 7, 10, ?, ?, ?)",
                   {num, ref, email, cel, QDateTime(QDate(2024, 2, 5), QTime(14, 30, 0))});
    }
    // Templates are found by type, channel and event together; leaving one of the combinations out
    // is how tests get an event without a message.
    void modelo(int tipoReq, int canal, int evento, const QString &texto)
    {
        req().exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES (?, ?, ?, ?)",
                   {tipoReq, canal, evento, texto});
    }
    // The limit is a stored setting, not an argument, so set it before the notice is raised. It is
    // text because an empty value is one of the cases.
    void limiteSMS(const QString &v) { LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 7, v); }
    // Queue rows with their texts, oldest first.
    db::Rows fila()
    {
        // The order by ControleLogId is what lets tests rely on f[0] being the first message
        // queued. A queue row without its text would drop out of the join and show up as a wrong
        // count.
        return contas().query("SELECT L.*, C.Assunto, C.ConteudoMsg FROM MensagemLog L INNER JOIN MENSAGEMCONTEUDO C "
                              "ON C.MensagemConteudoId = L.MensagemConteudoId ORDER BY L.ControleLogId");
    }
    // GoogleTest calls this even when SetUp failed, so roteiro may be null. A test that expects a
    // box must call limpa() after checking it. The script goes before the base class tears down,
    // the reverse of SetUp.
    void TearDown() override
    {
        // No box is expected unless a test names it.
        if (roteiro) {
            EXPECT_EQ(roteiro->quantas(), 0) << roteiro->textos().join(" | ").toStdString();
        }
        roteiro.reset();
        BancoTeste::TearDown();
    }
    std::unique_ptr<caixa::Roteiro> roteiro;
    // Counts texts, not messages: several queue rows may point to one text.
    int conteudos() { return contas().scalar("SELECT COUNT(*) FROM MENSAGEMCONTEUDO").toInt(); }
};

TEST_F(Mensagens, RegisteredRequestQueuesSmsAndEmailWithTheirDetails)
{
    // The complete SMS is 104 characters long, so a limit of 160 cuts nothing.
    limiteSMS("160");
    // The reference carries a trailing blank here and must be stored without it. The last two
    // arguments switch SMS and e-mail on, in that order.
    Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 10, 1234, "202402 ", true, true);
    const db::Rows f = fila();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].integer("TipoMensagem"), 1);
    EXPECT_EQ(f[0].text("Celular"), "11999998888");
    EXPECT_EQ(f[0].text("Email"), "");
    EXPECT_EQ(f[0].text("Assunto"), "");
    // The template's outer blanks are gone and one blank joins it to the details. The missing
    // blank before "DT." belongs to the expected text.
    EXPECT_EQ(f[0].text("ConteudoMsg"),
              QString::fromUtf8("SEU PEDIDO FOI REGISTRADO REQ.: 001234.022024-7DT.SOLICITACAO: 05/02/2024 14:30:00 "
                                "SERV: LIGAÇÃO DE ÁGUA"));
    EXPECT_EQ(f[1].integer("TipoMensagem"), 2);
    EXPECT_EQ(f[1].text("Celular"), "");
    EXPECT_EQ(f[1].text("Email"), "cliente@exemplo.com.br");
    EXPECT_EQ(f[1].text("Assunto"), "REQUERIMENTO SOLICITADO");
    // The stored text is in capitals throughout, the template's small letters included. The e-mail
    // puts each detail on a line of its own with tags, where the SMS runs them together.
    EXPECT_EQ(f[1].text("ConteudoMsg"),
              QString::fromUtf8("PREZADO CLIENTE,\r<BR><BR>REQUERIMENTO: 001234.022024-7<BR>DATA DE SOLICITACAO: "
                                "05/02/2024 14:30:00<BR>SERVIÇO: LIGAÇÃO DE ÁGUA"));
    for (const db::Row &r : f) {
        EXPECT_EQ(r.integer("Num_requerimento"), 1234);
        EXPECT_EQ(r.text("Data_ref_requerimento"), "202402");
        EXPECT_EQ(r.integer("Situacao"), 0);
        EXPECT_EQ(r.integer("Cod_ligacao"), 0);
        EXPECT_EQ(r.text("Data_proc"), "");
        // The time is taken during the call, so up to a minute of difference either way is
        // accepted.
        EXPECT_LE(qAbs(r.dateTime("DataHoraEnvio").secsTo(QDateTime::currentDateTime())), 60);
    }
}

TEST_F(Mensagens, SmsDetailsAreCutToTheSizeLimit)
{
    // limit, template length 25: the details keep (limit - 25) characters.
    const struct { QString limite; QString esperado; } casos[] = {
        {"", kSMS3},                               // unset: template and a blank, trimmed on queueing
        {"0", kSMS3},
        {"25", kSMS3},                             // not below the limit: no details
        {"40", kSMS3 + " REQ.: 002004.02"},       // 15 characters of details
    };
    // Each case has its own request, 2001 to 2004, so the query by number finds that case's row
    // alone. With limit 40 the details keep 40 - 25 = 15 characters, "REQ.: 002004.02"; the
    // joining blank is not counted among them.
    int num = 2000;
    for (const auto &c : casos) {
        requerimento(++num, "202402", "11999998888", "");
        limiteSMS(c.limite);
        Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 5, 10, num, "202402", true, false);
        const db::Rows f = contas().query("SELECT C.ConteudoMsg FROM MensagemLog L INNER JOIN MENSAGEMCONTEUDO C ON "
                                          "C.MensagemConteudoId = L.MensagemConteudoId WHERE L.Num_requerimento = ?",
                                          {num});
        ASSERT_EQ(f.size(), 1) << c.limite.toStdString();
        EXPECT_EQ(f[0].text("ConteudoMsg"), c.esperado) << c.limite.toStdString();
    }
}

TEST_F(Mensagens, WorkOrderEventsUseTheOrderOrTheBareTemplate)
{
    // Longer than any SMS in this test, so the details appear in full.
    limiteSMS("300");
    modelo(10, CanalSMS, EventoOSBaixada, "OS CONCLUIDA");
    modelo(10, CanalEmail, EventoOSEmitida, "Ordem emitida");
    // Without a work order of tipo 0: the bare template.
    Gera_MensagemSMSEmail(EventoOSBaixada, 77, 10, 1234, "202402", true, true);
    // Both channels are asked for, but this event has only an SMS template, so one row is queued.
    ASSERT_EQ(fila().size(), 1);
    EXPECT_EQ(fila()[0].text("ConteudoMsg"), "OS CONCLUIDA");
    EXPECT_EQ(fila()[0].integer("Cod_ligacao"), 77);

    req().exec("INSERT INTO OS (num_os, ano_os, dv_os, Data_OS_emissao, Data_Os_Termino, num_requerimento, "
               "data_ref_requerimento, tipo) VALUES (55, 2024, 3, ?, ?, 1234, '202402', 0)",
               {QDateTime(QDate(2024, 2, 6), QTime(0, 0)), QDateTime(QDate(2024, 2, 7), QTime(10, 15, 0))});
    requerimento(1235, "202402", "11911112222", "outro@exemplo.com");
    // Order 56 has no end date yet, which gives the notice a null date to print.
    req().exec("INSERT INTO OS (num_os, ano_os, dv_os, Data_OS_emissao, Data_Os_Termino, num_requerimento, "
               "data_ref_requerimento, tipo) VALUES (56, 2024, 1, ?, NULL, 1235, '202402', 0)",
               {QDateTime(QDate(2024, 2, 6), QTime(0, 0))});
    Gera_MensagemSMSEmail(EventoOSBaixada, 77, 10, 1235, "202402", true, false);
    Gera_MensagemSMSEmail(EventoOSEmitida, 77, 10, 1235, "202402", false, true);
    const db::Rows f = fila();
    ASSERT_EQ(f.size(), 3);
    // The null end date prints as nothing, which leaves two blanks after "DT.EXECUCAO:".
    EXPECT_EQ(f[1].text("ConteudoMsg"),
              QString::fromUtf8("OS CONCLUIDA OS:000056/2024-1REQ.: 001235.022024-7DT.EXECUCAO:  SERV: LIGAÇÃO DE ÁGUA"));
    // The issue date is printed without a time, unlike the request date in the registration
    // notice.
    EXPECT_EQ(f[2].text("ConteudoMsg"),
              QString::fromUtf8("ORDEM EMITIDA\r<BR><BR>OS: 000056/2024-1<BR>REQUERIMENTO: 001235.022024-7<BR>DATA DE "
                                "EMISSÃO: 06/02/2024<BR>SERVIÇO: LIGAÇÃO DE ÁGUA"));
    EXPECT_EQ(f[2].text("Assunto"), "OS EMITIDA");
}

TEST_F(Mensagens, MissingRequestOrTemplateQueuesNothing)
{
    // Three ways to find nothing: an unknown request, an event without a template, and a type
    // without one although the request exists.
    Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 10, 9999, "202402", true, true);
    Gera_MensagemSMSEmail(EventoRequerimentoPago, 0, 10, 1234, "202402", true, true);
    Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 11, 1234, "202402", true, true);
    EXPECT_EQ(fila().size(), 0);
}

TEST_F(Mensagens, SameEventTwiceQueuesOnceButEveryCustomerIsTold)
{
    Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 10, 1234, "202402", true, false);
    // Equal in every argument to the call before, so it must add no row.
    Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 10, 1234, "202402", true, false);
    EXPECT_EQ(fila().size(), 1);
    // Without details every request of the type gets the same text: each
    // customer still gets the message.
    requerimento(1300, "202402", "11900001111", "");
    Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 10, 1300, "202402", true, false);
    const db::Rows f = fila();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1].text("Celular"), "11900001111");
    // Two queue rows share one text: a repeated message is recognised by more than its text, while
    // the text itself is stored once.
    EXPECT_EQ(f[0].integer("MensagemConteudoId"), f[1].integer("MensagemConteudoId"));
    EXPECT_EQ(conteudos(), 1);
}

TEST_F(Mensagens, NoticeInsideTheCallersTransactionFollowsIt)
{
    // The save that raises the event may hold either database: the notice
    // sees its new request and commits or rolls back with it.
    int num = 3000;
    // The four rounds are 3001 and 3002 on the request database, then 3003 and 3004 on contas; the
    // odd one of each pair commits.
    for (db::Connection *c : {&req(), &contas()}) {
        for (const bool confirma : {true, false}) {
            ++num;
            // Without commit() the transaction is rolled back when it leaves scope at the end of
            // the round.
            db::Transaction t(*c);
            // The table name is qualified with the request database, so the insert also works
            // through the contas connection.
            c->exec("INSERT INTO " + c->tableName(req().ownDb(), "Requerimento") +
                        " (num_requerimento, data_ref_requerimento, dv_requerimento, tipo_requerimento, "
                        "EmailRequerente, telefone_celular_requerente) VALUES (?, '202402', 1, 10, 'a@b.com', '119')",
                    {num});
            Gera_MensagemSMSEmail(EventoRequerimentoSolicitado, 0, 10, num, "202402", true, true);
            if (confirma)
                t.commit();
        }
    }
    // An odd number has its SMS and its e-mail, two rows; an even one must leave none, on
    // whichever connection the transaction was opened.
    for (int n = 3001; n <= 3004; ++n)
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM MensagemLog WHERE Num_requerimento = ?", {n}).toInt(),
                  n % 2 ? 2 : 0)
            << n;
}

TEST_F(Mensagens, ContentRowsPerTextAndSubject)
{
    Grava_MensagemEnvio(CanalEmail, EventoRequerimentoPago, 1, 10, 1, "202401", "texto igual", "", "a@b.com", false);
    // The last argument turns the subject into the cancellation one. The same text under another
    // subject is a separate content row.
    Grava_MensagemEnvio(CanalEmail, EventoRequerimentoPago, 1, 10, 1, "202401", "texto igual", "", "a@b.com", true);
    Grava_MensagemEnvio(CanalSMS, EventoRequerimentoPago, 1, 10, 2, "202401", "sms igual", "119", "", false);
    // After trimming and capitals this equals the SMS before it. An SMS has no subject, so the
    // different event does not split them.
    Grava_MensagemEnvio(CanalSMS, EventoOSEmitida, 1, 10, 3, "202401", "SMS IGUAL ", "119", "", false);
    // Two e-mail rows, one for each subject, and one shared SMS row, against four messages in the
    // queue.
    EXPECT_EQ(conteudos(), 3);
    const db::Rows f = fila();
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0].text("Assunto"), "REQUERIMENTO PAGO");
    EXPECT_EQ(f[1].text("Assunto"), "CANCELAMENTO DE REQUERIMENTO");
    EXPECT_EQ(f[2].integer("MensagemConteudoId"), f[3].integer("MensagemConteudoId"));
}

// Two workstations queueing one message at once: the second waits for the
// first's transaction, then finds its text and its queue row.
TEST_F(Mensagens, TwoWorkstationsQueueingOneMessageStoreOneTextAndOneQueueRow)
{
    // A second workstation on the same test database, given the same parameters.
    rqtest::SegundaEstacao b(params);
    bool gravouA = false, gravouB = false;
    auto grava = [](bool &gravou) {
        gravou = Grava_MensagemEnvio(CanalSMS, EventoRequerimentoPago, 1, 10, 1, "202401", "texto unico", "119", "",
                                     false);
    };
    // The pattern picks the insert of the text as the point where the two runs are interleaved;
    // \S* lets a database prefix stand before the table name.
    const rqtest::Intercalado r = rqtest::intercala(b, "INSERT INTO \\S*MENSAGEMCONTEUDO", [&] { grava(gravouA); },
                                                    [&] { grava(gravouB); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    // Both calls report success, also the one that found its message already queued.
    EXPECT_TRUE(gravouA && gravouB);
    EXPECT_EQ(conteudos(), 1);
    EXPECT_EQ(fila().size(), 1);
}

TEST_F(Mensagens, WildCardsInATextMatchOnlyThemselves)
{
    Grava_MensagemEnvio(CanalSMS, 3, 1, 10, 1, "202401", "DESCONTO DE 10X", "119", "", false);
    // Used as a LIKE pattern, "10%" would match the stored "10X", and the underscores of the next
    // text would match its blanks. Either would reuse the wrong content row, so three rows are
    // expected.
    Grava_MensagemEnvio(CanalSMS, 3, 1, 10, 1, "202401", "DESCONTO DE 10%", "119", "", false);
    Grava_MensagemEnvio(CanalSMS, 3, 1, 10, 1, "202401", "DESCONTO_DE_10X", "119", "", false);
    EXPECT_EQ(conteudos(), 3);
    EXPECT_EQ(fila().size(), 3);
}

// The look-up goes by the beginning its index keeps, then by the whole text:
// a long template followed by each request's details is one row per request.
TEST_F(Mensagens, LongTextsAgreeingInTheirIndexedBeginningKeepOneRowEach)
{
    // Seventeen characters repeated 20 times make 340.
    const QString modelo = QString("PREZADO CLIENTE, ").repeated(20);
    // If the indexed beginning grew past the template, the texts would differ within it and the
    // test would no longer cover the second comparison.
    ASSERT_GT(modelo.size(), schema::kPrefixoConteudoMsg);
    Grava_MensagemEnvio(CanalEmail, EventoRequerimentoPago, 1, 10, 1, "202401", modelo + "REQ 1", "", "a@b.com", false);
    Grava_MensagemEnvio(CanalEmail, EventoRequerimentoPago, 1, 10, 2, "202401", modelo + "REQ 2", "", "a@b.com", false);
    // Same text as the first message but for another request: a new queue row on the first content
    // row.
    Grava_MensagemEnvio(CanalEmail, EventoRequerimentoPago, 1, 10, 3, "202401", modelo + "REQ 1", "", "c@d.com", false);
    // The bare template is the beginning of the other texts and must still get a row of its own.
    Grava_MensagemEnvio(CanalEmail, EventoRequerimentoPago, 1, 10, 4, "202401", modelo, "", "c@d.com", false);
    EXPECT_EQ(conteudos(), 3);
    const db::Rows f = fila();
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0].integer("MensagemConteudoId"), f[2].integer("MensagemConteudoId"));
    EXPECT_NE(f[0].integer("MensagemConteudoId"), f[1].integer("MensagemConteudoId"));
    // The template ends in a blank, which is trimmed before storing.
    EXPECT_EQ(f[3].text("ConteudoMsg"), modelo.trimmed());
}

TEST_F(Mensagens, OverlongAddressGoesToTheTranslatorAndIsNotQueued)
{
    roteiro->responde(caixa::Cancel);
    // 45 letters and the 12 characters of the domain give an address of 57.
    const QString longo = QString(45, 'a') + "@exemplo.com";
    // The refusal comes back as false and one box, not as an exception to the caller.
    EXPECT_FALSE(Grava_MensagemEnvio(CanalEmail, 3, 1, 10, 1, "202401", "texto", "", longo, false));
    EXPECT_EQ(roteiro->quantas(), 1);
    EXPECT_EQ(roteiro->ultima().titulo, "Controle de Dados");
    // Clears the expected box so that TearDown does not count it.
    roteiro->limpa();
    EXPECT_EQ(fila().size(), 0);
    EXPECT_EQ(conteudos(), 0); // nothing half-written
}

TEST_F(Mensagens, ConfigurationCheck)
{
    struct Caso { int canal; int familia; int tipo; QString cel, email; int evento; bool sms, mail; int esperado; };
    // The cases expect 2 when a message can go out, 1 when only the phone or address is blank, and
    // 0 when the channel is off, the family differs or there is no template. A phone of blanks
    // counts as missing.
    const Caso casos[] = {
        {CanalSMS, 1, 10, "119", "", 3, true, true, 2},
        {CanalSMS, 1, 10, "  ", "", 3, true, true, 1},
        {CanalSMS, 1, 10, "119", "", 3, false, true, 0},  // SMS off
        {CanalEmail, 1, 10, "", "a@b.com", 3, true, true, 2},
        {CanalEmail, 1, 10, "", "", 3, true, true, 1},
        {CanalEmail, 1, 10, "", "a@b.com", 3, true, false, 0}, // e-mail off
        {CanalSMS, 2, 10, "119", "", 3, true, true, 0},   // other family
        {CanalSMS, 1, 10, "119", "", 4, true, true, 0},   // no template for the event
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Busca_ConfigSMSEmail(c.canal, c.familia, c.tipo, c.cel, c.email, c.evento, c.sms, c.mail), c.esperado)
            << c.canal << " " << c.familia << " " << c.evento;
}

TEST(ValidaEmail, AcceptsWellFormedAndRefusesTheRest)
{
    // An accepted address comes back trimmed and in small letters; a refused one is expected back
    // as typed. An empty box is accepted, and one of blanks becomes empty.
    const struct { const char *entrada; bool aceito; const char *depois; } casos[] = {
        {"  Fulano.Silva@Exemplo.COM.br  ", true, "fulano.silva@exemplo.com.br"},
        {"", true, ""},
        {"   ", true, ""},
        {"a@b.c9", true, "a@b.c9"},
        {"fulano.@exemplo.com", false, "fulano.@exemplo.com"},
        {"fulano@.exemplo.com", false, "fulano@.exemplo.com"},
        {"fulano@exemplo..com", false, "fulano@exemplo..com"},
        {"fulano@exemplo.com.", false, "fulano@exemplo.com."},
        {"fulano@exemplo.com-", false, "fulano@exemplo.com-"},
        {"fulano@exemplo", false, "fulano@exemplo"},
        {"fulano exemplo.com", false, "fulano exemplo.com"},
        {".fulano@exemplo.com", false, ".fulano@exemplo.com"},
    };
    for (const auto &c : casos) {
        // A fresh variable for each case, because Valida_Email writes its result into the
        // argument.
        QString e = QString::fromUtf8(c.entrada);
        EXPECT_EQ(Valida_Email(e), c.aceito) << c.entrada;
        EXPECT_EQ(e, QString::fromUtf8(c.depois)) << c.entrada;
    }
}

// A gateway on 127.0.0.1 that records each request line and answers with
// the given status and body.
class GatewayLocal : public QObject {
public:
    GatewayLocal(int status, QByteArray corpo) : status_(status), corpo_(std::move(corpo))
    {
        // Port 0 lets the system choose a free port, which endereco() then reads back.
        servidor_.listen(QHostAddress::LocalHost, 0);
        // The server lives on the test's own thread, so it answers only while the sending call
        // lets events run.
        QObject::connect(&servidor_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // A request may arrive in pieces, so bytes are gathered until the blank line
                    // that ends the headers. The buffer is shared by the connections, so requests
                    // must come one after the other.
                    buffer_ += s->readAll();
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    pedidos << QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n")));
                    buffer_.clear();
                    // Content-Length counts bytes of the body, so the client knows where the
                    // answer ends.
                    s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/plain\r\n"
                             "Content-Length: " + QByteArray::number(corpo_.size()) + "\r\nConnection: close\r\n\r\n" +
                             corpo_);
                    // Qt closes the socket only after the pending bytes are written.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString endereco() const { return QString("http://127.0.0.1:%1/sms").arg(servidor_.serverPort()); }
    QStringList pedidos;
private:
    QTcpServer servidor_;
    int status_;
    QByteArray corpo_;
    QByteArray buffer_;
};

TEST(EnviaSMS, SendsTheExactQueryAndReturnsTheAnswer)
{
    GatewayLocal g(200, "OK;12345");
    QString endereco = g.endereco();
    const QString resposta =
        Envia_SMS(QString::fromUtf8("Olá, seu pedido & 100%"), "11999998888", "conta1", "segredo9", endereco);
    EXPECT_EQ(resposta, "OK;12345");
    ASSERT_EQ(g.pedidos.size(), 1);
    // The text is encoded as Latin-1, one byte for each letter: "á" becomes %E1. Blanks become
    // "+", and 55 is put in front of the phone number.
    EXPECT_EQ(g.pedidos[0], "GET /sms?dispatch=send&account=conta1&code=segredo9&msg=Ol%E1%2C+seu+pedido+%26+100%25"
                            "&to=5511999998888 HTTP/1.1");
    // The address is changed in place, so the next call receives the longer one.
    EXPECT_EQ(endereco, g.endereco() + "?dispatch=send");
    // The caller's variable keeps the longer address: no second "dispatch".
    Envia_SMS("x", "1", "conta1", "segredo9", endereco);
    ASSERT_EQ(g.pedidos.size(), 2);
    EXPECT_TRUE(g.pedidos[1].startsWith("GET /sms?dispatch=send&account=")) << g.pedidos[1].toStdString();
    // An address that already has the dispatch parameter is left alone, and the rest is added
    // after its own parameters.
    QString proprio = g.endereco() + "?dispatch=send&tipo=1";
    Envia_SMS("x", "1", "c", "k", proprio);
    EXPECT_EQ(proprio, g.endereco() + "?dispatch=send&tipo=1");
    // 551 is the prefix 55 and the number "1"; the blank after it shows that the address ends
    // there.
    EXPECT_TRUE(g.pedidos[2].startsWith("GET /sms?dispatch=send&tipo=1&account=c&code=k&msg=x&to=551 "));
}

TEST(EnviaSMS, FailuresNameNeitherAccountNorCode)
{
    GatewayLocal g(500, "erro");
    QString endereco = g.endereco();
    try {
        Envia_SMS("x", "1", "conta1", "segredo9", endereco);
        FAIL() << "an HTTP error must not pass as an answer";
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.contains("500")) << e.what();
        // Account and code travel in the address, so an error text that quoted the address would
        // show them.
        EXPECT_FALSE(m.contains("conta1") || m.contains("segredo9")) << e.what();
    }
    // Nobody listens on the port any more.
    quint16 porta;
    {
        // Listening briefly finds a free port; the server is gone at the end of the block, so a
        // connection to that port should be refused.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        porta = s.serverPort();
    }
    QString fechado = QString("http://127.0.0.1:%1/sms").arg(porta);
    try {
        Envia_SMS("x", "1", "conta1", "segredo9", fechado, 5000);
        FAIL() << "an unreachable gateway must fail";
    } catch (const std::exception &e) {
        const QString m = QString::fromUtf8(e.what());
        // The same rule for a failure without any HTTP answer, where the error text comes from the
        // connection.
        EXPECT_FALSE(m.contains("conta1") || m.contains("segredo9")) << e.what();
    }
}

} // namespace
