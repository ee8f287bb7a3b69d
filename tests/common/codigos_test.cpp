/*
 * Pins down the numbers printed on guides: check digits, the guide's key, the 43 digits of the
 * collection barcode and the typed line made from them, along with the small formatting helpers.
 * The modulus of the guide's check digit is read from the shared estado(), so the test sets it
 * before each calculation. The barcode also needs the company's segment and code from the Controle
 * table, which is why those tests use a database. Fields that do not fit must give no code at all,
 * never a shortened one.
 */
#include "common/codigobarras.h"
#include "common/faltas.h"
#include "guia_exemplo.h"
#include "common/caixa.h"
#include "common/digitos.h"
#include "harness/fixture.h"
#include "harness/textos.h"

#include <QDateTime>
#include <functional>

using namespace rq;

namespace {

struct CasoDV {
    QString numero;
    QString modulo;
    int dv;
};

} // namespace

TEST(Codigos, CheckDigitOfGuideNumbers)
{
    // The state outlives a single test, so it is cleared before the modulus is set.
    rq::resetEstado();
    // Modulo 10 weighs digits 2, 1 from the right and adds the digits of each product: for "19",
    // 18 counts as 9, plus 1 makes 10, hence 0. Modulo 11 weighs from 2 upwards: "5" gives 10, and
    // 11 - 10 is 1, while remainders 0 and 1 both give 0. The 25-digit number exceeds 64 bits, so
    // the text has to be worked digit by digit.
    const CasoDV casos[] = {
        {"50101234022024", "MODULO 10", 2}, {"50101234022024", "MODULO 11", 1},
        // Only the exact text chooses modulo 11.
        {"50101234022024", "modulo 11", 2}, {"50101234022024", "", 2}, {"50101234022024", "MODULO 11 ", 2},
        {"19", "MODULO 10", 0},          // sum a multiple of 10
        {"14", "MODULO 11", 0},          // remainder 0
        {"6", "MODULO 11", 0},           // remainder 1
        {"5", "MODULO 11", 1},           // remainder 10
        {"00005", "MODULO 11", 1},       // padded on the left: same as 5
        {"1234567890123456789012345", "MODULO 10", 9}, {"1234567890123456789012345", "MODULO 11", 9},
    };
    for (const CasoDV &c : casos) {
        estado().ModuloDVGuia = c.modulo;
        EXPECT_EQ(Calcula_DVGuia(c.numero), c.dv) << c.numero.toStdString() << " " << c.modulo.toStdString();
        // Starts at a value no check digit can have, so the form with an output argument is shown
        // to write its result.
        int dv = -1;
        Calcula_DVGuia(c.numero, dv);
        EXPECT_EQ(dv, c.dv);
    }
    estado().ModuloDVGuia = "MODULO 11";
    EXPECT_EQ(Calcula_DVGuia(Q_INT64_C(50101234022024)), 1);
    // Agrees with the digits 1234022024, month before year: the weighted sum is 102, remainder 3,
    // and 11 - 3 is 8.
    EXPECT_EQ(Calcula_DVRequerimento(1234, "202402"), 8);
    EXPECT_EQ(Calcula_DVOS(1234, 2024), 5);
    estado().ModuloDVGuia = "MODULO 10";
    EXPECT_EQ(Calcula_DVOS(1234, 2024), 2);
    // Type 5, index 01, number 01234 and then the reference 202402 turned round to 022024. The
    // fixed widths are what let these fourteen digits be split again.
    EXPECT_EQ(Monta_ChaveGuia(guiaExemplo()), "50101234022024");
}

TEST(Codigos, EmptyGuideIsDueToday)
{
    DadosFichaComp g = Limpa_DadosFichaComp();
    EXPECT_EQ(g.DataEmissao, QDate::currentDate());
    EXPECT_EQ(g.DataVencimento, QDate::currentDate());
    EXPECT_TRUE(g.ValorGuia.zero() && g.Data_ref.isEmpty() && g.GuiaCodBarras.isEmpty());
}

