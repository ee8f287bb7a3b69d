#include "common/camposfixos.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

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

// A field holds its width in the file's bytes: a letter the code page lacks
// (an emoji is two UTF-16 units) is one "?", one it holds stays itself.
TEST(CamposFixos, AFieldIsItsWidthInTheFilesBytesWhateverTheLetters)
{
    const rq::fixo::Layout layout{{1, 3}, {4, 8}, {12, 2, rq::fixo::Tipo::Numero}};
    const struct {
        const char *texto;
        const char *esperado;
    } casos[] = {
        {"ANA \xF0\x9F\x98\x80 SILVA", "A10ANA ? SI07"},
        {"JO\xC3\x83O \xC3\x87", "A10JO\xC3\x83O \xC3\x87  07"},
        {"\xE2\x82\xAC \xCE\xA9 \xE6\xBC\xA2", "A10\xE2\x82\xAC ? ?   07"},
    };
    for (const auto &c : casos) {
        const QString r = rq::fixo::escreve(layout, {"A10", QString::fromUtf8(c.texto), "7"});
        EXPECT_EQ(r, QString::fromUtf8(c.esperado)) << c.texto;
        EXPECT_EQ(QByteArray(QStringEncoder("windows-1252").encode(r)).size(), rq::fixo::comprimento(layout)) << c.texto;
    }
    EXPECT_EQ(rq::fixo::Formata_Campo(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80X"), ' ', 4),
              QString("??X "));
}
