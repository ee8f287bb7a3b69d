/*
 * Drives the windows for OS classifications, inspection questions and connection types through
 * their own widgets, and checks what reaches the databases. The fixture's abre runs a menu action
 * and hands back the window it opened; the tests then type a key, fill in fields and press
 * buttons. Records are read back from the request database, and a caixa::Roteiro supplies the
 * answers to message boxes and records them. The two scenario tests carry a record from insert to
 * delete, so each step needs the state left by the ones before it. The last test runs a table of
 * refusals and clears its tables before each case.
 */
#include "cadastro_teste.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "common/estado/estado.h"
#include "registers/frmcados_classific.h"
#include "registers/frmcados_vistoria.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/registra.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace rq;
using namespace rq::registers;
using namespace rqtest;

class RegistrosOS : public CadastroTeste {
protected:
    // J has to be the class of the window that the menu action opens, because the window is looked
    // up by type among the children of area. The checks are EXPECT because a fatal ASSERT can
    // stand only in a function that returns void.
    template <class J>
    J *abre(const char *menu)
    {
        Registra();
        EXPECT_TRUE(executaAcao(menu));
        auto *j = area->findChild<J *>();
        EXPECT_NE(j, nullptr);
        return j;
    }
    // Callers join several columns with || so that one comparison covers them. In SQL a NULL
    // operand makes the whole result NULL, so a column left NULL fails the comparison instead of
    // passing unnoticed.
    QString valor(const QString &sql, const db::Binds &b = {}) { return req().scalar(sql, b, QString()).toString(); }
    void tipoRequerimento(int cod, const QString &descricao)
    {
        req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao) VALUES (?, ?)", {cod, descricao});
    }
};

TEST_F(RegistrosOS, ANewUserInsertsChangesRenamesDeletesAndPrintsAClassification)
{
    // Both types are stored before the window opens and appear in its box in code order: index 0
    // is type 3, index 1 is type 5.
    tipoRequerimento(3, "LIGACAO NOVA");
    tipoRequerimento(5, "CORTE");
    caixa::Roteiro r;
    auto *j = abre<FrmCadOS_Classific>("mnuClassificacaoDaOS");
    EXPECT_EQ(j->windowTitle(), QString::fromUtf8(" Cadastro de classificação da OS"));
    // The code sits at a fixed column: the description is padded to 30 characters, 20 blanks
    // follow, and the three digits start at position 50.
    EXPECT_EQ(j->CmbTipo_Requerimento->itemText(0), QString("LIGACAO NOVA").leftJustified(30) + QString(20, ' ') + "003");
    digita(j, "vazamento");
    j->CmbTipo_Requerimento->setCurrentIndex(0);
    j->CmbSituacao->setCurrentText("ATIVO");
    j->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0);
    // The first record gets code 1. The typed name is stored in capitals, type 3 comes from the
    // chosen box entry, the service code nobody filled in is stored as 0, and ATIVO is stored as
    // A.
    EXPECT_EQ(valor("SELECT descricao || '/' || cod_requerimento || '/' || cod_servicoCC || '/' || Situacao FROM "
                    "OS_CadClassif WHERE cod_classif = 1"),
              "VAZAMENTO/3/0/A");
    // Audit rows read as field, old value, new value and record. An insert concerns no single
    // field, so the first three parts are blanks.
    EXPECT_EQ(auditoria(279), QStringList{" | | |01 - VAZAMENTO"});

    escolhe(j, "VAZAMENTO");
    EXPECT_EQ(j->lblCod_classif->text(), "01");
    j->CmbTipo_Requerimento->setCurrentIndex(1);
    j->CmbSituacao->setCurrentText("CANCELADO");
    j->cmdalterar->click();
    // A change leaves one audit row for each field that differs, with the stored codes (A to C, 3
    // to 5) and not the texts on screen. The description did not change and has no row.
    EXPECT_EQ(auditoria(280), (QStringList{"Situacao|A|C|01 - VAZAMENTO", "cod_requerimento|3|5|01 - VAZAMENTO"}));

    escolhe(j, "VAZAMENTO");
    // The new name must be queued before the click, because the rename asks for it while the click
    // is being handled.
    r.respondeTexto("vazamento de rede");
    j->cmdAlt_descricao->click();
    EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Alteração da descrição da Classif. OS"));
    EXPECT_EQ(valor("SELECT descricao FROM OS_CadClassif WHERE cod_classif = 1"), "VAZAMENTO DE REDE");

    // A second, active one; the active-only print lists it alone.
    digita(j, "outra");
    // The status box is left alone here, and the new record must still come out as active in the
    // print below.
    j->CmbTipo_Requerimento->setCurrentIndex(0);
    j->cmdinserir->click();
    // Drops the boxes recorded so far, so that the count of two further down covers this print
    // alone.
    r.limpa();
    QTemporaryDir d;
    rq::estado().ImpressoraArquivo = d.filePath("c.pdf"); // the workstation prints to a file
    r.responde(caixa::Yes).responde(caixa::Yes);
    j->Cmdimprimir->click();
    EXPECT_TRUE(QFile::exists(d.filePath("c.pdf")));
    ASSERT_EQ(r.quantas(), 2);
    QString t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("02 | OUTRA | 003 LIGACAO NOVA")) << t.toStdString();
    EXPECT_FALSE(t.contains("VAZAMENTO")) << t.toStdString();
    // Answering No brings the cancelled record into the list. Its line also shows the earlier
    // steps together: the new name, type 5 and the status CANCELADO.
    r.responde(caixa::No).responde(caixa::No);
    j->Cmdimprimir->click();
    t = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(t.contains("01 | VAZAMENTO DE REDE | 005 CORTE | CANCELADO")) << t.toStdString();

    escolhe(j, "VAZAMENTO DE REDE");
    j->cmdexcluir->click();
    // The record left over is OUTRA; the audit row for the delete carries the name the deleted one
    // had after its rename.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM OS_CadClassif"), "1");
    EXPECT_EQ(auditoria(281), QStringList{" | | |01 - VAZAMENTO DE REDE"});
}

