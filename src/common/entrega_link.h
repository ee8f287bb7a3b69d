#pragma once
// Where a web solicitation is handed to the request window of its request
// type's Tipo (1 connection request, 2 miscellaneous request, 3 work order
// without request). Each area registers its window's hand-over at start, so
// the web-request window reaches them without linking them.

#include "platform/db/banco.h"

#include <QString>
#include <functional>

class QWidget;

namespace rq {

struct SolicitacaoParaJanela {
    db::Row usuario;          // the customer's usuario row
    QString tipoRequerimento; // the request type's description
    qint16 tipoLigacao = 0;
    qint16 parcelas = 1;
    QString observacao;
    int destino = 0;          // 0 screen, 1 printer
    bool upload = false;
    qint32 numSolicitacao = 0;
};

struct EntregaLink {
    // Opens the window when it is not open (shown, then hidden), fills and
    // saves it; true when a request was saved.
    std::function<bool(const SolicitacaoParaJanela &)> dispara;
    // Unloads the window, if open.
    std::function<void()> fecha;
};

void registraEntregaLink(int tipo, EntregaLink entrega);
// Null when no area registered the Tipo.
const EntregaLink *entregaLink(int tipo);
void limpaEntregasLink();

// Hides a window a hand-over opened (its MDI frame with it).
void escondeJanelaLink(QWidget *janela);

} // namespace rq
