#pragma once
// Each area of the system declares its tables in a function of its own;
// the registry runs them all.

#include "schema/esquema.h"

namespace schema {

using AreaTabelas = void (*)(Registro &);
using AreaDados = void (*)(db::Connection &contas, db::Connection &requerim);

// Declarations, one per file tabelas_*.cpp.
void tabelasBase(Registro &r);

// Reference rows a fresh database needs.
void dadosBase(db::Connection &contas, db::Connection &requerim);

inline QVector<AreaTabelas> areasDeTabelas() { return {tabelasBase}; }
inline QVector<AreaDados> areasDeDados() { return {dadosBase}; }

} // namespace schema
