/*
 * Plays a clerk at the monitoring window: clicks on the scheduling grid (tab 1) and the
 * collector-team grid (tab 2) while dialogs are answered from a script, then checks the cells, the
 * messages and the database rows that result. The fixture stores its scheduled orders before it
 * opens the window, and tests find a row by order number before they click it. A caixa::Roteiro is
 * loaded with answers in the order the dialogs will come, and is read afterwards for the texts
 * shown. Data changed under an open window reaches a grid when its tab is entered again, hence the
 * steps to tab 0 and back.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "orders/painel_janela_teste.h"
#include "orders/panel/equipes_painel.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/panel/programacao_painel.h"
#include "harness/chave_os.h"
#include "harness/intercalacao.h"
#include "harness/tabela_travada.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

// Orders 80 to 84 of requests 1 to 5: team 5 on the 22nd (80), team 6 on
// the 22nd (81, 84), team 5 on the 23rd (82) and on the 24th (83).
class ProgramacaoPainel : public LiberacaoJanelaPainel {
protected:
    // The teams, requests, orders and schedules must all be stored before the window is opened,
    // because the grids are filled from the database. The step to tab 1 comes last and leaves each
    // test on the scheduling grid.
    void SetUp() override
    {
        LiberacaoJanelaPainel::SetUp();
        insere(req(), "equipe_membro", {{"cod_membro", 1}, {"nome", "JOSE"}, {"situacao", "A"}, {"supervisor_os", "N"}});
        // Both teams share member 1, so that one row of equipe_membro serves them.
        for (const auto &[cod, nome] : {std::pair{5, "EQUIPE SUL"}, std::pair{6, "EQUIPE NORTE"}})
            insere(req(), "EQUIPE", {{"cod_equipe", cod}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                     {"descricao", nome}, {"situacao", "A"}});
        const struct {
            qint32 os;
            int equipe, dia;
        } agendas[] = {{80, 5, 22}, {81, 6, 22}, {84, 6, 22}, {82, 5, 23}, {83, 5, 24}};
        // The request number is derived from the order number: order 80 belongs to request 80 - 79
        // = 1, order 84 to request 5. Tests that update a request by number rely on this.
        for (const auto &a : agendas) {
            requerimento(a.os - 79, 3, antes(2));
            os(a.os - 79, a.os, "0", "CONSERTO DE RAMAL");
            insere(req(), "OS_AGENDAMENTO", {{"num_os", a.os}, {"ano_os", 2024}, {"data_agendamento", antes(1)},
                                             {"data_execucao", QDateTime(QDate(2024, 3, a.dia), QTime(0, 0))},
                                             {"cod_equipe", a.equipe}, {"situacao", "A"}});
        }
        // Closed history of order 81.
        insere(req(), "OS_AGENDAMENTO", {{"num_os", 81}, {"ano_os", 2024}, {"data_agendamento", antes(9)},
                                         {"data_execucao", antes(8)}, {"cod_equipe", 5}, {"situacao", "B"}});
        abreCarregado();
        f->Tabela->setCurrentIndex(1);
    }
    // A cell that was never given an item reads as an empty string, so callers can compare texts
    // without a null check.
    QString cel(int r, int c)
    {
        const QTableWidgetItem *i = f->GridProg->item(r, c);
        return i ? i->text() : QString();
    }
    // Day, team and order of each row from row 2 ("" for a blank row).
    QStringList grade()
    {
        QStringList l;
        // Rows 0 and 1 are skipped: row 1 is the filter row, and the data starts at row 2. An
        // empty order cell (column 6) marks a separator.
        for (int r = 2; r < f->GridProg->rowCount(); ++r)
            l << (cel(r, 6).isEmpty() ? QString() : cel(r, 0) + " " + cel(r, 1).left(3) + " " + cel(r, 6).left(6));
        return l;
    }
    // Finds the grid row of an order by the six-digit number that opens column 6; "000082.2024-2"
    // gives 82. Separators convert to 0 and so match no order. Returns -1 when the order is not on
    // the grid, which tests use to check that it left. Look the row up again after a cancel, since
    // rows move.
    int linhaProg(qint32 os)
    {
        for (int r = 2; r < f->GridProg->rowCount(); ++r)
            if (cel(r, 6).left(6).toInt() == os)
                return r;
        return -1;
    }
    void TearDown() override
    {
        // Handlers registered by a test hold references to its local lists, so they must not
        // outlive it.
        limpaAcoes();
        LiberacaoJanelaPainel::TearDown();
    }
    // Joins the states of an order's schedule rows in alphabetical order, one letter a row. Order
    // 81 starts as "AB", its active schedule plus the closed one, and reads "BC" once the active
    // one is cancelled.
    QString situacoes(qint32 os)
    {
        QStringList l;
        for (const db::Row &r :
             req().query("SELECT situacao FROM OS_AGENDAMENTO WHERE num_os = ? ORDER BY situacao", {os}))
            l << r.text("situacao");
        return l.join("");
    }
};

} // namespace

// Pins the layout the other tests count on: 80 in row 2, a separator in 3, 81 and 84 in 4 and 5, a
// separator in 6, 82 and 83 in 7 and 8, and a closing separator in 9.
TEST_F(ProgramacaoPainel, TeamsAreSeparatedByABlankRowAndEqualCellsMerge)
{
    EXPECT_EQ(grade(), (QStringList{"22/03/2024 005 000080", "", "22/03/2024 006 000081", "22/03/2024 006 000084", "",
                                    "23/03/2024 005 000082", "24/03/2024 005 000083", ""}));
    // Column 0 merges by day and column 1 by team, each on its own: rows 4 and 5 share both, while
    // rows 7 and 8 share team 5 but not the day.
    EXPECT_EQ(f->GridProg->rowSpan(4, 0), 2);
    EXPECT_EQ(f->GridProg->rowSpan(4, 1), 2);
    EXPECT_EQ(f->GridProg->rowSpan(7, 1), 2) << "the same team on two days";
    EXPECT_EQ(f->GridProg->rowSpan(7, 0), 1);
    EXPECT_EQ(cel(2, 1), "005 - EQUIPE SUL");
    EXPECT_EQ(cel(2, 8), "DAS FLORES, 120 - CENTRO");
    EXPECT_EQ(cel(2, 7), "CONSERTO DE RAMAL");
    EXPECT_EQ(f->GridProg->item(2, 6)->background().color(), QColor(192, 255, 255));

    // An order whose request's team has an open collector batch is left out.
    req().exec("UPDATE Requerimento SET cod_equipe = 6 WHERE num_requerimento = 2");
    insere(req(), "Os_coletor", {{"numarq", 55}, {"dataprocarq", "202403"}, {"situacao", 0}, {"num_coletor", 6}});
    // Selecting the tab that is already current changes nothing in a QTabWidget, so the test has
    // to leave tab 1 and return to have the grid filled again.
    f->Tabela->setCurrentIndex(0);
    f->Tabela->setCurrentIndex(1);
    EXPECT_EQ(linhaProg(81), -1);
    // Order 84 is scheduled for team 6 as well, but its request 5 was not given that team above.
    // The exclusion goes by the team of the request, not by the team of the schedule.
    EXPECT_NE(linhaProg(84), -1);
}

// Clicks in column 5 ask first about the one order and, if that is declined, about every order of
// the same team and day. Either way the word CONFIRMADO has to be typed before anything is
// written.
TEST_F(ProgramacaoPainel, CancellingOneOrAGroupSetsOnlyActiveRowsAndPutsTheOrdersBackOnTheMainList)
{
    caixa::Roteiro roteiro;
    f->GridProg_Click(3, 5); // the separator row
    EXPECT_EQ(roteiro.quantas(), 0);

    // One order, a wrong word.
    roteiro.responde(caixa::Yes).respondeTexto("CONFIRMA");
    // Yes to the first question picks the single order, and the group question is not asked.
    f->GridProg_Click(linhaProg(82), 5);
    EXPECT_EQ(roteiro.ultima().texto, u8("Falha na CONFIRMAÇÃO, o processo será interrompido!"));
    EXPECT_EQ(situacoes(82), "A");

    // The group of team 6 on the 22nd, from its first row; the word in lower case.
    roteiro.limpa();
    // Answers in dialog order: No to the single order, Yes to the group, the typed word, No to
    // reloading the main list. With the reload declined, the rows found on that list below were
    // put there by the cancel itself.
    roteiro.responde(caixa::No).responde(caixa::Yes).respondeTexto("confirmado").responde(caixa::No);
    // Read before the click, since the cancel takes the row off the grid.
    const QString os81 = cel(linhaProg(81), 6);
    f->GridProg_Click(linhaProg(81), 5);
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("Deseja cancelar a programação da a O.S ") + os81 + " para a equipe 006 - EQUIPE NORTE?",
                           u8("Deseja cancelar a programação de TODAS as O.S's para a equipe 006 - EQUIPE NORTE e data "
                              "de programação 22/03/2024?"),
                           u8("Digite CONFIRMADO para realizar o cancelamento."),
                           "Deseja recarregar a lista de OS/Requerimentos?"}));
    // Order 81 had two schedule rows, "AB": the active one turned to C and the closed one kept its
    // B.
    EXPECT_EQ(situacoes(81), "BC") << "closed history is left alone";
    EXPECT_EQ(situacoes(84), "C");
    EXPECT_EQ(situacoes(80), "A");
    // With team 6 gone, team 5's orders stand next to each other and one closing separator is
    // left.
    EXPECT_EQ(grade(), (QStringList{"22/03/2024 005 000080", "23/03/2024 005 000082", "24/03/2024 005 000083", ""}));
    int devolvidas = 0;
    // The whole main list is searched, as the place where the orders come back is not assumed.
    // Column 5 holds the order and column 6 the address; a returned row must also be in the
    // Liberada state.
    for (int r = kPrimeiraLinha; r < f->modeloGrade->rowCount(); ++r)
        if (f->modeloGrade->celula(r, 5).left(6) == "000081" || f->modeloGrade->celula(r, 5).left(6) == "000084") {
            ++devolvidas;
            EXPECT_EQ(f->modeloGrade->celula(r, 6), "DAS FLORES, 120 - CENTRO");
            EXPECT_EQ(f->modeloGrade->linhaDados(r).estado, EstadoLinha::Liberada);
        }
    EXPECT_EQ(devolvidas, 2);
    // The last data row is the first one plus the count less one: with 3 data rows, kPrimeiraLinha
    // + 2.
    EXPECT_TRUE(f->modeloGrade->celula(kPrimeiraLinha + f->modeloGrade->linhasDados() - 1, 11).endsWith("-x"));

    // A group started on the 23rd stops before the 24th.
    roteiro.limpa();
    roteiro.responde(caixa::No).responde(caixa::Yes).respondeTexto("CONFIRMADO").responde(caixa::No);
    // Orders 82 and 83 are in adjoining rows of team 5 with no separator between them, so the
    // blank rows alone do not bound a group; the day has to match too.
    f->GridProg_Click(linhaProg(82), 5);
    EXPECT_EQ(situacoes(82), "C");
    EXPECT_EQ(situacoes(83), "A");
}

// The schedule table is locked through a separate holder while the group cancel runs. The first
// pass gives up at the error box and must leave the data as it was; the second retries once the
// table is free.
TEST_F(ProgramacaoPainel, AGroupsCancelFailingOnTheDatabaseIsTheTranslatorsAndLeavesEveryRowAsItWas)
{
    auto travada = std::make_unique<TabelaTravada>(params, "REQUERIM", "OS_AGENDAMENTO");
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::No).responde(caixa::Yes).respondeTexto("CONFIRMADO").responde(caixa::Cancel);
    f->GridProg_Click(linhaProg(81), 5);
    // Four dialogs: the two questions, the word and the error box. A fifth would mean that the
    // cancel went on to the reload question after failing.
    ASSERT_EQ(roteiro.quantas(), 4) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(caixaDoTradutor(roteiro.ultima()));
    // The lock is dropped before the states are read, since those reads go to the locked table.
    travada.reset();
    EXPECT_EQ(situacoes(81), "AB");
    EXPECT_EQ(situacoes(84), "A");
    EXPECT_NE(linhaProg(81), -1);

    // Retry, once the other workstation lets go, cancels the group once.
    travada = std::make_unique<TabelaTravada>(params, "REQUERIM", "OS_AGENDAMENTO");
    roteiro.limpa();
    roteiro.responde(caixa::No).responde(caixa::Yes).respondeTexto("CONFIRMADO").responde(caixa::Retry).responde(
        caixa::No);
    // The lock is released when the Retry/Cancel box is shown, so the scripted Retry finds the
    // table free. The title and style are both checked, which keeps the earlier questions from
    // releasing it too soon.
    roteiro.aoMostrar([&](const caixa::Registro &r) {
        if (r.titulo == "Controle de Dados" && r.estilo == int(caixa::RepetirCancelar))
            travada.reset();
    });
    f->GridProg_Click(linhaProg(81), 5);
    // One active row became C and the history kept its B, so the failed first attempt left nothing
    // behind.
    EXPECT_EQ(situacoes(81), "BC");
    EXPECT_EQ(situacoes(84), "C");
    EXPECT_EQ(linhaProg(81), -1);
}

// Column 3 prints. Yes to the first question prints the one order; No leads to a second question
// about its team and day. The report is sent to a PDF, so no printer is needed.
TEST_F(ProgramacaoPainel, PrintingOneOrderOrTheRestOfItsTeamDayGroup)
{
    const QString pdf = dir.filePath("prog.pdf");
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(pdf);
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    f->GridProg_Click(linhaProg(80), 3);
    // No second question stands between the two messages: Yes to the single order ends the asking.
    EXPECT_EQ(roteiro.textos(), (QStringList{"Deseja imprimir a O.S " + cel(linhaProg(80), 6) + "?",
                                             u8("Término da impressão")}));
    EXPECT_TRUE(QFile::exists(pdf));

    // The batch from 81 prints 81 and 84 (team 6 on the 22nd).
    roteiro.limpa();
    // No declines the single order, so the group question is at index 1 of the texts and the end
    // message at index 2.
    roteiro.responde(caixa::No).responde(caixa::Yes);
    f->GridProg_Click(linhaProg(81), 3);
    EXPECT_EQ(roteiro.textos().value(1),
              u8("Deseja imprimir TODAS as O.S's para a equipe 006 - EQUIPE NORTE do dia 22/03/2024?\r\rATENÇÃO!\rAs "
                 "O.S's serão enviadas direto para a impressora."));
    EXPECT_EQ(roteiro.textos().value(2), u8("Término da impressão"));
    EXPECT_EQ(req().scalar("SELECT COUNT(DISTINCT valor06) FROM " + f->vTabelaTemporaria).toInt(), 1)
        << "the table holds the last order printed";
    // The temporary table is refilled for each order of the batch. Finding 84 in it shows that the
    // run started at 81 and reached the last order of the group.
    EXPECT_EQ(req().scalar("SELECT MAX(valor06) FROM " + f->vTabelaTemporaria).toInt(), 84);
}

// Column 2 opens the request's dossier and column 4 the closing of the order. Registered handlers
// stand in for both windows and record the value each would receive.
TEST_F(ProgramacaoPainel, DossierAndClosingIconsHandTheOrderOver)
{
    QStringList entregues;
    registraAcaoValor("FrmRequerimentoConsulta", [&](const QString &v) { entregues << "consulta " + v; });
    registraAcaoValor("FrmOS_Baixa", [&](const QString &v) { entregues << "baixa " + v; });
    caixa::Roteiro roteiro;
    const int r = linhaProg(82);
    f->GridProg_Click(r, 2);
    // The closing icon is clicked twice, first declined and then accepted: the question appears
    // twice but one "baixa" is handed over.
    roteiro.responde(caixa::No);
    f->GridProg_Click(r, 4);
    roteiro.responde(caixa::Yes);
    f->GridProg_Click(r, 4);
    const QString os = cel(r, 6);
    // The order goes over without its point and dash: "000082.2024-2" becomes "000082" + "2024" +
    // "2" = "00008220242". The request keeps its punctuation; order 82 belongs to request 3.
    EXPECT_EQ(entregues, (QStringList{"consulta 000003.032024-3", "baixa " + os.left(6) + os.mid(7, 4) + os.right(1)}));
    EXPECT_EQ(roteiro.textos(), QStringList(2, "Deseja baixar a O.S selecionada?"));
    EXPECT_TRUE(estado().vvBaixaChamadaExterna);

    // An order whose OS row is gone.
    req().exec("DELETE FROM OS WHERE num_os = 82");
    roteiro.limpa();
    // The grid was not reloaded after the delete, so row r still shows order 82. The click looks
    // the order up in the database and finds it missing.
    f->GridProg_Click(r, 2);
    EXPECT_EQ(roteiro.textos(), QStringList{u8("O.S não encontrada, entre em contato com o suporte técnico!")});
}

// Number 82 issued to request 3 of 2023 too: the schedule, by number, is
// one row of the lowest request's order, and its dossier icon opens that
// request (before as well as after the grid is loaded again).
TEST_F(ProgramacaoPainel, TheScheduleOfAnOrderNumberIssuedTwiceIsOneRowOfTheLowestRequestsOrder)
{
    // The key on OS has to go before a second order 82 can be stored.
    tiraChaveOS(req());
    requerimento(3, 3, antes(2), {{"data_ref_requerimento", "202302"}});
    os(3, 82, "0", "OUTRA", {{"data_ref_requerimento", "202302"}});
    QStringList entregues;
    registraAcaoValor("FrmRequerimentoConsulta", [&](const QString &v) { entregues << v; });
    caixa::Roteiro roteiro;
    // Clicked before any reload: the row on screen was loaded when 82 was issued once, yet the
    // dossier opened is already that of the 2023 request, so the request is looked up at the
    // click.
    f->GridProg_Click(linhaProg(82), 2);
    f->Tabela->setCurrentIndex(0);
    f->Tabela->setCurrentIndex(1);
    EXPECT_EQ(grade().filter("000082").size(), 1);
    // The service text tells the two orders apart: "OUTRA" belongs to the 2023 request.
    EXPECT_EQ(cel(linhaProg(82), 7), "OUTRA");
    f->GridProg_Click(linhaProg(82), 2);
    EXPECT_EQ(entregues, QStringList(2, "000003.022023-3")) << roteiro.textos().join("|").toStdString();
}

// Number 82 issued to request 2 too, both waiting to be printed: the
// schedule names the number alone, so its print prints the lowest request's
// order and takes that order's mark alone.
TEST_F(ProgramacaoPainel, ThePrintOfAScheduledOrderNumberIssuedTwicePrintsTheLowestRequestsOrder)
{
    tiraChaveOS(req());
    os(2, 82, "0", "OUTRA");
    // Both orders carry the mark, so the final check can tell which of them the print took.
    req().exec("UPDATE OS SET observacao = 'IMPRIMIR' WHERE num_os = 82");
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(dir.filePath("prog.pdf"));
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    f->GridProg_Click(linhaProg(82), 3);
    EXPECT_EQ(roteiro.textos().value(1), u8("Término da impressão")) << roteiro.textos().join("|").toStdString();
    QStringList marcas;
    for (const db::Row &r : req().query("SELECT num_requerimento, observacao FROM OS WHERE num_os = 82 ORDER BY 1"))
        marcas << r.text("num_requerimento") + "|" + r.text("observacao").trimmed();
    // Request 2 comes before request 3, so its order was printed and lost the mark; the order of
    // request 3 still waits.
    EXPECT_EQ(marcas, (QStringList{"2|", "3|IMPRIMIR"}));
}

namespace {

// Chooses `texto` in the filter combo opened over row 1 of column `coluna`.
void escolheFiltroProg(FrmTelaMonitoramento *f, int coluna, const QString &texto)
{
    // Row 1 is the filter row, and a click there opens the combo for that column.
    f->GridProg_Click(1, coluna);
    // An ASSERT in a helper leaves the helper alone. The calling test goes on after a failure
    // here, so its later checks may fail as well.
    ASSERT_TRUE(f->cmbCombo->isVisible());
    const int i = f->cmbCombo->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    f->cmbCombo->setCurrentIndex(i);
    // Setting the index in code does not send the activated signal that QComboBox sends for a
    // user's choice, so the handler is called by hand.
    f->cmbCombo_Click();
}

} // namespace

// Filters on day, team and address add up, each staying until it is replaced or emptied. The steps
// build on one another, so their order matters: the address cases run with the team filter still
// on.
TEST_F(ProgramacaoPainel, FiltersCombineAndLeaveNoLeadingOrDoubleBlankRows)
{
    // Gives order 83, through request 4, a street with an accent, so that the address filter has
    // one row unlike the rest.
    insere(contas(), "Logradouro", {{"cod_logradouro", 11}, {"nome_logradouro", u8("JOSÉ DE ALENCAR")}, {"tipo", "RUA"},
                                    {"cod_bairro", 3}});
    req().exec("UPDATE Requerimento SET end_servico = 11 WHERE num_requerimento = 4");
    f->Tabela->setCurrentIndex(0);
    f->Tabela->setCurrentIndex(1);

    // The day combo lists every schedule's day after an empty item.
    f->GridProg_Click(1, 0);
    ASSERT_TRUE(f->cmbCombo->isVisible());
    EXPECT_EQ(f->cmbCombo->itemText(0), "");
    // Index 0 is the empty item, so a real day has to be found after it.
    EXPECT_EQ(f->cmbCombo->findText("24/03/2024") > 0, true);
    f->cmbCombo->hide();

    escolheFiltroProg(f, 0, "22/03/2024");
    // Team 5 has one order left on this day and team 6 two; the groups keep the separator between
    // them.
    EXPECT_EQ(grade(), (QStringList{"22/03/2024 005 000080", "", "22/03/2024 006 000081", "22/03/2024 006 000084", ""}));
    escolheFiltroProg(f, 1, "005 - EQUIPE SUL");
    EXPECT_EQ(grade(), (QStringList{"22/03/2024 005 000080", ""}));
    // The chosen value is shown in the filter row itself, followed by padding spaces.
    EXPECT_TRUE(cel(1, 1).startsWith("005 - EQUIPE SUL   "));
    // The empty item takes the day filter off; the team's stays.
    escolheFiltroProg(f, 0, "");
    // A blank row still parts 80 from 82 although both are team 5's. Team 6's rows between them
    // are filtered out, and the separators before and after that group shrink to one.
    EXPECT_EQ(grade(), (QStringList{"22/03/2024 005 000080", "", "23/03/2024 005 000082", "24/03/2024 005 000083", ""}));
    EXPECT_FALSE(f->cmbCombo->isVisible());

    // The address typed in lower case, with its accent.
    struct {
        const char *texto;
        QStringList fica;
    } const casos[] = {
        {"josé", {"24/03/2024 005 000083", ""}},
        {"jose", {""}},
        {"flores", {"22/03/2024 005 000080", "", "23/03/2024 005 000082", ""}},
        {"", {"22/03/2024 005 000080", "", "23/03/2024 005 000082", "24/03/2024 005 000083", ""}},
    };
    // Each text replaces the one before it: "flores" finds rows right after "jose" found none.
    // Case is ignored, even for the accented letter, but the accent counts, so "jose" does not
    // match "JOSÉ". With no match a single blank row is left.
    for (const auto &c : casos) {
        f->GridProg_Click(1, 8);
        ASSERT_TRUE(f->txtPesquisa->isVisible());
        f->txtPesquisa->setText(u8(c.texto));
        QTest::keyClick(f->txtPesquisa, Qt::Key_Return);
        EXPECT_FALSE(f->txtPesquisa->isVisible());
        EXPECT_EQ(grade(), c.fica) << c.texto;
    }
    // The icon columns of the filter row open nothing.
    f->GridProg_Click(1, 3);
    EXPECT_FALSE(f->txtPesquisa->isVisible());
    EXPECT_FALSE(f->cmbCombo->isVisible());
}

// The listing copies the grid into the temporary table, then asks how to send it. Cancel stops
// after the copy, which lets the test read the lines before it prints for real.
TEST_F(ProgramacaoPainel, TheSchedulingListingWritesItsLinesAndPrints)
{
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Cancel);
    f->cmdImprimirListagem->click();
    // Cancel leaves the lines written and prints nothing.
    const db::Rows linhas = req().query("SELECT indice, campo01, campo03, campo06, campo07, campo08, campo09, memo03, "
                                        "valor12 FROM " + f->vTabelaTemporaria + " ORDER BY indice");
    // One line for each of the five orders; the grid's separators add none.
    ASSERT_EQ(linhas.size(), 5);
    // The index is the grid row padded to six digits. Order 80 is in row 2, hence "000002"; row 3
    // is blank, so order 81 follows as "000004".
    EXPECT_EQ(linhas[0].text("indice"), "000002");
    EXPECT_EQ(linhas[0].text("campo01"), "OS Programadas");
    EXPECT_EQ(linhas[0].text("campo03"), cel(2, 6));
    EXPECT_EQ(linhas[0].text("campo06"), "DAS FLORES, 120 - CENTRO");
    EXPECT_EQ(linhas[0].text("campo07"), "CONSERTO DE RAMAL");
    EXPECT_EQ(linhas[0].text("campo09"), "22/03/2024");
    EXPECT_EQ(linhas[0].text("memo03"), "005 - EQUIPE SUL");
    EXPECT_EQ(linhas[0].integer("valor12"), 1);
    EXPECT_EQ(linhas[1].text("indice"), "000004") << "the blank separator is not listed";
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Deseja enviar o arquivo de impressão direto para a impressora?")});

    const QString pdf = dir.filePath("listagem.pdf");
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(pdf);
    roteiro.limpa();
    // No to sending straight to the printer still prints, here to the PDF set above.
    roteiro.responde(caixa::No);
    f->cmdImprimirListagem->click();
    EXPECT_EQ(roteiro.ultima().texto, u8("Término da impressão!"));
    EXPECT_TRUE(QFile::exists(pdf));
    const QString texto = f->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("OS Programadas")) << texto.toStdString();
    // Row 7 holds order 82, past both inner separators, so the document goes beyond the first
    // groups.
    EXPECT_TRUE(texto.contains(cel(7, 6))) << texto.toStdString();
    EXPECT_EQ(f->RptPrint.Formulas(0), "vusararq = 'N'");
    EXPECT_EQ(f->RptPrint.Formulas(1), "Cabecalho_Filtro = 'OS Programadas'");

    // Nothing scheduled: nothing printed.
    req().exec("DELETE FROM OS_AGENDAMENTO");
    f->Tabela->setCurrentIndex(0);
    f->Tabela->setCurrentIndex(1);
    roteiro.limpa();
    f->cmdImprimirListagem->click();
    // The sending question is not among the texts: an empty grid ends the listing before it is
    // asked.
    EXPECT_EQ(roteiro.textos(), QStringList{"Nenhum registro a ser impresso!"});
}

// Lists the orders of the open batches (state 0) by team. A batch in another state, and an order
// in state 2 inside an open one, stay off the grid.
TEST_F(ProgramacaoPainel, TheCollectorTabListsEachTeamOutWithTheStateOfItsOrdersAndPrintsIt)
{
    for (const auto &[arq, equipe] : {std::pair{55, 6}, std::pair{56, 5}, std::pair{57, 5}})
        insere(req(), "Os_coletor", {{"numarq", arq}, {"dataprocarq", "202403"}, {"situacao", arq == 57 ? 1 : 0},
                                     {"num_coletor", equipe}});
    // Order 83 is in two batches and shows from neither: in 56 its state is 2, and batch 57 is not
    // open.
    const struct {
        int arq, os, situacao;
    } itens[] = {{55, 81, 0}, {55, 84, 3}, {56, 80, 4}, {56, 82, 1}, {56, 83, 2}, {57, 83, 0}};
    for (const auto &i : itens)
        insere(req(), "OS_COLETOR_OS", {{"numarq", i.arq}, {"dataprocarq", "202403"}, {"num_os", i.os},
                                        {"ano_os", 2024}, {"situacao", i.situacao}});
    f->Tabela->setCurrentIndex(2);
    auto celE = [&](int r, int c) {
        const QTableWidgetItem *i = f->GridEquipeOS->item(r, c);
        return i ? i->text() : QString();
    };
    QStringList linhas;
    // This grid has one heading row and no filter row, so its data starts at row 1.
    for (int r = 1; r < f->GridEquipeOS->rowCount(); ++r)
        linhas << (celE(r, 3).isEmpty() ? QString() : celE(r, 0) + " " + celE(r, 3).left(6) + " " + celE(r, 6));
    // Teams come by code: 005 precedes 006, though its batch number is higher and its name later
    // in the alphabet. State 1 is shown as X; the other states listed here show as their digit.
    EXPECT_EQ(linhas, (QStringList{"EQUIPE SUL - 005 000080 4", "EQUIPE SUL - 005 000082 X", "",
                                   "EQUIPE NORTE - 006 000081 0", "EQUIPE NORTE - 006 000084 3", ""}));
    EXPECT_EQ(f->GridEquipeOS->rowSpan(1, 0), 2);
    // Bold marks the row of order 80, in state 4; order 82 in the next row, in state 1, is plain.
    EXPECT_TRUE(f->GridEquipeOS->item(1, 0)->font().bold());
    EXPECT_FALSE(f->GridEquipeOS->item(2, 0)->font().bold());
    EXPECT_EQ(celE(1, 4), "DAS FLORES, 120 - CENTRO");
    EXPECT_FALSE(f->CmdGeraArquivoColetor->isEnabled());

    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Cancel);
    // The same button serves both tabs and prints the grid of the current one.
    f->cmdImprimirListagem->click();
    const db::Rows l = req().query("SELECT indice, campo01, campo02, campo03, campo05, campo06 FROM " +
                                   f->vTabelaTemporaria + " ORDER BY indice");
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].text("indice"), "000001");
    EXPECT_EQ(l[0].text("campo01"), "EQUIPE SUL - 005");
    EXPECT_EQ(l[0].text("campo02"), "4");
    // The index follows the grid row here too: row 3 is the separator, so team 6's first order is
    // line "000004".
    EXPECT_EQ(l[2].text("indice"), "000004");
    EXPECT_EQ(l[2].text("campo05"), "DAS FLORES, 120 - CENTRO");
    EXPECT_EQ(l[2].text("campo06"), "CONSERTO DE RAMAL  ");
    const QString pdf = dir.filePath("equipes.pdf");
    f->RptPrint.setDestination(rpt::Relatorio::Arquivo);
    f->RptPrint.setPrintFileName(pdf);
    roteiro.limpa();
    roteiro.responde(caixa::No);
    f->cmdImprimirListagem->click();
    EXPECT_EQ(roteiro.ultima().texto, u8("Término da impressão!"));
    EXPECT_TRUE(f->RptPrint.Formulas(0).startsWith(u8("Cabecalho_Filtro = 'Período: 01/03/2024 a 20/03/2024")));
    EXPECT_TRUE(f->RptPrint.ultimoDocumento().texto().contains("EQUIPE NORTE - 006"));
    EXPECT_TRUE(QFile::exists(pdf));
}

// Numbers 82 and 81 issued to request 3 and 2 of 2023 too (the lowest
// requests, "OUTRA"). Team 5's batch tagged request 3 of 2024's order 82;
// team 6's batch tagged neither order 81. The tab shows each number once:
// 82 as the order the batch tagged, 81 as the lowest request's.
TEST_F(ProgramacaoPainel, TheCollectorTabShowsAnOrderNumberIssuedTwiceOnceAsTheOrderTheBatchTagged)
{
    tiraChaveOS(req());
    for (const auto &[numReq, numOS] : {std::pair{3, 82}, std::pair{2, 81}}) {
        requerimento(numReq, 3, antes(2), {{"data_ref_requerimento", "202302"}});
        os(numReq, numOS, "0", "OUTRA", {{"data_ref_requerimento", "202302"}});
    }
    for (const auto &[arq, equipe, numOS] : {std::tuple{56, 5, 82}, std::tuple{55, 6, 81}}) {
        insere(req(), "Os_coletor", {{"numarq", arq}, {"dataprocarq", "202403"}, {"situacao", 0},
                                     {"num_coletor", equipe}});
        insere(req(), "OS_COLETOR_OS", {{"numarq", arq}, {"dataprocarq", "202403"}, {"num_os", numOS},
                                        {"ano_os", 2024}, {"situacao", 0}});
    }
    // The reference month in the condition keeps the tag off the 2023 order with the same number.
    // Order 81 is tagged in neither year.
    req().exec("UPDATE OS SET numarq = 56, dataprocarq = '202403' WHERE num_os = 82 AND data_ref_requerimento = ?",
               {kRefPainel});
    f->Tabela->setCurrentIndex(2);
    QStringList linhas;
    for (int r = 1; r < f->GridEquipeOS->rowCount(); ++r) {
        const QTableWidgetItem *os = f->GridEquipeOS->item(r, 3);
        // Separators are skipped; what matters is how often each number appears and with which
        // service.
        if (os && !os->text().isEmpty())
            linhas << f->GridEquipeOS->item(r, 0)->text() + " " + os->text().left(6) + " " +
                          f->GridEquipeOS->item(r, 5)->text().trimmed();
    }
    EXPECT_EQ(linhas, (QStringList{"EQUIPE SUL - 005 000082 CONSERTO DE RAMAL", "EQUIPE NORTE - 006 000081 OUTRA"}));
}

// Orders of a free-address request (street 0) and of a street since removed
// stay on the scheduling grid and on their team's collector list.
TEST_F(ProgramacaoPainel, OrdersOfFreeAddressesAndRemovedStreetsStayOnTheTeamGrids)
{
    // Request 2 is the one of order 81 and request 5 that of order 84. Street 0 sends the lookup
    // to the extra address row inserted below, while 99 matches no street.
    req().exec("UPDATE Requerimento SET end_servico = 0 WHERE num_requerimento = 2");
    req().exec("UPDATE Requerimento SET end_servico = 99 WHERE num_requerimento = 5");
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 0}, {"Num_Requerimento", 2}, {"Data_ref_requerimento", kRefPainel}, {"Tipo_reg", 1},
            {"Tipo", "RUA"}, {"Logradouro", "DAS PALMEIRAS"}, {"Numero", 120}, {"Bairro", "JARDIM"}});
    // The loaders are called directly with an empty filter, so the result is a plain list of
    // orders without the grid's separators.
    QStringList prog;
    for (const LinhaProg &l : Carrega_ProgOS(req(), {}).linhas)
        prog << l.numeroOS.left(6) + " " + l.endereco;
    // A missing street costs order 84 its street and district, but the house number remains: ",
    // 120 - ". The row must not drop out of the schedule with its street.
    EXPECT_EQ(prog, (QStringList{"000080 DAS FLORES, 120 - CENTRO", "000081 DAS PALMEIRAS, 120 - JARDIM",
                                 "000084 , 120 - ", "000082 DAS FLORES, 120 - CENTRO",
                                 "000083 DAS FLORES, 120 - CENTRO"}));

    insere(req(), "Os_coletor", {{"numarq", 55}, {"dataprocarq", "202403"}, {"situacao", 0}, {"num_coletor", 6}});
    for (qint32 os : {81, 84})
        insere(req(), "OS_COLETOR_OS", {{"numarq", 55}, {"dataprocarq", "202403"}, {"num_os", os}, {"ano_os", 2024},
                                        {"situacao", 0}});
    const QList<EquipeColetor> equipes = Carrega_EquipesOS(req(), {});
    // Asserted before front() is used, which needs a list that is not empty.
    ASSERT_EQ(equipes.size(), 1);
    QStringList coletor;
    for (const OSEquipe &o : equipes.front().ordens)
        coletor << o.numeroOS.left(6) + " " + o.endereco;
    EXPECT_EQ(coletor, (QStringList{"000081 DAS PALMEIRAS, 120 - JARDIM", "000084 , 120 - "}));
}

// A double click in column 2 cancels the execution of an order that is out with a team, or of the
// whole team's orders, after a typed word. The cancelled orders take state 2 and leave the grid.
TEST_F(ProgramacaoPainel, CancellingFromTheTeamGridByDoubleClick)
{
    // The electronic work-order settings pointing at folders of the test.
    QDir raiz(dir.path());
    for (const char *p : {"ger", "arq", "onl", "img"})
        raiz.mkpath(p);
    // An empty file is enough to stand for the manager program; its path goes into setting 1 and
    // the three folders into settings 2 to 4.
    QFile comando(raiz.filePath("ger/gerenciador"));
    ASSERT_TRUE(comando.open(QIODevice::WriteOnly));
    comando.close();
    const QString s = estado().Sistema_Contas;
    rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", 1, comando.fileName());
    for (const auto &[i, p] : {std::pair{2, "arq"}, std::pair{3, "onl"}, std::pair{4, "img"}})
        rq::LeGrava_ControleTelas(true, s, "CONTROLE_OS", i, raiz.filePath(p));
    for (const auto &[arq, equipe] : {std::pair{55, 6}, std::pair{56, 5}})
        insere(req(), "Os_coletor", {{"numarq", arq}, {"dataprocarq", "202403"}, {"situacao", 0},
                                     {"num_coletor", equipe}});
    const struct {
        int arq, os, situacao;
    } itens[] = {{55, 81, 0}, {55, 84, 4}, {56, 80, 0}, {56, 82, 0}};
    for (const auto &i : itens) {
        insere(req(), "OS_COLETOR_OS", {{"numarq", i.arq}, {"dataprocarq", "202403"}, {"num_os", i.os},
                                        {"ano_os", 2024}, {"situacao", i.situacao}});
        // The order row names its batch as well, so that both sides of the link agree.
        req().exec("UPDATE OS SET numarq = ?, dataprocarq = '202403' WHERE num_os = ?", {i.arq, i.os});
    }
    f->Tabela->setCurrentIndex(2);
    auto celE = [&](int r, int c) {
        const QTableWidgetItem *i = f->GridEquipeOS->item(r, c);
        return i ? i->text() : QString();
    };
    auto linhaE = [&](qint32 os) {
        for (int r = 1; r < f->GridEquipeOS->rowCount(); ++r)
            if (celE(r, 3).left(6).toInt() == os)
                return r;
        return -1;
    };
    // Each order is in a single batch in this test, so the number alone picks one row.
    auto situacao = [&](qint32 os) {
        return req().scalar("SELECT situacao FROM OS_COLETOR_OS WHERE num_os = ?", {os}).toInt();
    };
    caixa::Roteiro roteiro;
    f->GridEquipeOS_DblClick(linhaE(82), 1); // outside the cancel column
    // Row 3 follows team 5's orders 80 and 82 in rows 1 and 2.
    f->GridEquipeOS_DblClick(3, 2);          // the separator row: only refilled
    EXPECT_EQ(roteiro.quantas(), 0);

    // One order, a wrong word: nothing.
    roteiro.responde(caixa::Yes).respondeTexto("VZBPLHTRM");
    // The typed word lacks the last letter of the one accepted below, so a matching beginning is
    // not enough.
    f->GridEquipeOS_DblClick(linhaE(82), 2);
    EXPECT_EQ(roteiro.ultima().texto, u8("Falha na CONFIRMAÇÃO, o processo será interrompido!"));
    EXPECT_EQ(situacao(82), 0);

    // One order, the word in lower case.
    roteiro.limpa();
    roteiro.responde(caixa::Yes).respondeTexto("vzbplhtrmx");
    f->GridEquipeOS_DblClick(linhaE(82), 2);
    // Box 0 is the question and box 1 the one that takes the word. The test scripts no further
    // answer for a single order.
    EXPECT_EQ(roteiro.caixas().front().texto,
              u8("Deseja cancelar a execução da a O.S 000082.2024-2 para a equipe EQUIPE SUL - 005?"));
    EXPECT_EQ(roteiro.caixas()[1].titulo, u8("Confirmação"));
    EXPECT_EQ(situacao(82), 2);
    EXPECT_EQ(situacao(80), 0);
    EXPECT_EQ(linhaE(82), -1);

    // All of team 6 from its last row: the visited order declined, the next cancelled.
    roteiro.limpa();
    roteiro.responde(caixa::No).responde(caixa::Yes).respondeTexto("VZBPLHTRMX").responde(caixa::No);
    // Starting from row 5, the team's last, still reaches order 81 in the row above: the group is
    // the whole team, not the rows from the click down. The last No keeps order 84, in state 4, as
    // it was.
    f->GridEquipeOS_DblClick(linhaE(84), 2);
    EXPECT_EQ(situacao(84), 4);
    EXPECT_EQ(situacao(81), 2);
    EXPECT_EQ(situacao(80), 0) << "another team's order stays";
    // With order 84 still in state 4, batch 55 keeps its state 0.
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS_COLETOR WHERE numarq = 55").toInt(), 0);
    EXPECT_TRUE(f->cmdImprimirListagem->isEnabled());
}

// Order 84 closed by another workstation while the panel cancels the
// schedules of team 6 on the 22nd (81 and 84). The panel takes the orders,
// by number, before it writes: a closing that comes after waits for it and
// finds the schedule cancelled; one that came first leaves its order out,
// and the clerk is told. Before, the panel read the orders unlocked, so on
// PostgreSQL a closing between its read and its write went ahead and the
// closed order went back on the main list as released.
TEST_F(ProgramacaoPainel, AnOrderClosedElsewhereWhileItsScheduleIsCancelledIsTakenFirstOrLeftOut)
{
    // The closing done by the second workstation. It takes the order's row before it touches the
    // schedule, the same sequence as the panel, so one waits for the other and they cannot block
    // each other crosswise.
    const auto fecha84 = [] {
        db::Connection &c = *estado().Conexao_Requerimento;
        db::Transaction t(c);
        c.query("SELECT num_os FROM OS WHERE num_os = 84 AND ano_os = 2024" + c.dialect().forUpdate());
        c.exec("UPDATE OS SET situacao = '3' WHERE num_os = 84 AND ano_os = 2024");
        // Touches an active schedule alone. If the panel has cancelled it first, no row matches
        // and the C stays.
        c.exec("UPDATE OS_AGENDAMENTO SET situacao = 'B' WHERE num_os = 84 AND ano_os = 2024 AND situacao = 'A'");
        t.commit();
    };
    // antesDe is a pattern for the panel's statement before which the closing is let in: the
    // locking read of the orders in the first case, the update of the schedules in the second.
    const struct {
        const char *nome, *antesDe;
        bool depoisDaTrava; // B comes once the panel holds the orders
    } casos[] = {
        {"closed before the panel takes the orders", "FROM \\S*OS WHERE num_os = .*FOR UPDATE", false},
        {"closed between the panel's read and its write", "UPDATE \\S*OS_AGENDAMENTO", true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        req().exec("UPDATE OS SET situacao = '0' WHERE num_os = 84");
        // Puts both schedules back to active for the next case. The team condition spares the
        // closed history of order 81, which belongs to team 5 and would otherwise become active.
        req().exec("UPDATE OS_AGENDAMENTO SET situacao = 'A' WHERE num_os IN (81, 84) AND cod_equipe = 6");
        f->Tabela->setCurrentIndex(0);
        f->Tabela->setCurrentIndex(1);
        // Counts the rows instead of asking whether one exists, because an earlier case may have
        // left order 84 on the main list. The check at the end compares the counts before and
        // after.
        const auto devolvidas84 = [&] {
            int n = 0;
            for (int l = kPrimeiraLinha; l < f->modeloGrade->rowCount(); ++l)
                n += f->modeloGrade->celula(l, 5).startsWith("000084");
            return n;
        };
        // Within the loop this name hides the date helper antes() used elsewhere in the tests.
        const int antes = devolvidas84();
        // Built before the click, while order 84 still has a row to read its full number from.
        const QString aviso = u8("A programação da O.S ") + cel(linhaProg(84), 6) +
                              u8(" não foi cancelada: a O.S foi baixada ou a programação cancelada em outra estação.");
        SegundaEstacao b(params);
        caixa::Roteiro roteiro;
        // The OK is meant for the warning that an order was left out, and the last No for the
        // reload question.
        roteiro.responde(caixa::No).responde(caixa::Yes).respondeTexto("CONFIRMADO").responde(caixa::OK).responde(caixa::No);
        const Intercalado r = intercala(b, caso.antesDe, [&] { f->GridProg_Click(linhaProg(81), 5); }, fecha84);
        // Without the stop the two stations never overlapped, and the checks below would prove
        // nothing about the locking.
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        // SQLite: the panel's transaction holds the file from its start.
        const bool esperou = caso.depoisDaTrava || !usaPostgres();
        // The closing gets ahead in one combination, the first case on PostgreSQL. There the
        // schedule ends as B, the warning is shown and no row returns to the main list. In the
        // others it waits, and order 84 is cancelled like 81.
        EXPECT_EQ(r.bEsperou, esperou);
        // The states of order 81 read "BC"; the last letter is that of the cancelled schedule. It
        // is cancelled whatever happens to 84, so one order left out does not stop the rest of the
        // group.
        EXPECT_EQ(situacoes(81).right(1), "C");
        EXPECT_EQ(situacoes(84), esperou ? "C" : "B");
        EXPECT_EQ(roteiro.textos().contains(aviso), !esperou) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(devolvidas84() - antes, esperou ? 1 : 0);
    }
}
