#pragma once
// Whether a value read from outside (a return file, a web answer) can be
// stored in a column as the schema model declares it. PostgreSQL refuses an
// over-long text or an out-of-range number and SQLite keeps it, so a value is
// checked against the model before it is written, the same on both backends.
// The ranges are the declared types' (a tinyint holds 0 to 255 even where
// the backend stores it wider).

#include "schema/esquema.h"

#include <QString>

namespace schema {

// The column's declared type; null when the model does not know it.
const Coluna *ColunaDoModelo(Banco banco, const QString &tabela, const QString &coluna);

// Why `valor` does not fit `col` ("" when it does): "maior que N caracteres"
// for a text, "não numérico" or "fora da faixa A a B" for a number. A blank
// text fits any number column as 0. Dates and other kinds are left to the
// caller.
QString ForaDaColuna(const Coluna &col, const QString &valor);
// The same by name; a column the model does not know fits.
QString ForaDaColuna(Banco banco, const QString &tabela, const QString &coluna, const QString &valor);
// A text for a text column cut to the column's width; any other value, or
// a column the model does not know, as it is.
QString CortadoParaColuna(Banco banco, const QString &tabela, const QString &coluna, const QString &valor);
// Whether the model declares the column as text (Char or VarChar).
bool ColunaDeTexto(Banco banco, const QString &tabela, const QString &coluna);

} // namespace schema