class CodigoArrecadacao : public rqtest::BancoTeste {
protected:
    // The segment becomes the second digit of the barcode, and the company code the four digits
    // after the value. Both are inserted as given, so tests can pass widths that must be refused.
    void controle(const QString &autarquia, const QString &empresa)
    {
        contas().exec("INSERT INTO Controle (cod_controle, tipo_autarquia, ident_empresa) VALUES (1, ?, ?)", {autarquia, empresa});
    }
};

TEST_F(CodigoArrecadacao, WorkedExample)
{
    controle("2", "0123");
    const DadosCodigoBarras d = Gera_CodigoBarrasArrecadacao(guiaExemplo());
    // Reads as 8, segment 2, 6, the value in cents 00000015075, company 0123, due date 20240310,
    // 00, the guide's key and a closing 1. The general check digit is not among these 43 digits.
    EXPECT_EQ(d.CodigoBarras, "8260000001507501232024031000501012340220241");
    // The fourth digit, 8, is the general check digit, which makes 44 digits in four blocks of
    // eleven. The one after the dash is the block's own: 7 + 2 + 3 + 8 + 2 is 22, and 8 more
    // reaches 30.
    EXPECT_EQ(d.Bloco01, "82680000001-8");
    EXPECT_EQ(d.Bloco02, "50750123202-3");
    EXPECT_EQ(d.Bloco03, "40310005010-9");
    EXPECT_EQ(d.Bloco04, "12340220241-0");
    EXPECT_EQ(d.LinhaDigitavel, "82680000001-8 50750123202-3 40310005010-9 12340220241-0");
    EXPECT_EQ(d.Bloco01.left(11) + d.Bloco02.left(11) + d.Bloco03.left(11) + d.Bloco04.left(11),
              "82680000001507501232024031000501012340220241");
}

TEST_F(CodigoArrecadacao, FieldsOutOfTheirWidthsGiveNoCode)
{
    controle("2", "0123");
    struct Caso {
        const char *nome;
        std::function<void(DadosFichaComp &)> muda;
        QString codigo; // empty: no code
    };
    // Each refused case goes just past a field's width: a billion needs twelve digits of cents
    // where eleven fit, while 999999999.99 fills them exactly. A value of zero is allowed.
    const Caso casos[] = {
        {"zero", [](DadosFichaComp &g) { g.ValorGuia = {}; }, "8260000000000001232024031000501012340220241"},
        {"maior valor", [](DadosFichaComp &g) { g.ValorGuia = db::Dinheiro::deTexto("999999999.99"); },
         "8269999999999901232024031000501012340220241"},
        {"um bilhao", [](DadosFichaComp &g) { g.ValorGuia = db::Dinheiro::deTexto("1000000000.00"); }, {}},
        {"negativo", [](DadosFichaComp &g) { g.ValorGuia = db::Dinheiro::deTexto("-1.00"); }, {}},
        {"tipo 10", [](DadosFichaComp &g) { g.Tipo = 10; }, {}},
        {"indice 100", [](DadosFichaComp &g) { g.Indice = 100; }, {}},
        {"guia 100000", [](DadosFichaComp &g) { g.Num_guia = 100000; }, {}},
        {"referencia curta", [](DadosFichaComp &g) { g.Data_ref = "20242"; }, {}},
        {"sem vencimento", [](DadosFichaComp &g) { g.DataVencimento = {}; }, {}},
    };
    for (const Caso &c : casos) {
        DadosFichaComp g = guiaExemplo();
        c.muda(g);
        const DadosCodigoBarras d = Gera_CodigoBarrasArrecadacao(g);
        EXPECT_EQ(d.CodigoBarras, c.codigo) << c.nome;
        EXPECT_EQ(d.LinhaDigitavel.isEmpty(), c.codigo.isEmpty()) << c.nome;
    }
}

