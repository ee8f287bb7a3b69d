#pragma once
// The extra requesters of a request (REQUERIMENTO_RequerenteAdicional):
// neighbours who asked for the same service are added to one request
// instead of making one request each. Requesters are told apart by their
// connection code (0 for none).

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>

namespace rq::diversos {

// "00007 (P)" + 16 blanks + name for the main requester, "00007" + 21
// blanks + name for an extra one.
QString LinhaRequerente(qint64 codLigacao, const QString &nome, bool principal);
// The code a requester line begins with.
qint64 CodigoLinhaRequerente(const QString &linha);

// The extra requesters' lines, by name.
QStringList RequerentesAdicionais(db::Connection &req, qint32 numero, const QString &dataRef);

enum class Adicao { Adicionado, Repetido, Fechado };
struct ResultadoAdicao {
    Adicao resultado = Adicao::Fechado;
    int indice = 0;
};
// Adds a requester (name in upper case) and appends the observation, when
// given, to the request's observation, in one transaction; the running
// number is drawn inside it. A request that is missing, sent, concluded or
// cancelled takes none; a code already added is refused.
ResultadoAdicao AdicionaRequerente(db::Connection &req, qint32 numero, const QString &dataRef, qint64 codLigacao,
                                   const QString &nome, const QString &operador, const QString &observacao);
void RemoveRequerente(db::Connection &req, qint32 numero, const QString &dataRef, qint64 codLigacao);

} // namespace rq::diversos
