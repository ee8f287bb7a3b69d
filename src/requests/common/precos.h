#pragma once
// Pricing of budget lines: services, materials and fees of table Servico,
// valued the same way wherever a budget is shown, printed or stored (the
// pre-budgets, the request windows' budgets). Fixed-point money only.
//
// A budget is priced as a whole: services and materials first, each line
// by itself; then every fee, from its fixed part and percentages of the
// services and materials totals. Totals are always the sum of the lines, so
// replacing or removing a line can never leave a stale value behind.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QVector>
#include <optional>

namespace rq::requests {

// What pricing needs of a Servico row.
struct Preco {
    QString tipo;           // "S" service, "M" material, "T" fee
    bool hora = false;      // a service whose quantity is hours.minutes
    db::Dinheiro vl_fixo;   // unit price, per hour for an hour service
    db::Dinheiro perc_agua; // fees: percent of the services total
    db::Dinheiro perc_esgo; // fees: percent of the materials total
};

Preco precoDe(const db::Row &servico);
// The item of `codigo`; none when Servico has no such row.
std::optional<Preco> lePreco(db::Connection &c, qint64 codigo);

// a × b, rounded to four decimals (half away from zero).
db::Dinheiro multiplica(db::Dinheiro a, db::Dinheiro b);
// `valor` percent of `base`.
db::Dinheiro percentual(db::Dinheiro valor, db::Dinheiro base);

// v × num / den rounded half away from zero to `casas` decimals from its
// exact value (never rounded twice); 0 when den is 0.
db::Dinheiro escala(db::Dinheiro v, db::Dinheiro num, db::Dinheiro den, int casas);
// A number as clerks type it and the windows show it: "1.234,56", "12,5",
// "1.234" (thousands), "12.5" (a point not grouping thousands is the decimal
// mark) or "1,234.56"; nullopt when it is not a number.
std::optional<db::Dinheiro> LeValor(const QString &texto);

// An hour quantity h.mm: 2 h 30 min is 2.30.
db::Dinheiro quantidadeHoras(int horas, int minutos);
int horasDe(db::Dinheiro qtde);
int minutosDe(db::Dinheiro qtde);

// A service or material line: price × quantity; an hour service
// price × hours + price / 60 × minutes.
db::Dinheiro valorItem(const Preco &p, db::Dinheiro qtde);
// A fee line: fixed part × quantity, plus its percentages (those above 0)
// of the services and materials totals.
db::Dinheiro valorTaxa(const Preco &p, db::Dinheiro qtde, db::Dinheiro servicos, db::Dinheiro materiais);

struct LinhaOrcamento {
    qint64 codigo = 0;
    Preco preco;
    db::Dinheiro qtde;
    db::Dinheiro valor; // set by precifica
};

struct Totais {
    db::Dinheiro servicos, materiais, taxas;
    db::Dinheiro total() const { return servicos + materiais + taxas; }
};

// Values every line and gives the totals.
Totais precifica(QVector<LinhaOrcamento> &linhas);

} // namespace rq::requests
