#pragma once
// The send run of the queue window: SMS one by one through the gateway,
// e-mail and app notifications recorded and handed to the suite's support
// program. The outside peers sit behind Canais, so a run can be driven
// against a local gateway and a stand-in support program.
//
// No transaction spans a gateway call: each SMS row's new state (and its
// problem, its new log row, the removal of its work-table row) commits as
// soon as the gateway answered, so a later failure never undoes a delivered
// message. Everything else of the run commits once, before the support
// program starts, so the program sees it.
//
// A queued row is acted on only while it is still queued as the window
// loaded it: a queued SMS is held (db::Reserva) from before its gateway call
// until its state is written, so two workstations never send it both; a
// queued e-mail is re-checked under lock when its state is written. Rows
// sent, deleted or changed elsewhere are left out and counted in a closing
// message.

#include "messages/fila.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace rpt { class Relatorio; }

namespace rq::mensagens {

class Canais {
public:
    virtual ~Canais() = default;
    // The gateway's answer text; throws when the gateway cannot be reached.
    virtual QString enviaSMS(const QString &texto, const QString &numero) = 0;
    virtual bool conectado() = 0;
    // The support program's exit code; -1 when it could not run.
    virtual int executaSuporte(const QString &operacao, const QString &parametro) = 0;
};

// The real peers: the gateway of the settings (CONTROLE_SMSEMAIL 3, 4, 5),
// the workstation's network interfaces, the support program.
class CanaisPadrao : public Canais {
public:
    CanaisPadrao();
    QString enviaSMS(const QString &texto, const QString &numero) override;
    bool conectado() override;
    int executaSuporte(const QString &operacao, const QString &parametro) override;

private:
    QString conta_, codigo_, endereco_;
};

// True when some network interface other than loopback is up.
bool VerificaConexaoInternet();

// The gateway status table: the state (1 sent, 0 queued, 2 rejected) and
// the text recorded as the problem.
int DefineSituacao(qint32 status, QString *texto = nullptr);

// The key of the text's MENSAGEMCONTEUDO row (compared by equality with the
// subject), adding it when there is none.
qint64 Preenche_MensagemConteudo(db::Connection &c, const QString &texto, const QString &assunto);
// Adds one MensagemLog row for a message that was not queued; gives its key.
qint64 Preenche_MensagemLOG(db::Connection &c, int tipo, qint32 ligacao, const QString &numero, int situacao,
                            const QString &email, int tipoLigacao, int tipoDestinatario, qint64 conteudoId,
                            const QString &mesProc, const QDateTime &quando);
// Records the problem text of a message (one MENSAGEMLOGPROBL row per text).
void Preenche_MensagemLog_PROBL(db::Connection &c, qint64 controleLogId, const QString &problema);

// The text of a queued e-mail that had no address.
QString ProblemaSemEmail();

struct ParametrosEnvio {
    Opcao opcao = OpGeral;
    Modo modo = ModoRequerimento;
    int marcadas = 0;
    QString mesProcessamento;
    QString assunto; // vAssunto: subject of work-table e-mail texts; updated by queued e-mails
    // The caller's printing of printed work-table rows (their keys); none
    // or false: the run stops.
    std::function<bool(const QStringList &indices)> imprime;
    // Reloads the list at the points the window does.
    std::function<void()> recarrega;
    // E-mail progress: value and maximum.
    std::function<void(int, int)> progresso;
    // Where the unsent listing goes (tests): 0 preview, 1 printer, 2 PDF.
    std::function<void(rpt::Relatorio &)> imprimeListagem;
};

struct ResultadoEnvio {
    qint32 enviadas = 0, problemas = 0, aceitas = 0, app = 0;
    qint32 fora = 0; // queued rows left out: sent, deleted or changed elsewhere since loaded
    bool sms = false, emails = false, impressas = false;
    bool semInternet = false, interrompido = false, nadaMarcado = false;
    QDateTime inicio, fim;
    QString parametrosApp; // Parametros of the app hand-off
};

// The run over the marked rows of `linhas`.
ResultadoEnvio ExecutaEnvio(db::Connection &contas, const QVector<LinhaFila> &linhas, ParametrosEnvio &p,
                            Canais &canais);

// Parametros of the app hand-off, from the settings.
QString ParametrosApp();

// The listing of the messages not sent between the two moments.
void MontaListagemNaoEnviadas(rpt::Relatorio &r, const QDateTime &inicio, const QDateTime &fim);

} // namespace rq::mensagens
