// Registers used from two workstations: a name another workstation saved
// after this window looked it up is refused, never written twice; a code
// drawn again after a delete grants no right of the deleted one.

#include "cadastro_teste.h"
#include "harness/duas_estacoes.h"
#include "harness/reserva_lapsa.h"
#include "campo.h"

#include "common/caixa.h"
#include "common/regras.h"
#include "registers/equipes.h"
#include "registers/frmcadlogradouro.h"
#include "registers/frmcadbairro.h"
#include "registers/frmcadlocalidade.h"
#include "registers/frmcadequipeos.h"
#include "registers/frmcadimpedimentosleituraos.h"
#include "registers/frmcadmembros.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmcadveiculo.h"
#include "registers/gruposimpressao.h"
#include "registers/registra.h"
#include "registers/tiposrequerimento.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// One register: how its window is opened and readied for an insert of
// `nome`, and how the other workstation's row is written.
struct CasoRegistro {
    // Label for SCOPED_TRACE, so a failed expectation inside the shared loops says which register
    // it belongs to.
    const char *nome;
    const char *acao;
    // Fills the fields other than the name, which digita types beforehand. It casts the window
    // down to its concrete class, so acao must open exactly that class.
    std::function<void(JanelaCadastro *)> prepara;
    const char *tabela;
    // Picks the connection through banco(): true is req(), false is contas(). The insert in
    // outraLinha and the count in linhas() both go through it, so it must name the database that
    // holds tabela.
    bool requerim;
    // Goes into the SQL text as it stands, like tabela. Both come from the literals in casos(),
    // while the name searched for is bound as a parameter.
    const char *colNome;
    const char *outraLinha; // the other workstation's insert of "CENTRO", code 7
    // The whole text of the refusal, compared for equality with the list of messages shown. A
    // second message, or a changed accent or full stop, fails the test.
    QString recusa;
};

// Fixture for the registers described by CasoRegistro. It seeds the parent rows they depend on,
// opens a window by its menu action and counts rows in whichever database a register lives in.
class OutraEstacao : public CadastroTeste {
protected:
    void SetUp() override
    {
        CadastroTeste::SetUp();
        // A locality needs a municipality and a district needs a locality. These two rows make
        // sure that row 0 exists when the prepara functions select it in the lists of the locality
        // and district windows.
        contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (1, 'CIDADE', 'SP')");
        contas().exec("INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (1, 'SEDE', 1)");
    }
    // Opens a register through its menu action and returns the first JanelaCadastro found under
    // the MDI area. With two open, the wrong one could come back, so the loops close their windows
    // before the next call. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value; a failed opening therefore returns null to the caller.
    JanelaCadastro *abre(const char *acao)
    {
        Registra();
        EXPECT_TRUE(executaAcao(acao));
        auto *j = area->findChild<JanelaCadastro *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    db::Connection &banco(bool requerim) { return requerim ? req() : contas(); }
    // Counts the rows with this name in the register's own table. TRIM lets a stored value padded
    // with blanks still match, and the final 0 is the default passed to scalar.
    qint64 linhas(const CasoRegistro &c, const QString &nome)
    {
        return banco(c.requerim)
            .scalar(QString("SELECT COUNT(*) FROM ") + c.tabela + " WHERE TRIM(" + c.colNome + ") = ?", {nome}, 0)
            .toLongLong();
    }
};

const QVector<CasoRegistro> &casos()
{
    // Built once, on the first call, and shared by the tests as a constant. Every outraLinha uses
    // code 7 and the name CENTRO, so a test can type the same name whatever the register.
    static const QVector<CasoRegistro> c = {
        {"municipio", "mnucadmunicipio",
         [](JanelaCadastro *j) { static_cast<frmcadmunicipio *>(j)->txtuf->setText("SP"); }, "municipio", false,
         "nome_municipio", "INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (7, 'CENTRO', 'SP')",
         u("Municipio já cadastrado.")},
        {"localidade", "mnucadlocalidade",
         [](JanelaCadastro *j) { static_cast<frmcadlocalidade *>(j)->Lstmunicipio->setCurrentRow(0); }, "localidade",
         false, "nome_localidade",
         "INSERT INTO localidade (cod_localidade, nome_localidade, cod_municipio) VALUES (7, 'CENTRO', 1)",
         u("Localidade já cadastrada.")},
        {"bairro", "mnucadbairro",
         [](JanelaCadastro *j) {
             // The locality and the situation are both chosen here because the other workstation's
             // row also carries them: locality 1 and 'A'.
             auto *b = static_cast<frmcadbairro *>(j);
             b->Lstlocalidade->setCurrentRow(0);
             b->cmb_situacao->setCurrentText("ATIVO");
         },
         "bairro", false, "nome_bairro",
         "INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (7, 'CENTRO', 1, 'A')",
         u("Bairro já cadastrado. Verifique...!")},
        {"veiculo", "mnuCadVeiculo",
         [](JanelaCadastro *j) {
             // The name of this register is the plate, so 'CENTRO' stands in the plate column and
             // digita types it like any other name. The remaining fields are filled so that the
             // clash of names is what the insert is refused for.
             auto *v = static_cast<frmcadVeiculo *>(j);
             v->TxtModelo->setText("GOL");
             v->txtfabricante->setText("VW");
             v->MskAnoFabricacao->setText("2010");
             v->MskAnoModelo->setText("2011");
             v->MskDataAquisicao->setText("04/05/2012");
             v->MskKmAquisicao->setText("1500");
             v->CmbSituacao->setCurrentIndex(0);
         },
         "veiculo", true, "placa",
         "INSERT INTO veiculo (cod_veiculo, Placa, Modelo, Fabricante, AnoFabricacao, AnoModelo, KmAquisicao, "
         "Situacao) VALUES (7, 'CENTRO', 'GOL', 'VW', 2010, 2011, 1500, 'A')",
         u("Veículo já cadastrado.")},
    };
    return c;
}

} // namespace

