#pragma once
// The states of a request (`Requerimento.Situacao`, with its hand-over mark
// `ArqGeradoContasConsumo`) and of a work order (`OS.situacao`, with its
// collector batch `numarq`/`dataprocarq`) change here. Each action that
// moves one is a row of a table: the states it may start from and the state
// it leaves. A writer takes the row under its hold inside its own
// transaction (db::Reserva::releParaGravar), checks that what is stored now
// is still a state the action may move from (and, given one, the state the
// screen or the selection saw), and only then writes; a row moved elsewhere
// meanwhile is refused (EstadoMudou, naming the row and what it is now) with
// nothing written. So a run or a button never acts on a state a selection
// made minutes ago.
//
//     db::Transaction t(c);
//     const db::Row r = estados::seguraOS(c, {num, ano, {}}, estados::AcaoOS::Cancelar); // throws EstadoMudou
//     estados::moveOS(c, {num, ano, {}}, estados::AcaoOS::Cancelar, {{"supervisao", "N"}});
//     t.commit();
//
// A run over many rows catches EstadoMudou per row, leaves the row out and
// counts it in its closing message. tests/schema/estados_escritores_test.cpp
// fails when a statement writing these columns appears outside this module
// and the writers it lists.

#include "platform/db/banco.h"
#include "platform/db/retrato.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <stdexcept>
#include <string>

namespace db {
class Reserva;
}

