/*
 * Turns an event on a request or its work order into SMS and e-mail messages stored in a database
 * queue, and holds a separate call that sends one SMS over HTTP. Gera_MensagemSMSEmail reads the
 * request, its work order and the channel templates, builds the details text and hands each
 * message to Grava_MensagemEnvio. That one stores the text once, then queues a row pointing at it
 * unless the same message is already there. Both pick their connection through conexaoAviso, so a
 * notice raised inside a caller's transaction is read and written in it. Busca_ConfigSMSEmail and
 * Valida_Email only answer questions and queue nothing.
 */
#include "common/mensagens.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "schema/esquema.h"
#include "platform/db/trava.h"

#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace rq {

QString ChaveConteudoMsg(const QString &valor)
{
    // `valor` goes into the SQL as it stands, so it is a column name or a "?" placeholder, never a
    // message text. Grava_MensagemEnvio builds both sides of its comparison here, which keeps
    // their prefix lengths equal.
    return QString("substr(%1, 1, %2)").arg(valor).arg(schema::kPrefixoConteudoMsg);
}

// SQL's "=" never matches NULL, so a value bound as NULL would make the duplicate lookups miss
// rows that are there. Text that is not null passes unchanged.
QString NaoNulo(const QString &s) { return s.isNull() ? QString(QLatin1String("")) : s; }

// Strips the space character only; tabs and line breaks at the ends stay, unlike with
// QString::trimmed.
QString AparaBrancos(const QString &s)
{
    // For "  ab " i stops at 2 and j at 4, so two characters are kept from position 2. In a text
    // of blanks i meets j and the result is empty.
    int i = 0, j = int(s.size());
    while (i < j && s[i] == QLatin1Char(' '))
        ++i;
    while (j > i && s[j - 1] == QLatin1Char(' '))
        --j;
    return s.mid(i, j - i);
}

namespace {

// A work-order date as the notices print it: the time only when it has one.
QString dataTexto(const QDateTime &d)
{
    if (!d.isValid())
        return {};
    // Midnight stands for "no time given", so an order stamped exactly 00:00:00 also prints as a
    // bare date.
    if (d.time() == QTime(0, 0))
        return d.toString("dd/MM/yyyy");
    return d.toString("dd/MM/yyyy HH:mm:ss");
}

// Values of the queue columns the insert would refuse on a strict server.
void confereTamanho(const QString &valor, int maximo, const QString &coluna)
{
    // The limit is inclusive: a value of exactly `maximo` characters passes.
    if (valor.size() > maximo)
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("O campo %1 da fila de mensagens aceita até %2 caracteres (\"%3\").")
                            .arg(coluna).arg(maximo).arg(valor));
}

// The connection a notice is read and queued on: the one holding the
// caller's open transaction (only it sees the caller's new rows, and on
// SQLite a second connection would wait for its lock), else the accounts one.
db::Connection &conexaoAviso()
{
    // The request connection is taken only when it alone has a transaction open. With both open,
    // or neither, the accounts connection serves.
    Estado &e = estado();
    if (e.Conexao_Requerimento && e.Conexao_Requerimento->transactionDepth() > 0 &&
        !(e.Conexao_Contas && e.Conexao_Contas->transactionDepth() > 0))
        return *e.Conexao_Requerimento;
    return ConexaoContas();
}

} // namespace

// A cancellation outranks the event. An event outside the list gives an empty subject.
QString AssuntoEmail(int evento, bool cancelamento)
{
    if (cancelamento)
        return "CANCELAMENTO DE REQUERIMENTO";
    switch (evento) {
    case EventoOSBaixada: return "OS BAIXADA/DEFERIDA";
    case EventoOSIndeferida: return "OS INDEFERIDA";
    case EventoRequerimentoPago: return "REQUERIMENTO PAGO";
    case EventoRequerimentoSolicitado: return "REQUERIMENTO SOLICITADO";
    case EventoOSEmitida: return "OS EMITIDA";
    }
    return {};
}

