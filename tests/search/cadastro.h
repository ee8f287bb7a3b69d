#pragma once
// A small customer and request register for the search tests.

#include "harness/textos.h"
#include "harness/fixture.h"

namespace rqtest {

// Customers 1, 2, 3, 4, 5 and 12345 with their streets, districts,
// localities, municipalities 1 and 2, reading routes, inscriptions and debt
// certificates; request types, requests, connection and work orders.
void CriaCadastro(db::Connection &contas, db::Connection &requerim);

void InsereUsuario(db::Connection &contas, const QVariantMap &valores);

} // namespace rqtest
