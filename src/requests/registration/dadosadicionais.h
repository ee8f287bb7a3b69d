#pragma once
// Additional data of a customer (DadosAdicionaisUsuarioLayout defines the
// fields, DadosAdicionaisUsuario holds one row per connection) as the
// registration-change window offers them: the layout, the options of a
// list field, and the check of a new value that must not repeat another
// connection's. Field names reach SQL only when the layout lists them and
// the table has that column.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::dadosadic {

struct CampoLayout {
    QString campo, titulo, tipo, itens, editavel, aceitaDupl;
    int tamanho = 0;
    bool itensNulo = false; // no option list at all
};

// Every field, in display order (a null title or type reads as a blank).
QVector<CampoLayout> Layout(db::Connection &c);
// The field of a name, compared trimmed and in capitals.
std::optional<CampoLayout> LayoutDoCampo(db::Connection &c, const QString &campo);

// A field name that may reach SQL: a plain name the table has.
bool ColunaValida(db::Connection &c, const QString &campo);

// The items of a list field: split at ";", a blank right after a ";"
// skipped; a list that is one blank gives one blank item.
QStringList ItensOpcao(const QString &itens);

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

} // namespace rq::dadosadic