// Each event picks its own date: the end of the order when it is closed or refused, its issue date
// when issued, the request's own date otherwise. The caller cuts the result from the right, so the
// service name is the first part lost.
QString DetalhesSMS(int evento, const QString &numOS, const QString &numReq, const QString &dataHora,
                    const QString &dataEmissaoOS, const QString &dataTerminoOS, const QString &servico)
{
    switch (evento) {
    case EventoOSBaixada:
        return "OS:" + numOS + "Req.: " + numReq + "Dt.execucao: " + dataTerminoOS + " Serv: " + servico;
    case EventoOSIndeferida:
        return "OS:" + numOS + "Req.: " + numReq + "Data: " + dataTerminoOS + " Serv: " + servico;
    case EventoRequerimentoPago:
        return "Req.: " + numReq + "Data: " + dataHora + " Serv: " + servico;
    case EventoRequerimentoSolicitado:
        return "Req.: " + numReq + "Dt.solicitacao: " + dataHora + " Serv: " + servico;
    case EventoOSEmitida:
        return "OS:" + numOS + "Req.: " + numReq + "Dt.emissao: " + dataEmissaoOS + " Serv: " + servico;
    }
    return {};
}

// Same choice of dates as DetalhesSMS, laid out with HTML breaks. Grava_MensagemEnvio later puts
// the whole text in upper case, tags included, which HTML reads the same.
QString DetalhesEmail(int evento, const QString &numOS, const QString &numReq, const QString &dataHora,
                      const QString &dataEmissaoOS, const QString &dataTerminoOS, const QString &servico)
{
    const QString serv = QString::fromUtf8("<br>Serviço: ") + servico;
    switch (evento) {
    case EventoOSBaixada:
        return "<br><br>OS: " + numOS + "<br>Requerimento: " + numReq + "<br>Data de execucao: " + dataTerminoOS + serv;
    case EventoOSIndeferida:
        return "<br><br>OS: " + numOS + "Requerimento: " + numReq + "<br>Data: " + dataTerminoOS + serv;
    case EventoRequerimentoPago:
        return "<br><br>Requerimento: " + numReq + "<br>Data: " + dataHora + serv;
    case EventoRequerimentoSolicitado:
        return "<br><br>Requerimento: " + numReq + "<br>Data de solicitacao: " + dataHora + serv;
    case EventoOSEmitida:
        return "<br><br>OS: " + numOS + "<br>Requerimento: " + numReq + QString::fromUtf8("<br>Data de emissão: ") +
               dataEmissaoOS + serv;
    }
    return {};
}

