/*
 * Tests the window that picks a master meter for a work order. It is opened with a street code and
 * a calling widget, and lists the connections that have link rows in DadosAdicionaisUsuario09 and
 * whose customer is on that street, or all of them when the street has none. Picking an entry
 * writes its code and digit into the caller's box and closes the window.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "registers/frmcadusdadosadicionais09.h"
#include "registers/registra.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// A stand-in for the work-order closing window: its master-connection box.
struct ChamadorMestre : QWidget {
    // The window under test knows nothing of this struct, so the box has to be found through the
    // widget tree by its object name.
    ChamadorMestre()
    {
        caixaMestre = new QLineEdit(this);
        caixaMestre->setObjectName("mskCodLigacao_HidromMestre");
    }
    QLineEdit *caixaMestre;
};

const QString kNenhum = QString::fromUtf8("Nenhum hidrômetro mestre encontrado! Verifique...");
const QString kSemSugestao = QString::fromUtf8(
    "Não há sugestão de hidrômetro mestre para esta ligação, será listado todos os hidrômetros mestre!");
const QString kTodos = QString::fromUtf8("Relação de todos os hidrômetros mestre");

} // namespace

class Mestres : public CadastroTeste {
protected:
    // Returns a QPointer because it turns null when the window is deleted, which lets a test see
    // whether it closed.
    QPointer<FrmcadusDadosAdicionais09> abre(qint64 codLogradouro)
    {
        Registra();
        EXPECT_TRUE(executaAcaoValores("FrmcadusDadosAdicionais09", {QString::number(codLogradouro)}, &chamador));
        return area->findChild<FrmcadusDadosAdicionais09 *>();
    }
    // endImo is what gets matched with the street code given to abre().
    void usuario(int cod, int dv, const QString &nome, int endImo)
    {
        contas().exec("INSERT INTO usuario (cod_ligacao, dv_ligacao, nome, end_imo) VALUES (?, ?, ?, ?)",
                      {cod, dv, nome, endImo});
    }
    // Types 1, 2 and 5 make the connection a master in these tests; type 3 does not.
    void vinculo(int cod, int pedido, int dependente, int tipo)
    {
        contas().exec("INSERT INTO DadosAdicionaisUsuario09 (Cod_ligacao, Num_pedido, Ano_pedido, Cod_ligacaoDep, Tipo)"
                      " VALUES (?, ?, 2026, ?, ?)",
                      {cod, pedido, dependente, tipo});
    }
    static QStringList itens(FrmcadusDadosAdicionais09 *j)
    {
        QStringList out;
        for (int i = 0; i < j->lstHidrometrosMestre->count(); ++i)
            out << j->lstHidrometrosMestre->item(i)->text();
        return out;
    }
    ChamadorMestre chamador;
};

TEST_F(Mestres, WithoutLinkRowsItSaysSoAndListsNothing)
{
    usuario(123, 4, "CONDOMINIO A", 5);
    vinculo(123, 1, 900, 3); // not a master's type
    caixa::Roteiro r;
    auto j = abre(5);
    ASSERT_TRUE(j);
    EXPECT_EQ(r.textos(), QStringList{kNenhum});
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    EXPECT_EQ(j->lstHidrometrosMestre->count(), 0);
    j->cmdInserir->click(); // nothing chosen: nothing happens
    EXPECT_FALSE(j.isNull());
}

TEST_F(Mestres, SuggestsTheStreetsMastersOncePerLinkRowAndHandsBackCodeAndDigit)
{
    // A code is padded to five digits and joined to its check digit: 123 and 4 give 00123-4.
    usuario(123, 4, "CONDOMINIO A", 5);
    usuario(77, 0, "CONDOMINIO B", 6);
    vinculo(123, 1, 900, 1);
    vinculo(123, 2, 901, 5); // listed twice
    vinculo(77, 1, 902, 2);
    vinculo(55, 1, 903, 4); // no customer: no entry
    caixa::Roteiro r;
    auto j = abre(5);
    EXPECT_EQ(r.quantas(), 0);
    EXPECT_EQ(j->Frame->title(), QString::fromUtf8("Hidrômetro mestre sugerido"));
    EXPECT_EQ(itens(j), (QStringList{"00123-4   CONDOMINIO A", "00123-4   CONDOMINIO A"}));
    j->chkExibeTodos->click();
    EXPECT_EQ(j->Frame->title(), kTodos);
    // The full list is ordered by code, so connection 77 comes before 123 although its street was
    // not asked for.
    EXPECT_EQ(itens(j), (QStringList{"00077-0   CONDOMINIO B", "00123-4   CONDOMINIO A", "00123-4   CONDOMINIO A"}));
    j->lstHidrometrosMestre->item(1)->setSelected(true);
    j->cmdInserir->click();
    EXPECT_EQ(chamador.caixaMestre->text(), "00123-4");
    // The window is deleted through a posted event, which has to be delivered before the pointer
    // can be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
}

TEST_F(Mestres, NoSuggestionOnTheStreetListsThemAllAfterSayingSo)
{
    usuario(77, 0, "CONDOMINIO B", 6);
    vinculo(77, 1, 902, 2);
    caixa::Roteiro r;
    auto j = abre(5);
    EXPECT_EQ(r.textos(), QStringList{kSemSugestao});
    EXPECT_EQ(j->Frame->title(), kTodos);
    // The full list appears through the fallback, without ticking the box for it.
    EXPECT_FALSE(j->chkExibeTodos->isChecked());
    EXPECT_EQ(itens(j), QStringList{"00077-0   CONDOMINIO B"});
    // The signal is emitted directly, so no mouse position is needed; a double click hands the
    // code back as the insert button does.
    emit j->lstHidrometrosMestre->itemDoubleClicked(j->lstHidrometrosMestre->item(0));
    EXPECT_EQ(chamador.caixaMestre->text(), "00077-0");
}
