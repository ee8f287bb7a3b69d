#pragma once
// What the integrated registration change decides around a save, without
// its window: the debt block of the customer, the debtor who owns a new
// CPF, and whether a saved request goes to the transfer now. The window
// asks and shows.

#include "platform/db/banco.h"
#include "requests/misc/insercao.h"

#include <QDate>
#include <QString>
#include <optional>

namespace rq::altcadinteg {

// The type refuses customers with debts and this one has overdue bills
// under its CPF (a customer without CPF is never blocked).
bool BloqueadoPorDebitos(db::Connection &rc, qint64 tipoRequerimento, qint32 codLigacao);

// The new CPF of a ticked CPF item (not blank, not "0", other digits than
// the current one) belongs to a customer with bills overdue before `corte`:
// "O CPF informado pertence ao usuário <nome> (<código>-<dv>) e possui
// débitos em atraso.", the text the clerk is asked on and the audit keeps.
std::optional<QString> DonoDevedorDoCpf(db::Connection &k, bool marcado, const QString &cpfAtual,
                                        const QString &cpfNovo, const QDate &corte);

// Whether a saved request goes to the transfer now (`mensagem`: the box
// when the request or its type is not found). A route being read with bill
// printing holds a change of auxiliary services back.
diversos::Repasse RepasseTransferencia(db::Connection &rc, db::Connection &k, qint32 numero,
                                       const QString &referencia, bool servicosAux, int leituraComImpConta,
                                       const QString &tipoRotaLeit);

} // namespace rq::altcadinteg