// Works in two stages: every read happens inside one guarded block, then the messages are built
// and queued outside it, since Grava_MensagemEnvio brings its own guard and transaction. A channel
// without a template for this request type and event queues nothing.
void Gera_MensagemSMSEmail(int evento, qint32 codLigacao, int tipoRequerimento, qint32 numRequerimento,
                           const QString &refRequerimento, bool enviaSMS, bool enviaEmail)
{
    const QString refReq = AparaBrancos(refRequerimento);
    Protecao p;
    db::Rows req, os;
    QString modeloSMS, modeloEmail;
    bool temSMS = false, temEmail = false;
    int limiteSMS = 0;
    const bool ok = p([&] {
        db::Connection &c = conexaoAviso();
        req = c.query("SELECT TipoReq.descricao, Req.EmailRequerente, Req.telefone_celular_requerente, "
                      "Req.tipo_requerimento, Req.num_requerimento, Req.data_ref_requerimento, Req.dv_requerimento, "
                      "Req.data_requerimento FROM " + tabReq(c, "Requerimento") + " Req INNER JOIN " +
                          tabReq(c, "Tipo_Requerimento") + " TipoReq "
                      "ON Req.tipo_requerimento = TipoReq.cod_requerimento "
                      "WHERE Req.num_requerimento = ? AND Req.data_ref_requerimento = ?",
                      {numRequerimento, refReq});
        // A request may have several orders of type 0; the notice speaks of the first by year and
        // then number.
        os = c.query("SELECT Num_Os, Ano_Os, Dv_Os, Data_OS_emissao, Data_Os_Termino FROM " + tabReq(c, "OS") +
                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = 0 "
                         "ORDER BY Ano_Os, Num_Os LIMIT 1",
                     {numRequerimento, refReq});
        const QString modelo = "SELECT Mensagem FROM " + tabReq(c, "TIPO_REQUERIMENTOSMSEMAIL") +
                               " WHERE Cod_requerimento = ? AND Tipo = ? AND Aplicacao = ?";
        if (enviaSMS) {
            // A setting that is blank or not a number becomes 0, which further down means the SMS
            // goes out without details.
            bool numero = false;
            limiteSMS = AparaBrancos(LeControle(kTelaSMSEmail, 7)).toInt(&numero);
            if (!numero)
                limiteSMS = 0;
            const db::Rows m = c.query(modelo, {tipoRequerimento, int(CanalSMS), evento});
            // The row's presence is kept apart from its text, so a template with an empty message
            // still produces a notice.
            temSMS = !m.isEmpty();
            if (temSMS)
                modeloSMS = m.front().text("Mensagem");
        }
        if (enviaEmail) {
            const db::Rows m = c.query(modelo, {tipoRequerimento, int(CanalEmail), evento});
            temEmail = !m.isEmpty();
            if (temEmail)
                modeloEmail = m.front().text("Mensagem");
        }
    });
    if (!ok || req.isEmpty())
        return;

    const db::Row &r = req.front();
    const QString ref = AparaBrancos(r.text("data_ref_requerimento"));
    // Request 123 of reference "202403" with check digit 5 prints as "000123.032024-5": month
    // first, then year. Numbers longer than six digits are not cut.
    const QString numReq = QString("%1").arg(r.integer("num_requerimento"), 6, 10, QChar('0')) + "." +
                           ref.mid(4, 2) + ref.left(4) + "-" + AparaBrancos(r.text("dv_requerimento"));
    const QDateTime dataReq = r.dateTime("data_requerimento");
    const QString dataHora = dataReq.isValid() ? dataReq.toString("dd/MM/yyyy HH:mm:ss") : QString();
    const QString servico = AparaBrancos(r.text("descricao"));
    QString numOS, emissao, termino;
    const bool precisaOS = evento == EventoOSBaixada || evento == EventoOSIndeferida || evento == EventoOSEmitida;
    // An event about a work order that has none still sends its template, only without the
    // details, which would otherwise show blank numbers and dates.
    const bool semDetalhes = precisaOS && os.isEmpty();
    if (!os.isEmpty()) {
        const db::Row &o = os.front();
        // Order 45 of 2024 with check digit 7 prints as "000045/2024-7".
        numOS = QString("%1").arg(o.integer("Num_Os"), 6, 10, QChar('0')) + "/" + AparaBrancos(o.text("Ano_Os")) + "-" +
                AparaBrancos(o.text("Dv_Os"));
        emissao = dataTexto(o.dateTime("Data_OS_emissao"));
        termino = dataTexto(o.dateTime("Data_Os_Termino"));
    }

    if (temSMS) {
        const QString modelo = AparaBrancos(modeloSMS);
        QString detalhes = semDetalhes ? QString()
                                       : DetalhesSMS(evento, numOS, numReq, dataHora, emissao, termino, servico);
        const int tam = int(modelo.size());
        // The details get what the template leaves of the limit: with a limit of 160 and a
        // template of 100 characters, the first 60 are kept. They are dropped when the template
        // fills the limit or the limit is not positive.
        detalhes = (tam < limiteSMS && limiteSMS > 0) ? detalhes.left(limiteSMS - tam) : QString();
        // With no details the text ends in the joining space, which Grava_MensagemEnvio trims. Its
        // result is not looked at, so an SMS that could not be queued does not hold back the
        // e-mail.
        Grava_MensagemEnvio(CanalSMS, evento, codLigacao, tipoRequerimento, numRequerimento, ref,
                            modelo + " " + detalhes, AparaBrancos(r.text("telefone_celular_requerente")), QString(), false);
    }
    if (temEmail) {
        const QString detalhes = semDetalhes ? QString()
                                             : DetalhesEmail(evento, numOS, numReq, dataHora, emissao, termino, servico);
        Grava_MensagemEnvio(CanalEmail, evento, codLigacao, tipoRequerimento, numRequerimento, ref,
                            AparaBrancos(modeloEmail) + QChar(13) + detalhes, QString(), AparaBrancos(r.text("EmailRequerente")),
                            false);
    }
}