TEST_F(OutraEstacao, ANameSavedElsewhereAfterTheLookUpIsRefusedAndThenListed)
{
    for (const CasoRegistro &c : casos()) {
        SCOPED_TRACE(c.nome);
        // Made anew for each register, so the messages compared below are those of this pass
        // alone.
        caixa::Roteiro r;
        JanelaCadastro *j = abre(c.acao);
        digita(j, "centro");
        // Premise of the test: at this moment the look-up has found no CENTRO and the window
        // offers an insert. Were the other row written before digita, the window would already
        // know the name and the late clash would not be exercised.
        ASSERT_TRUE(j->cmdinserir->isEnabled());
        c.prepara(j);
        // Written behind the window's back, between its look-up and the click. From here on what
        // the window knows is stale, and only a check made at the time of the save can find the
        // clash.
        banco(c.requerim).exec(c.outraLinha);
        j->cmdinserir->click();
        // The one row is the other workstation's. A count of 2 would mean that the click wrote the
        // name a second time.
        EXPECT_EQ(linhas(c, "CENTRO"), 1);
        EXPECT_EQ(r.textos(), QStringList{c.recusa});
        // The refusal must also refresh the list of names, so that the clerk can pick the row that
        // caused it.
        EXPECT_GE(j->cmbNome->findText("CENTRO"), 0);
        // The next pass looks for its window with findChild, which would find this one if it
        // stayed open.
        area->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

TEST_F(OutraEstacao, ARenameToANameSavedElsewhereMeanwhileIsRefused)
{
    contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (2, 'NORTE', 'SP')");
    caixa::Roteiro r;
    auto *j = static_cast<frmcadmunicipio *>(abre("mnucadmunicipio"));
    digita(j, "norte");
    // Shows that the stored row was loaded, code 2 being displayed padded to four digits. Without
    // it the click below might not be a rename of NORTE at all.
    ASSERT_EQ(j->lblcod->text(), "0002");
    j->txtMunicipio->setText("SUL");
    // SUL is taken under code 3 after the window loaded code 2. The rename must then be refused
    // for a name that was free when the clerk typed it.
    contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (3, 'SUL', 'SP')");
    j->cmdalterar->click();
    EXPECT_EQ(r.textos(), QStringList{u("Municipio já cadastrado.")});
    EXPECT_EQ(contas().scalar("SELECT nome_municipio FROM municipio WHERE cod_municipio = 2").toString().trimmed(),
              "NORTE");
    // Counts SUL over the whole table: the row of code 3 and no other. Together with the check on
    // code 2 this shows that the rename changed nothing.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM municipio WHERE TRIM(nome_municipio) = 'SUL'").toLongLong(), 1);
}

// A row shown, then deleted on another workstation, then saved or deleted
// here: not found, nothing written, no audit row. The window's hold is a
// lease the program's writers honour; a bare delete does not read it.
TEST_F(OutraEstacao, ARowDeletedElsewhereWhileShownIsNotFound)
{
    const QString sumiu = u("Registro não encontrado: foi excluído em outra estação depois de carregado nesta tela. "
                            "Nada foi gravado e a tela foi recarregada.");
    for (const CasoRegistro &c : casos())
        for (const bool exclui : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (exclui ? " delete" : " save"));
            // Here the row exists before the window opens, unlike in the insert test, so digita
            // finds it and the window offers to save or delete it.
            banco(c.requerim).exec(c.outraLinha);
            caixa::Roteiro r;
            JanelaCadastro *j = abre(c.acao);
            digita(j, "centro");
            ASSERT_TRUE(j->cmdexcluir->isEnabled());
            // Audit rows are counted in contas() even for the vehicle, whose own table is in
            // req(). The count is taken after loading and compared after the click, so earlier
            // audit rows do not matter.
            const qint64 auditadas = contas().scalar("SELECT COUNT(*) FROM auditoria", {}, 0).toLongLong();
            {
                // A held row is deleted elsewhere only once the window's
                // lease is gone (lapsed): the writers honour a live one.
                banco(c.requerim).exec("DELETE FROM rq_reserva");
                // The second workstation lives only inside this block, so it is gone before the
                // clerk clicks.
                SegundaEstacao b(params);
                const QString sql = QString("DELETE FROM ") + c.tabela + " WHERE TRIM(" + c.colNome + ") = 'CENTRO'";
                (c.requerim ? b.req() : b.contas()).exec(sql);
            }
            (exclui ? j->cmdexcluir : j->cmdalterar)->click();
            // The list must hold this message and nothing else, for the save as for the delete.
            EXPECT_EQ(r.textos(), QStringList{sumiu});
            // A save that fell back to an insert when its update matched no row would bring CENTRO
            // back and give 1 here.
            EXPECT_EQ(linhas(c, "CENTRO"), 0);
            EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria", {}, 0).toLongLong(), auditadas);
            EXPECT_LT(j->cmbNome->findText("CENTRO"), 0);
            // Finds nothing when the test passes. After a failed expectation it removes the row
            // left behind, so the next pass can insert code 7 again and does not fail for a
            // second, misleading reason.
            banco(c.requerim).exec(QString("DELETE FROM ") + c.tabela + " WHERE TRIM(" + c.colNome + ") = 'CENTRO'");
            area->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
}

// Adds nothing to CampoTeste. It gives these tests a suite name of their own, since GoogleTest
// wants a single fixture class per suite.
class OutraEstacaoCampo : public CampoTeste {};

TEST_F(OutraEstacaoCampo, ARenameToANameGivenElsewhereAfterTheWindowLookedIsRefused)
{
    membro(1, "ANA");
    caixa::Roteiro r;
    FrmCadMembros *w = FrmCadMembros::Abre();
    w->CmbMembro_GotFocus();
    escolhe(w->CmbMembro, "ANA");
    ASSERT_TRUE(w->CmdAlterar->isEnabled());
    // Typed in lower case while the stored name is in capitals. The clash must be found across
    // case, the accented letter included: "joão" against "JOÃO".
    w->CmbMembro->setText(u("joão"));
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (4, ?, 'A', 'N')",
               {u("JOÃO")});
    w->CmdAlterar->click();
    EXPECT_EQ(req().scalar("SELECT nome FROM equipe_membro WHERE cod_membro = 1").toString(), "ANA");
    EXPECT_EQ(r.textos(), QStringList{u("Nome já cadastrado. Verifique...!")});
}

// The rights of a deleted item go with it: the next item drawn under the
// same code is printed by nobody until rights are given again.
TEST_F(OutraEstacaoCampo, ADeletedItemLeavesNoRightForTheNextOneUnderItsCode)
{
    // Gives ANA the right to one code and BIA the right to the next, both in the column of the
    // same kind of item. For ItGrupo and 5, ANA gets 5, BIA gets 6 and the other four columns stay
    // 0. The item constant is used as an index into cols, so the constants must follow the order
    // of the columns in the insert.
    auto direito = [&](int item, int codigo) {
        QStringList cols{"0", "0", "0", "0", "0"};
        cols[item] = QString::number(codigo);
        req().exec("INSERT INTO GrupoImp_Operador (cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, "
                   "cod_equipe, Cod_operador, nome_operador, identificador) VALUES (" +
                   cols.join(", ") + ", 1, 'ANA', 'ANA')");
        // Another operator's right to another code stays.
        cols[item] = QString::number(codigo + 1);
        req().exec("INSERT INTO GrupoImp_Operador (cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, "
                   "cod_equipe, Cod_operador, nome_operador, identificador) VALUES (" +
                   cols.join(", ") + ", 2, 'BIA', 'BIA')");
    };
    // Counts the rights to one code, taking the column from colunaItemGrupo and not from the order
    // used in direito. Should the two disagree, the counts of 1 expected for the neighbouring
    // codes would fail.
    auto direitos = [&](int item, int codigo) {
        return req()
            .scalar(QString("SELECT COUNT(*) FROM GrupoImp_Operador WHERE ") + colunaItemGrupo(item) + " = ?",
                    {codigo}, 0)
            .toLongLong();
    };
    // Print group and subgroup.
    req().exec("INSERT INTO GrupoImpressao_OS (Cod_Grupo, Descricao, Tipo) VALUES (5, 'LIGACOES', 'G'), "
               "(6, 'GERAL', 'S')");
    // The codes overlap on purpose. Group rights now exist for 5 and 6, and subgroup rights for 6
    // and 7, so code 6 is in use in both columns.
    direito(ItGrupo, 5);
    direito(ItSubgrupo, 6);
    ASSERT_TRUE(excluiGrupoImpressao(req(), 5, false));
    ASSERT_TRUE(excluiGrupoImpressao(req(), 6, true));
    EXPECT_EQ(direitos(ItGrupo, 5), 0);
    EXPECT_EQ(direitos(ItSubgrupo, 6), 0);
    // Subgroup 6 was deleted, yet the right to group 6 must remain: a delete clears the column of
    // its own kind, not the same number elsewhere.
    EXPECT_EQ(direitos(ItGrupo, 6), 1);
    EXPECT_EQ(direitos(ItSubgrupo, 7), 1);
    EXPECT_EQ(insereGrupoImpressao(req(), "G", "NOVO"), 1);

    // Team.
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (1, 'ANA', 'A', 'S')");
    // Code 0 asks for a new team and the call returns the code it drew. With an existing code the
    // same function rewrites that team and returns its code, or -1 when it refuses.
    const qint32 equipe = cadastros::GravaEquipe(req(), 0, "NORTE", 1, "A", {1}, "FrmCadEquipeOS");
    direito(ItEquipe, equipe);
    // The delete takes the team as it was read, not just its code. LeEquipe returns an optional,
    // dereferenced here without a check because the team was written just above.
    ASSERT_EQ(cadastros::ExcluiEquipe(req(), *cadastros::LeEquipe(req(), equipe), "NORTE", "FrmCadEquipeOS"),
              cadastros::ExclusaoEquipe::Feita);
    EXPECT_EQ(direitos(ItEquipe, equipe), 0);
    // The new team must receive the very code of the deleted one. If it drew another, the count of
    // 0 on the next line would prove nothing about rights being inherited.
    EXPECT_EQ(cadastros::GravaEquipe(req(), 0, "SUL", 1, "A", {1}, "FrmCadEquipeOS"), equipe);
    EXPECT_EQ(direitos(ItEquipe, equipe), 0);
    EXPECT_EQ(direitos(ItEquipe, equipe + 1), 1);

    // Request type.
    direito(ItTipo, 9);
    // No request type is stored under 9 here; the call is tested only for the rights it removes.
    excluiLadosTipo(req(), 9);
    EXPECT_EQ(direitos(ItTipo, 9), 0);
    EXPECT_EQ(direitos(ItTipo, 10), 1);
}

// The team's rows are rewritten whole: a save over a team another clerk
// changed since it was read would drop that clerk's change.
TEST_F(OutraEstacaoCampo, ATeamSavedOverAnotherClerksChangeIsRefusedAndKeepsThatChange)
{
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES "
               "(1, 'ANA', 'A', 'S'), (2, 'BIA', 'A', 'N'), (3, 'CAIO', 'A', 'N')");
    const qint32 equipe = cadastros::GravaEquipe(req(), 0, "NORTE", 1, "A", {1, 2}, "FrmCadEquipeOS");
    // Two clerks read the same team, so both copies hold members 1 and 2. Each later save passes
    // its copy as the last argument, to be compared with what is stored.
    const std::optional<cadastros::Equipe> lidaAqui = cadastros::LeEquipe(req(), equipe);
    const std::optional<cadastros::Equipe> lidaLa = cadastros::LeEquipe(req(), equipe);
    ASSERT_TRUE(lidaAqui && lidaLa);
    // The first save matches the stored team and goes through, leaving members 1, 2 and 3. The
    // copy in lidaAqui still says 1 and 2, so the second save gets -1 and member 3 survives.
    EXPECT_EQ(cadastros::GravaEquipe(req(), equipe, "NORTE", 1, "A", {1, 2, 3}, "FrmCadEquipeOS", &*lidaLa), equipe);
    EXPECT_EQ(cadastros::GravaEquipe(req(), equipe, "NORTE", 1, "A", {1}, "FrmCadEquipeOS", &*lidaAqui), -1);
    EXPECT_EQ(cadastros::LeEquipe(req(), equipe)->membros, (QVector<qint32>{1, 2, 3}));
    // Read again, the save goes through.
    const std::optional<cadastros::Equipe> nova = cadastros::LeEquipe(req(), equipe);
    // The same change refused before is accepted now, because the copy passed with it was read
    // after the other clerk's save. The refusal concerns the stale copy, not the new contents.
    EXPECT_EQ(cadastros::GravaEquipe(req(), equipe, "NORTE", 1, "A", {1}, "FrmCadEquipeOS", &*nova), equipe);
    EXPECT_EQ(cadastros::LeEquipe(req(), equipe)->membros, (QVector<qint32>{1}));
}

