#pragma once
// What a clerk may type into a box that is written to a column, taken from
// the schema model: PostgreSQL refuses a text longer than its column or a
// number out of its type's range, where SQLite keeps either. A box gets its
// column's limit once, when the window is built; at save time the window asks
// the box whether its text can be stored, and refuses with the field named.
//
// Text boxes with no column behind them (a free note kept in a wide column,
// a search term) carry an explicit limit all the same: `limitaTextoLivre`.

#include "schema/esquema.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace rq {

struct LimiteColuna {
    bool numero = false; // whole or decimal number; otherwise text
    int largura = 0;     // characters a box takes (digits, separator and decimals for numbers)
    qint64 minimo = 0;   // whole part's range, for numbers
    qint64 maximo = 0;
    int decimais = 0;
};

// The limit of a column; throws std::logic_error when the schema has no such
// column, so a misspelt name fails where the window is built.
LimiteColuna limiteDaColuna(schema::Banco banco, const QString &tabela, const QString &coluna);
LimiteColuna limiteDoTipo(const schema::Tipo &tipo);

// Gives the box the limit of the column it is written to: a length for text,
// digits (and one decimal separator) for numbers, which never go below zero
// in a clerk's box. `campo` names the field in a refusal (the box's label
// when empty).
void limitaPelaColuna(QLineEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo = {});
void limitaPelaColuna(QComboBox *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo = {});
// A box whose text is kept as it is typed, up to `largura` characters.
void limitaTextoLivre(QLineEdit *caixa, int largura, const QString &campo = {});

// Empty when the box's text can be stored in its column; otherwise the
// refusal to show, naming the field ("Km rodados" ...).
QString recusaDaCaixa(const QLineEdit *caixa);
// The name a refusal gives the box's field.
QString campoDaCaixa(const QLineEdit *caixa);

} // namespace rq
