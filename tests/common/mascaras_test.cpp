#include "common/mascaras.h"
#include "harness/saida_caixa.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace rq;

// What a clerk typed is read without the layout's separators and blanks,
// and a stored value is written so the layout shows it, however it was
// stored.
TEST(Mascaras, ABoxReadsWhatWasTypedAndShowsAStoredValueInItsLayout)
{
    struct Caso {
        const char *layout, *gravado, *mostrado, *lido;
    };
    const Caso casos[] = {
        {"(##)####-####", "(11)3333-4444", "(11)3333-4444", "1133334444"},
        {"(##)####-####", "11 3333 4444", "(11)3333-4444", "1133334444"},
        {"###.###.###-##", " ", "___.___.___-__", ""},
        {"###.###.###-##", "529.982.247-25", "529.982.247-25", "52998224725"},
        {"##/##/####", "", "__/__/____", ""},
        {"##", "7", "7_", "7"},
        {"######.######", "45122026", "451220.26____", "45122026"},
        {"##.###.&&&.###.&&&", "12.345.ABC.678.DEF", "12.345.ABC.678.DEF", "12345ABC678DEF"},
        {"", " livre ", " livre ", " livre "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.gravado);
        QLineEdit e;
        PoeMascara(&e, c.layout);
        PoeDigitado(&e, c.gravado);
        EXPECT_EQ(e.displayText(), c.mostrado);
        EXPECT_EQ(TextoDigitado(&e), c.lido);
    }
    // Digits typed one after the other land in the layout's places.
    QLineEdit data;
    PoeMascara(&data, "##/##/####");
    data.setCursorPosition(0);
    QTest::keyClicks(&data, "17122026");
    EXPECT_EQ(data.text(), "17/12/2026");
    EXPECT_EQ(TextoDigitado(&data), "17122026");
}

// A "_" typed into a free place is text; in a layout of digits "_" only
// marks a place left blank.
TEST(Mascaras, AnUnderscoreTypedIntoAFreePlaceIsReadAsTyped)
{
    struct Caso {
        const char *layout, *digitado, *mostrado, *lido;
    };
    const Caso casos[] = {
        {"&&&", "A_B", "A_B", "A_B"},
        {"&&&", "_", "_  ", "_"},
        {"##.&&&", "12X_", "12.X_ ", "12X_"},
        {"##.&&&", "1", "1 .   ", "1"},
        {"##/##", "1_2", "1_/2_", "12"},
        {"###", "", "___", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.digitado);
        QLineEdit e;
        PoeMascara(&e, c.layout);
        e.setCursorPosition(0);
        QTest::keyClicks(&e, c.digitado);
        EXPECT_EQ(e.displayText(), c.mostrado);
        EXPECT_EQ(TextoDigitado(&e), c.lido);
    }
}

// A stored value written in digits of another script (Arabic-Indic,
// full-width) shows and is read back in ASCII digits, whatever the layout;
// so is one typed: the columns behind the boxes get 0 to 9 only.
TEST(Mascaras, DigitsOfAnotherScriptAreShownAndReadAsAsciiDigits)
{
    struct Caso {
        const char *layout, *valor, *mostrado, *lido;
    };
    const Caso casos[] = {
        {"(##)####-####", "\u0661\u0661\u0663\u0663\u0663\u0663\u0664\u0664\u0664\u0664", "(11)3333-4444",
         "1133334444"},
        {"(##)####-####", "(\uFF11\uFF11)3333-\uFF14\uFF14\uFF14\uFF14", "(11)3333-4444", "1133334444"},
        {"##/##/####", "\u06F1\u06F7/12/2026", "17/12/2026", "17122026"},
        {"##.###.&&&.###.&&&", "\uFF11\uFF12.345.ABC.678.DEF", "12.345.ABC.678.DEF", "12345ABC678DEF"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.valor);
        QLineEdit e;
        PoeMascara(&e, c.layout);
        PoeDigitado(&e, QString::fromUtf8(c.valor));
        EXPECT_EQ(e.displayText(), c.mostrado);
        EXPECT_EQ(TextoDigitado(&e), c.lido);
        for (QChar d : TextoDigitado(&e))
            EXPECT_LT(d.unicode(), 128);
    }
    QLineEdit data;
    PoeMascara(&data, "##/##/####");
    data.setCursorPosition(0);
    // Typed as a keyboard of another script sends them (no ASCII key code).
    for (QChar d : QString::fromUtf8("\u0661\u0667\uFF11\uFF12\u0662\u0660\u0662\u0666")) {
        QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(d));
        QCoreApplication::sendEvent(&data, &tecla);
    }
    EXPECT_EQ(TextoDigitado(&data), "17122026");
}

// A box typed in part and left is checked: Qt's editingFinished stays
// silent while a required place is blank, so the check hangs on leaving.
TEST(Mascaras, ABoxLeftTypedInPartIsCheckedOnLeaving)
{
    QWidget janela;
    auto *data = new QLineEdit(&janela);
    auto *outra = new QLineEdit(&janela);
    outra->move(0, 40);
    data->setInputMask("99/99/9999;_");
    int conferidas = 0, terminadas = 0;
    ConfereAoSair(data, [&] { ++conferidas; });
    QObject::connect(data, &QLineEdit::editingFinished, data, [&] { ++terminadas; });
    ASSERT_TRUE(rqtest::ativaJanela(&janela));
    rqtest::digitaESai(data, "1205");
    EXPECT_EQ(QApplication::focusWidget(), outra);
    EXPECT_EQ(conferidas, 1);
    EXPECT_EQ(terminadas, 0);
    // Another box left does not check this one.
    rqtest::digitaESai(outra, "x");
    EXPECT_EQ(conferidas, 1);
    rqtest::digitaESai(data, "12052024");
    EXPECT_EQ(conferidas, 2);
    EXPECT_EQ(terminadas, 1);
}
