/*
 * Checks how a request's service order is released for execution, fully or for an inspection
 * alone, from the consultation screen. Tests seed requests and orders, open the screen with
 * Consulta, queue answers in a Roteiro and call a click handler, then compare the OSconfirmada
 * mark, the text shown on screen and the audit rows. The mark is the state shared by the three
 * ways in: the release button, the paid-bill box and the further-inspection button. Later tests
 * change the request through a second connection after the screen has loaded, so the order of
 * opening, changing and clicking matters there.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/liberacao_consulta.h"
#include "consult/registra.h"
#include "harness/duas_estacoes.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

// Seeds the two request types but no requests. The type picks the path: a request of type 1 may be
// released for inspection alone, one of type 2 goes straight to the full release.
class LiberacaoTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        estado().ModoDesenvolvimento = true;
        Registra();
        insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA"}});
        // Type 1 issues two inspections; type 2 none.
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 1}, {"Descricao", "AGUA"},
                                            {"TempoExecucao", "D001"}, {"emite_vistoria", "02"}, {"emite_os", "S"}});
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 2}, {"tipo", 2}, {"Descricao", "CORTE"},
                                            {"TempoExecucao", "D001"}, {"emite_vistoria", "00"}, {"emite_os", "S"}});
    }
    // The window is closed and its pending deletion delivered before the base class tears down,
    // also when an ASSERT ended the test early.
    void TearDown() override
    {
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegrasTeste::TearDown();
    }
    // Adds a request together with its connection type row. The confirmada mark has three values,
    // shown on screen as follows: N is "NÃO", Y is "SIM - VISTORIA" (released for inspection only)
    // and S is "SIM" (released in full).
    void requerimento(qint32 num, int tipo, int situacao, const QString &obs = {}, const char *confirmada = "N")
    {
        insere(req(), "Requerimento", {{"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                                       {"tipo_requerimento", tipo}, {"Situacao", situacao}, {"dv_requerimento", 1},
                                       {"observacaoReq", obs}, {"OSconfirmada", confirmada}});
        insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                                              {"cod_tipo_ligacao", 1}});
    }
    // The first argument is the request and the second the order. An order counts as an inspection
    // by its natureza text, not by a separate flag.
    void ordem(qint32 num, int numOS, const char *situacao, const QString &natureza)
    {
        insere(req(), "OS", {{"num_os", numOS}, {"ano_os", 2024}, {"dv_os", 1}, {"num_requerimento", num},
                             {"data_ref_requerimento", "202403"}, {"situacao", situacao}, {"natureza", natureza}});
    }
    // The column name is joined into the SQL because a placeholder can stand for a value but not
    // for a name. The number alone finds the row, as a test uses each request number once.
    QString coluna(qint32 num, const char *col)
    {
        return req().scalar(QString("SELECT ") + col + " FROM Requerimento WHERE num_requerimento = ?", {num}).toString();
    }
    // Counts over the whole table, so the totals expected in a test add up across its blocks.
    int auditoria(const char *op) { return conta(QString("SELECT COUNT(*) FROM Auditoria WHERE Operacao = '") + op + "'"); }
};

// Both checks over the request's inspection orders, a nature in lower case
// counting as one; a second connection counts the same at the same time.
TEST_F(LiberacaoTeste, TheTwoChecksFollowTheInspectionOrders)
{
    requerimento(1, 1, 3);                                 // next order: the first inspection
    requerimento(2, 1, 3);
    ordem(2, 20, "0", "VISTORIA 01/02: AGUA");             // an open one
    requerimento(3, 1, 3);
    ordem(3, 30, "1", "VISTORIA 01/02: AGUA");
    ordem(3, 31, "1", "VISTORIA 02/02: AGUA");             // both issued
    requerimento(4, 2, 3);                                 // a type without inspections
    requerimento(5, 1, 3);
    ordem(5, 50, "0", "vistoria 01/02: agua");
    requerimento(6, 1, 95);                                // next order plain, an inspection pending
    ordem(6, 60, "1", "VISTORIA 01/02: AGUA");
    ordem(6, 61, "0", "AGUA");
    requerimento(7, 1, 95);
    ordem(7, 70, "1", "VISTORIA 01/02: AGUA");             // no order left in '0' or '4'
    // The two checks are independent. Request 7 has no order waiting, so "inspection only" is
    // false, yet one of its two inspections is still to be issued and can be released. Request 6
    // does have an order waiting, but "AGUA" is not an inspection, so it does not count as an open
    // one.
    const struct {
        qint32 num;
        bool somente;
        NovaVistoria nova;
    } casos[] = {{1, true, NovaVistoria::Liberavel},  {2, true, NovaVistoria::Aberta},
                 {3, true, NovaVistoria::TodasEmitidas}, {4, false, NovaVistoria::Nao},
                 {5, true, NovaVistoria::Aberta},     {6, true, NovaVistoria::Liberavel},
                 {7, false, NovaVistoria::Liberavel}};
    // Connects to the same two databases under another workstation name.
    auto outra = outraConexao("REQUERIM", "CONTAS", "ESTACAO2");
    for (const auto &c : casos) {
        EXPECT_EQ(Verifica_SomenteVistoria(req(), c.num, "202403", "N"), c.somente) << c.num;
        EXPECT_EQ(Verifica_NovaVistoria(req(), c.num, "202403", "N"), c.nova) << c.num;
        EXPECT_EQ(Verifica_SomenteVistoria(*outra, c.num, "202403", "N"), c.somente) << c.num;
    }
    // Takes inspections away from both types. Request 1 then gets SemTipo, whereas request 4 got
    // Nao above while type 1 still issued them: Nao speaks of the request's own type, SemTipo of
    // there being no such type at all.
    req().exec("UPDATE Tipo_Requerimento SET emite_vistoria = '00'");
    EXPECT_EQ(Verifica_NovaVistoria(req(), 1, "202403", "N"), NovaVistoria::SemTipo);
    EXPECT_FALSE(Verifica_SomenteVistoria(req(), 1, "202403", "N"));
}

// The release button: the plain question for a type without inspections;
// the inspection alone keeps the button; No twice writes nothing.
TEST_F(LiberacaoTeste, TheReleaseButtonAsksByTheInspectionCheck)
{
    requerimento(4, 2, 3);
    requerimento(1, 1, 3);
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000004.032024-1");
        r.responde(caixa::Yes);
        j->CmdOSconfirmada_Click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, u8("Atenção...! Você realmente deseja LIBERAR a ordem de serviço para execução?"));
        EXPECT_EQ(coluna(4, "OSconfirmada"), "S");
        EXPECT_EQ(j->TxtOSconfirmada->text(), "SIM");
        // isHidden reports the button's own hiding; isVisible would also be false whenever the
        // window itself is not on screen.
        EXPECT_TRUE(j->CmdOSconfirmada->isHidden());
        EXPECT_EQ(auditoria("241"), 1);
    }
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
    // Request 1 has an inspection next, so declining "inspection only?" leads to a second question
    // instead of ending there.
    r.responde(caixa::No).responde(caixa::No);
    j->CmdOSconfirmada_Click();
    EXPECT_EQ(r.quantas(), 2);
    EXPECT_EQ(coluna(1, "OSconfirmada"), "N");
    // Still the one row written for request 4 above.
    EXPECT_EQ(auditoria("241"), 1);
    // Shown explicitly so that the isHidden check below depends on what the coming click does.
    j->CmdOSconfirmada->show();
    r.responde(caixa::Yes);
    j->CmdOSconfirmada_Click();
    // A single Yes to the first question marks Y, and the button stays.
    EXPECT_EQ(coluna(1, "OSconfirmada"), "Y");
    EXPECT_EQ(j->TxtOSconfirmada->text(), "SIM - VISTORIA");
    EXPECT_FALSE(j->CmdOSconfirmada->isHidden());
    EXPECT_EQ(auditoria("241"), 2);
    // The sort is by text, not by time: "000004.032024-1" stands above "000001.032024-1", so this
    // reads the row of the first block and checks how the request is written in the audit.
    EXPECT_EQ(contas().scalar("SELECT Auditoria FROM Auditoria WHERE Operacao = '241' ORDER BY Auditoria DESC "
                              "LIMIT 1").toString().trimmed(),
              "000004.032024-1");
}

// The paid-bill box: the note in front of the observation (alone when it
// was blank), audit 377, then the release; on "SIM - VISTORIA" only the
// note and its row; declining keeps them and clears the box.
TEST_F(LiberacaoTeste, ThePaidBillBoxWritesTheNoteThenReleases)
{
    requerimento(1, 1, 1, "OBS ANTIGA");
    // Two blanks count as no observation, and the Y mark means the inspection is already released.
    requerimento(2, 1, 1, "  ", "Y");
    requerimento(4, 2, 1);
    const QString nota = u8("* Liberação da OS com apresentação da conta paga.");
    // Set before the screens open, since the panel with the paid-bill box is expected to show once
    // they have loaded.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 8, "SIM");
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
        ASSERT_FALSE(j->PanelLiberarOS->isHidden());
        // The first Yes accepts the note, the second the inspection-only release.
        r.responde(caixa::Yes).responde(caixa::Yes);
        // setChecked does not emit clicked, so the handler is called by hand, after the box has
        // the state it will read.
        j->ChkLiberarOS->setChecked(true);
        j->ChkLiberarOS_Click();
        EXPECT_EQ(r.quantas(), 2);
        // The note and the old text are separated by a lone carriage return, with no line feed.
        EXPECT_EQ(coluna(1, "observacaoReq"), nota + "\rOBS ANTIGA");
        EXPECT_EQ(coluna(1, "OSconfirmada"), "Y");
        // The mark is Y as after the button's inspection release, but here the button is hidden;
        // that test uses Situacao 3, this one 1.
        EXPECT_TRUE(j->CmdOSconfirmada->isHidden());
    }
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000002.032024-1");
        ASSERT_EQ(j->TxtOSconfirmada->text(), "SIM - VISTORIA");
        r.responde(caixa::Yes);
        j->ChkLiberarOS->setChecked(true);
        j->ChkLiberarOS_Click();
        EXPECT_EQ(r.quantas(), 1);
        // No carriage return follows the note when there was nothing to keep after it.
        EXPECT_EQ(coluna(2, "observacaoReq"), nota);
        // No release was attempted, so nothing clears the box.
        EXPECT_TRUE(j->ChkLiberarOS->isChecked());
    }
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000004.032024-1");
        r.responde(caixa::Yes);
        j->ChkLiberarOS->setChecked(true);
        j->ChkLiberarOS_Click();
        // For a type without inspections, accepting the note is enough: the full release follows
        // with no question of its own.
        EXPECT_EQ(r.quantas(), 1);
        EXPECT_EQ(coluna(4, "OSconfirmada"), "S");
    }
    // Requests 1, 2 and 4 each got a note; requests 1 and 4 were also released, which gives three
    // rows against two.
    EXPECT_EQ(auditoria("377"), 3);
    EXPECT_EQ(auditoria("241"), 2);
    // Declining the inspection after the note keeps the note and its row.
    requerimento(6, 1, 1);
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000006.032024-1");
    r.responde(caixa::Yes).responde(caixa::No);
    j->ChkLiberarOS->setChecked(true);
    j->ChkLiberarOS_Click();
    EXPECT_FALSE(j->ChkLiberarOS->isChecked());
    EXPECT_EQ(coluna(6, "OSconfirmada"), "N");
    EXPECT_EQ(coluna(6, "observacaoReq"), nota);
    // The note's row takes the count from three to four even though the release was declined, so
    // the note is not undone with it.
    EXPECT_EQ(auditoria("377"), 4);
    EXPECT_EQ(auditoria("241"), 2);
}

// A further inspection: both refusals, then the release that unblocks it.
TEST_F(LiberacaoTeste, AFurtherInspectionIsRefusedOrReleased)
{
    requerimento(2, 1, 3);
    ordem(2, 20, "0", "VISTORIA 01/02: AGUA");
    requerimento(3, 1, 3);
    ordem(3, 30, "1", "VISTORIA 01/02: AGUA");
    ordem(3, 31, "1", "VISTORIA 02/02: AGUA");
    requerimento(1, 1, 3);
    // Request 2 has its first inspection still open; request 3 has had both of its two issued. The
    // trailing blank belongs to the expected messages.
    const struct {
        const char *numero, *mensagem;
    } recusas[] = {{"000002.032024-1", "Existe vistoria em aberto. "},
                   {"000003.032024-1", "Todas as vistorias para este requerimento foram emitidas. "}};
    for (const auto &c : recusas) {
        // A new script per case makes its box count start from zero. A refusal asks nothing, so no
        // answer is queued.
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta(c.numero);
        j->Cmd_LiberaNovaVistoria_Click();
        ASSERT_EQ(r.quantas(), 1);
        EXPECT_EQ(r.ultima().texto, c.mensagem);
    }
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
    // Yes confirms the release; No declines the offer to print the order.
    r.responde(caixa::Yes).responde(caixa::No);
    j->Cmd_LiberaNovaVistoria_Click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_EQ(r.ultima().texto, u8("Ordem de serviço de VISTORIA liberada com sucesso.\r\rDeseja imprimi-la?"));
    EXPECT_EQ(coluna(1, "OSconfirmada"), "Y");
    // Besides setting the same Y mark and audit code as the release button, this path sets the
    // block on a new inspection to N.
    EXPECT_EQ(coluna(1, "Bloqueia_NovaVistoria"), "N");
    EXPECT_EQ(j->TxtOSconfirmada->text(), "SIM - VISTORIA");
    EXPECT_EQ(auditoria("241"), 1);
}

// The release decides from the request under lock: a full release another
// workstation made while the screen was open is not turned into an
// inspection-only one, and a request removed meanwhile is not found, never
// released or audited.
TEST_F(LiberacaoTeste, TheReleaseActsOnlyOnTheMarkShownAndNeverOnARemovedRequest)
{
    requerimento(1, 1, 3); // its next order is an inspection: "inspection only?" is asked
    requerimento(4, 2, 3);
    // Stands for another workstation, whose changes this screen does not see until it reads the
    // request again.
    SegundaEstacao outra(params);
    {
        caixa::Roteiro r;
        FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000001.032024-1");
        // The screen has to have loaded N before the other station writes S; otherwise the click
        // would not start from an outdated mark.
        ASSERT_EQ(j->TxtOSconfirmada->text(), u8("NÃO"));
        outra.req().exec("UPDATE Requerimento SET OSconfirmada = 'S' WHERE num_requerimento = 1");
        // One answer is enough: Yes goes to the inspection question, and the second box is the
        // notice.
        r.responde(caixa::Yes);
        j->CmdOSconfirmada_Click();
        ASSERT_EQ(r.quantas(), 2);
        EXPECT_TRUE(r.ultima().texto.contains(u8("outra estação"))) << r.ultima().texto.toStdString();
        EXPECT_EQ(coluna(1, "OSconfirmada"), "S");
        EXPECT_EQ(auditoria("241"), 0);
        EXPECT_EQ(j->TxtOSconfirmada->text(), "SIM"); // reloaded
    }
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000004.032024-1");
    // Removed between loading and clicking, so the question is still asked from what the screen
    // holds.
    outra.req().exec("DELETE FROM Requerimento WHERE num_requerimento = 4");
    r.responde(caixa::Yes);
    j->CmdOSconfirmada_Click();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains(u8("não encontrado"))) << r.ultima().texto.toStdString();
    EXPECT_NE(j->TxtOSconfirmada->text(), "SIM");
    EXPECT_EQ(auditoria("241"), 0);
    // The refused release must not bring the row back.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento = 4").toInt(), 0);
}

// The paid bill ticked on two screens: the note goes in once, with one
// audit row and one release; the second screen is told and reloaded.
TEST_F(LiberacaoTeste, ThePaidBillTickedOnTwoScreensWritesTheNoteOnce)
{
    requerimento(4, 2, 1, "OBS ANTIGA");
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 8, "SIM");
    const QString nota = u8("* Liberação da OS com apresentação da conta paga.");
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000004.032024-1");
    ASSERT_FALSE(j->PanelLiberarOS->isHidden());
    // The other screen's note and release.
    SegundaEstacao outra(params);
    // Leaves the row as a completed paid-bill release would: note, carriage return, old text, and
    // the full mark. It is plain SQL and writes no audit row.
    outra.req().exec("UPDATE Requerimento SET observacaoReq = ?, OSconfirmada = 'S' WHERE num_requerimento = 4",
                     {nota + "\rOBS ANTIGA"});
    r.responde(caixa::Yes);
    j->ChkLiberarOS->setChecked(true);
    j->ChkLiberarOS_Click();
    // The question about the note, then the notice that another station changed the request.
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains(u8("outra estação"))) << r.ultima().texto.toStdString();
    // A second write would have put the note in front again, giving it twice before "OBS ANTIGA".
    EXPECT_EQ(coluna(4, "observacaoReq"), nota + "\rOBS ANTIGA");
    EXPECT_EQ(auditoria("377"), 0); // nothing audited here
    EXPECT_EQ(auditoria("241"), 0);
    EXPECT_FALSE(j->ChkLiberarOS->isChecked());
    EXPECT_TRUE(j->PanelLiberarOS->isHidden()); // the note stands first now
    EXPECT_EQ(j->TxtOSconfirmada->text(), "SIM");
}

// A request cancelled or transferred by another workstation since the
// screen loaded it is not released: the clerk is told what it is now, and
// neither the mark nor audit 241 is written.
TEST_F(LiberacaoTeste, ARequestCancelledOrTransferredSinceTheScreenLoadedIsNotReleased)
{
    // Pairs each Situacao value with the word the message uses for it.
    const struct {
        int situacao;
        const char *agora;
    } casos[] = {{7, "cancelado"}, {5, "transferido"}};
    SegundaEstacao outra(params);
    qint32 num = 10;
    for (const auto &c : casos) {
        // Incremented before use, so the cases run on requests 11 and 12 and neither sees what the
        // other left. Type 2 keeps it to one plain question.
        requerimento(++num, 2, 3);
        caixa::Roteiro r;
        // Padding to six digits turns 11 into "000011.032024-1".
        FrmRequerimentoConsulta *j =
            FrmRequerimentoConsulta::Consulta(QString("%1.032024-1").arg(num, 6, 10, QChar('0')));
        ASSERT_EQ(j->TxtOSconfirmada->text(), u8("NÃO"));
        outra.req().exec("UPDATE Requerimento SET Situacao = ? WHERE num_requerimento = ?", {c.situacao, num});
        r.responde(caixa::Yes);
        j->CmdOSconfirmada_Click();
        // The message writes the same request with a slash and no digit, as "000011.03/2024". The
        // first arg fills %1 and the second %2, so their order matters.
        EXPECT_EQ(r.ultima().texto, u8("O requerimento %1.03/2024 foi alterado em outra estação: agora está %2. "
                                       "Nada foi feito.")
                                        .arg(num, 6, 10, QChar('0'))
                                        .arg(u8(c.agora)));
        EXPECT_EQ(coluna(num, "OSconfirmada"), "N");
        EXPECT_EQ(auditoria("241"), 0);
        // Closes and destroys this case's screen before the next one opens, so that Consulta does
        // not meet a window still holding the previous request.
        j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
