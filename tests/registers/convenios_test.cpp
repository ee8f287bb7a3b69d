#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/entradas_adicionais.h"
#include "common/janelas.h"
#include "registers/frmcadusdadosadicionais03.h"
#include "registers/registra.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// A stand-in for the three callers: their agreement lists.
struct ChamadorConvenio : QWidget {
    ChamadorConvenio()
    {
        // The last two names differ only in the case of their first letter, which is enough
        // because findChild compares names exactly.
        for (const char *n : {"CmbAlt_Convenio", "CmbConvenio", "cmbConvenio"}) {
            auto *c = new QComboBox(this);
            c->setObjectName(n);
        }
    }
    QComboBox *lista(int vTelaReq) const
    {
        static const char *const nomes[] = {"CmbAlt_Convenio", "CmbConvenio", "cmbConvenio"};
        // vTelaReq must be 0, 1 or 2, as it indexes the array directly.
        return findChild<QComboBox *>(nomes[vTelaReq]);
    }
    QStringList itens(int vTelaReq) const
    {
        QStringList out;
        for (int i = 0; i < lista(vTelaReq)->count(); ++i)
            out << lista(vTelaReq)->itemText(i);
        return out;
    }
};

QString item(const QString &descricao, int codigo)
{
    // The description is padded or cut to 20 characters, then come 20 blanks and a code of at
    // least three digits: 20 + 20 + 3 = 43, with 7 written as 007.
    return descricao.leftJustified(20, ' ', true) + QString(20, ' ') + QString::number(codigo).rightJustified(3, '0');
}

} // namespace

class Convenios : public CadastroTeste {
protected:
    void SetUp() override
    {
        CadastroTeste::SetUp();
        // Code 9 has type 1 and must not be offered. The name of code 12 is longer than 20
        // characters, to show the cut.
        contas().exec("INSERT INTO convenio (codconvenio, descricao, tipo) VALUES (7, 'PREFEITURA', '0'), "
                      "(12, 'TARIFA SOCIAL DO MUNICIPIO DE SAO JOSE', '2'), (9, 'DEBITO EM CONTA', '1')");
    }
    FrmcadusDadosAdicionais03 *abre(int vTelaReq)
    {
        Registra();
        EXPECT_TRUE(executaAcaoValores("FrmcadusDadosAdicionais03", {QString::number(vTelaReq)}, &chamador));
        return area->findChild<FrmcadusDadosAdicionais03 *>();
    }
    static void escolhe(FrmcadusDadosAdicionais03 *j, int codigo)
    {
        j->CmbConvenio_GotFocus();
        // The entry is found by its code. An unknown code gives -1, which leaves the box with no
        // selection.
        j->CmbConvenio->setCurrentIndex(j->CmbConvenio->findData(codigo));
        j->CmbConvenio_LostFocus();
    }
    static void prazo(FrmcadusDadosAdicionais03 *j, const QDate &d)
    {
        j->MskPrazo->setText(d.toString("dd/MM/yyyy"));
        j->MskPrazo_LostFocus();
    }
    // As a member of the fixture it outlives TearDown, so the lists still exist while the windows
    // are being closed.
    ChamadorConvenio chamador;
};

TEST_F(Convenios, OffersAgreementsOtherThanTypeOneAsFixedItemsCutToTwenty)
{
    caixa::Roteiro r;
    auto *j = abre(1);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8("Convênio"));
    ASSERT_EQ(j->CmbConvenio->count(), 2);
    EXPECT_EQ(j->CmbConvenio->itemText(0), item("PREFEITURA", 7));
    EXPECT_EQ(j->CmbConvenio->itemText(1), item("TARIFA SOCIAL DO MUN", 12));
    EXPECT_EQ(j->CmbConvenio->itemText(1).size(), 43);
    for (QPushButton *b : {j->CmdInserir, j->CmdAlterar, j->CmdExcluir})
        EXPECT_FALSE(b->isEnabled());
}

