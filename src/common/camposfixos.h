#pragma once
// Fixed-width records: a layout is a table of fields (position from 1,
// width, text or number) so a record reads like its layout table. Texts are
// cut to their width and padded with blanks on the right; numbers are
// padded with zeros on the left. Reading gives each field's text as it
// stands at its positions.

#include "common/digitos.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::fixo {

// Characters [inicio, inicio + tamanho) of a text, counting from 1; what
// lies past the end is missing, as with Mid().
QString Pedaco(const QString &texto, int inicio, int tamanho);
// Value of the leading digits, blanks skipped (as Val() of the original
// screens reads "    1234" and "12 3"); 0 when there are none.
qint64 ValorNumerico(const QString &texto);
// Non-empty and only digits once trimmed.
bool Numerico(const QString &texto);
inline QString Zeros(qint64 n, int digitos) { return zeros(n, digitos); }
// The text as the records' files (Windows-1252) hold it, one character a
// byte: what the code page lacks (an emoji, a Greek letter) becomes one "?",
// so a field's width in characters is its width in the file.
QString NaPaginaDoArquivo(const QString &texto);
// Cut to the width and padded with blanks on the right / on the left.
QString Ajusta(const QString &texto, int largura);
QString AlinhaDireita(const QString &texto, int largura);
// A text field of exactly `largura` characters: a trimmed text that fits is
// padded with `preenche` on the right (on the left when `direita`); one that
// does not fit keeps the first characters of the untrimmed text.
QString Formata_Campo(const QString &texto, QChar preenche, int largura, bool direita = false);

// Why a number's text (trimmed) cannot fill a numeric field of `largura`
// exactly: a sign, which a bank or a collector reads as another number, or
// more characters than the field, whose cut would leave a different number.
enum class Excesso { Nenhum, Negativo, Largo };
Excesso NaoCabe(QStringView numero, int largura);
Excesso NaoCabe(qint64 numero, int largura);

enum class Tipo { Texto, Numero };

struct Campo {
    int posicao; // first position, from 1
    int largura;
    Tipo tipo = Tipo::Texto;
};
using Layout = QVector<Campo>;

// The record's length: the end of its last field.
int comprimento(const Layout &layout);
// One value per field, in the layout's order.
QString escreve(const Layout &layout, const QStringList &valores);
// One text per field, untrimmed; a short record gives blanks past its end.
QStringList le(const Layout &layout, const QString &registro);

} // namespace rq::fixo