TEST_F(OutraEstacao, ReturningToARegisterListsTheNamesAddedElsewhereMeanwhile)
{
    caixa::Roteiro r;
    JanelaCadastro *municipios = abre("mnucadmunicipio");
    Registra();
    // Opening a second register takes the activation away from the first. The test needs this,
    // since activating the first window again is what must refresh its list.
    ASSERT_TRUE(executaAcao("mnucadlocalidade"));
    contas().exec("INSERT INTO municipio (cod_municipio, nome_municipio, uf) VALUES (5, 'LESTE', 'SP')");
    // Guards the final check: LESTE is not listed yet, so finding it later can only come from the
    // return to the window.
    EXPECT_LT(municipios->cmbNome->findText("LESTE"), 0);
    // The area activates sub-windows, not the widgets inside them, so the one that wraps the
    // register has to be looked up first.
    for (QMdiSubWindow *s : area->subWindowList())
        if (s->widget() == municipios)
            area->setActiveSubWindow(s);
    EXPECT_GE(municipios->cmbNome->findText("LESTE"), 0);
    // The refresh is silent: coming back to a register must not show the clerk a message.
    EXPECT_EQ(r.quantas(), 0);
}

// A delete compares the row shown with the row stored, whole: after another
// workstation deleted it and a new row took its freed code, the new row
// stays and the clerk is told.
TEST_F(OutraEstacaoCampo, ADeleteLeavesTheRowThatTookTheShownRowsCode)
{
    membro(1, "ANA", "A", "S");
    membro(2, "BIA");
    const QString alterado = u("Este registro foi alterado em outra estação depois de carregado nesta tela. Nada foi "
                               "feito e a tela foi recarregada com o que está gravado agora: confira antes de repetir "
                               "a operação.");
    // One window of the delete test. mostra must run before exclui, because it sets the window
    // pointer that exclui clicks on.
    struct Caso {
        const char *nome;
        std::function<QWidget *()> mostra; // opens the window on row 5
        std::function<void()> exclui;      // presses its delete
        const char *outra;                 // the other workstation's new row under code 5
        const char *resta;                 // what stays under code 5 afterwards
        // Audit operation of this delete. No row may be recorded under it, since nothing was
        // deleted.
        int operacao;
        QString aviso;
    };
    // Kept outside the table because the lambdas capture them by reference: mostra assigns the
    // pointer and exclui reads it later. They must outlive casos.
    FrmCadEquipeOS *equipes = nullptr;
    FrmCadImpedimentosLeituraOS *impedimentos = nullptr;
    FrmCadMembros *membros = nullptr;
    const QVector<Caso> casos = {
        {"team",
         [&] {
             equipe(5, "NORTE", 1, {2});
             equipes = FrmCadEquipeOS::Abre();
             equipes->Cmbnomequipe_GotFocus();
             escolhe(equipes->Cmbnomequipe, "NORTE");
             return equipes;
         },
         [&] { equipes->cmdExcluir->click(); },
         "DELETE FROM equipe WHERE cod_equipe = 5;"
         "INSERT INTO equipe (cod_equipe, descricao, cod_membro, cod_membro_exec, situacao) VALUES (5, 'SUL', 1, 1, 'A')",
         "SELECT descricao FROM equipe WHERE cod_equipe = 5", 414,
         u("Esta equipe foi alterada em outra estação depois de aberta aqui. Ela será mostrada como está agora: nada "
           "foi excluído.")},
        {"impediment",
         [&] {
             req().exec("INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (5, 'MURO', 0)");
             impedimentos = FrmCadImpedimentosLeituraOS::Abre();
             impedimentos->CmbImpedimento->setCurrentIndex(0);
             return impedimentos;
         },
         [&] { impedimentos->CmdExcluir->click(); },
         "DELETE FROM impedimento WHERE CodImpedimento = 5;"
         "INSERT INTO impedimento (CodImpedimento, Descricao, Tipo) VALUES (5, 'SUL', 0)",
         "SELECT Descricao FROM impedimento WHERE CodImpedimento = 5", 416, alterado},
        {"member",
         [&] {
             membro(5, "NORTE");
             membros = FrmCadMembros::Abre();
             membros->CmbMembro_GotFocus();
             escolhe(membros->CmbMembro, "NORTE");
             return membros;
         },
         [&] { membros->cmdExcluir->click(); },
         "DELETE FROM equipe_membro WHERE cod_membro = 5;"
         "INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (5, 'SUL', 'A', 'N')",
         "SELECT nome FROM equipe_membro WHERE cod_membro = 5", 415, alterado},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        caixa::Roteiro r;
        QWidget *w = k.mostra();
        // Drops whatever was shown while the window opened, so that the comparison below sees only
        // the messages of the delete.
        r.limpa();
        {
            SegundaEstacao b(params);
            // Each script holds two statements, run one at a time in order: the delete frees code
            // 5, then the insert takes it. The split is plain, so no value in these scripts may
            // contain a semicolon.
            for (const QString &sql : QString(k.outra).split(';'))
                b.req().exec(sql);
        }
        k.exclui();
        EXPECT_EQ(r.textos(), QStringList{k.aviso});
        // A delete that went by code alone would have removed SUL, a row the clerk never saw, and
        // this query would come back empty.
        EXPECT_EQ(req().scalar(k.resta).toString().trimmed(), "SUL");
        EXPECT_TRUE(auditoria(k.operacao).isEmpty());
        w->close();
        QApplication::processEvents();
    }
}

