/*
 * Moves a solicitation between its letters, either under a row hold or by a conditional UPDATE.
 * seguraSolicitacao checks and moveSolicitacao writes, both inside one transaction;
 * moveSolicitacaoSeAinda tests and writes in a single statement through the caller's db::Reserva.
 * AtendimentoLink records the claim being served in a static slot for as long as it lives.
 * marcaSolicitacaoAtendida reads that slot during a save and concludes the solicitation without
 * being handed its key.
 */
#include "common/estados_solicitacao.h"

#include "common/regras.h"
#include "platform/db/reserva.h"

#include <stdexcept>

namespace rq::estados {

const QVector<TransicaoLink> &tabelaSolicitacao()
{
    // Only an open solicitation is cancelled or finished as a deal; a claim
    // left 'E' is taken over only when nobody holds it (the hold decides).
    static const QVector<TransicaoLink> t{
        {AcaoLink::Reservar, "atender", {"A", "E"}, "E"},
        {AcaoLink::Concluir, "concluir", {"E"}, "B"},
        {AcaoLink::Devolver, "devolver", {"E"}, "A"},
        {AcaoLink::Cancelar, "cancelar", {"A"}, "C"},
        {AcaoLink::BaixarDeal, "baixar o parcelamento", {"A"}, "B"},
    };
    return t;
}

const TransicaoLink &transicao(AcaoLink a) { return linhaDe(tabelaSolicitacao(), a, "solicitação"); }

bool permite(AcaoLink a, const QString &situacao) { return transicao(a).de.contains(situacao.trimmed().toUpper()); }

QString descricaoSolicitacao(const QString &situacao)
{
    const QString s = situacao.trimmed().toUpper();
    if (s == "A")
        return QString::fromUtf8("aberta");
    if (s == "E")
        return QString::fromUtf8("em atendimento");
    if (s == "B")
        return QString::fromUtf8("concluída");
    if (s == "C")
        return QString::fromUtf8("cancelada");
    // An unlisted letter is shown as stored, trimmed and upper-cased: "x" reads "na situação 'X'".
    return QString::fromUtf8("na situação '%1'").arg(s);
}

EstadoMudou solicitacaoMudou(qint32 codReqLink, const QString &agora, bool removida)
{
    return EstadoMudou::daLinha(QString::fromUtf8("A solicitação %1").arg(codReqLink), true, agora, removida);
}

db::Row seguraSolicitacao(db::Connection &c, qint32 codReqLink, AcaoLink a, std::optional<QString> vista,
                          const db::Reserva *propria)
{
    // `propria` lets a caller that already holds the solicitation re-read it without its own lease
    // refusing it.
    const db::Rows r = db::Reserva::releParaGravar(c, "ReqLink_requerimentos", "Cod_ReqLink = ?", {codReqLink},
                                                   ConexaoRequerimento().ownDb(), propria);
    if (r.isEmpty())
        throw solicitacaoMudou(codReqLink, QString::fromUtf8("excluída"), true);
    const QString agora = r.front().text("Situacao").trimmed().toUpper();
    // Both refusals carry the state found now: Cancelar with "A" seen and "E" stored reports "em
    // atendimento". Without `vista` only the table decides.
    if ((vista && vista->trimmed().toUpper() != agora) || !permite(a, agora))
        throw solicitacaoMudou(codReqLink, descricaoSolicitacao(agora));
    return r.front();
}

// The WHERE names the key alone, so the row must have been taken and checked earlier in the same
// transaction.
void moveSolicitacao(db::Connection &c, qint32 codReqLink, AcaoLink a)
{
    // The state from the table, a fixed letter.
    c.exec("UPDATE " + tabReq(c, "ReqLink_requerimentos") + " SET Situacao = '" + transicao(a).para +
               "' WHERE Cod_ReqLink = ?",
           {codReqLink});
}

bool moveSolicitacaoSeAinda(db::Reserva &posse, qint32 codReqLink, AcaoLink a)
{
    const TransicaoLink &t = transicao(a);
    const db::Connection &c = posse.conexao();
    // The join supplies the inner quotes: Reservar gives IN ('A', 'E'), Devolver IN ('E'). A row
    // that has left those states matches nothing, and the result is false instead of an
    // EstadoMudou.
    return posse.grava("UPDATE " + tabReq(c, "ReqLink_requerimentos") + " SET Situacao = '" + t.para +
                           "' WHERE Cod_ReqLink = ? AND Situacao IN ('" + t.de.join("', '") + "')",
                       {codReqLink}) > 0;
}

namespace {

struct EmAtendimento {
    const db::Reserva *posse = nullptr;
    qint32 cod = 0;
};

// One slot for the whole program, so one claim is served at a time; a second AtendimentoLink would
// replace the first.
EmAtendimento &emAtendimento()
{
    static EmAtendimento e;
    return e;
}

} // namespace

AtendimentoLink::AtendimentoLink(const db::Reserva &posse, qint32 codReqLink)
{
    // Only the address is kept: `posse` must outlive this object.
    emAtendimento() = {&posse, codReqLink};
}

// Clears the slot and restores no earlier claim, so later saves mark nothing.
AtendimentoLink::~AtendimentoLink() { emAtendimento() = {}; }

void marcaSolicitacaoAtendida(db::Connection &c)
{
    const EmAtendimento e = emAtendimento();
    // A save made outside any claim has no solicitation to conclude.
    if (!e.posse)
        return;
    // A second save of the same hand-over (its request's follow-up) finds
    // it marked already by this claim.
    const db::Rows r = db::Reserva::releParaGravar(c, "ReqLink_requerimentos", "Cod_ReqLink = ?", {e.cod},
                                                   ConexaoRequerimento().ownDb(), e.posse);
    if (r.isEmpty())
        throw solicitacaoMudou(e.cod, QString::fromUtf8("excluída"), true);
    const QString agora = r.front().text("Situacao").trimmed().toUpper();
    // Must come before permite: Concluir starts only from "E", so a second save finding "B" would
    // otherwise throw.
    if (agora == transicao(AcaoLink::Concluir).para)
        return;
    if (!permite(AcaoLink::Concluir, agora))
        throw solicitacaoMudou(e.cod, descricaoSolicitacao(agora));
    moveSolicitacao(c, e.cod, AcaoLink::Concluir);
}

} // namespace rq::estados
