#pragma once
// Notices to customers about their requests: the texts of each request
// event, the message queue (MensagemLog / MENSAGEMCONTEUDO of the accounts
// database), the configuration check, the e-mail check and the SMS gateway.
// Nothing is sent here except by Envia_SMS: the correspondence window sends
// the queue later.

#include <QString>

namespace rq {

// Request events (column Aplicacao of TIPO_REQUERIMENTOSMSEMAIL).
enum EventoRequerimento : short {
    EventoOSBaixada = 0,          // work order closed as executed
    EventoOSIndeferida = 1,       // work order closed as not executed
    EventoRequerimentoPago = 2,   // request paid
    EventoRequerimentoSolicitado = 3, // request registered
    EventoOSEmitida = 4,          // work order issued
};

// Channels of the templates and of the queue rows.
enum CanalMensagem : short { CanalSMS = 0, CanalEmail = 1 };

// Settings group of the accounts system that holds the switches and the gateway.
inline constexpr const char *kTelaSMSEmail = "CONTROLE_SMSEMAIL";

// E-mail subject of an event; "CANCELAMENTO DE REQUERIMENTO" for a cancellation.
QString AssuntoEmail(int evento, bool cancelamento = false);

// Queues at most one SMS and one e-mail for the event, built from the
// request type's templates and the request's data. Everything is read and
// queued on the connection that holds the caller's open transaction (either
// one; the notice then commits or rolls back with it), else on
// Conexao_Contas. Failures go to the error translator; giving
// up queues nothing. Nothing is queued for a request that is not found or a
// type without a template for the channel and event.
void Gera_MensagemSMSEmail(int evento, qint32 codLigacao, int tipoRequerimento, qint32 numRequerimento,
                           const QString &refRequerimento, bool enviaSMS, bool enviaEmail);

// Queues one message: tipo 0 SMS (to `celular`), 1 e-mail (to `email`).
// The text is stored trimmed and upper-cased in MENSAGEMCONTEUDO (one row
// per distinct text and subject) and one MensagemLog row in situation 0 is
// added, unless the same text is already queued for the same request and
// recipient. `cancelamento` gives an e-mail the cancellation subject.
// `tipoRequerimento` is not stored. True when the message is in the queue
// afterwards (added now or already there); false when the operator gave up
// on a failure.
bool Grava_MensagemEnvio(int tipo, int evento, qint32 codLigacao, int tipoRequerimento, qint32 numRequerimento,
                         const QString &refRequerimento, const QString &texto, const QString &celular,
                         const QString &email, bool cancelamento);

// Whether a notice of the channel (0 SMS, otherwise e-mail) is due for a
// request of the family (`tipo` of Tipo_Requerimento) and type at the event:
// 0 none (channel off, no template, or a failure), 1 a template exists but
// the mobile number / address is blank, 2 the notice will be queued.
int Busca_ConfigSMSEmail(int canal, int familia, int tipoRequerimento, const QString &celular,
                         const QString &email, int evento, bool enviaSMS, bool enviaEmail);

// The part of a stored text MENSAGEMCONTEUDO's index keeps, of a column or
// of a bound value ("?"): a look-up compares these first, so the index
// serves it, then the whole texts.
QString ChaveConteudoMsg(const QString &valor);

// Cuts blanks at both ends and nothing else (tabs and line ends stay), as
// the stored texts were always trimmed.
QString AparaBrancos(const QString &s);

// An empty text for a null one: the message queue's columns are NOT NULL.
QString NaoNulo(const QString &s);

// Trims and lower-cases the address in place; true when it is empty or well formed.
bool Valida_Email(QString &email);

// Sends one SMS through the gateway by HTTP GET and gives the gateway's
// answer text unchanged. `endereco` receives "?dispatch=send" when it lacks
// "dispatch". The account and the code never appear in an error text.
// Throws std::runtime_error when the gateway cannot be reached or answers
// with an HTTP error.
QString Envia_SMS(const QString &texto, const QString &fone, const QString &conta, const QString &codigo,
                  QString &endereco, int limiteMs = 30000);

// Texts of the notices, exposed for the windows that show a preview.
QString DetalhesSMS(int evento, const QString &numOS, const QString &numReq, const QString &dataHora,
                    const QString &dataEmissaoOS, const QString &dataTerminoOS, const QString &servico);
QString DetalhesEmail(int evento, const QString &numOS, const QString &numReq, const QString &dataHora,
                      const QString &dataEmissaoOS, const QString &dataTerminoOS, const QString &servico);

} // namespace rq