namespace rq::estados {

enum class AcaoReq {
    Cancelar,          // the request given up: 7
    Transferir,        // handed over to the accounts database: 5, its date and mark
    EmitirSupervisao,  // the supervisor's issue of its work orders: 3
    SituacaoDaOS,      // the supervisor's change of its latest order: the state that order gives
    RetornoDaOS,       // a collector return's result of its order: the state that result gives
    EmitirOS,          // its work orders issued or released: 3, its budget 91, its inspections 95-97
    Cobrar,            // a save's charge decides: nothing to pay 0, to pay 1
    NovoOrcamento,     // a refused budget asked again: 90
    Pagar,             // its slip paid: 2
    BaixaDaOS,         // an order of it closed: the state the closing rules give (kept when concluded)
    EmitirSeguinte,    // a follow-up request a closing raised, given its order: 3
};

enum class AcaoOS {
    Cancelar,      // '2'
    EnviarColetor, // tagged into a collector batch; its state stays
    Reabrir,       // the supervisor's change back to open: '0'
    Deferir,       // ... to executed: '3'
    Indeferir,     // ... to not executed: '4'
    Retornar,      // a collector file's result: open '0' -> '0' (in execution), '3' or '4'
    RetornarWeb,   // the web return's result: also on an order closed before (supervised again)
    Baixar,        // closed (again): executed or not executed, or its state kept
};

// A row of the table: the states it starts from and the ones it may leave
// (one, or the caller's choice among several; none: the state is kept, only
// the action's columns move).
struct TransicaoReq {
    AcaoReq acao;
    const char *nome;
    QVector<int> de;
    QVector<int> para;
};
struct TransicaoOS {
    AcaoOS acao;
    const char *nome;
    QStringList de;
    QStringList para;
};

const QVector<TransicaoReq> &tabelaRequerimento();
const QVector<TransicaoOS> &tabelaOS();
const TransicaoReq &transicao(AcaoReq a);
const TransicaoOS &transicao(AcaoOS a);

// The row of `tabela` for action `a` (std::logic_error naming `entidade`
// when it has none): the other entities' tables are read the same way.
template <class Linha, class Acao>
const Linha &linhaDe(const QVector<Linha> &tabela, Acao a, const char *entidade)
{
    for (const Linha &t : tabela)
        if (t.acao == a)
            return t;
    throw std::logic_error(std::string("ação sem transição: ") + entidade);
}

bool permite(AcaoReq a, int situacao);
// Blanks around a stored order state do not count.
bool permite(AcaoOS a, const QString &situacao);

// What a clerk reads of a state ("cancelado", "executada").
QString descricaoRequerimento(int situacao);
QString descricaoOS(const QString &situacao);

struct ChaveReq {
    qint32 num = 0;
    QString ref; // yyyymm
    QString texto() const; // "000123.05/2024"
};
struct ChaveOS {
    qint32 num = 0;
    int ano = 0;
    // Of a number issued twice, the order the request names.
    std::optional<ChaveReq> pedido;
    QString texto() const; // "000123.2024"
};

// The row is no longer in a state the action may move from (or is gone).
class EstadoMudou : public std::runtime_error {
public:
    // `agora`: what the row is now, as a clerk reads it ("cancelado").
    static EstadoMudou doRequerimento(const ChaveReq &k, const QString &agora, bool removido = false);
    static EstadoMudou daOS(const ChaveOS &k, const QString &agora, bool removido = false);
    // Of another entity's row: `linha` names it ("A solicitação 12"),
    // `feminino` agrees the words with it.
    static EstadoMudou daLinha(const QString &linha, bool feminino, const QString &agora, bool removido = false);
    // A row not moved elsewhere but in a state the action may not move,
    // told in the system's own words.
    static EstadoMudou comTexto(const QString &texto, const QString &agora);
    // "O requerimento 000123.05/2024 foi alterado em outra estação: agora está cancelado. Nada foi feito."
    QString texto() const { return texto_; }
    // The row is gone (not only moved).
    bool removido() const { return removido_; }
    const QString &agora() const { return agora_; }

private:
    EstadoMudou(const QString &texto, QString agora, bool removido);
    QString texto_, agora_;
    bool removido_ = false;
};

// Inside the caller's open transaction on `c` (which reaches the request
// database): the request re-read under its hold, refused with EstadoMudou
// when gone, when the action may not move it from what is stored now, or
// when `vista` is given and the stored state differs from it. The row now.
// `propria`: the caller's own hold, whose lease is no refusal. `junto`:
// reads answered with the hold (Reserva::releParaGravar's).
db::Row seguraRequerimento(db::Connection &c, const ChaveReq &k, AcaoReq a, std::optional<int> vista = {},
                           const db::Reserva *propria = nullptr, const std::vector<db::Read> &junto = {},
                           std::vector<db::Rows> *lidos = nullptr);
// The action's state written, with the columns that go with it (the
// hand-over date and mark, a note), on a row seguraRequerimento took in this
// transaction.
void moveRequerimento(db::Connection &c, const ChaveReq &k, AcaoReq a, const QVector<db::Alteracao> &junto = {});
// The same for an action whose state the caller chooses among the table's
// (std::logic_error for another).
void moveRequerimento(db::Connection &c, const ChaveReq &k, AcaoReq a, int para,
                      const QVector<db::Alteracao> &junto = {});
// The request's hand-over mark alone (a new order for a request already
// handed over sends it again), on a row taken in this transaction.
void marcaEntrega(db::Connection &c, const ChaveReq &k, const QString &marca);

// The same for a work order, keyed by number and year (and its request,
// when the key names one).
db::Row seguraOS(db::Connection &c, const ChaveOS &k, AcaoOS a, std::optional<QString> vista = {},
                 const db::Reserva *propria = nullptr);
void moveOS(db::Connection &c, const ChaveOS &k, AcaoOS a, const QVector<db::Alteracao> &junto = {});
// seguraRequerimento (with `junto`) and seguraOS of an order of it in one
// round trip, the request's row locked first; a row refused by its state
// leaves its field empty and says why, the other row still held.
struct RequerimentoEOS {
    std::optional<db::Row> req, os;
    std::optional<EstadoMudou> mudouReq, mudouOS;
};
RequerimentoEOS seguraRequerimentoEOS(db::Connection &c, const ChaveReq &kr, AcaoReq ar, const ChaveOS &ko, AcaoOS ao,
                                      const std::vector<db::Read> &junto, std::vector<db::Rows> &lidos);

// Many orders held at once, in key order, each as seguraOS holds it (every
// order of each number and year): the rows found, nothing checked yet.
db::Rows seguraOrdens(db::Connection &c, const QVector<ChaveOS> &chaves);
// Whether the held row `os` may still be sent to a collector: open.
// Throws EstadoMudou.
void confereEnvio(const db::Row &os);
// The order `onde` selects (of the caller's choice among a number issued
// twice) tagged into the batch; its observation, which the file carries,
// becomes a blank only while it is still `observacaoEnviada`.
void marcaLote(db::Connection &c, const QString &onde, const db::Binds &chave, qint16 numarq, const QString &mes,
               const QString &observacaoEnviada);

// Every work order of a request cancelled with it (the request's
// cancellation, under the request's hold taken first).
void cancelaOrdensDoPedido(db::Connection &c, const ChaveReq &k, const QVector<db::Alteracao> &junto = {});

// What a clerk reads of an order's collector batch ("no lote 0003 de
// 07/2024 do coletor", "fora dos lotes do coletor").
QString descricaoLote(qint64 numarq, const QString &mes);
// Whether the held row `os` is in no collector batch but `numarq`/`mes`:
// an order another workstation sent in a batch of its own meanwhile is in
// the field there, and nothing of this batch writes it. Throws
// EstadoMudou naming where it is now.
void confereOutroLote(const db::Row &os, qint64 numarq, const QString &mes);
// confereEnvio and confereOutroLote.
void confereEnvio(const db::Row &os, qint64 numarq, const QString &mes);
// The batch given back by the orders still tagged into it (of those `onde`
// selects, when given): their tag cleared. An order untagged or tagged
// into another batch elsewhere since is left as it is. How many.
int soltaDoLote(db::Connection &c, qint64 numarq, const QString &mes, const QString &onde = {},
                const db::Binds &chave = {});
// The same when nobody reads how many (a run of writes: db::Connection::write).
void soltaDoLoteSemContar(db::Connection &c, qint64 numarq, const QString &mes, const QString &onde = {},
                          const db::Binds &chave = {});
// The request's state chosen among the action's, on a row the caller took
// under its hold in this transaction (`lido`, as re-read there): refused
// with EstadoMudou when the action may not move it from what `lido` says,
// or when `vista` is given and differs. Nothing is written for the same
// state.
void moveRequerimentoLido(db::Connection &c, const db::Row &lido, AcaoReq a, int para,
                          std::optional<int> vista = {}, const QVector<db::Alteracao> &junto = {});
// The same, in a set: through the connection's row batch when it keeps one
// (db::updateRow), so a run over many held requests writes them together.
void moveRequerimentoNoLote(db::Connection &c, const db::Row &lido, AcaoReq a, int para,
                            const QVector<db::Alteracao> &junto = {});
// Every request still in a state Pagar moves from that `onde` selects
// (held by the caller in key order) paid, in one statement; `tabela` is the
// request table as `onde` names it.
void pagaRequerimentos(db::Connection &c, const QString &tabela, const QString &onde, const db::Binds &binds);

// An order's state chosen by the caller among the action's table states
// (a collector return's result, a closing's; std::logic_error for another)
// with the columns that go with it; an empty `para` keeps the state and
// writes only `junto`.
void moveOSPara(db::Connection &c, const ChaveOS &k, AcaoOS a, const QString &para,
                const QVector<db::Alteracao> &junto = {});

} // namespace rq::estados
