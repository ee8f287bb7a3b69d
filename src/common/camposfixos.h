#pragma once
// Fixed-width records: a layout is a table of fields (position from 1,
// width, text or number) so a record reads like its layout table. Texts are
// cut to their width and padded with blanks on the right; numbers are
// padded with zeros on the left. Reading gives each field's text as it
// stands at its positions.

#include <QString>
#include <QStringList>
#include <QVector>

namespace rq::fixo {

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
