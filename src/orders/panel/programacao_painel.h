#pragma once
// The scheduling grid's rows, free of widgets: the work orders with an
// active team schedule, by day and team, and the cancellation of
// schedules, which puts the work orders back on the main list.

#include "orders/panel/agendamento_painel.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace rq::painel {

struct LinhaProg {
    QDate dia;            // data_execucao
    int equipe = 0;
    QString textoEquipe;  // "005 - DESCRIPTION"
    QString numeroOS;     // "nnnnnn.yyyy-d"
    QString natureza, endereco;
    QDateTime dataRequerimento;
};

struct CargaProg {
    QList<LinhaProg> linhas;
    bool equipeFaltando = false; // stopped at a team that is not registered
};

// Active schedules of requests whose team has no open collector batch;
// `municipios` (not empty) keeps only districts of those municipalities.
CargaProg Carrega_ProgOS(db::Connection &c, const QString &municipios);

// What the main grid needs of a work order put back: its request column
// ("nnnnnn.mmyyyy-x"), empty when the OS row is gone; and whether it had an
// active schedule to cancel (none when another workstation closed the order
// or cancelled its schedule since the grid was read).
struct OSDesprogramada {
    OSAgendar os;
    QString requerimento;
    bool cancelada = false;
};

// Cancels the active schedules of the work orders in one transaction: only
// 'A' rows become 'C' (closed 'B' history stays), each decided under its
// order's lock, the orders taken by key first. One answer per order given,
// in their order.
QList<OSDesprogramada> CancelaProgramacao(db::Connection &c, const QList<OSAgendar> &ordens);

} // namespace rq::painel
