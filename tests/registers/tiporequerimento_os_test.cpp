/*
 * Tests the work-order side of the request type register: which sections, materials, inspections,
 * questions and print groups a type stores, and the windows for district filter groups and for
 * print groups per operator. A shared fixture seeds rows with SQL and opens the windows through
 * their actions; tests then set controls, call the click or lost-focus handlers and read the
 * columns back. Where a second workstation matters, intercala runs its work in the middle of a
 * save, to show that a delete waits and then finds the row in use. One long test registers a type
 * of each family and decodes the stored columns with the readers in tiporeq.
 */
#include "harness/duas_estacoes.h"
#include "cadastro_teste.h"

#include "common/arquivolocal.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/tiporequerimento.h"
#include "common/estado/estado.h"
#include "platform/db/reserva.h"
#include "registers/cadservico.h"
#include "registers/frmcadgrupoporop.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/frmcadtiporequerimentogrupoimpos.h"
#include "registers/frmcados_vistoria.h"
#include "registers/gruposimpressao.h"
#include "registers/registra.h"
#include "harness/intercalacao.h"
#include "harness/lapso.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

namespace {

// Common ground for the request type windows: seeding helpers that write with plain SQL and
// readers that return single values. The derived fixtures below add their own rows on top of its
// SetUp.
class TipoOSJanela : public CadastroTeste {
protected:
    using F = FrmCadTipoRequerimento;

    void SetUp() override
    {
        CadastroTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows on the test databases
    }
    // The action is registered before it is run, and the window is then looked up by type below
    // area. If a test opens the window twice, the first one has to be destroyed beforehand or this
    // lookup may return it.
    F *abre()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnutipodeRequerimento"));
        auto *j = area->findChild<F *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Writes one numbered setting. Call it before the window is opened: the test of setting 138
    // closes its window and opens a new one to see the changed value.
    void ajuste(int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", indice, valor);
    }
    // The column name is pasted into the SQL because a name cannot be bound, so pass literals. A
    // null column or an unknown code both give an empty string.
    QString col(const QString &coluna, int cod)
    {
        return req().scalar("SELECT " + coluna + " FROM Tipo_Requerimento WHERE Cod_requerimento = ?", {cod}, QString())
            .toString();
    }
    // Reads any single number, not just a count, and gives 0 when the query returns no row.
    qint64 conta(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b, 0).toLongLong(); }
    // A stored type with what a save needs.
    void tipo(int cod, const QString &descricao, int familia, const QString &emiteOS = "S")
    {
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, tipo, situacao, emite_protocolo, "
                   "emite_os, emite_requerimento, emite_Conta, emite_orcamento, Informa_Contas_e_Consumo, "
                   "mensagem_req, AltCad_Permissao, responsavelExec, Tipo_OS, origem_os, origem_os_sub, "
                   "emite_vistoria, validacampos_coletor, supervisionar, cod_supervisor_os) VALUES (?, ?, ?, 'A', "
                   "'S', ?, 'S', 'S', 'N', 'A', 'TERMO', '01', 'RESP', '00', 1, 0, '00N00', 'SNSNS', 'N', 0)",
                   {cod, descricao, familia, emiteOS});
    }
    // Materials share the Servico table with the services and are told apart by tipo 'M'.
    void material(int cod, const QString &nome, const char *situacao = "A")
    {
        req().exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, Situacao) VALUES (?, ?, 'M', ?)",
                   {cod, nome, situacao});
    }
    void pergunta(int cod, const QString &texto, const char *situacao = "A")
    {
        req().exec("INSERT INTO OS_CadVistoria (cod_CadVistoria, Pergunta, situacao) VALUES (?, ?, ?)",
                   {cod, texto, situacao});
    }
    // Kind 'G' fills the group box and 'S' the subgroup box; both kinds draw their codes from the
    // same table.
    void grupo(int cod, const QString &nome, const char *tipo = "G")
    {
        req().exec("INSERT INTO GrupoImpressao_OS (Cod_Grupo, Descricao, Tipo) VALUES (?, ?, ?)", {cod, nome, tipo});
    }
    // Adds to the present selection without clearing it. A code that is not in the list selects
    // nothing and raises no failure here.
    static void selecionaSecao(F *j, const QString &codigo)
    {
        for (int i = 0; i < j->LstTipo_OS->count(); ++i)
            if (j->LstTipo_OS->item(i)->data(Qt::UserRole).toString() == codigo)
                j->LstTipo_OS->item(i)->setSelected(true);
    }
    // Selects from the top and stops at the end of the list, so a larger n does no harm.
    static void selecionaPrimeiros(QListWidget *l, int n)
    {
        for (int i = 0; i < n && i < l->count(); ++i)
            l->item(i)->setSelected(true);
    }
};

} // namespace

// ---- OS I and OS II ----

struct CasoSecoes {
    const char *nome;
    QStringList secoes;
    // How many materials to select, counted from the top of the list.
    int materiais;
    // Ticks the blank materials box after the selection, which empties that selection again.
    bool emBranco;
    const char *tipoOS;
    // Rows expected in the material table after the save.
    int linhasMaterial;
};

// Tipo_OS is a run of two-digit codes: the chosen sections, then 01 when materials are chosen or
// 05 for blank materials. Sections 02 and 07 with one material give "020701". Section 15 by itself
// gets no 01 although its materials are stored, and nothing chosen gives "00".
TEST_F(TipoOSJanela, SectionsAndMaterialsAreStoredAsTheTableSays)
{
    tipo(1, "TIPO", 2);
    material(10, "CANO");
    material(11, "LUVA");
    material(12, "REGISTRO");
    material(13, "VELHO", "C");
    const CasoSecoes casos[] = {
        {"nothing", {}, 0, false, "00", 0},
        {"materials only", {}, 2, false, "01", 2},
        {"15 alone with materials", {"15"}, 3, false, "15", 3},
        {"sections, materials", {"02", "07"}, 1, false, "020701", 1},
        {"blank materials", {"03"}, 2, true, "0305", 0},
    };
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->lstMateriaisOS->count(), 3); // the cancelled one is not offered
    // The code stands behind 200 blanks at the end of the item's text.
    EXPECT_TRUE(j->lstMateriaisOS->item(0)->text().endsWith(QString(200, ' ') + "010"));
    for (const CasoSecoes &c : casos) {
        // The cases reuse one type, so choosing it loads what the previous case saved; the
        // selections are cleared before the new ones are made.
        escolhe(j, "TIPO");
        j->LstTipo_OS->clearSelection();
        j->lstMateriaisOS->clearSelection();
        for (const QString &s : c.secoes)
            selecionaSecao(j, s);
        selecionaPrimeiros(j->lstMateriaisOS, c.materiais);
        if (c.emBranco) {
            j->chkMateriais_EmBrancoOS->setChecked(true);
            // setChecked does not emit clicked, so the handler is called by hand.
            j->chkMateriais_EmBrancoOS_Click();
            EXPECT_FALSE(j->lstMateriaisOS->isEnabled()) << c.nome;
            EXPECT_TRUE(j->lstMateriaisOS->selectedItems().isEmpty()) << c.nome;
        }
        j->cmdalterar->click();
        EXPECT_TRUE(r.textos().isEmpty()) << c.nome << r.textos().join("; ").toStdString();
        EXPECT_EQ(col("Tipo_OS", 1), c.tipoOS) << c.nome;
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TIPO_REQUERIMENTO_MATERIAL_OS WHERE cod_requerimento = 1"),
                  c.linhasMaterial)
            << c.nome;
    }
    // Shown again: blank materials ticked, sections chosen.
    escolhe(j, "TIPO");
    EXPECT_TRUE(j->chkMateriais_EmBrancoOS->isChecked());
    // The stored value is "0305": the 05 comes back as the ticked box and only 03 remains as a
    // selected section.
    ASSERT_EQ(j->LstTipo_OS->selectedItems().size(), 1);
    EXPECT_TRUE(j->LstTipo_OS->selectedItems().front()->text().endsWith("03"));
}

// Every section the window offers fits the column on both backends: the
// two meter-calibration sections exclude each other, materials and blank
// materials too.
TEST_F(TipoOSJanela, EverySectionChosenAtOnceIsSavedWhole)
{
    tipo(1, "TIPO", 2);
    material(10, "CANO");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    j->LstTipo_OS->selectAll();
    selecionaPrimeiros(j->lstMateriaisOS, 1);
    j->cmdalterar->click();
    const QString t = col("Tipo_OS", 1);
    // One section of the excluding pair is dropped and two characters for the materials are added.
    // A list of 5 sections would give 2 * 4 + 2 = 10 characters.
    EXPECT_EQ(t.size(), 2 * (j->LstTipo_OS->count() - 1) + 2) << t.toStdString();
    EXPECT_FALSE(t.contains("10")) << t.toStdString();
    EXPECT_TRUE(t.endsWith("01"));
    EXPECT_LE(t.size(), 48);
}

