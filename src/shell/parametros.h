#pragma once
// Names of the suite's systems per edition, and the shared parameters
// read once at start.

#include <QString>

namespace rq {

// programa: the executable's file name (an edition-1 program begins with "QVN").
void Define_NomesSistema(const QString &programa = {});
void Carrega_Parametros();

} // namespace rq
