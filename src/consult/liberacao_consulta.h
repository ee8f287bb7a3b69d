#pragma once
// Releasing a request's work orders from the consultation: the two checks
// on its inspection orders and the writes of a release. A release and its
// audit row are one transaction; so are the paid-bill note and its row.
// Inspections are counted by one grouped query of the connection session,
// never in a shared scratch table.

#include "platform/db/banco.h"
#include "platform/db/retrato.h"

#include <QString>

namespace rq::consulta {

// True when the request's inspection order may be released alone: its
// next order is an inspection, or an inspection of one of its connection
// types stands outside situations '3' and '5' while an order is still in
// '0' or '4'.
bool Verifica_SomenteVistoria(db::Connection &req, qint32 num, const QString &ref, const QString &osDivideNatureza);

enum class NovaVistoria {
    Nao,            // silently refused
    SemTipo,        // "Nenhuma vistoria cadastrada! Verifique."
    Aberta,         // "Existe vistoria em aberto. "
    TodasEmitidas,  // "Todas as vistorias para este requerimento foram emitidas. "
    Liberavel,
};
// Whether a further inspection order may be released.
NovaVistoria Verifica_NovaVistoria(db::Connection &req, qint32 num, const QString &ref, const QString &osDivideNatureza);

// The request row as the consultation remembers it for its actions: its
// release marks, observation and state.
db::Retrato RetratoLiberacao(const db::Row &requerimento, qint32 num, const QString &ref);

// Marks the request released ('S' all, 'Y' the inspection; `novaVistoria`
// also unblocks a further inspection) and writes audit 241 with it, while
// its release marks and its state are still those `carregado` remembers
// (common/estados_liberacao); otherwise throws estados::EstadoMudou naming
// what it is now, or db::Desatualizado when the request is gone, and
// writes nothing.
// The row as this release left it.
db::Row GravaLiberacaoOS(db::Connection &req, qint32 num, const QString &ref, const db::Retrato &carregado, char marca,
                         bool novaVistoria, const QString &numeroTela);
// Puts the paid-bill note in front of the request's observation and writes
// audit 377, while the observation, state and release marks are those
// `carregado` remembers (the note once, never on a release made elsewhere);
// otherwise, or when the request is gone, throws db::Desatualizado. The
// row as the note left it.
db::Row GravaContaPagaApresentada(db::Connection &req, qint32 num, const QString &ref, const db::Retrato &carregado,
                                  const QString &numeroTela);

} // namespace rq::consulta
