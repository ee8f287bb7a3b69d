/*
 * Checks address texts whose parts sit at fixed positions. One function cuts or pads the parts
 * into a text and another reads them back by position, or, for a street's code, from what follows
 * the last separator. The layout functions tested last do the same for a list of fields given by
 * start, length and kind.
 */
#include "common/camposfixos.h"
#include "common/enderecos.h"

#include <gtest/gtest.h>

using namespace rq;

// The widths are 20, 5, 20 and 20 with " - " between the parts, and the code has at least four
// digits: 65 + 12 + 4 gives the 81 checked below. A longer code is not cut.
TEST(TextoLogradouro, IsByteExactAndCarriesTheWholeCodeAfterTheLastSeparator)
{
    struct Caso {
        qint64 codigo;
        QString texto;
    };
    const Caso casos[] = {
        {42, "RUA DAS FLORES AZUIS - RUA   - CENTRO HISTORICO DA  - SEDE                 - 0042"},
        {12345, "RUA DAS FLORES AZUIS - RUA   - CENTRO HISTORICO DA  - SEDE                 - 12345"},
    };
    for (const Caso &c : casos) {
        const QString t =
            TextoLogradouro(" rua das flores azuis e verdes ", "rua", "CENTRO HISTORICO DA CIDADE", "SEDE", c.codigo);
        EXPECT_EQ(t, c.texto);
        EXPECT_EQ(CodigoTextoLogradouro(t), c.codigo);
    }
    EXPECT_EQ(TextoLogradouro("A", "X", "B", "C", 42).size(), 81);
}

TEST(TextoLogradouro, CutsLongTypesAndLocalitiesSoThePositionsHold)
{
    const QString t = TextoLogradouro("RUA - A", "TRAVESSA", "CENTRO", "VILA DE SAO JOAO DO NORTE", 7);
    EXPECT_EQ(t, "RUA - A              - TRAVE - CENTRO               - VILA DE SAO JOAO DO  - 0007");
    EXPECT_EQ(CodigoTextoLogradouro(t), 7); // a separator inside the name does not matter
    // A text without a separator, or with anything but digits after the last one, has no code.
    EXPECT_EQ(CodigoTextoLogradouro("RUA A"), std::nullopt);
    EXPECT_EQ(CodigoTextoLogradouro("RUA - 12A4"), std::nullopt);
}

TEST(EnderecoPersonalizado, FullWidthFieldsFillTheirPositionsAndReadBack)
{
    EnderecoPersonalizado e;
    e.tipo = "AV";
    e.logradouro = QString(34, 'L');
    e.numero = "123";
    e.bairro = "JARDIM";
    e.municipio = "OUTRA CIDADE";
    e.uf = "MG";
    e.complemento = QString(50, 'C');
    e.cep = "30123456";
    e.tipoEndereco = "0";
    const QString r = Monta_EnderecoPersonalizado(e);
    ASSERT_EQ(r.size(), 161);
    EXPECT_EQ(r, QString(16, '0') + "AV   " + QString(34, 'L') + "00123" + "JARDIM" + QString(14, ' ') +
                     "OUTRA CIDADE" + QString(8, ' ') + "MG" + QString(50, 'C') + "30123456" + "0");
    const EnderecoPersonalizado l = Le_EnderecoPersonalizado(r);
    EXPECT_EQ(l.logradouro, e.logradouro);
    EXPECT_EQ(l.complemento, e.complemento);
    EXPECT_EQ(l.numero, "00123");
    EXPECT_EQ(l.cep, "30123456");
    EXPECT_EQ(l.tipoEndereco, "0");

    e.cep.clear();
    const QString semCep = Monta_EnderecoPersonalizado(e);
    // The fields before the postcode take 16+5+34+5+20+20+2+50 = 152 characters; an empty postcode
    // keeps its 8 as blanks, not zeros.
    EXPECT_EQ(semCep.mid(152, 8), QString(8, ' '));
    EXPECT_EQ(LinhasEnderecoPersonalizado(Le_EnderecoPersonalizado(semCep)),
              (QStringList{"AV " + QString(34, 'L') + ", 00123 " + QString(50, 'C') + " - JARDIM", "OUTRA CIDADE MG",
                           "CEP: -"}));
}

TEST(CamposFixos, NumbersPadWithZerosTextsWithBlanksAndAShortRecordReadsBlank)
{
    const fixo::Layout l{{1, 3, fixo::Tipo::Numero}, {4, 4}, {8, 2, fixo::Tipo::Numero}};
    // Too long a text loses its end, "ABCDEF" to "ABCD", but too long a number loses its front,
    // "123" to "23".
    EXPECT_EQ(fixo::escreve(l, {"7", "ABCDEF", "123"}), "007ABCD23");
    EXPECT_EQ(fixo::le(l, "007AB"), (QStringList{"007", "AB  ", "  "}));
}
