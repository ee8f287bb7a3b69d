#pragma once
// The checks a return passes line by line before anything of it is applied.
// A field that cannot be what its record says (a date that is no date or
// lies outside the batch's period, a number that is no number or does not
// fit its column, a text with control characters or longer than its column)
// refuses its line; two results of one order that differ refuse both. A
// refused line is named in the critique with its number, field and value,
// and the rest of the return goes on: one bad line never blocks a batch.

#include "orders/returns/linhas_retorno.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

namespace db {
class Connection;
}

namespace rq::retorno {

struct RecusaLinha {
    QVector<qint64> linhas; // the refused lines' numbers (two for a conflicting duplicate)
    QString tipo;           // "D10", "D80", ...
    QString chave;          // the order key as the line gives it, trimmed
    QString campo;          // the field, as the critique names it
    QString valor;          // the value read (control characters shown as "?")
    QString motivo;
};

struct ValidacaoRetorno {
    QSet<qint64> recusadas; // every line left out (an identical repeat too)
    QVector<RecusaLinha> recusas;
};
// The refused lines' numbers in order, "1, 3, 4".
QString LinhasRecusadas(const ValidacaoRetorno &v);

// What the checks need of the run: the period the batch's dates must lie
// in, and whether the lines came from the web (whose blank codes read 0).
struct RegrasRetorno {
    QDate inicio, fim;
    bool web = false;
};

// The period of batch `lote` of month `mes`: from its sending day (the
// month's first day when it has none) to tomorrow, so a collector's clock a
// little ahead is not refused.
RegrasRetorno PeriodoDoLote(db::Connection &c, qint32 lote, const QString &mes, bool web);

// Checks the results (`d10`) and the other record lines of a return. The
// additional-data answers (D80 "8" codes) are checked against the column
// their layout names, read through `c`.
ValidacaoRetorno ValidaRetorno(db::Connection &c, const QVector<LinhaLida> &d10, const QVector<LinhaLida> &outras,
                               const RegrasRetorno &regras);

// Whether `campo` (columns 4-18 of a line, trimmed or not) is an order key:
// eleven digits.
bool ChaveDeOS(const QString &campo);

// The critique text of a refusal ("LINHA 12 D10 RECUSADA - ...").
QString TextoRecusa(const RecusaLinha &r);

} // namespace rq::retorno