TEST_F(TipoOSJanela, NaoClearsTheWorkOrderFieldsAndSavesTheEmptyValues)
{
    tipo(1, "TIPO", 2);
    material(10, "CANO");
    pergunta(1, "HA VAZAMENTO?");
    req().exec("INSERT INTO OS_CadVistoriaReq (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (1, 1, 0)");
    // The type starts with something in every field that NÃO has to clear. The value '02S01' reads
    // as two inspections, cancel the request, charge from the first.
    req().exec("UPDATE Tipo_Requerimento SET Tipo_OS = '0203', cabec_os = 'CAB', mensagem_os = 'MSG', "
               "emite_vistoria = '02S01' WHERE Cod_requerimento = 1");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    EXPECT_EQ(j->LstTipo_OS->selectedItems().size(), 2);
    EXPECT_EQ(j->TxtCabec_OS->text(), "CAB");
    EXPECT_EQ(j->LstOs_CadVistoriaReq->count(), 1);
    EXPECT_EQ(j->MskEmite_VistoriaQtde->text(), "02");
    j->CmbEmite_os->setCurrentText(u8("NÃO"));
    // The clearing hangs on leaving the box, which a text set from code does not trigger.
    j->CmbEmite_os_LostFocus();
    EXPECT_TRUE(r.textos().isEmpty());
    EXPECT_TRUE(j->LstTipo_OS->selectedItems().isEmpty());
    EXPECT_FALSE(j->LstTipo_OS->isEnabled());
    EXPECT_TRUE(j->TxtResponsavelExec[0]->text().isEmpty());
    EXPECT_FALSE(j->TxtResponsavelExec[0]->isEnabled());
    EXPECT_TRUE(j->TxtCabec_OS->text().isEmpty());
    EXPECT_TRUE(j->TxtMensagem_OS->toPlainText().isEmpty());
    EXPECT_EQ(j->MskEmite_VistoriaQtde->text(), "00");
    EXPECT_FALSE(j->CmbIndefereReq_AoIndeferirOS->isEnabled());
    // Selected after the switch was set to NÃO, this material is still saved and makes Tipo_OS
    // "01" with no section.
    j->lstMateriaisOS->item(0)->setSelected(true); // materials are not touched
    j->cmdalterar->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(col("emite_os", 1), "N");
    EXPECT_EQ(col("Tipo_OS", 1), "01");
    // An empty header is stored as the default title and an empty message as one blank, not as
    // empty text.
    EXPECT_EQ(col("cabec_os", 1), u8("Ordem de Serviço"));
    EXPECT_EQ(col("mensagem_os", 1), " ");
    EXPECT_EQ(col("responsavelExec", 1).trimmed(), "");
    EXPECT_EQ(col("emite_vistoria", 1), "00N00");
    // Clearing the fields also removes the type's question rows at the save; the question itself
    // is not touched by this check.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_CadVistoriaReq WHERE cod_requerimento = 1"), 0);
}

struct CasoEmiteOS {
    const char *nome;
    // Text of the family box, chosen before the switch is tried.
    const char *familia;
    // Text of the work-order switch that is put to the test.
    const char *escolha;
    const char *mensagem; // empty: accepted
};

// Each case picks a family, then a switch value. A refused value gives one message and falls back
// to SIM; an accepted one stays as chosen without a message.
TEST_F(TipoOSJanela, TheWorkOrderSwitchRefusesChoicesOfTheOtherFamilies)
{
    const CasoEmiteOS casos[] = {
        {"family 2 printing screen", "REQUERIMENTOS DIVERSOS", "SIM - TELA DE IMPRESSÃO DA OS",
         "Opção válida somente para OS A REVELIA."},
        {"family 2 accounts", "REQUERIMENTOS DIVERSOS", "SIM - RUVADO V ERORIZA",
         "Opção válida somente para OS A REVELIA."},
        {"family 2 monitoring", "REQUERIMENTOS DIVERSOS", "SIM - TELA DE MONITORAMENTO", ""},
        {"family 3 confirmation", "OS À REVELIA", "SIM - AGUARDAR CONFIRMAÇÃO", "Para OS A REVELIA é válido somente SIM."},
        {"family 3 printing screen", "OS À REVELIA", "SIM - TELA DE IMPRESSÃO DA OS", ""},
    };
    caixa::Roteiro r;
    auto *j = abre();
    // A new name is enough to enable the fields, so no stored type is needed and nothing is saved
    // in this test.
    digita(j, "NOVO");
    for (const CasoEmiteOS &c : casos) {
        r.limpa();
        j->cmbTipo->setCurrentText(u8(c.familia));
        j->cmbTipo_LostFocus();
        // Leaving the family box may report on the switch value left by the previous case.
        // Clearing the record here leaves just the message of the switch under test.
        r.limpa();
        j->CmbEmite_os->setCurrentText(u8(c.escolha));
        j->CmbEmite_os_LostFocus();
        if (QString(c.mensagem).isEmpty()) {
            EXPECT_TRUE(r.textos().isEmpty()) << c.nome;
            EXPECT_EQ(j->CmbEmite_os->currentText(), u8(c.escolha)) << c.nome;
        } else {
            EXPECT_EQ(r.textos(), QStringList{u8(c.mensagem)}) << c.nome;
            EXPECT_EQ(r.ultima().titulo, u8("Controle de Dados"));
            EXPECT_EQ(j->CmbEmite_os->currentText(), "SIM") << c.nome;
        }
    }
    // Family 3: "NÃO" corrected to "SIM" keeps the fields off until the family box is left.
    r.limpa();
    // Filled in so that the check below shows the name being emptied, even though the switch
    // itself is set back to SIM.
    j->TxtResponsavelExec[0]->setText("JOAO");
    j->CmbEmite_os->setCurrentText(u8("NÃO"));
    j->CmbEmite_os_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{u8("Para OS A REVELIA é válido somente SIM.")});
    EXPECT_EQ(j->CmbEmite_os->currentText(), "SIM");
    EXPECT_FALSE(j->TxtResponsavelExec[0]->isEnabled());
    EXPECT_TRUE(j->TxtResponsavelExec[0]->text().isEmpty());
    j->cmbTipo_LostFocus();
    EXPECT_TRUE(j->TxtResponsavelExec[0]->isEnabled());
    EXPECT_FALSE(j->txtObsCanhotoReq->isEnabled()); // no stub note for family 3
}

// Saves the free texts, switches and groups once with values and once with the group and the
// notice taken away, reading the columns after each save.
TEST_F(TipoOSJanela, NamesHeaderMessageNoticeGroupsAndSwitchesAreSaved)
{
    tipo(1, "TIPO", 2);
    grupo(4, "LESTE");
    grupo(5, "CENTRO", "S");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    const QString trinta = QString("A").repeated(30);
    j->TxtResponsavelExec[0]->setText(trinta + "XYZ"); // the box keeps 30
    j->TxtResponsavelExec[1]->setText("  MARIA ");
    j->TxtCabec_OS->setText("  ");
    j->TxtMensagem_OS->setPlainText("  LEVAR ESCADA  ");
    j->txtObsCanhotoReq->setPlainText("OBS");
    j->chkExibirComunicado->setChecked(true);
    // The notice fields become enabled in this handler, so it has to run before the title and text
    // are entered.
    j->chkExibirComunicado_Click();
    EXPECT_TRUE(j->frmComunicado->isEnabled());
    // The title is stored trimmed and in upper case; the notice text is just trimmed and keeps its
    // case.
    j->txtComunicadoTitulo->setText(" aviso ");
    j->txtComunicadoTexto->setPlainText("Texto ");
    j->cmbEnviaPainelOS->setCurrentText("SIM");
    j->CmbAlteraEconomiaBaixaOS->setCurrentText("SIM");
    // Group 4 is of kind G and group 5 of kind S, so each box lists one of the two.
    ASSERT_EQ(j->cmbDescGrupoOS->count(), 1);
    ASSERT_EQ(j->cmbDescSubGrupoOS->count(), 1);
    EXPECT_EQ(j->cmbDescGrupoOS->itemText(0), "04 - LESTE");
    j->cmbDescGrupoOS->setCurrentIndex(0);
    j->cmbDescSubGrupoOS->setCurrentIndex(0);
    j->cmdalterar->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    // The names are stored as fixed fields of 30 characters: 30 times A, MARIA with 25 blanks,
    // then 60 blanks for the empty remainder, 120 in all. Without the padding a reader could not
    // tell where a name starts.
    EXPECT_EQ(col("responsavelExec", 1), trinta + "MARIA" + QString(25, ' ') + QString(60, ' '));
    EXPECT_EQ(col("cabec_os", 1), u8("Ordem de Serviço"));
    EXPECT_EQ(col("mensagem_os", 1), "LEVAR ESCADA");
    EXPECT_EQ(col("ObsCanhotoReq", 1), "OBS");
    EXPECT_EQ(col("ExibeComunicado", 1), "S");
    EXPECT_EQ(col("TituloComunicado", 1), "AVISO");
    EXPECT_EQ(col("TextoComunicado", 1), "Texto");
    // The switch cmbEnviaPainelOS is stored in this column, whose name does not match the control.
    EXPECT_EQ(col("emite_os_autorizacao_supervisor", 1), "S");
    EXPECT_EQ(col("Altera_Economia_BaixaOS", 1), "S");
    EXPECT_EQ(col("origem_os", 1).toInt(), 4);
    EXPECT_EQ(col("origem_os_sub", 1).toInt(), 5);

    // Shown again; no group chosen saves group 1, unticked notice empties it.
    escolhe(j, "TIPO");
    EXPECT_EQ(j->cmbDescGrupoOS->currentText(), "04 - LESTE");
    EXPECT_EQ(j->TxtResponsavelExec[1]->text(), "MARIA");
    EXPECT_EQ(j->txtComunicadoTitulo->text(), "AVISO");
    // With no group chosen the save writes 1, although no group 1 is registered in this test.
    j->cmbDescGrupoOS->setCurrentIndex(-1);
    j->chkExibirComunicado->setChecked(false);
    j->chkExibirComunicado_Click();
    j->cmdalterar->click();
    EXPECT_EQ(col("origem_os", 1).toInt(), 1);
    EXPECT_EQ(col("ExibeComunicado", 1), "N");
    EXPECT_EQ(col("TituloComunicado", 1), "");
}

