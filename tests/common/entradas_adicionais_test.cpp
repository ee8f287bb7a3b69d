/*
 * Checks list entries that carry their own data: the functions build a line from a description and
 * a code, with a deadline for agreements, and later read those values back from the line. Padding
 * the description keeps the code at a known place.
 */
#include "common/entradas_adicionais.h"

#include <gtest/gtest.h>

using namespace rq;

TEST(EntradasAdicionais, AnAgreementEntryKeepsItsDeadlineAndCodeAtBothEnds)
{
    const QString item = ItemConvenio(" tarifa social do municipio ", 7);
    // The description is cut to 20 characters and padded to 40, then comes the code with at least
    // three digits. With the 9 characters of the date in front, 9 + 40 + 3 gives 52.
    EXPECT_EQ(item, "tarifa social do mun" + QString(20, ' ') + "007");
    const QString e = EntradaConvenio(QDate(2000, 2, 29), item);
    EXPECT_EQ(e.size(), 52);
    EXPECT_EQ(e.left(9), "29/02/00 ");
    EXPECT_EQ(PrazoEntradaConvenio(e), QDate(2000, 2, 29));
    EXPECT_EQ(CodigoEntradaConvenio(e), 7);
    EXPECT_EQ(CodigoItemConvenio(item), 7);
    EXPECT_EQ(CodigoEntradaConvenio(EntradaConvenio(QDate(2031, 1, 5), ItemConvenio("A", 1234))), 1234);
    EXPECT_FALSE(PrazoEntradaConvenio("  /  /   " + item).isValid());
    EXPECT_FALSE(CodigoEntradaConvenio("01/01/30 curto").has_value());
}

TEST(EntradasAdicionais, AMaterialEntryCarriesCodesAboveNinetyNineWhole)
{
    EXPECT_EQ(EntradaMaterial(" PVC ", 1), "PVC" + QString(27, ' ') + "01");
    const QString cem = EntradaMaterial("FERRO FUNDIDO DUCTIL", 100);
    EXPECT_EQ(cem, "FERRO FUNDIDO DUCTIL" + QString(10, ' ') + "100");
    EXPECT_EQ(CodigoEntradaMaterial(cem), 100); // never 00
    EXPECT_EQ(CodigoEntradaMaterial(EntradaMaterial("X", 7)), 7);
}

TEST(EntradasAdicionais, StoredAgreementsKeepDeadlineAndCodeWhateverTheDescription)
{
    const QStringList entradas{EntradaConvenio(QDate(2025, 12, 31), ItemConvenio("CONVENIO DE TARIFA SOCIAL MUNICIPAL", 4)),
                               EntradaConvenio(QDate(2026, 1, 2), ItemConvenio("X", 12))};
    const QString guardado = GuardaConvenios(entradas);
    // The description is dropped: 8 characters of date, then the code up to "#". Reading back
    // splits after the eighth character, so no separator is needed between them.
    EXPECT_EQ(guardado, "31/12/25004#02/01/26012#");
    const QVector<QStringList> lidos = LeConveniosGuardados(guardado);
    ASSERT_EQ(lidos.size(), 2);
    EXPECT_EQ(lidos[0], (QStringList{"31/12/25", "004"}));
    EXPECT_EQ(lidos[1], (QStringList{"02/01/26", "012"}));
    EXPECT_TRUE(LeConveniosGuardados("31/12/25004").isEmpty()); // no closing "#"
}
