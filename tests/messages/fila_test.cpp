/*
 * Checks how the correspondence window builds its grid and what marking, deleting and closing do
 * to the rows behind it. FilaJanela opens the window in request mode over MensagemLog, where state
 * 0 is queued, 1 sent and 3 deleted. Corte builds on it but fills the work table TEMPORARIO from
 * tbTempOrdemCorte through PreencheComunicadoCorte, so its windows are not opened with abre().
 * Some tests change the tables after a window has loaded, to show that it acts on the rows as they
 * now stand and not as the grid shows them.
 */
#include "messages/fila_teste.h"

#include "common/controletelas.h"
#include "common/mensagens.h"
#include "messages/fila.h"
#include "messages/frmmonitoracorrespondencia.h"
#include "messages/registra.h"
#include "messages/trabalho_fila.h"
#include "common/janelas.h"
#include "platform/db/erro.h"
#include "harness/duas_estacoes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

using namespace rq;
using namespace rq::mensagens;

namespace {

// Goes from digits to grid text and back. The last four digits follow the dash, so ten digits give
// a four-digit middle part and eleven a five-digit one. An empty number becomes "() -", which must
// give no digits at all, as senders use that to see there is nobody to call.
TEST(FilaFormatos, GridNumbersAndTheDigitsTheGatewayGets)
{
    const struct { const char *digitos, *grade, *gateway; } casos[] = {
        {"1199998888", "(11) 9999-8888", "1199998888"},
        {"11999998888", "(11) 99999-8888", "11999998888"},
        {"", "() -", ""},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(FormataCelular(c.digitos), c.grade) << c.digitos;
        EXPECT_EQ(NumeroDestinatario(FormataCelular(c.digitos)), c.gateway) << c.digitos;
    }
}

class FilaJanela : public rqtest::FilaTeste {
protected:
    void SetUp() override
    {
        FilaTeste::SetUp();
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 1, "S");
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 9, "S");
    }
    // Does not delete an earlier window, so a test that opens several removes j before calling it
    // again. The fields come before Carrega because the mode is chosen from them.
    FrmMonitoraCorrespondencia *abre()
    {
        j = new FrmMonitoraCorrespondencia;
        j->vAcessoRequerimento = true;
        j->vOrigem = 2;
        j->Carrega();
        j->show();
        return j;
    }
    // The window is destroyed before the base fixture takes down the database it works on.
    void TearDown() override
    {
        delete j.data();
        FilaTeste::TearDown();
    }
    QPointer<FrmMonitoraCorrespondencia> j;
};

TEST_F(FilaJanela, RequestModeListsQueuedRowsOfExistingRequestsAndCountsEveryQueuedRow)
{
    requerimento(1);
    requerimento(2);
    mensagem({.tipo = 2, .num = 1, .email = "a@b.com", .assunto = "ASSUNTO"});
    mensagem({.tipo = 1, .num = 2, .cel = "1199998888"});
    // tipoLig 1 moves the number from column 7 of the grid to column 8, as the second row shows.
    mensagem({.tipo = 1, .num = 2, .cel = "11999998888", .tipoLig = 1});
    mensagem({.tipo = 3, .num = 1});
    mensagem({.tipo = 1, .num = 99, .cel = "11999998888"}); // its request is gone
    mensagem({.tipo = 1, .situacao = 1, .num = 1});          // already sent
    abre();
    EXPECT_EQ(j->windowTitle(), u8("Gerenciar correspondências (via SMS, via email)"));
    EXPECT_TRUE(j->OptGeral->isChecked());
    EXPECT_TRUE(j->OptImpressa->isHidden());
    const QString c5(5, ' '), c15(15, ' ');
    // The label counts the queue, not the grid: the row of the missing request 99 is among the 3
    // SMS and the 5 waiting, while the grid has 4 rows. The row already sent is in neither.
    EXPECT_EQ(j->lblInfo->text(), "Total: " + c5 + "Impressa: 0" + c15 + "SMS: 3" + c15 + "Email: 1" + c15 +
                                      "Notif. App: 1" + c15 + "Aguardando envio/reenvio: 5");
    const auto &l = j->modelo().linhas();
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(j->modelo().columnCount(), 17);
    // By kind: SMS, e-mail, app.
    EXPECT_EQ(l[0].coluna(7), "(11) 9999-8888");
    EXPECT_EQ(l[0].coluna(8), "");
    EXPECT_EQ(l[1].coluna(7), "");
    EXPECT_EQ(l[1].coluna(8), "(11) 99999-8888");
    EXPECT_EQ(l[2].coluna(3), "MARIA");
    EXPECT_EQ(l[2].coluna(9), "a@b.com");
    EXPECT_EQ(l[2].coluna(10), "-");
    EXPECT_EQ(l[2].coluna(14), "ASSUNTO");
    EXPECT_EQ(l[2].coluna(5), "1");
    EXPECT_EQ(l[2].coluna(6), "02/2024");
    EXPECT_EQ(l[3].tipoMensagem, 3);
    // Every data row counts as marked; app rows are neither marked nor coloured.
    EXPECT_EQ(j->marcadas(), 4);
    EXPECT_TRUE(l[0].marcada && l[1].marcada && l[2].marcada);
    EXPECT_FALSE(l[3].marcada);
    EXPECT_FALSE(j->modelo().data(j->modelo().index(3, 2), Qt::BackgroundRole).isValid());
    EXPECT_TRUE(j->modelo().data(j->modelo().index(0, 1), Qt::DecorationRole).isValid());
    EXPECT_TRUE(j->ChkSelecionarTudo->isChecked());
}

