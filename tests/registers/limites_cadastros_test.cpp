// What a clerk types into a register window fits the column it is written
// to: a name box stops at its column's width, a money box takes digits and
// one decimal mark only, and a value loaded past money's range is refused
// with its field named before anything is written.

#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/estado/estado.h"
#include "registers/frmcadservtaxmat.h"
#include "registers/registra.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

class LimitesCadastros : public CadastroTeste {
protected:
    QWidget *abre(const char *acao)
    {
        Registra();
        area->closeAllSubWindows();
        EXPECT_TRUE(executaAcao(acao)) << acao;
        QMdiSubWindow *s = area->activeSubWindow();
        if (!s && !area->subWindowList().isEmpty())
            s = area->subWindowList().last();
        return s ? s->widget() : nullptr;
    }
};

} // namespace

TEST_F(LimitesCadastros, ANameOrSearchBoxTakesNoMoreThanItsColumnHolds)
{
    struct Caso {
        const char *acao, *caixa;
        int largura;
    };
    // The width of the column behind each box (a street or district box
    // holds a name with its code far right).
    const Caso casos[] = {
        {"mnucadbairro", "cmbBairro", 26},
        {"mnucadlocalidade", "cmblocalidade", 25},
        {"mnucadmunicipio", "cmbMunicipio", 60},
        {"mnutipodeligacao", "Cmbdescricao", 100},
        {"mnutipodeRequerimento", "Cmbdescricao", 50},
        {"MnuCadServTaxMat", "Cmbdescricao", 50},
        {"mnupreorcamento", "CmbTipoRequerimento", 50},
        {"mnupreorcamento", "cmbTipoLigacao", 100},
        {"mnucadlogradouro", "cmbLogradouro", 44 + 100 + 10},
        {"mnucadlogradouro", "cmbBairro", 26 + 100 + 10},
    };
    caixa::Roteiro r;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.acao) + " " + c.caixa);
        QWidget *j = abre(c.acao);
        ASSERT_NE(j, nullptr);
        auto *cx = j->findChild<QComboBox *>(c.caixa);
        ASSERT_NE(cx, nullptr);
        ASSERT_NE(cx->lineEdit(), nullptr);
        cx->lineEdit()->clear();
        cx->lineEdit()->insert(QString(400, 'A')); // pasted
        EXPECT_EQ(cx->currentText().size(), c.largura);
    }
}

TEST_F(LimitesCadastros, AMoneyBoxTakesItsColumnsDigitsAndRefusesAValueBeyondItsRangeNamingTheField)
{
    struct Caso {
        const char *valor;
        bool digitado;       // typed key by key; otherwise set as a loaded or pasted value is
        const char *naCaixa; // what the box holds
        const char *gravado; // vl_fixo as stored; nullptr: refused, nothing inserted
    };
    const Caso casos[] = {
        {"abc", true, "", "0.0000"},
        {"12a,5", true, "12,5", "12.5000"},
        {"1.234,5678", true, "1.234,5678", "1234.5678"},
        {"1234.56", true, "1234.56", "1234.5600"},
        {"922337203685476", true, "922337203685476", "922337203685476.0000"},
        {"922337203685477", false, "922337203685477", nullptr},
        {"9999999999999999", false, "9999999999999999", nullptr},
        {"12,5x", false, "12,5x", nullptr},
    };
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    estado().ParamControle257 = false;
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        caixa::Roteiro r;
        auto *j = qobject_cast<frmCadServTaxMat *>(abre("MnuCadServTaxMat"));
        ASSERT_NE(j, nullptr);
        j->cmbTipo->setCurrentText("CADASTRO DE TAXAS");
        j->cmbTipo_Click();
        const QString nome = QString("TAXA %1").arg(++n);
        j->Cmbdescricao_GotFocus();
        j->Cmbdescricao->setEditText(nome);
        j->Cmbdescricao_LostFocus();
        j->Txtvl_fixo->clear();
        if (c.digitado)
            QTest::keyClicks(j->Txtvl_fixo, c.valor);
        else
            j->Txtvl_fixo->setText(c.valor);
        EXPECT_EQ(j->Txtvl_fixo->text(), c.naCaixa);
        r.limpa();
        j->cmdinserir->click();
        // Read as text: a number this wide read as a double would lose its decimals.
        const QVariant gravado =
            req().scalar("SELECT CAST(vl_fixo AS VARCHAR(40)) FROM Servico WHERE nome_servico = ?", {nome}, QVariant());
        if (c.gravado) {
            EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
            EXPECT_EQ(db::Dinheiro::deTexto(gravado.toString()).texto(4), c.gravado);
        } else {
            ASSERT_EQ(r.quantas(), 1);
            EXPECT_TRUE(r.ultima().texto.contains("O campo Valor aceita somente")) << r.ultima().texto.toStdString();
            EXPECT_FALSE(gravado.isValid());
        }
    }
    QLocale::setDefault(QLocale::system());
}

// A number box's check by its column's decimals, boxes of both shapes in
// turn (a box without decimals after one with them and the other way
// round): a decimal part goes only where the column keeps one.
TEST_F(LimitesCadastros, ADecimalPartIsTakenOnlyByABoxWhoseColumnKeepsDecimals)
{
    struct Caso {
        const char *coluna, *valor;
        bool aceito;
    };
    const Caso casos[] = {
        {"desconto", "10,5", true},  {"parcelas", "10,5", false}, {"parcelas", "10.5", false},
        {"desconto", "10.5", true},  {"parcelas", "105", true},   {"desconto", ",5", true},
        {"parcelas", ",5", false},   {"desconto", "105", true},   {"parcelas", "1.050", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.valor);
        QLineEdit caixa;
        limitaPelaColuna(&caixa, schema::Banco::Requerim, "Requerimento", c.coluna, c.coluna);
        caixa.setText(c.valor);
        EXPECT_EQ(recusaDaCaixa(&caixa).isEmpty(), c.aceito) << recusaDaCaixa(&caixa).toStdString();
    }
}