// ---- OS III ----

TEST_F(TipoOSJanela, InspectionCountChargeFromAndServiceInterlock)
{
    tipo(1, "TIPO", 2);
    req().exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, Situacao) VALUES (7, 'VISTORIA', 'S', 'A')");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    EXPECT_EQ(j->CmbCod_ServicoVistoria->itemText(0), "0007-VISTORIA");
    // Count 00 and a service: refused, service cleared.
    j->MskEmite_VistoriaQtde->setText("");
    // An empty count becomes "00" on leaving the box.
    j->MskEmite_VistoriaQtde_LostFocus();
    EXPECT_EQ(j->MskEmite_VistoriaQtde->text(), "00");
    j->CmbCod_ServicoVistoria->setCurrentIndex(0);
    j->CmbCod_ServicoVistoria_Click();
    EXPECT_EQ(r.textos(),
              QStringList{u8("Atenção...! É necessário informar primeiramente a qtde de vistoria desejada...!")});
    EXPECT_EQ(j->CmbCod_ServicoVistoria->currentIndex(), -1);
    EXPECT_EQ(r.beeps(), 1);
    // Count 3, cancel SIM, charge-from 5: becomes 03.
    r.limpa();
    j->MskEmite_VistoriaQtde->setText("3");
    j->MskEmite_VistoriaQtde_LostFocus();
    j->CmbEmite_VistoriaCancReq->setCurrentText("SIM");
    j->CmbEmite_VistoriaCancReq_LostFocus();
    j->MskCobraVistoria->setText("5");
    // Charge from the fifth of three inspections is impossible, so after the message the 5 is
    // lowered to the count, 03.
    j->MskCobraVistoria_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção...! Quantidade não pode ser maior que o número de vistorias...!")});
    EXPECT_EQ(j->MskCobraVistoria->text(), "03");
    j->CmbCod_ServicoVistoria->setCurrentIndex(0);
    j->CmbCod_ServicoVistoria_Click();
    // Still the one message from before: with count 3 and charge-from 3 the service is accepted.
    EXPECT_EQ(r.textos().size(), 1);
    j->cmdalterar->click();
    // The column joins count, cancel flag and charge-from: 03, S, 03.
    EXPECT_EQ(col("emite_vistoria", 1), "03S03");
    EXPECT_EQ(col("cod_servicoVistoria", 1).toInt(), 7);
    // Charge-from 0: a service is refused.
    escolhe(j, "TIPO");
    EXPECT_EQ(j->CmbCod_ServicoVistoria->currentText(), "0007-VISTORIA");
    r.limpa();
    j->MskCobraVistoria->setText("0");
    // Setting charge-from to 0 clears the service chosen earlier without a further message;
    // choosing it again is what gets refused.
    j->MskCobraVistoria_LostFocus();
    EXPECT_EQ(j->CmbCod_ServicoVistoria->currentIndex(), -1);
    j->CmbCod_ServicoVistoria->setCurrentIndex(0);
    j->CmbCod_ServicoVistoria_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção...! É necessário informar se cobra vistoria...!")});
    EXPECT_EQ(j->CmbCod_ServicoVistoria->currentIndex(), -1);
    // Cancel SIM with count 0 is refused too.
    r.limpa();
    j->MskEmite_VistoriaQtde->setText("0");
    j->MskEmite_VistoriaQtde_LostFocus();
    j->CmbEmite_VistoriaCancReq->setCurrentText("SIM");
    // Cancelling the request depends on inspections as well, so with count 0 the choice is refused
    // and emptied.
    j->CmbEmite_VistoriaCancReq_LostFocus();
    EXPECT_EQ(r.textos().size(), 1);
    EXPECT_EQ(j->CmbEmite_VistoriaCancReq->currentIndex(), -1);
}

TEST_F(TipoOSJanela, QuestionsMoveBetweenTheListsAndAreStoredInOrder)
{
    tipo(1, "TIPO", 2);
    pergunta(1, "PRIMEIRA?");
    pergunta(2, "SEGUNDA?");
    pergunta(3, "TERCEIRA?");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    ASSERT_EQ(j->LstOS_CadVistoria->count(), 3);
    // The question is padded to 100 characters and its three-digit code follows.
    EXPECT_EQ(j->LstOS_CadVistoria->item(0)->text(), QString("PRIMEIRA?").leftJustified(100, ' ') + "001");
    // Answer recording without a question is refused on its sub-tab.
    j->cmbGravaRespostaVistoria->setCurrentText("SIM");
    // The save is refused and the window turns to the tab and sub-tab where the question has to be
    // chosen.
    j->cmdalterar->click();
    EXPECT_EQ(r.textos(), QStringList{u8("É necessário informar uma pergunta para usar opção de gravar resposta de "
                                         "vistoria na observação!")});
    EXPECT_EQ(j->Tabela->currentIndex(), F::OS3);
    EXPECT_EQ(j->SSTab1->currentIndex(), F::SubPerguntas);
    r.limpa();
    escolhe(j, "TIPO");
    // Rows shift as questions leave the list: row 2 takes question 3, row 0 takes 1, and row 0
    // then takes 2. The type's list reads 3, 1, 2, and removing its row 2 sends question 2 back,
    // leaving 3 and 1.
    j->LstOS_CadVistoria->setCurrentRow(2);
    j->CmdAdicionar_Click();
    j->LstOS_CadVistoria->setCurrentRow(0);
    j->CmdAdicionar_Click();
    j->LstOS_CadVistoria->setCurrentRow(0);
    j->CmdAdicionar_Click();
    j->LstOs_CadVistoriaReq->setCurrentRow(2); // SEGUNDA back
    j->CmdRemover_Click();
    EXPECT_EQ(j->LstOs_CadVistoriaReq->count(), 2);
    EXPECT_EQ(j->LstOS_CadVistoria->count(), 1);
    j->cmbGravaRespostaVistoria->setCurrentText("SIM");
    j->cmdalterar->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    const db::Rows linhas = req().query(
        "SELECT cod_CadVistoria, ordemexibicao FROM OS_CadVistoriaReq WHERE cod_requerimento = 1 ORDER BY ordemexibicao");
    ASSERT_EQ(linhas.size(), 2);
    // The display order follows the order in which the questions were added, counted from 0, not
    // their codes.
    EXPECT_EQ(linhas[0].integer("cod_CadVistoria"), 3);
    EXPECT_EQ(linhas[1].integer("cod_CadVistoria"), 1);
    EXPECT_EQ(linhas[1].integer("ordemexibicao"), 1);
    EXPECT_EQ(col("Resposta_Vistoria", 1), "S");

    // A question deactivated meanwhile is not shown and is dropped at the next save.
    req().exec("UPDATE OS_CadVistoria SET situacao = 'C' WHERE cod_CadVistoria = 3");
    escolhe(j, "TIPO");
    ASSERT_EQ(j->LstOs_CadVistoriaReq->count(), 1);
    EXPECT_TRUE(j->LstOs_CadVistoriaReq->item(0)->text().startsWith("PRIMEIRA?"));
    j->cmdalterar->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_CadVistoriaReq WHERE cod_requerimento = 1"), 1);
    // Question 1 had position 1 and moves to 0, because the save numbers the remaining questions
    // anew.
    EXPECT_EQ(conta("SELECT ordemexibicao FROM OS_CadVistoriaReq WHERE cod_requerimento = 1"), 0);
}

