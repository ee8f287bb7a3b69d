// What a clerk types into the closing's boxes fits the order's columns: a
// text is cut at its column's length by the box, a number its column cannot
// hold is refused at the box with the field named, and the closing never
// fails in the database (PostgreSQL refuses what SQLite would keep).

#include "baixa_commit_teste.h"
#include "orders/closing/frmos_baixa_adicional.h"
#include "harness/textos.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace rq;
using namespace rqtest;

// The table-driven tests run the closing from a box to the stored row: they rebuild the database,
// load order 12, put one text in one box, run the save, and then read the messages shown and the
// tables. Their cases pair values at a limit with values just past it. A closed order shows no
// message and leaves situation "0"; a refused one shows one message naming the field and stays at
// "0". Messages are cleared right before the save, so only its own are counted.
TEST_F(CommitBaixa, ClosingBoxesTakeTheirColumnsLimitAndRefuseWhatCannotBeStored)
{
    struct Caso {
        const char *caixa;
        const char *valor;
        bool digitado;       // typed key by key; otherwise set as a loaded value is
        const char *coluna;  // of OS
        const char *gravado; // nullptr: refused at the box
    };
    // 2147483647 is the largest signed 32-bit number, so 2147483648 is the first kilometre figure
    // refused. The seal keeps 15 characters and the duration 10: the final X, the 16th or the
    // 11th, is dropped without a message, whether typed or set.
    const Caso casos[] = {
        {"MskVeiculoKm", "2147483647", true, "VeiculoKm", "2147483647"},
        {"MskVeiculoKm", "2147483648", true, "VeiculoKm", nullptr},
        {"MskVeiculoKm", "99999999999", true, "VeiculoKm", nullptr},
        {"MskVeiculoKm", "12.5", false, "VeiculoKm", nullptr},
        {"MskVeiculoKm", "abc", false, "VeiculoKm", nullptr},
        {"txtLacreHD", "LACRE0123456789", true, "LacreHD", "LACRE0123456789"},
        {"txtLacreHD", "LACRE0123456789X", true, "LacreHD", "LACRE0123456789"},
        {"TxtDuracao", "0123456789", true, "duracao", "0123456789"},
        {"TxtDuracao", "0123456789X", false, "duracao", "0123456789"},
    };
    const QMap<QString, QString> campos{{"MskVeiculoKm", "Km rodados"}, {"txtLacreHD", "Lacre"},
                                        {"TxtDuracao", u8("Duração")}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.caixa) + " " + caso.valor);
        // An earlier case may have closed order 12, so each case starts again from rebuilt rows.
        recomeca();
        basico();
        cadastros();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        QLineEdit *caixa = poeNaCaixa(caso.caixa, caso.valor, caso.digitado);
        ASSERT_TRUE(caixa);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        if (caso.gravado) {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
            EXPECT_NE(situacaoOS(), "0");
            // A column name cannot be a bound parameter, so it goes in through arg(); trimmed()
            // keeps padding out of the comparison.
            EXPECT_EQ(req().scalar(QString("SELECT %1 FROM OS WHERE num_os = 12").arg(caso.coluna)).toString().trimmed(),
                      caso.gravado);
        } else {
            ASSERT_EQ(roteiro.quantas(), 1);
            EXPECT_TRUE(roteiro.ultima().texto.contains(campos.value(caso.caixa))) << roteiro.ultima().texto.toStdString();
            EXPECT_EQ(situacaoOS(), "0");
            // The column can be fixed here because every refused case in the table is a kilometre
            // one.
            EXPECT_EQ(req().scalar("SELECT VeiculoKm FROM OS WHERE num_os = 12").toLongLong(), 0);
        }
    }
}

