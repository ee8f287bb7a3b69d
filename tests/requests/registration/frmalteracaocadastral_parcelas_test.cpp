/*
 * Checks the charge arithmetic of the simple registration-change request without opening a window.
 * Two tables drive it: one feeds complete inputs to Calcula_Parcelas and compares the amount to
 * pay, the instalment value, the first instalment and the count, while the other checks the value
 * of a single budget line from Define_Valor. Expected amounts go through din, so money values are
 * compared rather than their text.
 */
#include "requests/registration/frmalteracaocadastral_parcelas.h"

#include "harness/textos.h"

#include <gtest/gtest.h>

using namespace rq::altcadsimples;

namespace {

db::Dinheiro din(const char *t) { return db::Dinheiro::deTexto(t); }

TEST(ParcelasAltCadSimples, TheCalculatorByChargeType)
{
    struct Caso {
        int cobranca; // index of the charge text; -1 an unknown text
        const char *soma, *desconto, *parcelas, *entrada;
        bool digitada;
        const char *aPagar, *vrParcelas, *primeira;
        int n;
    };
    const Caso casos[] = {
        {0, "300", "", "3", "", false, "300", "100", "100", 3},
        {0, "300", "", "3", "120,00", true, "300", "90", "120", 3},      // (300 - 120) / 2
        {0, "300", "", "1", "50,00", true, "300", "250", "50", 1},       // (300 - 50) / 1
        {0, "300", "10", "3", "", false, "270", "90", "90", 3},
        {0, "300", "0,5", "1", "", false, "298.5", "298.5", "298.5", 1},
        {0, "300", "", "0", "", false, "300", "0", "300", 0},
        {2, "300", "", "003", "", false, "300", "100", "100", 3},
        {1, "300", "10", "5", "", false, "270", "0", "270", 1},          // one slip, whatever the box says
        {3, "300", "10", "5", "", false, "0", "0", "0", 1},              // nothing charged
        {-1, "300", "10", "5", "", false, "300", "0", "0", 0},
    };
    for (const Caso &c : casos) {
        EntradaCalculo e;
        e.soma = din(c.soma);
        // Known charge texts are padded with spaces to show that the match ignores them. The
        // unknown text keeps the full 300 despite the 10 % discount and yields no instalments.
        e.tipoCobranca = c.cobranca < 0 ? QString("Outra") : " " + TextoCobrancaSimples(c.cobranca) + " ";
        e.desconto = c.desconto;
        e.parcelas = c.parcelas;
        e.entrada = c.entrada;
        e.entradaDigitada = c.digitada;
        const Calculo r = Calcula_Parcelas(e);
        const std::string q = std::to_string(c.cobranca) + " " + c.soma + " " + c.desconto + " " + c.parcelas;
        EXPECT_EQ(r.aPagar, din(c.aPagar)) << q;
        EXPECT_EQ(r.vrParcelas, din(c.vrParcelas)) << q;
        EXPECT_EQ(r.entrada, din(c.primeira)) << q;
        EXPECT_EQ(r.parcelas, c.n) << q;
    }
}

TEST(ParcelasAltCadSimples, ALinesInstalmentValueIsDiscountedThenDivided)
{
    struct Caso {
        int cobranca;
        const char *valor, *desconto, *parcelas, *esperado;
    };
    // Charge 0 takes 10 % off 100 and divides the 90 by 3, giving 30. Charge 1 stops at 90, charge
    // 3 returns the 100 untouched, and a zero or empty count gives 0 instead of dividing.
    const Caso casos[] = {
        {0, "100", "10", "3", "30"},  {0, "200", "10", "3", "60"}, // a slip of 90,00
        {1, "100", "10", "3", "90"},  {1, "200", "10", "3", "180"}, // "OS Parcelada": 270,00 on one slip
        {2, "100", "", "3", "33.33"}, {3, "100", "10", "3", "100"},
        {0, "100", "10", "0", "0"},   {0, "100", "", "", "0"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Define_Valor(din(c.valor), TextoCobrancaSimples(c.cobranca), c.desconto, c.parcelas),
                  din(c.esperado))
            << c.cobranca << " " << c.valor << " " << c.parcelas;
}

} // namespace