// Opens the window twice, first without setting 138 and then with it, because the sub-tabs are
// shown or hidden for the window as a whole.
TEST_F(TipoOSJanela, SupervisionAndCollectorChecksFollowSetting138)
{
    tipo(1, "TIPO", 2);
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (4, 'ANA', 'A', 'S'), "
               "(5, 'BIA', 'A', 'N')");
    caixa::Roteiro r;
    {
        // Setting 138 empty: the sub-tabs are hidden and the stored checks stay.
        auto *j = abre();
        EXPECT_FALSE(j->SSTab1->isTabVisible(F::SubSupervisao));
        EXPECT_FALSE(j->SSTab1->isTabVisible(F::SubColetor));
        escolhe(j, "TIPO");
        j->cmdalterar->click();
        // With the sub-tab hidden the checks cannot be edited, so the save has to leave the stored
        // value alone.
        EXPECT_EQ(col("validacampos_coletor", 1), "SNSNS");
        j->cmdfinalizar->click();
        // The closed window is destroyed here and not at a later event loop; otherwise the next
        // abre() could find the old one below area.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ajuste(138, "SIM-OS");
    auto *j = abre();
    EXPECT_TRUE(j->SSTab1->isTabVisible(F::SubColetor));
    // BIA is active but has no supervisor mark, so ANA is the one member offered.
    ASSERT_EQ(j->cmbSupervisor->count(), 1);
    EXPECT_EQ(j->cmbSupervisor->itemText(0), "ANA" + QString(100, ' ') + "004");
    escolhe(j, "TIPO");
    // The boxes show the stored "SNSNS": this one is its first letter and reads S.
    EXPECT_TRUE(j->Chkhidrometronovo->isChecked());
    EXPECT_FALSE(j->Chkleiturahidrometronovo->isChecked());
    // Unticking this one turns the fifth letter from S to N, and ticking the vehicle data below
    // turns the fourth from N to S, giving "SNSSN".
    j->Chkdadostecnicos->setChecked(false);
    j->Chkdadosdeveiculos->setChecked(true);
    j->cmbSupervisionarOS->setCurrentText("SIM");
    j->cmdalterar->click();
    // Supervision without a supervisor is refused, and the window turns to the sub-tab with the
    // empty field.
    EXPECT_EQ(r.textos(), QStringList{u8("É necessário informar o supervisor da O.S!")});
    EXPECT_EQ(j->SSTab1->currentIndex(), F::SubSupervisao);
    r.limpa();
    j->cmbSupervisor->setCurrentIndex(0);
    j->cmdalterar->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(col("validacampos_coletor", 1), "SNSSN");
    EXPECT_EQ(col("supervisionar", 1), "S");
    EXPECT_EQ(col("cod_supervisor_os", 1).toInt(), 4);
    j->cmdSupervisor_Click();
    // The title is compared with its lower-case d, unlike the "Controle de Dados" of other
    // messages.
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
}

// ---- print groups ----

TEST_F(TipoOSJanela, PrintGroupsAreAddedRenamedAndDeletedFromTheTypeWindow)
{
    caixa::Roteiro r;
    auto *j = abre();
    // Nothing selected: adds without asking; first code 1.
    r.respondeTexto("  leste ");
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().tipo, "InputBox");
    EXPECT_EQ(r.ultima().titulo, "Cadastra grupo de OS");
    EXPECT_EQ(j->cmbDescGrupoOS->currentText(), "01 - LESTE");
    // A subgroup continues the same series; blanks or 51 characters are refused.
    r.limpa();
    r.respondeTexto("centro");
    j->cmdAdicionaDescricaoGrupoOS[1]->click();
    EXPECT_EQ(j->cmbDescSubGrupoOS->currentText(), "02 - CENTRO");
    for (const QString &invalida : {QString("   "), QString(51, 'X')}) {
        r.limpa();
        // Without a selection the button adds; with 02 still selected it would first ask its
        // question and the reply would not reach the input box in the same way.
        j->cmbDescSubGrupoOS->setCurrentIndex(-1);
        r.respondeTexto(invalida);
        j->cmdAdicionaDescricaoGrupoOS[1]->click();
        EXPECT_EQ(r.textos().back(), u8("Descrição inválida!"));
    }
    r.limpa();
    // Fifty characters is the longest name accepted. It receives code 03, so the two refused names
    // used up no code.
    r.respondeTexto(QString(50, 'y'));
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    EXPECT_EQ(j->cmbDescGrupoOS->currentText(), "03 - " + QString(50, 'Y'));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressao_OS"), 3);

    // A type held: rename with Yes saves its group at once.
    tipo(1, "TIPO", 2);
    // The type was inserted after the window had opened, so the handler is run to list the types
    // again before one is chosen.
    j->ChkExibirCanceladas_Click();
    escolhe(j, "TIPO");
    j->cmbDescGrupoOS->setCurrentIndex(j->cmbDescGrupoOS->findData(1));
    r.limpa();
    // Yes at the question means rename, and the next reply is the new name.
    r.responde(caixa::Yes).respondeTexto("zona leste");
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    EXPECT_EQ(r.caixas().front().estilo, 35);
    EXPECT_EQ(j->cmbDescGrupoOS->currentText(), "01 - ZONA LESTE");
    // The type already had group 1 from its seed, so this check alone proves little; the rename of
    // group 3 below changes the column from 1 to 3 without a click on the save button.
    EXPECT_EQ(col("origem_os", 1).toInt(), 1);
    j->cmbDescGrupoOS->setCurrentIndex(j->cmbDescGrupoOS->findData(3));
    r.limpa();
    r.responde(caixa::Yes).respondeTexto("OESTE");
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    EXPECT_EQ(j->cmbDescGrupoOS->currentText(), "03 - OESTE");
    EXPECT_EQ(col("origem_os", 1).toInt(), 3);
    EXPECT_TRUE(j->cmdalterar->isEnabled()); // the type is still held
    // Cancel at the question changes nothing.
    r.limpa();
    r.responde(caixa::Cancel);
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    // One box in the record: after Cancel the input box does not appear.
    EXPECT_EQ(r.quantas(), 1);

    // Delete: refused while a type, even a cancelled one, uses it.
    j->cmdconsulta->click(); // the row is given up before another workstation cancels the type
    req().exec("UPDATE Tipo_Requerimento SET situacao = 'C' WHERE Cod_requerimento = 1");
    ASSERT_EQ(j->cmbDescGrupoOS->currentData().toInt(), 3);
    r.limpa();
    j->cmdExcluiGrupoOS[0]->click();
    // The type was cancelled just above and still names group 3, which is enough to refuse the
    // delete.
    EXPECT_EQ(r.textos(), QStringList{u8("O grupo selecionado está em uso e não pode ser excluído. Verifique...!")});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressao_OS WHERE Cod_Grupo = 3"), 1);
    r.limpa();
    j->cmbDescSubGrupoOS->setCurrentIndex(j->cmbDescSubGrupoOS->findData(2));
    // The held type was seeded with subgroup 0, so nothing uses subgroup 2 and it can go. The box
    // is left with no selection.
    j->cmdExcluiGrupoOS[1]->click();
    EXPECT_TRUE(r.textos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressao_OS WHERE Cod_Grupo = 2"), 0);
    EXPECT_EQ(j->cmbDescSubGrupoOS->currentIndex(), -1);
}

// A print group deleted on another workstation while a type is saved with
// it: the delete waits for the save and then finds the group in use
// (PostgreSQL deleted it under the type saved meanwhile). A group deleted
// before the save refuses the save.
TEST_F(TipoOSJanela, AGroupDeletedWhileATypeIsSavedWithItIsInUseOrRefusesTheSave)
{
    tipo(1, "TIPO", 2);
    grupo(4, "LESTE");
    grupo(5, "OESTE");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    j->cmbDescGrupoOS->setCurrentIndex(j->cmbDescGrupoOS->findData(4));
    SegundaEstacao b(params);
    // Starts as true, so the check for false below fails if the delete never ran.
    bool excluido = true;
    // The pattern names the statement of the save at which the other workstation's work is let in.
    // The \\S* leaves room for a prefix in front of the table name.
    const Intercalado x = intercala(
        b, "^DELETE FROM \\S*TIPO_REQUERIMENTO_MATERIAL_OS", [&] { j->cmdalterar->click(); },
        [&] { excluido = excluiGrupoImpressao(*estado().Conexao_Requerimento, 4, false); });
    // Shows that the save reached the named statement. If the pattern matched nothing, the
    // remaining checks would say nothing about the overlap.
    EXPECT_TRUE(x.parou);
    // The delete had to wait for the save, which is what lets it see the type's new group.
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_FALSE(excluido);
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(col("origem_os", 1).toInt(), 4);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressao_OS WHERE Cod_Grupo = 4"), 1);

    escolhe(j, "TIPO");
    j->cmbDescGrupoOS->setCurrentIndex(j->cmbDescGrupoOS->findData(5));
    // This time the delete finishes before the save begins. The window still offers group 5, so
    // the save itself has to notice that it is gone, and the type keeps group 4.
    EXPECT_TRUE(b.como([] { return excluiGrupoImpressao(*estado().Conexao_Requerimento, 5, false); }));
    j->cmdalterar->click();
    EXPECT_EQ(r.textos(), QStringList{u8("Grupo não cadastrado...!")});
    EXPECT_EQ(col("origem_os", 1).toInt(), 4);
}

