#pragma once
// The program's one lock order, checked after every test of every test
// program: a transaction that locks or writes rows of a table ranked before
// one it touched earlier, or rows of one table below a key it took before
// (in the order of the columns the program takes that table's rows by),
// fails the test, naming both tables and statements (two writers taking the
// same rows the other way round deadlock on PostgreSQL). The record comes
// from the database layer's lock notices (registro_travas.h).

#include "harness/registro_travas.h"

#include <QString>
#include <vector>

namespace rqtest {

struct ViolacaoOrdem {
    QString conexao;
    QString antes, depois;       // tables: `depois` ranks before `antes` (or is it, a lower key)
    QString sqlAntes, sqlDepois; // the statements that touched them
    QString texto() const;
};

// The violations of the transactions given, those the allow-list names left
// out.
std::vector<ViolacaoOrdem> confereOrdem(const std::vector<rqtest::travas::TransacaoVista> &transacoes);

// Switches the record on and adds the check to every test (main calls it).
void instalaConferenciaDeOrdem();

} // namespace rqtest
