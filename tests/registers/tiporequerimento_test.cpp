/*
 * Drives the request type register through its real window and checks what reaches the databases.
 * Each test puts rows and settings in place, opens the window by its menu action, fills boxes,
 * clicks buttons, then compares stored columns, audit lines and recorded message boxes. Values set
 * from code don't move the focus, so tests call the LostFocus and Click handlers by hand where a
 * family or form rule must run. Settings that shape the window are written before it opens. The
 * recorder of message boxes must exist before the step whose boxes it is to answer or record.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/tiporequerimento.h"
#include "common/estado/estado.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/registra.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTest>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

// Shared fixture. It adds to the base the ways these tests seed types, notices and settings, and
// read back one column or one count. The audit codes used throughout are 297 for an insert, 298
// for a change, 299 for a deletion and 300 for a printout.
class TipoRequerimentoJanela : public CadastroTeste {
protected:
    using F = FrmCadTipoRequerimento;

    void SetUp() override
    {
        // The base set-up runs first, so nothing it does to the shared state can undo the flag set
        // next.
        CadastroTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows on the test databases
    }
    F *abre()
    {
        // The windows must be registered before the menu action can find one by name. The form is
        // then looked up among the children of the work area. The checks are EXPECT because
        // gtest's ASSERT macros return without a value and don't compile in a function that
        // returns a pointer.
        Registra();
        EXPECT_TRUE(executaAcao("mnutipodeRequerimento"));
        auto *j = area->findChild<F *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    void ajuste(const QString &tela, int indice, const QString &valor)
    {
        // The first argument true means write; contrato() passes false to the same function to
        // read. Tests call this before abre(), since the visible tabs and the list of media depend
        // on the settings.
        LeGrava_ControleTelas(true, estado().Sistema_Contas, tela, indice, valor);
    }
    // The boxes every family needs, then Inserir.
    static void preencheEInsere(F *j, const QString &familia)
    {
        // The family comes first: its LostFocus handler switches boxes on and off, and the
        // isEnabled tests below read that result. Filled in another order, boxes could be set and
        // then emptied or forced by the family rule.
        j->cmbTipo->setCurrentText(familia);
        j->cmbTipo_LostFocus();
        j->CmbEmite_protocolo->setCurrentText("SIM");
        // Family 3 takes the printing-screen choice, which is stored as 'O'; the other families
        // use plain "SIM".
        j->CmbEmite_os->setCurrentText(familia == u8("OS À REVELIA") ? u8("SIM - TELA DE IMPRESSÃO DA OS") : "SIM");
        // For "OS À REVELIA" both boxes are disabled and already hold their forced value, so they
        // are left alone and saved as 'N'.
        if (j->CmbEmite_requerimento->isEnabled()) {
            j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO");
            j->CmbEmite_conta->setCurrentText("SIM");
        }
        if (j->CmbEmite_Orcamento->isEnabled())
            j->CmbEmite_Orcamento->setCurrentText(u8("NÃO"));
        // A type that changes registration data needs at least one permitted item or the save is
        // refused. The first item is stored as "01".
        if (j->LstAltCad_permissao->isEnabled())
            j->LstAltCad_permissao->item(0)->setSelected(true);
        j->cmdinserir->click();
    }
    QString coluna(const QString &col, const QString &descricao)
    {
        // A column name can't be a bound parameter, so it is joined into the SQL; pass literals
        // here. The description is bound. With no matching row the result falls back to an empty
        // text, which toInt() turns into 0, so a test expecting 0 doesn't prove that the row
        // exists.
        return req()
            .scalar("SELECT " + col + " FROM Tipo_Requerimento WHERE Descricao = ?", {descricao}, QString())
            .toString();
    }
    // Despite the counting, it returns the first column of any query as a number; one test uses it
    // to read a category code.
    qint64 contaReq(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b, 0).toLongLong(); }
    // A stored type with the boxes a save needs.
    void tipo(int cod, const QString &descricao, int familia, const QString &extra = {}, const db::Binds &b = {})
    {
        // The text in extra must begin with a comma and name as many columns as b has values,
        // because one ", ?" is added per value. For example ", supervisionar" with {"S"} adds one
        // column and one placeholder, bound after code, description and family.
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, tipo, situacao, emite_protocolo, "
                   "emite_os, emite_requerimento, emite_Conta, emite_orcamento, Informa_Contas_e_Consumo, "
                   "mensagem_req, AltCad_Permissao, responsavelExec, Tipo_OS" +
                       extra + ") VALUES (?, ?, ?, 'A', 'S', 'S', 'S', 'S', 'N', 'A', 'TERMO', '01', 'RESP', '00'" +
                       QString(", ?").repeated(b.size()) + ")",
                   db::Binds{cod, descricao, familia} + b);
    }
    void mensagem(int cod, int tipo, int aplicacao, const QString &texto)
    {
        // Tipo 0 is SMS and 1 is e-mail. Among the events, Aplicacao 4 shows in the grid as "OS
        // EMITIDA" and 2 is "REQUERIMENTO PAGO".
        req().exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES (?, ?, "
                   "?, ?)",
                   {cod, tipo, aplicacao, texto});
    }
    // The contract text is not a column of the type: it is kept as a setting indexed by the type's
    // code. Deleting a type or rolling back a save therefore has to deal with it separately.
    QString contrato(int cod) { return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CadRequerimento", cod); }
};

// Covers the whole first use: empty tables, one new type per family, the defaults that a save
// writes for untouched boxes, and a reload that must not look like a change.
TEST_F(TipoRequerimentoJanela, ANewUserCreatesATypeOfEachFamilyFromAnEmptyPair)
{
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->windowTitle(), u8(" Cadastro dos tipos de requerimento"));
    // QTabWidget counts hidden tabs too, so this holds although the next two checks find tabs that
    // aren't visible.
    EXPECT_EQ(j->Tabela->count(), 10);
    EXPECT_FALSE(j->Tabela->isTabVisible(F::Contrato));
    EXPECT_FALSE(j->Tabela->isTabVisible(F::Mens)); // no medium in use
    EXPECT_EQ(j->cmbTipo->itemText(0), u8("ALTERAÇÃO CADASTRAL"));
    EXPECT_EQ(j->CmbCod_ServicoCC->count(), 0); // no integration

    const QStringList familias{u8("ALTERAÇÃO CADASTRAL"), "REQUERIMENTOS DIVERSOS", u8("PEDIDO DE LIGAÇÃO"),
                               u8("OS À REVELIA")};
    const QStringList nomes{"ALTERA NOME", "DIVERSOS", "LIGACAO NOVA", "REVELIA"};
    for (int i = 0; i < 4; ++i) {
        // The name is typed in lower case on purpose; the rows are later looked up in upper case,
        // so the window must convert it.
        digita(j, nomes[i].toLower());
        ASSERT_TRUE(j->cmdinserir->isEnabled()) << i;
        // Qt text boxes give line breaks back as a single "\n", so the CRLF pairs of the default
        // term are reduced before comparing.
        EXPECT_EQ(j->TxtMensagem_Req->toPlainText(), QString(tiporeq::termoPadrao()).replace("\r\n", "\n"));
        EXPECT_EQ(j->CmbInforma_Contas_e_Consumo->currentText(), u8("SIM (AUTOMÁTICO)"));
        preencheEInsere(j, familias[i]);
        EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
        EXPECT_EQ(j->Tabela->currentIndex(), F::Emissao);
    }
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Tipo_Requerimento"), 4);
    for (int i = 0; i < 4; ++i) {
        const QString n = nomes[i];
        EXPECT_EQ(coluna("Cod_requerimento", n).toInt(), i + 1);
        // The stored family number is not the position in this list: "REQUERIMENTOS DIVERSOS" is 2
        // and "PEDIDO DE LIGAÇÃO" is 1, hence 0, 2, 1, 3.
        EXPECT_EQ(coluna("tipo", n).toInt(), QList<int>({0, 2, 1, 3})[i]);
        EXPECT_EQ(coluna("Tipo_OS", n), "00");
        EXPECT_EQ(coluna("TempoExecucao", n), "D000");
        EXPECT_EQ(coluna("cabec_os", n), u8("Ordem de serviço"));
        EXPECT_EQ(coluna("responsavelExec", n).trimmed(), u8("Resp. pela execução"));
        EXPECT_EQ(coluna("validacampos_coletor", n), "NNNNN");
        EXPECT_EQ(coluna("emite_vistoria", n), "00N00");
        EXPECT_EQ(coluna("cod_servicoCC", n).toInt(), 0);
        EXPECT_EQ(coluna("situacao", n), "A");
        // An empty text is stored as one space, not as an empty string. The same goes for the
        // permission list of "DIVERSOS" below.
        EXPECT_EQ(coluna("Link_DescrReq", n), " ");
    }
    EXPECT_EQ(coluna("AltCad_Permissao", "ALTERA NOME"), "01");
    EXPECT_EQ(coluna("AltCad_Permissao", "DIVERSOS"), " ");
    EXPECT_EQ(coluna("PermiteTrocaHD", "LIGACAO NOVA"), "S");
    // The general term was filled in when the name was typed, and choosing the family later
    // replaces only an empty term. That is why a connection request keeps the general one here.
    EXPECT_EQ(coluna("mensagem_req", "LIGACAO NOVA"), tiporeq::termoPadrao());
    EXPECT_EQ(coluna("emite_requerimento", "REVELIA"), "N");
    EXPECT_EQ(coluna("emite_Conta", "REVELIA"), "N");
    EXPECT_EQ(coluna("emite_os", "REVELIA"), "O");
    EXPECT_EQ(coluna("corte_relig", "ALTERA NOME"), "N");
    // An audit line reads column|old|new|code - name. An insert names no column, so the first
    // three parts are blank.
    EXPECT_EQ(auditoria(297), (QStringList{" | | |001 - ALTERA NOME", " | | |002 - DIVERSOS", " | | |003 - LIGACAO NOVA",
                                           " | | |004 - REVELIA"}));
    EXPECT_GE(j->Cmbdescricao->findText("REVELIA"), 0);

    // Shown again, the type reads as saved; an unchanged save writes no audit row.
    escolhe(j, "LIGACAO NOVA");
    EXPECT_EQ(j->lblCod_Requerimento->text(), "003");
    EXPECT_EQ(j->cmbTipo->currentText(), u8("PEDIDO DE LIGAÇÃO"));
    EXPECT_FALSE(j->cmbPermiteTrocaHD->isEnabled());
    // Saving straight after loading proves that each box converts back to exactly the stored
    // value; any mismatch would show up as a changed column in the audit.
    j->cmdalterar->click();
    EXPECT_TRUE(auditoria(298).isEmpty()) << auditoria(298).join("; ").toStdString();
}

TEST_F(TipoRequerimentoJanela, AChangeAuditsEachChangedColumnByNameAndKeepsTheWorkOrderColumns)
{
    // Integration is switched on here, which fills the service list; in the first test, without
    // this row, the list stays empty.
    contas().exec("INSERT INTO Controle (cod_controle, nivel_integ_sist) VALUES (1, '1')");
    contas().exec("INSERT INTO servico (cod_servico, nome_servico) VALUES (10, 'LIGACAO'), (11, 'OUTRO')");
    estado().ParamControle010 = 11;
    // The three extra columns are not touched in the window. They must survive the save, which
    // shows that an update does not reset the work order data.
    tipo(7, "RELIGA", 2, ", cabec_os, supervisionar, cod_supervisor_os", {"CAB", "S", 3});
    // The type is supervised, and a supervised type without a supervisor is refused. This member
    // gives code 3 a valid supervisor so that the save goes through.
    req().exec("INSERT INTO equipe_membro (cod_membro, nome, situacao, supervisor_os) VALUES (3, 'SUP', 'A', 'S')");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->CmbCod_ServicoCC->count(), 1); // CONTROLE 10 left out
    escolhe(j, "RELIGA");
    j->CmbCorte_Relig->setCurrentText(u8("RELIGAÇÃO"));
    j->CmbCod_ServicoCC->setCurrentIndex(0);
    // Time is stored as the unit's letter and three digits: "HORA" with 5 becomes "H005". The
    // untouched default in the first test was "D000".
    j->CmbTempoExecucao->setCurrentText("HORA");
    j->MskTempoExecucao->setText("5");
    j->ChkDocCPF->setChecked(true);
    j->cmdalterar->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(coluna("corte_relig", "RELIGA"), "R");
    EXPECT_EQ(coluna("TempoExecucao", "RELIGA"), "H005");
    EXPECT_EQ(coluna("cabec_os", "RELIGA"), "CAB");
    EXPECT_EQ(coluna("cod_supervisor_os", "RELIGA").toInt(), 3);
    const QStringList a = auditoria(298);
    // The old value is empty because tipo() left these columns unset. The test uses contains, not
    // equality, so other columns may add lines of their own without breaking it.
    EXPECT_TRUE(a.contains("corte_relig||R|007 - RELIGA")) << a.join("; ").toStdString();
    EXPECT_TRUE(a.contains("TempoExecucao||H005|007 - RELIGA")) << a.join("; ").toStdString();
    EXPECT_TRUE(a.contains("cod_servicoCC||10|007 - RELIGA")) << a.join("; ").toStdString();
    // The required documents are one text of six letters. Ticking CPF alone sets the second:
    // "NSNNNN".
    EXPECT_TRUE(a.contains("UsoObrigDocRequerido||NSNNNN|007 - RELIGA")) << a.join("; ").toStdString();
}

TEST_F(TipoRequerimentoJanela, FamilyRulesApplyWhenTheBoxesAreLeft)
{
    tipo(1, "FOLHA", 2);
    // 'P' is the single-sheet connection form, which family 2 may not use. Writing it straight
    // into the table gets round the window's own rule and gives a stored row that breaks it.
    req().exec("UPDATE Tipo_Requerimento SET emite_requerimento = 'P' WHERE Cod_requerimento = 1");
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "FOLHA");
    // Shown unchanged; refused only on leaving a box.
    EXPECT_EQ(j->CmbEmite_requerimento->currentText(), u8("SIM-S/CANHOTO-PED LIG FOLHA ÚNICA"));
    EXPECT_TRUE(r.textos().isEmpty());
    j->CmbEmite_requerimento_LostFocus();
    EXPECT_EQ(r.textos(), QStringList{u8("Este tipo de requerimento, só poderá ser utilizado com o Pedido de Ligação. "
                                         "Verifique...!")});
    EXPECT_EQ(j->CmbEmite_requerimento->currentIndex(), -1);

    // Family 1: budget on, meter change forced, contract tab with form 'A'.
    r.limpa();
    // Setting the text alone runs no family rule; the handler on the next line does, and the
    // checks after it depend on that call.
    j->cmbTipo->setCurrentText(u8("PEDIDO DE LIGAÇÃO"));
    j->cmbTipo_LostFocus();
    EXPECT_TRUE(j->CmbEmite_Orcamento->isEnabled());
    EXPECT_FALSE(j->CmbCorte_Relig->isEnabled());
    EXPECT_EQ(j->CmbCorte_Relig->currentText(), u8("NÃO"));
    EXPECT_EQ(j->cmbPermiteTrocaHD->currentText(), "SIM");
    EXPECT_FALSE(j->LstAltCad_permissao->isEnabled());
    j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO-PED LIG FOLHA ADICIONAL");
    // The additional-sheet form brings up the contract tab and the single-sheet form hides it
    // again, so the tab follows the form and not just the family.
    j->CmbEmite_requerimento_Click();
    EXPECT_TRUE(j->Tabela->isTabVisible(F::Contrato));
    j->CmbEmite_requerimento->setCurrentText(u8("SIM-C/CANHOTO-PED LIG FOLHA ÚNICA"));
    j->CmbEmite_requerimento_LostFocus();
    EXPECT_FALSE(j->Tabela->isTabVisible(F::Contrato));
    EXPECT_TRUE(r.textos().isEmpty());

    // From 1 to 2 with a single-sheet form: the form is lost with a message.
    j->cmbTipo->setCurrentText("REQUERIMENTOS DIVERSOS");
    j->cmbTipo_LostFocus();
    // The single-sheet form chosen above is valid in family 1 but not in family 2, so the change
    // of family costs one message and clears the box.
    EXPECT_EQ(r.textos().size(), 1);
    EXPECT_EQ(j->CmbEmite_requerimento->currentIndex(), -1);
    EXPECT_FALSE(j->CmbEmite_Orcamento->isEnabled());
    EXPECT_EQ(j->CmbEmite_Orcamento->currentText(), u8("NÃO"));
    EXPECT_TRUE(j->CmbCorte_Relig->isEnabled());
    EXPECT_TRUE(j->ChkEmail->isEnabled());

    // Family 3: no form, slip or budget; work orders from the printing screen stay.
    j->CmbEmite_os->setCurrentText(u8("SIM - TELA DE IMPRESSÃO DA OS"));
    j->cmbTipo->setCurrentText(u8("OS À REVELIA"));
    j->cmbTipo_LostFocus();
    EXPECT_FALSE(j->CmbEmite_conta->isEnabled());
    EXPECT_EQ(j->CmbEmite_conta->currentText(), u8("NÃO"));
    EXPECT_FALSE(j->ChkTel->isEnabled());
    EXPECT_EQ(j->CmbEmite_os->currentText(), u8("SIM - TELA DE IMPRESSÃO DA OS"));
    // Family 0: printing-screen work orders become "SIM"; change items open.
    j->cmbTipo->setCurrentText(u8("ALTERAÇÃO CADASTRAL"));
    j->cmbTipo_LostFocus();
    EXPECT_EQ(j->CmbEmite_os->currentText(), "SIM");
    EXPECT_TRUE(j->LstAltCad_permissao->isEnabled());

    // An empty term gets the family's.
    j->TxtMensagem_Req->clear();
    j->cmbTipo->setCurrentText(u8("PEDIDO DE LIGAÇÃO"));
    j->cmbTipo_LostFocus();
    EXPECT_EQ(j->TxtMensagem_Req->toPlainText(), tiporeq::termoPedidoLigacao());
}

// One row of the table below: which stored type to load, how to spoil it, and the message, icon
// and tab expected. A null mensagem stands for the text kept in semPergunta.
struct CasoVerificacao {
    const char *nome;
    std::function<void(FrmCadTipoRequerimento *)> prepara;
    const char *mensagem;
    int icone;
    int aba;
};

TEST_F(TipoRequerimentoJanela, EachCheckStopsTheSaveOnItsTab)
{
    tipo(1, "BASE", 0);
    // These three types are already incomplete in the table, so their cases prepare nothing; the
    // plain save is enough to trigger the check.
    tipo(2, "SUPERVISIONADO", 2, ", supervisionar", {"S"});
    tipo(3, "COM RESPOSTA", 2, ", Resposta_Vistoria_ObsReq", {"S"});
    tipo(4, "SEM RESPONSAVEL", 2);
    req().exec("UPDATE Tipo_Requerimento SET responsavelExec = ' ' WHERE Cod_requerimento = 4");
    const QString semPergunta =
        u8("É necessário informar uma pergunta para usar opção de gravar resposta de vistoria na observação!");
    using J = FrmCadTipoRequerimento;
    const CasoVerificacao casos[] = {
        {"BASE", [](J *j) { j->LstAltCad_permissao->clearSelection(); },
         "Atenção...! É necessário informar alguma 'Alteração Cadastral' permitida...!", caixa::Critico, J::Config1},
        {"BASE", [](J *j) { j->TxtMensagem_Req->clear(); },
         "Atenção...! É necessário preencher o 'Termo do Requerimento'...!", caixa::Critico, J::Config1},
        {"BASE", [](J *j) { j->CmbEmite_protocolo->setCurrentIndex(-1); },
         "É necessário informar se emite protocolo ou não...!", caixa::Critico, J::Emissao},
        {"BASE", [](J *j) { j->CmbEmite_os->setCurrentIndex(-1); }, "É necessário informar se emite OS ou não...!",
         caixa::Critico, J::Emissao},
        {"BASE", [](J *j) { j->CmbInforma_Contas_e_Consumo->setCurrentIndex(-1); },
         "É necessário informar se informa ao ruvado v eroriza ou não...!", caixa::Critico, J::Config2},
        {"BASE", [](J *j) { j->CmbEmite_requerimento->setCurrentIndex(-1); },
         "É necessário informar se emite requerimento ou não...!", caixa::Critico, J::Emissao},
        {"BASE", [](J *j) { j->CmbEmite_conta->setCurrentIndex(-1); },
         "É necessário informar se emite conta ou não...!", caixa::Critico, J::Emissao},
        {"BASE",
         [](J *j) {
             // The budget box is enabled for family 1, while "BASE" is family 0. The case has to
             // change family first, or the box would not be open for checking.
             j->cmbTipo->setCurrentText(u8("PEDIDO DE LIGAÇÃO"));
             j->cmbTipo_LostFocus();
             j->CmbEmite_Orcamento->setCurrentIndex(-1);
         },
         "É necessário informar se emite orçamento ou não...!", caixa::Critico, J::Emissao},
        {"BASE", [](J *j) { j->cmbTipo->setCurrentIndex(-1); }, "É necessário informar o tipo de requerimento...!",
         caixa::Critico, J::Emissao},
        {"SUPERVISIONADO", [](J *) {}, "É necessário informar o supervisor da O.S!", caixa::Critico, J::OS3},
        {"COM RESPOSTA", [](J *) {}, nullptr, caixa::Informacao, J::OS3},
        {"SEM RESPONSAVEL", [](J *) {}, "Atenção...! É necessário o responsável pela execução da Ordem de serviço...!",
         caixa::Critico, J::OS1},
    };
    auto *j = abre();
    for (const CasoVerificacao &c : casos) {
        // A new recorder per case starts the count at zero, and choosing the type again reloads
        // its stored row, so the changes of the case before are gone. Nothing was saved, so "BASE"
        // can serve many times.
        caixa::Roteiro r;
        escolhe(j, c.nome);
        c.prepara(j);
        // No case expects the Link tab. Starting from it means that the tab found at the end was
        // selected by the failed check.
        j->Tabela->setCurrentIndex(F::Link);
        j->cmdalterar->click();
        const QString esperado = c.mensagem ? u8(c.mensagem) : semPergunta;
        // ASSERT, since ultima() needs at least one recorded box.
        ASSERT_GE(r.quantas(), 1) << esperado.toStdString();
        EXPECT_EQ(r.ultima().texto, esperado);
        EXPECT_EQ(r.ultima().estilo, c.icone) << esperado.toStdString();
        EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
        EXPECT_EQ(j->Tabela->currentIndex(), c.aba) << esperado.toStdString();
        // A refused save must write nothing, and an empty change audit is the sign of it.
        EXPECT_TRUE(auditoria(298).isEmpty()) << esperado.toStdString();
    }
}

// Unlike the checks above, these don't stop the save: the offending section is taken out, a
// message is shown, and the rest is stored.
TEST_F(TipoRequerimentoJanela, SectionChecksDropTheSectionAndSaveOn)
{
    tipo(1, "AFERICAO", 0);
    tipo(2, "REVISAO", 2);
    // Tipo_OS is a run of two-digit codes: this one is 09, 06, 10, 01, 05. In family 0 the 09 goes
    // with the first message, 10 goes with the second because 06 is already there, and 01 goes
    // silently. What stays, in order, is "0605".
    req().exec("UPDATE Tipo_Requerimento SET Tipo_OS = '0906100105' WHERE Cod_requerimento = 1");
    // The codes are 06, 09 and 10. Family 2 may keep 09, so only 10 is dropped and "0609" is
    // stored.
    req().exec("UPDATE Tipo_Requerimento SET Tipo_OS = '060910' WHERE Cod_requerimento = 2");
    auto *j = abre();
    {
        caixa::Roteiro r;
        escolhe(j, "REVISAO");
        j->cmdalterar->click();
        EXPECT_EQ(r.textos(), QStringList{u8("Atenção..! Não é permitido dois tipos de aferição de hidrômetro...!")});
        EXPECT_EQ(coluna("Tipo_OS", "REVISAO"), "0609");
        EXPECT_TRUE(auditoria(298).contains("Tipo_OS|060910|0609|002 - REVISAO"));
    }
    {
        caixa::Roteiro r;
        escolhe(j, "AFERICAO");
        j->cmdalterar->click();
        EXPECT_EQ(r.textos(),
                  (QStringList{u8("Atenção..! O tipo de OS para revisão de conta só é permitido para 'Requerimentos "
                                  "Diversos'...!"),
                               u8("Atenção..! Não é permitido dois tipos de aferição de hidrômetro...!")}));
        // 01 only with a material chosen: the type has none.
        EXPECT_EQ(coluna("Tipo_OS", "AFERICAO"), "0605");
    }
}

TEST_F(TipoRequerimentoJanela, VistoriaNamesAreShortenedAndQuotesRefused)
{
    caixa::Roteiro r;
    auto *j = abre();
    // The word "vistoria" is shortened to "VIST." on insert and also on renaming below, so lookups
    // must use the short form.
    digita(j, u8("vistoria de ligação"));
    preencheEInsere(j, "REQUERIMENTOS DIVERSOS");
    EXPECT_EQ(coluna("Cod_requerimento", u8("VIST. DE LIGAÇÃO")).toInt(), 1);
    EXPECT_GE(j->Cmbdescricao->findText(u8("VIST. DE LIGAÇÃO")), 0);

    escolhe(j, u8("VIST. DE LIGAÇÃO"));
    // The answer is queued before the click, because the prompt opens inside the click and reads
    // it at once.
    r.respondeTexto("vistoria de ramal");
    j->cmdAlt_descricao->click();
    EXPECT_EQ(r.ultima().texto, "Digite a nova descrição do Requerimento :");
    EXPECT_EQ(coluna("Cod_requerimento", "VIST. DE RAMAL").toInt(), 1);
    // The last part of the line carries the name the type had before the change, not the new one.
    EXPECT_TRUE(auditoria(298).contains(u8("Descricao|VIST. DE LIGAÇÃO|VIST. DE RAMAL|001 - VIST. DE LIGAÇÃO")))
        << auditoria(298).join("; ").toStdString();

    // Typed into the key box, a quote is taken back.
    j->focaNome();
    // Real key events are sent so that the box's own handling of typed text runs; the focus is put
    // there first.
    QTest::keyClicks(j->Cmbdescricao->lineEdit(), "AB'C\"D");
    EXPECT_EQ(j->Cmbdescricao->currentText(), "ABCD");

    // A quote is refused; nothing changes.
    escolhe(j, "VIST. DE RAMAL");
    r.respondeTexto("RAMAL D'AGUA");
    // The beep counter runs on over the whole test, so the value before the click is kept for
    // comparison.
    const int beeps = r.beeps();
    j->cmdAlt_descricao->click();
    EXPECT_GT(r.beeps(), beeps);
    EXPECT_EQ(coluna("Cod_requerimento", "VIST. DE RAMAL").toInt(), 1);

    // A name another type has is refused.
    tipo(2, "OUTRO", 2);
    escolhe(j, "VIST. DE RAMAL");
    // Typed in lower case, it must still collide with the stored "OUTRO".
    r.respondeTexto("outro");
    j->cmdAlt_descricao->click();
    EXPECT_EQ(r.ultima().texto, u8("Tipo de requerimento já cadastrado. Verifique...!"));
    // A renamed row would no longer be found under this name, and coluna() would return an empty
    // text.
    EXPECT_EQ(coluna("Descricao", "VIST. DE RAMAL"), "VIST. DE RAMAL");
}

TEST_F(TipoRequerimentoJanela, ATypeInUseStaysAndAFreeOneGoesWithItsSideRows)
{
    tipo(1, "USADO", 2);
    tipo(2, "LIVRE", 2);
    // One request of type 1 is what makes "USADO" undeletable; "LIVRE" has the same side data but
    // no request.
    req().exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, tipo_requerimento) "
               "VALUES (1, '202601', 1)");
    for (int cod : {1, 2}) {
        mensagem(cod, 0, 4, "OI");
        req().exec("INSERT INTO TIPO_REQUERIMENTO_MATERIAL_OS (cod_requerimento, cod_servico_e_outros) VALUES (?, 5)",
                   {cod});
        req().exec("INSERT INTO OS_CadVistoriaReq (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (?, 1, 1)",
                   {cod});
        req().exec("INSERT INTO CategoriaServico_TipoRequerimento (Cod_categoria, Cod_requerimento) VALUES (9, ?)",
                   {cod});
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CadRequerimento", cod, "CONTRATO");
    }
    // Counts what hangs on a type: one row in each of four tables plus the contract setting, so 5
    // when complete and 0 when all is gone.
    auto lados = [this](int cod) {
        qint64 n = 0;
        for (const char *t : {"TIPO_REQUERIMENTOSMSEMAIL", "TIPO_REQUERIMENTO_MATERIAL_OS", "OS_CadVistoriaReq",
                              "CategoriaServico_TipoRequerimento"})
            n += contaReq(QString("SELECT COUNT(*) FROM ") + t + " WHERE cod_requerimento = ?", {cod});
        return n + (contrato(cod).isEmpty() ? 0 : 1);
    };
    caixa::Roteiro r;
    auto *j = abre();
    escolhe(j, "USADO");
    j->cmdexcluir->click();
    EXPECT_EQ(r.textos(), QStringList{u8("Atenção...! Este tipo de requerimento não pode ser excluído, pois está sendo "
                                         "utilizado. Verifique...!")});
    EXPECT_EQ(r.ultima().titulo, "Controle de Dados");
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Tipo_Requerimento WHERE Cod_requerimento = 1"), 1);
    EXPECT_EQ(lados(1), 5);
    // The refused type stays shown.
    EXPECT_EQ(j->lblCod_Requerimento->text(), "001");
    EXPECT_TRUE(j->cmdalterar->isEnabled());

    r.limpa();
    escolhe(j, "LIVRE");
    j->cmdexcluir->click();
    EXPECT_TRUE(r.textos().isEmpty()); // no question is asked
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Tipo_Requerimento WHERE Cod_requerimento = 2"), 0);
    EXPECT_EQ(lados(2), 0);
    // The deletion must be limited to its own code; the side data of type 1 is counted again to
    // show that.
    EXPECT_EQ(lados(1), 5);
    EXPECT_EQ(auditoria(299), QStringList{" | | |002 - LIVRE"});
    EXPECT_EQ(j->Cmbdescricao->findText("LIVRE"), -1);
}

TEST_F(TipoRequerimentoJanela, CodesSkipTheReservedOnesAndCancelledTypesAreFoundByName)
{
    tipo(995, "ALTO", 2);
    tipo(997, "REMOTO", 2);
    // A cancelled type keeps its row and its code. It is left out of the list until the check box
    // is clicked, yet typing its name still finds it.
    req().exec("UPDATE Tipo_Requerimento SET situacao = 'C' WHERE Cod_requerimento = 997");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->Cmbdescricao->findText("REMOTO"), -1);
    digita(j, "remoto");
    EXPECT_EQ(j->lblCod_Requerimento->text(), "997");
    j->ChkExibirCanceladas->click();
    EXPECT_GE(j->Cmbdescricao->findText("REMOTO"), 0);

    digita(j, "NOVO A");
    preencheEInsere(j, "REQUERIMENTOS DIVERSOS");
    digita(j, "NOVO B");
    preencheEInsere(j, "REQUERIMENTOS DIVERSOS");
    // Code 996 is free, but the new types get 998 and 999: the gap is not filled, and the
    // cancelled 997 still counts as taken.
    EXPECT_EQ(coluna("Cod_requerimento", "NOVO A").toInt(), 998);
    EXPECT_EQ(coluna("Cod_requerimento", "NOVO B").toInt(), 999);
}

// The request windows carry a type in three digits: past 999 a type 1001
// was saved as type 1. The register draws no code past 999, and says so.
TEST_F(TipoRequerimentoJanela, NoCodePast999IsDrawnAndTheRefusalSaysSo)
{
    // A single row at 999 is enough to block new types, though all lower codes are free here.
    tipo(999, "ULTIMO", 2);
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "NOVO C");
    preencheEInsere(j, "REQUERIMENTOS DIVERSOS");
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Tipo_Requerimento WHERE Descricao = 'NOVO C' OR Cod_requerimento > 999"), 0);
    EXPECT_TRUE(r.textos().contains(
        u8("Limite de 999 tipos de requerimento atingido: não é possível cadastrar um novo tipo. Verifique...!")))
        << r.textos().join("|").toStdString();
}

TEST_F(TipoRequerimentoJanela, ContractTextAndCategoriesAreSavedWithTheType)
{
    req().exec("INSERT INTO CategoriaServico_Agencia (Cod_categoria, Descricao) VALUES (5, 'agua'), (6, 'esgoto')");
    caixa::Roteiro r;
    auto *j = abre();
    ASSERT_EQ(j->lstCategoriasAgenciaReguladora->count(), 2);
    // The item shows the name in upper case, then 100 spaces, then the code in three digits. The
    // padding keeps the code away from the name while leaving it in the text.
    EXPECT_EQ(j->lstCategoriasAgenciaReguladora->item(0)->text(), "AGUA" + QString(100, ' ') + "005");
    digita(j, "LIGA");
    j->cmbTipo->setCurrentText(u8("PEDIDO DE LIGAÇÃO"));
    j->cmbTipo_LostFocus();
    j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO-PED LIG FOLHA ADICIONAL");
    j->CmbEmite_requerimento_Click();
    j->rtb1->setPlainText("CLAUSULA 1");
    j->lstCategoriasAgenciaReguladora->item(1)->setSelected(true);
    // The boxes are filled one by one because preencheEInsere() would choose a form without
    // contract and answer "NÃO" to the budget.
    j->CmbEmite_protocolo->setCurrentText("SIM");
    j->CmbEmite_os->setCurrentText("SIM");
    j->CmbEmite_conta->setCurrentText("SIM");
    j->CmbEmite_Orcamento->setCurrentText("SIM");
    j->cmdinserir->click();
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join("; ").toStdString();
    EXPECT_EQ(contrato(1), "CLAUSULA 1");
    // The second item was selected, and that is category 6.
    EXPECT_EQ(contaReq("SELECT Cod_categoria FROM CategoriaServico_TipoRequerimento WHERE Cod_requerimento = 1"), 6);
    EXPECT_EQ(coluna("emite_orcamento", "LIGA"), "S");

    escolhe(j, "LIGA");
    EXPECT_EQ(j->rtb1->toPlainText(), "CLAUSULA 1");
    EXPECT_TRUE(j->Tabela->isTabVisible(F::Contrato));
    EXPECT_TRUE(j->lstCategoriasAgenciaReguladora->item(1)->isSelected());
    // Another family empties the stored contract text.
    j->cmbTipo->setCurrentText("REQUERIMENTOS DIVERSOS");
    j->cmbTipo_LostFocus();
    j->CmbEmite_requerimento->setCurrentText("SIM");
    j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO");
    j->cmdalterar->click();
    EXPECT_EQ(contrato(1), "");
}

TEST_F(TipoRequerimentoJanela, AForcedFailureMidSaveLeavesNoSideRow)
{
    req().exec("INSERT INTO CategoriaServico_Agencia (Cod_categoria, Descricao) VALUES (5, 'AGUA')");
    // Setting 9 enables e-mail; without a medium in use there would be no notice to add.
    ajuste("CONTROLE_SMSEMAIL", 9, "S");
    caixa::Roteiro r;
    auto *j = abre();
    digita(j, "FALHA");
    j->cmbTipo->setCurrentText(u8("PEDIDO DE LIGAÇÃO"));
    j->cmbTipo_LostFocus();
    j->CmbEmite_requerimento->setCurrentText("SIM-C/CANHOTO-PED LIG FOLHA ADICIONAL");
    j->rtb1->setPlainText("CONTRATO");
    j->CmbEmite_protocolo->setCurrentText("SIM");
    j->CmbEmite_os->setCurrentText("SIM");
    j->CmbEmite_conta->setCurrentText("SIM");
    j->CmbEmite_Orcamento->setCurrentText("SIM");
    j->CmbTipoMsg->setCurrentText("Email");
    j->CmbTipoMsg_LostFocus();
    j->CmbAplicacao->setCurrentText("OS EMITIDA");
    j->TxtMsgSMS_Email->setPlainText("TEXTO");
    j->CmdAdicionarMsg_Click();
    // The notice must be in the grid before the save. Otherwise the zero count at the end would
    // hold even if nothing had been rolled back.
    ASSERT_EQ(j->MsGrid->rowCount(), 1);
    j->lstCategoriasAgenciaReguladora->item(0)->setSelected(true);
    // The categories, written after the contract and the texts, cannot be.
    req().exec("DROP TABLE CategoriaServico_TipoRequerimento");
    r.responde(caixa::Cancel); // the error box: no retry
    j->cmdinserir->click();
    EXPECT_FALSE(r.textos().isEmpty());
    // The type, its notices, the contract setting and the audit line must all be absent, so the
    // save has to behave as one unit across them.
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM Tipo_Requerimento"), 0);
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM TIPO_REQUERIMENTOSMSEMAIL"), 0);
    EXPECT_EQ(contrato(1), "");
    EXPECT_TRUE(auditoria(297).isEmpty());
}

TEST_F(TipoRequerimentoJanela, BothListingsPrintAndCancelPrintsNothing)
{
    tipo(1, "ATIVO UM", 2);
    tipo(2, "CANCELADO DOIS", 0);
    req().exec("UPDATE Tipo_Requerimento SET situacao = 'C' WHERE Cod_requerimento = 2");
    QTemporaryDir d;
    // The printout goes to a file in a temporary folder, which QTemporaryDir removes when the test
    // ends.
    estado().ImpressoraArquivo = d.filePath("t.pdf");
    caixa::Roteiro r;
    auto *j = abre();

    r.responde(caixa::Cancel);
    j->Cmdimprimir->click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_TRUE(auditoria(300).isEmpty());

    r.limpa();
    // One answer per box, in order. The third box asks about the summary; Yes there gives the
    // one-line listing, while the No, No of the second run gives the full one with the cancelled
    // type.
    r.responde(caixa::Yes).responde(caixa::Yes).responde(caixa::Yes);
    j->Cmdimprimir->click();
    EXPECT_EQ(r.caixas()[2].texto, "Deseja imprimir a listagem resumida?");
    const QString resumo = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(resumo.contains("001 | ATIVO UM | REQUERIMENTOS DIVERSOS")) << resumo.toStdString();
    EXPECT_FALSE(resumo.contains("CANCELADO DOIS")) << resumo.toStdString();
    EXPECT_EQ(auditoria(300), QStringList{" | | | "});

    r.limpa();
    r.responde(caixa::Yes).responde(caixa::No).responde(caixa::No);
    j->Cmdimprimir->click();
    const QString completo = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(completo.contains("CANCELADO DOIS")) << completo.toStdString();
    EXPECT_TRUE(completo.contains(u8("Emite protocolo: SIM"))) << completo.toStdString();
    EXPECT_NE(completo, resumo);
}

TEST_F(TipoRequerimentoJanela, NoticeTextsShowAddRemoveAndSave)
{
    ajuste("CONTROLE_SMSEMAIL", 1, "S");
    ajuste("CONTROLE_SMSEMAIL", 9, "S");
    // The limit is stored with words around it; the window takes 160 from the text.
    ajuste("CONTROLE_SMSEMAIL", 7, "160 caracteres");
    tipo(1, "AVISO", 2);
    // 200 letters exceed the SMS limit of 160, and the 3000 of the e-mail exceed the 2500 that a
    // cell shows, so both kinds of cut are exercised.
    mensagem(1, 0, 4, QString(200, 'A'));
    mensagem(1, 1, 0, QString(3000, 'B'));
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_TRUE(j->Tabela->isTabVisible(F::Mens));
    EXPECT_EQ(j->configMensagens().limiteSMS, 160);
    EXPECT_EQ(j->CmbTipoMsg->count(), 2);
    escolhe(j, "AVISO");
    ASSERT_EQ(j->MsGrid->rowCount(), 2);
    EXPECT_EQ(j->MsGrid->item(0, 1)->text(), "SMS");
    EXPECT_EQ(j->MsGrid->item(0, 2)->text(), "OS EMITIDA");
    EXPECT_EQ(j->MsGrid->item(0, 3)->text(), QString(160, 'A'));
    EXPECT_EQ(j->MsGrid->item(1, 3)->text().size(), 2500);
    EXPECT_EQ(j->MsGrid->horizontalHeaderItem(0)->text(), "\"x\"");

    // A second SMS for the same event is refused.
    j->CmbTipoMsg->setCurrentText("SMS");
    j->CmbTipoMsg_LostFocus();
    j->CmbAplicacao->setCurrentText("OS EMITIDA");
    j->TxtMsgSMS_Email->setPlainText("OUTRO");
    j->CmdAdicionarMsg_Click();
    EXPECT_EQ(r.ultima().texto, u8("Configuração já adicionada. Verifique..!"));
    EXPECT_EQ(r.ultima().titulo, "Controle de dados");
    // Two lines become one cell with "»"; accents go, upper case.
    j->CmbAplicacao->setCurrentText("REQUERIMENTO PAGO");
    j->TxtMsgSMS_Email->setPlainText(u8("Pagamento\nconfirmação"));
    j->TxtMsgSMS_Email_LostFocus();
    j->CmdAdicionarMsg_Click();
    ASSERT_EQ(j->MsGrid->rowCount(), 3);
    EXPECT_EQ(j->MsGrid->item(2, 3)->text(), u8("PAGAMENTO»CONFIRMACAO"));
    j->cmdalterar->click();
    // In the table the line break is a "\r", in the cell a "»" and in the edit box a "\n"; saving
    // and editing have to convert between the three.
    EXPECT_EQ(req().scalar("SELECT Mensagem FROM TIPO_REQUERIMENTOSMSEMAIL WHERE Cod_requerimento = 1 AND Tipo = 0 "
                           "AND Aplicacao = 2")
                  .toString(),
              "PAGAMENTO\rCONFIRMACAO");
    // The e-mail text longer than the cell is kept whole; the SMS is cut to the limit.
    EXPECT_EQ(req().scalar("SELECT Mensagem FROM TIPO_REQUERIMENTOSMSEMAIL WHERE Tipo = 1").toString().size(), 3000);
    EXPECT_EQ(req().scalar("SELECT Mensagem FROM TIPO_REQUERIMENTOSMSEMAIL WHERE Tipo = 0 AND Aplicacao = 4")
                  .toString()
                  .size(),
              160);

    // Double click edits; marking and removing every row leaves the header, and saving deletes every text.
    escolhe(j, "AVISO");
    // After the reload the new notice is in row 0, ahead of the older SMS that was first before.
    j->MsGrid_DblClick(0, 3);
    EXPECT_EQ(j->TxtMsgSMS_Email->toPlainText(), "PAGAMENTO\nCONFIRMACAO");
    r.limpa();
    j->CmdRemoverMsg_Click();
    EXPECT_EQ(r.textos(), QStringList{"Nenhum registro selecionado. Verifique...!"});
    for (int i = 0; i < j->MsGrid->rowCount(); ++i)
        j->MsGrid_Click(i, 0);
    EXPECT_EQ(j->marcadasRemocao(), 3);
    // A click on a marked row unmarks it, so these two clicks leave row 0 marked as before and all
    // three rows are removed.
    j->MsGrid_Click(0, 0);
    j->MsGrid_Click(0, 0);
    j->CmdRemoverMsg_Click();
    EXPECT_EQ(j->MsGrid->rowCount(), 0);
    j->cmdalterar->click();
    EXPECT_EQ(contaReq("SELECT COUNT(*) FROM TIPO_REQUERIMENTOSMSEMAIL"), 0);
}

TEST_F(TipoRequerimentoJanela, SmsWithoutALimitDisablesTheText)
{
    // SMS is enabled but the limit, setting 7, is left out.
    ajuste("CONTROLE_SMSEMAIL", 1, "S");
    caixa::Roteiro r;
    auto *j = abre();
    EXPECT_EQ(j->CmbTipoMsg->toolTip(), "Mensagem via SMS");
    j->CmbTipoMsg->setCurrentText("SMS");
    j->CmbTipoMsg_LostFocus();
    EXPECT_EQ(r.ultima().texto,
              u8("Atenção!!!\rO limite de caracteres para SMS não está configurado. Verifique...!"));
    EXPECT_FALSE(j->TxtMsgSMS_Email->isEnabled());
    EXPECT_FALSE(j->CmdAdicionarMsg->isEnabled());
}

TEST_F(TipoRequerimentoJanela, HelpButtonsExplainTheirSwitches)
{
    caixa::Roteiro r;
    auto *j = abre();
    j->cmdHelp[0]->click();
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("Caso habilitado o sistema verifica se já existe um requerimento "
                                               "efetuado no mesmo endereço")));
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    const int n = r.quantas();
    // This button opens no box: the count stays the same, while the two clicks together make two
    // beeps.
    j->cmdHelp[6]->click();
    EXPECT_EQ(r.quantas(), n);
    EXPECT_EQ(r.beeps(), 2);
    // The connection-code switch starts at SIM; its help says what that refuses.
    j->cmdHelpUsoObrigCodLig->click();
    EXPECT_TRUE(r.ultima().texto.contains(u8("É necessário informar o código da ligação")));
    EXPECT_TRUE(r.ultima().texto.contains(u8("escolha NÃO")));
}
