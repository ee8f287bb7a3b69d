/*
 * Exercises the choice of which order types may follow a request type, from the marks in the grid
 * to the stored pairs and their audit rows. The fixture seeds request types, opens the window in
 * an MDI area and offers helpers that act as the clerk: choose a type, toggle marks, press a
 * button. A type has to be chosen before its marks are set, because choosing reloads them from the
 * register. The concurrency tests add a second connection that changes the same rows between or
 * during those steps.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "orders/closing/frmrequerimento_os.h"
#include "orders/closing/requerimento_os.h"
#include "orders/registra.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

using namespace rq;
using namespace rqtest;

// The register of follow-up request types (REQUERIMENTO_OS) and its window.
class RegistroSeguintes : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // Five types are seeded and three qualify: 10 falls out by its family and 22 because it
        // issues no order, which leaves 20, 21 and 30.
        tipoRS(10, "LIGACAO NOVA", 1, "S");                  // not a miscellaneous family
        tipoRS(20, "VISTORIA DE HIDROMETRO", 2, "S");
        tipoRS(21, "CONSERTO DE VAZAMENTO NO RAMAL PREDIAL DE AGUA", 2, "S"); // 47 characters
        tipoRS(22, "TROCA DE REGISTRO", 2, "N");              // issues no order
        tipoRS(30, "CORTE A REVELIA", 3, "S");
        area.show();
        // The window opens inside this area, so the area has to be registered before Abre is
        // called.
        defineAreaMdi(&area);
        j = FrmRequerimento_OS::Abre();
    }
    // The order matters: the windows are closed and really deleted while the database is still
    // there, then the global pointer to the area is cleared, since the area dies with the fixture.
    void TearDown() override
    {
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        defineAreaMdi(nullptr);
        RegrasTeste::TearDown();
    }
    void tipoRS(int cod, const char *descricao, int tipo, const char *emite)
    {
        insere(req(), "TIPO_REQUERIMENTO",
               {{"Cod_requerimento", cod}, {"descricao", descricao}, {"tipo", tipo}, {"emite_os", emite}});
    }
    // The focus handlers are called directly because changing the index in code moves no focus.
    // Leaving the box is what loads the stored set. A code that is not listed gives index -1,
    // meaning no type chosen.
    void escolhe(int codigo)
    {
        j->cmbRequerimentos_GotFocus();
        j->cmbRequerimentos->setCurrentIndex(j->cmbRequerimentos->findData(codigo));
        j->cmbRequerimentos_LostFocus();
    }
    // Rows must be found by their code, because registered types move to the top of the grid when
    // a type is chosen. Returns -1 for a type that is not listed.
    int linhaDe(int codigo)
    {
        for (int i = 0; i < j->Grid->rowCount(); ++i)
            if (j->Grid->item(i, 3)->data(Qt::UserRole).toInt() == codigo)
                return i;
        return -1;
    }
    // This is a toggle, so a second call for the same type takes the mark away.
    void marca(int codigo) { j->Grid_Click(linhaDe(codigo), 0); }
    QStringList registro()
    {
        QStringList l;
        for (const db::Row &r : req().query("SELECT cod_requerimento, cod_requerimento_OS FROM REQUERIMENTO_OS "
                                            "ORDER BY cod_requerimento, cod_requerimento_OS"))
            l << r.text("cod_requerimento").trimmed() + ">" + r.text("cod_requerimento_OS").trimmed();
        return l;
    }
    QStringList auditorias()
    {
        QStringList l;
        // Sorted by text and not by time, so an "ATUALIZAR" row comes before the "INSERIR" row
        // written earlier. The form name and the zero connection code are checked here for each
        // row read.
        for (const db::Row &r : contas().query("SELECT Auditoria, Cod_Ligacao, NomeForm FROM auditoria "
                                               "WHERE operacao = 410 ORDER BY Auditoria")) {
            EXPECT_EQ(r.integer("Cod_Ligacao"), 0);
            EXPECT_EQ(r.text("NomeForm"), "frmRequerimento_OS");
            l << r.text("Auditoria");
        }
        return l;
    }
    QMdiArea area;
    QPointer<FrmRequerimento_OS> j;
};

TEST_F(RegistroSeguintes, ListsOnlyTypesThatIssueOrdersOfTheTwoFamiliesWithTheirCodesAndUnpaddedLongNames)
{
    ASSERT_EQ(j->cmbRequerimentos->count(), 3);
    // The name is padded to 43 columns, here 22 characters and 21 spaces, then the family follows.
    // The 200 spaces push the three-digit code far to the right of the visible text.
    EXPECT_EQ(j->cmbRequerimentos->itemText(0),
              QString("VISTORIA DE HIDROMETRO").leftJustified(43) + "REQUERIMENTOS DIVERSOS" + QString(200, ' ') + "020");
    // At 47 characters this name exceeds the 43 columns. leftJustified does not cut, so the family
    // follows it with no space between.
    EXPECT_EQ(j->cmbRequerimentos->itemText(1), "CONSERTO DE VAZAMENTO NO RAMAL PREDIAL DE AGUA"
                                                "REQUERIMENTOS DIVERSOS" + QString(200, ' ') + "021");
    EXPECT_TRUE(j->cmbRequerimentos->itemText(2).startsWith(QString("CORTE A REVELIA").leftJustified(43) +
                                                            u8("OS. À REVELIA")));
    ASSERT_EQ(j->Grid->rowCount(), 3);
    EXPECT_EQ(j->Grid->item(2, 2)->text(), u8("OS. À REVELIA"));
    EXPECT_EQ(j->cmbRequerimentos->currentIndex(), -1);
    EXPECT_EQ(j->CmdAtualizar->text(), "&Atualizar");
    EXPECT_FALSE(j->cmdExcluir->isEnabled());
    // Only a click in the mark column of a row toggles it.
    j->Grid_Click(linhaDe(30), 1);
    EXPECT_TRUE(j->marcados().isEmpty());
    marca(30);
    marca(30);
    EXPECT_TRUE(j->marcados().isEmpty());
}

TEST_F(RegistroSeguintes, SavingInsertsThenReplacesTheWholeSetWithAnAuditEachTime)
{
    caixa::Roteiro r;
    escolhe(20);
    EXPECT_EQ(j->CmdAtualizar->text(), "&Inserir");
    EXPECT_FALSE(j->cmdExcluir->isEnabled());
    marca(21);
    marca(30);
    j->CmdAtualizar->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    EXPECT_EQ(registro(), QStringList({"20>21", "20>30"}));
    // Back to idle.
    EXPECT_EQ(j->cmbRequerimentos->currentIndex(), -1);
    EXPECT_TRUE(j->marcados().isEmpty());

    // Chosen again: the registered rows come first, marked.
    escolhe(20);
    EXPECT_EQ(j->CmdAtualizar->text(), "&Atualizar");
    EXPECT_TRUE(j->cmdExcluir->isEnabled());
    EXPECT_EQ(j->marcados(), QList<int>({21, 30}));
    // The two registered types take the first rows, so type 20, the one left unmarked, is now
    // last.
    EXPECT_EQ(j->Grid->item(2, 3)->data(Qt::UserRole).toInt(), 20);
    marca(30);
    // A type may be related to itself: the pair 20>20 is stored like the others.
    marca(20);
    j->CmdAtualizar->click();
    EXPECT_EQ(registro(), QStringList({"20>20", "20>21"}));
    EXPECT_EQ(auditorias(),
              QStringList({u8("ATUALIZAR - VISTORIA DE HIDROMETRO: CONSERTO DE VAZAMENTO NO RAMAL PREDIAL DE "
                              "AGUA, VISTORIA DE HIDROMETRO"),
                           u8("INSERIR - VISTORIA DE HIDROMETRO: CONSERTO DE VAZAMENTO NO RAMAL PREDIAL DE AGUA, "
                              "CORTE A REVELIA")}));
}

TEST_F(RegistroSeguintes, SavingWithoutATypeOrWithoutMarksIsRefusedAndWritesNothing)
{
    caixa::Roteiro r;
    marca(20);
    j->CmdAtualizar->click();
    // Choosing type 21 reloads the marks from its empty set and drops the one put on 20, so the
    // second refusal is about missing marks.
    escolhe(21);
    j->CmdAtualizar->click();
    EXPECT_EQ(r.textos(), QStringList({u8("É necessário informar o tipo de requerimento!"),
                                       u8("É necessário informar o tipo de OS a ser relacionada!")}));
    EXPECT_EQ(r.caixas().front().titulo, "Controle de dados");
    EXPECT_TRUE(registro().isEmpty());
    EXPECT_TRUE(auditorias().isEmpty());
}

TEST_F(RegistroSeguintes, AFailingAuditLeavesTheRegisterAsItWas)
{
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 20}, {"cod_requerimento_OS", 21}});
    // With its table renamed, the audit cannot be written and the save must throw. The set and its
    // audit stand or fall together, so 21 has to survive and 30 must not appear.
    contas().exec("ALTER TABLE auditoria RENAME TO fora_teste");
    caixa::Roteiro r;
    r.responde(caixa::OK);
    bool falhou = false;
    // The exception is caught so that the table gets its name back before any check runs.
    try {
        baixa::GravaRequerimento_OS(req(), 20, {30}, "INSERIR - X: Y", "frmRequerimento_OS");
    } catch (const std::exception &) {
        falhou = true;
    }
    contas().exec("ALTER TABLE fora_teste RENAME TO auditoria");
    EXPECT_TRUE(falhou);
    EXPECT_EQ(registro(), QStringList({"20>21"}));
}

// Two workstations save type 20's set at once: the second waits for the
// first, then replaces its set whole (not a union of both, nor a key error).
TEST_F(RegistroSeguintes, TwoSavesOfOneTypeAtOnceLeaveTheSecondsSetWhole)
{
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 20}, {"cod_requerimento_OS", 21}});
    SegundaEstacao b(params);
    // Holds the first save at its insert while the second one starts. The flags confirm that the
    // pause was reached and that the second save had to wait; without them, two saves run one
    // after the other would also pass.
    const Intercalado r = intercala(
        b, "INSERT INTO REQUERIMENTO_OS",
        [&] { baixa::GravaRequerimento_OS(req(), 20, {21, 30}, "ATUALIZAR - A", "frmRequerimento_OS"); },
        [&] { baixa::GravaRequerimento_OS(req(), 20, {20}, "ATUALIZAR - B", "frmRequerimento_OS"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(registro(), QStringList({"20>20"}));
    EXPECT_EQ(auditorias(), QStringList({"ATUALIZAR - A", "ATUALIZAR - B"}));
}

// A type's set changed on another workstation after it was chosen: a save
// writes only what the clerk marked or unmarked, keeping the other's
// change; a delete of a set changed meanwhile is refused and the set shown
// as stored now.
TEST_F(RegistroSeguintes, ASetChangedElsewhereAfterItWasChosenKeepsTheOtherWorkstationsChange)
{
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 20}, {"cod_requerimento_OS", 21}});
    caixa::Roteiro r;
    escolhe(20);
    {
        // The block ends the second workstation's connection before the clerk saves.
        SegundaEstacao b(params);
        b.req().exec("INSERT INTO REQUERIMENTO_OS (cod_requerimento, cod_requerimento_OS) VALUES (20, 30)");
    }
    marca(20);
    j->CmdAtualizar->click();
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("|").toStdString();
    // The clerk's own change is the mark on 20. 21 was loaded and 30 came from elsewhere, so all
    // three pairs remain.
    EXPECT_EQ(registro(), QStringList({"20>20", "20>21", "20>30"}));

    escolhe(20);
    {
        SegundaEstacao b(params);
        b.req().exec("DELETE FROM REQUERIMENTO_OS WHERE cod_requerimento_OS = 20");
    }
    // The clerk confirms the deletion, and the change is found only afterwards, which makes the
    // refusal the last box shown.
    r.responde(caixa::Yes);
    j->cmdExcluir->click();
    EXPECT_EQ(r.ultima().texto, u8("Este registro foi alterado em outra estação depois de carregado nesta tela. Nada "
                                   "foi feito e a tela foi recarregada com o que está gravado agora: confira antes de "
                                   "repetir a operação."));
    EXPECT_EQ(registro(), QStringList({"20>21", "20>30"}));
    EXPECT_EQ(j->marcados(), QList<int>({21, 30}));
}

TEST_F(RegistroSeguintes, DeletingAsksAndAuditsAndPrintingListsTheRegister)
{
    caixa::Roteiro r;
    j->CmdImprimir->click();
    EXPECT_EQ(r.ultima().texto, u8("Nenhum registro para impressão!"));
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 20}, {"cod_requerimento_OS", 30}});
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 21}, {"cod_requerimento_OS", 20}});
    insere(req(), "REQUERIMENTO_OS", {{"cod_requerimento", 21}, {"cod_requerimento_OS", 30}});

    r.limpa();
    r.responde(caixa::No); // in a window
    j->CmdImprimir->click();
    EXPECT_EQ(r.textos(), QStringList({u8("Deseja enviar o arquivo de impressão direto para a impressora?")}));
    EXPECT_TRUE(j->RptPrint.avisos().isEmpty()) << j->RptPrint.avisos().join("|").toStdString();
    const QString texto = j->RptPrint.ultimoDocumento().texto();
    for (const char *linha : {"020 - VISTORIA DE HIDROMETRO", "021 - CONSERTO DE VAZAMENTO NO RAMAL PREDIAL DE AGUA",
                              "030 | CORTE A REVELIA | "})
        EXPECT_TRUE(texto.contains(linha)) << linha << "\n" << texto.toStdString();
    // Once under type 20 and once under 21, so each type prints its own related orders even when
    // they share one.
    EXPECT_EQ(texto.count("CORTE A REVELIA"), 2) << texto.toStdString();

    escolhe(21);
    ASSERT_TRUE(j->cmdExcluir->isEnabled());
    r.limpa();
    r.responde(caixa::No);
    j->cmdExcluir->click();
    EXPECT_EQ(registro().size(), 3);
    r.responde(caixa::Yes);
    j->cmdExcluir->click();
    EXPECT_EQ(r.caixas().front().texto, "Deseja realmente excluir?");
    // Only the pairs of the chosen type go. Type 20 keeps its own pair with the same related
    // order.
    EXPECT_EQ(registro(), QStringList({"20>30"}));
    // The audit text carries the first 34 of the name's 47 characters.
    EXPECT_EQ(auditorias(), QStringList({"EXCLUIR - CONSERTO DE VAZAMENTO NO RAMAL PRE"}));
    EXPECT_FALSE(j->cmdExcluir->isEnabled());
}

TEST_F(RegistroSeguintes, TheMenuEntryOpensOneWindow)
{
    // The menu actions have to be registered before they can be run by name.
    orders::Registra();
    ASSERT_TRUE(executaAcao("mnuRelacionamentoOS"));
    ASSERT_TRUE(executaAcao("mnuRelacionamentoOS"));
    int quantas = 0;
    for (QMdiSubWindow *s : area.subWindowList())
        quantas += s->widget() && s->widget()->objectName() == "frmRequerimento_OS";
    EXPECT_EQ(quantas, 2); // the fixture's own and the menu's
}
