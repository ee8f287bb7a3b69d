#pragma once
// Saving a loaded connection request over the stored one, apart from the
// window. Everything is written through the connection given, the one that
// holds the request row (the loading's hold), in one transaction over both
// databases: the contacts of the message queue, the budget change (budget
// rows, reversal and inclusion groups, zeroed open slips, new slips,
// re-dating), the request and connection-order rows, the connection types
// and the change audit. A failure throws and leaves none of it.

#include "requests/common/guias_requerimento.h"
#include "requests/connection/gravacao_pedido.h"

#include <QString>
#include <QVector>
#include <stdexcept>

namespace db { class Reserva; }

namespace rq::ligacao {

struct ContextoAtualizacaoPedido {
    // What the loaded request's state lets change.
    bool alteraOrcamento = true, alteraParcelamento = true, alteraTipoLigacao = true;
    bool exigeTipoLigacao = false;  // every budget line must carry a connection type
    bool novaOSOrcamento = false;   // a rejected budget (93) goes back for a new one (90)
    db::Dinheiro valorPago;         // paid to date on the request's slips
    QString email, celular;         // the requester's contacts, for the message queue
    QString emiteConta, vencimento; // the type's slip switch; the first due date typed (digits)
    QString dataProc, operador, programa, janela;
    // The window's hold on the request, whose connection the update writes
    // through, and the state it loaded (-1 unknown).
    const db::Reserva *reserva = nullptr;
    int situacaoCarregada = -1;
};

struct PedidoAtualizado {
    bool encontrado = false; // the request and its connection order were there
    int situacao = 0;        // as stored
    bool orcamentoAlterado = false; // the budget change ran
    int grupoEstorno = 0, grupoInclusao = 0; // 0: none written
    int auditorias = 0;
    QVector<requests::GuiaRequerimento> guias; // new slips
};

// A budget line without a connection type where every line needs one.
struct OrcamentoSemTipoLigacao : std::runtime_error {
    OrcamentoSemTipoLigacao() : std::runtime_error("budget line without connection type") {}
};

// Writes the screen `d` over the stored request (d's number and reference)
// in a transaction of its own on `c` (a savepoint when `c` holds one). Not
// found: nothing written. A request cancelled, sent or concluded meanwhile
// is refused (requests::RequerimentoRecusado), one held by another
// workstation is a lock error; nothing written either way.
PedidoAtualizado AtualizaPedido(db::Connection &c, const DadosPedido &d, const ContextoAtualizacaoPedido &ctx);

// The budget change alone (inside the caller's transaction on `c`): the
// stored budget brought in line with `d`'s list and, when the charge
// changed, the open lines reversed, open slips zeroed, new slips written
// and grouped; then the open slips re-dated when the first due date moved.
// `tipoCobrancaGravado` is the request row's code.
void Atualiza_Orcamento(db::Connection &c, const DadosPedido &d, const ContextoAtualizacaoPedido &ctx,
                        int tipoCobrancaGravado, PedidoAtualizado &r);

// The change audit of one row (mode 1 Requerimento, else Pedido_ligacao):
// one audit row (operation 12) per listed column whose value differs from
// the one read before the update; a null on either side is no difference.
struct AuditoriaPedido {
    QString dataHora, texto, operador, programa, janela;
};
int Checa_Modificacoes(db::Connection &c, int modo, const db::Row &lido, const db::Row &gravado,
                       const AuditoriaPedido &a);
// "000123.032024-7: PEDIDO DE LIGAÇÃO" of a request row.
QString TextoAuditoriaPedido(const db::Row &requerimento);

} // namespace rq::ligacao
