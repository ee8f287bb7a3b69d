/*
 * Drives the request lookup window as a clerk would, through lookups, clicks and tab changes, and
 * checks its fields, messages, audit rows and files. Each test stores its requests, starts a
 * recorder for message boxes and then opens the window. An open window is reused by the next
 * lookup, so settings have to be stored before it first opens, and a test that changes one later
 * must have it destroyed first. Calls to other windows and to the desktop are replaced by
 * recorders where a test needs to see them.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/registra.h"
#include "search/combosimples.h"
#include "search/frmlocalizar_requerente.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QColor>
#include <QPalette>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class JanelaConsulta : public RegrasTeste {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines below already use the shared state and the
        // databases.
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true; // audit rows are written
        Registra();
        // Type 20 serves most requests here; its D002 is shown as "2 dias". Type 99 is left out on
        // purpose for the test of a missing type.
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 20}, {"tipo", 0}, {"Descricao", u8("ALTERAÇÃO CADASTRAL")}, {"TempoExecucao", "D002"}});
    }
    void TearDown() override
    {
        // The window is closed before the base tears down, since closing drops its work tables and
        // still needs both databases. A test may have closed it already, hence the check.
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        RegrasTeste::TearDown();
    }
    // Stores one request of March 2024 with check digit 7, so num 5 is looked up as
    // "000005.032024-7", plus one change row for each pair of item code and value.
    void pedidoJ(qint32 num, int tipo, int situacao, const std::vector<std::pair<int, QString>> &itens)
    {
        // The blanks around the name and the time of day are deliberate: the window must show
        // "ANA" and "05/03/2024 14:05:09".
        insere(req(), "Requerimento",
               {{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"tipo_requerimento", tipo},
                {"Situacao", situacao}, {"Cod_ligacao", 0}, {"dv_requerimento", 7}, {"nome_requerente", " ANA "},
                {"data_requerimento", QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9))}});
        for (const auto &[t, v] : itens)
            insere(req(), "Requerimento_AltCad",
                   {{"Tipo_AltCad", t}, {"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"alteracao", v}});
    }
    static QStringList linhas(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
};

// A request handed over while another is shown replaces it whole.
TEST_F(JanelaConsulta, ARequestHandedOverReplacesTheOneShown)
{
    // The two requests differ in state and in change items, so anything left over from the first
    // would show up after the second lookup.
    pedidoJ(1, 20, 0, {{1, "JOSE"}, {4, "PAGAR"}});
    pedidoJ(2, 20, 7, {{14, "BIA"}});
    // Counts the message boxes from here on; the zero at the end proves that both lookups ran
    // without one.
    caixa::Roteiro r;
    ASSERT_TRUE(executaAcaoValor("FrmRequerimentoConsulta", "000001.032024-7"));
    auto *j = qobject_cast<FrmRequerimentoConsulta *>(janelaAberta("FrmRequerimentoConsulta"));
    ASSERT_TRUE(j);
    EXPECT_EQ(linhas(j->lstAltCadastral), (QStringList{"NOME: JOSE", "OBS. CONTA: PAGAR"}));
    EXPECT_EQ(j->TxtSituacao->text(), "APENAS REQUERIDO");
    EXPECT_EQ(j->TxtData_requerimento->text(), "05/03/2024 14:05:09");
    EXPECT_EQ(j->TxtTempoExecucao->text(), "2 dias");
    EXPECT_EQ(j->TxtNome_requerente->text(), "ANA");
    EXPECT_TRUE(j->tabela->isTabVisible(5));
    EXPECT_EQ(j->tabela->currentIndex(), 0);

    ASSERT_TRUE(executaAcaoValor("FrmRequerimentoConsulta", "000002.032024-7"));
    // The same pointer means the second lookup reused the open window instead of making another.
    EXPECT_EQ(janelaAberta("FrmRequerimentoConsulta"), j);
    EXPECT_EQ(linhas(j->lstAltCadastral), QStringList{u8("PROPRIETÁRIO: BIA")});
    EXPECT_EQ(j->TxtSituacao->text(), "REQ. CANCELADO");
    // One audit row for each lookup, although there was just one window.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 239").toInt(), 2);
    EXPECT_EQ(r.quantas(), 0);
}

// A request whose type is gone says so and leaves the window clear; a
// number not found writes no audit row.
TEST_F(JanelaConsulta, AMissingTypeClearsTheWindowAndAnUnknownNumberIsSilent)
{
    // No type 99 is stored, so the request is found but its type is not.
    pedidoJ(3, 99, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000003.032024-7");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "Erro na procura do tipo de requerimento. Verifique...!");
    EXPECT_EQ(j->TxtNum_requerimento->text(), "");
    FrmRequerimentoConsulta::Consulta("000004.032024-7");
    EXPECT_EQ(r.quantas(), 1);
    // The single row belongs to request 3, which is audited although its type is missing; the
    // unknown number 4 added neither a row nor a message.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 239").toInt(), 1);
}

// The attachment tab adds and deletes a request's files with their audit
// rows; without a root folder it says so and goes back to tab 0.
TEST_F(JanelaConsulta, TheAttachmentTabAddsAndDeletesWithAuditRows)
{
    pedidoJ(5, 20, 0, {});
    caixa::Roteiro r;
    {
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000005.032024-7");
        // Tab 10 holds the attachments. No root folder is stored yet, so entering it brings the
        // message and the jump back to tab 0.
        j->tabela->setCurrentIndex(10);
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Pasta para salvar Arquivos não esta configurada. Verifique...!"));
        EXPECT_EQ(j->tabela->currentIndex(), 0);
        // Becomes null once the window is destroyed, which a plain pointer could not show.
        QPointer<QWidget> fechada = j;
        j->close();
        // Qt puts off a deferred delete until control returns to the event loop, which does not
        // happen inside a test, so the pending deletions are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(fechada.isNull()); // the next one reads the folder anew
    }
    QTemporaryDir pasta;
    // The folder "anexos" does not exist yet; adding the first file must create it along with the
    // request's own folder and IMG.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, pasta.filePath("anexos"));
    const QString fonte = pasta.filePath("casa.JPG");
    {
        // The inner block ends the life of the file object, so the bytes are written and the file
        // is closed before the window copies it.
        QFile f(fonte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("img");
    }
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000005.032024-7");
    j->tabela->setCurrentIndex(10);
    j->TxtNomeImg->setText("planta");
    j->TxtCamImg->setText(fonte);
    QTest::mouseClick(j->cmd_add_0, Qt::LeftButton);
    // The stored name is the prefix PLG_, the typed name and the extension of the source: "planta"
    // and casa.JPG give PLG_planta.JPG. The list then shows it without the prefix.
    EXPECT_TRUE(QFile::exists(pasta.filePath("anexos/000005.032024-7/IMG/PLG_planta.JPG")));
    EXPECT_EQ(linhas(j->List1_0), QStringList{"planta.JPG"});
    EXPECT_EQ(j->TxtNomeImg->text(), "");
    j->List1_0->setCurrentRow(0);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    r.responde(caixa::No);
    QTest::mouseClick(j->cmdAddRemoveIMG_2, Qt::LeftButton);
    EXPECT_EQ(linhas(j->List1_0), QStringList{"planta.JPG"});
    r.responde(caixa::Yes);
    QTest::mouseClick(j->cmdAddRemoveIMG_2, Qt::LeftButton);
    EXPECT_TRUE(linhas(j->List1_0).isEmpty());
    QStringList audit;
    // Sorted by operation, so the addition (508) comes before the deletion (509) whatever the
    // order of storage.
    for (const db::Row &a : contas().query("SELECT operacao, Auditoria FROM auditoria WHERE operacao IN (508, 509) "
                                           "ORDER BY operacao"))
        audit << a.text("operacao") + " " + a.text("Auditoria");
    // The audit text is in capitals and differs by step: the addition records the typed name, the
    // deletion the listed name with its extension.
    EXPECT_EQ(audit, (QStringList{"508 000005.032024-7: IMAGEM(PLANTA) ADICIONADA",
                                  "509 000005.032024-7: IMAGEM(PLANTA.JPG) DELETEDA"}));
    EXPECT_EQ(r.ultima().texto, u8("Atenção!!!\rDeseja realmente apagar a Imagem 'planta.JPG'?"));
}

// A picture another workstation deleted meanwhile is not deleted, nor
// audited, as this clerk's; a copy in progress (or left by a crash) and a
// file set aside are never listed as attachments.
TEST_F(JanelaConsulta, OnlyAStoredAttachmentIsListedAndOnlyItsOwnDeletionIsAudited)
{
    pedidoJ(5, 20, 0, {});
    caixa::Roteiro r;
    QTemporaryDir pasta;
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, pasta.filePath("anexos"));
    const QString img = pasta.filePath("anexos/000005.032024-7/IMG/");
    ASSERT_TRUE(QDir().mkpath(img));
    // Just the first name may be listed. The second has the right prefix but a suffix after its
    // extension, and the third begins with a dot.
    for (const char *nome : {"PLG_planta.JPG", "PLG_casa.JPG.parcial4321", ".PLG_rua.JPG.aparte4321"}) {
        QFile f(img + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("img");
    }
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000005.032024-7");
    j->tabela->setCurrentIndex(10);
    EXPECT_EQ(linhas(j->List1_0), QStringList{"planta.JPG"});
    // The row is selected while the file still exists, so the list is out of date by the time the
    // deletion is confirmed.
    j->List1_0->setCurrentRow(0);
    ASSERT_TRUE(QFile::remove(img + "PLG_planta.JPG")); // the other workstation's deletion
    r.responde(caixa::Yes);
    QTest::mouseClick(j->cmdAddRemoveIMG_2, Qt::LeftButton);
    // The row leaves the list even though this window deleted nothing.
    EXPECT_TRUE(linhas(j->List1_0).isEmpty());
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 509").toInt(), 0);
    EXPECT_EQ(r.ultima().texto, u8("A imagem 'planta.JPG' já não existe: foi apagada em outra estação. Nada foi feito."));
}

// The load reads its settings and makes both work tables; closing drops
// them. Without a Controle row the defaults hold.
TEST_F(JanelaConsulta, LoadAndUnloadFollowTheSettingsAndWorkTables)
{
    // Stored before Abre, because the window reads its settings while loading. The blanks around "
    // SIM " for 196 must not keep the map from being switched on.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 101, "N");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, " SIM ");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 8, "SIM");
    // The two parameters get opposite values, and below one combo box must be hidden and the other
    // shown.
    estado().ParamControle006 = false;
    estado().ParamControle007 = true;
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Abre();
    // The names are copied now because the window is destroyed before the tables are looked for
    // again.
    const QString cc = j->tabelaTempContas(), rq = j->tabelaTempConsulta();
    ASSERT_FALSE(cc.isEmpty());
    ASSERT_FALSE(rq.isEmpty());
    EXPECT_TRUE(contas().tableExists(cc));
    EXPECT_TRUE(req().tableExists(rq));
    // Joining the three values checks them in one comparison; "1|0|N" are the defaults used
    // without a parameter row.
    EXPECT_EQ(j->controle().vTipoRotaLeit + "|" + QString::number(j->controle().vNivelIntegSist) + "|" +
                  j->controle().vOSDivideNatureza,
              "1|0|N");
    EXPECT_EQ(j->tabela->tabText(0), "Requerente");
    // isHidden tells whether the widget itself was hidden. isVisible would also be false for a
    // widget on a tab that is not in front.
    EXPECT_TRUE(j->TxtCadLote->isHidden());
    EXPECT_TRUE(j->usaMapa());
    EXPECT_FALSE(j->cmdFuncoesPelvora_0->isHidden());
    EXPECT_TRUE(j->liberaOSContaPaga());
    EXPECT_TRUE(j->CmbInscricaoCad->isHidden());
    EXPECT_FALSE(j->CmbConvenio->isHidden());
    EXPECT_EQ(j->LblConvenio->text(), u8("Convênio:"));
    EXPECT_EQ(j->Grade->columnCount(), 14);
    EXPECT_EQ(j->Grade->horizontalHeaderItem(13)->text(), "Operador (Baixa)");
    EXPECT_EQ(j->Grade02->horizontalHeaderItem(6)->text(), "Meio de Pagamento");
    QPointer<QWidget> fechada = j;
    // The button closes the window; the work tables in both databases must be gone once it is
    // destroyed.
    j->CmdFinalizar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fechada.isNull());
    EXPECT_FALSE(contas().tableExists(cc));
    EXPECT_FALSE(req().tableExists(rq));
}

// The lookup fills the general data and the connection-request tabs; a
// request loaded over it clears them, the grids' cells and the tabs.
TEST_F(JanelaConsulta, TheLookupFillsTabsOneToFourAndTheNextOneClearsThem)
{
    // H024 becomes "24 horas", and the work-order codes "0113" are ones for which
    // TemDadosAdicionais is true, which dadosAdicionais() must reflect.
    insere(req(), "Tipo_Requerimento",
           {{"Cod_requerimento", 1}, {"tipo", 1}, {"Descricao", "LIGACAO"}, {"TempoExecucao", "H024"}, {"emite_os", "S"},
            {"tipo_os", "0113"}});
    // Connection 42 with check digit 7 appears as "00042" in its field and as "00042-7" in
    // vCodLigRpt.
    usuario(42, {{"dv_ligacao", 7}});
    insere(req(), "Requerimento",
           {{"num_requerimento", 10}, {"data_ref_requerimento", "202403"}, {"tipo_requerimento", 1}, {"Situacao", 1},
            {"Cod_ligacao", 42}, {"dv_requerimento", 7}, {"OSconfirmada", "N"}});
    // The 3 is shown as "DEPENDENTE", and the "S" of the additional data row below as "Sim".
    insere(req(), "Pedido_Ligacao", {{"num_requerimento", 10}, {"data_ref_requerimento", "202403"}, {"num_pedido", 5},
                                     {"ano_pedido", 2024}, {"condominio", 3}});
    insere(req(), "Pedido_LigacaoDadosAdic07", {{"num_requerimento", 10}, {"data_ref_requerimento", "202403"}, {"Passeio", "S"}});
    // The second request has no connection, no connection-request row and state 6, so everything
    // the first one filled or showed has to disappear.
    pedidoJ(11, 20, 6, {});
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 8, "SIM");
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000010.032024-7");
    EXPECT_EQ(j->TxtTempoExecucao->text(), "24 horas");
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "00042");
    EXPECT_EQ(j->vCodLigRpt, "00042-7");
    EXPECT_EQ(j->TxtOSconfirmada->text(), u8("NÃO"));
    EXPECT_EQ(j->TxtOSconfirmada->palette().color(QPalette::Text), QColor(128, 0, 0));
    EXPECT_EQ(j->caixa("txtCondominio")->text(), "DEPENDENTE");
    EXPECT_EQ(j->caixa("TxtPasseio")->text(), "Sim");
    EXPECT_TRUE(j->tabela->isTabVisible(2) && j->tabela->isTabVisible(3) && j->tabela->isTabVisible(4));
    EXPECT_FALSE(j->PanelLiberarOS->isHidden()); // state 1, live database, setting on
    EXPECT_TRUE(j->dadosAdicionais());
    EXPECT_FALSE(j->CmdEtiqueta->isHidden());
    EXPECT_FALSE(j->CmdOSconfirmada->isHidden()); // tab 0 with "NÃO" on the live database
    // Text planted by the test in the last column of a row further down; the next lookup must
    // blank the cells and not just the fields.
    j->Grade->item(4, 13)->setText("sobra");

    FrmRequerimentoConsulta::Consulta("000011.032024-7");
    EXPECT_EQ(j->TxtCod_Ligacao->text(), "");
    EXPECT_EQ(j->caixa("txtCondominio")->text(), "");
    EXPECT_EQ(j->vCodLigRpt, "");
    EXPECT_FALSE(j->tabela->isTabVisible(2) || j->tabela->isTabVisible(3) || j->tabela->isTabVisible(4));
    EXPECT_TRUE(j->PanelLiberarOS->isHidden());
    EXPECT_FALSE(j->dadosAdicionais());
    EXPECT_TRUE(j->CmdEtiqueta->isHidden());
    EXPECT_EQ(j->Grade->item(4, 13)->text(), "");
    EXPECT_EQ(j->TxtSituacao->text(), "REQ. FINALIZADO");
    EXPECT_EQ(r.quantas(), 0);
}

// Which action buttons each tab shows.
TEST_F(JanelaConsulta, EachTabShowsItsButtons)
{
    pedidoJ(12, 20, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000012.032024-7");
    // Gives one mark for each button, in the order release, new inspection and print, with '-' for
    // a hidden one: "-V-" means that just the inspection button is shown.
    auto botoes = [j] {
        return QString("%1%2%3").arg(j->CmdOSconfirmada->isHidden() ? '-' : 'L')
            .arg(j->Cmd_LiberaNovaVistoria->isHidden() ? '-' : 'V')
            .arg(j->CmdOS_Imprimir->isHidden() ? '-' : 'I');
    };
    EXPECT_EQ(j->TxtOSconfirmada->text(), u8("NÃO"));
    EXPECT_EQ(botoes(), "L--");
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(botoes(), "-V-"); // no work order in the grid
    j->tabela->setCurrentIndex(9);
    EXPECT_EQ(botoes(), "---");
    // Text in column 1 of the first row is enough to count as a work order. The buttons are worked
    // out on a change of tab, so tab 8 is entered again afterwards.
    j->Grade->item(0, 1)->setText("LIGACAO");
    j->tabela->setCurrentIndex(8);
    EXPECT_EQ(botoes(), "-VI");
    j->tabela->setCurrentIndex(0);
    EXPECT_EQ(botoes(), "L--");
    // A closing copy of the request database never offers the release.
    estado().NomeBancodeDados_Requerimento = "REQUERIM_202401";
    // Qt sends no change signal when the current tab is set again, so the test goes through tab 1
    // to have the buttons of tab 0 worked out anew.
    j->tabela->setCurrentIndex(1);
    j->tabela->setCurrentIndex(0);
    EXPECT_EQ(botoes(), "---");
    // The name lives in the shared state, so it is put back before the window is closed in
    // TearDown.
    estado().NomeBancodeDados_Requerimento = "REQUERIM";
}

// Further requesters: not on a closed request; otherwise the requester
// window gets the number, month and year, type and the main requester.
// A double click on a change item shows it whole.
TEST_F(JanelaConsulta, FurtherRequestersAndChangeItems)
{
    QList<QStringList> abertos;
    // Takes the place of the requester window and keeps the values it would have received.
    registraAcaoValores("frmAddRequerente", [&](const QStringList &v, QWidget *) { abertos << v; });
    // State 6 is a finished request, which must refuse further requesters; request 14 in state 0
    // accepts them.
    pedidoJ(13, 20, 6, {{1, "JOSE"}});
    pedidoJ(14, 20, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000013.032024-7");
    // The button stays in view on a finished request; it is the click that does nothing, and
    // without a message, as the count below confirms.
    EXPECT_FALSE(j->CmdAddRequerinte->isHidden());
    j->CmdAddRequerinte->click();
    EXPECT_TRUE(abertos.isEmpty());
    j->lstAltCadastral_DblClick();
    EXPECT_EQ(r.quantas(), 0); // nothing selected
    // The double-click handler goes by the selected item, so the call before this line found
    // nothing to show.
    j->lstAltCadastral->item(0)->setSelected(true);
    j->lstAltCadastral_DblClick();
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, "NOME: JOSE");
    EXPECT_EQ(r.ultima().titulo, u8("Alteração Cadastral"));

    FrmRequerimentoConsulta::Consulta("000014.032024-7");
    j->CmdAddRequerinte->click();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos.front().mid(0, 3), (QStringList{"000014.032024-7", "032024", u8("ALTERAÇÃO CADASTRAL")}));
    // value(7) gives an empty text when the list is shorter, so a missing entry fails the
    // comparison instead of stopping the program.
    EXPECT_EQ(abertos.front().value(7), "ANA");
}

// The search button clears the window and opens the request search for
// every family; the chosen request is loaded.
TEST_F(JanelaConsulta, TheSearchButtonHandsTheChosenRequestBack)
{
    pedidoJ(15, 20, 0, {{1, "JOSE"}});
    pedidoJ(16, 20, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000015.032024-7");
    // The click returns with the search window still open, so the cleared fields can be checked
    // before a request is chosen.
    j->CmdLocalizar->click();
    EXPECT_EQ(j->TxtNum_requerimento->text(), "");
    EXPECT_EQ(j->lstAltCadastral->count(), 0);
    frmlocalizar_Requerente *d = frmlocalizar_Requerente::instancia();
    EXPECT_EQ(d->Tipo_Localizar, "FrmRequerimentoConsulta");
    EXPECT_EQ(d->Tipo_Loc, 9);
    // Imitates a line of the search list: the name padded to 25 characters, then the number
    // without its dot. The lookup must turn 000016032024-7 into 000016.032024-7.
    d->cmbnum_requerimento->setText(QString("ANA").leftJustified(25) + " - 000016032024-7");
    d->cmdexibir_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(j->TxtNum_requerimento->text(), "000016.032024-7");
    EXPECT_EQ(j->TxtNome_requerente->text(), "ANA");
    // The search window is a shared instance, so it is unloaded to keep its choice out of later
    // tests.
    frmlocalizar_Requerente::descarrega();
}

// A double click opens a stored file with the desktop's handler, never a
// program; a picture that cannot be read says so.
TEST_F(JanelaConsulta, AttachmentsOpenThroughTheDesktopAndNeverRunPrograms)
{
    QTemporaryDir pasta;
    // Here the temporary folder is the root itself, so the request's folders are made directly
    // below it.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "ARQUIVO", 1, pasta.path());
    QDir().mkpath(pasta.filePath("000017.032024-7/IMG"));
    QDir().mkpath(pasta.filePath("000017.032024-7/DOC"));
    for (const char *n : {"000017.032024-7/IMG/PLG_foto.jpg", "000017.032024-7/DOC/PLG_carta.pdf",
                          "000017.032024-7/DOC/PLG_setup.exe"}) {
        QFile f(pasta.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A single "x" is no picture, which is what brings up the text for an unreadable image.
        f.write("x");
    }
    QStringList abertos;
    // Replaces the desktop's handler, so nothing is really opened. It reports success, so the one
    // message at the end can come from the program file alone.
    defineAbridorAnexo([&](const QString &c) {
        abertos << QFileInfo(c).fileName();
        return true;
    });
    pedidoJ(17, 20, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000017.032024-7");
    j->tabela->setCurrentIndex(10);
    j->List1_0->setCurrentRow(0);
    j->List1_Click(0);
    EXPECT_EQ(j->Image1->text(), u8("Imagem não disponível."));
    j->List1_DblClick(0);
    // The rows are found by name, so the test does not depend on how the list is sorted.
    const QStringList docs = linhas(j->List1_1);
    j->List1_1->setCurrentRow(int(docs.indexOf("carta.pdf")));
    j->List1_DblClick(1);
    EXPECT_EQ(r.quantas(), 0);
    j->List1_1->setCurrentRow(int(docs.indexOf("setup.exe")));
    j->List1_DblClick(1);
    // The recorder holds a reference to a local list, so it is removed before the checks, one of
    // which can end the test early.
    defineAbridorAnexo(nullptr);
    // The picture and the letter reached the handler; setup.exe was turned away before it.
    EXPECT_EQ(abertos, (QStringList{"PLG_foto.jpg", "PLG_carta.pdf"}));
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, u8("Não foi possível abrir o arquivo 'setup.exe'."));
}

// With the map in use, the map button opens the GIS window for this
// window and each lookup centres it on the service street, or redraws it
// without one; a map taken over by another window is taken back first.
TEST_F(JanelaConsulta, TheMapFollowsTheLookup)
{
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 196, "SIM");
    // A plain widget plays the map window. Its object name lets it be found, and its vvFormChamada
    // property names the window the map is working for.
    QWidget mapa;
    mapa.setObjectName("FrmExibePelvora");
    QStringList chamadas;
    registraAcaoValores("FrmExibePelvora", [&](const QStringList &v, QWidget *) {
        // Like the real opening, this marks the caller as the owner of the map; otherwise a lookup
        // would find it in other hands.
        mapa.setProperty("vvFormChamada", v.value(0));
        chamadas << "abre " + v.value(0) + " " + v.value(1);
    });
    registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req", [&](const QStringList &v, QWidget *) {
        chamadas << "centra " + v.join(" ");
    });
    registraAcao("FrmExibePelvora.recompose", [&] { chamadas << "redesenha"; });
    insere(contas(), "municipio", {{"cod_municipio", 1}, {"nome_municipio", "VILA"}, {"uf", "MG"}});
    insere(contas(), "localidade", {{"cod_localidade", 2}, {"cod_municipio", 1}});
    insere(contas(), "bairro", {{"cod_bairro", 3}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 2}});
    insere(contas(), "logradouro", {{"cod_logradouro", 44}, {"tipo", "RUA"}, {"nome_logradouro", "A"}, {"cod_bairro", 3}});
    pedidoJ(18, 20, 0, {});
    // Request 18 gets a service street and the house number '0012', which must arrive at the map
    // as 12. Request 19 has no street, so its lookup ends in a redraw.
    req().exec("UPDATE Requerimento SET end_servico = 44, end_num_servico = '0012' WHERE num_requerimento = 18");
    pedidoJ(19, 20, 0, {});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Abre();
    j->cmdFuncoesPelvora_0->click();
    EXPECT_TRUE(j->vvExibirPelvora);
    FrmRequerimentoConsulta::Consulta("000018.032024-7");
    // Hands the map to another window, so the next lookup has to open it for this one again before
    // redrawing; that is the second "abre" in the expected list.
    mapa.setProperty("vvFormChamada", "frmPedidoLigacao");
    FrmRequerimentoConsulta::Consulta("000019.032024-7");
    EXPECT_EQ(chamadas, (QStringList{"abre FrmRequerimentoConsulta Consulta de requerimentos", "redesenha",
                                     "centra 000018.032024-7 44 12 0", "abre FrmRequerimentoConsulta Consulta de requerimentos",
                                     "redesenha", "redesenha"}));
    // The named action ends the link from outside: it clears the flag that the map button set.
    EXPECT_TRUE(executaAcao("vvExibirPelvora.FRMREQUERIMENTOCONSULTA"));
    EXPECT_FALSE(j->vvExibirPelvora);
}