TEST_F(FilaJanela, AnEmptyQueueHasSevenColumnsAndNothingToSendOrDelete)
{
    caixa::Roteiro r;
    abre();
    EXPECT_EQ(j->modelo().rowCount(), 0);
    // An empty grid has only seven columns, against seventeen with data, so code reading a higher
    // column must first know there are rows.
    EXPECT_EQ(j->modelo().columnCount(), 7);
    EXPECT_EQ(j->marcadas(), 0);
    j->cmdEnviar_Click();
    j->cmdExcluir_Click();
    // Both buttons stop at the same message; the delete does not even ask for confirmation.
    EXPECT_EQ(r.textos(), QStringList({"Nenhum registro selecionado. Verifique...!",
                                       "Nenhum registro selecionado. Verifique...!"}));
}

TEST_F(FilaJanela, SelectAllStopsAt5000RowsAndUnmarkingKeepsItUntilTheLast)
{
    // The limit binds the box, not the load: with 5001 rows the load counts them all, but ticking
    // the box marks only the first 5000 and leaves the last row out. The box's label changes as
    // soon as the limit is exceeded.
    for (int n : {5000, 5001}) {
        SCOPED_TRACE(n);
        contas().exec("DELETE FROM MensagemLog");
        req().exec("DELETE FROM Requerimento");
        requerimentos(n);
        filaSMS(n);
        abre();
        ASSERT_EQ(j->modelo().rowCount(), n);
        EXPECT_EQ(j->marcadas(), n);
        EXPECT_EQ(j->ChkSelecionarTudo->text(), n == 5000 ? "Selecionar tudo" : "Selecionar 5.000");
        j->ChkSelecionarTudo->setChecked(false);
        EXPECT_EQ(j->marcadas(), 0);
        j->ChkSelecionarTudo->setChecked(true);
        EXPECT_EQ(j->marcadas(), 5000);
        EXPECT_EQ(j->modelo().linhas()[n - 1].marcada, n == 5000);
        delete j.data();
    }
    // Unmarking after select-all: the box stays until the last row goes.
    contas().exec("DELETE FROM MensagemLog");
    // The requests of the last pass are still there, so these two rows have theirs and are listed.
    filaSMS(2);
    abre();
    // Arguments are row and column, and a click in column 0 flips the mark. With one of two rows
    // unmarked the box stays ticked; it clears when the count reaches 0, and comes back once both
    // rows are marked by hand.
    j->MsGrid_Click(0, 0);
    EXPECT_TRUE(j->ChkSelecionarTudo->isChecked());
    EXPECT_EQ(j->marcadas(), 1);
    j->MsGrid_Click(1, 3); // not the mark column
    EXPECT_EQ(j->marcadas(), 1);
    j->MsGrid_Click(1, 0);
    EXPECT_FALSE(j->ChkSelecionarTudo->isChecked());
    EXPECT_EQ(j->marcadas(), 0);
    j->MsGrid_Click(0, 0);
    j->MsGrid_Click(1, 0);
    EXPECT_TRUE(j->ChkSelecionarTudo->isChecked());
}

