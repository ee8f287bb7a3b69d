#pragma once
// Work orders sharing one number and year, and their renumbering: one work
// order of each duplicated number (the one of the highest request) gets a
// free number drawn from the counter, in one transaction; the log of the
// changes is saved before the commit, which follows only when it was.
// The orders of one request sharing the number move together, so a number
// shared by one request's orders alone is left as it is: moving it would
// change printed numbers and part nothing.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db { class Connection; }

namespace rq::suporte {

struct OSDuplicada {
    qint64 numRequerimento = 0;
    QString dataRef;
    qint64 numOS = 0, anoOS = 0, codLigacao = 0;
};

// The work orders whose number and year occur more than once in the whole
// table, those of the reference `filtro` ("yyyymm") only when one is given,
// by number, year and request.
QVector<OSDuplicada> ListaOSDuplicadas(db::Connection &req, const QString &filtro);
// Duplicated numbers (number and year) among `lista`.
int GruposDuplicados(const QVector<OSDuplicada> &lista);

struct Renumeracao {
    bool semContador = false;           // no counter row: nothing done
    QVector<QPair<OSDuplicada, qint64>> trocas; // work order and its new number
    QStringList restantes;              // "number/year" still shared by several requests: another run parts them
    QStringList mesmoRequerimento;      // "number/year" shared by one request's orders alone: no run parts them
    QString arquivo;                    // the log written ("" when nothing changed)
};

// The renumbering of the groups of `filtro` (every group when empty): the
// log "numosduplicada_yyyyMMdd_HHmmss.txt" (`agora`) goes to `pasta`. Rows
// of LogTransfDados naming the work order and its request follow it.
// Throws on a failure; nothing is then changed and no log is left.
Renumeracao CorrigirOSDuplicada(db::Connection &req, const QString &filtro, const QString &pasta,
                                const QDateTime &agora);

} // namespace rq::suporte
