#include "common/caixa.h"
#include "common/validacao.h"
#include "common/mascaras.h"
#include "common/estado/estado.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace rq;

class Validacao : public ::testing::Test {
protected:
    void SetUp() override { resetEstado(); }
};

TEST_F(Validacao, CpfMessagesAndRefusal)
{
    struct Caso { const char *cpf; const char *msg; };
    const Caso casos[] = {
        {"11111111111", "CPF inválido! Verifique o número digitado."},
        {"5299822472", "CPF inválido! Verifique o número digitado."},
        {"52998224715", "CPF inválido! Verifique o número digitado"},
        {"aaaaaaaaaaa", "CPF inválido! Verifique o número digitado"}, // not one of the repeated digits
    };
    estado().ParamControle211 = true;
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        QLineEdit e(QString::fromUtf8(c.cpf));
        Valida_CPF(&e);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, QString::fromUtf8(c.msg));
        EXPECT_EQ(r.ultima().estilo, 16);
        EXPECT_TRUE(e.text().isEmpty());
    }
    caixa::Roteiro r;
    QLineEdit ok("52998224725");
    Valida_CPF(&ok);
    QLineEdit vazio;
    Valida_CPF(&vazio);
    EXPECT_EQ(r.quantas(), 0);
}

// A masked document box is checked by the digits typed: its separators
// are not part of the number, and an empty one is no number at all.
TEST_F(Validacao, MaskedDocumentBoxesAreCheckedByTheirDigits)
{
    estado().ParamControle211 = true;
    struct Caso {
        const char *layout, *digitos;
        void (*valida)(QLineEdit *);
        bool aceito;
    };
    const Caso casos[] = {
        {"###.###.###-##", "52998224725", Valida_CPF, true},
        {"###.###.###-##", "", Valida_CPF, true},
        {"###.###.###-##", "52998224715", Valida_CPF, false},
        {"##.###.###/####-##", "11222333000181", Valida_CNPJ, true},
        {"##.###.###/####-##", "", Valida_CNPJ, true},
        {"##.###.###/####-##", "11222333000182", Valida_CNPJ, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.digitos);
        caixa::Roteiro r;
        QLineEdit e;
        PoeMascara(&e, c.layout);
        e.setText(c.digitos);
        c.valida(&e);
        EXPECT_EQ(r.quantas(), c.aceito ? 0 : 1);
        EXPECT_EQ(TextoDigitado(&e), c.aceito ? QString(c.digitos) : QString());
    }
}

// A free box filled from a stored document holds its printed form: the
// points, dash and slash are no part of the number, so a valid punctuated
// one passes and stays (with setting 211 it was refused and emptied), and
// a wrong one is still refused whatever its punctuation.
TEST_F(Validacao, PunctuatedDocumentsInFreeBoxesAreJudgedByTheirCharacters)
{
    estado().ParamControle211 = true;
    struct Caso {
        const char *texto;
        void (*valida)(QLineEdit *);
        bool aceito;
    };
    const Caso casos[] = {
        {"529.982.247-25", Valida_CPF, true},
        {" 529.982.247-25 ", Valida_CPF, true},
        {"529982247-25", Valida_CPF, true},
        {"529.982.247-15", Valida_CPF, false},   // wrong check digit
        {"111.111.111-11", Valida_CPF, false},   // one repeated digit
        {"529.982.247-2", Valida_CPF, false},    // a digit short
        {"529,982,247-25", Valida_CPF, false},   // commas are no separator
        {"529.982.24A-25", Valida_CPF, false},
        {"11.222.333/0001-81", Valida_CNPJ, true},
        {"12.ABC.345/01DE-35", Valida_CNPJ, true},
        {"12.abc.345/01de-35", Valida_CNPJ, true},
        {"11.222.333/0001-82", Valida_CNPJ, false},
        {"12.ABC.345/01DE-36", Valida_CNPJ, false},
        {"11.222.333/0001-8", Valida_CNPJ, false},
        {"11.222.333/0001-811", Valida_CNPJ, false},
        {"11.222.333\\0001-81", Valida_CNPJ, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto);
        caixa::Roteiro r;
        QLineEdit e{QString(c.texto)};
        c.valida(&e);
        EXPECT_EQ(r.quantas(), c.aceito ? 0 : 1);
        EXPECT_EQ(e.text(), c.aceito ? QString(c.texto) : QString());
    }
}

