#pragma once
// Reading a saved connection request back for the window (Ve_se_existe):
// every row the window shows, read at once, so a failure leaves the window
// as it was and the window only copies values into its controls.

#include "platform/db/banco.h"

#include <QString>
#include <QVector>
#include <optional>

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

// None when the order does not exist; `semRequerimento` when it exists
// without its request row.
std::optional<PedidoLido> LePedidoSalvo(db::Connection &req, qint64 numPedido, qint64 anoPedido, int tabelaLixo,
                                        bool servicosLote, bool &semRequerimento);

} // namespace rq::ligacao