// "Alterar Responsável" over a responsible another clerk already replaced,
// or on a team deleted meanwhile: nothing written, no audit row.
TEST_F(OutraEstacaoCampo, ANewResponsibleChosenElsewhereOrATeamGoneIsNotOverwritten)
{
    // ANA answers for the team but has situacao 'I'. In that state the window is expected to offer
    // the change of responsible, as the check on the button's caption confirms.
    membro(1, "ANA", "I", "S");
    membro(2, "BIA");
    membro(5, "EVA", "A", "S");
    membro(6, "FABIO", "A", "S");
    const struct {
        const char *nome;
        const char *outra;
        QStringList resta; // responsible of each row afterwards
        QString aviso;
    } casos[] = {
        {"replaced", "UPDATE equipe SET cod_membro = 5 WHERE cod_equipe = 2", {"5"},
         u("Esta equipe foi alterada em outra estação depois de aberta aqui. Ela será mostrada como está agora: "
           "refaça a alteração.")},
        {"deleted", "DELETE FROM equipe WHERE cod_equipe = 2", {}, u("Equipe não cadastrada...!")},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        // Both cases use team 2, and the first one leaves it stored, so the table is emptied
        // before the team is written again.
        req().exec("DELETE FROM equipe");
        equipe(2, "TURMA", 1, {2});
        caixa::Roteiro r;
        FrmCadEquipeOS *w = FrmCadEquipeOS::Abre();
        w->Cmbnomequipe_GotFocus();
        escolhe(w->Cmbnomequipe, "TURMA");
        ASSERT_EQ(w->cmdinserir->text(), u("&Alterar Responsável"));
        r.limpa();
        {
            SegundaEstacao b(params);
            b.req().exec(k.outra);
        }
        // Three different members make the outcome readable: 1 is the old responsible, 5 the other
        // clerk's choice and 6 this clerk's. A 6 afterwards would mean that the other's choice was
        // overwritten.
        w->Cmbliderequipe->setCurrentIndex(w->Cmbliderequipe->findData(6));
        w->cmdinserir->click();
        EXPECT_EQ(r.textos(), QStringList{k.aviso});
        QStringList resta;
        // Collects rows instead of reading one value, so a deleted team gives an empty list and a
        // team written back by the click would show up.
        for (const db::Row &x : req().query("SELECT cod_membro FROM equipe WHERE cod_equipe = 2"))
            resta << QString::number(x.integer("cod_membro"));
        EXPECT_EQ(resta, k.resta);
        EXPECT_TRUE(auditoria(414).isEmpty());
        w->close();
        QApplication::processEvents();
    }
}

