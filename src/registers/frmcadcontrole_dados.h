#pragma once
// Reading and saving the system parameters: the parameter row (`Controle`),
// the request system's switches, the print groups per operator and the
// parameters' listing. The window hands over its controls' texts by control
// name and shows what comes back.
//
// A save is one transaction on the request connection, which also writes
// the accounts tables (the parameter row, the settings store and the audit
// rows) so all of it commits or rolls back together; the error translator's
// Retry repeats the failing step inside it.
//
// A save writes what the clerk changed since the window loaded, decided
// from the row and settings re-read under lock: a value another workstation
// saved meanwhile stands unless this clerk changed it too, which refuses the
// whole save. A value the clerk left alone is still written in the window's
// own form (a blank date as today, a switch never stored) while nobody else
// changed it.

#include "common/erros.h"
#include "platform/db/banco.h"
#include "platform/db/retrato.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace rpt {
class Relatorio;
}

namespace rq::controle {

// Texts by control name: a box's text, a list's text, "S"/"N" for a check box.
using Textos = QMap<QString, QString>;

struct Carga {
    bool temLinha = false;  // the parameter row exists
    QString cidade;         // the installation's city, upper-cased and trimmed
    Textos textos;          // what each loaded control shows
    bool habilita16 = false;// switch 16 may change (the row divides by "X")
    QStringList cores;      // the legend's eight colour texts, stored or default
    db::Retrato linha;      // the parameter row as read
    Textos armazenados;     // each switch's stored value by control name; absent: no row
};

// Reads the parameter row and the switches as the window's load does.
// Throws db::Error.
Carga Carrega();

enum class Resultado {
    Gravado,
    SemCodigoBarras,  // bar codes wanted without segment or company code
    SegmentoInexistente, // a segment no collection code can carry (SegmentoFebraban)
    SenhaDiferente,   // remote settings on, password and confirmation differ
    SemLinha,         // no parameter row
    Falhou,           // a step failed and the operator left: nothing written
    Desatualizado,    // a value changed here was changed elsewhere since the load: nothing written
};

// Saves what the window shows against what it loaded (`carregada`).
// Failures go to the error translator through `p`; a refusal names the
// control of the value in `alterado`. After a save the register windows
// opened from now on take the new time-out and the main window re-applies
// its menus.
Resultado Grava(const Textos &t, const Carga &carregada, Protecao &p, QString *alterado = nullptr);

// Rebuilds the print groups per operator on the connection that holds the
// save's transaction: with the switch off the table is emptied; turned on
// (`mudou`), every operator of the local settings file gets every active
// request type that issues work orders, their print groups and subgroups,
// the district print groups and the active teams. Throws db::Error.
void Atualiza_GrupoImpOperador(db::Connection &c, const QString &grupoPorOp, bool mudou);

// The parameters' listing as the window prints it (template, data files).
void preparaImpressao(rpt::Relatorio &RptPrint);

} // namespace rq::controle