// The alphanumeric CNPJ (letters in the first twelve places, check digits
// by modulo 11 over each character's code minus 48) was cut to its digits
// by the box ("LKOMHVKBBTYX83" became "83") and refused. It is typed in the
// CNPJ box and in a plain one, checked, and kept as typed; numeric ones are
// checked as before.
TEST_F(Validacao, AlphanumericCnpjsAreTypedCheckedAndKeptAsTyped)
{
    estado().ParamControle211 = true;
    struct Caso {
        const char *digitado;
        bool aceito;
        const char *mostrado; // in the CNPJ box
    };
    const Caso casos[] = {
        {"12ABC34501DE35", true, "12.ABC.345/01DE-35"},
        {"LKOMHVKBBTYX83", true, "LK.OMH.VKB/BTYX-83"},
        {"12abc34501de35", true, "12.ABC.345/01DE-35"}, // shown and checked in upper case
        {"12ABC34501DE36", false, nullptr},
        {"12ABC34501DEA5", false, nullptr}, // a check digit is a digit
        {"11222333000181", true, "11.222.333/0001-81"},
        {"11222333000182", false, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        {
            caixa::Roteiro r;
            QLineEdit e;
            PoeMascara(&e, kMascaraCNPJ);
            QTest::keyClicks(&e, QString(c.digitado));
            if (c.aceito) {
                EXPECT_EQ(e.displayText(), QString(c.mostrado));
            }
            Valida_CNPJ(&e);
            EXPECT_EQ(r.quantas(), c.aceito ? 0 : 1);
            EXPECT_EQ(TextoDigitado(&e), c.aceito ? QString(c.digitado).toUpper() : QString());
        }
        {
            caixa::Roteiro r;
            QLineEdit e{QString(c.digitado)};
            Valida_CNPJ(&e);
            EXPECT_EQ(r.quantas(), c.aceito ? 0 : 1);
            EXPECT_EQ(e.text(), c.aceito ? QString(c.digitado) : QString());
        }
    }
}

// A stored CNPJ shown again in the CNPJ box, with or without separators.
TEST_F(Validacao, AStoredCnpjShowsInTheCnpjBoxAsStored)
{
    const std::pair<const char *, const char *> casos[] = {
        {"12.ABC.345/01DE-35", "12ABC34501DE35"}, {"12ABC34501DE35", "12ABC34501DE35"},
        {"11.222.333/0001-81", "11222333000181"}, {"11222333000181", "11222333000181"}, {"", ""}};
    for (const auto &[guardado, digitado] : casos) {
        SCOPED_TRACE(guardado);
        QLineEdit e;
        PoeMascara(&e, kMascaraCNPJ);
        PoeDigitado(&e, guardado);
        EXPECT_EQ(TextoDigitado(&e), QString(digitado));
    }
}

// What the bank files and headers carry of a CNPJ: an alphanumeric one its
// characters, anything else its digits as before.
TEST_F(Validacao, ACnpjForAFileKeepsTheLettersOfAValidAlphanumericOneOnly)
{
    const std::pair<const char *, const char *> casos[] = {
        {"12.ABC.345/01DE-35", "12ABC34501DE35"}, {"12abc34501de35", "12ABC34501DE35"},
        {"11.222.333/0001-81", "11222333000181"}, {"12.ABC.345/01DE-36", "123450136"},
        {"", "0"}};
    for (const auto &[texto, arquivo] : casos)
        EXPECT_EQ(Caracteres_CNPJ(texto), QString(arquivo)) << texto;
}

TEST_F(Validacao, WithoutStrictSettingTheClerkMayGoOn)
{
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    QLineEdit e("11222333000182");
    Valida_CNPJ(&e);
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("CNPJ inválido. Deseja prosseguir?"));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_EQ(e.text(), "11222333000182");
}

TEST_F(Validacao, StateCodes)
{
    caixa::Roteiro r;
    r.responde(caixa::Retry).responde(caixa::Cancel).responde(caixa::Retry);
    int resp = 0;
    Valida_UF("AP", resp);
    EXPECT_EQ(resp, 0);
    Valida_UF("ap", resp);
    EXPECT_EQ(resp, caixa::Retry);
    EXPECT_EQ(r.ultima().texto, "Sigla do estado incorreta!");
    Valida_UF("SPX", resp);
    EXPECT_EQ(resp, caixa::Cancel);
    Valida_UF("S", resp);
    EXPECT_EQ(r.ultima().texto, "Sigla do Estado Incorreta!");
    EXPECT_EQ(r.ultima().titulo, "controle de UF");
    QComboBox c;
    Carrega_UF(&c);
    ASSERT_EQ(c.count(), 27);
    EXPECT_EQ(c.itemText(0), "SP");
    EXPECT_EQ(c.itemText(26), "AP");
}

