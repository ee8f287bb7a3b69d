// What a clerk types into the closing's boxes fits the order's columns: a
// text is cut at its column's length by the box, a number its column cannot
// hold is refused at the box with the field named, and the closing never
// fails in the database (PostgreSQL refuses what SQLite would keep).

#include "baixa_commit_teste.h"
#include "orders/closing/frmos_baixa_adicional.h"
#include "support/textos.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace rq;
using namespace rqtest;

TEST_F(CommitBaixa, ClosingBoxesTakeTheirColumnsLimitAndRefuseWhatCannotBeStored)
{
    struct Caso {
        const char *caixa;
        const char *valor;
        bool digitado;       // typed key by key; otherwise set as a loaded value is
        const char *coluna;  // of OS
        const char *gravado; // nullptr: refused at the box
    };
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
        recomeca();
        basico();
        cadastros();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, true);
        auto *caixa = janela->findChild<QLineEdit *>(caso.caixa);
        ASSERT_TRUE(caixa);
        caixa->clear();
        if (caso.digitado)
            QTest::keyClicks(caixa, caso.valor);
        else
            caixa->setText(caso.valor);
        roteiro.limpa();
        janela->cmdAtualizar_Click();
        if (caso.gravado) {
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
            EXPECT_NE(situacaoOS(), "0");
            EXPECT_EQ(req().scalar(QString("SELECT %1 FROM OS WHERE num_os = 12").arg(caso.coluna)).toString().trimmed(),
                      caso.gravado);
        } else {
            ASSERT_EQ(roteiro.quantas(), 1);
            EXPECT_TRUE(roteiro.ultima().texto.contains(campos.value(caso.caixa))) << roteiro.ultima().texto.toStdString();
            EXPECT_EQ(situacaoOS(), "0");
            EXPECT_EQ(req().scalar("SELECT VeiculoKm FROM OS WHERE num_os = 12").toLongLong(), 0);
        }
    }
}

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
    lacre->txtObsViolacaoLacre->setText(QString(301, 'x'));
    EXPECT_EQ(lacre->txtObsViolacaoLacre->text().size(), 300);
    lacre->close();
}
