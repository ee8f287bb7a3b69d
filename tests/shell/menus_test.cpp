/*
 * Drives the main window's menus and toolbar and checks what an operator gets to see and open.
 * Rights travel as one text in estado().DadosOperador, which aplica builds before running the
 * window's own start-up calls; settings and table rows written beforehand change the outcome. The
 * later tests register lambdas under entry names, then run menus or buttons to see which one is
 * reached. The state, the action registry and the station file path are shared, so what a test
 * leaves in the last two is taken back.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/estado/estado.h"
#include "shell/estacao.h"
#include "shell/inicio.h"
#include "shell/mdirequerimento.h"
#include "harness/fixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTimer>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

using namespace rq;

class Menus : public rqtest::BancoTeste {
protected:
    void TearDown() override
    {
        // Registered lambdas capture test locals by reference, so they must not stay in the
        // registry once a test has ended.
        limpaAcoes();
        BancoTeste::TearDown();
    }
    // The start's order: separators, everything hidden, the operator's rights, the toolbar.
    void aplica(const QString &identificador, const QStringList &menus)
    {
        estado().DadosOperador = MontaEntregaOperador("OPERADOR", identificador, menus);
        w.Habilita_Traco();
        // Several tests call aplica repeatedly on one window; hiding everything first keeps an
        // earlier call's rights out of the next result.
        w.Desabilita_Menus();
        w.Habilita_Menus();
        w.Habilita_Botoes();
    }
    bool v(const char *nome) const { return w.menu(nome)->isVisible(); }
    // Names come in the order of w.menus(), so comparing the list checks order as well as
    // membership. Separators are left out and tested by name.
    QStringList visiveis() const
    {
        QStringList out;
        for (QAction *a : w.menus())
            if (a->isVisible() && !a->isSeparator())
                out << a->objectName();
        return out;
    }
    void grava(const QString &tela, int i, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, tela, i, valor);
    }
    MdiRequerimento w;
};

TEST_F(Menus, NoMenuInTheHandOffLeavesOnlySair)
{
    aplica("0000000001", {});
    EXPECT_EQ(visiveis(), QStringList{"mnuSair"});
    EXPECT_FALSE(w.botao("PedidoLigacao")->isVisible());
    EXPECT_FALSE(w.botao("SupervisaoOS")->isVisible());
    EXPECT_FALSE(w.botao("Toolbar1_3")->isVisible());
}

TEST_F(Menus, AdministratorSeesEveryEntryWhateverCaseAndBlanks)
{
    for (const QString &id : {QString(" admin "), QString("ADMIN"), QString("KVT")}) {
        // With no rights listed, the identifier alone must open the entries; the blanks and lower
        // case of the first one must not matter.
        aplica(id, {});
        for (const char *n : {"mnuConsulta", "MnuAjuda", "mnuCadEquipe", "mnucontrole", "mnuAutorizacaoOS",
                              "mnuRelatorioContabil", "mnuAbrirbancodeDados"})
            EXPECT_TRUE(v(n)) << qPrintable(id) << " " << n;
        // No request type is offered on the web site.
        EXPECT_FALSE(v("mnuLancamentoReqViaLink"));
        EXPECT_FALSE(v("mnutraco01")); // its menu is visible
        EXPECT_TRUE(w.botao("MonitoramentoOS")->isVisible());
        EXPECT_TRUE(w.botao("Toolbar1_13")->isVisible());
    }
}

TEST_F(Menus, NamesMatchWithoutCaseAndUnknownOnesAreIgnored)
{
    // Two names differ from the entries' own only in case and the middle one matches nothing.
    // mnuRequerimento was not granted but shows because the granted mnupedidodeligacao brings it
    // along.
    aplica("0000000001", {"MNUPEDIDODELIGACAO", "mnuNaoExiste", "mnuconsulta"});
    EXPECT_EQ(visiveis(), (QStringList{"mnuSair", "mnuRequerimento", "mnupedidodeligacao", "mnuConsulta"}));
    EXPECT_TRUE(w.botao("PedidoLigacao")->isVisible());
    EXPECT_TRUE(w.botao("Toolbar1_3")->isVisible());
    EXPECT_FALSE(w.botao("Protocolo")->isVisible());
}

TEST_F(Menus, OnlyFortyNineCharactersOfASlotCount)
{
    // A slot whose last character is not blank spoils the next name.
    QString entrega = MontaEntregaOperador("OPERADOR", "0000000001");
    // Slots are 50 characters wide. Here the name and its padding fill 49 and the X is the 50th,
    // so mnuConsulta still matches, while the well-formed mnuProtocolo after it is lost.
    entrega += QString("mnuConsulta").leftJustified(49, ' ') + "X";
    entrega += QString("mnuProtocolo").leftJustified(50, ' ');
    estado().DadosOperador = entrega;
    w.Desabilita_Menus();
    w.Habilita_Menus();
    EXPECT_TRUE(v("mnuConsulta"));
    EXPECT_FALSE(v("mnuProtocolo"));
}

TEST_F(Menus, ParentMenusFollowTheirEntries)
{
    // One granted right, one parent menu, and whether that right alone must make the parent show.
    struct Caso {
        const char *direito;
        const char *pai;
        bool paiVisivel;
    };
    // Rows with false pin rights that do not bring up the parent on their own. mnucontrole is
    // listed twice since it shows mnuCadastros but not mnuUtilitarios.
    const Caso casos[] = {
        {"mnucadlocalidade", "mnuCadastros", false}, {"mnuCadVeiculo", "mnuCadastros", false},
        {"mnuRelacionamentoOS", "mnuCadastros", false}, {"mnuMembros", "mnuCadastros", false},
        {"mnuimpedimento", "mnuCadastros", false},   {"mnucadbairro", "mnuCadastros", true},
        {"mnucontrole", "mnuCadastros", true},        {"mnuEnviarSmsEmail", "mnurotinasmensais", false},
        {"mnuLancamentoReqViaLink", "mnurotinasmensais", false}, {"mnuCadManobra", "mnurotinasmensais", false},
        {"mnuTramitacao", "mnurotinasmensais", false}, {"mnuImpressaoOS", "mnurotinasmensais", true},
        {"mnuManobraListagem", "mnuRelatoriosgerenciais", false}, {"mnuListagemOS", "mnuRelatoriosgerenciais", true},
        {"mnucontrole", "mnuUtilitarios", false},     {"MnuRotinasDeSuporte", "mnuUtilitarios", true},
        {"mnulancamentoConta", "mnubaixaConta", true}, {"mnuSupervisaoOS", "mnuordemdeServico", false},
    };
    for (const Caso &c : casos) {
        aplica("0000000001", {c.direito});
        EXPECT_EQ(v(c.pai), c.paiVisivel) << c.direito << " -> " << c.pai;
    }
    // mnutraco18 needs more than mnuListagemOS: it shows with mnuRelatorioTecnico added and goes
    // again without it.
    aplica("0000000001", {"mnuListagemOS", "mnuRelatorioTecnico"});
    EXPECT_TRUE(v("mnutraco18"));
    EXPECT_FALSE(v("mnutraco14"));
    aplica("0000000001", {"mnuListagemOS"});
    EXPECT_FALSE(v("mnutraco18"));
}

TEST_F(Menus, WriteOffEntriesHiddenByTheSettingEvenForTheAdministrator)
{
    grava("CONTROLE", 4, "SIM");
    aplica("ADMIN", {});
    for (const char *n : {"mnubaixaConta", "mnuemissaoBDA", "mnuRelatorioContabil", "mnuContasAreceber"})
        EXPECT_FALSE(v(n)) << n;
    EXPECT_TRUE(v("mnutraco10"));
    EXPECT_TRUE(v("mnuRelatorioTecnico"));
}

TEST_F(Menus, WebEntryShownWhileARequestTypeIsOffered)
{
    // An active type with DisponivelInternet 'S' is needed besides the right: with no such row
    // even the administrator does not see this entry.
    req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, DisponivelInternet) VALUES (1, 2, 'A', 'S')");
    aplica("0000000001", {"mnuLancamentoReqViaLink"});
    EXPECT_TRUE(v("mnuLancamentoReqViaLink"));
}

TEST_F(Menus, ConsultationMenusAndTheirButtons)
{
    aplica("ADMIN", {});
    // Starts from the administrator's full set and wipes it, so that what is visible afterwards
    // comes from Habilita_Menus_Consulta and not from the earlier rights.
    w.Desabilita_Menus();
    w.Habilita_Menus_Consulta();
    w.Habilita_Botoes();
    EXPECT_EQ(visiveis(), (QStringList{"mnuSair", "mnurotinasmensais", "mnubaixaConta", "mnuatualizacaoConta",
                                        "mnuemissaoBDA", "mnuConsulta", "mnuRelatoriosgerenciais", "mnuRelatorioContabil",
                                        "mnuRelatorioTecnico", "mnuContasAreceber", "mnuListagemOS",
                                        "mnuDadosParaContaseConsumo", "mnuUtilitarios", "mnuAbrirbancodeDados",
                                        "mnuconfigurarImpressora"}));
    for (const char *b : {"PedidoLigacao", "RequerimentosDiversos", "Protocolo", "ImpressaoOS", "BaixaOS", "SupervisaoOS"})
        EXPECT_FALSE(w.botao(b)->isVisible()) << b;
    EXPECT_FALSE(v("mnutraco10"));
}

TEST_F(Menus, ParameterRowGivesCompanyTimeOutAndSupportEntry)
{
    aplica("ADMIN", {});
    // Controle has no row yet, so the time-out falls back to 10000 and the support entry shows.
    // The 0 stored below is a real value and must not be replaced by that 10000.
    w.Habilita_Menus_Controle();
    EXPECT_EQ(estado().TimeOut_Telas, 10000);
    EXPECT_TRUE(v("MnuRotinasDeSuporte"));
    contas().exec("INSERT INTO Controle (cod_controle, autarquia, nome_empresa, TimeOut, nivel_integ_sist) "
                  "VALUES (1, ' SAAE ', 'Serviço de Água', 0, '0')");
    w.Habilita_Menus_Controle();
    // The blanks of autarquia are kept: ' SAAE ' followed by ' (' gives the two blanks before the
    // bracket.
    EXPECT_EQ(w.painel(1)->text(), QString::fromUtf8(" SAAE  (Serviço de Água)"));
    EXPECT_EQ(estado().TimeOut_Telas, 0);
    EXPECT_FALSE(v("MnuRotinasDeSuporte"));
}

TEST_F(Menus, EntryWithoutItsWindowSaysSoAndARegisteredOneOpens)
{
    aplica("ADMIN", {});
    // The main window registered every area's windows: forget them.
    limpaAcoes();
    w.executaMenu("mnuCadManobra");
    EXPECT_TRUE(w.statusBar()->currentMessage().contains("manobra"));
    int aberturas = 0;
    // Registered after the window was built, so the lookup has to happen when the entry is
    // triggered.
    registraAcao("mnuCadManobra", [&] { ++aberturas; });
    w.menu("mnuCadManobra")->trigger();
    EXPECT_EQ(aberturas, 1);
}

TEST_F(Menus, ConnectionRequestEntryDependsOnTheActiveTypes)
{
    caixa::Roteiro r;
    // Active types decide the path: none gives the message, one opens the window directly, two
    // open the chooser. The row with situacao 'I' is not counted, so the second call still sees
    // one.
    QStringList abertas;
    registraAcao("mnupedidodeligacao", [&] { abertas << "janela"; });
    registraAcao("FrmPedidoLigacao_Tipo", [&] { abertas << "seletor"; });
    w.executaMenu("mnupedidodeligacao");
    ASSERT_EQ(r.quantas(), 1);
    EXPECT_EQ(r.ultima().texto, QString::fromUtf8("Nenhum Tipo de Pedido Ligação cadastrado. Verifique...!"));
    req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao) VALUES (1, 1, 'A')");
    req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao) VALUES (2, 1, 'I')");
    w.executaMenu("mnupedidodeligacao");
    req().exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao) VALUES (3, 1, 'A')");
    w.executaMenu("mnupedidodeligacao");
    EXPECT_EQ(abertas, (QStringList{"janela", "seletor"}));
}

TEST_F(Menus, WorkOrderClosingButtonAsksOnlyWhenConfigured)
{
    caixa::Roteiro r;
    QStringList abertas;
    registraAcao("mnubaixaOrdemServico", [&] { abertas << "manual"; });
    registraAcao("FrmOS_Baixa_Eletronica", [&] { abertas << "eletronica"; });
    w.executaBotao("BaixaOS");
    EXPECT_EQ(r.quantas(), 0);
    grava("CONTROLE", 138, "SIM-OS");
    // Answers are queued before the clicks and taken in order: Yes leads to the manual window, No
    // to the electronic one. With the unasked click before them that makes manual, manual,
    // eletronica.
    r.responde(caixa::Yes).responde(caixa::No);
    w.executaBotao("BaixaOS");
    w.executaBotao("BaixaOS");
    EXPECT_EQ(abertas, (QStringList{"manual", "manual", "eletronica"}));
    EXPECT_EQ(r.caixas()[0].titulo, "Controle de dados");
    w.executaMenu("mnubaixaOrdemServico"); // the menu entry never asks
    EXPECT_EQ(r.quantas(), 2);
}

TEST_F(Menus, RegistrationChangeWindowFollowsTheIntegrationLevel)
{
    // Without its window the entry's caption is named, never the window's.
    limpaAcoes();
    w.executaMenu("mnuAlteracaoCadastral");
    EXPECT_FALSE(w.statusBar()->currentMessage().contains("Frm")) << w.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(w.menu("mnuAlteracaoCadastral")->text().remove('&')))
        << w.statusBar()->currentMessage().toStdString();
    QStringList abertas;
    registraAcao("FrmAlteracaoCadastral", [&] { abertas << "simples"; });
    registraAcao("FrmAlteracaoCadastral_Integ", [&] { abertas << "integrada"; });
    // No Controle row yet gives the simple window; after the insert, level '2' gives the
    // integrated one, so the level is read again on each run.
    w.executaMenu("mnuAlteracaoCadastral");
    contas().exec("INSERT INTO Controle (cod_controle, nivel_integ_sist) VALUES (1, '2')");
    w.executaMenu("mnuAlteracaoCadastral");
    EXPECT_EQ(abertas, (QStringList{"simples", "integrada"}));
}

TEST_F(Menus, ThePrinterChosenInTheMenuTakesTheLaterPrints)
{
    defineArquivoEstacao(dir.filePath("estacao.ini"));
    const QString pdf = dir.filePath("escolhida.pdf");
    // No printer on this machine: the dialog offers printing to a file.
    QTimer::singleShot(0, [&] {
        // Queued before executaMenu, which does not return until the dialog closes; the timer
        // fires inside the dialog's own event loop, when it is the active modal widget.
        auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        if (auto *arquivo = d->findChild<QLineEdit *>("filename"))
            arquivo->setText(pdf);
        d->accept();
    });
    w.executaMenu("mnuconfigurarImpressora");
    EXPECT_EQ(LeConfiguracaoEstacao(kChaveImpressoraArquivo), pdf);
    EXPECT_EQ(estado().ImpressoraArquivo, pdf);

    rpt::Relatorio r;
    r.setReportFileName("Exemplo.rpt");
    r.setDataFile(0, Monta_NomeTabela(estado().NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
    Conecta_Relatorio(r);
    Define_SubRelatorioImpressao(r, "Cabec");
    r.setDestination(rpt::Relatorio::Impressora);
    r.PrintReport();
    // A missing file has size 0, so this also fails when nothing was printed.
    EXPECT_GT(QFileInfo(pdf).size(), 500);
    // The path is not part of the fixture; left set, it would still name this test's file in later
    // tests.
    defineArquivoEstacao({});
}
