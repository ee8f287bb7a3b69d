/*
 * Tests the register of departments through its window and through InsereDepartamento, which
 * refuses a description that already exists. The expected lists start from the two departments
 * present after the base setup, FINANCEIRO and PROTOCOLO. Adding or deleting in the register must
 * also reach the combos of a guide window that is already open, while guides already stored keep
 * their text.
 */
#include "remessa_teste.h"

#include "documents/registra.h"
#include "documents/routing/frmtramitacao_caddepartamento.h"
#include "documents/routing/frmtramitacao_guiaderemessa.h"

#include "common/caixa.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <thread>

using namespace rq::documentos;

namespace rqtest {
namespace {

class DepartamentosTramitacao : public RemessaTeste {
protected:
    void SetUp() override
    {
        RemessaTeste::SetUp();
        Registra();
    }
    frmTramitacao_CadDepartamento *abre()
    {
        auto *w = new frmTramitacao_CadDepartamento;
        rq::mostraJanela(w);
        return w;
    }
    // Keeps the combo's order, which matters: the guide window sorts by name and the register does
    // not.
    static QStringList itens(QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
};

TEST_F(DepartamentosTramitacao, ADescriptionInAnyCaseIsRefusedWhenItExists)
{
    auto *w = abre();
    EXPECT_EQ(itens(w->Cmbdescricao), QStringList({"FINANCEIRO", "PROTOCOLO"}));
    caixa::Roteiro r;
    // Surrounding blanks and lower case do not make it a new department: it still matches
    // FINANCEIRO.
    w->Cmbdescricao->setEditText("  financeiro ");
    w->cmdinserir_Click();
    EXPECT_EQ(r.ultima().texto, u8("Departamento já cadastrado!"));
    EXPECT_EQ(r.ultima().titulo, u8("Controle de Cadastro"));
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_Departamento"), 2);
    // The rule also holds without the window, as an exception instead of a box.
    EXPECT_THROW(InsereDepartamento(req(), "Financeiro"), RecusaRemessa);
}

TEST_F(DepartamentosTramitacao, TwoWorkstationsCannotBothAddTheSameDepartment)
{
    // Each thread writes only its own slot and the slots are read after both joins, so no lock is
    // needed.
    QString erros[2];
    auto insere_ = [&](int i) {
        try {
            // Each thread has its own connection, as two workstations would. Exceptions are caught
            // inside because one leaving a thread would end the process.
            db::Connection c(params, "REQUERIM", "CONTAS");
            c.open();
            InsereDepartamento(c, i == 0 ? "obras" : "OBRAS");
        } catch (const RecusaRemessa &e) {
            erros[i] = e.texto;
        } catch (const std::exception &e) {
            erros[i] = e.what();
        }
    };
    std::thread a(insere_, 0), b(insere_, 1);
    a.join();
    b.join();
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_Departamento WHERE Descricao = 'OBRAS'"), 1);
    // Either thread may win. The winner's slot stays empty, so joining the two gives exactly one
    // refusal; any other error text would break the match.
    EXPECT_EQ(erros[0] + erros[1], u8("Departamento já cadastrado!"));
}

TEST_F(DepartamentosTramitacao, ANewDepartmentIsOfferedAtOnceInTheOpenGuideWindow)
{
    rq::executaAcao("mnuTramitacao");
    auto *g = frmTramitacao_GuiadeRemessa::aberta();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(itens(g->cmbDepOrigem), QStringList({"FINANCEIRO", "PROTOCOLO"}));
    g->CmdNovoDepartamento_Click();
    // The register opened by the guide window is expected to be the active subwindow; the cast
    // gives null if another one is.
    auto *w = qobject_cast<frmTramitacao_CadDepartamento *>(area->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    w->Cmbdescricao->setEditText("almoxarifado");
    w->cmdinserir_Click();
    EXPECT_EQ(itens(g->cmbDepOrigem), QStringList({"ALMOXARIFADO", "FINANCEIRO", "PROTOCOLO"}));
    EXPECT_EQ(itens(g->cmbDepDestino), QStringList({"ALMOXARIFADO", "FINANCEIRO", "PROTOCOLO"}));
    EXPECT_EQ(itens(w->Cmbdescricao), QStringList({"FINANCEIRO", "PROTOCOLO", "ALMOXARIFADO"})); // key order
    // A delete leaves the guides that carried it as they were.
    GravaGuiaRemessa(req(), guia({1}));
    caixa::Roteiro r;
    // Queued before the click, because the delete asks its question while the handler runs.
    r.responde(caixa::Yes);
    w->Cmbdescricao->setEditText("protocolo");
    w->cmdExcluir_Click();
    EXPECT_EQ(itens(g->cmbDepOrigem), QStringList({"ALMOXARIFADO", "FINANCEIRO"}));
    // The stored guide still carries the department's name after its row is deleted.
    EXPECT_EQ(conta_("SELECT COUNT(*) FROM Tramitacao_Remessa WHERE depart_origem = 'PROTOCOLO'"), 1);
    // One that matches nothing says so.
    r.responde(caixa::Yes);
    w->Cmbdescricao->setEditText("INEXISTENTE");
    w->cmdExcluir_Click();
    EXPECT_EQ(r.ultima().texto, u8("Departamento não cadastrado!"));
}

TEST_F(DepartamentosTramitacao, PrintingListsTheDepartmentsOrSaysThereAreNone)
{
    auto *w = abre();
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    w->CmdImprimir_Click();
    const QString texto = w->RptPrint.ultimoDocumento().texto();
    for (const char *t : {"Cadastro dos departamentos", "0001", "FINANCEIRO", "0002", "PROTOCOLO", "Total de departamentos: 2"})
        EXPECT_TRUE(texto.contains(t)) << t << "\n" << texto.toStdString();
    EXPECT_TRUE(w->RptPrint.avisos().isEmpty()) << w->RptPrint.avisos().join("; ").toStdString();
    req().exec("DELETE FROM Tramitacao_Departamento");
    // A second script on top of the first starts counting at zero, so the single box belongs to
    // the empty print and no question came before it.
    caixa::Roteiro vazio;
    w->CmdImprimir_Click();
    ASSERT_EQ(vazio.quantas(), 1);
    EXPECT_EQ(vazio.ultima().texto, u8("Nenhum registro para impressão...!"));
}

} // namespace
} // namespace rqtest
