/*
 * Runs one send of the marked rows: ExecutaEnvio builds an Execucao, whose roda() picks a step for
 * each row and gathers the outcome in r_. An SMS goes through the gateway and is committed on the
 * spot, while e-mail, app and printed rows just queue closures in pendentes_. After the loop
 * aplicaPendentes runs those closures in one transaction, and then the support program is started
 * for app and e-mail messages. Rows come either from the queue (MensagemLog, updated in place) or
 * from the work table TEMPORARIO (logged anew, then removed). The Preenche_ functions do the
 * shared inserts and expect to run inside the caller's transaction.
 */
#include "messages/envio.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/externos.h"
#include "common/limites.h"
#include "common/mensagens.h"
#include "common/pix.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "platform/db/trava.h"

#include <QDir>
#include <QNetworkInterface>
#include <stdexcept>
#include <vector>

namespace rq::mensagens {

namespace {

const char *const kTitulo = "Controle de Dados";

// Drops the milliseconds, so 14:03:27.845 becomes 14:03:27. The listing formats its bounds to the
// second, and a stamp with a fraction could fall past the upper bound.
QDateTime agoraSegundos()
{
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QString msgSemInternet()
{
    return u("Atenção!!!\rNão é possível continuar o envio das mensagens. Verifique sua conexão com a internet.\r\r"
             "Obs: permanecem na tela apenas as mensagens que não foram enviadas!");
}

// Takes a non-zero code: negative means the program could not be run, positive is the code it
// ended with. Both callers handle zero themselves.
void avisaFalhaSuporte(int codigo)
{
    const QString motivo = codigo < 0 ? u("O programa de suporte não pôde ser executado (%1).")
                                            .arg(QDir::toNativeSeparators(ProgramaSuporte()))
                                      : u("O programa de suporte terminou com o código %1.").arg(codigo);
    caixa::MsgBox(u("Não foi possível concluir a entrega das mensagens.\n") + motivo, caixa::Critico, kTitulo);
}

// What MensagemLog.Email holds.
int larguraEmailLog()
{
    // Static, so the column's width is looked up on the first call and kept for the life of the
    // process.
    static const int n = limiteDaColuna(schema::Banco::Contas, "MensagemLog", "Email").largura;
    return n;
}

// Reads the number from the first five characters: "00042 X" gives 42. Text that is not a number
// in those five gives 0, since toInt is called without a success flag.
qint32 ligacaoDaColuna(const QString &coluna) { return coluna.trimmed().left(5).toInt(); }

// The gateway's status: the first three characters as a number.
qint32 statusDaResposta(const QString &resposta)
{
    // The flag matters: toInt gives 0 for text it cannot read, and DefineSituacao takes 0 as sent.
    // "13 abc" gives 13, "000 ok" gives 0, and an answer such as "Error" throws instead of passing
    // for a delivery.
    bool ok = false;
    const qint32 s = resposta.left(3).trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QString("Resposta inesperada do gateway de SMS: %1").arg(resposta.left(60)).toStdString());
    return s;
}

// One pending write of the run's final transaction.
using Escrita = std::function<void(db::Connection &)>;

// Serves a single run: counters and lists are not reset by roda(), and the rows, parameters and
// channels are held by reference, so they must outlive the object.
class Execucao {
public:
    Execucao(db::Connection &c, const QVector<LinhaFila> &linhas, ParametrosEnvio &p, Canais &canais)
        : c_(c), linhas_(linhas), p_(p), canais_(canais) {}
    ResultadoEnvio roda();

private:
    // Segue goes on to the next row. SemInternet ends the run but still commits what is pending.
    // Abandona ends it and drops the pending writes.
    enum Fim { Segue, SemInternet, Abandona };
    Fim passoSMS(const LinhaFila &l);
    Fim passoEmail(const LinhaFila &l);
    void passoApp(const LinhaFila &l);
    void passoImpressa(const LinhaFila &l);
    QString textoTrabalho(const LinhaFila &l);
    bool aplicaPendentes(bool imprime);
    void saidaSemInternet();
    void entregaApp();
    void entregaEmails();
    void resumo();
    void recarrega();
    void avisaRecusados();

    db::Connection &c_;
    const QVector<LinhaFila> &linhas_;
    ParametrosEnvio &p_;
    Canais &canais_;
    ResultadoEnvio r_;
    // The SMS row being sent held (a lease); taken again
    // for each recipient. False when the row is no longer queued as shown.
    bool seguraFila(const db::Retrato &r, qint64 id);
    void avisaFora();

