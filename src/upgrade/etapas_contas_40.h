#pragma once
// The accounts-database steps of blocks 4.0.00 to 5.0.00, by name, as the
// chain calls them; and the month-closing copy reader later blocks share.

#include "upgrade/linhabase.h"
#include "upgrade/passo.h"

#include <QPair>
#include <QString>
#include <QVector>
#include <functional>

namespace upgrade {

using ListaEtapas = QVector<QPair<QString, Etapa>>;

// 4.0.00 to 4.0.02, 4.0.04 to 4.2.02, 5.0.00.
ListaEtapas etapasContas40();
ListaEtapas etapasContas404();
ListaEtapas etapasContas50();
// 5.0.03's fixed-width reading slots.
ListaEtapas etapasContas50Leituras();
// Small steps of 5.0.03 and the meter digits of 5.0.04.
ListaEtapas etapasContas503();
// 5.0.01; 5.0.02 with the steps of its version later blocks run; the rest of 5.0.04.
ListaEtapas etapasContas501();
ListaEtapas etapasContas502();
ListaEtapas etapasContas504();
// 5.0.05.
ListaEtapas etapasContas505();
// 5.0.06.
ListaEtapas etapasContas506();

// The schema work of 4.0.00 to 4.2.02 as blocks, oldest first.
Cadeia cadeiaContas40();

// The name of the month-closing copy of a month ("202403" -> "CC032024");
// empty for a text that is not a year and month.
QString nomeCopiaMes(const QString &anoMes);
// The month before / after a year and month ("202401" -> "202312").
QString mesAnterior(const QString &anoMes);
QString mesSeguinte(const QString &anoMes);

// Reads one month-closing copy through a connection of its own, opened on
// the copy alone and closed when `le` returns. False (nothing run) when the
// copy is not on the server.
bool leCopiaMes(const db::Params &p, const QString &anoMes, const std::function<void(db::Connection &copia)> &le);

} // namespace upgrade