// An inspection question deleted on another workstation while a type is
// saved with it newly added: the delete waits for the save and then finds
// it in use (PostgreSQL deleted it under the type's new question row).
TEST_F(TipoOSJanela, AQuestionDeletedWhileATypeIsSavedWithItIsInUse)
{
    tipo(1, "TIPO", 2);
    pergunta(1, "HA VAZAMENTO?");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    j->LstOS_CadVistoria->setCurrentRow(0);
    j->CmdAdicionar_Click();
    SegundaEstacao b(params);
    // The other workstation takes its hold on the question before the save starts. The overlap is
    // therefore between the save and the delete, not between two holds.
    db::Reserva janelaB(b.req()); // the question register open on it there
    ASSERT_TRUE(janelaB.segura("OS_CadVistoria", "cod_CadVistoria = 1"));
    // Starts at -1, a value the checks do not accept, so a delete that did not run cannot pass for
    // the refusal 0.
    int recusa = -1;
    // The save replaces the type's questions, beginning with this delete, so the other workstation
    // comes in before the new question row is written.
    const Intercalado x = intercala(
        b, "^DELETE FROM \\S*OS_CadVistoriaReq", [&] { j->cmdalterar->click(); },
        [&] { recusa = exclui(janelaB, FrmCadOS_Vistoria::definicaoVistoria(), {"t", "t"}); });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_EQ(recusa, 0);
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_CadVistoriaReq WHERE cod_requerimento = 1 AND cod_CadVistoria = 1"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_CadVistoria WHERE cod_CadVistoria = 1"), 1);
}

// A type saved with no group chosen takes group 1: a delete of group 1 on
// another workstation meanwhile waits for the save and finds it in use
// (PostgreSQL deleted it under the type). Where group 1 is not registered
// the save goes on as it always did.
TEST_F(TipoOSJanela, GroupOneDeletedWhileATypeIsSavedWithoutAGroupIsInUse)
{
    tipo(1, "TIPO", 2);
    // The seed would give the type group 1 already. Starting from 4 makes the 1 at the end a
    // result of the save.
    req().exec("UPDATE Tipo_Requerimento SET origem_os = 4 WHERE Cod_requerimento = 1");
    grupo(1, "GERAL");
    grupo(4, "LESTE");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    j->cmbDescGrupoOS->setCurrentIndex(-1);
    SegundaEstacao b(params);
    bool excluido = true;
    const Intercalado x = intercala(
        b, "^DELETE FROM \\S*TIPO_REQUERIMENTO_MATERIAL_OS", [&] { j->cmdalterar->click(); },
        [&] { excluido = excluiGrupoImpressao(*estado().Conexao_Requerimento, 1, false); });
    EXPECT_TRUE(x.parou);
    EXPECT_TRUE(x.bEsperou);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    EXPECT_FALSE(excluido);
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(col("origem_os", 1).toInt(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressao_OS WHERE Cod_Grupo = 1"), 1);

    // Second half: group 1 no longer exists and the type is set back to 4, so a stored 1 again has
    // to come from the save.
    req().exec("DELETE FROM GrupoImpressao_OS WHERE Cod_Grupo = 1");
    req().exec("UPDATE Tipo_Requerimento SET origem_os = 4 WHERE Cod_requerimento = 1");
    escolhe(j, "TIPO");
    j->cmbDescGrupoOS->setCurrentIndex(-1);
    j->cmdalterar->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(col("origem_os", 1).toInt(), 1);
}

// An item deleted on another workstation while a type is saved naming it
// (as a work-order material, as the inspection's charge): the delete waits
// for the save and then finds the item in use (PostgreSQL deleted it under
// the type's new rows).
TEST_F(TipoOSJanela, AnItemDeletedWhileATypeIsSavedNamingItWaitsAndIsInUse)
{
    // One way in which a type can name the item, with the statement of the save at which the
    // delete is tried.
    struct Caso {
        const char *antesDe;
        // Sets the window up so that the save will name the item in this way; std::function
        // because the cases are lambdas.
        std::function<void(F *)> escolhe;
        const char *tabela; // where the delete finds the item
    };
    // The first case is stopped before the material rows are written, the second before the type's
    // own row is updated, since these are the statements that store the item's code.
    const Caso casos[] = {
        {"^INSERT INTO \\S*TIPO_REQUERIMENTO_MATERIAL_OS", [](F *j) { selecionaPrimeiros(j->lstMateriaisOS, 1); },
         "Tipo_Requerimento_Material_OS"},
        {"^UPDATE \\S*Tipo_Requerimento SET",
         [](F *j) {
             // The first case stored the item as a material, and it is loaded as selected. Cleared
             // here, it is named by the type's row alone, so the delete must report
             // Tipo_Requerimento.
             j->lstMateriaisOS->clearSelection();
             // Count and charge-from come before the service, which would be refused without them.
             j->MskEmite_VistoriaQtde->setText("3");
             j->MskEmite_VistoriaQtde_LostFocus();
             j->MskCobraVistoria->setText("1");
             j->MskCobraVistoria_LostFocus();
             j->CmbCod_ServicoVistoria->setCurrentIndex(0);
             j->CmbCod_ServicoVistoria_Click();
         },
         "Tipo_Requerimento"},
    };
    tipo(1, "TIPO", 2);
    material(10, "CANO");
    caixa::Roteiro r;
    auto *j = abre();
    SegundaEstacao b(params);
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.antesDe);
        escolhe(j, "TIPO");
        k.escolhe(j);
        QString recusa;
        const Intercalado x = intercala(b, k.antesDe, [&] { j->cmdalterar->click(); }, [&] {
            db::Reserva s(*estado().Conexao_Requerimento);
            // The item is held before it is deleted. On success excluiServico leaves the text
            // empty; here it names the table that still uses the item.
            if (seguraServico(s, 10))
                recusa = excluiServico(s, false, "t");
        });
        EXPECT_TRUE(x.parou);
        EXPECT_TRUE(x.bEsperou);
        EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
        EXPECT_EQ(recusa, k.tabela);
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
        EXPECT_EQ(conta("SELECT COUNT(*) FROM Servico WHERE cod_servico = 10"), 1);
    }
    // The service box offered the item although it was seeded as a material, and the second save
    // stored its code 10.
    EXPECT_EQ(col("cod_servicoVistoria", 1).toInt(), 10);
}

// The next code follows the highest one in the table, whichever connection or kind wrote it, so A,
// B and C get 1, 2 and 3. Once 99 exists the answer is 0, even though 4 to 98 are free.
TEST_F(TipoOSJanela, GroupCodesComeFromOneSeriesForEveryWorkstationAndStopAt99)
{
    auto outra = outraConexao("REQUERIM", "CONTAS");
    EXPECT_EQ(insereGrupoImpressao(req(), "G", "A"), 1);
    EXPECT_EQ(insereGrupoImpressao(*outra, "S", "B"), 2);
    EXPECT_EQ(insereGrupoImpressao(req(), "G", "C"), 3);
    grupo(99, "ULTIMO");
    EXPECT_EQ(insereGrupoImpressao(*outra, "G", "D"), 0);
    // Codes 1, 2, 3 and 99: the refused insert left no row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressao_OS"), 4);
    // Rows of another kind are never listed.
    grupo(50, "OUTRO", "X");
    for (const GrupoImpressao &g : gruposImpressao(req()))
        EXPECT_NE(g.codigo, 50);
}

// ---- district filter groups ----

class GrupoFiltroJanela : public TipoOSJanela {
protected:
    using G = FrmcadTipoRequerimentoGrupoImpOS;
    void SetUp() override
    {
        TipoOSJanela::SetUp();
        contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro, situacao) VALUES (0, 'NENHUM', 'A'), "
                      "(1, 'CENTRO', 'A'), (2, 'VILA NOVA', 'C'), (3, 'ALTO', 'A')");
    }
    // Makes the selection exactly the given districts, matched by the code kept in each item, so
    // their place in the list does not matter.
    static void marca(G *g, const QList<int> &bairros)
    {
        g->LstBairro->clearSelection();
        for (int i = 0; i < g->LstBairro->count(); ++i)
            if (bairros.contains(g->LstBairro->item(i)->data(Qt::UserRole).toInt()))
                g->LstBairro->item(i)->setSelected(true);
    }
    // Reads back the districts of a group, which are the rows with Tipo 0, sorted by code so that
    // the result can be compared with a fixed list.
    QList<qint64> membros(int grupo)
    {
        QList<qint64> out;
        for (const db::Row &r : req().query(
                 "SELECT Codigo FROM GrupoImpressaoFiltro_OStipo WHERE Cod_grupoOSFiltro = ? AND Tipo = 0 ORDER BY Codigo",
                 {grupo}))
            out << r.integer("Codigo");
        return out;
    }
};