    // Applied in the order the rows were walked. A closure must bear being run again, so what it
    // counts goes to aplicadas_, which is cleared at the start of an attempt, and not straight to
    // r_.
    std::vector<Escrita> pendentes_;
    // Created at the first queued SMS and reused for later ones; seguraFila takes the row and the
    // end of each recipient's turn releases it.
    std::unique_ptr<db::Reserva> reservaFila_;
    // What the pending writes did, for the attempt that commits.
    struct Aplicadas {
        int fora = 0, problemas = 0;
        QList<qint64> emails;
    } aplicadas_;
    // Indice of the work-table rows the final transaction clears; also what the printing callback
    // receives. SMS rows are absent because passoSMS deletes its own.
    QStringList chavesTemp_;
    QList<qint64> emailsFila_;    // queued e-mails set to 1, back to 0 if the program cannot run
    QStringList recusados_;       // work-table e-mails whose address the log cannot hold
    QString emailAtual_;
    // ctrl_temporario, held from the start of a work-table run; given up
    // before any reload, which takes it again.
    std::unique_ptr<db::Reserva> trava_;
    // The maximum allows two steps per marked e-mail row, as a row can have two addresses. Rows
    // with fewer leave a gap, which roda() closes by jumping to the maximum.
    int barra_ = 0, barraMax_ = 0;
};

// For e-mail, app and printed rows this is called from the pending closures, so the row has to be
// still there: aplicaPendentes clears the work table after they have run.
QString Execucao::textoTrabalho(const LinhaFila &l)
{
    return c_.scalar("SELECT Memo01 FROM TEMPORARIO WHERE Indice = ?", {l.indice}).toString();
}

// Sends the row's text to one or two numbers. For each recipient it holds the queue row, calls the
// gateway, turns the answer into a state and commits that before the next one, so a failure on the
// second number leaves the first one's record standing.
Execucao::Fim Execucao::passoSMS(const LinhaFila &l)
{
    r_.sms = true;
    // Asked again for every SMS row, so a connection lost halfway stops the run before the next
    // gateway call.
    if (!canais_.conectado())
        return SemInternet;
    QList<QPair<QString, int>> destinos; // grid number, TipoLigacao
    if (l.tipoDestinatario == 0)
        destinos << qMakePair(l.celUsu(), 0);
    else if (l.tipoDestinatario == 1)
        destinos << qMakePair(l.celProp(), 1);
    else
        destinos << qMakePair(l.celUsu(), 0) << qMakePair(l.celProp(), 1);
    // With two recipients an empty number is just passed over. A lone empty number still goes to
    // enviaSMS, so the status that comes back is recorded against the message.
    const bool ambos = destinos.size() > 1;
    Protecao prot;
    QString texto;
    if (!prot([&] {
            texto = l.daFila() ? c_.scalar("SELECT ConteudoMsg FROM MENSAGEMCONTEUDO WHERE MensagemConteudoId = ?",
                                           {l.conteudoId}).toString().trimmed()
                               : textoTrabalho(l);
        }))
        return Abandona;
    // The state the queue row is expected to have: compared when the row is held, checked again
    // before the write, and updated after it.
    db::Retrato retrato = RetratoFila(l.controleLogId);
    // True once one recipient has been recorded. A row lost at the second recipient is then not
    // added to fora, as it already counts as sent, accepted or a problem.
    bool tratada = false;
    for (const auto &[coluna, tipoLigacao] : destinos) {
        const QString numero = NumeroDestinatario(coluna);
        if (ambos && numero.isEmpty())
            continue;
        if (l.daFila()) {
            bool segura = false;
            if (!prot([&] { segura = seguraFila(retrato, l.controleLogId); }))
                return Abandona;
            if (!segura) {
                // Sent, deleted or being sent elsewhere: not sent again here.
                if (!tratada)
                    ++r_.fora;
                return Segue;
            }
        }
        // Whatever ends the step, the row is not left held.
        struct Solta {
            // Null for a work-table row, which is not held. Being local to the loop body, the
            // guard releases at the end of every recipient and on each early return.
            db::Reserva *r;
            ~Solta()
            {
                if (r)
                    r->libera();
            }
        } solta{l.daFila() ? reservaFila_.get() : nullptr};
        qint32 status = 0;
        // An unreadable answer throws inside the same block as a failed call, so both end the run
        // with nothing written for this recipient.
        if (!prot([&] { status = statusDaResposta(canais_.enviaSMS(texto, numero)); }))
            return Abandona;
        QString problema;
        const int situacao = DefineSituacao(status, &problema);
        // The answer is in: its writes commit now, whatever follows. A held
        // row is written through its holder.
        db::Connection &w = l.daFila() ? reservaFila_->conexao() : c_;
        bool perdida = false;
        const bool ok = prot([&] {
            // Cleared here as well as outside, so a repeated attempt does not start with the
            // result of an earlier one.
            perdida = false;
            db::Transaction tr(w);
            if (l.daFila()) {
                // State 0 means accepted but still queued, which is what the row already says, so
                // nothing is written.
                if (situacao != 0) {
                    // Held since before the gateway call; a lease that lapsed
                    // meanwhile is found out here.
                    try {
                        retrato.confere(w, {"Situacao"}, reservaFila_.get());
                    } catch (const db::Desatualizado &) {
                        // Returning before tr.commit() leaves the row as the other workstation
                        // wrote it.
                        perdida = true;
                        return;
                    }
                    // Stamped with the start of the run, whereas work-table rows get the current
                    // moment; both fall inside the listing's inicio to fim range.
                    w.exec("UPDATE MensagemLog SET Situacao = ?, DataHoraEnvio = ? WHERE ControleLogId = ?",
                           {situacao, r_.inicio, l.controleLogId});
                    if (situacao == 2)
                        Preenche_MensagemLog_PROBL(w, l.controleLogId, problema);
                }
            } else {
                // The log keeps an upper-case copy; the gateway was given the text as read.
                const qint64 conteudo = Preenche_MensagemConteudo(c_, texto.toUpper(), {});
                const qint64 id = Preenche_MensagemLOG(c_, 1, ligacaoDaColuna(l.ligacao()), numero, situacao,
                                                       l.emailUsu.trimmed(), tipoLigacao, l.tipoDestinatario, conteudo,
                                                       p_.mesProcessamento, agoraSegundos());
                // Here the text is recorded for state 0 too, not just for 2. The counters below
                // agree: an accepted work-table SMS is added to problemas, while aceitas is kept
                // for queue rows.
                if (situacao != 1)
                    Preenche_MensagemLog_PROBL(c_, id, problema);
                // Removed in the same transaction that logs the message, so it cannot be both
                // logged and still waiting. For a second recipient this matches nothing, and the
                // text is still at hand because it was read before the loop.
                c_.exec("DELETE FROM TEMPORARIO WHERE Indice = ?", {l.indice});
            }
            tr.commit();
            if (l.daFila())
                reservaFila_->confirma();
        });
        if (!ok)
            return Abandona;
        if (perdida) {
            if (!tratada)
                ++r_.fora;
            return Segue;
        }
        // The remembered state must follow this run's own write. If the first number took the row
        // from 0 to 1, the second hold would otherwise see a changed row and leave it out.
        tratada = true;
        // The next recipient finds the row as this one left it.
        if (l.daFila())
            retrato.lembra(db::Row({"Situacao"}, {situacao}));
        // Counts recipients, not rows: a row sent to two numbers adds 2.
        if (situacao == 1)
            ++r_.enviadas;
        else if (l.daFila() && situacao == 0)
            ++r_.aceitas;
        else
            ++r_.problemas;
    }
    return Segue;
}

// Locks the row first and compares afterwards, so the comparison cannot go stale while the row is
// held. On true it stays held for the caller; on false the row is to be left out.
bool Execucao::seguraFila(const db::Retrato &r, qint64 id)
{
    if (!reservaFila_)
        reservaFila_ = std::make_unique<db::Reserva>(c_);
    try {
        // Waits for a workstation sending it now, then sees what it did.
        if (!reservaFila_->segura("MensagemLog", "ControleLogId = ?", {id}, {}, true))
            return false;
    } catch (const db::Error &e) {
        // A row that stays locked by someone else is treated as taken elsewhere. Other database
        // errors go up to the caller's prot and abandon the run.
        if (e.kind() != db::ErrorKind::Lock)
            throw;
        return false;
    }
    // The hold succeeded, so there is a row to compare; an empty list of changed columns means it
    // is still as expected.
    if (r.mudadas(reservaFila_->linhas().front()).isEmpty())
        return true;
    reservaFila_->libera();
    return false;
}

void Execucao::avisaFora()
{
    if (r_.fora > 0)
        caixa::MsgBox(TextoForaDaFila(r_.fora), caixa::Informacao, kTitulo);
}

// Sends nothing itself: it queues the log writes, and entregaEmails starts the support program
// after they are committed. A work-table row gets one log row per address, a queue row one update
// however many addresses it has.
Execucao::Fim Execucao::passoEmail(const LinhaFila &l)
{
    r_.emails = true;
    if (!canais_.conectado())
        return SemInternet;
    QList<QPair<QString, int>> destinos;
    if (l.tipoDestinatario == 0)
        destinos << qMakePair(l.emailUsu, 0);
    else if (l.tipoDestinatario == 1)
        destinos << qMakePair(l.emailProp(), 1);
    else
        destinos << qMakePair(l.emailUsu, 0) << qMakePair(l.emailProp(), 1);
    if (!l.daFila()) {
        // An address the log cannot hold whole is not sent cut: the row
        // stays in the work table and the run names it.
        for (const auto &d : destinos) {
            // Both addresses are checked before any write is queued, so a refused row leaves no
            // half: neither address is logged and its key stays out of chavesTemp_.
            const QString e = d.first.trimmed();
            if (e.size() > larguraEmailLog()) {
                // The number is padded to five digits: 123 is shown as 00123.
                recusados_ << u("ligação %1: %2").arg(ligacaoDaColuna(l.ligacao()), 5, 10, QChar('0')).arg(e);
                return Segue;
            }
        }
    }
    bool algum = false;
    for (const auto &[coluna, tipoLigacao] : destinos) {
        const QString e = coluna.trimmed();
        // A lone "-" counts as no address, like an empty one.
        if (e.isEmpty() || e == "-")
            continue;
        algum = true;
        emailAtual_ = e;
        if (!l.daFila()) {
            // Copies, because the closure runs after the loop. The subject in particular can have
            // changed by then: a queued e-mail further down overwrites p_.assunto.
            const LinhaFila linha = l;
            const QString assunto = p_.assunto.trimmed();
            const QString mes = p_.mesProcessamento;
            const int tl = tipoLigacao;
            pendentes_.push_back([this, linha, assunto, mes, tl, e](db::Connection &c) {
                const qint64 conteudo = Preenche_MensagemConteudo(c, textoTrabalho(linha), assunto);
                Preenche_MensagemLOG(c, 2, ligacaoDaColuna(linha.ligacao()), {}, 1, e, tl, linha.tipoDestinatario,
                                     conteudo, mes, agoraSegundos());
            });
        } else {
            p_.assunto = l.assunto;
        }
        // Capped because a row of unknown kind in a general run is handled as e-mail without
        // having been counted in barraMax_.
        if (barra_ < barraMax_)
            ++barra_;
        if (p_.progresso)
            p_.progresso(barra_, barraMax_);
    }
    if (l.daFila()) {
        const qint64 id = l.controleLogId;
        const QDateTime inicio = r_.inicio;
        // An e-mail without any address is not reported as sent.
        const int situacao = algum ? 1 : 2;
        pendentes_.push_back([this, id, inicio, situacao](db::Connection &c) {
            // Checked in the transaction that writes, since the row may have been sent, deleted or
            // changed while the loop was going through other rows. Such a row is counted as fora
            // and left alone.
            if (!AindaNaFila(c, id)) {
                ++aplicadas_.fora;
                return;
            }
            c.exec("UPDATE MensagemLog SET Situacao = ?, DataHoraEnvio = ? WHERE ControleLogId = ?", {situacao, inicio, id});
            if (situacao == 2) {
                Preenche_MensagemLog_PROBL(c, id, ProblemaSemEmail());
                ++aplicadas_.problemas;
            } else {
                // Kept so that entregaEmails can put exactly these rows back to 0 if the support
                // program cannot run.
                aplicadas_.emails << id;
            }
        });
    } else {
        chavesTemp_ << l.indice;
    }
    return Segue;
}

void Execucao::passoApp(const LinhaFila &l)
{
    ++r_.app;
    const LinhaFila linha = l;
    const QString email = emailAtual_, mes = p_.mesProcessamento;
    pendentes_.push_back([this, linha, email, mes](db::Connection &c) {
        const QString texto = linha.daFila() ? QString() : textoTrabalho(linha);
        const qint64 conteudo = Preenche_MensagemConteudo(c, texto, {});
        // Type 3 with state 4 marks a notification waiting for the support program. entregaApp
        // counts the rows still in that state afterwards and returns them to 0.
        Preenche_MensagemLOG(c, 3, ligacaoDaColuna(linha.ligacao()), {}, 4, email, 0, 0, conteudo, mes, agoraSegundos());
    });
    if (!l.daFila())
        chavesTemp_ << l.indice;
}

// Logs a work-table row as type 0, state 1. The printing itself comes later, in aplicaPendentes,
// and in a general run it is r_.impressas that asks for it.
void Execucao::passoImpressa(const LinhaFila &l)
{
    // Printed queue rows have no printing of this system: they stay queued.
    if (l.daFila())
        return;
    r_.impressas = true;
    chavesTemp_ << l.indice;
    const LinhaFila linha = l;
    const QString mes = p_.mesProcessamento;
    pendentes_.push_back([this, linha, mes](db::Connection &c) {
        const qint64 conteudo = Preenche_MensagemConteudo(c, textoTrabalho(linha), {});
        Preenche_MensagemLOG(c, 0, ligacaoDaColuna(linha.ligacao()), {}, 1, {}, 0, 10, conteudo, mes, agoraSegundos());
    });
}

// The order matters: the closures read their texts from the work table, then the caller prints,
// and just then are the rows cleared and everything committed. A refused or failed printing thus
// leaves neither log rows nor missing work-table rows.
bool Execucao::aplicaPendentes(bool imprime)
{
    Protecao prot;
    bool recusada = false;
    const bool ok = prot([&] {
        // Both are reset inside the block so that counts from a rolled-back attempt do not add up
        // with those of the next.
        recusada = false;
        aplicadas_ = {};
        db::Transaction t(c_);
        for (const Escrita &e : pendentes_)
            e(c_);
        // A missing callback counts as a refusal, the same as one that returns false.
        if (imprime && !(p_.imprime && p_.imprime(chavesTemp_))) {
            recusada = true;
            return; // rolled back
        }
        if (!chavesTemp_.isEmpty())
            Limpa_Temporario(c_, chavesTemp_);
        t.commit();
    });
    // Shown after the transaction has ended, so no locks wait on the user.
    if (recusada) {
        caixa::Beep();
        caixa::MsgBox("Processo interrompido...!", caixa::Informacao, kTitulo);
    }
    if (!ok || recusada)
        return false;
    // Added after the commit, and to what is already there: the SMS steps may have counted into
    // the same fields.
    r_.fora += aplicadas_.fora;
    r_.problemas += aplicadas_.problemas;
    emailsFila_ = aplicadas_.emails;
    return true;
}

void Execucao::saidaSemInternet()
{
    r_.semInternet = true;
    caixa::Beep();
    caixa::MsgBox(msgSemInternet(), caixa::Critico, kTitulo);
    aplicaPendentes(false);
    avisaRecusados();
    // The two remaining options do not come here: they send every row to the printed or the app
    // step, and neither checks the connection.
    if (p_.opcao == OpSMS || p_.opcao == OpEmail || p_.opcao == OpGeral)
        recarrega();
    avisaFora();
}

void Execucao::recarrega()
{
    trava_.reset();
    if (p_.recarrega)
        p_.recarrega();
}

void Execucao::avisaRecusados()
{
    if (recusados_.isEmpty())
        return;
    caixa::Beep();
    // The width is filled in before the addresses are appended, so a "%1" inside an address is not
    // taken for a placeholder.
    caixa::MsgBox(u("Os e-mails abaixo não foram enviados: o endereço passa de %1 caracteres, o que a fila de "
                    "mensagens guarda. Corrija o cadastro e envie-os novamente.\r\r")
                          .arg(larguraEmailLog()) +
                      recusados_.join("\r"),
                  caixa::Exclamacao, kTitulo);
    recusados_.clear();
}

// Needs the state 4 rows committed beforehand, as the support program reads them through its own
// connection. The outcome is judged by the rows left in state 4 as well as by the exit code.
void Execucao::entregaApp()
{
    r_.parametrosApp = ParametrosApp();
    const int codigo = canais_.executaSuporte("6", r_.parametrosApp);
    if (codigo != 0)
        avisaFalhaSuporte(codigo);
    Protecao prot;
    prot([&] {
        const qint64 restantes =
            c_.scalar("SELECT COUNT(*) FROM MensagemLog WHERE TipoMensagem = 3 AND Situacao = 4").toLongLong();
        // Success is announced when no row is left and the code is 0. With none left and another
        // code, the warning above has said enough.
        if (restantes == 0) {
            if (codigo == 0) {
                caixa::Beep();
                caixa::MsgBox(u("Notificação enviada com sucesso!"), caixa::Informacao, kTitulo);
            }
            return;
        }
        // Covers all rows in state 4, not just this run's, and puts them back in the queue.
        c_.exec("UPDATE MensagemLog SET Situacao = 0 WHERE TipoMensagem = 3 AND Situacao = 4");
    });
}

void Execucao::entregaEmails()
{
    // The audit entry is written before the program starts, so a failed attempt is on record too.
    const Estado &e = estado();
    Grava_Auditoria("0", "507", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                    "EXECUTOU O ENVIO DE E-MAIL PELO PROG", "0", "N", e.DadosOperador.left(10), e.NomeExecutavel,
                    "FrmMonitoraCorrespondencia");
    const int codigo = canais_.executaSuporte("5", "MensagemLog_");
    if (codigo == 0)
        return;
    // A negative code means the program did not run. With a positive code some e-mails may have
    // gone out, so the states stay as they are rather than risk a second sending.
    if (codigo < 0 && !emailsFila_.isEmpty()) {
        // Nothing went out: the queued e-mails wait for the next run.
        Protecao prot;
        prot([&] {
            // The first value belongs to SET Situacao; the keys must follow it to match the
            // markers. For keys 7 and 9 the binds are 0, 7, 9.
            db::Binds b{0};
            const QString in = MarcadoresIn(emailsFila_, b);
            c_.exec("UPDATE MensagemLog SET Situacao = ? WHERE ControleLogId IN (" + in + ")", b);
        });
    }
    avisaFalhaSuporte(codigo);
}

// Accepted messages are added to those not sent: 5 sent, 2 problems and 1 accepted show as 5 and
// 3.
void Execucao::resumo()
{
    const QString texto = "Total de mensagens enviadas: " + QString::number(r_.enviadas) +
                          u(". Total de mensagens não enviadas: ") + QString::number(r_.problemas + r_.aceitas) +
                          u(".\r\rDeseja imprimir a listagem com as mensagens não enviadas?");
    if (caixa::MsgBox(texto, caixa::SimNao, "Controle de dados") != caixa::Yes)
        return;
    rpt::Relatorio rel;
    Protecao prot;
    prot([&] {
        rel.Reset();
        MontaListagemNaoEnviadas(rel, r_.inicio, r_.fim);
        if (p_.imprimeListagem) {
            p_.imprimeListagem(rel);
            return;
        }
        // Asked when no callback takes the report; a negative answer cancels the printing.
        const int destino = Pergunta_DestinoImpressao();
        if (destino < 0)
            return;
        rel.setDestination(destino);
        rel.PrintReport();
    });
}

// Drives the run in a fixed order: work-table lock, logo file, the rows, the final transaction,
// then the support program and the summary. The program must come after the commit, or it would
// not see the new rows.
ResultadoEnvio Execucao::roda()
{
    // Set before anything else: it stamps the queue rows and is the lower bound of the listing.
    r_.inicio = agoraSegundos();
    // Relies on the caller's count; the marked rows are not counted here.
    if (p_.marcadas < 1) {
        r_.nadaMarcado = true;
        caixa::Beep();
        caixa::MsgBox("Nenhum registro selecionado. Verifique...!", caixa::Informacao, kTitulo);
        return r_;
    }
    if (p_.modo != ModoRequerimento) {
        Protecao prot;
        if (!prot([&] { trava_ = BloqTemporario(c_); }))
            return r_;
    }
    {
        Protecao prot;
        // The result is ignored on purpose of the flow: a logo that cannot be read or written does
        // not stop the messages.
        prot([&] {
            const db::Rows logo = c_.query("SELECT cabec_logotipo FROM ControleImpressao ORDER BY cod_controleImpressao LIMIT 1");
            if (!logo.isEmpty() && !logo.front().isNull("cabec_logotipo"))
                Grava_CampoBinario(logo.front().value("cabec_logotipo").toByteArray(),
                                   QDir(estado().DirExe_Contas).filePath("ImageEmail.JPG"));
        });
    }
    // Under OpEmail every marked row goes through the e-mail step, whatever its kind, so all of
    // them count.
    for (const LinhaFila &l : linhas_)
        if (l.marcada && (l.tipoMensagem == 2 || p_.opcao == OpEmail))
            barraMax_ += 2;
    for (const LinhaFila &l : linhas_) {
        if (!l.marcada)
            continue;
        int passo = l.tipoMensagem; // General: each row its own kind's step
        switch (p_.opcao) {
        case OpImpressa: passo = 0; break;
        case OpSMS: passo = 1; break;
        case OpEmail: passo = 2; break;
        case OpApp: passo = 3; break;
        // In a general run a kind outside 0 to 3 is handled as e-mail: kind 7 becomes step 2.
        default:
            if (passo < 0 || passo > 3)
                passo = 2;
        }
        Fim f = Segue;
        if (passo == 0)
            passoImpressa(l);
        else if (passo == 1)
            f = passoSMS(l);
        else if (passo == 2)
            f = passoEmail(l);
        else
            passoApp(l);
        if (f == SemInternet) {
            saidaSemInternet();
            r_.fim = agoraSegundos();
            return r_;
        }
        if (f == Abandona) {
            // Delivered SMS stay committed; the rest of the run is dropped.
            r_.interrompido = true;
            recarrega();
            avisaFora();
            return r_;
        }
    }
    // In a general run the printing callback is called just when some work-table row took the
    // printed step.
    const bool imprime = p_.opcao == OpImpressa || (p_.opcao == OpGeral && r_.impressas);
    if (!aplicaPendentes(imprime)) {
        r_.interrompido = true;
        return r_;
    }
    // The work-table rows are gone by now, so the lock is released before the message boxes and
    // the support program, which can take long.
    trava_.reset();
    avisaRecusados();
    barra_ = barraMax_;
    if (p_.progresso)
        p_.progresso(barra_, barraMax_);
    if (r_.app > 0 && p_.opcao != OpEmail && p_.opcao != OpSMS)
        entregaApp();
    recarrega();
    avisaFora();
    if (r_.emails)
        entregaEmails();
    // Taken after the last delivery, so the listing's range covers every stamp written by the run.
    r_.fim = agoraSegundos();
    if (r_.problemas > 0)
        resumo();
    return r_;
}

} // namespace

// Joins the settings with "+" into five fields, the last one a name. Both forms keep that count, a
// single blank standing for an unused field, so dropping a blank would shift the ones after it.
QString ParametrosApp()
{
    const QString provedor = LeControle("CONTROLE_APP", 4);
    if (provedor == "ZELTRA")
        return LeControle("CONTROLE_LINK", 4) + "+ +" + LeControle("CONTROLE_APP", 5) + "+ +ZELTRA";
    return LeControle("CONTROLE_LINK", 4) + "+" + LeControle("CONTROLE_APP", 2) + "+" + LeControle("CONTROLE_APP", 3) +
           "+ +OBRA VIVA";
}

// The settings are read once, here; a change made later takes effect with a new object.
CanaisPadrao::CanaisPadrao()
    : conta_(LeControle(kTelaSMSEmail, 3).trimmed()), codigo_(LeControle(kTelaSMSEmail, 4).trimmed()),
      endereco_(LeControle(kTelaSMSEmail, 5).trimmed())
{
}

QString CanaisPadrao::enviaSMS(const QString &texto, const QString &numero)
{
    return Envia_SMS(texto, numero, conta_, codigo_, endereco_);
}

bool CanaisPadrao::conectado() { return VerificaConexaoInternet(); }

int CanaisPadrao::executaSuporte(const QString &operacao, const QString &parametro)
{
    return Executa_ProgSuporte(operacao, parametro);
}

// Looks at the local interfaces and contacts nobody, so true means a network is up, not that the
// gateway answers. An unreachable gateway shows up when enviaSMS throws.
bool VerificaConexaoInternet()
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
            !f.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

// Everything other than 0 and 200 is a rejection: 0 gives state 1, 200 gives 0, 13 gives 2 with
// its own text, and 57, not in the table, gives 2 with the unknown-error text. The text pointer
// may be null.
int DefineSituacao(qint32 status, QString *texto)
{
    struct Caso { qint32 status; const char *texto; };
    static const Caso casos[] = {
        {10, "Conteúdo do SMS vazio. Verifique...!"},
        {11, "Conteúdo do SMS inválido. Verifique...!"},
        {12, "Conteúdo do SMS muito longo. Verifique o corpo da mensagem!"},
        {13, "Celular destinatário está incompleto ou inválido. Verifique...!"},
        {14, "Celular destinatário vazio. Verifique...!"},
        {15, "Data de agendamento mal formatada. Verifique...!"},
        {16, "Identificador com tamanho maior que o limite máximo. Verifique...!"},
        {80, "Identificador do SMS já foi utilizado nas últimas 24 horas. Verifique...!"},
        {141, "A conta não permite o envio de SMS internacional. Verifique...!"},
        {210, "Durante o envio, o limite de créditos de sua conta foi atingido. Contate nosso suporte para "
              "verificação/liberação."},
        {240, "Arquivo vazio ou não identificado. Verifique se o arquivo informado se encontra no padrão correto!"},
        {241, "Arquivo muito grande (mais de 1 Mbyte). Verifique o tamanho do arquivo!"},
        {242, "Arquivo corrompido ou mal formatado. Verifique a integridade do arquivo!"},
        {900, "Erro de autenticação. Verifique os campos \"Descrição da conta\" e \"Código da conta\" na "
              "parametrização do sistema!"},
        {990, "O limite de créditos de sua conta foi atingido. Contate nosso suporte para verificação/liberação!"},
        {998, "Operação de chamada inexistente. Verifique...!"},
    };
    QString t;
    int situacao = 2;
    if (status == 0) {
        t = "SMS enviado com sucesso";
        situacao = 1;
    } else if (status == 200) {
        t = u("Requisição aceita pela API.");
        situacao = 0;
    } else {
        // Set first, so it stands when no entry of the table matches.
        t = "Erro desconhecido. Por favor, contate nosso suporte!";
        for (const Caso &c : casos)
            if (c.status == status)
                t = u(c.texto);
    }
    if (texto)
        *texto = t;
    return situacao;
}

QString ProblemaSemEmail() { return u("Email destinatário vazio. Verifique...!"); }

// Finds or adds the text. An absent subject and an empty one compare as equal, and the lowest key
// wins if several rows match, so repeated calls give the same row.
qint64 Preenche_MensagemConteudo(db::Connection &c, const QString &texto, const QString &assunto)
{
    // The table is held until the caller's transaction ends, so a text
    // another workstation stores meanwhile is found, not stored again.
    db::Transaction t(c);
    db::lockTable(c, "MENSAGEMCONTEUDO");
    // By the indexed part first; the whole text through a cast (see Grava_MensagemEnvio).
    const db::Rows r = c.query("SELECT MensagemConteudoId FROM MENSAGEMCONTEUDO WHERE " +
                                   ChaveConteudoMsg("ConteudoMsg") + " = " + ChaveConteudoMsg("?") +
                                   " AND CAST(ConteudoMsg AS TEXT) = ? AND COALESCE(Assunto, '') = ? "
                                   "ORDER BY MensagemConteudoId LIMIT 1",
                               {texto, texto, NaoNulo(assunto)});
    const qint64 id = !r.isEmpty() ? r.front().integer("MensagemConteudoId")
                                   : c.scalar("INSERT INTO MENSAGEMCONTEUDO (Assunto, ConteudoMsg) VALUES (?, ?) "
                                              "RETURNING MensagemConteudoId",
                                              {NaoNulo(assunto), texto})
                                         .toLongLong();
    t.commit();
    return id;
}

qint64 Preenche_MensagemLOG(db::Connection &c, int tipo, qint32 ligacao, const QString &numero, int situacao,
                            const QString &email, int tipoLigacao, int tipoDestinatario, qint64 conteudoId,
                            const QString &mesProc, const QDateTime &quando)
{
    // Never recorded as sent to an address cut short.
    if (email.size() > larguraEmailLog())
        throw db::Error(db::ErrorKind::Other, u("O campo Email da fila de mensagens aceita até %1 caracteres (\"%2\").")
                                                  .arg(larguraEmailLog())
                                                  .arg(email));
    return c.scalar("INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, "
                    "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, "
                    "Situacao) VALUES (?, ?, 0, '', ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ControleLogId",
                    {ligacao, NaoNulo(mesProc), quando, NaoNulo(numero.left(14)), NaoNulo(email), tipo, tipoLigacao, conteudoId,
                     tipoDestinatario, situacao})
        .toLongLong();
}

void Preenche_MensagemLog_PROBL(db::Connection &c, qint64 controleLogId, const QString &problema)
{
    // One row per problem text, one link per message and problem: under
    // the contents' lock (Preenche_MensagemConteudo), one lock for both so
    // two runs never take them in opposite orders.
    db::Transaction t(c);
    db::lockTable(c, "MENSAGEMCONTEUDO");
    // An unknown text gives no row, hence the check below for an invalid or null value before
    // inserting.
    QVariant id = c.scalar("SELECT MensagemLogProblId FROM MENSAGEMLOGPROBL WHERE ProblemaTexto = ? "
                           "ORDER BY MensagemLogProblId LIMIT 1",
                           {problema});
    if (!id.isValid() || id.isNull())
        id = c.scalar("INSERT INTO MENSAGEMLOGPROBL (ProblemaTexto) VALUES (?) RETURNING MensagemLogProblId", {problema});
    // The NOT EXISTS makes repeating harmless: if both numbers of a queue row are refused with
    // status 13, the second call finds the link and adds nothing.
    c.exec("INSERT INTO MENSAGEMLOG_CTRL_PROBL (ControleLogId, MensagemLogProblId) SELECT ?, ? WHERE NOT EXISTS "
           "(SELECT 1 FROM MENSAGEMLOG_CTRL_PROBL WHERE ControleLogId = ? AND MensagemLogProblId = ?)",
           {controleLogId, id.toLongLong(), controleLogId, id.toLongLong()});
    t.commit();
}

// Selects by send time, both ends included, and by a state other than 1. The bounds are text to
// the second, matching the stamps of agoraSegundos.
void MontaListagemNaoEnviadas(rpt::Relatorio &r, const QDateTime &inicio, const QDateTime &fim)
{
    const Estado &e = estado();
    r.setReportFileName(QDir(e.DirExe_Contas).filePath("listagemCorrespondenciaNaoEnviada.rpt"));
    r.setSelectionFormula("{MENSAGEMLOG.DataHoraEnvio} >= cDateTime('" + inicio.toString("dd/MM/yyyy hh:mm:ss") +
                          "') and {MENSAGEMLOG.DataHoraEnvio} <= cDateTime('" + fim.toString("dd/MM/yyyy hh:mm:ss") +
                          "') and {MENSAGEMLOG.Situacao} <> 1");
    // The position in this array is the table's index in the report file, so the order must match
    // the report and the loop's bound the array's length.
    const char *const tabelas[] = {"MENSAGEMLOG", "CONTROLEIMPRESSAO", "USUARIO", "MENSAGEMLOG_CTRL_PROBL",
                                   "MENSAGEMLOGPROBL"};
    for (int i = 0; i < 5; ++i)
        r.setDataFile(i, Monta_NomeTabela(e.NomeBancodeDados_Contas, tabelas[i]));
    Conecta_Relatorio(r);
}

// The Execucao is a temporary: when it goes, any row or work-table reservation it still owns goes
// with it. The caller may find p.assunto changed afterwards.
ResultadoEnvio ExecutaEnvio(db::Connection &contas, const QVector<LinhaFila> &linhas, ParametrosEnvio &p,
                            Canais &canais)
{
    return Execucao(contas, linhas, p, canais).roda();
}

} // namespace rq::mensagens