namespace {

// A register window of the lapsed-hold table: the row it shows, another
// workstation's change of one column, and the clerk's buttons.
struct JanelaDeRegistro {
    const char *nome;
    const char *tabela;
    bool requerim;
    // A condition that matches one row. It serves both as the key of the hold and as the WHERE of
    // the update and of the checks, so it must stay valid SQL for tabela.
    const char *onde; // the row, for the other workstation's hold
    // The column the other workstation changes, its seeded value and the other's value. For
    // vehicle and street it differs from the field that abre edits, so a save that rewrote the
    // whole row from the screen would be caught putting the old value back.
    const char *coluna, *antes, *dela;
    std::function<QWidget *(QMdiArea *)> abre; // opened with the row shown and edited
    std::function<void(QWidget *)> grava, exclui;
    // The window shows the row as its own to save or delete (nullptr: a
    // window that holds nothing).
    std::function<bool(QWidget *)> comoSegura;
};

const QVector<JanelaDeRegistro> &janelasDeRegistro()
{
    static const QVector<JanelaDeRegistro> j = {
        {"vehicle", "veiculo", true, "cod_veiculo = 7", "Fabricante", "VW", "FIAT",
         [](QMdiArea *a) -> QWidget * {
             EXPECT_TRUE(executaAcao("mnuCadVeiculo"));
             auto *v = a->findChild<frmcadVeiculo *>();
             v->focaNome();
             v->cmbNome->setEditText("CENTRO");
             // Called directly, after focaNome and the typed text, so the look-up runs without
             // depending on real keyboard focus in the test.
             v->cmbNome_LostFocus();
             EXPECT_TRUE(v->cmdalterar->isEnabled());
             // Gives the save something to write in Modelo, while the other workstation changes
             // Fabricante.
             v->TxtModelo->setText("GOL G5");
             return v;
         },
         [](QWidget *w) { static_cast<frmcadVeiculo *>(w)->cmdalterar->click(); },
         [](QWidget *w) { static_cast<frmcadVeiculo *>(w)->cmdexcluir->click(); },
         [](QWidget *w) {
             auto *v = static_cast<frmcadVeiculo *>(w);
             return v->cmdalterar->isEnabled() || v->cmdexcluir->isEnabled();
         }},
        {"street", "logradouro", false, "cod_logradouro = 3", "cep", "12345678", "99999999",
         [](QMdiArea *a) -> QWidget * {
             EXPECT_TRUE(executaAcao("mnucadlogradouro"));
             auto *l = a->findChild<FrmCadLogradouro *>();
             l->cmbLogradouro_GotFocus();
             const int i = l->cmbLogradouro->findData(3);
             EXPECT_GE(i, 0);
             l->cmbLogradouro->setCurrentIndex(i);
             // Setting the index from code does not emit activated, which Qt reserves for a choice
             // made by the user. The signal is sent by hand, and the code label checked next shows
             // that the row was loaded.
             emit l->cmbLogradouro->activated(i);
             EXPECT_EQ(l->lblcod->text(), "0000003");
             l->txttipo->setText("AV");
             return l;
         },
         [](QWidget *w) { static_cast<FrmCadLogradouro *>(w)->cmdGravar_Click(); },
         [](QWidget *w) { static_cast<FrmCadLogradouro *>(w)->cmdExcluir_Click(); },
         [](QWidget *w) { return !static_cast<FrmCadLogradouro *>(w)->lblcod->text().isEmpty(); }},
        {"team", "equipe", true, "cod_equipe = 2", "situacao", "A", "C",
         [](QMdiArea *) -> QWidget * {
             FrmCadEquipeOS *e = FrmCadEquipeOS::Abre();
             e->Cmbnomequipe_GotFocus();
             // Matches by the start of the text, so the item may carry more than the team's name.
             for (int i = 0; i < e->Cmbnomequipe->count(); ++i)
                 if (e->Cmbnomequipe->itemText(i).startsWith("TURMA"))
                     e->Cmbnomequipe->setCurrentIndex(i);
             EXPECT_TRUE(e->cmdExcluir->isEnabled());
             return e;
         },
         [](QWidget *w) { static_cast<FrmCadEquipeOS *>(w)->cmdinserir->click(); },
         [](QWidget *w) { static_cast<FrmCadEquipeOS *>(w)->cmdExcluir->click(); }, nullptr},
    };
    return j;
}

} // namespace

