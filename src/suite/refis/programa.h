#pragma once
// A debt-renegotiation (REFIS) programme: loading it into the run's state and
// the discounts its bands grant. A band grades the discount on fine, interest
// and monetary correction by the agreement's instalment count or by the
// charge's amount; band kind 3 gives each band one charge class.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QString>
#include <optional>

namespace suite {

// Charge classes, as the bands name them.
enum ClasseRefis { Multa = 0, Juros = 1, Correcao = 2 };

// Loads programme `codigo` (-1: the one marked as the renegotiation default)
// into rq::estado().Refis and writes its code back. Not found: the three
// discount service codes become 0 (no programme in force) and `codigo` stays.
// A band whose numbers are not numbers refuses the whole load with a box
// naming the band: false, state and `codigo` untouched.
bool Carrega_ControleRefis(db::Connection &contas, qint16 &codigo);
void Limpa_ControleRefis();

// The loaded programme's band kind (first two characters of its instalment
// kind, read as a number).
int TipoFaixaRefis();

// The percentage of a charge to pay under the first band holding the count
// (and the class, under band kind 3): 100 minus its discount; 0 when none.
db::Dinheiro Calcula_PercentualFaixaParcela(int parcelas, int classe);
// As above by the charge's amount, always per class.
db::Dinheiro Calcula_PercentualFaixaValor(db::Dinheiro valor, int classe);
// valor x percentual / 100, four decimals, ties to even.
db::Dinheiro Calcula_ValorPercentual(db::Dinheiro percentual, db::Dinheiro valor);

// The amount of a charge to pay after the discount, to two decimals. `data`
// is a date as the clerk typed it ("dd/mm/yyyy"), or anything else for none;
// a date outside the application period pays the whole value. A count no band
// holds grants no discount. Empty application ends are filled in the state
// (today, "01/01/1900").
db::Dinheiro Calcula_ValorRefis(db::Dinheiro valor, int parcelas, const QString &data, int classe);

// The renegotiation window's discount box (a percentage of discount, as its
// text and whether the clerk may change it): read and written back.
struct CaixaDescontoRefis {
    QString texto;
    bool habilitada = true;
};
db::Dinheiro Calcula_ValorRefisNegociacao(db::Dinheiro valor, int parcelas, const QString &data, int classe,
                                          CaixaDescontoRefis &caixa);

// The bands holding the count: mode 0 "Faixa de 50,00% MULTA; Faixa de
// 40,00% JUROS", mode 1 "50,00% MULTA | 40,00% JUROS", other modes "".
QString Monta_TextoFaixasRefis(int modo, int parcelas);

} // namespace suite