TEST_F(Convenios, TodayIsTakenAtOnceYesterdayAsksAndNoEmptiesTheDeadline)
{
    const QDate hoje = QDate::currentDate();
    caixa::Roteiro r;
    auto *j = abre(2);
    escolhe(j, 7);
    prazo(j, hoje);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_TRUE(j->CmdInserir->isEnabled());
    EXPECT_FALSE(j->CmdAlterar->isEnabled());
    j->CmdInserir->click();
    EXPECT_EQ(chamador.itens(2), QStringList{hoje.toString("dd/MM/yy") + " " + item("PREFEITURA", 7)});
    // Eight characters of date, one blank and the 43 of the item make 52.
    EXPECT_EQ(chamador.itens(2).front().size(), 52);

    r.responde(caixa::No);
    escolhe(j, 12);
    prazo(j, hoje.addDays(-1));
    EXPECT_EQ(r.textos(), QStringList{"Data menor que a atual. Deseja prosseguir?"});
    // The slashes are removed first because they may remain in the box when no date is entered.
    EXPECT_TRUE(j->MskPrazo->text().remove('/').trimmed().isEmpty());
    EXPECT_FALSE(j->CmdInserir->isEnabled());

    r.limpa();
    j->MskPrazo->setText("31/02/2030");
    j->MskPrazo_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Data inválida. Verifique...!")});
    r.limpa();
    // The handler is called directly, since click() does nothing on a disabled button.
    j->CmdInserir_Click();
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Prazo não informado. Verifique...!")});
    EXPECT_EQ(chamador.itens(2).size(), 1);
}

TEST_F(Convenios, AListedAgreementShowsItsDeadlineAndAlterarMovesItToTheEnd)
{
    chamador.lista(0)->addItems({"15/03/31 " + item("PREFEITURA", 7), "01/01/40 " + item("OUTRO", 12)});
    caixa::Roteiro r;
    auto *j = abre(0);
    escolhe(j, 7);
    EXPECT_EQ(j->MskPrazo->text(), "15/03/2031");
    prazo(j, QDate(2032, 6, 30));
    EXPECT_FALSE(j->CmdInserir->isEnabled());
    EXPECT_TRUE(j->CmdAlterar->isEnabled());
    EXPECT_TRUE(j->CmdExcluir->isEnabled());
    j->CmdAlterar->click();
    // The changed entry is taken out and added again at the end, so OUTRO moves up to first place.
    // The two-digit year 31 was read as 2031 above, and 2032 goes back as 32.
    EXPECT_EQ(chamador.itens(0), (QStringList{"01/01/40 " + item("OUTRO", 12), "30/06/32 " + item("PREFEITURA", 7)}));

    escolhe(j, 12);
    prazo(j, QDate(2040, 1, 1));
    j->CmdExcluir->click();
    EXPECT_EQ(chamador.itens(0), QStringList{"30/06/32 " + item("PREFEITURA", 7)});
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(CodigoEntradaConvenio(chamador.itens(0).front()), 7);
    EXPECT_EQ(PrazoEntradaConvenio(chamador.itens(0).front()), QDate(2032, 6, 30));

    j->CmdSair->click();
    EXPECT_EQ(chamador.lista(0)->currentIndex(), 0);
}

TEST_F(Convenios, ClosingOnAnEmptyListShowsNoEntryAndAnotherWindowClosesIt)
{
    caixa::Roteiro r;
    QPointer<FrmcadusDadosAdicionais03> j = abre(1);
    // Adding an item selects it and clearing the list drops the selection, so the caller's list is
    // empty with index -1 before the window closes.
    chamador.lista(1)->addItem("x");
    chamador.lista(1)->clear();
    auto *outra = new QWidget;
    mostraJanela(outra);
    // Runs the pending deletion now; the QPointer turns null only once the window is really
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(chamador.lista(1)->currentIndex(), -1);
}
