#pragma once
// The values pop-up (FrmAdicionar_Valores) hands each item the clerk adds
// to the window that opened it, chosen by that window's vTipo (1: the
// pre-budgets). The receiving window registers itself here while it is open;
// the pop-up calls entregaValores and never includes the window.

#include "platform/db/dinheiro.h"

#include <QString>
#include <functional>

namespace rq::requests {

// mudanca: "Inclusão" or "Exclusão"; qtde: hours.minutes for an hour service.
using DestinoValores = std::function<void(const QString &mudanca, qint64 codigo, db::Dinheiro qtde)>;

// Registers the receiver of `vTipo`; an empty function forgets it.
void registraDestinoValores(int vTipo, DestinoValores destino);
// Hands one item over; false when no window of that vTipo is open.
bool entregaValores(int vTipo, const QString &mudanca, qint64 codigo, db::Dinheiro qtde);

} // namespace rq::requests
