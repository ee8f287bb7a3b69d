#pragma once
// Saving a new connection request apart from the window: the numbers are
// drawn and every row written in one transaction on the connection that
// reaches both databases (counters, audit row, request, connection order,
// provisional connections, budget, connection types, protocol, slips,
// notices), so a failure anywhere leaves neither database changed. What
// follows the commit (integration, PIX, printing, hand-over) is the
// caller's, from what it gets back. The look-ups the save asks the clerk
// about before it starts, the nearest connection's network data and the
// request's slips (shared by the budget change) are here too.

#include "requests/common/guias_requerimento.h"
#include "requests/connection/gravacao_pedido.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

namespace rq::ligacao {

// The charging types that charge at once (a slip is written).
bool CobrancaImediata(const QString &tipoCobranca);
// `Situacao` of a new request: 90 a budget, 1 charged now, else 0.
int SituacaoNova(bool orcamento, const QString &tipoCobranca, const QString &valorAPagar);

// The stored due dates of `n` instalments from the first one: each next
// month keeps the first's day (a day the month lacks becomes its last day,
// February's 28 even in a leap year, and the shorter day is carried on);
// a Saturday or a Sunday is stored as the Monday after.
QVector<QDate> VencimentosPedido(const QDate &primeira, int n);

// The request's slips (the window's mode 6): from `d`'s instalments,
// charging type and first due date (`vencimento`, the eight digits typed),
// after `indiceGuia`, which it advances. `pagos` is what is already paid of
// each service (a budget change); the last slip's line of a service takes
// the difference to the line's amount net of the discount less that.
struct ParametrosConta {
    QString emiteConta, vencimento;
    bool atualizando = false;
    QHash<qint64, db::Dinheiro> pagos;
};
void GravaContaPedido(db::Connection &c, const DadosPedido &d, const ParametrosConta &conta, int &indiceGuia,
                      QVector<requests::GuiaRequerimento> &guias);

struct ContextoPedido {
    QString dataProc;                // reference month of new requests, "yyyymm"
    QString operador;                // first 10 characters of the operator hand-off
    QString atendente;               // the hand-off itself, whose name the request row keeps
    QString programa, janela;        // for the audit row
    qint32 numeroCallCenter = 0;     // drawn at clearing: taken instead of a new one
    bool orcamento = false;          // "&Orçamento"
    bool emiteProtocolo = false;
    ParametrosConta conta;
    // Notices of event 3.
    bool enviaSMS = false, enviaEmail = false;
    int decisaoSMS = 2, decisaoEmail = 2;
};

struct PedidoInserido {
    qint32 numero = 0, numPedido = 0;
    QString dataRef;
    int dv = 0;
    qint64 numProtocolo = 0; // 0 when the type issues none
    int situacao = 0;
    QVector<requests::GuiaRequerimento> guias;
};

// Writes the request inside a transaction of its own on `c` (committed on
// success). Throws on every failure with the message the clerk reads;
// nothing of the save is left then.
PedidoInserido InserePedido(db::Connection &c, DadosPedido d, const ContextoPedido &ctx);

// The newest request of the type at the service address (not cancelled,
// a house number other than 0) in one of the states the clerk is asked
// about: the question, or none.
std::optional<QString> MesmoRequerimentoEndereco(db::Connection &req, qint64 rua, const QString &numero,
                                                 const QString &complemento, qint64 tipo);
// A customer registered at the address (house number other than 0,
// compared as text) or, with `cadLote` (14 characters by position), on the
// lot of a connection not cancelled.
bool EnderecoCadastrado(db::Connection &contas, qint64 rua, const QString &numero, const QString &complemento);
bool LoteCadastrado(db::Connection &contas, const QString &cadLote);

// "Conta corrente já cadastrada ..." when the bank account (account and
// digit, trimmed) serves another connection or request; none otherwise.
// With a request number, that request's own rows are not another's.
std::optional<QString> ContaJaCadastrada(db::Connection &contas, const QString &codLigacao, const QString &conta,
                                         qint64 banco, qint64 agencia, qint32 numRequerimento = 0,
                                         const QString &dataRef = {});

// The network data of the connection of the street nearest after the
// house number (the highest one when none is after it), among those with
// a water or sewer network diameter; none without a candidate. House
// numbers that are no number are passed over.
struct RedeProxima {
    QString ladoRedeAgua, ladoRamalAgua, refRamalAgua, ladoRedeEsgoto, ladoRamalEsgoto, refRamalEsgoto;
    qint64 locRedeAgua = 0, locRedeEsgoto = 0;
    qint64 matRedeAgua = 0, matRamalAgua = 0, matRedeEsgoto = 0, matRamalEsgoto = 0;
    db::Dinheiro medidas[12]; // length, depth, diameter of water network, water branch, sewer network, sewer branch
    qint64 pavimentacao[4] = {}, conservacao[4] = {}; // same pipe order
};
std::optional<RedeProxima> BuscaRedeProxima(db::Connection &contas, qint64 rua, const QString &numero);
// The texts the window shows for stored codes.
QString TextoLadoRede(const QString &codigo);
QString TextoLadoRamal(const QString &codigo);
QString TextoReferenciaRamal(const QString &codigo);
QString TextoPavimentacao(qint64 codigo);
QString TextoConservacao(qint64 codigo);

} // namespace rq::ligacao
