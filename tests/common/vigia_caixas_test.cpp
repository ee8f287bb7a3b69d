#include "common/caixa.h"

#include <gtest/gtest.h>

// The test programs' watcher stops a Retry answered forever, naming it,
// instead of letting the program spin until its time-out.
TEST(VigiaCaixasDeathTest, ARetryAnsweredForeverStopsTheTestAndNamesTheBox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            caixa::Roteiro r;
            for (int i = 0; i < 1000; ++i)
                caixa::MsgBox("Falha na leitura do modelo", caixa::RepetirCancelar, "Controle de Dados");
        },
        "loop that never ends: Falha na leitura do modelo");
    // Questions that offer no Retry may repeat: a table of cases often asks the same.
    caixa::Roteiro r;
    for (int i = 0; i < 300; ++i)
        caixa::MsgBox("Confirma?", caixa::SimNao, "Controle de Dados");
    EXPECT_EQ(r.quantas(), 300);
}
