#pragma once
// The instalment arithmetic of the simple registration-change window
// (FrmAlteracaoCadastral), without its boxes: the calculator behind the
// total, amount-to-pay, instalment and first-instalment boxes, and one
// budget line's instalment value for its slip lines. Money is db::Dinheiro.

#include "platform/db/dinheiro.h"

#include <QString>

namespace rq::altcadsimples {

// The charge types as the window's combo holds them.
QString TextoCobrancaSimples(int indice); // 0 to 3; "" otherwise

struct EntradaCalculo {
    db::Dinheiro soma;          // sum of the budget lines
    QString tipoCobranca;       // combo text (trimmed here)
    QString desconto, parcelas; // box texts; blank discount is 0
    QString entrada;            // first-instalment box
    bool entradaDigitada = false;
};
struct Calculo {
    db::Dinheiro total, aPagar, desconto, vrParcelas, entrada;
    int parcelas = 0;
};
// Calcula_Parcelas. A typed first instalment that does not read as an
// amount counts as none.
Calculo Calcula_Parcelas(const EntradaCalculo &e);

// Define_Valor: the discounted value of a line, divided by the
// instalments for the instalment charges, each step rounded to cents.
// Zero instalments give 0.
db::Dinheiro Define_Valor(db::Dinheiro vValor, const QString &tipoCobranca, const QString &desconto,
                          const QString &parcelas);

// The number at the start of a text ("003 x" is 3); 0 when there is none.
int NumeroInicial(const QString &texto);

} // namespace rq::altcadsimples