// Follows one filter group from insert to delete, starting from the type window's button. Each
// stage works on the group as the previous one left it.
TEST_F(GrupoFiltroJanela, TheTypeWindowOpensItInConsultationAndGroupsKeepTheirDistricts)
{
    tipo(1, "TIPO", 2);
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "TIPO");
    EXPECT_TRUE(j->cmdalterar->isEnabled());
    j->cmdGrupoFiltroOS->click();
    // Opening the second window ends the editing of the type that was held a moment before.
    EXPECT_FALSE(j->cmdalterar->isEnabled());
    EXPECT_FALSE(j->editando());
    auto *g = area->findChild<G *>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), u8("Filtro para impressão da OS"));
    // VILA NOVA is cancelled and still listed; ALTO comes first because the order is by name, not
    // by code.
    ASSERT_EQ(g->LstBairro->count(), 3); // every district but 0, by name
    EXPECT_EQ(g->LstBairro->item(0)->text(), "ALTO" + QString(100, ' ') + "0003");

    // Insert: name cut to the column's 20 characters, districts in the same save.
    digita(g, "zona norte da cidade inteira");
    ASSERT_TRUE(g->cmdinserir->isEnabled());
    marca(g, {1, 3});
    g->cmdinserir->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    // "ZONA NORTE DA CIDADE" is exactly 20 characters, so the cut falls before " INTEIRA".
    EXPECT_EQ(req().scalar("SELECT Descricao FROM GrupoImpressaoFiltro_OS WHERE Cod_grupoOSFiltro = 1").toString(),
              "ZONA NORTE DA CIDADE");
    EXPECT_EQ(membros(1), (QList<qint64>{1, 3}));
    // The insert's audit key has a three-digit code, whereas the label and the audit rows of
    // rename and delete use four digits.
    EXPECT_EQ(auditoria(468), QStringList{" | | |001 - ZONA NORTE DA CIDADE"});
    // Update replaces the districts.
    escolhe(g, "ZONA NORTE DA CIDADE");
    EXPECT_EQ(g->lblCod_grupoOSFiltro->text(), "0001");
    EXPECT_EQ(g->LstBairro->selectedItems().size(), 2);
    // The earlier districts 1 and 3 are no longer selected, and the save removes them instead of
    // adding 2 to them.
    marca(g, {2});
    g->cmdalterar->click();
    EXPECT_EQ(membros(1), QList<qint64>{2});
    // Insert of a taken name is refused.
    r.limpa();
    // Typing the stored name in lower case finds the group, so insert is disabled and the group is
    // loaded, ready for the rename that follows.
    digita(g, "zona norte da cidade");
    EXPECT_FALSE(g->cmdinserir->isEnabled());
    // Rename: audited 469 with four digits, cut to 20.
    r.limpa();
    // The first 20 characters are "GRUPO SUL MUITO COMP". The audit row shows the new name as cut,
    // so it agrees with the stored one.
    r.respondeTexto("grupo sul muito comprido");
    g->cmdAlt_descricao->click();
    EXPECT_EQ(req().scalar("SELECT Descricao FROM GrupoImpressaoFiltro_OS WHERE Cod_grupoOSFiltro = 1").toString(),
              "GRUPO SUL MUITO COMP");
    EXPECT_EQ(auditoria(469),
              QStringList{"descricao|ZONA NORTE DA CIDADE|GRUPO SUL MUITO COMP|0001 - ZONA NORTE DA CIDADE"});
    // Print: each group with its districts.
    QTemporaryDir d;
    estado().ImpressoraArquivo = d.filePath("g.pdf");
    r.limpa();
    r.responde(caixa::Yes);
    g->Cmdimprimir->click();
    const QString dump = g->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(dump.contains("GRUPO SUL MUITO COMP")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("0002 - VILA NOVA")) << dump.toStdString();
    // ALTO left the group at the update, so it must not appear under it.
    EXPECT_FALSE(dump.contains("ALTO")) << dump.toStdString();
    EXPECT_EQ(auditoria(471), QStringList{" | | | "});
    // Delete: the group, its districts and the operators' rights to it, audit 470.
    req().exec("INSERT INTO GrupoImp_Operador (cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, "
               "cod_equipe, Cod_operador, nome_operador, identificador) VALUES (0, 0, 0, 1, 0, 1, 'ANA', 'ANA'), "
               "(0, 1, 0, 0, 0, 1, 'ANA', 'ANA')");
    // Two rights were just seeded that both carry the number 1, one for this filter group and one
    // for print group 1. The delete may take the first and has to leave the second, since they lie
    // in different columns.
    escolhe(g, "GRUPO SUL MUITO COMP");
    g->cmdexcluir->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressaoFiltro_OS"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImp_Operador WHERE cod_grupoOSBairro = 1"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImp_Operador WHERE origem_os = 1"), 1);
    EXPECT_TRUE(membros(1).isEmpty());
    EXPECT_EQ(auditoria(470), QStringList{" | | |0001 - GRUPO SUL MUITO COMP"});
}