bool Grava_MensagemEnvio(int tipo, int evento, qint32 codLigacao, int tipoRequerimento, qint32 numRequerimento,
                         const QString &refRequerimento, const QString &texto, const QString &celular,
                         const QString &email, bool cancelamento)
{
    Q_UNUSED(tipoRequerimento);
    // Any channel other than CanalSMS is treated as e-mail.
    const bool ehEmail = tipo != CanalSMS;
    const QString assunto = ehEmail ? AssuntoEmail(evento, cancelamento) : QString();
    // Trimming and upper case come before the lookup, so texts that differ only in case or outer
    // blanks share one stored row.
    const QString conteudo = AparaBrancos(texto).toUpper();
    const QString ref = NaoNulo(AparaBrancos(refRequerimento));
    const QString cel = NaoNulo(celular), mail = NaoNulo(email);
    Protecao p;
    return p([&] {
        // Sizes are checked before the transaction opens, so a value too long is refused before
        // any table is locked.
        confereTamanho(cel, 14, "Celular");
        confereTamanho(mail, 50, "Email");
        confereTamanho(ref, 6, "Data_ref_requerimento");
        db::Connection &c = conexaoAviso();
        const QString conteudos = tabContas(c, "MENSAGEMCONTEUDO"), fila = tabContas(c, "MensagemLog");
        db::Transaction t(c);
        // Held until the transaction ends: a second workstation storing the
        // same text, or queueing the same message, waits and then finds it.
        db::lockTable(c, conteudos);
        // The same text is stored once (per subject for e-mail); compared
        // whole, so wild-card characters in a text match only themselves.
        // The whole text through a cast: SQLite would otherwise carry the
        // bound text into the indexed expression and leave the index.
        QString sql = "SELECT MensagemConteudoId FROM " + conteudos + " WHERE " + ChaveConteudoMsg("ConteudoMsg") +
                      " = " + ChaveConteudoMsg("?") + " AND CAST(ConteudoMsg AS TEXT) = ?";
        // The text is bound twice: once for the prefix, which narrows the search, and once for the
        // comparison of the whole.
        db::Binds binds{conteudo, conteudo};
        if (ehEmail) {
            sql += " AND Assunto = ?";
            binds << NaoNulo(assunto);
        }
        // Should the text be stored more than once, the lowest id is used, so repeated calls
        // settle on the same row and the queue check below can find its match.
        QVariant id = c.scalar(sql + " ORDER BY MensagemConteudoId LIMIT 1", binds);
        // An invalid QVariant means no row was found; the insert then returns the new id in the
        // same statement.
        if (!id.isValid())
            id = c.scalar("INSERT INTO " + conteudos + " (Assunto, ConteudoMsg) VALUES (?, ?) RETURNING MensagemConteudoId",
                          {NaoNulo(assunto), conteudo});
        // One message per text, request and recipient: a template shared by
        // many requests still reaches every customer.
        const bool existe =
            c.scalar("SELECT 1 FROM " + fila + " WHERE MensagemConteudoId = ? AND Num_requerimento = ? "
                     "AND Data_ref_requerimento = ? AND TipoMensagem = ? AND Celular = ? AND Email = ? LIMIT 1",
                     {id.toLongLong(), numRequerimento, ref, ehEmail ? 2 : 1, cel, mail})
                .isValid();
        // A message already queued is not an error: the insert is skipped and the transaction
        // still commits.
        if (!existe)
            c.exec("INSERT INTO " + fila + " (Cod_ligacao, Data_proc, Num_requerimento, Data_ref_requerimento, "
                   "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, Situacao, "
                   "TipoDestinatario) VALUES (?, '', ?, ?, ?, ?, ?, ?, 0, ?, 0, 0)",
                   {codLigacao, numRequerimento, ref, QDateTime::currentDateTime(), cel, mail, ehEmail ? 2 : 1,
                    id.toLongLong()});
        t.commit();
    });
}

// Answers 0 when the channel is switched off, has no template for this type and event, or the
// query failed; 1 when there is a template but the customer has no phone or e-mail; 2 when there
// are both.
int Busca_ConfigSMSEmail(int canal, int familia, int tipoRequerimento, const QString &celular, const QString &email,
                         int evento, bool enviaSMS, bool enviaEmail)
{
    const bool ehEmail = canal != CanalSMS;
    if ((ehEmail && !enviaEmail) || (!ehEmail && !enviaSMS))
        return 0;
    bool existe = false;
    Protecao p;
    const bool ok = p([&] {
        // The template table marks SMS as 0 and e-mail as 1, while TipoMensagem in the queue uses
        // 1 and 2; the two must not be swapped.
        existe = estado()
                     .Conexao_Requerimento
                     ->scalar("SELECT 1 FROM TIPO_REQUERIMENTOSMSEMAIL INNER JOIN Tipo_Requerimento "
                              "ON Tipo_Requerimento.cod_requerimento = TIPO_REQUERIMENTOSMSEMAIL.Cod_requerimento "
                              "WHERE Tipo_Requerimento.tipo = ? AND Tipo_Requerimento.cod_requerimento = ? "
                              "AND TIPO_REQUERIMENTOSMSEMAIL.Tipo = ? AND TIPO_REQUERIMENTOSMSEMAIL.Aplicacao = ?",
                              {familia, tipoRequerimento, ehEmail ? 1 : 0, evento})
                     .isValid();
    });
    if (!ok || !existe)
        return 0;
    return AparaBrancos(ehEmail ? email : celular).isEmpty() ? 1 : 2;
}

