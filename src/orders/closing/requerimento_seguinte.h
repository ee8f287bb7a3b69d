#pragma once
// A follow-up request raised from a work order's request (by the closing or
// by a supervisor's decision): number, check digit and protocol drawn in the
// caller's transaction, audit 8, the new request row copied from its
// origin, the origin's address rows and the protocol row, all through the
// caller's connection so they commit or roll back with it.

#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace rq::baixa {

// A refusal the clerk is told about, when it has a text (the caller rolls
// back first).
struct RecusaSeguinte : std::runtime_error {
    explicit RecusaSeguinte(const QString &texto) : std::runtime_error(texto.toStdString()) {}
    QString texto() const { return QString::fromStdString(what()); }
};

struct NovoSeguinte {
    int tipo = 0;
    QString referencia;       // the new request's month, "yyyymm"
    QString textoAuditoria;   // after "number: " in the audit row
    QString especie;          // the protocol's kind and subject
    QDateTime dataRequerimento;
    QString idOperador;
    QString observacao, observacaoReq;
    // Requester and documents; empty `nomeRequerente` keeps the origin's.
    QString nomeRequerente;
    bool documentosDaOrigem = false;
    QString operador, programa, janela; // of the audit row
};

struct RequerimentoSeguinte {
    qint32 num = 0;
    QString ref;
    int dv = 0;
    qint64 protocolo = 0; // 0 when the type issues none
    db::Row tipo;
};

// The origin's number as the notes name it: "00012/032024-5".
QString NumeroOrigemSeguinte(const db::Row &origem);

// Throws RecusaSeguinte for a missing counter row or a number already
// taken; database errors reach the caller.
RequerimentoSeguinte CriaRequerimentoSeguinte(db::Connection &c, const db::Row &origem, const NovoSeguinte &n);

} // namespace rq::baixa