TEST_F(FilaJanela, DeletingSetsState3AndUnderAppReloadsGeneral)
{
    requerimento(1);
    const qint64 sms = mensagem({.tipo = 1, .cel = "11999998888"});
    const qint64 app = mensagem({.tipo = 3});
    abre();
    j->OptApp->click();
    ASSERT_TRUE(j->OptApp->isChecked());
    ASSERT_EQ(j->modelo().rowCount(), 1);
    EXPECT_EQ(j->marcadas(), 1);
    // A load never marks app rows, though it counts them.
    EXPECT_FALSE(j->modelo().linhas()[0].marcada);
    // Clearing the box brings the count of 1 left by the load down to 0, so the click that follows
    // gives a count that matches a real mark.
    j->ChkSelecionarTudo->setChecked(false);
    EXPECT_EQ(j->marcadas(), 0);
    j->MsGrid_Click(0, 0);
    EXPECT_EQ(j->marcadas(), 1);
    caixa::Roteiro r;
    r.responde(caixa::No);
    j->cmdExcluir_Click();
    EXPECT_EQ(situacao(app), 0);
    r.responde(caixa::Yes);
    j->cmdExcluir_Click();
    EXPECT_EQ(r.ultima().texto, u8("Confirma exclusão dos registros selecionados ?"));
    EXPECT_EQ(situacao(app), 3);
    EXPECT_EQ(situacao(sms), 0);
    // After the delete the window leaves the app filter by itself and shows what is still queued,
    // here the SMS that was not part of the selection.
    EXPECT_TRUE(j->OptGeral->isChecked());
    ASSERT_EQ(j->modelo().rowCount(), 1);
    EXPECT_EQ(j->modelo().linhas()[0].controleLogId, sms);
}

// A delete acts on each marked row only while it is still queued as loaded:
// one sent elsewhere meanwhile keeps its state (and its place in the sent
// listing), and the closing message counts those left out.
TEST_F(FilaJanela, DeletingLeavesOutRowsSentOrDeletedElsewhere)
{
    requerimento(1);
    const qint64 enviada = mensagem({.tipo = 1, .cel = "11999998888"});
    const qint64 excluida = mensagem({.tipo = 2, .email = "a@b.com"});
    const qint64 livre = mensagem({.tipo = 1, .cel = "1199998888"});
    abre();
    ASSERT_EQ(j->modelo().rowCount(), 3);
    rqtest::SegundaEstacao outra(params);
    // Done after the load, so the grid still offers all three rows as queued and marked.
    outra.contas().exec("UPDATE MensagemLog SET Situacao = 1 WHERE ControleLogId = ?", {enviada});
    outra.contas().exec("UPDATE MensagemLog SET Situacao = 3 WHERE ControleLogId = ?", {excluida});
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    j->cmdExcluir_Click();
    EXPECT_EQ(situacao(enviada), 1);
    EXPECT_EQ(situacao(excluida), 3);
    EXPECT_EQ(situacao(livre), 3);
    // The two boxes are the confirmation and the closing message. Of three marked rows one was
    // deleted here, so two are reported as left out.
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.startsWith(u8("2 mensagens foram deixadas de fora"))) << r.ultima().texto.toStdString();
    EXPECT_EQ(j->modelo().rowCount(), 0);
}

TEST_F(FilaJanela, TheMenuEntryOpensTheWindowInRequestMode)
{
    // Registers the menu actions; executaAcao finds them by name, so it has to come first.
    Registra();
    ASSERT_TRUE(executaAcao("mnuEnviarSmsEmail"));
    FrmMonitoraCorrespondencia *aberta = nullptr;
    // The action returns only whether it ran, so the window it opened is looked for among the
    // application's top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<FrmMonitoraCorrespondencia *>(w))
            aberta = f;
    ASSERT_NE(aberta, nullptr);
    // Handing the window to j makes TearDown delete it.
    j = aberta;
    EXPECT_TRUE(j->vAcessoRequerimento);
    EXPECT_EQ(j->vOrigem, 2);
    EXPECT_EQ(j->modo(), ModoRequerimento);
}