// Changes the caller's string: it comes back trimmed and in lower case even when refused. An empty
// address is accepted, as the field may be left blank.
bool Valida_Email(QString &email)
{
    email = AparaBrancos(email);
    if (email.isEmpty())
        return true;
    email = email.toLower();
    static const QRegularExpression re(
        R"(^[-a-zA-Z0-9][-_.a-zA-Z0-9]*@[-_.a-zA-Z0-9]+(\.[-_.a-zA-Z0-9]+)*\.)",
        QRegularExpression::CaseInsensitiveOption);
    if (!re.match(email).hasMatch())
        return false;
    const qsizetype arroba = email.indexOf('@');
    if (arroba > 0 && email[arroba - 1] == QLatin1Char('.'))
        return false;
    // Likewise for a dot right after it, as in "ana@.site.com".
    if (arroba + 1 < email.size() && email[arroba + 1] == QLatin1Char('.'))
        return false;
    // The text is in lower case by now, so a to z and 0 to 9 cover every ending accepted;
    // "ana@site." fails on its final dot.
    const QChar ultimo = email.back();
    if (!((ultimo >= QLatin1Char('0') && ultimo <= QLatin1Char('9')) ||
          (ultimo >= QLatin1Char('a') && ultimo <= QLatin1Char('z'))))
        return false;
    return !email.contains("..");
}

// Blocks until the gateway answers or `limiteMs` passes, then returns the body of the reply for
// the caller to interpret; an invalid address or a failed request throws std::runtime_error.
// `fone` comes without the 55, which is put in front of it here.
QString Envia_SMS(const QString &texto, const QString &fone, const QString &conta, const QString &codigo,
                  QString &endereco, int limiteMs)
{
    // The addition stays in the caller's string, so a second call with it finds "dispatch" and
    // adds nothing. It also supplies the "?" that the parameters joined with "&" below depend on.
    if (!endereco.contains("dispatch"))
        endereco += "?dispatch=send";
    // Every value is encoded, so a character in a setting or a phone number
    // cannot add parameters of its own.
    const QString pedido = endereco + "&account=" + Codifica_URL(conta) + "&code=" + Codifica_URL(codigo) +
                           "&msg=" + Codifica_URL(texto) + "&to=55" + Codifica_URL(fone);
    // The values are already percent-encoded, so the address is parsed as encoded text and not
    // encoded a second time.
    const QUrl url = QUrl::fromEncoded(pedido.toUtf8(), QUrl::TolerantMode);
    // The host alone names the gateway in messages: the query holds the account.
    const QString gateway = url.host().isEmpty() ? QString::fromUtf8("(endereço inválido)") : url.host();
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw std::runtime_error(
            QString::fromUtf8("Endereço do gateway de SMS inválido. Verifique a configuração...!").toStdString());

    QNetworkAccessManager rede;
    QNetworkRequest req(url);
    req.setTransferTimeout(limiteMs);
    QNetworkReply *resp = rede.get(req);
    QEventLoop laco;
    QObject::connect(resp, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A reply already finished would not signal again, and the loop would never end. Leaving out
    // user input keeps clicks and keys from starting other work during the wait.
    if (!resp->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray corpo = resp->readAll();
    const QNetworkReply::NetworkError erro = resp->error();
    // Stays 0 when no HTTP answer arrived.
    const int status = resp->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    resp->deleteLater();
    if (erro != QNetworkReply::NoError) {
        QString motivo;
        // An HTTP code proves the gateway was reached, so it is reported ahead of the network
        // error, which Qt also sets for replies such as 404 or 500.
        if (status > 0)
            motivo = QString::fromUtf8("o gateway respondeu com o código HTTP %1").arg(status);
        else if (erro == QNetworkReply::OperationCanceledError || erro == QNetworkReply::TimeoutError)
            motivo = QString::fromUtf8("o gateway não respondeu a tempo");
        else if (erro == QNetworkReply::ConnectionRefusedError || erro == QNetworkReply::HostNotFoundError)
            motivo = QString::fromUtf8("o gateway não pôde ser alcançado");
        else
            motivo = QString::fromUtf8("falha de comunicação (%1)").arg(int(erro));
        throw std::runtime_error(
            QString::fromUtf8("Não foi possível enviar o SMS pelo gateway %1: %2.").arg(gateway, motivo).toStdString());
    }
    return QString::fromUtf8(corpo);
}

} // namespace rq