// Segments 0 and 8 are defined by no FEBRABAN table: their codes were
// refused by every validator. Segment 6 wants the CNPJ's root at 16-23,
// where these codes carry the company code and the due date. They give no
// code now, and the refusal names the segment and says where it is set.
TEST_F(CodigoArrecadacao, OnlyTheSegmentsFebrabanDefinesGiveACode)
{
    controle("2", "0123");
    const std::pair<const char *, bool> casos[] = {{"0", false}, {"1", true}, {"2", true}, {"3", true}, {"4", true},
                                                   {"5", true},  {"6", false}, {"7", true}, {"8", false}, {"9", true},
                                                   {"", false},  {"a", false}};
    EXPECT_FALSE(SegmentoFebraban("22")); // the column holds one character
    for (const auto &[segmento, valido] : casos) {
        SCOPED_TRACE(segmento);
        // The same row is changed on each pass, so the segment is the only difference between a
        // code and a refusal.
        contas().exec("UPDATE Controle SET tipo_autarquia = ?", {QString(segmento)});
        EXPECT_EQ(SegmentoFebraban(segmento), valido);
        const DadosCodigoBarras d = Gera_CodigoBarrasArrecadacao(guiaExemplo());
        EXPECT_EQ(d.CodigoBarras.isEmpty(), !valido);
        if (valido) {
            EXPECT_EQ(d.CodigoBarras.mid(1, 1), segmento);
        }
        // The given message comes back unchanged when the segment is good, and gains an
        // explanation when it is not; segments 6 and 8 each have their own wording.
        const QString recusa = ComOndeCodigoBarras("X", contas());
        EXPECT_EQ(recusa == "X", valido) << recusa.toStdString();
        EXPECT_EQ(recusa.contains(QString::fromUtf8("O segmento Febraban 8 não existe")), QString(segmento) == "8");
        EXPECT_EQ(recusa.contains(QString::fromUtf8("O segmento Febraban 6 identifica a empresa pelos oito primeiros "
                                                    "dígitos do CNPJ")),
                  QString(segmento) == "6");
    }
}

TEST(Codigos, ZerosOnTheLeft)
{
    // The width is a minimum: longer numbers are never cut, and the minus sign counts as a place,
    // so -5 in three places is "-05".
    const std::tuple<qint64, int, QString> casos[] = {
        {7, 3, "007"}, {0, 2, "00"}, {0, 0, "0"}, {12345, 3, "12345"}, {99, 2, "99"},
        {Q_INT64_C(99999999999), 11, "99999999999"}, {-5, 3, "-05"}, {-123, 2, "-123"},
    };
    for (const auto &[valor, largura, texto] : casos)
        EXPECT_EQ(zeros(valor, largura), texto) << valor << "/" << largura;
}

TEST(Codigos, DigitsAtAPlaceAreANumberOnlyWhenEachIsADigitWithinTheText)
{
    // The result -1 covers a place running past either end as well as a character other than 0 to
    // 9. The Arabic-Indic digits count as digits in Unicode but are refused here too.
    const std::tuple<QString, qsizetype, qsizetype, int> casos[] = {
        {"01/02/2024", 0, 2, 1}, {"01/02/2024", 6, 4, 2024}, {"01/02/2024", 1, 2, -1}, {"0", 0, 2, -1},
        {"12", 1, 2, -1},       {"1a", 0, 2, -1},          {QString::fromUtf8("١٢"), 0, 2, -1}, {"12", -1, 2, -1},
    };
    for (const auto &[texto, i, n, valor] : casos)
        EXPECT_EQ(digitosEm(texto, i, n), valor) << texto.toStdString() << "@" << i;
}

// Written by hand, the moment must read as Qt's format writes it.
TEST(Codigos, AMomentIsWrittenAsQtsDayMonthYearFormat)
{
    // Covers what a hand-written form could get wrong: dropped milliseconds, years of one or five
    // digits, a negative year, a UTC time and an invalid moment.
    const QDateTime casos[] = {
        QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7)),
        QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 999)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(-5, 3, 1), QTime(1, 2, 3)),
        QDateTime(QDate(2024, 7, 1), QTime(8, 5, 9), Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime &c : casos)
        EXPECT_EQ(textoDataHora(c), c.toString("dd/MM/yyyy HH:mm:ss")) << c.toString(Qt::ISODateWithMs).toStdString();
}

