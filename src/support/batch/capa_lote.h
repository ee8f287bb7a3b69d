#pragma once
// Repairs of a bank batch of written-off slips: moving a batch entered
// with a wrong payment date, bank, agency or number to the right ones (its
// cover and its slips, in the current request database and, for a closed
// month, in that month's copy, in one transaction with the audit row), and
// taking lost slips' count and value off a batch cover of the accounts
// database.

#include "platform/db/dinheiro.h"

#include <QDate>
#include <QString>

namespace db { class Connection; }

namespace rq::suporte {

struct LoteBanco {
    QDate dtPagto;
    int banco = 0, agencia = 0, lote = 0;
    // "dd/mm/yyyy-bbb-aaaa-ll", as the audit names it.
    QString texto() const;
};

// The bank and agency are registered (accounts database).
bool BancoCadastrado(db::Connection &c, int banco, int agencia);

enum class Movimento { Feito, AtualNaoAchado, NovoEmUso };

// Moves `atual` to `novo` on `c` (the current request database beside the
// accounts one), and first in the request copy `copiaReq` when one is named
// (a closed month). Every database written must hold the current batch and
// none the new one, else nothing moves. `mesMostrado` "mm/yyyy" goes to the
// audit row.
Movimento AlteraCapaLote(db::Connection &c, const LoteBanco &atual, const LoteBanco &novo, const QString &copiaReq,
                         const QString &mesMostrado, const QString &janela);

enum class Ajuste { Feito, NaoAchado, Negativo };

// Takes `qtde` slips and `valor` off the batch cover on the accounts
// connection `contas`; a count or value that would go below zero is refused.
Ajuste AtualizaCapaLote(db::Connection &contas, const LoteBanco &l, int qtde, db::Dinheiro valor);

} // namespace rq::suporte