// A clerk's hold lapses unseen (his program stopped past the lease's life)
// while another workstation saves the row, or holds it now; then the clerk
// saves or deletes. Nothing another workstation saved is overwritten, no
// row another holds is deleted, the clerk is told, and the window does not
// go on showing the row as its own while it holds it no more. Told of the
// lapse before the save, the window shows the row as stored now (held
// elsewhere: no row as its own), and saving keeps the other's change. The
// team window holds nothing: its rows are compared whole.
TEST_F(OutraEstacao, ALapsedHoldNeitherOverwritesNorDeletesAnotherWorkstationsRow)
{
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (1, 'CENTRO', 1, 'A')");
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (1, 'ANA', 'A', 'S'), "
               "(2, 'BIA', 'A', 'N')");
    // Gravou means that the other workstation saved the row and let it go. Segura means that it
    // wrote nothing but still holds the row when the clerk acts.
    enum class Outra { Gravou, Segura };
    // AvisadaGrava first waits until the window has told the clerk of the lapse and then saves;
    // the other two act before the window has noticed.
    enum class Acao { Grava, Exclui, AvisadaGrava };
    Registra();
    for (const JanelaDeRegistro &k : janelasDeRegistro())
        for (const Outra outra : {Outra::Gravou, Outra::Segura})
            for (const Acao acao : {Acao::Grava, Acao::Exclui, Acao::AvisadaGrava}) {
                // The team window takes no hold, so it has no lapse to be told of. Three windows,
                // two states and three actions give 18 passes, less these two: 16.
                if (acao == Acao::AvisadaGrava && !k.comoSegura)
                    continue;
                SCOPED_TRACE(std::string(k.nome) + (outra == Outra::Gravou ? ", the other saved" : ", the other holds") +
                             (acao == Acao::Exclui ? ", deleted" : acao == Acao::Grava ? ", saved" : ", told, saved"));
                db::Connection &banco = k.requerim ? req() : contas();
                // Each pass starts from the same three rows. Without the reset, a value saved by
                // the other workstation in one pass would be taken for the seeded one in the next.
                req().exec("DELETE FROM veiculo");
                req().exec("DELETE FROM equipe");
                contas().exec("DELETE FROM logradouro");
                req().exec("INSERT INTO veiculo (cod_veiculo, Placa, Modelo, Fabricante, AnoFabricacao, AnoModelo, "
                           "KmAquisicao, Situacao) VALUES (7, 'CENTRO', 'GOL', 'VW', 2010, 2011, 1500, 'A')");
                req().exec("INSERT INTO equipe (cod_equipe, descricao, cod_membro, cod_membro_exec, situacao) VALUES "
                           "(2, 'TURMA', 1, 2, 'A')");
                contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cep, cod_bairro, "
                              "situacao) VALUES (3, 'FLORES', 'RUA', '12345678', 1, 'A')");
                // Both queries are prepared up front from the table entry: one reads the disputed
                // column, the other tells whether the row is still there.
                const QString valor = QString("SELECT %1 FROM %2 WHERE %3").arg(k.coluna, k.tabela, k.onde);
                const QString existe = QString("SELECT COUNT(*) FROM %1 WHERE %2").arg(k.tabela, k.onde);
                caixa::Roteiro r;
                // Deletes confirmed; a failure's Retry once, then Cancel.
                int repetiu = 0;
                r.aoMostrar([&](const caixa::Registro &c) {
                    // The low three bits of the style tell which buttons are shown: 4 is answered
                    // with Yes, 5 with Retry or Cancel. A style of 36, for instance, gives 36 & 7
                    // = 4. Answering Retry every time could keep a lasting failure asking for
                    // ever, hence the counter.
                    if ((c.estilo & 7) == 4)
                        r.responde(caixa::Yes);
                    else if ((c.estilo & 7) == 5)
                        r.responde(repetiu++ == 0 ? caixa::Retry : caixa::Cancel);
                });
                VidaCurta vida;
                QWidget *w = k.abre(area.get());
                ASSERT_NE(w, nullptr);
                {
                    SegundaEstacao b(params);
                    // Declared after its workstation, so it is destroyed first, while the
                    // connection still exists. In the Segura passes it keeps the row until the
                    // block ends, which is why the checks are made inside the block.
                    db::Reserva dela(k.requerim ? b.req() : b.contas());
                    // The scenario rests on this take-over succeeding. If the window's hold were
                    // still alive, the rest of the pass would test something else.
                    ASSERT_TRUE(tomaAposLapso(dela, k.tabela, k.onde));
                    if (outra == Outra::Gravou) {
                        // The change is written through the hold and then released, so when the
                        // clerk acts the row is free but no longer what the window shows.
                        dela.grava(QString("UPDATE %1 SET %2 = ? WHERE %3").arg(k.tabela, k.coluna, k.onde), {k.dela});
                        dela.libera();
                    }
                    r.limpa();
                    if (acao == Acao::AvisadaGrava) {
                        // qWait keeps the event loop running, so the window's own timer can fire
                        // and notice the lapse. A plain sleep would block it.
                        QTest::qWait(1500); // the hold's next tick
                        EXPECT_TRUE(r.textos().join("|").contains("reserva")) << r.textos().join("|").toStdString();
                        // After a save elsewhere, the notice is cleared so that only the messages
                        // of the clerk's save are looked at. When the row is held elsewhere it is
                        // kept, since the notice itself may be what names the block and the save
                        // after it may say nothing.
                        if (outra == Outra::Gravou)
                            r.limpa();
                    }
                    (acao == Acao::Exclui ? k.exclui : k.grava)(w);
                    EXPECT_EQ(banco.scalar(existe).toInt(), 1) << r.textos().join("|").toStdString();
                    // With the vehicle, FIAT must remain if the other saved and VW if it only
                    // holds the row. In the told-then-saved pass the clerk's own save may go
                    // through, but it must still leave FIAT in place.
                    EXPECT_EQ(banco.scalar(valor).toString().trimmed(), outra == Outra::Gravou ? k.dela : k.antes)
                        << r.textos().join("|").toStdString();
                    // The exception is a save made after the notice on a row that is free again:
                    // it can succeed, and success needs no message.
                    if (acao != Acao::AvisadaGrava || outra == Outra::Segura)
                        EXPECT_GE(r.quantas(), 1);
                    // A held row must be reported as blocked. A row changed elsewhere must be
                    // reported by the quoted column name, in any case, or by a word beginning with
                    // "alterad", which covers both genders of the Portuguese participle.
                    const QString visto = r.textos().join("|");
                    if (outra == Outra::Segura)
                        EXPECT_TRUE(visto.contains("bloqueado")) << visto.toStdString();
                    else if (acao != Acao::AvisadaGrava)
                        EXPECT_TRUE(visto.contains(QString("\"%1\"").arg(k.coluna), Qt::CaseInsensitive) ||
                                    visto.contains("alterad"))
                            << visto.toStdString();
                    // Shown as its own only while it holds the row indeed.
                    if (k.comoSegura && outra == Outra::Segura)
                        EXPECT_FALSE(k.comoSegura(w));
                    else if (k.comoSegura && k.comoSegura(w)) {
                        // If the window still presents the row as its own, the hold must be real.
                        // A third workstation tries to take the same row and has to be refused
                        // with db::Error; buttons left enabled without a hold would let it
                        // through.
                        SegundaEstacao c(params, "ESTACAO3");
                        db::Reserva terceira(k.requerim ? c.req() : c.contas());
                        EXPECT_THROW(terceira.segura(k.tabela, k.onde), db::Error);
                    }
                }
                area->closeAllSubWindows();
                // The team window opens as a top-level window outside the MDI area, so closing the
                // sub-windows does not reach it.
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (qobject_cast<FrmCadEquipeOS *>(t))
                        t->close();
                QCoreApplication::processEvents();
                // Carries out pending deleteLater calls now, which processEvents alone can leave
                // queued. Otherwise the next pass could find the old window with findChild.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
}

