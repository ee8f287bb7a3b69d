/*
 * Cancels a request together with its work orders, open instalments and pending notices, as one
 * unit over two databases. Cancela_Requerimento drives it: it reads a Quadro without locks, asks
 * its questions on that reading, then opens a transaction, reads the Quadro again under lock and
 * goes on only if nothing relevant changed. Inside that transaction Grava_Estorno reverses the
 * instalments, the request and its orders change state, the audit entry is written and
 * TrocaAvisosPorCancelamento replaces the queued notices. A failure at any of these steps rolls
 * all of them back.
 */
#include "common/cancelamento.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/estados.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"

#include <optional>

namespace rq {

namespace {

const QString kTituloCancelamento = "Controle de Dados";

// Names of the two suite databases' tables as seen from `c`.

struct OrdemServico {
    qint64 num = 0, ano = 0, dv = 0;
    bool operator==(const OrdemServico &) const = default;
    QString texto() const
    {
        // Number 42, year 2024 and digit 7 read "000042.2024-7".
        return QString("%1").arg(num, 6, 10, QChar('0')) + "." + QString::number(ano) + "-" + QString::number(dv);
    }
};

// What the cancellation needs to know of a request, read before the
// questions and again under lock before anything is written.
struct Quadro {
    // Stays false when the request has no row, and then the other fields keep their defaults and
    // mean nothing.
    bool existe = false;
    qint64 situacao = 0;
    // Part of the comparison for a reason: the cancellation writes this text back behind its own
    // note, so a remark added meanwhile by another workstation would otherwise be lost.
    QString observacao;
    qint64 codLigacao = 0;
    bool pago = false;
    qint64 ordens = 0; // its work orders
    std::optional<OrdemServico> coletor;    // an order out on a field collector
    std::optional<OrdemServico> supervisao; // an order under supervision
    bool passoSupervisao = false;           // ... with a supervision step in state 2
    bool parcelasAbertas = false;
    // Only a caller that decided from open orders refuses when one is closed
    // meanwhile: left out of the comparison under the lock.
    bool ordemFechada = false;
    // Compares every field, ordemFechada included; Cancela_Requerimento therefore levels that one
    // field before it compares two readings. A field added here also becomes a reason to refuse
    // the cancellation.
    bool operator==(const Quadro &) const = default;
};

// The SQL passed in must name the orders' table "o" and end inside its WHERE clause, since the
// ordering is appended to it. The fixed order by year and number makes two readings of unchanged
// data pick the same order; without it the comparison under lock could fail for no reason.
std::optional<OrdemServico> primeiraOS(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    const db::Rows r = c.query(sql + " ORDER BY o.ano_os, o.num_os LIMIT 1", binds);
    if (r.isEmpty())
        return std::nullopt;
    return OrdemServico{r.front().integer("num_os"), r.front().integer("ano_os"), r.front().integer("dv_os")};
}

Quadro leQuadro(db::Connection &c, qint32 num, const QString &ref, bool trava)
{
    const db::Binds chave{num, ref};
    Quadro q;
    // Under lock, a clerk's hold of another workstation is honoured too.
    const QString onde = "num_requerimento = ? AND data_ref_requerimento = ?";
    // With trava the row is read through the reservation, which needs the caller's transaction to
    // be open; without it a plain SELECT holds nothing, so the clerk can take any time over the
    // questions.
    const db::Rows req = trava ? db::Reserva::releParaGravar(c, "Requerimento", onde, chave, ConexaoRequerimento().ownDb())
                               : c.query("SELECT Situacao, Observacao, Cod_ligacao FROM " + tabReq(c, "Requerimento") +
                                             " WHERE " + onde,
                                         chave);
    if (req.isEmpty())
        return q;
    q.existe = true;
    q.situacao = req.front().integer("Situacao");
    q.observacao = req.front().text("Observacao");
    q.codLigacao = req.front().integer("Cod_ligacao");
    const db::Rows guia = c.query("SELECT dt_pagto FROM " + tabReq(c, "Espelho_Conta") +
                                      " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY tipo, indice LIMIT 1",
                                  chave);
    // Only the first slip, by tipo and indice, decides whether the request is paid. No slip at
    // all, or a payment date not later than the server's zero date, counts as unpaid.
    q.pago = !guia.isEmpty() && guia.front().dateTime("dt_pagto") > kDataZeroServidor;
    // Shared tail of the order queries: it brings the alias "o", the WHERE and the two
    // placeholders that chave fills. Additions to it must start with AND, and other tables go
    // before it, followed by a comma.
    const QString os = tabReq(c, "OS") + " o WHERE o.num_requerimento = ? AND o.data_ref_requerimento = ?";
    q.ordens = c.scalar("SELECT COUNT(*) FROM " + os, chave).toLongLong();
    // These "SELECT 1" queries test existence: the scalar is valid only when a row came back.
    q.ordemFechada = c.scalar("SELECT 1 FROM " + os + " AND o.situacao IN ('3', '4') LIMIT 1", chave).isValid();
    q.coletor = primeiraOS(c, "SELECT o.num_os, o.ano_os, o.dv_os FROM " + tabReq(c, "OS_COLETOR_OS") + " co, " + os +
                                  " AND o.num_os = co.num_os AND o.ano_os = co.ano_os AND co.situacao = 0",
                           chave);
    q.supervisao = primeiraOS(c, "SELECT o.num_os, o.ano_os, o.dv_os FROM " + os + " AND o.supervisao = 'S'", chave);
    // Looked up only when an order is under supervision; otherwise passoSupervisao stays false,
    // and nothing reads it in that case.
    if (q.supervisao)
        q.passoSupervisao = c.scalar("SELECT 1 FROM " + tabReq(c, "OS_SUPERVISAO") + " s, " + os +
                                         " AND s.num_os = o.num_os AND s.ano_os = o.ano_os AND s.situacao = 2 LIMIT 1",
                                     chave)
                                .isValid();
    // The same filter picks the slips in Grava_Estorno, so the warning given to the clerk and the
    // reversal speak of the same instalments. Change both together.
    q.parcelasAbertas = c.scalar("SELECT 1 FROM " + tabReq(c, "Espelho_Conta") +
                                     " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND valor > 0 "
                                     "AND situacao = '0' LIMIT 1",
                                 chave)
                            .isValid();
    return q;
}

// The question asked for the request's state; empty when none is asked.
QString perguntaSituacao(const Quadro &q)
{
    const QString atencao = QString::fromUtf8("Atenção...! Este requerimento ");
    const QString fim = QString::fromUtf8(" Uma vez cancelado não será possível reativá-lo novamente.");
    const QString enviado = QString::fromUtf8("já foi enviado para o 'Ruvado v Eroriza'.");
    QString texto;
    // Cases that break share the closing question added after the switch. State 6 returns a
    // complete question of its own, and a state not listed returns an empty text, which lets the
    // cancellation go on without asking.
    switch (q.situacao) {
    case 2:
        texto = atencao + QString::fromUtf8("está pago.") + fim;
        break;
    case 3:
        texto = atencao + (q.pago ? QString::fromUtf8("está pago e possui 'Ordem de Serviço' emitida.")
                                  : QString::fromUtf8("possui 'Ordem de Serviço' emitida.")) + fim;
        break;
    case 4:
        texto = atencao + (q.pago ? QString::fromUtf8("está pago e possui 'Ordem de Serviço' executada.")
                                  : QString::fromUtf8("possui 'Ordem de Serviço' executada.")) + fim;
        break;
    case 5:
        // Payment and orders vary independently here, so four wordings are needed: unpaid with one
        // order, for example, takes the third branch and mentions only the executed order.
        if (q.pago && q.ordens > 0)
            texto = atencao + QString::fromUtf8("está pago, possui 'Ordem de Serviço' executada e ") + enviado + fim;
        else if (q.pago)
            texto = atencao + QString::fromUtf8("está pago e ") + enviado + fim;
        else if (q.ordens > 0)
            texto = atencao + QString::fromUtf8("possui 'Ordem de Serviço' executada e ") + enviado + fim;
        else
            texto = atencao + enviado + fim;
        break;
    case 6:
        return atencao + QString::fromUtf8("está com seu processo no sistema concluído. Deseja prosseguir?");
    case 91:
        texto = atencao + QString::fromUtf8("possui uma 'Ordem de Serviço' para 'Orçamento' emitida.") + fim;
        break;
    case 92:
        texto = atencao + QString::fromUtf8("possui uma 'Ordem de Serviço' para 'Orçamento' deferido.") + fim;
        break;
    case 93:
        texto = atencao + QString::fromUtf8("possui uma 'Ordem de Serviço' para 'Orçamento' indeferido.") + fim;
        break;
    default:
        return {};
    }
    return texto + "\r\nConfirma o cancelamento?";
}

bool confirma(const QString &texto)
{
    // Any answer other than Yes counts as a refusal.
    return caixa::MsgBox(texto, caixa::SimNao, kTituloCancelamento) == caixa::Yes;
}

void informa(const QString &texto, const QString &titulo = kTituloCancelamento)
{
    caixa::MsgBox(texto, caixa::Informacao, titulo);
}

} // namespace

QString TextoAvisoCancelamento(qint32 num, const QString &ref, const QString &motivo)
{
    // The reference is turned round to month and year: request 123 with reference "2024/05" reads
    // "000123.052024".
    return QString::fromUtf8("Informamos que o requerimento de número ") + QString("%1").arg(num, 6, 10, QChar('0')) +
           "." + ref.right(2) + ref.left(4) + " foi cancelado.\rMotivo: " + motivo;
}

bool TrocaAvisosPorCancelamento(db::Connection &c, qint32 num, const QString &ref, const QString &motivo)
{
    const QString aviso = TextoAvisoCancelamento(num, ref, motivo), fila = tabContas(c, "MensagemLog");
    // Type 1 goes out as SMS and type 2 as e-mail. Each type is handled alone: its pending notices
    // are locked, retired and replaced by one cancellation notice, however many there were. The
    // locks and the undoing of a half-done swap rely on the caller's transaction.
    for (const int tipoMensagem : {1, 2}) {
        const db::Rows pendentes = c.query("SELECT Cod_ligacao, Celular, Email FROM " + fila +
                                               " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = 0 "
                                               "AND TipoMensagem = ? ORDER BY ControleLogId" +
                                               c.dialect().forUpdate(),
                                           {num, ref, tipoMensagem});
        // Only a channel that still had a notice waiting gets the new one; a request with none
        // pending queues nothing and still counts as success.
        if (pendentes.isEmpty())
            continue;
        // The old notices are retired before the new one is queued, so this update cannot catch
        // the new row.
        c.exec("UPDATE " + fila +
                   " SET situacao = 3 WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao = 0 "
                   "AND TipoMensagem = ?",
               {num, ref, tipoMensagem});
        // The pending row with the lowest ControleLogId supplies the connection and the phone or
        // e-mail address for the new notice.
        const db::Row &primeira = pendentes.front();
        const bool sms = tipoMensagem == 1;
        // A notice that cannot be queued leaves the request as it was.
        if (!Grava_MensagemEnvio(sms ? CanalSMS : CanalEmail, EventoOSBaixada, qint32(primeira.integer("Cod_ligacao")), 0,
                                 num, ref, aviso, sms ? primeira.text("Celular") : QString(""),
                                 sms ? QString("") : primeira.text("Email"), true))
            return false;
    }
    return true;
}

void Grava_Estorno(db::Connection &c, qint32 numRequerimento, const QString &dataRef, const QString &motivo,
                   RegraEstorno regra)
{
    // No transaction is opened here. The row locks below last only as long as the caller's
    // transaction, so one must be open, and a failure halfway is undone only by rolling that one
    // back.
    const db::Binds chave{numRequerimento, dataRef};
    const db::Rows fech = c.query("SELECT Data_ult_fech_Requerimento FROM " + tabContas(c, "Controle") +
                                  " WHERE cod_controle = 1");
    // The processing month is derived from the last closed month in Controle; without that control
    // row it is stored as empty text.
    const QString dataProc =
        fech.isEmpty() ? QString("") : MesSeguinte(UltimoMesFechado(fech.front().text("Data_ult_fech_Requerimento")), 35);
    const QString espelho = tabReq(c, "Espelho_Conta"), faturamento = tabReq(c, "Faturamento"),
                  estorno = tabReq(c, "Estorno");
    const QDateTime hoje = QDate::currentDate().startOfDay();
    const bool periodo = regra == RegraEstorno::Periodo;
    // The Periodo rule keeps the whole reason, any other the first 20 characters: "REQUERIMENTO
    // CANCELADO" is stored as "REQUERIMENTO CANCELA".
    const QString motivoCurto = periodo ? motivo.trimmed() : motivo.trimmed().left(20);

    // The program's order: the request (its callers hold it already), the
    // lines, then the slips. Every line that may still be reversed is held,
    // a slip's that opens again between the two holds included.
    db::Reserva::releParaGravar(c, "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?", chave,
                                ConexaoRequerimento().ownDb());
    // Lines are read once for the whole request and matched to their slips in memory below, so
    // every line is already locked before the first slip is touched.
    const db::Rows abertas =
        c.query("SELECT tipo, indice, cod_servico, valor, dt_venc, complemento, situacao FROM " + faturamento +
                    " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND situacao IN ('0', '1', 'I', '2') "
                    "ORDER BY tipo, indice, cod_servico" +
                    c.dialect().forUpdate(),
                chave);
    const db::Rows parcelas = c.query("SELECT tipo, indice FROM " + espelho +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND valor > 0 "
                                          "AND situacao = '0' ORDER BY tipo, indice" +
                                          c.dialect().forUpdate(),
                                      chave);
    for (const db::Row &parcela : parcelas) {
        const db::Binds daParcela = chave + db::Binds{parcela.integer("tipo"), parcela.integer("indice")};
        db::Rows linhas;
        for (const db::Row &l : abertas)
            if (l.integer("tipo") == parcela.integer("tipo") && l.integer("indice") == parcela.integer("indice"))
                linhas << l;
        // A slip without reversible lines writes no reversal and uses up no group, but its value
        // is still set to zero below.
        if (!linhas.isEmpty()) {
            // Each reversed instalment opens a new group of the request.
            const qint64 grupo =
                c.scalar("SELECT COALESCE(MAX(grupo), 0) + 1 FROM " + estorno +
                             " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                         chave, 1)
                    .toLongLong();
            // If the request's highest group is 3, the lines of this slip are stored under 4 and
            // those of the next slip under 5, because each maximum already sees the rows just
            // inserted.
            for (const db::Row &l : linhas) {
                const bool existe = c.scalar("SELECT 1 FROM " + estorno +
                                                 " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = 5 "
                                                 "AND indice = ? AND cod_servico = ? AND grupo = ?",
                                             chave + db::Binds{l.integer("indice"), l.integer("cod_servico"), grupo})
                                        .isValid();
                if (!existe)
                    c.exec("INSERT INTO " + estorno +
                               " (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, grupo, data_proc, "
                               "valor, dt_venc, dt_estorno, complemento, Motivo, id_operador) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           chave + db::Binds{l.integer("tipo"), l.integer("indice"), l.integer("cod_servico"), grupo,
                                             dataProc, db::Dinheiro::deVariant(l.value("valor")).paraBanco(),
                                             l.value("dt_venc"), hoje, l.value("complemento"), motivoCurto,
                                             operadorAuditoria()});
                const QString sit = l.text("situacao");
                // A line in "2" turns into "e" under either rule, a line in "I" into "e" except
                // under Periodo, and the others into "E". Neither mark is in the list selected
                // above, so a later run does not reverse the line again.
                c.exec("UPDATE " + faturamento +
                           " SET situacao = ? WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? "
                           "AND indice = ? AND cod_servico = ?",
                       db::Binds{sit == "2" || (!periodo && sit == "I") ? "e" : "E"} + chave +
                           db::Binds{l.integer("tipo"), l.integer("indice"), l.integer("cod_servico")});
            }
        }
        // Zeroing the value is what closes the slip: it no longer passes the "valor > 0" filter
        // here or in leQuadro. Its situacao is left as it was.
        c.exec("UPDATE " + espelho +
                   " SET valor = 0 WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ?",
               daParcela);
    }
}

bool Cancela_Requerimento(qint32 numRequerimento, const QString &dataRef, bool transacaoChamador,
                          const QString &motivo, bool silencioso, int ordensLidas, bool soOrdensAbertas)
{
    // An order closed (executed or not) leaves the request to its closing.
    const auto temFechada = [](const Quadro &x) { return x.ordemFechada; };
    const auto alterado = [] {
        informa(QString::fromUtf8("O requerimento foi alterado em outra estação durante o cancelamento. "
                                  "Verifique...!"));
    };
    // p turns a failed step into false. Its answer and retry counter are also used by the two
    // retry loops further down, so one object serves the whole call.
    Protecao p;
    db::Connection *cp = nullptr;
    if (!p([&] { cp = &ConexaoContas(); }))
        return false;
    db::Connection &c = *cp;
    // The caller's transaction must be the one that holds both databases.
    if (transacaoChamador && c.transactionDepth() == 0)
        return false;

    // Questions first, with nothing held: a workstation waiting for the
    // clerk must not keep the others from writing.
    Quadro q;
    if (!p([&] { q = leQuadro(c, numRequerimento, dataRef, false); }))
        return false;
    if (!q.existe) {
        if (transacaoChamador)
            return false;
        caixa::Beep();
        informa(QString::fromUtf8("Requerimento não cadastrado. Verifique...!"));
        return false;
    }
    // A negative ordensLidas skips the count. A caller that saw 2 orders is refused if there are 3
    // now, since its decision rested on the older picture.
    if ((ordensLidas >= 0 && q.ordens != ordensLidas) || (soOrdensAbertas && temFechada(q))) {
        alterado();
        return false;
    }
    if (!silencioso) {
        // The collector is checked before supervision because it leaves no choice: the order's
        // data is still out in the field. Supervision can be overridden, but only once its step is
        // in state 2.
        if (q.coletor) {
            informa(QString::fromUtf8("ATENÇÃO!\rO requerimento solicitado para cancelamento, possui O.S de número ") +
                        q.coletor->texto() +
                        QString::fromUtf8(" e está em execução via coletor de dados, por isso não será possível cancelar "
                                          "este requerimento até que o arquivo seja descarregado.\r\rEm caso de dúvidas, "
                                          "entre em contato com o suporte técnico."),
                    "Controle de dados");
            return false;
        }
        if (q.supervisao) {
            const QString os = q.supervisao->texto();
            if (!q.passoSupervisao) {
                informa(QString::fromUtf8("ATENÇÃO!\rO requerimento solicitado para cancelamento, possui O.S de número ") +
                            os +
                            QString::fromUtf8(" e está em processo de SUPERVISÃO. Para cancelar esse requerimento é "
                                              "necessário concluir a supervisão, em caso de dúvidas, entre em contato com "
                                              "o supervisor de O.S\r\rEm caso de dúvidas, entre em contato com o suporte "
                                              "técnico."),
                        "Controle de dados");
                return false;
            }
            // A Yes here is carried out later, when the orders are cancelled with supervisao set
            // to "N".
            if (caixa::MsgBox(QString::fromUtf8("O requerimento solicitado para cancelamento, possui O.S de número ") + os +
                                  QString::fromUtf8(" e está em processo de SUPERVISÃO DE O.S, caso o cancelamento do "
                                                    "requerimento seja realizado as informações de supervisão para esta "
                                                    "O.S serão excluídas.\r\rDeseja prosseguir?"),
                              caixa::SimNao, "Controle de dados") != caixa::Yes)
                return false;
        }
    }
    if (q.situacao == 7) {
        // Cancelling twice would stack a second note and a second notice.
        if (!transacaoChamador && !silencioso)
            informa(QString::fromUtf8("Atenção...! Requerimento já cancelado. Verifique...!"));
        return false;
    }
    if (!transacaoChamador && !silencioso) {
        const QString pergunta = perguntaSituacao(q);
        if (!pergunta.isEmpty() && !confirma(pergunta))
            return false;
    }
    // In the caller's mode or in silence the reason comes from the parameter; otherwise the typed
    // one replaces it. Either way it is stored in capitals.
    QString razao = motivo.toUpper();
    if (!transacaoChamador && !silencioso) {
        razao = caixa::InputBox("Informe o motivo:", "Cancelar requerimento", "").trimmed().toUpper();
        // A cancelled box and a text of blanks both arrive here as empty, and both abandon the
        // cancellation.
        if (razao.isEmpty()) {
            informa(QString::fromUtf8("Motivo não informado!"));
            return false;
        }
    }
    // Asked in every mode, silencioso and the caller's included, because the reversal of open
    // instalments cannot be undone.
    if (q.parcelasAbertas &&
        !confirma(QString::fromUtf8("Atenção...! Este requerimento possui parcelas em aberto. Uma vez cancelado não será "
                                    "possível reativá-las novamente.\r\nConfirma o cancelamento?")))
        return false;

    // One transaction over both databases: in the caller's mode a savepoint
    // of its transaction, so a refusal leaves nothing of its own behind.
    std::optional<db::Transaction> t;
    // Feito means committed, Mudou that the request no longer matches what the questions were
    // based on, and Falhou that a step failed. Only Falhou may be tried again.
    enum class Fim { Feito, Mudou, Falhou };
    auto grava = [&]() -> Fim {
        Quadro agora;
        for (;;) {
            try {
                // The transaction is opened before the locked reading, so the locks last until t
                // is committed or reset. Each retry replaces it with a new one.
                t.emplace(c);
                agora = leQuadro(c, numRequerimento, dataRef, true);
                break;
            } catch (const std::exception &e) {
                // A refused lock is told with nothing held; Retry takes it again.
                t.reset();
                Trata_Erro(p.resposta, p.contador, DescricaoFalha(e));
                if (p.resposta != caixa::Retry)
                    return Fim::Falhou;
                ++p.contador;
            }
        }
        Quadro semFechada = agora;
        // Copying the earlier value takes this field out of the comparison: an order closed
        // meanwhile does not by itself stop the cancellation, unless soOrdensAbertas asks for
        // that, which is tested on the fresh reading.
        semFechada.ordemFechada = q.ordemFechada;
        // If the clerk confirmed at state 2 and another workstation has since issued an order,
        // moving it to 3, the readings differ and nothing is written. The state rules are asked as
        // well, since an unchanged state may still not allow cancelling.
        if (!(semFechada == q) || !estados::permite(estados::AcaoReq::Cancelar, int(agora.situacao)) ||
            (soOrdensAbertas && temFechada(agora)))
            return Fim::Mudou;
        // From here on q can stand for the locked reading, as the comparison has just shown them
        // equal apart from ordemFechada.
        if (q.parcelasAbertas && !p([&] {
                db::Transaction estorno(c); // a retry starts again from a clean state
                Grava_Estorno(c, numRequerimento, dataRef, "REQUERIMENTO CANCELADO");
                estorno.commit();
            }))
            return Fim::Falhou;

        // The new note goes in front and the earlier remarks are kept behind it.
        const QString nota = "(REQ. CANCELADO DIA: " + QDate::currentDate().toString("dd/MM/yyyy") + " - OPERADOR: " +
                             operadorAuditoria() + " - MOTIVO: " + razao.trimmed() + ") " + q.observacao.trimmed();
        const estados::ChaveReq k{numRequerimento, dataRef};
        if (!p([&] { estados::moveRequerimento(c, k, estados::AcaoReq::Cancelar, {{"Observacao", nota}}); }))
            return Fim::Falhou;
        // Clearing supervisao also takes the orders out of the supervision search in leQuadro.
        if (!p([&] { estados::cancelaOrdensDoPedido(c, k, {{"supervisao", "N"}}); }))
            return Fim::Falhou;

        const Estado &e = estado();
        // A cancellation that cannot be audited is not made.
        if (!Grava_Auditoria(QString::number(q.codLigacao), "301", " ", " ", " ",
                             QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                             QString("%1").arg(numRequerimento, 5, 10, QChar('0')), "0", "N", operadorAuditoria(),
                             e.NomeExecutavel, e.JanelaAtiva))
            return Fim::Falhou;

        // Starts as false so that a step that failed before giving an answer and a notice that was
        // refused end the same way, in a rollback.
        bool avisado = false;
        if (!p([&] { avisado = TrocaAvisosPorCancelamento(c, numRequerimento, dataRef, razao); }) || !avisado)
            return Fim::Falhou;

        if (!p([&] { t->commit(); }))
            return Fim::Falhou;
        return Fim::Feito;
    };
    // No box while the cancellation's transaction is open: a failure is
    // told once it is rolled back, and Retry cancels again from the lock.
    Fim fim = Fim::Falhou;
    for (;;) {
        ErrosAdiados adiados;
        fim = grava();
        // The rollback must come before relata, which may show a box: the locks would otherwise be
        // held while the clerk reads it.
        if (fim != Fim::Feito)
            t.reset();
        // Only a failure answered with a retry goes round again, and it starts from a new
        // transaction and a new locked reading. Mudou leaves at once, because the questions would
        // have to be asked again.
        if (!adiados.relata(p.resposta, p.contador) || fim != Fim::Falhou)
            break;
    }
    if (fim == Fim::Mudou) {
        alterado();
        return false;
    }
    if (fim == Fim::Falhou)
        return false;
    // The caller's outer transaction has still to commit, so no success is announced here; true
    // tells it to go on.
    if (transacaoChamador)
        return true;
    caixa::Beep();
    if (!silencioso)
        informa("Cancelamento realizado com sucesso.");
    // Outside the caller's mode the result is false after a success too, so true only ever means
    // that the caller has a transaction to finish.
    return false;
}

} // namespace rq