// Whole typed lines: the value's cents and rounding, the due date, the
// guide's key, and each block's check digit (0 where the sum is a multiple
// of 10) as well as the general one.
TEST_F(CodigoArrecadacao, TypedLines)
{
    controle("7", "9876");
    struct Caso {
        const char *valor;
        QDate vencimento;
        int tipo, indice, numero;
        QString ref, linha;
    };
    // 12.345 is rounded to 12.35 and appears as 1235 at the start of the second block. In the
    // first line, block 87630000000 sums to 7 + 7 + 3 + 3 = 20, so its check digit is 0 and not
    // 10.
    const Caso casos[] = {
        {"0.01", QDate(2025, 1, 31), 5, 12, 99999, "202512", "87630000000-0 00019876202-3 50131005129-4 99991220251-5"},
        {"0", QDate(1999, 12, 1), 0, 0, 0, "199912", "87660000000-7 00009876199-2 91201000000-4 00001219991-5"},
        {"12.345", QDate(2024, 2, 29), 1, 3, 42, "202401", "87600000000-3 12359876202-9 40229001030-3 00420120241-5"},
        {"999999999.99", QDate(2030, 6, 15), 9, 99, 1, "203006", "87679999999-3 99999876203-6 00615009990-8 00010620301-1"},
        {"1000.10", QDate(2024, 10, 5), 3, 7, 50001, "202410", "87690000010-3 00109876202-2 41005003075-9 00011020241-3"},
        // The general check digit 0.
        {"1000.01", QDate(2024, 10, 5), 3, 7, 50001, "202410", "87600000010-2 00019876202-3 41005003075-9 00011020241-3"},
    };
    for (const Caso &c : casos) {
        DadosFichaComp g = guiaExemplo();
        g.ValorGuia = db::Dinheiro::deTexto(c.valor);
        g.DataVencimento = c.vencimento;
        g.Tipo = c.tipo;
        g.Indice = c.indice;
        g.Num_guia = c.numero;
        g.Data_ref = c.ref;
        const DadosCodigoBarras d = Gera_CodigoBarrasArrecadacao(g);
        EXPECT_EQ(d.LinhaDigitavel, c.linha) << c.valor;
        EXPECT_EQ(d.LinhaDigitavel, d.Bloco01 + " " + d.Bloco02 + " " + d.Bloco03 + " " + d.Bloco04) << c.valor;
        // Skips position 3 of the first block, where the general check digit sits, to get back the
        // 43 digits.
        EXPECT_EQ(d.Bloco01.left(3) + d.Bloco01.mid(4, 7) + d.Bloco02.left(11) + d.Bloco03.left(11) + d.Bloco04.left(11),
                  d.CodigoBarras)
            << c.valor;
    }
}

TEST_F(CodigoArrecadacao, CompanyFieldsMustHaveTheirWidths)
{
    // "12 3" has the right length but holds a blank, so length alone is not enough: the company
    // code must be four digits.
    for (auto [autarquia, empresa] : {std::pair{"A", "0123"}, {"2", "123"}, {"2", "12 3"}, {"", "0123"}}) {
        contas().exec("DELETE FROM Controle");
        controle(autarquia, empresa);
        EXPECT_TRUE(Gera_CodigoBarrasArrecadacao(guiaExemplo()).CodigoBarras.isEmpty()) << autarquia << "/" << empresa;
    }
}

TEST_F(CodigoArrecadacao, WithoutControleRowTheLineHoldsOnlyItsBlanks)
{
    const DadosCodigoBarras d = Gera_CodigoBarrasArrecadacao(guiaExemplo());
    EXPECT_EQ(d.CodigoBarras, "");
    // Three blanks are the separators between four empty blocks, so an empty typed line is no test
    // for a missing code; CodigoBarras is the field to check.
    EXPECT_EQ(d.LinhaDigitavel, "   ");
    EXPECT_TRUE(d.Bloco01.isEmpty() && d.Bloco04.isEmpty());
}

TEST_F(CodigoArrecadacao, DatabaseFailureGoesToTheTranslator)
{
    contas().exec("DROP TABLE Controle");
    caixa::Roteiro r;
    r.responde(caixa::Cancel);
    const DadosCodigoBarras d = Gera_CodigoBarrasArrecadacao(guiaExemplo());
    // Unlike the case of a missing row, a failed read leaves the typed line truly empty, without
    // even its separators.
    EXPECT_TRUE(d.CodigoBarras.isEmpty() && d.LinhaDigitavel.isEmpty());
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
}