// No save runs here, only the boxes are tested. Typed letters never reach the kilometre box,
// whereas the table above sets "abc" directly to get past the keys and meet the save's refusal.
TEST_F(CommitBaixa, AKilometreBoxTakesDigitsOnlyAndTheSealNoteItsColumnsLength)
{
    basico();
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->MskVeiculoKm->clear();
    QTest::keyClicks(janela->MskVeiculoKm, "abc");
    EXPECT_EQ(janela->MskVeiculoKm->text(), "");
    FrmOS_Baixa_Adicional *lacre = FrmOS_Baixa_Adicional::Abre(janela.data(), {}, janela->vNumOS);
    ASSERT_TRUE(lacre);
    // One character past the limit: 301 go in and 300 must remain.
    lacre->txtObsViolacaoLacre->setText(QString(301, 'x'));
    EXPECT_EQ(lacre->txtObsViolacaoLacre->text().size(), 300);
    lacre->close();
}

// The text in the box is checked before the save, which tells apart the two ways a value is
// stopped: characters dropped while typing, and a text the box still holds but the save refuses.
TEST_F(CommitBaixa, MeterReadingsAndFiguresOfTheOtherTabsFitTheirColumnsOrAreRefusedNamingTheField)
{
    struct Caso {
        const char *caixa;
        const char *valor;
        bool digitado;
        const char *naCaixa;   // what the box holds after the typing
        const char *campo;     // named by the refusal; nullptr: the order is closed
        const char *consulta;  // what was stored, when closed
        const char *gravado;
    };
    const char *leitura = "SELECT leitura_hidrometro FROM OS WHERE num_os = 12";
    const char *testada = "SELECT testada FROM OS_Adicional07 WHERE num_os = 12";
    // Typing 12a5 leaves 125 and typing 12,34567 leaves four decimals, and both orders close. The
    // point only groups thousands, so 1.234,5 is stored as 1234.5 while 1.5 is refused. Refused
    // rows leave the query and stored value null, as only the closing branch reads them.
    const Caso casos[] = {
        {"MskLeitura_hidrometro", "2147483647", true, "2147483647", nullptr, leitura, "2147483647"},
        {"MskLeitura_hidrometro", "2147483648", true, "2147483648", "Leitura", nullptr, nullptr},
        {"MskLeitura_hidrometro", "12a5", true, "125", nullptr, leitura, "125"},
        {"MskLeitura_hidrometro", "1e3", false, "1e3", "Leitura", nullptr, nullptr},
        {"TxtTestada2", "1.234,5", true, "1.234,5", nullptr, testada, "1234.5000"},
        {"TxtTestada2", "12,34567", true, "12,3456", nullptr, testada, "12.3456"},
        {"TxtTestada2", "1.5", false, "1.5", "Testada", nullptr, nullptr},
        {"TxtTestada2", "abc", false, "abc", "Testada", nullptr, nullptr},
        {"TxtExtensao_Rede_Agua", "9999999999999999", false, "9999999999999999", "Extensão da rede de água",
         nullptr, nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.caixa) + " " + caso.valor);
        recomeca();
        basico();
        cadastros();
        // The frontage cases read their result from this row, so it must exist before the order is
        // loaded.
        insere(req(), "OS_Adicional07", {{"num_os", 12}, {"ano_os", 2024}});
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        QLineEdit *caixa = poeNaCaixa(caso.caixa, caso.valor, caso.digitado);
        ASSERT_TRUE(caixa);
        EXPECT_EQ(caixa->text(), caso.naCaixa);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        if (!caso.campo) {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
            EXPECT_NE(situacaoOS(), "0");
            // Compared as amounts, not texts, so the number of decimals the database returns does
            // not matter.
            EXPECT_EQ(db::Dinheiro::deVariant(req().scalar(caso.consulta)), db::Dinheiro::deTexto(caso.gravado));
        } else {
            ASSERT_EQ(roteiro.quantas(), 1) << roteiro.textos().join("|").toStdString();
            EXPECT_TRUE(roteiro.ultima().texto.contains(u8(caso.campo))) << roteiro.ultima().texto.toStdString();
            EXPECT_EQ(situacaoOS(), "0");
        }
    }
}
