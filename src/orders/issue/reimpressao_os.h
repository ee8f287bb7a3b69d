#pragma once
// Printing existing work orders again, and the orders raised without a
// request that wait for the next first issue, free of widgets.
//
// A reprint changes neither the order nor its request: it writes the print
// table (rows marked "REIMPRESSÃO" in campo04), the meter rows of
// Temporario3 and, for remote-system types, the remote queue, in one
// transaction on the requests connection (a savepoint when a caller, the
// closing window, holds one). The question on not-executed orders is put
// before that transaction opens, so no box waits while it is held.

#include "orders/issue/impressao_os.h"

#include <QDate>
#include <QString>
#include <functional>

namespace rq {

enum class ModoReimpressaoOS { Requerimento, Referencia, Data, Intervalo };

struct ReimpressaoOS {
    ModoReimpressaoOS modo = ModoReimpressaoOS::Requerimento;
    qint32 numRequerimento = 0; // request mode
    QString dataRef;            // request and reference modes: yyyymm
    QDate data;                 // date mode; invalid: nothing is found
    qint32 osInicial = 0, osFinal = 0;
    // Asked at most once per run, when the selection holds a not-executed
    // order (request and range modes); true prints them.
    std::function<bool()> perguntaIndeferida;
};

enum class ResultadoReimpressaoOS {
    Feito,       // the run ended (see the context: printed rows, interruption)
    PrimeiraVia, // request mode: nothing to reprint, or a request in state 96/97; issue it
};

// The orders a reprint selects, in the mode's order.
db::Rows SelecionaReimpressaoOS(db::Connection &req, const ExecucaoOS &e, const ReimpressaoOS &r);

// One reprint run up to the commit (printing is the caller's). Sets
// e.vCampo04 to "REIMPRESSÃO"; ctx.vInterrompido on failure, leaving nothing.
ResultadoReimpressaoOS OS_Reimpressao(db::Connection &req, ExecucaoOS &e, const ReimpressaoOS &r);

// The waiting orders without request (Observacao "IMPRIMIR") by key;
// `trava` holds them to the end of the transaction.
db::Rows SelecionaEsperaReimpressaoOS(db::Connection &req, const ExecucaoOS &e, bool trava);

// Adds the waiting orders without request (Observacao "IMPRIMIR") to a first
// issue's print table, after its rows, and clears their mark; all in one
// transaction, so a failure keeps every mark.
void OS_ARevelia_Reimpressao(db::Connection &req, ExecucaoOS &e);

// The list of requests sent to the remote system (queue rows 'E'): one row
// per request that has an order (its first by year and number), with the
// time of its sending log. Empties the table first; returns the rows written.
int MontaListaReqRemotoOS(db::Connection &req, const QString &tabela);

} // namespace rq
