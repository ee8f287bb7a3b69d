#pragma once
// The work table TEMPORARIO as the queue window uses it outside request
// mode: cut notices for the connections of tbTempOrdemCorte, and the
// unsent selection kept in TEMPORARIO_FILAENVIO between sessions. Every
// routine runs while the caller holds BloqTemporario (fila.h).

#include "platform/db/banco.h"

#include <QString>

namespace rq::mensagens {

// Empties TEMPORARIO and adds one SMS notice (`textoSMS` not null) and one
// e-mail notice (`textoEmail` not null) per connection of tbTempOrdemCorte
// that has a customer. Notices are numbered by position: the SMS pass
// 1..N, the e-mail pass on from N + 1 (from 1 without SMS); a connection
// without customer keeps its number unused. Gives the rows added.
int PreencheTemporarioCorte(db::Connection &contas, const QString &textoSMS, const QString &textoEmail);

// Copies the saved selection back into TEMPORARIO (a saved row whose key is
// in use again is dropped) and empties it. Gives the rows restored.
int RestauraSelecao(db::Connection &contas);

// Appends the rows of TEMPORARIO to the saved selection.
void GravaSelecao(db::Connection &contas);

// The columns a saved selection keeps, in their order: as the target of a
// copy, or as the select list that fills them.
QString ColunasSelecao(bool destino);

} // namespace rq::mensagens
