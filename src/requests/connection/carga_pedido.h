#pragma once
// Reading a saved connection request back for the window (Ve_se_existe):
// every row the window shows, read at once, so a failure leaves the window
// as it was and the window only copies values into its controls.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>
#include <utility>

namespace rq::ligacao {

struct MacroLido {
    bool propria = false; // the request's own connection is the macro meter
    qint64 codLigacao = 0;
    QString dv, nome;     // of the linked connection; empty when it is not registered
};

struct InscricaoLida {
    db::Row linha;                 // Pedido_LigacaoDadosAdic06
    std::optional<db::Row> imovel; // its Pedido_LigacaoDadosAdic06b row
};

struct PedidoLido {
    db::Row pedido, requerimento;
    std::optional<db::Row> endRequerente, endCorresp; // dadosadicionaisusuario11, tipo_reg 2 and 0
    QVector<MacroLido> macros;                         // in reading order, up to the own macro row
    QVector<InscricaoLida> inscricoes;
    QVector<std::pair<db::Row, QString>> convenios;    // row and agreement name
    std::optional<db::Row> servicosLote;               // Pedido_LigacaoDadosAdic07
    std::optional<db::Row> rede;                       // DadosAdicionaisUsuario02 of the order
    db::Rows orcamento;                                // origem 1, by service
    db::Rows tipos;                                    // connection types with their register row
    std::optional<QString> lixoLigacao;                // DADOSADICIONAISUSUARIO06b.Lixo of the connection
};

// The key (number, reference) of the request an order belongs to: what
// the window holds before it reads the rest. None when the order does not
// exist.
std::optional<std::pair<qint64, QString>> RequerimentoDoPedido(db::Connection &req, qint64 numPedido,
                                                               qint64 anoPedido);

// None when the order does not exist; `semRequerimento` when it exists
// without its request row.
std::optional<PedidoLido> LePedidoSalvo(db::Connection &req, qint64 numPedido, qint64 anoPedido, int tabelaLixo,
                                        bool servicosLote, bool &semRequerimento);

// What a loaded request still lets the clerk change, from its state, its
// slips, its open work orders and an open debt-settlement guide.
struct EstadoPedido {
    bool orcamento = true, parcelamento = true, tipoLigacao = true;
    bool estado8 = false;
    db::Dinheiro valorPago;   // paid instalments of the request's slip
    QDate vencimento;         // of the first slip by index with a value, else the first one; none without slips
    bool quitacao = false;    // an open debt-settlement guide holds the slip
    db::Rows orcamentoOrigem0; // state 92 with slips of value: the lines of the budget work order
};
EstadoPedido RegrasEstadoPedido(db::Connection &req, qint32 numero, const QString &dataRef, int situacao);

} // namespace rq::ligacao