TEST_F(RegistrosOS, AQuestionKeepsItsAnswersAsTheFieldWorkerGetsThem)
{
    caixa::Roteiro r;
    auto *j = abre<FrmCadOS_Vistoria>("mnuVistoriaDaOS");
    EXPECT_FALSE(j->lblcod->isVisible());
    // The key is trimmed, put in capitals and cut to 30 characters. The outer blanks do not count
    // towards the 30, so the text ends inside the word SEM, at "SE".
    digita(j, "  o hidrometro esta visivel e sem lacre, ok?  ");
    EXPECT_EQ(j->CmbPergunta->currentText(), "O HIDROMETRO ESTA VISIVEL E SE");
    j->TxtResp[0]->setText(" sim ");
    j->CmbTipoResp[0]->setCurrentText("CHECK");
    j->TxtResp[2]->setText("obs");
    j->CmbTipoResp[1]->setCurrentText("TEXTO"); // no answer 2: its type is dropped
    // 45 letters go in and 40 are stored, which shows the length limit of the group.
    j->cmbGrupo->setEditText(QString(45, 'g'));
    j->CmbSituacao->setCurrentText("ATIVO");
    j->cmdinserir->click();
    EXPECT_EQ(r.quantas(), 0);
    // Answers are trimmed and capitalised, and the empty second one is stored as a single blank.
    // All four types are stored as 1, the code of CHECK: chosen for answer 1, the fallback for
    // answer 3, which has no type chosen, and for answers 2 and 4, which have no text.
    EXPECT_EQ(valor("SELECT Pergunta || '|' || resp01 || '|' || resp02 || '|' || resp03 || '|' || tipoResp01 || "
                    "tipoResp02 || tipoResp03 || tipoResp04 || '|' || AcaoResp01 || '|' || grupo || '|' || Situacao "
                    "FROM OS_CadVistoria WHERE cod_CadVistoria = 1"),
              "O HIDROMETRO ESTA VISIVEL E SE|SIM| |OBS|1111|0|" + QString(40, 'G') + "|A");
    EXPECT_EQ(auditoria(361), QStringList{" | | |001 - O HIDROMETRO ESTA VISIVEL E SE"});

    escolhe(j, "O HIDROMETRO ESTA VISIVEL E SE");
    EXPECT_EQ(j->CmbTipoResp[0]->currentText(), "CHECK");
    // Answer 2 has type 1 in the table but no text, so its type box stays unselected. Answer 3 has
    // text, so the fallback type now shows as CHECK.
    EXPECT_EQ(j->CmbTipoResp[1]->currentIndex(), -1);
    EXPECT_EQ(j->CmbTipoResp[2]->currentText(), "CHECK");
    j->cmbGrupo->setEditText("medicao");
    j->cmdalterar->click();
    EXPECT_EQ(auditoria(362), QStringList{"grupo|" + QString(40, 'G') + "|MEDICAO|001 - O HIDROMETRO ESTA VISIVEL E SE"});

    escolhe(j, "O HIDROMETRO ESTA VISIVEL E SE");
    j->TxtResp[2]->setText("anotar");
    j->CmbTipoResp[2]->setCurrentText("TEXTO");
    j->cmdalterar->click();
    // The three rows are the group change made earlier and the two made now; audit rows add up
    // over the test. The type is logged by its code, 1 for CHECK and 2 for TEXTO.
    EXPECT_EQ(auditoria(362).size(), 3);
    EXPECT_TRUE(auditoria(362).contains("Resp03|OBS|ANOTAR|001 - O HIDROMETRO ESTA VISIVEL E SE"));
    EXPECT_TRUE(auditoria(362).contains("TipoResp03|1|2|001 - O HIDROMETRO ESTA VISIVEL E SE"));

    r.respondeTexto("lacre ok");
    escolhe(j, "O HIDROMETRO ESTA VISIVEL E SE");
    j->cmdAlt_descricao->click();
    // No WHERE is needed, as this question is the only row in the table.
    EXPECT_EQ(valor("SELECT Pergunta FROM OS_CadVistoria"), "LACRE OK");

    QTemporaryDir d;
    rq::estado().ImpressoraArquivo = d.filePath("v.pdf"); // the workstation prints to a file
    r.responde(caixa::Yes).responde(caixa::Yes);
    j->Cmdimprimir->click();
    const QString t = j->RptPrint.ultimoDocumento().texto();
    // The answers are printed as one cell, each with its type in brackets. The empty answer 2 is
    // skipped and leaves no gap.
    EXPECT_TRUE(t.contains("001 | LACRE OK | MEDICAO | SIM (CHECK); ANOTAR (TEXTO); | ATIVO")) << t.toStdString();
    EXPECT_TRUE(QFile::exists(d.filePath("v.pdf")));
    // A print belongs to no record, so even the last part of its audit row is blank.
    EXPECT_EQ(auditoria(364), QStringList{" | | | "});

    escolhe(j, "LACRE OK");
    j->cmdexcluir->click();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM OS_CadVistoria"), "0");
    EXPECT_EQ(auditoria(363), QStringList{" | | |001 - LACRE OK"});
}

