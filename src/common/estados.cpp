/*
 * Decides which state changes requests and work orders may make, and writes them. Two tables give
 * the states each action starts from and may end in. On the usual path a "segura" function rereads
 * the row for writing, a "confere" function compares it with the table and with the state the
 * caller saw, throwing EstadoMudou when they disagree, and a "move" function then updates it. The
 * updates by key do not look at the present state themselves, so the check must come first, in the
 * same transaction. Other functions check a row the caller already read, or work on a collector
 * batch.
 */
#include "common/estados.h"
#include "common/regras.h"
#include "platform/db/lote.h"
#include "platform/db/reserva.h"

#include <algorithm>
#include <stdexcept>

namespace rq::estados {

namespace {

// Every request state but the cancelled one (7), which nothing moves again.
const QVector<int> kNaoCancelados{0, 1, 2, 3, 4, 5, 6, 8, 90, 91, 92, 93, 94, 95, 96, 97};
// Must stay below kNaoCancelados: constants of one file are built in order, and this one copies
// the other.
const QVector<int> kTodos = kNaoCancelados + QVector<int>{7};

// Binds follow this order wherever the texts are used: number then reference for a request, number
// then year for an order.
const char *const kOndeReq = "num_requerimento = ? AND data_ref_requerimento = ?";
const char *const kOndeOS = "num_os = ? AND ano_os = ?";

// Pads and never cuts: 123 at width 6 gives "000123", while 1234567 keeps its seven digits.
QString zeros(qint64 n, int largura) { return QString("%1").arg(n, largura, 10, QChar('0')); }

// The SET list of a state and its columns; binds in the same order. Built
// in place: a return writes each order's state with its results.
QString atribuicoes(const QString &estado, bool comEstado, const QVector<db::Alteracao> &junto, db::Binds &binds,
                    const QVariant &valor)
{
    QString set;
    // Only a guess at the room needed; a longer list still grows.
    set.reserve(24 * (junto.size() + 1));
    binds.reserve(binds.size() + junto.size() + 1);
    // The state goes first in both text and binds. Without it `valor` is ignored, so callers may
    // pass a placeholder such as -1.
    if (comEstado) {
        set += estado;
        set += u" = ?";
        binds << valor;
    }
    for (const db::Alteracao &a : junto) {
        if (!set.isEmpty())
            set += u", ";
        set += a.coluna;
        set += u" = ?";
        binds << a.valor;
    }
    // With a state and one column X this is "Situacao = ?, X = ?"; with neither it is empty, which
    // moveOSPara tests for.
    return set;
}

} // namespace

// In a row, the first list holds the states the action may start from, the second those it may end
// in. The table is static because transicao hands out references into it.
const QVector<TransicaoReq> &tabelaRequerimento()
{
    // A cancelled request is never moved again: not handed over, not given
    // new orders, not cancelled twice. A run's own selection may narrow the
    // states further (the transfer screen's "Situacao <= 5").
    static const QVector<TransicaoReq> t{
        {AcaoReq::Cancelar, "cancelar", kNaoCancelados, {7}},
        {AcaoReq::Transferir, "transferir", kNaoCancelados, {5}},
        {AcaoReq::EmitirSupervisao, "emitir O.S da supervisão", kNaoCancelados, {3}},
        {AcaoReq::SituacaoDaOS, "mudar a situação pela O.S", kNaoCancelados, {3, 4, 95, 96, 97}},
        {AcaoReq::RetornoDaOS, "mudar a situação pelo retorno da O.S", kNaoCancelados, {3, 4, 92, 93, 96, 97}},
        // (A request with orders, or handed over, may be given a new one.)
        {AcaoReq::EmitirOS, "emitir O.S", kNaoCancelados, {3, 91, 95, 96, 97}},
        // Only before it is paid, or while its budget is answered, does a
        // save's charge decide the state.
        {AcaoReq::Cobrar, "cobrar", {0, 1, 92}, {0, 1}},
        {AcaoReq::NovoOrcamento, "pedir novo orçamento", {93}, {90}},
        {AcaoReq::Pagar, "pagar", {0, 1}, {2}},
        // A closing of an order of a concluded or cancelled request only
        // files the correction: its state is kept (moveRequerimento without
        // one), so it starts from every state.
        {AcaoReq::BaixaDaOS, "baixar a O.S", kTodos, {3, 4, 7, 92, 93, 96, 97}},
        {AcaoReq::EmitirSeguinte, "emitir a O.S do requerimento seguinte", kNaoCancelados, {3}},
    };
    return t;
}

// States are texts here, compared after trimming. An empty second list, as for EnviarColetor,
// means the action leaves the state alone and writes only the columns that come with it.
const QVector<TransicaoOS> &tabelaOS()
{
    // Only an open order is cancelled or sent to the field; an executed (3),
    // not executed (4) or cancelled (2) one is closed. The supervisor's
    // change of a request's latest order is a correction: from any state.
    static const QStringList todas{"0", "2", "3", "4"};
    static const QVector<TransicaoOS> t{
        {AcaoOS::Cancelar, "cancelar", {"0"}, {"2"}},
        {AcaoOS::EnviarColetor, "enviar ao coletor", {"0"}, {}},
        {AcaoOS::Reabrir, "reabrir", todas, {"0"}},
        {AcaoOS::Deferir, "deferir", todas, {"3"}},
        {AcaoOS::Indeferir, "indeferir", todas, {"4"}},
        // Only an order still open in the field takes a return's result.
        {AcaoOS::Retornar, "receber o retorno do coletor", {"0"}, {"0", "3", "4"}},
        {AcaoOS::RetornarWeb, "receber o retorno da web", todas, {"0", "3", "4"}},
        // Closed over again after a reload; a closing of an order of a
        // concluded request keeps its state.
        {AcaoOS::Baixar, "baixar", todas, {"3", "4"}},
    };
    return t;
}

// An action without a row is a programming error, hence logic_error and not EstadoMudou: a new
// action needs its row in the table before anything here can use it.
const TransicaoReq &transicao(AcaoReq a)
{
    for (const TransicaoReq &t : tabelaRequerimento())
        if (t.acao == a)
            return t;
    throw std::logic_error("ação de requerimento sem transição");
}

const TransicaoOS &transicao(AcaoOS a)
{
    for (const TransicaoOS &t : tabelaOS())
        if (t.acao == a)
            return t;
    throw std::logic_error("ação de O.S sem transição");
}

// Paying, for example, is allowed from 0 and 1, so a request already in 2 is refused.
bool permite(AcaoReq a, int situacao) { return transicao(a).de.contains(situacao); }

// Trimmed because the table's texts are compared exactly: "0 " would not match "0".
bool permite(AcaoOS a, const QString &situacao) { return transicao(a).de.contains(situacao.trimmed()); }

// The words end the sentence built by textoMudou ("agora está ..."), so they are lower case and
// agree with "o requerimento".
QString descricaoRequerimento(int situacao)
{
    switch (situacao) {
    case 0: return QString::fromUtf8("cadastrado");
    case 1: return QString::fromUtf8("a pagar");
    case 2: return QString::fromUtf8("pago");
    case 3: return QString::fromUtf8("com O.S emitida");
    case 4: return QString::fromUtf8("com O.S executada");
    case 5: return QString::fromUtf8("transferido");
    case 6: return QString::fromUtf8("concluído");
    case 7: return QString::fromUtf8("cancelado");
    case 90: return QString::fromUtf8("orçamento");
    case 91: return QString::fromUtf8("com O.S de orçamento emitida");
    case 92: return QString::fromUtf8("com orçamento deferido");
    case 93: return QString::fromUtf8("com orçamento indeferido");
    case 95: return QString::fromUtf8("com vistoria emitida");
    case 96: return QString::fromUtf8("com vistoria deferida");
    case 97: return QString::fromUtf8("com vistoria indeferida");
    // States 8 and 94 are in the transition table but have no words of their own; they are told by
    // number.
    default: return QString::fromUtf8("na situação %1").arg(situacao);
    }
}

// Feminine, to agree with "a O.S".
QString descricaoOS(const QString &situacao)
{
    const QString s = situacao.trimmed();
    if (s == "0")
        return QString::fromUtf8("aberta");
    if (s == "2")
        return QString::fromUtf8("cancelada");
    if (s == "3")
        return QString::fromUtf8("executada");
    if (s == "4")
        return QString::fromUtf8("não executada");
    // The quotes let an empty state be seen in the message.
    return QString::fromUtf8("na situação '%1'").arg(s);
}

// Number 123 with reference "202405" gives "000123.05/2024".
QString ChaveReq::texto() const { return zeros(num, 6) + "." + ref.right(2) + "/" + ref.left(4); }

QString ChaveOS::texto() const { return zeros(num, 6) + "." + QString::number(ano); }

namespace {

// `linha` names the row; `a` ends the words that agree with it.
QString textoMudou(const QString &linha, const QString &a, const QString &agora, bool removido)
{
    // For a removed row `agora` is already the participle ("excluído", "excluída"), so it follows
    // "foi" directly and `a` is not used.
    if (removido)
        return linha + " foi " + agora + QString::fromUtf8(" em outra estação. Nada foi feito.");
    return linha + " foi alterad" + a + QString::fromUtf8(" em outra estação: agora está ") + agora +
           QString::fromUtf8(". Nada foi feito.");
}

} // namespace

// The base class gets the text as UTF-8 for what(); the QString is kept beside it so the message
// need not be converted back.
EstadoMudou::EstadoMudou(const QString &texto, QString agora, bool removido)
    : std::runtime_error(texto.toStdString()), texto_(texto), agora_(std::move(agora)), removido_(removido)
{
}

EstadoMudou EstadoMudou::doRequerimento(const ChaveReq &k, const QString &agora, bool removido)
{
    return EstadoMudou(textoMudou("O requerimento " + k.texto(), "o", agora, removido), agora, removido);
}

EstadoMudou EstadoMudou::daOS(const ChaveOS &k, const QString &agora, bool removido)
{
    return EstadoMudou(textoMudou("A O.S " + k.texto(), "a", agora, removido), agora, removido);
}

// The caller writes the whole sentence; the row counts as still there.
EstadoMudou EstadoMudou::comTexto(const QString &texto, const QString &agora)
{
    return EstadoMudou(texto, agora, false);
}

// `linha` opens the sentence, so it must bring its own article, as in "O requerimento ...".
EstadoMudou EstadoMudou::daLinha(const QString &linha, bool feminino, const QString &agora, bool removido)
{
    return EstadoMudou(textoMudou(linha, feminino ? "a" : "o", agora, removido), agora, removido);
}

namespace {

// Two separate refusals: the state differs from the one the caller saw, or the action may not
// start from it. If the caller saw 1 and the row is now 2, a transfer is refused although the
// table allows it from 2. Without `vista` only the table decides.
db::Row confereReq(const db::Rows &r, const ChaveReq &k, AcaoReq a, std::optional<int> vista)
{
    if (r.isEmpty())
        throw EstadoMudou::doRequerimento(k, QString::fromUtf8("excluído"), true);
    const int agora = int(r.front().integer("Situacao"));
    if ((vista && *vista != agora) || !permite(a, agora))
        throw EstadoMudou::doRequerimento(k, descricaoRequerimento(agora));
    return r.front();
}

db::Row confereOS(const db::Rows &r, const ChaveOS &k, AcaoOS a, const std::optional<QString> &vista)
{
    if (r.isEmpty())
        throw EstadoMudou::daOS(k, QString::fromUtf8("excluída"), true);
    // Both sides are trimmed, so padding alone does not count as a change.
    const QString agora = r.front().text("situacao").trimmed();
    if ((vista && vista->trimmed() != agora) || !permite(a, agora))
        throw EstadoMudou::daOS(k, descricaoOS(agora));
    return r.front();
}

} // namespace

db::Row seguraRequerimento(db::Connection &c, const ChaveReq &k, AcaoReq a, std::optional<int> vista,
                           const db::Reserva *propria, const std::vector<db::Read> &junto, std::vector<db::Rows> *lidos)
{
    const db::Binds chave{k.num, k.ref};
    db::Rows r;
    if (junto.empty()) {
        r = db::Reserva::releParaGravar(c, "Requerimento", kOndeReq, chave, ConexaoRequerimento().ownDb(), propria);
    } else {
        // Takes the extra results when the caller gave no place for them, since the call needs a
        // reference.
        std::vector<db::Rows> fora;
        r = db::Reserva::releParaGravar(c, "Requerimento", kOndeReq, chave, ConexaoRequerimento().ownDb(), junto,
                                        lidos ? *lidos : fora);
    }
    // Checked after the extra reads, so `lidos` may already be filled when this throws.
    return confereReq(r, k, a, vista);
}

// Only for actions whose end state leaves no choice: Cancelar writes 7, while Cobrar, with 0 and
// 1, throws and needs the overload that names the state.
void moveRequerimento(db::Connection &c, const ChaveReq &k, AcaoReq a, const QVector<db::Alteracao> &junto)
{
    const TransicaoReq &t = transicao(a);
    if (t.para.size() > 1)
        throw std::logic_error("transição de requerimento sem destino escolhido");
    moveRequerimento(c, k, a, t.para.isEmpty() ? -1 : t.para.front(), junto);
}

// A negative `para` keeps the state and writes only the columns in `junto`. The target is checked
// against the table but the present state is not, so the row should come from seguraRequerimento
// or a checked read first.
void moveRequerimento(db::Connection &c, const ChaveReq &k, AcaoReq a, int para, const QVector<db::Alteracao> &junto)
{
    const TransicaoReq &t = transicao(a);
    if (para >= 0 && !t.para.contains(para))
        throw std::logic_error("destino fora da transição de requerimento");
    db::Binds binds;
    const QString set = atribuicoes("Situacao", para >= 0, junto, binds, para);
    // The SET list's binds come before the key's, as their marks do in the text.
    c.write("UPDATE " + tabReq(c, "Requerimento") + " SET " + set + " WHERE " + kOndeReq, binds + db::Binds{k.num, k.ref});
}

// Writes the mark alone; the state is neither checked nor changed.
void marcaEntrega(db::Connection &c, const ChaveReq &k, const QString &marca)
{
    c.write("UPDATE " + tabReq(c, "Requerimento") + " SET ArqGeradoContasConsumo = ? WHERE " + kOndeReq,
           {marca, k.num, k.ref});
}

namespace {

// Adds the key's binds to `binds` in the order of the returned text. When the key names its
// request, the order is found only while it belongs to that request.
QString ondeOS(const ChaveOS &k, db::Binds &binds)
{
    binds << k.num << k.ano;
    if (!k.pedido)
        return kOndeOS;
    binds << k.pedido->num << k.pedido->ref;
    return QString(kOndeOS) + " AND " + kOndeReq;
}

} // namespace

// An order whose key names a request it no longer belongs to reads as no row, and is therefore
// told as "excluída".
db::Row seguraOS(db::Connection &c, const ChaveOS &k, AcaoOS a, std::optional<QString> vista,
                 const db::Reserva *propria)
{
    db::Binds chave;
    const QString onde = ondeOS(k, chave);
    return confereOS(db::Reserva::releParaGravar(c, "OS", onde, chave, ConexaoRequerimento().ownDb(), propria), k, a,
                     vista);
}

// Rereads both rows in one call and does not throw when either has moved: each refusal is kept in
// its own field, so the caller learns of both and chooses which matters. It must look at mudouReq
// and mudouOS before using the rows, because a refused row is left empty.
RequerimentoEOS seguraRequerimentoEOS(db::Connection &c, const ChaveReq &kr, AcaoReq ar, const ChaveOS &ko, AcaoOS ao,
                                      const std::vector<db::Read> &junto, std::vector<db::Rows> &lidos)
{
    db::Binds chaveOS;
    const QString ondeDaOS = ondeOS(ko, chaveOS);
    const std::vector<db::Rows> r = db::Reserva::releParaGravar(
        c, {{"Requerimento", kOndeReq, {kr.num, kr.ref}}, {"OS", ondeDaOS, chaveOS}}, ConexaoRequerimento().ownDb(),
        junto, lidos);
    RequerimentoEOS out;
    // One try for each row, so a refused request does not stop the order's check. r[0] and r[1]
    // follow the order of the list above.
    try {
        out.req = confereReq(r[0], kr, ar, {});
    } catch (const EstadoMudou &e) {
        out.mudouReq = e;
    }
    try {
        out.os = confereOS(r[1], ko, ao, {});
    } catch (const EstadoMudou &e) {
        out.mudouOS = e;
    }
    return out;
}

void moveOS(db::Connection &c, const ChaveOS &k, AcaoOS a, const QVector<db::Alteracao> &junto)
{
    const TransicaoOS &t = transicao(a);
    if (t.para.size() > 1)
        throw std::logic_error("transição de O.S sem destino escolhido");
    // value(0) gives an empty text when the action has no end state, and moveOSPara takes that as
    // "keep the state".
    moveOSPara(c, k, a, t.para.value(0), junto);
}

// Like the request's version, this checks the target only; the present state is for seguraOS to
// check beforehand. An empty `para` writes just the columns in `junto`.
void moveOSPara(db::Connection &c, const ChaveOS &k, AcaoOS a, const QString &para,
                const QVector<db::Alteracao> &junto)
{
    const TransicaoOS &t = transicao(a);
    const QString destino = para.trimmed();
    if (!destino.isEmpty() && !t.para.contains(destino))
        throw std::logic_error("destino fora da transição de O.S");
    db::Binds binds;
    const QString set = atribuicoes("situacao", !destino.isEmpty(), junto, binds, destino);
    // Nothing to write, and an UPDATE with an empty SET list would be a syntax error.
    if (set.isEmpty())
        return;
    db::Binds chave;
    const QString onde = ondeOS(k, chave);
    c.write("UPDATE " + tabReq(c, "OS") + " SET " + set + " WHERE " + onde, binds + chave);
}

// Holds the orders for writing without judging their state; confereEnvio does that row by row. The
// rows come back in key order, not the caller's, and a key without a row adds nothing, so the
// answer may be shorter than the list. A request named in a key is not looked at.
db::Rows seguraOrdens(db::Connection &c, const QVector<ChaveOS> &chaves)
{
    // Year first, so that sorting goes by year and then number: 7/2024, 3/2024, 9/2023 become
    // 9/2023, 3/2024, 7/2024. Two stations holding overlapping lists then lock in the same order
    // and do not wait on each other in a circle. Repeated keys are dropped.
    std::vector<std::pair<int, qint32>> emOrdem;
    for (const ChaveOS &k : chaves)
        emOrdem.emplace_back(k.ano, k.num);
    std::sort(emOrdem.begin(), emOrdem.end());
    emOrdem.erase(std::unique(emOrdem.begin(), emOrdem.end()), emOrdem.end());
    // One hold a key, in key order, so each row's hold is its own (and the
    // lock order plain); PostgreSQL answers them in one round trip.
    const QString banco = ConexaoRequerimento().ownDb();
    db::Rows todas;
    if (c.serverRoundTrips()) {
        std::vector<db::Read> leituras;
        for (const auto &[ano, num] : emOrdem)
            leituras.push_back({"SELECT * FROM " + c.tableName(banco, "OS") + " WHERE " + kOndeOS + " FOR UPDATE",
                                {num, ano}});
        for (const db::Rows &r : c.reads(leituras))
            todas += r;
        return todas;
    }
    for (const auto &[ano, num] : emOrdem)
        todas += db::Reserva::releParaGravar(c, "OS", kOndeOS, {num, ano}, banco);
    return todas;
}

// Needs only the row, which must carry num_os, ano_os and situacao; it reads nothing from the
// database.
void confereEnvio(const db::Row &os)
{
    const ChaveOS k{qint32(os.integer("num_os")), int(os.integer("ano_os")), {}};
    const QString agora = os.text("situacao").trimmed();
    if (!permite(AcaoOS::EnviarColetor, agora))
        throw EstadoMudou::daOS(k, descricaoOS(agora));
}

// Puts the orders chosen by `onde` into a batch. The note is blanked only while it still equals
// the one sent, so a note changed since then stays; a null note counts as empty. The binds of
// `chave` go last because `onde` ends the text.
void marcaLote(db::Connection &c, const QString &onde, const db::Binds &chave, qint16 numarq, const QString &mes,
               const QString &observacaoEnviada)
{
    c.write("UPDATE " + tabReq(c, "OS") +
                " SET numarq = ?, dataprocarq = ?, observacao = CASE WHEN COALESCE(observacao, '') = ? THEN ' ' "
                "ELSE observacao END WHERE " + onde,
            db::Binds{numarq, mes, observacaoEnviada} + chave);
}

// Goes by the request's key, so one update reaches all its orders. The state written is the one in
// the table's Cancelar row.
void cancelaOrdensDoPedido(db::Connection &c, const ChaveReq &k, const QVector<db::Alteracao> &junto)
{
    db::Binds binds;
    const QString set = atribuicoes("situacao", true, junto, binds, transicao(AcaoOS::Cancelar).para.front());
    c.write("UPDATE " + tabReq(c, "OS") + " SET " + set + " WHERE " + kOndeReq, binds + db::Binds{k.num, k.ref});
}

// Batch 12 of "202405" reads "no lote 0012 de 05/2024 do coletor"; number 0 means the order is in
// no batch.
QString descricaoLote(qint64 numarq, const QString &mes)
{
    if (numarq == 0)
        return QString::fromUtf8("fora dos lotes do coletor");
    const QString m = mes.trimmed();
    return QString::fromUtf8("no lote %1 de %2/%3 do coletor").arg(zeros(numarq, 4), m.mid(4, 2), m.left(4));
}

namespace {

ChaveOS chaveDaLinha(const db::Row &os)
{
    return {qint32(os.integer("num_os")), int(os.integer("ano_os")), {}};
}

// A null number counts as 0, the value textoSolta writes when it frees an order.
qint64 loteDaLinha(const db::Row &os) { return os.isNull("numarq") ? 0 : os.integer("numarq"); }

} // namespace

// Passes an order that is in no batch or already in this one. Number and month together name a
// batch: an order in 12 of 202405 is refused for 12 of 202406.
void confereOutroLote(const db::Row &os, qint64 numarq, const QString &mes)
{
    const qint64 agora = loteDaLinha(os);
    const QString mesAgora = os.text("dataprocarq").trimmed();
    if (agora != 0 && (agora != numarq || mesAgora != mes.trimmed()))
        throw EstadoMudou::daOS(chaveDaLinha(os), descricaoLote(agora, mesAgora));
}

// State before batch, so a closed order that is also in another batch is told as closed.
void confereEnvio(const db::Row &os, qint64 numarq, const QString &mes)
{
    confereEnvio(os);
    confereOutroLote(os, numarq, mes);
}

namespace {

// The batch's number and month are always in the condition, so an order that has since gone to
// another batch is left alone. An empty `onde` frees the whole batch; one containing OR needs its
// own parentheses, since AND binds tighter.
QString textoSolta(const db::Connection &c, const QString &onde)
{
    return "UPDATE " + tabReq(c, "OS") + " SET numarq = 0, dataprocarq = '' WHERE numarq = ? AND dataprocarq = ?" +
           (onde.isEmpty() ? QString() : " AND " + onde);
}

} // namespace

namespace {

ChaveReq chaveLida(const db::Row &lido)
{
    return {qint32(lido.integer("num_requerimento")), lido.text("data_ref_requerimento").trimmed()};
}

// Throws when the action may not move `lido`, or `para` is not its own.
void confereLido(const db::Row &lido, AcaoReq a, int para, std::optional<int> vista)
{
    // A target outside the table is the caller's mistake (logic_error); a state that no longer
    // fits is another station's change (EstadoMudou). The row is judged as given, not reread, so
    // it must still be current.
    const TransicaoReq &t = transicao(a);
    if (!t.para.contains(para))
        throw std::logic_error("destino fora da transição de requerimento");
    const int agora = int(lido.integer("Situacao"));
    if ((vista && *vista != agora) || !permite(a, agora))
        throw EstadoMudou::doRequerimento(chaveLida(lido), descricaoRequerimento(agora));
}

} // namespace

// Hands back what exec answers; soltaDoLoteSemContar runs the same text with the same binds for
// callers who do not need it.
int soltaDoLote(db::Connection &c, qint64 numarq, const QString &mes, const QString &onde, const db::Binds &chave)
{
    return c.exec(textoSolta(c, onde), db::Binds{numarq, mes} + chave);
}

void soltaDoLoteSemContar(db::Connection &c, qint64 numarq, const QString &mes, const QString &onde,
                          const db::Binds &chave)
{
    c.write(textoSolta(c, onde), db::Binds{numarq, mes} + chave);
}

void moveRequerimentoLido(db::Connection &c, const db::Row &lido, AcaoReq a, int para, std::optional<int> vista,
                          const QVector<db::Alteracao> &junto)
{
    confereLido(lido, a, para, vista);
    // The checks have already run; only a write that would change nothing is spared, such as a
    // request in 3 moved to 3 with no other columns.
    if (para == int(lido.integer("Situacao")) && junto.isEmpty())
        return;
    moveRequerimento(c, chaveLida(lido), a, para, junto);
}

// Same checks as moveRequerimentoLido, but the update goes through db::updateRow and is made even
// when the state stays the same.
void moveRequerimentoNoLote(db::Connection &c, const db::Row &lido, AcaoReq a, int para,
                            const QVector<db::Alteracao> &junto)
{
    confereLido(lido, a, para, {});
    const ChaveReq k = chaveLida(lido);
    QStringList colunas{"situacao"};
    // Holds one mark for each column, in the order of `colunas`; the two key marks are added at
    // the end. With one extra column the text is "(CAST(? AS INTEGER), ?, CAST(? AS INTEGER), ?)",
    // and the values must follow that order.
    QStringList casts{"CAST(? AS INTEGER)"};
    db::Binds valores{para};
    for (const db::Alteracao &j : junto) {
        colunas << j.coluna;
        casts << "?";
        valores << j.valor;
    }
    db::updateRow(c, tabReq(c, "Requerimento"), colunas, {"num_requerimento", "data_ref_requerimento"},
                  valores + db::Binds{k.num, k.ref}, "(" + casts.join(", ") + ", CAST(? AS INTEGER), ?)");
}

// Pays many requests in one statement. The table's rule becomes part of the condition, "situacao
// IN (0, 1)", so requests in other states are passed over without an exception. The states are
// written into the text, which leaves `binds` wholly to `onde`. That condition must not be empty,
// and needs parentheses if it contains OR.
void pagaRequerimentos(db::Connection &c, const QString &tabela, const QString &onde, const db::Binds &binds)
{
    QStringList de;
    for (int s : transicao(AcaoReq::Pagar).de)
        de << QString::number(s);
    c.write("UPDATE " + tabela + " SET situacao = " + QString::number(transicao(AcaoReq::Pagar).para.front()) +
                " WHERE situacao IN (" + de.join(", ") + ") AND " + onde,
            binds);
}

} // namespace rq::estados
