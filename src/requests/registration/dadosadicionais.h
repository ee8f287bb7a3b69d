#pragma once
// Additional data of a customer as the registration-change window edits
// them: the check of a new value that must not repeat another connection's
// (the layout reader is in common/dadosadicionais_layout.h).

#include "common/dadosadicionais_layout.h"
#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::dadosadic {

// The change text of item 90 and the transfer split at these.
bool TemDelimitador(const QString &valor);

struct Validacao {
    bool semCampo = false;    // "Campo adicional não existe. Verifique!"
    bool naoNumerico = false; // a "Número" value that is no number
    bool duplicado = false;   // another connection holds the value
    bool ok() const { return !semCampo && !naoNumerico && !duplicado; }
};
// Checks the new value of a field for the picked connection. `valor` is
// the grid's cell (a yes/no field: "þ" ticked). Every value is bound.
Validacao ValidaDadoAdicional(db::Connection &c, const QString &campo, const QString &valor, qint64 codLigacao);
// The same for a field already looked up; `banco` as in LayoutDoCampo.
Validacao ValidaDadoAdicional(db::Connection &c, const CampoLayout &l, const QString &valor, qint64 codLigacao,
                              const QString &banco = {});
// What a duplicate is told, with the field's title.
QString TextoDuplicado(const QString &titulo);

} // namespace rq::dadosadic
