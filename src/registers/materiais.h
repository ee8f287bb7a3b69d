#pragma once
// The network and branch data (table MATERIALREDERAMAL) apart from their
// window: the six kinds, the descriptions of one kind, and adding, renaming
// and deleting a description. The kinds share one code space; row 0 is
// never listed.

#include "platform/db/banco.h"

#include <QStringList>
#include <QVector>
#include <optional>

namespace rq::registers::materiais {

// A kind: the window's caption, the callers' combo and the column of
// DadosAdicionaisUsuario02 that holds its codes.
struct Tipo {
    int tipo;
    QString titulo, combo, coluna;
};
const QVector<Tipo> &tipos();
std::optional<Tipo> tipo(int vTipo);

// What a description becomes: trimmed, cut to 20, upper case.
QString descricaoGravada(const QString &texto);

QStringList descricoes(db::Connection &c, int tipo);

enum class Resultado { Feito, Existente, NaoCadastrada, EmUso };
// Adds the description to the kind with the table's highest code + 1;
// Existente when the kind has it already.
Resultado insere(db::Connection &c, int tipo, const QString &descricao);
// Renames the description `atual` of the kind; refused when the kind
// already has the new one (another row would answer to it).
Resultado altera(db::Connection &c, int tipo, const QString &atual, const QString &nova);
// Deletes it unless a connection's network and branch data name its code.
Resultado exclui(db::Connection &c, int tipo, const QString &descricao);

struct Material {
    int tipo = 0;
    qint64 codigo = 0;
    QString descricao;
};
// Every listed row, by kind and code.
QVector<Material> todos(db::Connection &c);

} // namespace rq::registers::materiais
