#include "common/caixa.h"

#include <gtest/gtest-spi.h>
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
                r.responde(caixa::Retry);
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

namespace {
QVector<int> gRespostas;
void duasVezes(int estilo, const char *texto = "Falha na gravação")
{
    gRespostas.clear();
    for (int i = 0; i < 2; ++i)
        gRespostas << caixa::MsgBox(QString::fromUtf8(texto), estilo, "Controle de Dados");
}
} // namespace

// An error box the test did not script, offering Retry twice in a row, fails
// the test at once and takes the way out instead of retrying.
TEST(VigiaCaixas, AnUnscriptedRetryBoxShownTwiceFailsItsTestAndTakesTheWayOut)
{
    caixa::Roteiro r;
    EXPECT_NONFATAL_FAILURE(duasVezes(caixa::RepetirCancelar), "unscripted box offering Retry");
    EXPECT_EQ(gRespostas, (QVector<int>{caixa::Retry, caixa::Cancel}));
    EXPECT_NONFATAL_FAILURE(duasVezes(caixa::Critico + 2, "Falha na leitura"), "unscripted box offering Retry");
    EXPECT_EQ(gRespostas, (QVector<int>{caixa::Abort, caixa::Abort}));
    // Scripted, or once, or with another box between: answered as asked.
    r.responde(caixa::Retry).responde(caixa::Retry);
    duasVezes(caixa::RepetirCancelar);
    EXPECT_EQ(gRespostas, (QVector<int>{caixa::Retry, caixa::Retry}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(caixa::MsgBox("Falha na gravação", caixa::RepetirCancelar, "Controle de Dados"), caixa::Retry);
        caixa::MsgBox("Outra", caixa::Informacao);
    }
}

// With no box shown the last one is empty: the comparison fails, nothing crashes.
TEST(VigiaCaixas, TheLastBoxOfNoneIsEmpty)
{
    caixa::Roteiro r;
    EXPECT_TRUE(r.ultima().texto.isEmpty());
    EXPECT_EQ(r.ultima().estilo, 0);
}
