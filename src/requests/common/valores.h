#pragma once
// The values pop-up (FrmAdicionar_Valores) hands each item the clerk adds
// to the window that opened it, chosen by that window's vTipo (1: the
// pre-budgets, 2: the connection request, 4: the work-order closing, 5: the
// miscellaneous request, 6 to 8: registration changes and orders without
// request). The receiving window registers itself here while it is open;
// the pop-up calls entregaValores and never includes the window.

#include "platform/db/dinheiro.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace rq::requests {

// One line handed back; each caller takes the arguments its own budget
// routine needs.
struct ItemValores {
    QString mudanca;          // "Inclusão" or "Exclusão"
    qint64 codigo = 0;
    db::Dinheiro qtde;        // hours.minutes for an hour service
    db::Dinheiro valor;       // vValor_Alterado
    bool adicionar = true;    // added to a line of the same service
    qint64 tipoLigacao = 0;   // vTipo 2: the line's connection type, 0 none
    // Priced by quantity (not by the hour). vTipo 5 then first takes the
    // request type of its selected added service, else its own.
    bool porQuantidade = true;
};

// What the connection-request window (vTipo 2) shows the pop-up.
struct ContextoLigacaoValores {
    QStringList tiposLigacao;  // the listed connection types' lines
    QStringList orcamento;     // the budget lines
    bool agua = false, esgoto = false, aguaEsgoto = false;
};

struct ChamadorValores {
    std::function<void(const ItemValores &)> recebe;
    // Puts the focus on the caller's add button when the pop-up unloads.
    std::function<void()> focaBotao;
    // vTipo 2 only.
    std::function<ContextoLigacaoValores()> contexto;
    // vTipo 2: an hour service whose connection type the clerk chooses.
    std::function<void(const ItemValores &, const QString &servico)> relacionaLigacao;
};

// Registers the caller of `vTipo`; one without `recebe` forgets it.
void registraChamadorValores(int vTipo, ChamadorValores chamador);
// The caller registered for `vTipo`; nullptr when there is none.
const ChamadorValores *chamadorValores(int vTipo);
// Hands one item over; false when no window of that vTipo is open.
bool entregaValores(int vTipo, const ItemValores &item);

// The short form the pre-budget register uses (code and quantity).
using DestinoValores = std::function<void(const QString &mudanca, qint64 codigo, db::Dinheiro qtde)>;
void registraDestinoValores(int vTipo, DestinoValores destino);
bool entregaValores(int vTipo, const QString &mudanca, qint64 codigo, db::Dinheiro qtde);

} // namespace rq::requests