// A window closed by the clerk and opened again from the menu reloads the queue as it now stands.
TEST_F(FilaJanela, TheMenuWindowOpensAgainAfterItWasClosed)
{
    Registra();
    requerimento(1);
    mensagem({.tipo = 1, .num = 1, .cel = "11999998888"});
    // Only visible windows count, since a closed one can stay in the widget list until its
    // deferred deletion is carried out.
    auto abertaPeloMenu = [] {
        FrmMonitoraCorrespondencia *f = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *x = dynamic_cast<FrmMonitoraCorrespondencia *>(w); x && x->isVisible())
                f = x;
        return f;
    };
    ASSERT_TRUE(executaAcao("mnuEnviarSmsEmail"));
    QPointer<FrmMonitoraCorrespondencia> primeira = abertaPeloMenu();
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(primeira->modelo().linhas().size(), 1);
    primeira->close();
    // No event loop runs here, so the deletion posted by close() is carried out by hand. The null
    // pointer then shows that closing destroys the window and does not merely hide it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeira.isNull());

    mensagem({.tipo = 1, .num = 1, .cel = "11988887777"});
    ASSERT_TRUE(executaAcao("mnuEnviarSmsEmail"));
    FrmMonitoraCorrespondencia *segunda = abertaPeloMenu();
    ASSERT_NE(segunda, nullptr);
    j = segunda;
    // The message queued between the two openings is there, so the second window read the table
    // afresh.
    EXPECT_EQ(j->modelo().linhas().size(), 2);
    EXPECT_EQ(j->modo(), ModoRequerimento);
}

// Cut notices: positions by tbTempOrdemCorte, gaps kept, e-mails from N + 1.
class Corte : public FilaJanela {
protected:
    // Connection 20 is listed for cutting but has no user, which leaves a gap at position 2.
    // Connection 30 has a user without number or address, so its rows exist but cannot be sent.
    void SetUp() override
    {
        FilaJanela::SetUp();
        usuario(10, " ANA ", "11999998888", "ana@x.com");
        usuario(30, "BIA", "", "");
        for (int lig : {10, 20, 30})
            contas().exec("INSERT INTO tbTempOrdemCorte (Cod_lig) VALUES (?)", {lig});
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 15, "CORTE SMS");
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 17, "CORTE EMAIL");
        LeGrava_ControleTelas(true, estado().Sistema_Contas, kTelaSMSEmail, 18, "AVISO DE CORTE");
    }
    // The keys are padded with zeros to ten digits, so ordering them as text also orders them by
    // number.
    QStringList chaves()
    {
        QStringList l;
        for (const db::Row &r : contas().query("SELECT Indice FROM TEMPORARIO ORDER BY Indice"))
            l << r.text("Indice");
        return l;
    }
};

TEST_F(Corte, NoticesAreNumberedByPositionWithGaps)
{
    // With three listed connections, SMS take positions 1 to 3 and e-mails 4 to 6. Connection 20
    // has no user, so 2 and 5 are missing. With e-mails alone they start at 1 and give 1 and 3.
    // The second case also shows that a new filling replaces the rows of the one before.
    const struct { bool sms, email; QStringList chaves; } casos[] = {
        {true, true, {"0000000001", "0000000003", "0000000004", "0000000006"}},
        {false, true, {"0000000001", "0000000003"}},
    };
    for (const auto &c : casos) {
        j = new FrmMonitoraCorrespondencia;
        ASSERT_TRUE(j->PreencheComunicadoCorte(c.sms, c.email));
        EXPECT_EQ(chaves(), c.chaves);
        EXPECT_EQ(j->windowTitle(), u8("Gerenciar comunicados de corte (via SMS, via email)"));
        EXPECT_EQ(j->vAssunto, "AVISO DE CORTE");
        delete j.data();
    }
    // Key 3 was an SMS in the first case and is an e-mail in the second: a key says nothing about
    // the kind of row.
    EXPECT_EQ(contas().scalar("SELECT Memo01 FROM TEMPORARIO WHERE Indice = '0000000003'").toString(), "CORTE EMAIL");
}

