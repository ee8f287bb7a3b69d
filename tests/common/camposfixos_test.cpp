#include "common/camposfixos.h"

#include <gtest/gtest.h>

using rq::fixo::Formata_Campo;

TEST(CamposFixos, FormataCampoPadsTheTrimmedTextOrCutsTheWholeOne)
{
    const struct {
        const char *texto;
        char preenche;
        int largura;
        bool direita;
        const char *esperado;
    } casos[] = {
        {"ABC", ' ', 5, false, "ABC  "},
        {"ABC", ' ', 5, true, "  ABC"},
        {"  ABC ", '0', 5, true, "00ABC"},
        {"ABCDEFG", ' ', 5, false, "ABCDE"},
        {" ABCDEFG", ' ', 5, false, " ABCD"}, // too long: the untrimmed text is cut
        {"", '*', 3, false, "***"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Formata_Campo(c.texto, QChar(c.preenche), c.largura, c.direita), QString(c.esperado)) << c.texto;
}