TEST_F(GrupoFiltroJanela, AFailedSaveLeavesNeitherTheGroupNorItsDistricts)
{
    caixa::Roteiro r;
    Registra();
    ASSERT_TRUE(executaAcao("FrmcadTipoRequerimentoGrupoImpOS"));
    auto *g = area->findChild<G *>();
    ASSERT_NE(g, nullptr);
    // Without this table the districts cannot be written, so the save fails partway. The group
    // must then be absent too, which holds if both are written in one transaction.
    req().exec("DROP TABLE GrupoImpressaoFiltro_OStipo");
    digita(g, "NORTE");
    marca(g, {1});
    r.responde(caixa::Cancel); // the error box: no retry
    g->cmdinserir->click();
    EXPECT_FALSE(r.textos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressaoFiltro_OS"), 0);
    // The failed insert leaves no audit row either.
    EXPECT_TRUE(auditoria(468).isEmpty());
}

// The last group code taken by another workstation while the window saves
// one: PostgreSQL lets the other's save in between the window's check and
// its own, and the window then refuses with the limit's message (no error
// box); on SQLite the other waits for the window's save and is refused.
TEST_F(GrupoFiltroJanela, TheLastCodeTakenByAnotherWorkstationMeanwhileIsRefusedWithTheLimitsMessage)
{
    // With 98 taken, the next code is 99, the last one allowed, and two workstations compete for
    // it.
    req().exec("INSERT INTO GrupoImpressaoFiltro_OS (Cod_grupoOSFiltro, Descricao) VALUES (98, 'ANTERIOR')");
    caixa::Roteiro r;
    Registra();
    ASSERT_TRUE(executaAcao("FrmcadTipoRequerimentoGrupoImpOS"));
    auto *g = area->findChild<G *>();
    ASSERT_NE(g, nullptr);
    digita(g, "NORTE");
    marca(g, {1});
    const bool pg = params.backend == db::Backend::PostgreSQL;
    SegundaEstacao b(params);
    qint64 deB = 0;
    // The patterns pick a moment before the window has the table to itself on PostgreSQL and one
    // inside its write on SQLite. The blank that ends the second pattern keeps it from matching
    // GrupoImpressaoFiltro_OStipo, whose name begins the same way.
    const Intercalado x = intercala(
        b, pg ? "^LOCK TABLE \\S*GrupoImpressaoFiltro_OS" : "^INSERT INTO \\S*GrupoImpressaoFiltro_OS ",
        [&] { g->cmdinserir->click(); },
        [&] { deB = rq::registers::insere(*estado().Conexao_Requerimento, G::definicaoGrupoFiltro(), "SUL", {}, {}, "B"); });
    EXPECT_TRUE(x.parou);
    EXPECT_EQ(x.bEsperou, !pg);
    EXPECT_TRUE(x.falhaB.isEmpty()) << x.falhaB.toStdString();
    // On PostgreSQL the other workstation gets 99; on SQLite it comes too late and receives -1,
    // the answer when no code is left.
    EXPECT_EQ(deB, pg ? 99 : -1);
    EXPECT_EQ(req().scalar("SELECT Descricao FROM GrupoImpressaoFiltro_OS WHERE Cod_grupoOSFiltro = 99").toString(),
              pg ? "SUL" : "NORTE");
    // One of the two inserts succeeded on either backend, next to the row with 98.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM GrupoImpressaoFiltro_OS"), 2);
    // Where the window was refused, its districts were not stored under the other workstation's
    // group.
    EXPECT_EQ(membros(99), pg ? QList<qint64>{} : QList<qint64>{1});
    EXPECT_EQ(r.textos(), pg ? QStringList{u8("Limite de 99 grupos atingido: não é possível cadastrar um novo grupo. "
                                              "Verifique...!")}
                             : QStringList{});
}

// ---- print groups per operator ----

class GrupoPorOpJanela : public TipoOSJanela {
protected:
    void SetUp() override
    {
        TipoOSJanela::SetUp();
        // The folder has to be set before the local file is created in it. Operators are read from
        // that file, not from the request database.
        estado().DirExe_Vandrel = dir.path();
        estado().OperadorCAB = 0;
        ASSERT_TRUE(CriaArquivoLocal());
        auto local = AbreArquivoLocal();
        local->exec("INSERT INTO Operador (codoperador, nomeoperador, identificador, administrador, Senha) "
                    "VALUES (7, 'Beto d''Avila', 'beto', 'N', '')");
        tipo(1, "CORTE", 2);
        tipo(2, "REMOTO", 2);
        tipo(3, "SEM OS", 2, "N");
        grupo(1, "GERAL");
        grupo(90, "REMOTO");
        grupo(5, "SUB", "S");
        req().exec("UPDATE Tipo_Requerimento SET origem_os = 90, origem_os_sub = 5 WHERE Cod_requerimento = 2");
        req().exec("INSERT INTO GrupoImpressaoFiltro_OS (Cod_grupoOSFiltro, Descricao) VALUES (1, 'NORTE'), (2, 'VAZIO')");
        req().exec("INSERT INTO GrupoImpressaoFiltro_OStipo (Cod_grupoOSFiltro, Tipo, Codigo) VALUES (1, 0, 1)");
        // A team has one row per member, so EQUIPE A appears twice here and must be listed once.
        req().exec("INSERT INTO equipe (cod_equipe, cod_membro, cod_membro_exec, descricao, situacao) VALUES "
                   "(3, 1, 1, 'EQUIPE A', 'A'), (3, 2, 2, 'EQUIPE A', 'A'), (4, 1, 1, 'EQUIPE B', 'C')");
    }
    // May return null, so callers check the pointer before using it.
    FrmCadGrupoPorOp *abreOp()
    {
        Registra();
        EXPECT_TRUE(executaAcao("mnuCadGrupoPorOp"));
        return area->findChild<FrmCadGrupoPorOp *>();
    }
    // Gives one text per right: type, group, subgroup, filter group and team, then name and
    // identifier. The ORDER BY follows the same five columns, so the expected lists can be written
    // in a fixed order.
    QStringList linhas(int operador)
    {
        QStringList out;
        for (const db::Row &r : req().query("SELECT cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, "
                                            "cod_equipe, Nome_operador, Identificador FROM GrupoImp_Operador WHERE "
                                            "Cod_operador = ? ORDER BY cod_requerimento, origem_os, origem_os_sub, "
                                            "cod_grupoOSBairro, cod_equipe",
                                            {operador}))
            out << QString("%1/%2/%3/%4/%5 %6 %7")
                       .arg(r.integer("cod_requerimento"))
                       .arg(r.integer("origem_os"))
                       .arg(r.integer("origem_os_sub"))
                       .arg(r.integer("cod_grupoOSBairro"))
                       .arg(r.integer("cod_equipe"))
                       .arg(r.text("Nome_operador"), r.text("Identificador"));
        return out;
    }
};

// Each selected item becomes a row of its own. The test covers the refusal without an operator,
// the save, the reload and the refusal of an empty choice.
TEST_F(GrupoPorOpJanela, AnOrdinaryOperatorsRowsAreReplacedByTheChoice)
{
    caixa::Roteiro r;
    auto *j = abreOp();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->windowTitle(), u8("Cadastro de Grupos de impressão por Operador"));
    EXPECT_EQ(j->LstTipo->count(), 2);       // the type without work orders is not offered
    EXPECT_EQ(j->LstOrigem_OS->count(), 2);  // groups 1 and 90
    EXPECT_EQ(j->LstSubOrigem_OS->count(), 1);
    EXPECT_EQ(j->LstOrigemBairro_OS->count(), 1); // a group without districts is not offered
    ASSERT_EQ(j->LstEquipe_OS->count(), 1);
    EXPECT_EQ(j->LstEquipe_OS->item(0)->text(), "003 - EQUIPE A");
    EXPECT_EQ(j->LstOrigemBairro_OS->item(0)->text(), "01 - NORTE");
    // Matches the beginning only, because blanks and the four-digit operator code follow the name.
    const int beto = j->cmbOperador->findText("BETO D'AVILA [BETO]", Qt::MatchStartsWith);
    ASSERT_GE(beto, 0);
    EXPECT_TRUE(j->cmbOperador->itemText(beto).endsWith(QString(100, ' ') + "0007"));

    // Nothing chosen: refused, nothing written.
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Nenhum operador selecionado. Verifique...!")});
    r.limpa();
    j->cmbOperador->setCurrentIndex(beto);
    j->LstTipo->item(1)->setSelected(true);
    j->LstOrigem_OS->item(0)->setSelected(true);
    j->LstSubOrigem_OS->item(0)->setSelected(true);
    j->LstOrigemBairro_OS->item(0)->setSelected(true);
    j->LstEquipe_OS->item(0)->setSelected(true);
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Dados atualizados com sucesso!")});
    // Five choices give five rows, each with one column filled and the other four at 0. The last
    // one, 2/0/0/0/0, is the type REMOTO, second in the list.
    EXPECT_EQ(linhas(7), (QStringList{"0/0/0/0/3 BETO D'AVILA BETO", "0/0/0/1/0 BETO D'AVILA BETO",
                                      "0/0/5/0/0 BETO D'AVILA BETO", "0/1/0/0/0 BETO D'AVILA BETO",
                                      "2/0/0/0/0 BETO D'AVILA BETO"}));
    EXPECT_EQ(auditoria(550),
              QStringList{u8(" | | |CADASTRO/ATUALIZAÇÃO DE DADOS DO CADASTRO DE GRUPOIMP_OPERADOR (BETO D'AVILA [BETO])")});

    // Choosing the operator again shows the rows; Ctrl+A clears, then selects all.
    j->cmbOperador->setCurrentIndex(-1);
    EXPECT_TRUE(j->LstTipo->selectedItems().isEmpty());
    j->cmbOperador->setCurrentIndex(beto);
    EXPECT_EQ(j->LstTipo->selectedItems().size(), 1);
    QTest::keyClick(j->LstTipo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(j->LstTipo->selectedItems().isEmpty());
    QTest::keyClick(j->LstTipo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(j->LstTipo->selectedItems().size(), 2);

    // Everything unselected: the rows stay.
    r.limpa();
    // ItItens bounds the lists that lista(i) returns, so this empties each of them.
    for (int i = 0; i < ItItens; ++i)
        j->lista(i)->clearSelection();
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Nenhum grupo de impressão selecionado!")});
    // An empty choice is refused instead of being taken as a wish to remove the operator's rights.
    EXPECT_EQ(linhas(7).size(), 5);
}

// Rights given and taken on another workstation after the operator was
// chosen stay as it left them: the update writes only what the clerk
// changed here.
TEST_F(GrupoPorOpJanela, AnUpdateKeepsWhatAnotherWorkstationChangedMeanwhile)
{
    // Adds one right for operator 7 in two steps: a row with five zeros, then an update that puts
    // the code into the named column. The update finds the new row by its zeros, so no other row
    // of that kind may be left over.
    auto direito = [&](db::Connection &c, const char *coluna, int codigo) {
        c.exec(QString("INSERT INTO GrupoImp_Operador (cod_requerimento, origem_os, origem_os_sub, cod_grupoOSBairro, "
                       "cod_equipe, Cod_operador, Nome_operador, Identificador) VALUES (0, 0, 0, 0, 0, 7, "
                       "'BETO D''AVILA', 'BETO')"));
        c.exec(QString("UPDATE GrupoImp_Operador SET ") + coluna + " = ? WHERE Cod_operador = 7 AND "
                   "cod_requerimento = 0 AND origem_os = 0 AND origem_os_sub = 0 AND cod_grupoOSBairro = 0 AND "
                   "cod_equipe = 0",
               {codigo});
    };
    // Stored before the window opens: type 1 and group 90, which the lists will show as selected.
    direito(req(), "cod_requerimento", 1);
    direito(req(), "origem_os", 90);
    caixa::Roteiro r;
    auto *j = abreOp();
    ASSERT_NE(j, nullptr);
    j->cmbOperador->setCurrentIndex(j->cmbOperador->findText("BETO D'AVILA [BETO]", Qt::MatchStartsWith));
    j->cmbOperador_LostFocus();
    ASSERT_EQ(j->LstTipo->selectedItems().size(), 1);
    {
        // The block ends the second workstation's session before the clerk goes on, so both of its
        // changes are stored by then.
        SegundaEstacao b(params);
        direito(b.req(), "cod_equipe", 3); // given there
        b.req().exec("DELETE FROM GrupoImp_Operador WHERE Cod_operador = 7 AND origem_os = 90"); // taken there
    }
    j->LstOrigem_OS->item(0)->setSelected(true); // group 1 given here
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Dados atualizados com sucesso!")});
    // Team 3, given elsewhere, stays; group 1 is added here. Group 90 does not come back although
    // it was still selected on this screen, because the clerk had not touched it.
    EXPECT_EQ(linhas(7), (QStringList{"0/0/0/0/3 BETO D'AVILA BETO", "0/1/0/0/0 BETO D'AVILA BETO",
                                      "1/0/0/0/0 BETO D'AVILA BETO"}));
    EXPECT_TRUE(j->LstEquipe_OS->item(0)->isSelected()); // the screen shows what is stored now
}

TEST_F(GrupoPorOpJanela, ACabOperatorSeesGroup90AloneAndItsTypes)
{
    // Overrides the 0 from SetUp and has to be in place before the window opens, as the lists are
    // filled from it.
    estado().OperadorCAB = 1;
    caixa::Roteiro r;
    auto *j = abreOp();
    ASSERT_NE(j, nullptr);
    ASSERT_EQ(j->LstOrigem_OS->count(), 1);
    EXPECT_EQ(j->LstOrigem_OS->item(0)->text(), "90 - REMOTO");
    EXPECT_TRUE(j->LstOrigem_OS->item(0)->isSelected());
    EXPECT_FALSE(j->LstOrigem_OS->isEnabled());
    // Of the seeded types just REMOTO belongs to group 90, so it is the one left.
    ASSERT_EQ(j->LstTipo->count(), 1);
    EXPECT_TRUE(j->LstTipo->item(0)->text().startsWith("REMOTO"));
    // Choosing an operator keeps group 90 chosen; the update writes it.
    j->cmbOperador->setCurrentIndex(j->cmbOperador->findText("ADMINISTRADOR", Qt::MatchStartsWith));
    // Loading the operator's rights replaces the selections, yet the fixed group has to survive it
    // because its list is disabled and the user could not select it again.
    EXPECT_TRUE(j->LstOrigem_OS->item(0)->isSelected());
    j->CmdAtualizar_Click();
    EXPECT_EQ(r.textos(), QStringList{u8("Dados atualizados com sucesso!")});
    EXPECT_EQ(linhas(1), QStringList{"0/90/0/0/0 ADMINISTRADOR DO SISTEMA ADMIN"});
}

// ---- from an empty pair ----

TEST_F(GrupoPorOpJanela, ANewUserRegistersGroupsQuestionsAndATypeOfEachFamilyThatTheReadersDecode)
{
    // Removes the fixture's types and groups, so the groups added below receive the codes 1 and 2
    // that are checked at the end.
    req().exec("DELETE FROM Tipo_Requerimento");
    req().exec("DELETE FROM GrupoImpressao_OS");
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (4, 'ANA', 'A', 'S')");
    // Set before the type window opens, since it decides whether the supervision and collector
    // sub-tabs are shown.
    ajuste(138, "SIM-TODOS");
    caixa::Roteiro r;
    Registra();
    // A question, through its register.
    ASSERT_TRUE(executaAcao("mnuVistoriaDaOS"));
    // Looked up by object name through the base class, which is all this test needs of the
    // question window.
    auto *q = area->findChild<JanelaCadastro *>("FrmCadOS_Vistoria");
    ASSERT_NE(q, nullptr);
    digita(q, "ha vazamento");
    q->cmdinserir->click();
    ASSERT_EQ(conta("SELECT COUNT(*) FROM OS_CadVistoria"), 1);

    auto *j = abre();
    r.respondeTexto("leste");
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    r.respondeTexto("centro");
    j->cmdAdicionaDescricaoGrupoOS[1]->click();
    // Drops the recorded input boxes, so the loop's check for no messages sees the type saves
    // alone.
    r.limpa();
    const QStringList familias{u8("ALTERAÇÃO CADASTRAL"), "REQUERIMENTOS DIVERSOS", u8("PEDIDO DE LIGAÇÃO"),
                               u8("OS À REVELIA")};
    for (int i = 0; i < 4; ++i) {
        digita(j, QString("TIPO %1").arg(i));
        ASSERT_TRUE(j->cmdinserir->isEnabled());
        j->cmbTipo->setCurrentText(familias[i]);
        // Leaving the family box decides which fields are enabled, so it comes before the
        // isEnabled() tests below.
        j->cmbTipo_LostFocus();
        j->CmbEmite_protocolo->setCurrentText("SIM");
        j->CmbEmite_os->setCurrentText(i == 3 ? u8("SIM - TELA DE IMPRESSÃO DA OS") : "SIM");
        j->CmbEmite_os_LostFocus();
        // The families differ in the fields they allow; a field that is disabled for this family
        // is left alone.
        if (j->CmbEmite_requerimento->isEnabled()) {
            j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO");
            j->CmbEmite_conta->setCurrentText("SIM");
        }
        if (j->CmbEmite_Orcamento->isEnabled())
            j->CmbEmite_Orcamento->setCurrentText(u8("NÃO"));
        if (j->LstAltCad_permissao->isEnabled())
            j->LstAltCad_permissao->item(0)->setSelected(true);
        selecionaSecao(j, "02");
        j->cmbDescGrupoOS->setCurrentIndex(0);
        j->cmbDescSubGrupoOS->setCurrentIndex(0);
        // The count goes in before charge-from, which would otherwise be lowered to the count of
        // 0.
        j->MskEmite_VistoriaQtde->setText("2");
        j->MskEmite_VistoriaQtde_LostFocus();
        j->MskCobraVistoria->setText("1");
        j->MskCobraVistoria_LostFocus();
        // Every pass moves the same question again, as each new type starts with its own empty
        // list.
        j->LstOS_CadVistoria->setCurrentRow(0);
        j->CmdAdicionar_Click();
        j->cmbGravaRespostaVistoria->setCurrentText("SIM");
        j->cmbSupervisionarOS->setCurrentText("SIM");
        j->cmbSupervisor->setCurrentIndex(0);
        j->Chkdadostecnicos->setChecked(true);
        j->cmdinserir->click();
        EXPECT_TRUE(r.textos().isEmpty()) << i << r.textos().join("; ").toStdString();
    }
    ASSERT_EQ(conta("SELECT COUNT(*) FROM Tipo_Requerimento"), 4);
    for (const db::Row &t : req().query("SELECT * FROM Tipo_Requerimento ORDER BY Cod_requerimento")) {
        const QString n = t.text("Descricao");
        EXPECT_EQ(tiporeq::leTipoOS(t.text("Tipo_OS")).secoes, QStringList{"02"}) << n.toStdString();
        const tiporeq::Vistoria v = tiporeq::leVistoria(t.text("emite_vistoria"));
        EXPECT_EQ(v.quantidade, 2);
        EXPECT_TRUE(tiporeq::vistoriaCobrada(v, 1));
        // No name was typed for the first person responsible, so the default text is stored.
        EXPECT_EQ(tiporeq::leResponsaveis(t.text("responsavelExec")).value(0).trimmed(), u8("Resp. pela execução"));
        EXPECT_EQ(t.integer("origem_os"), 1);
        EXPECT_EQ(t.integer("origem_os_sub"), 2);
        EXPECT_EQ(t.text("supervisionar"), "S");
        EXPECT_EQ(t.integer("cod_supervisor_os"), 4);
        EXPECT_TRUE(tiporeq::leValidaColetor(t.text("validacampos_coletor")).dadosTecnicos);
        EXPECT_EQ(t.text("Resposta_Vistoria"), "S");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OS_CadVistoriaReq WHERE cod_requerimento = ?", {t.integer("Cod_requerimento")}),
                  1);
    }
    // The per-operator register offers what was registered.
    auto *op = abreOp();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->LstTipo->count(), 4);
    ASSERT_EQ(op->LstOrigem_OS->count(), 1);
    EXPECT_EQ(op->LstOrigem_OS->item(0)->text(), "01 - LESTE");
    // The subgroup reaches this window through the three types that are not connection requests.
    EXPECT_EQ(op->LstSubOrigem_OS->count(), 1); // connection types are left out, the other three share it
}

