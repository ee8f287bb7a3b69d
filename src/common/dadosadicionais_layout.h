#pragma once
// The layout of a customer's additional data (DadosAdicionaisUsuarioLayout
// defines the fields, DadosAdicionaisUsuario holds one row per connection):
// read by the registration-change window, which edits the values, and by
// the consultation's work-order viewer, which shows them. Field names reach
// SQL only when the layout lists them and the table has that column.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>
#include <QVariant>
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
// `banco`: the accounts database as `c` names it (empty: its own), so a
// writer reads through the connection that holds its transaction.

// The field of a name, compared trimmed and in capitals.
std::optional<CampoLayout> LayoutDoCampo(db::Connection &c, const QString &campo, const QString &banco = {});

// A field name that may reach SQL: a plain name the table has.
bool ColunaValida(db::Connection &c, const QString &campo, const QString &banco = {});

// The items of a list field: split at ";", a blank right after a ";"
// skipped; a list that is one blank gives one blank item.
QStringList ItensOpcao(const QString &itens);

// A stored yes/no value reads as false when Null, blank, "0", "N" or "FALSE".
bool SimNaoVerdadeiro(const QVariant &v);
// A stored value as the grids show it: dates as "dd/mm/yyyy" (with the time
// when it is not midnight; the day zero as its time alone), text trimmed;
// Null gives an empty text.
QString TextoValor(const db::Row &r, const QString &coluna);

} // namespace rq::dadosadic
