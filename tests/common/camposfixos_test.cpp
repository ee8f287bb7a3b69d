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

// Every field of a record at its full width, one short and one over, for a
// text and a number, between neighbours that must not move.
TEST(CamposFixos, EachFieldKeepsItsPlaceAtEveryWidth)
{
    using rq::fixo::Tipo;
    for (int largura : {1, 2, 8, 50}) {
        for (Tipo tipo : {Tipo::Texto, Tipo::Numero}) {
            const rq::fixo::Layout layout{{1, 1}, {2, largura, tipo}, {2 + largura, 1}};
            const bool numero = tipo == Tipo::Numero;
            const struct {
                int tamanho;
                QString esperado;
            } casos[] = {
                {largura, QString(largura, '7')},
                {largura - 1, numero ? "0" + QString(largura - 1, '7') : QString(largura - 1, '7') + " "},
                {largura + 1, QString(largura, '7')},
            };
            for (const auto &c : casos) {
                const QString valor(c.tamanho, '7');
                const QString r = rq::fixo::escreve(layout, {"<", valor, ">"});
                SCOPED_TRACE(QString("%1 %2 %3").arg(largura).arg(numero ? "number" : "text").arg(c.tamanho).toStdString());
                ASSERT_EQ(r.size(), largura + 2);
                EXPECT_EQ(r.front(), '<');
                EXPECT_EQ(r.back(), '>');
                EXPECT_EQ(rq::fixo::le(layout, r), (QStringList{"<", c.esperado, ">"}));
            }
        }
    }
    // A text over its width keeps its start; a number its lowest digits.
    const rq::fixo::Layout l{{1, 3}, {4, 3, Tipo::Numero}};
    EXPECT_EQ(rq::fixo::escreve(l, {"ABCD", "1234"}), "ABC234");
    EXPECT_EQ(rq::fixo::escreve(l, {"", ""}), "   000");
}
