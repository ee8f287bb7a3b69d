#include "upgrade/formulas_rpt.h"

#include <QFile>
#include <gtest/gtest.h>

using upgrade::RetornaFormulaRPT;

namespace {

QString f(int i) { return RetornaFormulaRPT(i); }

// The texts with their blank space run together, as the report engine reads them.
QString simples(QString s) { return s.replace("\r\n", " ").simplified(); }

} // namespace

TEST(FormulasRpt, IndicesOutsideOneTo73AreEmptyAndEveryOtherHasAText)
{
    for (int i : {0, 74, -1, 100})
        EXPECT_EQ(f(i), "") << i;
    for (int i = 1; i <= 73; ++i)
        EXPECT_FALSE(f(i).trimmed().isEmpty()) << i;
}

TEST(FormulasRpt, TheRepeatedFormulasAreTheTextsOfTheirFirstIndices)
{
    const QVector<QPair<int, int>> iguais{{43, 17}, {44, 18}, {45, 19}, {46, 29}, {47, 30}, {48, 31}, {49, 32}, {50, 42}};
    for (const auto &[i, j] : iguais)
        EXPECT_EQ(f(i), f(j)) << i;
    EXPECT_NE(f(17), f(18));
}

TEST(FormulasRpt, TheMonthChainOfOffset12AnchorsOnSlots14And13AndFallsBackOnSlot3)
{
    const QStringList esperado{
        "if Length (Trim (ToText ({@DataLeitura})))  > 0 then",
        "if Date ( Val (Mid ({USUARIO.leitura14},16,4)), Val (Mid ({USUARIO.leitura14},14,2)), Val (Mid "
        "({USUARIO.leitura14},12,2))) = {@DataLeitura} then",
        "Mid ({USUARIO.leitura2},14,2)",
        "else",
        "if Date ( Val (Mid ({USUARIO.leitura13},16,4)), Val (Mid ({USUARIO.leitura13},14,2)), Val (Mid "
        "({USUARIO.leitura13},12,2))) = {@DataLeitura} then",
        "Mid ({USUARIO.leitura1},14,2)",
        "else",
        "if Mid ({USUARIO.leitura3},14,2) = '00' then",
        "''",
        "else",
        "Mid ({USUARIO.leitura3},14,2)",
        "else",
        "''"};
    EXPECT_EQ(simples(f(15)), simples(esperado.join(' ')));
}

TEST(FormulasRpt, ConsumptionAndIntervalOfOffset12AnchorOnSlot14AloneAndFallBackOnSlot3)
{
    for (int i : {28, 41}) {
        const QString t = f(i);
        EXPECT_EQ(t.count("= {@DataLeitura} then"), 1) << i;
        EXPECT_TRUE(t.contains("{USUARIO.leitura14},16,4)), Val (Mid")) << i;
        EXPECT_FALSE(t.contains("leitura13")) << i;
        // Slot 2 after the anchor, slot 3 as the fallback, both from the slot before.
        EXPECT_TRUE(t.contains("{USUARIO.leitura2}")) << i;
        EXPECT_TRUE(t.contains("{USUARIO.leitura3}")) << i;
        EXPECT_TRUE(t.endsWith("else 0")) << i;
    }
    EXPECT_TRUE(f(28).contains("ToNumber (Left ({USUARIO.leitura3}, 9)) -  ToNumber (Left ({USUARIO.leitura2}, 9))"));
    EXPECT_TRUE(f(41).contains("ToNumber (Mid ({USUARIO.leitura2}, 16, 4)), ToNumber (Mid ({USUARIO.leitura2}, 14, 2))"));
}

TEST(FormulasRpt, TheConsumptionOfASlotCarriesItsTwoDigitTag)
{
    // 25 (offset 9) reads slot 5 after the anchor on 14; 17 reads slots 13 to 2
    // after its anchors and slot 14 as its fallback; 23 stops at slot 8.
    EXPECT_TRUE(f(25).contains("if INSTR(1, {USUARIO.email},'#05') = 0 then"));
    EXPECT_TRUE(f(17).contains("InStr(1, {Usuario.email}, '#09') + 3,9)"));
    EXPECT_FALSE(f(23).contains("'#09'"));
    EXPECT_TRUE(f(17).contains("if INSTR(1, {USUARIO.email},'#14') = 0 then"));
    EXPECT_TRUE(f(17).contains("ToNumber(Mid({USUARIO.email}, InStr(1, {Usuario.email}, '#14') + 3,9))"));
    EXPECT_FALSE(f(17).contains("'#01'"));
}

TEST(FormulasRpt, TheProcessingMonthFormsDifferOnlyInTheirTwoGreaterOrEqual)
{
    for (const auto &[a, b] : QVector<QPair<int, int>>{{1, 71}, {3, 72}}) {
        const QString x = simples(f(a)), y = simples(f(b));
        EXPECT_EQ(y.count(">="), 2) << b;
        EXPECT_EQ(x.count(">="), 0) << a;
        QString z = y;
        z.replace(") >= Year (", ") = Year (").replace(") >= Month (", ") = Month (");
        EXPECT_EQ(z, x) << b;
    }
    EXPECT_FALSE(f(1).contains('\n'));
    EXPECT_FALSE(f(71).contains('\n'));
}

TEST(FormulasRpt, TheLastTwoTextsHoldOneLineBreakBetweenPiecesAndNoneAtTheEnds)
{
    // 72: guard, 13 anchors with their date and "else", the four pieces of
    // the fallback, "else" and the dash: 46 pieces.
    const QString a = f(72), b = f(73);
    EXPECT_EQ(a.count("\r\n"), 45);
    EXPECT_EQ(a.count('\n'), 45);
    EXPECT_EQ(a.count('\r'), 45);
    EXPECT_EQ(b.count("\r\n"), 9);
    EXPECT_EQ(b.count('\n'), 9);
    for (const QString &t : {a, b}) {
        EXPECT_FALSE(t.startsWith('\r') || t.startsWith('\n'));
        EXPECT_FALSE(t.endsWith('\r') || t.endsWith('\n'));
    }
    const QStringList linhas = b.split("\r\n");
    EXPECT_EQ(linhas.first(), "if {FATURAMENTO.vr_auxiliar} = 0 then");
    EXPECT_EQ(linhas.last(), "Trim ({SERVICO.nome_servico}) + ' ESGOTO'");
    EXPECT_EQ(a.split("\r\n").last(), "'-'");
}

TEST(FormulasRpt, EveryTextEqualsItsReviewedCopy)
{
    // ctest runs from the build folder; the copy lives beside this file.
    QFile arq(qEnvironmentVariable("RQ_SOURCE_DIR") + "/tests/upgrade/formulas_rpt.golden");
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
    // One text a record: the index, a tab, the text with its line breaks
    // written as \r\n; records end in a bare line feed.
    const QStringList registros = QString::fromUtf8(arq.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(registros.size(), 73);
    for (int i = 1; i <= 73; ++i) {
        const QString r = registros[i - 1];
        EXPECT_EQ(r.section('\t', 0, 0), QString::number(i));
        EXPECT_EQ(r.section('\t', 1).replace("\\r\\n", "\r\n"), f(i)) << i;
    }
}