// The held type takes a renamed group through its hold: one that lapsed
// while the workstation stood still, the type saved elsewhere meanwhile,
// is not written over (refused naming the field, the type reloaded).
TEST_F(TipoOSJanela, ARenamedGroupIsNotWrittenIntoAHeldTypeThatLapsedAndWasSavedElsewhere)
{
    grupo(1, "LESTE");
    grupo(3, "OESTE");
    tipo(1, "TIPO", 2);
    // Declared before the window opens, so it is in force when the type is held, and it stays so
    // until the test ends.
    ReservasCurtas curtas;
    caixa::Roteiro r;
    auto *j = abre();
    j->ChkExibirCanceladas_Click();
    escolhe(j, "TIPO");
    ASSERT_TRUE(j->cmdalterar->isEnabled());
    {
        SegundaEstacao b(params);
        // Lets the window's hold on type 1 lapse and then stores group 3 from the other
        // workstation.
        lapsaEOutraGrava(b, b.req(), "Tipo_Requerimento", "Cod_requerimento = 1",
                         "UPDATE Tipo_Requerimento SET origem_os = 3 WHERE Cod_requerimento = 1");
    }
    // Renaming group 1 would put 1 into the type, so it can be told apart from the 3 stored
    // meanwhile.
    j->cmbDescGrupoOS->setCurrentIndex(j->cmbDescGrupoOS->findData(1));
    r.limpa();
    r.responde(caixa::Yes).respondeTexto("zona leste");
    j->cmdAdicionaDescricaoGrupoOS[0]->click();
    // The refusal names the field in which the stored type differs from the one the window loaded.
    EXPECT_TRUE(recusouCampo(r, "origem_os"));
    EXPECT_EQ(col("origem_os", 1).toInt(), 3);
}
