// The inspection grid's typed answers as a clerk may type them: held to what
// the answer's column stores (PostgreSQL refuses a longer text at the save,
// where SQLite would keep it), and keys that are no characters (Enter, Esc,
// Ctrl+letters) kept out of the stored answer.
#include "common/limites.h"
#include "orders/closing/baixa_vistoria.h"

#include <gtest/gtest.h>

using namespace rq;

TEST(TeclasVistoria, ATypedAnswerStopsAtItsColumnAndTakesNoControlKey)
{
    const int largura = limiteDaColuna(schema::Banco::Requerim, "OS_Adicional08", "resp01").largura;
    ASSERT_GT(largura, 0);
    QString resposta;
    for (int i = 0; i < largura + 40; ++i)
        if (const std::optional<QString> r = baixa::RespostaVistoria("MARCA:", resposta, "a"))
            resposta = *r;
    EXPECT_EQ(resposta.size(), largura);
    // Backspace still takes one off a full answer.
    EXPECT_EQ(baixa::RespostaVistoria("MARCA:", resposta, "\b").value_or("").size(), largura - 1);
    for (const char *tecla : {"\r", "\n", "\x1b", "\t", "\x03"})
        EXPECT_EQ(baixa::RespostaVistoria("MARCA:", "AB", tecla).value_or("AB"), "AB") << int(tecla[0]);
    // A tick option still toggles on any key.
    EXPECT_EQ(baixa::RespostaVistoria("SIM :", "", "\r"), QString("x"));
}