// Every refusal: what is on screen, the button, the box shown, and nothing written.
struct Recusa {
    const char *nome;
    const char *menu;
    // Runs before the window is opened, so the window finds these rows already stored.
    QStringList preparo;    // SQL on the request database
    QString chave;          // typed into the key box (empty: none)
    // Takes the base window class, so that one list can hold cases for three different windows.
    std::function<void(JanelaCadastro *)> acao;
    QString texto, titulo;
    int estilo;
    // Written as counts of Tipo_ligacao, OS_CadClassif and OS_CadVistoria, in that order: "1/0/0"
    // is one connection type and nothing else.
    QString depois = {}; // rows of the three tables afterwards (empty: as before)
};

TEST_F(RegistrosOS, EachRefusalShowsItsMessageAndWritesNothing)
{
    const QString dados = QString::fromUtf8("Controle de Dados"), cadastro = QString::fromUtf8("Controle de Cadastro");
    // Builds the slot name from the button name, so "cmdinserir" calls cmdinserir_Click. The inner
    // lambda keeps just the pointer, which stays valid because the callers pass string literals.
    // If the name matches no slot, invokeMethod calls nothing and the case fails for want of a
    // box.
    const auto clica = [](const char *botao) {
        // The slot itself: a button disabled in that state is reached only
        // through a state the clerk can leave it in.
        return [botao](JanelaCadastro *j) { QMetaObject::invokeMethod(j, (QByteArray(botao) + "_Click").constData()); };
    };
    const QString tipo1 = "INSERT INTO Tipo_ligacao (cod_tipo_ligacao, descricao, Tipo, Situacao) VALUES (1, 'RAMAL', 'A', 'A')";
    // The name OUTRO matches the text "outro" that the loop queues as an answer: renaming RAMAL
    // then runs into this second type.
    const QString tipo2 = "INSERT INTO Tipo_ligacao (cod_tipo_ligacao, descricao, Tipo, Situacao) VALUES (2, 'OUTRO', 'A', 'A')";
    // Points to request type 9, for which this test stores no row, so the window has no type to
    // select when the record is loaded.
    const QString classe = "INSERT INTO OS_CadClassif (cod_classif, descricao, cod_requerimento, Situacao) VALUES (1, 'FUGA', 9, 'A')";
    const QString pergunta = "INSERT INTO OS_CadVistoria (cod_CadVistoria, Pergunta, grupo, Situacao) VALUES (1, 'LACRE', '', 'C')";
    const QVector<Recusa> casos{
        {"tipo sem descricao", "mnutipodeligacao", {}, "", clica("cmdinserir"),
         QString::fromUtf8("É necessário indicar a descrição do tipo de ligação...!"), cadastro, caixa::Informacao},
        {"tipo sem tipo", "mnutipodeligacao", {}, "novo", clica("cmdinserir"),
         QString::fromUtf8("É necessário informar o tipo. Verifique...!"), dados, caixa::Critico},
        {"tipo cadastrado meanwhile", "mnutipodeligacao", {}, "ramal",
         [&](JanelaCadastro *j) {
             // The type is stored after the name was typed and found free, so the button is still
             // enabled. The click has to look at the table again to notice the duplicate. The row
             // stored here is why this case expects "1/0/0" afterwards.
             j->findChild<QComboBox *>("CmbTipo")->setCurrentIndex(0);
             req().exec(tipo1);
             j->cmdinserir->click();
         },
         QString::fromUtf8("Tipo de ligação já cadastrado. Verifique...!"), cadastro, caixa::Exclamacao, "1/0/0"},
        {"tipo em pedido", "mnutipodeligacao",
         {tipo1, "INSERT INTO Pedido_ligacao_tipo (num_requerimento, data_ref_requerimento, cod_tipo_ligacao) VALUES (1, '202601', 1)"},
         "ramal", clica("cmdexcluir"),
         QString::fromUtf8("Atenção...! Este tipo de ligação não pode ser excluído, pois está sendo utilizado pela tab. "
                           "'Pedido_ligacao_Tipo'. Verifique...!"),
         dados, caixa::Critico},
        {"tipo em pre-orcamento", "mnutipodeligacao",
         {tipo1, "INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros) VALUES (3, 1, 4)"},
         "ramal", clica("cmdexcluir"),
         QString::fromUtf8("Atenção...! Este tipo de ligação não pode ser excluído, pois está sendo utilizado pela tab. "
                           "'Pre_Orcamento'. Verifique...!"),
         dados, caixa::Critico},
        {"tipo renomeado para outro", "mnutipodeligacao", {tipo1, tipo2}, "ramal",
         clica("cmdAlt_descricao"),
         QString::fromUtf8("Tipo de ligação já cadastrado. Verifique...!"), dados, caixa::Critico},
        {"classif sem descricao", "mnuClassificacaoDaOS", {}, "", clica("cmdinserir"),
         QString::fromUtf8("É necessário indicar a descrição da classificação da OS...!"), cadastro, caixa::Informacao},
        {"classif sem tipo de requerimento", "mnuClassificacaoDaOS", {}, "nova", clica("cmdinserir"),
         QString::fromUtf8("É necessário informar o tipo de requerimento. Verifique...!"), dados, caixa::Critico},
        {"classif cujo tipo sumiu", "mnuClassificacaoDaOS", {classe}, "fuga", clica("cmdalterar"),
         QString::fromUtf8("Tipo de requerimento não informado. Verifique...!"), cadastro, caixa::Critico},
        {"classif excluir sem descricao", "mnuClassificacaoDaOS", {}, "", clica("cmdexcluir"),
         QString::fromUtf8("É necessário indicar a descrição da classificação da OS. Verifique...!"), cadastro,
         caixa::Informacao},
        {"classif em OS", "mnuClassificacaoDaOS",
         {classe, "INSERT INTO OS_Classif (cod_classif, num_os, ano_os) VALUES (1, 10, 2026)"}, "fuga",
         clica("cmdexcluir"),
         QString::fromUtf8("Atenção...! Este tipo de classificação da OS não pode ser excluído, pois está sendo "
                           "utilizado pela tab. 'OS_Classif'. Verifique...!"),
         dados, caixa::Critico},
        {"pergunta vazia", "mnuVistoriaDaOS", {}, "", clica("cmdinserir"),
         QString::fromUtf8("É necessário indicar a pergunta da vistoria da OS. Verifique...!"), cadastro,
         caixa::Informacao},
        {"pergunta alterar vazia", "mnuVistoriaDaOS", {}, "", clica("cmdalterar"),
         QString::fromUtf8("É necessário indicar a pergunta. Verifique...!"), cadastro, caixa::Informacao},
        {"pergunta de um tipo de requerimento", "mnuVistoriaDaOS",
         {pergunta, "INSERT INTO OS_CadVistoriaReq (cod_requerimento, cod_CadVistoria) VALUES (4, 1)"}, "lacre",
         clica("cmdexcluir"), QString::fromUtf8("Atenção...! Esta pergunta está sendo utilizada. Verifique...!"), dados,
         caixa::Critico},
        {"pergunta respondida", "mnuVistoriaDaOS",
         {pergunta, "INSERT INTO OS_Adicional08 (num_os, ano_os, cod_CadVistoria) VALUES (1, 2026, 1)"}, "lacre",
         clica("cmdexcluir"), QString::fromUtf8("Atenção...! Esta pergunta está sendo utilizada. Verifique...!"), dados,
         caixa::Critico},
    };
    for (const Recusa &c : casos) {
        SCOPED_TRACE(c.nome);
        // Empties each table that a case may fill, including those that merely refer to a record;
        // a row left in one of them could bring up a refusal meant for another case.
        for (const char *t : {"Tipo_ligacao", "Pedido_ligacao_tipo", "Pre_Orcamento", "OS_CadClassif", "OS_Classif",
                              "OS_CadVistoria", "OS_CadVistoriaReq", "OS_Adicional08"})
            req().exec(QString("DELETE FROM ") + t);
        for (const QString &sql : c.preparo)
            req().exec(sql);
        // Counted after the preparation, so the seeded rows belong to the state that must be
        // preserved.
        const QString antes = valor("SELECT (SELECT COUNT(*) FROM Tipo_ligacao) || '/' || (SELECT COUNT(*) FROM "
                                    "OS_CadClassif) || '/' || (SELECT COUNT(*) FROM OS_CadVistoria)");
        area->closeAllSubWindows();
        // Objects released with deleteLater survive until their event is delivered. Delivering it
        // here keeps findChild below from returning the window of the previous case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        caixa::Roteiro r;
        // Queued for every case, though the rename is the one that asks for a text.
        r.respondeTexto("outro");
        Registra();
        ASSERT_TRUE(executaAcao(c.menu));
        auto *j = area->findChild<JanelaCadastro *>();
        ASSERT_NE(j, nullptr);
        if (!c.chave.isEmpty())
            digita(j, c.chave);
        c.acao(j);
        // A case may show more than one box, such as the rename prompt before its refusal. The
        // last one is compared, so at least one must exist.
        ASSERT_GE(r.quantas(), 1);
        const caixa::Registro &caixa = r.ultima();
        EXPECT_EQ(caixa.texto, c.texto);
        EXPECT_EQ(caixa.titulo, c.titulo);
        EXPECT_EQ(caixa.estilo, c.estilo);
        EXPECT_EQ(valor("SELECT (SELECT COUNT(*) FROM Tipo_ligacao) || '/' || (SELECT COUNT(*) FROM "
                        "OS_CadClassif) || '/' || (SELECT COUNT(*) FROM OS_CadVistoria)"),
                  c.depois.isEmpty() ? antes : c.depois);
        // The audit table is not emptied between cases, so a row written by one case also fails
        // the cases after it.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria", {}, 0).toInt(), 0);
    }
}
