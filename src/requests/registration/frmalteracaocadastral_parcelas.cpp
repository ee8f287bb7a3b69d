/*
 * Works out what a charge costs per instalment: Calcula_Parcelas for a whole sum with its down
 * payment, Define_Valor for a single value's share. Both pick the rule by comparing the charge
 * text with TextoCobrancaSimples, so those texts decide the amounts.
 */
#include "requests/registration/frmalteracaocadastral_parcelas.h"

#include "common/utf8.h"
#include "requests/common/precos.h"

namespace rq::altcadsimples {

namespace {

const db::Dinheiro kCem = db::Dinheiro::deInteiro(100);

// Text that LeValor cannot read counts as no discount.
db::Dinheiro descontoDe(const QString &texto)
{
    return requests::LeValor(texto.trimmed()).value_or(db::Dinheiro());
}

} // namespace

QString TextoCobrancaSimples(int indice)
{
    switch (indice) {
    case 0: return u("Cobrança imediata/parcelada");
    case 1: return u("Cobrança imediata e OS Parcelada");
    case 2: return u("Cobrança efetuada no Ruvado v Eroriza");
    case 3: return u("Sem cobrança");
    default: return {};
    }
}

// Reads the leading digits: "3x" gives 3, "x3" gives 0, and a number too large for int also gives
// 0.
int NumeroInicial(const QString &texto)
{
    const QString t = texto.trimmed();
    int i = 0;
    while (i < t.size() && t[i].isDigit())
        ++i;
    return i == 0 ? 0 : t.left(i).toInt();
}

Calculo Calcula_Parcelas(const EntradaCalculo &e)
{
    Calculo c;
    c.total = c.aPagar = e.soma;
    const QString tipo = e.tipoCobranca.trimmed();
    if (tipo == TextoCobrancaSimples(3)) {
        c.total = c.aPagar = {};
        c.parcelas = 1;
        return c;
    }
    const bool parcelada = tipo == TextoCobrancaSimples(0) || tipo == TextoCobrancaSimples(2);
    if (!parcelada && tipo != TextoCobrancaSimples(1))
        return c;
    c.desconto = descontoDe(e.desconto);
    // A total of 200 with discount 10 gives 200 * 90 / 100 = 180.
    if (c.desconto > db::Dinheiro())
        c.aPagar = requests::escala(c.total, kCem - c.desconto, kCem, 4);
    if (!parcelada) {
        c.parcelas = 1;
        c.entrada = c.aPagar;
        return c;
    }
    const int n = NumeroInicial(e.parcelas);
    c.parcelas = n;
    if (n == 0) {
        c.entrada = c.aPagar;
    } else if (e.entradaDigitada) {
        c.entrada = requests::LeValor(e.entrada.trimmed()).value_or(db::Dinheiro());
        // The rest is spread over the remaining instalments: 100 in 3 with 40 down gives 60 / 2 =
        // 30. A single instalment divides by 1, not 0.
        c.vrParcelas = requests::escala(c.aPagar - c.entrada, db::Dinheiro::deInteiro(1),
                                        db::Dinheiro::deInteiro(n < 2 ? n : n - 1), 4);
    } else {
        c.vrParcelas = c.entrada = requests::escala(c.aPagar, db::Dinheiro::deInteiro(1), db::Dinheiro::deInteiro(n), 4);
    }
    return c;
}

// Discount first, then division, each kept to 2 places: 100 less 10% in 3 gives 90.00, then 30.00.
// The text at index 1 takes the discount without the division; the uncharged one keeps the value.
db::Dinheiro Define_Valor(db::Dinheiro vValor, const QString &tipoCobranca, const QString &desconto,
                          const QString &parcelas)
{
    const QString tipo = tipoCobranca.trimmed();
    const bool parcelada = tipo == TextoCobrancaSimples(0) || tipo == TextoCobrancaSimples(2);
    db::Dinheiro v = vValor;
    const db::Dinheiro d = descontoDe(desconto);
    if ((parcelada || tipo == TextoCobrancaSimples(1)) && d > db::Dinheiro())
        v = requests::escala(vValor, kCem - d, kCem, 2);
    if (parcelada) {
        // No instalments: nothing to divide by.
        const int n = NumeroInicial(parcelas);
        v = n == 0 ? db::Dinheiro() : requests::escala(v, db::Dinheiro::deInteiro(1), db::Dinheiro::deInteiro(n), 2);
    }
    return v;
}

} // namespace rq::altcadsimples
