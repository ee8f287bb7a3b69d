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

#include <initializer_list>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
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
// in a clerk's box; a number with decimals may be shown grouped ("1.234,56"). `campo` names the field in a refusal (the box's label
// when empty).
void limitaPelaColuna(QLineEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo = {});
// The characters that box takes: a text put in a box is cut there.
int larguraDaCaixa(schema::Banco banco, const QString &tabela, const QString &coluna);
void limitaPelaColuna(QComboBox *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo = {});
// A box whose text is kept as it is typed, up to `largura` characters.
void limitaTextoLivre(QLineEdit *caixa, int largura, const QString &campo = {});
// A note of several lines: what is typed or pasted past the column's length
// is cut where it went in.
void limitaPelaColuna(QPlainTextEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo = {});
void limitaTextoLivre(QPlainTextEdit *caixa, int largura, const QString &campo = {});
void limitaPelaColuna(QTextEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                      const QString &campo = {});
void limitaTextoLivre(QTextEdit *caixa, int largura, const QString &campo = {});

// A text cut to what its column keeps (kept whole by a column without a length).
QString cabeNaColuna(schema::Banco banco, const QString &tabela, const QString &coluna, const QString &texto);
// The operator a request row names (id_operador): the name of the hand-off
// `dadosOperador`, as much of it as the column keeps.
QString OperadorRequerimento(const QString &dadosOperador);
// A number of the column typed the Brazilian way ("1.234,56": thousands
// dots, a decimal comma), as the windows that read it with the Brazilian
// parsers take it; the range and decimals are the column's.
void limitaValorBr(QLineEdit *caixa, schema::Banco banco, const QString &tabela, const QString &coluna,
                   const QString &campo = {});
// Whole digits only, up to `digitos` (counts of copies, days): a box whose
// number goes nowhere near a column.
void limitaDigitos(QLineEdit *caixa, int digitos, const QString &campo = {});
// A box whose text the window itself trims and cuts to `largura` (or
// refuses beyond it, with its own message) before it is stored or looked
// up: it takes what is typed, and the cut is its limit.
void limitaPeloCorte(QLineEdit *caixa, int largura);

// Empty when the box's text can be stored in its column; otherwise the
// refusal to show, naming the field ("Km rodados" ...).
QString recusaDaCaixa(const QLineEdit *caixa);
// At save time, before any transaction: the first of `caixas` whose text
// cannot be stored has its refusal shown (under `titulo`) and takes the
// focus; false then.
bool caixasGravaveis(std::initializer_list<QLineEdit *> caixas, const QString &titulo);
// Names the field in a refusal, where no label is the box's buddy.
void nomeiaCampo(QLineEdit *caixa, const QString &campo);
// The name a refusal gives the box's field.
QString campoDaCaixa(const QLineEdit *caixa);

} // namespace rq
