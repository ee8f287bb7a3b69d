#pragma once
// The streets (table logradouro) apart from the window: the entries of the
// street and district boxes, the district's locality, the street entry the
// request windows list, and the active connections that block a
// cancellation. Writes go through the register routines (cadastro.h).

#include "common/modelo_entradas.h"
#include "registers/cadastro.h"

#include <QVector>
#include <optional>

namespace rq::registers::logradouro {

const Definicao &definicao();

// A box entry: the name, 100 blanks and the code ("0000000" for streets,
// "0000" for districts); the code also travels in the item data.
using Entrada = EntradaLista;
QString entrada(const QString &nome, qint64 codigo, int digitos);
// The widest entry of a name `largura` long whose code has at most `digitos`.
int larguraEntrada(int largura, int digitos);

// Every street (both situations), by name; only the operator's
// municipalities when the run restricts them.
QVector<Entrada> logradouros(db::Connection &c);
// Its statement, with its values.
db::Read leituraLogradouros();
// The active districts, by name, restricted likewise.
QVector<Entrada> bairros(db::Connection &c);
// Any district by code, cancelled ones too.
std::optional<Entrada> bairro(db::Connection &c, qint64 codBairro);

struct Local {
    QString localidade;
    QString municipio; // "NAME - UF"
};
std::optional<Local> localBairro(db::Connection &c, qint64 codBairro);

// The entry of the street in the request windows' street boxes; none when
// its district has no locality.
std::optional<QString> textoEntrega(db::Connection &c, qint64 codLogradouro);

} // namespace rq::registers::logradouro
