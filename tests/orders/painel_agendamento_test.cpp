/*
 * Checks how the monitoring panel schedules work orders for a team. A test stores requests and
 * orders, loads the grid, marks rows, fills in team and day in the frame and saves; it then
 * compares the messages shown, the OS_AGENDAMENTO rows as text and the rows left in the grid.
 * Refusals must leave the stored data and the marks as they were, whether they come from the
 * input, the team's situation or a schedule made elsewhere. The parsing of the day is also tested
 * alone, and the last test runs two saves of the same order against each other.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "orders/painel_janela_teste.h"
#include "orders/panel/agendamento_painel.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "harness/intercalacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace rq;
using namespace rq::painel;
using namespace rqtest;

namespace {

// Adds one active team and an operator to the panel fixture it derives from, which supplies the
// panel f and helpers such as pedido, marca and linhaDe.
class AgendamentoPainel : public LiberacaoJanelaPainel {
protected:
    void SetUp() override
    {
        LiberacaoJanelaPainel::SetUp();
        insere(req(), "equipe_membro", {{"cod_membro", 1}, {"nome", "JOSE"}, {"situacao", "A"}, {"supervisor_os", "N"}});
        insere(req(), "EQUIPE", {{"cod_equipe", 5}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                 {"descricao", "EQUIPE SUL"}, {"situacao", "A"}});
        // The name fills 34 characters and the digits follow. Schedules record just its first ten
        // characters in capitals, hence MARIA DA S in the expected rows.
        estado().DadosOperador = QString("maria da silva").leftJustified(34, ' ') + "0000000001";
    }
    // Opens the frame, chooses team 5 and the day.
    void programa(const QString &dia = "22/03/2024")
    {
        // The frame has to be opened first, since that click fills in a proposed day, which the
        // text set below replaces. A failed ASSERT here ends only this helper, not the test that
        // called it.
        f->cmdProgramarOS->click();
        ASSERT_TRUE(f->FrameEquipe->isVisible());
        ASSERT_EQ(f->cmbEquipe->count(), 1);
        f->cmbEquipe->setCurrentIndex(0);
        f->mskDataAgendamento->setText(dia);
    }
    QStringList agendas()
    {
        // One text per schedule: order/year, day of recording, operator, day of execution, team
        // and state, as in "80/2024 20/03/2024 MARIA DA S 22/03/2024 00:00 5 A". Sorting by order
        // number and state keeps the comparison independent of the order of insertion.
        QStringList l;
        for (const db::Row &r : req().query("SELECT num_os, ano_os, data_agendamento, operador, data_execucao, "
                                            "cod_equipe, situacao FROM OS_AGENDAMENTO ORDER BY num_os, situacao"))
            l << r.text("num_os") + "/" + r.text("ano_os") + " " + r.dateTime("data_agendamento").toString("dd/MM/yyyy") +
                     " " + r.text("operador") + " " + r.dateTime("data_execucao").toString("dd/MM/yyyy hh:mm") + " " +
                     r.text("cod_equipe") + " " + r.text("situacao");
        return l;
    }
};

} // namespace

// Blank text is accepted but yields a null date, so a caller needs both the return value and the
// date to know whether a day was given.
TEST(AgendamentoDiaPainel, DayBoxAcceptsBlankDigitsOrExactlyTenCharacters)
{
    const struct {
        const char *texto;
        bool aceito;
        QDate dia;
    } casos[] = {
        {"  ", true, QDate()},
        {"22032024", true, QDate(2024, 3, 22)},
        {"22/03/2024", true, QDate(2024, 3, 22)},
        {"22/3/2024", false, QDate()},
        {"31/02/2024", false, QDate()},
        {"2203202", false, QDate()},
        {"ab/cd/efgh", false, QDate()},
    };
    for (const auto &c : casos) {
        // Starts from a real date, so the comparison below also proves that a refused text resets
        // the output to a null date instead of leaving the old value in it.
        QDate dia(2000, 1, 1);
        EXPECT_EQ(LeDiaAgendamento(c.texto, &dia), c.aceito) << c.texto;
        EXPECT_EQ(dia, c.dia) << c.texto;
    }
}

TEST_F(AgendamentoPainel, TheFrameProposesTodayOrTheLatestRecordingDayAndRefusesAnInvalidDay)
{
    abreCarregado();
    f->cmdProgramarOS->click();
    // No schedule is stored yet, so the proposal is the panel's current day.
    EXPECT_EQ(f->mskDataAgendamento->text(), "20/03/2024");
    EXPECT_EQ(f->cmbEquipe->itemText(0), "005 - EQUIPE SUL");
    EXPECT_EQ(f->cmbEquipe->currentIndex(), -1);
    EXPECT_EQ(f->cmbMes->itemText(2), u8("MARÇO"));
    EXPECT_EQ(f->cmbAno->count(), 2);

    // The proposal comes from data_agendamento, the day of recording, not from the day of
    // execution. It wins over today although it lies earlier, and a row in state B counts.
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 1}, {"ano_os", 2024}, {"data_agendamento", QDateTime(QDate(2024, 1, 9), {})},
                                     {"cod_equipe", 5}, {"situacao", "B"}});
    f->cmdProgramarOS->click();
    EXPECT_EQ(f->mskDataAgendamento->text(), "09/01/2024");

    caixa::Roteiro roteiro;
    f->mskDataAgendamento->setText("22/3/2024");
    // The return value false marks the refusal. The box then goes back to the current day, not to
    // the 09/01/2024 proposed before.
    EXPECT_FALSE(f->mskDataAgendamento_LostFocus());
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Data inválida!")});
    EXPECT_EQ(f->mskDataAgendamento->text(), "20/03/2024");

    f->cmdCalendario->click();
    // isVisibleTo asks about the calendar relative to its frame, so the answer does not depend on
    // whether the windows above it are shown.
    EXPECT_TRUE(f->PanelCalendario->isVisibleTo(f->FrameEquipe));
    f->Calendario_Click(QDate(2024, 4, 2));
    EXPECT_EQ(f->mskDataAgendamento->text(), "02/04/2024");
    EXPECT_FALSE(f->PanelCalendario->isVisibleTo(f->FrameEquipe));
}

TEST_F(AgendamentoPainel, RefusalsWriteNothingAndLeaveTheMarks)
{
    pedido(1);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    // OSconfirmada N is what makes this row wait for release or payment; it is marked only for the
    // last refusal.
    pedido(4, {{"OSconfirmada", "N"}, {"data_requerimento", antes(0, 1)}});
    abreCarregado();
    ASSERT_EQ(f->modeloGrade->linhaDados(linhaDe(4)).estado, EstadoLinha::AguardandoPagto);
    marca({1, 3});
    // Taken before any attempt to save. Request 1 has no order number yet, so a save that
    // generated one before refusing would show up in the comparison at the end.
    const QString antesDaGravacao = retrato();
    caixa::Roteiro roteiro;

    f->cmdProgramarOS->click();
    f->mskDataAgendamento->setText("22/03/2024");
    // The checks are met one at a time, each attempt correcting what stopped the previous one:
    // first no team, then a blank day, then a team still busy on the collector.
    f->cmdEquipeGravar->click();
    f->cmbEquipe->setCurrentIndex(0);
    f->mskDataAgendamento->setText(" ");
    f->cmdEquipeGravar->click();
    f->mskDataAgendamento->setText("22/03/2024");
    insere(req(), "Os_coletor", {{"numarq", 55}, {"dataprocarq", "202403"}, {"situacao", 0}, {"num_coletor", 5}});
    f->cmdEquipeGravar->click();
    // Removes the collector's row so that the next attempts get past that check and reach the
    // question about the day.
    req().exec("DELETE FROM Os_coletor");
    // Same team, same day: No.
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 1}, {"ano_os", 2023}, {"data_agendamento", antes(5)},
                                     {"data_execucao", QDateTime(QDate(2024, 3, 22), QTime(0, 0))}, {"cod_equipe", 5},
                                     {"situacao", "C"}});
    // Answering No ends the save without a further message. The existing schedule is in state C,
    // belongs to another order and still raises the question.
    roteiro.responde(caixa::No);
    f->cmdEquipeGravar->click();
    // One row awaiting payment blocks every row.
    marca({4});
    // The same question comes again, which is why its text appears twice in the expected list. Yes
    // lets the save go on to the check of the rows, where request 4 stops it.
    roteiro.responde(caixa::Yes);
    f->cmdEquipeGravar->click();

    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("É necessário informar a equipe!"), u8("É necessário informar a data do agendamento!"),
                           u8("A equipe 005 - EQUIPE SUL está com O.S's em execução no coletor de dados, não será "
                              "possível realizar programação de O.S's para essa equipe até que ela finalize o trabalho."),
                           u8("A equipe 005 - EQUIPE SUL já possui ORDENS DE SERVIÇOS programadas para o dia 22/03/2024 "
                              ", deseja programar mais O.S's para essa equipe?"),
                           u8("A equipe 005 - EQUIPE SUL já possui ORDENS DE SERVIÇOS programadas para o dia 22/03/2024 "
                              ", deseja programar mais O.S's para essa equipe?"),
                           u8("A O.S  não pode ser programada pois está AGUARDANDO LIBERAÇÃO/PAGAMENTO.")}));
    EXPECT_EQ(retrato(), antesDaGravacao);
    // The single row is the one this test inserted for the question; nothing was added for
    // requests 1 and 3.
    EXPECT_EQ(agendas().size(), 1);
    EXPECT_EQ(f->modeloGrade->celula(linhaDe(1), 0), "x");
    EXPECT_EQ(f->modeloGrade->celula(linhaDe(3), 0), "x");
}

TEST_F(AgendamentoPainel, RowsWithoutNumberAreGeneratedThenEveryMarkedRowIsScheduledAndLeavesTheGrid)
{
    pedido(1);
    pedido(2);
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    marca({1, 3});
    caixa::Roteiro roteiro;
    programa();
    f->cmdEquipeGravar->click();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Programação realizada com sucesso!")});
    // Request 1 had no order, so saving creates exactly one, number 151, before scheduling it.
    // Request 3 keeps its order 80.
    EXPECT_EQ(ordensDe(1), QList<int>{151});
    EXPECT_EQ(agendas(), (QStringList{"80/2024 20/03/2024 MARIA DA S 22/03/2024 00:00 5 A",
                                      "151/2024 20/03/2024 MARIA DA S 22/03/2024 00:00 5 A"}));
    // linhaDe gives -1 for a request that is not in the grid.
    EXPECT_EQ(linhaDe(1), -1);
    EXPECT_EQ(linhaDe(3), -1);
    ASSERT_NE(linhaDe(2), -1);
    EXPECT_EQ(f->modeloGrade->celula(linhaDe(2), 0), QString());
    EXPECT_FALSE(f->FrameEquipe->isVisible());
    EXPECT_EQ(f->cmbEquipe->currentIndex(), -1);
    // The copy of the grid must lose the same rows, so its first data line has to match the main
    // grid's.
    EXPECT_EQ(f->GradeMonitOS_Clone->celula(kPrimeiraLinha, 11), f->modeloGrade->celula(kPrimeiraLinha, 11));
    // The load leaves scheduled requests out too.
    f->CmdAtualizar_Click();
    EXPECT_EQ(linhaDe(1), -1);
    EXPECT_NE(linhaDe(2), -1);
}

// Every masked box of the panel takes digits only, each into its places:
// the typed period loads the grid, the typed day schedules and the notice
// boxes give the notice options; an emptied date is no date.
TEST_F(AgendamentoPainel, DigitsTypedIntoThePanelsMaskedBoxesAreWhatItsWorkTakes)
{
    // Stored before the panel is opened, as part of the setup for the notice boxes used at the
    // end.
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 207, "SIM");
    pedido(1); // asked on 18/03/2024
    abreCarregado();
    // Typing goes in at the cursor, so it is put at the start for the digits to fill the places
    // from the left. The keys are sent straight to the box, and the tests call the LostFocus
    // methods themselves.
    auto digita = [](QLineEdit *e, const char *digitos) {
        e->clear();
        e->setCursorPosition(0);
        QTest::keyClicks(e, digitos);
    };
    caixa::Roteiro roteiro;

    // The period.
    const struct {
        const char *inicial, *final;
        bool linha;
    } periodos[] = {{"01032024", "20032024", true}, {"19032024", "20032024", false}};
    // With the request dated 18/03/2024, the period from 01/03 finds it and the one from 19/03
    // does not, which shows that the typed digits reached the search as dates.
    for (const auto &p : periodos) {
        digita(f->MskCalendarioDtinicial, p.inicial);
        digita(f->MskCalendarioDtfinal, p.final);
        f->CmdAtualizar_Click();
        EXPECT_EQ(linhaDe(1) != -1, p.linha) << p.inicial;
    }
    f->MskCalendarioDtinicial->clear();
    // Leaving an empty date box is allowed; it is the search that refuses the missing date, with
    // the first of the three messages expected below.
    EXPECT_TRUE(f->MskCalendario_LostFocus(f->MskCalendarioDtinicial));
    f->CmdAtualizar_Click();
    digita(f->MskCalendarioDtinicial, "01032024");
    f->CmdAtualizar_Click();
    // The last accepted period left the request out, so its return proves that the newly typed
    // date was used.
    ASSERT_NE(linhaDe(1), -1);

    // The day of the schedule: emptied it is refused, typed it is written.
    marca({1});
    f->cmdProgramarOS->click();
    f->cmbEquipe->setCurrentIndex(0);
    f->mskDataAgendamento->clear();
    // As with the period, an empty day passes when the box is left and is refused only on saving.
    EXPECT_TRUE(f->mskDataAgendamento_LostFocus());
    f->cmdEquipeGravar->click();
    EXPECT_TRUE(agendas().isEmpty());
    digita(f->mskDataAgendamento, "25032024");
    EXPECT_TRUE(f->mskDataAgendamento_LostFocus());
    f->cmdEquipeGravar->click();
    EXPECT_EQ(agendas(), QStringList{"151/2024 20/03/2024 MARIA DA S 25/03/2024 00:00 5 A"});
    EXPECT_EQ(roteiro.textos(), (QStringList{"Informe a data inicial e final. Verifique...!",
                                             u8("É necessário informar a data do agendamento!"),
                                             u8("Programação realizada com sucesso!")}));

    // The notice options.
    f->chkReavisoDebitos->click();
    f->OptReavisoData->click();
    using Le = std::function<QString(const OpcoesReaviso &)>;
    // Each case holds a box, the digits typed, the value expected and a function that reads the
    // matching option. Numbers and dates are turned into text so that one comparison serves them
    // all.
    const struct {
        QLineEdit *caixa;
        const char *digitos, *valor;
        Le le;
    } avisos[] = {
        {f->MskPeriodoInicial, "012024", "01/2024", [](const OpcoesReaviso &o) { return o.PeriodoInicial; }},
        {f->MskPeriodoFinal, "022024", "02/2024", [](const OpcoesReaviso &o) { return o.PeriodoFinal; }},
        {f->MskData_ref2, "032024", "03/2024", [](const OpcoesReaviso &o) { return o.DataRef2; }},
        {f->MskNumContas01, "3", "3", [](const OpcoesReaviso &o) { return QString::number(o.NumContas01); }},
        {f->MskDiasAtraso, "45", "45", [](const OpcoesReaviso &o) { return QString::number(o.DiasAtraso); }},
        {f->MskNumContas02, "12", "12", [](const OpcoesReaviso &o) { return QString::number(o.NumContas02); }},
        {f->MskData_RefinicDA, "052023", "05/2023", [](const OpcoesReaviso &o) { return o.RefInicialDA; }},
        {f->MskData_ReffinalDA, "062023", "06/2023", [](const OpcoesReaviso &o) { return o.RefFinalDA; }},
        {f->mskValidadeReaviso, "28032024", "28/03/2024",
         [](const OpcoesReaviso &o) { return o.ValidadeReaviso.toString("dd/MM/yyyy"); }},
        {f->mskdata_ref, "042024", "04/2024", [](const OpcoesReaviso &o) { return o.MesReferencia; }},
    };
    for (const auto &a : avisos) {
        SCOPED_TRACE(a.caixa->objectName().toStdString());
        ASSERT_TRUE(a.caixa->isEnabled());
        digita(a.caixa, a.digitos);
        EXPECT_EQ(a.le(f->opcoesReaviso()), a.valor);
        a.caixa->clear();
        // An emptied box must not keep its former value: text and date options become empty,
        // numeric ones 0.
        const QString vazio = a.le(f->opcoesReaviso());
        EXPECT_TRUE(vazio.isEmpty() || vazio == "0") << vazio.toStdString();
    }
    // Still the three messages from the period and the schedule, so reading the notice options
    // showed none, even with emptied boxes.
    EXPECT_EQ(roteiro.quantas(), 3) << roteiro.textos().join(" | ").toStdString();
}

TEST_F(AgendamentoPainel, AnOrderScheduledMeanwhileFromAnotherWorkstationIsRefused)
{
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    requerimento(5, 3, antes(2));
    os(5, 81, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    marca({3, 5});
    // The other workstation schedules order 81 while this one has the grid.
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 81}, {"ano_os", 2024}, {"data_agendamento", antes(0)},
                                     {"data_execucao", antes(0)}, {"cod_equipe", 7}, {"situacao", "A"}});
    caixa::Roteiro roteiro;
    programa();
    f->cmdEquipeGravar->click();
    EXPECT_EQ(roteiro.textos(),
              QStringList{u8("A O.S 000081.2024 já foi programada em outra estação. Nenhuma O.S foi programada.")});
    // The only schedule is the other workstation's. Order 80 was free, yet it is not written
    // either, because one refused order cancels the whole save, and its row stays in the grid.
    EXPECT_EQ(agendas().size(), 1);
    EXPECT_NE(linhaDe(3), -1);
}

// Two clerks schedule one order at once, the other's save placed between
// this one's look for an active schedule and its write: the order is held
// from before the look, so the other waits, then finds this schedule and
// is refused (PostgreSQL: without the hold both looked, found none, and the
// order went on two teams' agendas). On SQLite the other waits at its start.
TEST_F(AgendamentoPainel, TwoClerksSchedulingOneOrderAtOnceGiveItOneSchedule)
{
    requerimento(3, 3, antes(2));
    os(3, 80, "0", "CONSERTO DE RAMAL");
    abreCarregado();
    marca({3});
    programa();
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    // Starts with the opposite of the expected result, so JaAgendada can only come from the call
    // itself.
    FimAgendamento outra = FimAgendamento::Gravado;
    OSAgendar recusada;
    const Intercalado r = intercala(
        b, "^INSERT INTO \\S*OS_AGENDAMENTO", [&] { f->cmdEquipeGravar->click(); },
        [&] {
            // Another team and another day: the two saves have just the order in common, so the
            // refusal must come from the order being scheduled already.
            outra = GravaAgendamento(*estado().Conexao_Requerimento, {OSAgendar{80, 2024}}, 7, QDate(2024, 3, 23),
                                     "OUTRA", QDate(2024, 3, 20), &recusada);
        });
    // The first check confirms that the save reached the INSERT where the other one is let in;
    // without it the rest would prove nothing about the overlap. The other must then have waited
    // and ended without a database error, since being refused is a normal result.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(roteiro.textos(), QStringList{u8("Programação realizada com sucesso!")});
    EXPECT_EQ(outra, FimAgendamento::JaAgendada);
    EXPECT_EQ(recusada.num, 80);
    const QStringList l = agendas();
    ASSERT_EQ(l.size(), 1) << l.join(" | ").toStdString();
    // Team 5 belongs to the save made through the panel; a row of team 7 would mean that the later
    // save had won.
    EXPECT_TRUE(l.front().endsWith(" 5 A")) << l.front().toStdString();
}
