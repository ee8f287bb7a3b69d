#pragma once
// Questions put to the database server itself, each over a private
// connection closed before the answer: does a suite database exist, which
// suite databases are there.

#include "platform/db/banco.h"

#include <QString>
#include <QStringList>

namespace rq {

// The database exists and is one of the suite's. With `mostraMensagem`
// a missing database is reported in a box.
bool Verifica_BancoDados(const QString &nome, bool mostraMensagem);

// Names (upper case) of every suite database on the server of `p`.
QStringList ListaBancosServidor(const db::Params &p);

// Whether the suite database exists (the file or the schema), without
// opening it.
bool ExisteBancoServidor(const db::Params &p, const QString &nome);

} // namespace rq