TEST_F(Corte, RowsWithoutNumberOrAddressCannotBeMarked)
{
    j = new FrmMonitoraCorrespondencia;
    ASSERT_TRUE(j->PreencheComunicadoCorte(true, true));
    const auto &l = j->modelo().linhas();
    ASSERT_EQ(l.size(), 4);
    // By kind: SMS of 10 and 30, e-mail of 10 and 30.
    EXPECT_TRUE(l[0].marcada);
    EXPECT_FALSE(l[1].marcada);
    EXPECT_TRUE(l[2].marcada);
    EXPECT_FALSE(l[3].marcada);
    EXPECT_EQ(j->marcadas(), 2);
    // Two of the four rows can never be marked, so the select-all box starts out clear.
    EXPECT_FALSE(j->ChkSelecionarTudo->isChecked());
    EXPECT_EQ(j->lblInfo->text(), "Total:");
    caixa::Roteiro r;
    // A click on such a row explains why it is refused and leaves the count at 2; the text depends
    // on whether the number or the address is missing.
    j->MsGrid_Click(1, 0);
    j->MsGrid_Click(3, 0);
    EXPECT_EQ(r.textos(), QStringList({u8("Atenção!\rEsse registro não possui o celular do usuário.\r"
                                          "Não será possível selecioná-lo."),
                                       u8("Atenção!\rEsse registro não possui o email do usuário.\r"
                                          "Não será possível selecioná-lo.")}));
    EXPECT_EQ(j->marcadas(), 2);
}

TEST_F(Corte, ASavedSelectionComesBackWithoutRowsWhoseKeyIsInUse)
{
    j = new FrmMonitoraCorrespondencia;
    ASSERT_TRUE(j->PreencheComunicadoCorte(true, false));
    caixa::Roteiro r;
    // Yes at closing copies the two notices, keys 1 and 3, into TEMPORARIO_FILAENVIO for the next
    // opening.
    r.responde(caixa::Yes);
    j->cmdSair_Click();
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO_FILAENVIO").toInt(), 2);
    // Another caller fills the table meanwhile; its key 1 wins.
    contas().exec("DELETE FROM TEMPORARIO");
    contas().exec("INSERT INTO TEMPORARIO (Indice, valor06, campo03, valor25, valor11, valor14, Memo01) "
                  "VALUES ('0000000001', 77, 'OUTRO', 0, 1, 0, 'CARTA')");
    j = new FrmMonitoraCorrespondencia;
    j->vAcessoOrdemCorte = false;
    // Loading puts the saved rows back only where their key is free: key 3 returns, while key 1
    // now belongs to the other caller's letter and the saved one is dropped. The saved table is
    // emptied in both cases, so nothing is restored twice.
    j->Carrega();
    EXPECT_EQ(chaves(), QStringList({"0000000001", "0000000003"}));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO_FILAENVIO").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT campo03 FROM TEMPORARIO WHERE Indice = '0000000001'").toString(), "OUTRO");
    // Plain mode: the printed option is there and the work-table rows come first.
    EXPECT_FALSE(j->OptImpressa->isHidden());
    ASSERT_EQ(j->modelo().rowCount(), 2);
    EXPECT_EQ(j->modelo().linhas()[0].coluna(12), "-");
    // No at closing empties the whole work table.
    r.responde(caixa::No);
    j->cmdSair_Click();
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 0);
}

TEST_F(Corte, AnotherWorkstationHoldingTheWorkTableStopsTheFilling)
{
    auto outra = outraConexao(contas().ownDb(), contas().otherDb());
    // The lock is held by a second connection for as long as trava lives, so it must stay in scope
    // during the filling.
    auto trava = BloqTemporario(*outra);
    caixa::Roteiro r;
    // Cancel gives up waiting for the lock. The filling then returns false before writing
    // anything, so the other station's table is left as it was.
    r.responde(caixa::Cancel);
    j = new FrmMonitoraCorrespondencia;
    EXPECT_FALSE(j->PreencheComunicadoCorte(true, true));
    EXPECT_EQ(r.quantas(), 1);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM TEMPORARIO").toInt(), 0);
}

} // namespace