// The street's rename under a hold that lapsed unseen while another
// workstation saved the street (its name, or another field) or holds it now:
// the rename writes nothing, names the field changed elsewhere (or the
// holder), and the other's save stands.
TEST_F(OutraEstacao, AStreetRenamedUnderALapsedHoldKeepsWhatAnotherWorkstationSaved)
{
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (1, 'CENTRO', 1, 'A')");
    Registra();
    // The third entry has a null column: there the other workstation saves nothing and keeps its
    // hold through the rename. The label and the checks below test for null before using it.
    const struct {
        const char *coluna, *dela; // the other's save; null: it holds the street now
    } casos[] = {{"nome_logradouro", "ROSAS"}, {"cep", "99999999"}, {nullptr, nullptr}};
    for (const auto &k : casos) {
        SCOPED_TRACE(k.coluna ? k.coluna : "held elsewhere");
        contas().exec("DELETE FROM logradouro");
        contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cep, cod_bairro, situacao) "
                      "VALUES (3, 'FLORES', 'RUA', '12345678', 1, 'A')");
        caixa::Roteiro r;
        // The rename asks for the new name in an input box, answered with JASMINS. Questions get
        // Yes, and a failure's Retry is declined at once, so the rename is tried a single time.
        r.aoMostrar([&](const caixa::Registro &c) {
            if (c.tipo == "InputBox")
                r.respondeTexto("JASMINS");
            else if ((c.estilo & 7) == 4)
                r.responde(caixa::Yes);
            else if ((c.estilo & 7) == 5)
                r.responde(caixa::Cancel);
        });
        VidaCurta vida;
        ASSERT_TRUE(executaAcao("mnucadlogradouro"));
        auto *l = area->findChild<FrmCadLogradouro *>();
        ASSERT_NE(l, nullptr);
        // Loads street 3 as a clerk would: focus, choice in the list, then the activated signal
        // sent by hand. The window must have the street loaded before the other workstation takes
        // it over.
        l->cmbLogradouro_GotFocus();
        const int i = l->cmbLogradouro->findData(3);
        ASSERT_GE(i, 0);
        l->cmbLogradouro->setCurrentIndex(i);
        emit l->cmbLogradouro->activated(i);
        ASSERT_EQ(l->lblcod->text(), "0000003");
        {
            SegundaEstacao b(params);
            db::Reserva dela(b.contas());
            ASSERT_TRUE(tomaAposLapso(dela, "logradouro", "cod_logradouro = 3"));
            // For a null column this is skipped, so dela stays in force until the end of the block
            // and the rename meets a held row.
            if (k.coluna) {
                dela.grava(QString("UPDATE logradouro SET %1 = ? WHERE cod_logradouro = 3").arg(k.coluna), {k.dela});
                dela.libera();
            }
            r.limpa();
            l->cmdAlterarNomeLogradouro_Click();
            const QString visto = r.textos().join("|");
            // ROSAS is expected only where the other workstation changed the name itself; in the
            // other two cases FLORES stays. JASMINS in any of them would mean that the clerk's
            // rename was written.
            EXPECT_EQ(contas().scalar("SELECT nome_logradouro FROM logradouro WHERE cod_logradouro = 3").toString().trimmed(),
                      k.coluna && QString(k.coluna) == "nome_logradouro" ? "ROSAS" : "FLORES")
                << visto.toStdString();
            if (k.coluna) {
                EXPECT_EQ(contas().scalar(QString("SELECT %1 FROM logradouro WHERE cod_logradouro = 3").arg(k.coluna))
                              .toString()
                              .trimmed(),
                          k.dela);
                // The message has to name the column in quotes, "cep" for instance, so the clerk
                // learns which field was changed elsewhere, even when it is not the one being
                // renamed.
                EXPECT_TRUE(visto.contains(QString("\"%1\"").arg(k.coluna), Qt::CaseInsensitive)) << visto.toStdString();
            } else {
                EXPECT_TRUE(visto.contains("bloqueado")) << visto.toStdString();
            }
        }
        area->closeAllSubWindows();
        QCoreApplication::processEvents();
        // The closed window must really be destroyed before the next case, which takes the first
        // FrmCadLogradouro it finds in the area.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
