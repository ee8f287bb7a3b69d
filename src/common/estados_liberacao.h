#pragma once
// The release of a request's work orders (`Requerimento.OSconfirmada`: 'S'
// all released, 'Y' the inspection only, anything else none; with
// `Bloqueia_NovaVistoria` 'N' a further inspection released) changes here,
// as common/estados does for the request's state: each release is a row
// of a table, the request is re-read under its hold inside the writer's
// transaction and compared with what the screen loaded (its marks and its
// state), and a request moved since is refused with EstadoMudou naming
// what it is now, nothing written. A request gone throws
// db::Desatualizado (the screen reloads).

#include "common/estados.h"
#include "platform/db/retrato.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::estados {

enum class AcaoLiberacao {
    Liberar,         // all its orders: 'S'
    LiberarVistoria, // the inspection order only: 'Y'
    NovaVistoria,    // a further inspection: 'Y' and Bloqueia_NovaVistoria 'N'
};

struct TransicaoLiberacao {
    AcaoLiberacao acao;
    const char *nome;
    QStringList de; // the marks it moves from ("" stands for any not released)
    QString para;
};

const QVector<TransicaoLiberacao> &tabelaLiberacao();
const TransicaoLiberacao &transicao(AcaoLiberacao a);
// The mark read as the table reads it: "S", "Y" or "" (none released).
QString marcaLiberacao(const QString &osConfirmada);
// The request's state, too: a cancelled request's orders are never released.
bool permite(AcaoLiberacao a, const QString &osConfirmada, int situacao);
// "com as O.S liberadas", "com a O.S de vistoria liberada", "sem O.S liberada".
QString descricaoLiberacao(const QString &osConfirmada);

// Inside the caller's open transaction on `c`: the request `carregado`
// remembers re-read under its hold, refused when its marks or its state
// are no longer those remembered, or when `a` may not move it. The row now.
db::Row seguraLiberacao(db::Connection &c, const ChaveReq &k, const db::Retrato &carregado, AcaoLiberacao a);
// The release's marks written on a row seguraLiberacao took in this
// transaction; the columns written, as written.
QVector<db::Alteracao> moveLiberacao(db::Connection &c, const ChaveReq &k, AcaoLiberacao a);

} // namespace rq::estados
