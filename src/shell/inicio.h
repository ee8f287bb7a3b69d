#pragma once
// Small pieces of the start: the operator hand-off, month texts of the
// status bar, and the operator's municipalities.

#include <QString>
#include <QStringList>

namespace rq {

// The hand-off given on the command line; it takes the place of the clipboard.
void defineEntregaOperador(const QString &texto);
void limpaEntregaOperador();
// The hand-off: the command line's when given, else the clipboard's text,
// which is then cleared (a second program finds none).
QString LeEntregaOperador();

// Builds a hand-off: name in characters 1-34, identifier in 35-44, then one
// 50-character slot per menu name.
QString MontaEntregaOperador(const QString &nome, const QString &identificador, const QStringList &menus = {});

// The processing month after the last closed month "yyyymm", as "MM/yyyy";
// "" when the text is not a month.
QString MesProcessamento(const QString &dataUltFech);
// The request reference month after the last closed month, as "yyyyMM"; "".
QString MesReferencia(const QString &dataUltFech);

// Municipality codes "0000" separated by ", ": every municipality (mode 0)
// or the operator's (mode 1). "" when there is none or the read is given up.
QString Busca_MunicipiosOperador(int modo);

} // namespace rq