TEST_F(Validacao, Dates)
{
    struct Caso { const char *entrada; bool completa; const char *reescrito; const char *msg; };
    const Caso casos[] = {
        {"31022024", true, "31/02/2024", "Data inválida...!"},
        {"132024", false, "01/13/2024", "Mês Inválido...!"},
        {"01/01/0000", true, "01/01/0000", "Ano Inválido...!"},
        {"1/1/24", true, "1/1/24", "Data inválida...!"},
        {"29022024", true, "29/02/2024", ""},
        {"032024", false, "01/03/2024", ""},
        {"01/01/2999", true, "01/01/2999", "Data maior que data atual...!"},
    };
    for (const Caso &c : casos) {
        caixa::Roteiro r;
        QString t = QString::fromUtf8(c.entrada);
        const bool ok = Valida_Data(t, c.completa, true, true);
        EXPECT_EQ(t, QString::fromUtf8(c.reescrito));
        EXPECT_EQ(ok, QString(c.msg).isEmpty()) << c.entrada;
        if (!ok) {
            EXPECT_EQ(r.ultima().texto, QString::fromUtf8(c.msg));
            EXPECT_EQ(r.ultima().titulo, "Controle de Data");
        }
    }
    QString branco = "   ";
    EXPECT_TRUE(Valida_Data(branco, true, true, true));
}

// Today is not in the future: the day before and today pass, the day after
// is refused, around month and year ends and in a leap February; a month
// typed alone is its first day, so the current month passes on its 1st.
TEST_F(Validacao, TodayIsNotAFutureDateAroundMonthEnds)
{
    for (const QDate hoje : {QDate(2024, 5, 15), QDate(2024, 1, 31), QDate(2024, 2, 29), QDate(2024, 12, 31),
                             QDate(2024, 3, 1), QDate(2025, 1, 1)}) {
        teste::defineHojeValidacao([hoje] { return hoje; });
        const struct {
            QString texto;
            bool completa, passa;
        } casos[] = {
            {hoje.addDays(-1).toString("ddMMyyyy"), true, true},
            {hoje.toString("ddMMyyyy"), true, true},
            {hoje.addDays(1).toString("ddMMyyyy"), true, false},
            {hoje.toString("MMyyyy"), false, true},
            {hoje.addMonths(-1).toString("MMyyyy"), false, true},
            {hoje.addMonths(1).toString("MMyyyy"), false, false},
        };
        for (const auto &c : casos) {
            caixa::Roteiro r;
            QString t = c.texto;
            EXPECT_EQ(Valida_Data(t, c.completa, true, true), c.passa) << hoje.toString("dd/MM/yyyy").toStdString()
                                                                      << " " << c.texto.toStdString();
            EXPECT_EQ(r.quantas(), c.passa ? 0 : 1);
            if (!c.passa)
                EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Data maior que data atual...!"));
            QString semCheck = c.texto;
            EXPECT_TRUE(Valida_Data(semCheck, c.completa, false, true)) << "only asked not to be in the future";
        }
    }
    teste::defineHojeValidacao({});
}

// Quotes go only when asked; the letters next to the accented ones stay.
TEST_F(Validacao, AccentsOffKeepWhatIsNotAskedFor)
{
    const struct {
        const char *texto;
        bool apostrofo, aspas;
        const char *esperado;
    } casos[] = {
        {"RUA DAS ACACIAS, 45", true, true, "RUA DAS ACACIAS, 45"},
        {"D'Avila \"X\"", false, false, "D'Avila \"X\""},
        {"D'Avila \"X\"", true, false, "D Avila \"X\""},
        {"D'Avila \"X\"", false, true, "D'Avila  X "},
        {"\xc2\xbf\xc3\x80\xc3\xbc\xc3\xbd\xc3\x91", true, true, "\xc2\xbf" "Au\xc3\xbd\xc3\x91"},
        {"", true, true, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Remove_Acentos(QString::fromUtf8(c.texto), c.apostrofo, c.aspas), QString::fromUtf8(c.esperado))
            << c.texto;
}

TEST_F(Validacao, TextHelpers)
{
    QString doc = "12.345.678/0001-90";
    EXPECT_EQ(Somente_Digitos(doc), "12345678000190");
    EXPECT_EQ(doc, "12345678000190");
    QString nada = "abc";
    EXPECT_EQ(Somente_Digitos(nada), "0");
    EXPECT_EQ(Somente_Numeros("a1b2-3"), "123");
    EXPECT_EQ(Remove_Acentos(QString::fromUtf8("Ação \"É\" d'Ü"), true, true), "Acao  E  d U");
    QString nome = "Joao";
    EXPECT_EQ(Monta_PadraoSemAcento(nome), QString::fromUtf8("j[o!ò!ó!ô!õ!ö][a!à!á!â!ã!ä!å][o!ò!ó!ô!õ!ö]"));
    EXPECT_EQ(nome, "joao");
    EXPECT_TRUE(Conta_Acentos(QString::fromUtf8("maçã")));
    EXPECT_FALSE(Conta_Acentos("maca"));
    EXPECT_EQ(Substitui_Texto("O'Neil", "'", "''"), "O''Neil");
    EXPECT_EQ(Substitui_Texto("aXaXaX", "x", "y", 3, 1, 1), "aXayaX");
    EXPECT_EQ(Substitui_Texto("aaa", "a", "aa"), "aaaaaa");
}
