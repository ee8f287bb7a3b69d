#pragma once
// The version chains as operations, and what follows from them: the
// baseline (the oldest schema the upgrade accepts) is the current registry
// with every operation of the chain undone, newest first; the schema at any
// version is the baseline with the chain's operations up to that version
// done again (its fold). A fixture pair at a version is its fold rendered.
//
// Undoing checks what each operation created against the model: a
// difference (the registry declares a column wider than the step made it)
// fails naming both, so the registry is mended to the step's exact type.

#include "upgrade/operacoes.h"

#include <QString>
#include <QVector>

namespace upgrade {

// The operations one version's block does to one database.
struct Bloco {
    QString versao; // "2.9.10"
    QVector<Op> ops;
};
using Cadeia = QVector<Bloco>; // oldest first

// "6.0.31" -> 6031; -1 for a text that is not a version.
int numeroVersao(const QString &versao);

// The chain of one suite database, as the steps built so far declare it.
const Cadeia &cadeia(schema::Banco banco);

// `atual` with every operation of `c` undone, newest first. Throws
// db::Error naming the version, the operation and both definitions when the
// model does not hold what an operation created.
Modelo linhaBase(const Modelo &atual, const Cadeia &c);
// The registry at the current version with its database's chain undone.
Modelo linhaBase(schema::Banco banco);
// `base` with the blocks of `c` up to `versao` (inclusive) done.
Modelo dobra(const Modelo &base, const Cadeia &c, const QString &versao);

// BASELINE.md: each database's chain undone, the former types the steps do
// not give (assumed), and the baseline as text.
QString documentoLinhaBase();

// A fixture pair at a version: both databases made fresh (existing ones
// replaced) from the two models, their seed rows added, and the version
// written where each database keeps it.
void montaPar(const db::Params &p, const Modelo &contas, const Modelo &requerim, const QString &versao,
              const QString &nomeContas = "CONTAS", const QString &nomeRequerim = "REQUERIM");
// One database of the pair from its model, on an open connection.
void montaBanco(db::Connection &c, const Modelo &m);

} // namespace upgrade
