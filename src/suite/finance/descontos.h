#pragma once
// Service discounts on bills: an amount granted to a connection, consumed
// month by month on some billing services (a percentage or a fixed amount
// each), written into the month's bill as one negative line that also
// settles the pending discount entry of the billing run.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

namespace suite {

// The month's discount of the connection's first open discount. `Gravar`
// not 0 records what each rule consumed; -1 also writes the bill line,
// lowers the bill and settles the pending entry. Runs in its own
// transaction, nested as a savepoint in the caller's when one is open (the
// billing window's): a month already discounted undoes only this call's
// work and gives 0; a failure then goes to the caller. Alone, a failure is
// rolled back before the clerk is asked; giving up gives 0.
db::Dinheiro Aplica_DescontoServico(db::Connection &contas, qint32 cod_ligacao, const QString &data_ref, int Gravar,
                                    const QString &Formulario);
// One consumption of a discount, closing it when it reaches the amount
// granted.
bool Grava_DescontoServicoConta(db::Connection &contas, qint32 cod_desconto, int Cod_Servico, const QString &data_ref,
                                db::Dinheiro valor_descontado, db::Dinheiro porcento_desconto);

} // namespace suite
