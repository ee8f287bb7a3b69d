#pragma once
// The seal pop-up of a closing without its window: the entries of its list
// (a registered seal or a seal type) and the check of the fields before the
// seal goes back to the closing window. Nothing here writes.

#include "orders/closing/baixa_carga.h"
#include "orders/closing/baixa_listas.h"

#include <QDate>

namespace rq::baixa {

// A seal shows its type, blanks, "*id*number"; a type "*code".
QString TextoLacre(const Lacre &l);
QString TextoTipoLacre(const ItemLista &t);

// The fields checked: `escolhido` is a registered seal chosen for a number
// typed. A refusal names the date box that takes the focus (`foco` 1 the
// installation, 2 the violation; 0 none). No violation date is 1900-01-01.
struct LacreConferido {
    Aviso recusa;
    int foco = 0;
    QDate instalacao, violacao;
};
LacreConferido ConfereLacre(bool escolhido, const QString &instalacao, const QString &violacao, const QDate &hoje);
// The seal handed back to the closing: the entry's, its note ("-" when
// blank) and the checked dates.
InfoLacre InfoDoLacre(const Lacre &l, const QString &obsViolacao, const QDate &instalacao, const QDate &violacao);

} // namespace rq::baixa
