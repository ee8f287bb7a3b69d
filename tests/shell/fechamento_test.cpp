/*
 * Tests the change from the official database pair to a month-closing copy and back, from the list
 * offered to the windows that must unload first. The Consulta fixture starts the main window on
 * the official pair with one copy pair beside it, and most switches go through escolhe, which
 * drives the closing window as a clerk would. Results are read from three places: the shared
 * estado(), the menus and panels of the main window, and separate connections that look into a
 * database whether or not it is in use. The Servidor fixture covers the database and workstation
 * checks with no main window. A new test that creates further databases has to add them to copias,
 * or they outlive it.
 */
#include "consult/frmrequerimentoconsulta.h"
#include "inicio_support.h"
#include "orders/issue/frmos_impressao.h"
#include "schema/esquema.h"
#include "shell/frmabrebdfechamento.h"
#include "shell/servidor.h"
#include "support/menu/frmsuporte.h"
#include "support/resend/frmsuportetecnico02.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"
#include "common/controletelas.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>

using namespace rq;
using consulta::FrmRequerimentoConsulta;

// Checks the list rules on plain names, with no server. A copy needs six digits after REQ, so
// REQ2026, REQAB2026 and REQ12202X drop out, and CC092023 is not offered because it is the
// accounts half of a pair.
TEST(Fechamento, ListOffersCopiesOldestFirstAndNeverTheOneInUse)
{
    // The two valid copies are given newest first, so the expected order cannot come from leaving
    // the input as it stands.
    const QStringList servidor{"CONTAS", "REQUERIM", "REQ012024", "REQ092023", "CC092023", "REQ2026",
                               "REQAB2026", "REQUERIM_TESTE", "REQ12202X", "VANDREL"};
    // Order follows year and then month: 09/2023 comes before 01/2024, although a plain text sort
    // would put REQ012024 first.
    EXPECT_EQ(FrmAbreBdFechamento::BancosOferecidos(servidor, "REQUERIM", false), (QStringList{"REQ092023", "REQ012024"}));
    // The name in use is compared without regard to case. With a copy in use, the official
    // database joins the list after the remaining copies.
    EXPECT_EQ(FrmAbreBdFechamento::BancosOferecidos(servidor, "req012024", false), (QStringList{"REQ092023", "REQUERIM"}));
    // Full access adds REQUERIM_TESTE after the copies; the two calls above leave it out.
    EXPECT_EQ(FrmAbreBdFechamento::BancosOferecidos(servidor, "REQUERIM", true),
              (QStringList{"REQ092023", "REQ012024", "REQUERIM_TESTE"}));
    // The accounts name is derived from the request name: the month and year are kept and REQ
    // becomes CC. REQUERIM has no month and maps to CONTAS.
    EXPECT_EQ(FrmAbreBdFechamento::BancoContasDe("REQ122025"), "CC122025");
    EXPECT_EQ(FrmAbreBdFechamento::BancoContasDe("REQUERIM"), "CONTAS");
}

// Fixture for the switching tests: a started main window on the official pair, plus the copy pair
// CC092023 and REQ092023. The helpers return plain values, so each test decides whether a refusal
// is expected.
class Consulta : public rqtest::EstacaoTeste {
protected:
    void SetUp() override
    {
        // The base class has to run first, since it provides params and the window w used below.
        EstacaoTeste::SetUp();
        schema::criaBancos(params, "CC092023", "REQ092023");
        // Recorded before the start is asserted, so TearDown drops both copies even when Carrega
        // fails.
        copias = {"CC092023", "REQ092023"};
        ASSERT_TRUE(w->Carrega());
    }
    void TearDown() override
    {
        // The window goes first, then the shared state with its connections, and the copies last,
        // so that no database is dropped while the program still has it open.
        w.reset();
        resetEstado();
        for (const QString &c : copias)
            schema::apagaBanco(params, c);
        EstacaoTeste::TearDown();
    }
    // Opens the named database from the window's list.
    bool escolhe(const QString &nome, bool completo = false)
    {
        // Returns false both when the name is not in the list and when CmdAbrir_Click refuses. The
        // access flag is set before EncheList so that the list is filled under the access asked
        // for.
        FrmAbreBdFechamento *f = FrmAbreBdFechamento::instancia(w.get());
        f->vAcessoCompleto = completo;
        f->EncheList();
        mostraJanela(f);
        const auto achados = f->LstBancos->findItems(nome, Qt::MatchExactly);
        if (achados.isEmpty())
            return false;
        f->LstBancos->setCurrentItem(achados.front());
        return f->CmdAbrir_Click();
    }
    // Counts the audit rows of one database, leaving out operation 335, the row written by the
    // program start, so a freshly started pair counts 0. The connection is its own, which lets a
    // test count in the pair that is not in use.
    int auditorias(const QString &banco)
    {
        db::Connection c(estado().parametrosBanco, banco, {});
        c.open();
        return c.scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao <> 335").toInt();
    }
    // Whether `tabela` is in suite database `banco`, seen from a connection of its own.
    bool existe(const QString &banco, const QString &tabela)
    {
        db::Connection c(estado().parametrosBanco, banco, {});
        c.open();
        return c.tableExists(tabela);
    }
    // Visibility is tested as well as presence, because a subwindow can stay in the area while
    // hidden.
    bool fechamentoAberto() const
    {
        for (QMdiSubWindow *s : w->area()->subWindowList())
            if (s->isVisible() && s->findChild<FrmAbreBdFechamento *>())
                return true;
        return false;
    }
    // Databases that TearDown drops. A test that creates another one appends its name here.
    QStringList copias;
};

// Goes to the copy and back, checking names, connection, menus and audit rows at each stop.
TEST_F(Consulta, OpensACopyPairWithConsultationMenusAndGoesBack)
{
    FrmAbreBdFechamento *f = FrmAbreBdFechamento::instancia(w.get());
    f->EncheList();
    QStringList lista;
    for (int i = 0; i < f->LstBancos->count(); ++i)
        lista << f->LstBancos->item(i)->text();
    // Only the request copy is listed: REQUERIM is in use and CC092023 is not a request database.
    EXPECT_EQ(lista, QStringList{"REQ092023"});

    ASSERT_TRUE(escolhe("REQ092023")) << roteiro.textos().join("\n").toStdString();
    // Held by reference, so the checks after the second switch read the new values through the
    // same name.
    const Estado &e = estado();
    EXPECT_EQ(e.NomeBancodeDados_Requerimento, "REQ092023");
    EXPECT_EQ(e.NomeBancodeDados_Contas, "CC092023");
    // Asks the open connection itself, since the stored name could change without the connection
    // following it.
    EXPECT_EQ(e.Conexao_Requerimento->ownDb(), "REQ092023");
    EXPECT_FALSE(w->menu("mnupedidodeligacao")->isVisible());
    EXPECT_FALSE(w->menu("mnuCadastros")->isVisible());
    EXPECT_TRUE(w->menu("mnuConsulta")->isVisible());
    EXPECT_FALSE(w->botao("PedidoLigacao")->isVisible());
    EXPECT_EQ(auditorias("CONTAS"), 1); // the choice, written on the official pair

    // The return uses the same window and list, where REQUERIM is now on offer because the copy is
    // the one in use.
    ASSERT_TRUE(escolhe("REQUERIM"));
    EXPECT_EQ(e.NomeBancodeDados_Requerimento, "REQUERIM");
    EXPECT_EQ(e.NomeBancodeDados_Contas, "CONTAS");
    EXPECT_TRUE(w->menu("mnupedidodeligacao")->isVisible());
    // Nothing was audited while the copy was open, its own leaving included.
    EXPECT_EQ(auditorias("CC092023"), 0);
    // Still 1: coming back to the official pair adds no row there either.
    EXPECT_EQ(auditorias("CONTAS"), 1);
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}

TEST_F(Consulta, MissingAccountsCopyFallsBackToTheOfficialOne)
{
    // criaBancos makes databases in pairs, so the accounts half gets a throwaway name and is
    // dropped at once. REQ102023 is left without the CC102023 that its name leads to.
    schema::criaBancos(params, "CCTEMP", "REQ102023");
    schema::apagaBanco(params, "CCTEMP");
    // CCTEMP is already gone, so only the request half is left for TearDown.
    copias << "REQ102023";
    ASSERT_TRUE(escolhe("REQ102023")) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(estado().NomeBancodeDados_Contas, "CONTAS");
    // The fallback to CONTAS is silent: the clerk gets no box about it.
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}

TEST_F(Consulta, FullAccessWarnsAndKeepsTheUsualMenus)
{
    ASSERT_TRUE(escolhe("REQ092023", true));
    // Asserted rather than expected, because ultima() below needs a recorded box.
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(QString::fromUtf8("ATENÇÃO...! SUPORTE TÉCNICO.")));
    // Under consultation access this entry is hidden on the same copy; full access keeps it.
    EXPECT_TRUE(w->menu("mnupedidodeligacao")->isVisible());
    EXPECT_EQ(w->painel(1)->text(), QString::fromUtf8(" ATENÇÃO...! 'SUPORTE TÉCNICO' - Não utilizar sem orientação."));
    EXPECT_EQ(estado().TimeOut_Telas, 0);
}

TEST_F(Consulta, NothingChosenAndOtherWindowsClosed)
{
    FrmAbreBdFechamento *f = FrmAbreBdFechamento::instancia(w.get());
    f->EncheList();
    mostraJanela(f);
    // The list is filled but no row is current, so the click has to refuse and explain itself.
    EXPECT_FALSE(f->CmdAbrir_Click());
    EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Não foi selecionado nenhum banco de dados. Verifique...!"));
    // An ordinary widget stands for any open window: the switch has to close windows it knows
    // nothing about.
    auto *outra = new QWidget;
    outra->setObjectName("FrmQualquer");
    mostraJanela(outra);
    ASSERT_TRUE(escolhe("REQ092023"));
    QStringList abertas;
    // Collects names rather than a count, so a failure says which window stayed. The closing
    // window itself must be gone too.
    for (QMdiSubWindow *s : w->area()->subWindowList())
        if (s->isVisible())
            abertas << s->widget()->objectName();
    EXPECT_TRUE(abertas.isEmpty()) << abertas.join(",").toStdString();
}

// Each switch rebuilds the menus, so the entry is checked after going out and back with the
// setting off, and again with it on.
TEST_F(Consulta, GroupByOperatorFollowsItsSettingAfterEveryChange)
{
    EXPECT_FALSE(w->menu("mnuCadGrupoPorOp")->isVisible()); // (CONTROLE, 35) not "SIM"
    ASSERT_TRUE(escolhe("REQ092023"));
    ASSERT_TRUE(escolhe("REQUERIM"));
    // A neighbouring entry is back, which shows that the one below is held by its own setting and
    // not by a menu still in consultation mode.
    EXPECT_TRUE(w->menu("mnucadbairro")->isVisible());
    EXPECT_FALSE(w->menu("mnuCadGrupoPorOp")->isVisible());

    // Written while the official pair is in use. The next switch shows that SIM does not bring the
    // entry into a copy's consultation menus.
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", 35, "SIM");
    ASSERT_TRUE(escolhe("REQ092023"));
    EXPECT_FALSE(w->menu("mnuCadGrupoPorOp")->isVisible());
    ASSERT_TRUE(escolhe("REQUERIM"));
    EXPECT_TRUE(w->menu("mnuCadGrupoPorOp")->isVisible());
}

TEST_F(Consulta, SearchDialogsOpenAgainAfterEveryChangeOfDatabases)
{
    w->resize(1200, 800);
    w->show();
    // The first lap leaves the official pair for the copy and the second comes back, so both
    // directions are covered with the same dialogs.
    for (const char *banco : {"REQ092023", "REQUERIM"}) {
        // One dialog hidden for reuse, the other open.
        frmlocalizar_Usuario *u = frmlocalizar_Usuario::instancia();
        u->Abre("FrmRequerimentosDiversos");
        u->Esconde();
        frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
        ASSERT_TRUE(escolhe(banco)) << banco;
        // Hidden or open, both dialogs must be unloaded by the switch; a surviving one would still
        // belong to the previous databases.
        EXPECT_FALSE(frmlocalizar_Usuario::carregado()) << banco;
        EXPECT_FALSE(frmlocalizar_Requerente::carregado()) << banco;

        u = frmlocalizar_Usuario::instancia();
        u->Abre("FrmRequerimentosDiversos");
        EXPECT_TRUE(u->isVisible()) << banco;
        u->Tabela->setCurrentIndex(1);
        // A name that matches nobody. The box saying so proves that the search ran to its end on
        // the new connection.
        u->txtNome->setText("ninguem");
        roteiro.limpa();
        u->CmdAtualizar_Click();
        EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Nenhum registro encontrado com a especificação indicada...!"));
        frmlocalizar_Requerente *r = frmlocalizar_Requerente::Abre("FrmRequerimentoConsulta", "1");
        EXPECT_TRUE(r->isVisible()) << banco;
        // No event loop runs between laps, so pending deleteLater calls are carried out here,
        // before the dialogs are opened again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        roteiro.limpa();
    }
}

// Databases without a main window, with a Roteiro recording the boxes the checks may show.
class Servidor : public rqtest::BancoTeste {
protected:
    caixa::Roteiro roteiro;
};

TEST_F(Servidor, DatabaseMustExistAndBeOneOfTheSuite)
{
    EXPECT_TRUE(Verifica_BancoDados("CONTAS", true));
    // The second argument decides whether a failure is shown: false leaves the record empty, true
    // adds one box for the same name.
    EXPECT_FALSE(Verifica_BancoDados("REQ011999", false));
    EXPECT_EQ(roteiro.quantas(), 0);
    EXPECT_FALSE(Verifica_BancoDados("REQ011999", true));
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains(
        QString::fromUtf8("O banco de dados REQ011999 não foi localizado. Verifique se o banco de dados está anexado!")));
    // Text with a quote and SQL in it has to be treated as a name that does not exist.
    EXPECT_FALSE(Verifica_BancoDados("x'; DROP TABLE auditoria; --", false));
    EXPECT_TRUE(Verifica_BancoDados("requerim", false));
    // A database that is not one of the suite's.
    db::Connection vazio(params, "VAZIO", {});
    schema::apagaBanco(params, "VAZIO");
    // An existing but empty database is a bare schema on PostgreSQL and a zero-length file on
    // SQLite; opening the file for writing is enough to create it.
    if (params.backend == db::Backend::PostgreSQL)
        db::serverExec(params, {"CREATE SCHEMA " + params.pgSchema("VAZIO")});
    else
        QFile(params.sqliteFile("VAZIO")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(Verifica_BancoDados("VAZIO", false));
    schema::apagaBanco(params, "VAZIO");
}

// The blocks limit how long each extra session lives, so every check sees just the sessions meant
// for it.
TEST_F(Servidor, OtherWorkstationsOnTheOfficialDatabases)
{
    EXPECT_FALSE(Verifica_OutrasConexoes());
    {
        // A session under this workstation's own name, in mixed case, does not count as another
        // one.
        auto minha = outraConexao("REQUERIM", "CONTAS", "Estacao1");
        EXPECT_FALSE(Verifica_OutrasConexoes());
    }
    {
        // One session on the accounts database alone is enough; the request database need not be
        // open.
        auto copia = outraConexao("CONTAS", {}, "OUTRA");
        EXPECT_TRUE(Verifica_OutrasConexoes());
    }
    auto req = outraConexao("REQUERIM", "CONTAS", "OUTRA");
    EXPECT_TRUE(Verifica_OutrasConexoes());
    EXPECT_EQ(roteiro.quantas(), 0);
}

// Both routes reach the same window object, so the plain menu entry has to clear the full access
// left by the support launcher.
TEST_F(Consulta, TheSupportLauncherOpensTheClosingWindowWithFullAccess)
{
    suporte::FrmSuporteTecnico::AbreBancoDeDados_Suporte();
    FrmAbreBdFechamento *f = FrmAbreBdFechamento::instancia(w.get());
    EXPECT_TRUE(f->vAcessoCompleto);
    EXPECT_EQ(f->vSistema, 1);
    EXPECT_EQ(f->windowTitle(), "Abrir banco de dados de fechamento - ACESSO COMPLETO");
    // The menu entry keeps the consultation-only opening.
    w->menu("mnuAbrirbancodeDados")->trigger();
    EXPECT_FALSE(f->vAcessoCompleto);
    EXPECT_EQ(f->windowTitle(), "Abrir banco de dados de fechamento");
}

TEST_F(Consulta, TheSupportEntryOfTheUtilitiesMenuOpensTheSupportMenu)
{
    w->menu("MnuRotinasDeSuporte")->trigger();
    bool aberto = false;
    // Looks for the window by type among the subwindows, so its title and position do not matter.
    for (QMdiSubWindow *s : w->findChild<QMdiArea *>()->subWindowList())
        aberto = aberto || qobject_cast<suporte::FrmSuporte *>(s->widget());
    EXPECT_TRUE(aberto);
}

TEST_F(Consulta, TheRedoWorkModeStartsAfterItsAuditRowAndKeepsItsMarksAndHiddenMenus)
{
    // Given fixed values because the title and the panel text checked below are built with the
    // first of them.
    estado().NomeSistemaRequerimento = "Requerimentos";
    estado().NomeSistemaContas = "Ruvado v Eroriza";
    auto *f = suporte::FrmSuporteTecnico02::Abre();
    EXPECT_EQ(f->windowTitle(), "Backup restaurado do Requerimentos");
    EXPECT_EQ(f->Panel_1->text(), QString::fromUtf8("Ao clicar em 'Iniciar Trab.' será dado início ao processo de "
                                                    "atualização dos dados no Requerimentos."));
    // Taken before the click, so the later checks measure only what the work mode adds: one row,
    // then none.
    const int antes = auditorias("CONTAS");
    caixa::Roteiro r;
    f->CmdIniciar->click();
    EXPECT_TRUE(estado().RefazTrabalho);
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("Atenção...! Utilizar o sistema APENAS para refazer o trabalho "
                                                        "perdido.")});
    EXPECT_EQ(r.ultima().titulo, QString::fromUtf8("Suporte Técnico"));
    EXPECT_EQ(r.ultima().estilo, caixa::Informacao);
    EXPECT_EQ(auditorias("CONTAS"), antes + 1);
    EXPECT_EQ(estado().Conexao_Contas->scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 324").toInt(), 1);
    // The mode writes no audit row after it: 324 stays the run's last.
    EXPECT_TRUE(Grava_Auditoria("0", "999", " ", " ", " ", "01/01/2025 00:00:00", "X"));
    EXPECT_EQ(auditorias("CONTAS"), antes + 1);
    // Run once after the click and again after atualizaMenus, since a menu refresh must not bring
    // the hidden entries back.
    auto marcas = [&] {
        EXPECT_FALSE(w->menu("mnuDadosParaContaseConsumo")->isVisible());
        EXPECT_FALSE(w->menu("mnuUtilitarios")->isVisible());
        EXPECT_EQ(w->painel(1)->text(),
                  QString::fromUtf8("Atenção...! Sistema aberto apenas para refazer o Trabalho perdido."));
        EXPECT_EQ(w->findChild<QMdiArea *>()->background().color(), QColor(Qt::black));
    };
    marcas();
    atualizaMenus();
    marcas();
}

// Switching to a month-closing pair asks the open windows as leaving the
// program does: a window in the middle of a run is brought to the front and
// nothing is closed, the pair in use kept; after the run each window unloads
// (its work tables dropped) before the pair changes.
TEST_F(Consulta, ASwitchDuringAPrintRunKeepsEveryWindowAndThePairAndAfterItUnloadsThem)
{
    w->show();
    // QPointer turns null when its window is deleted, which is how the test tells an unloaded
    // window from a hidden one.
    QPointer<FrmRequerimentoConsulta> consulta = FrmRequerimentoConsulta::Abre();
    ASSERT_TRUE(consulta);
    // Copied now, because the window that knows these table names is gone when they are looked up
    // at the end.
    const QString doCC = consulta->tabelaTempContas(), doReq = consulta->tabelaTempConsulta();
    QPointer<FrmOS_Impressao> impressao = FrmOS_Impressao::Abre();
    ASSERT_TRUE(impressao);

    // Starts as true so that the check below fails if the question never appears and the switch is
    // never tried.
    bool trocou = true, naFrente = false;
    QString banco;
    // The hook runs while the question is on screen, with cmdImprimir_Click still waiting for the
    // answer, so the switch is attempted in the middle of the run.
    roteiro.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Deseja prosseguir")) {
            trocou = escolhe("REQ092023");
            banco = estado().Conexao_Requerimento ? estado().Conexao_Requerimento->ownDb() : QString();
            QMdiSubWindow *frente = w->area()->activeSubWindow();
            naFrente = frente && impressao && frente->isAncestorOf(impressao);
        }
    });
    roteiro.responde(caixa::No);
    impressao->OptImpressao->setChecked(true);
    impressao->cmdImprimir_Click();
    // Carries out any deletion already scheduled, so a window on its way out could not pass as
    // kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(trocou);
    EXPECT_EQ(banco, "REQUERIM");
    EXPECT_TRUE(naFrente);
    EXPECT_TRUE(consulta);
    EXPECT_TRUE(impressao);
    EXPECT_TRUE(fechamentoAberto());
    EXPECT_EQ(estado().NomeBancodeDados_Requerimento, "REQUERIM");
    EXPECT_TRUE(existe("CONTAS", doCC));
    EXPECT_TRUE(existe("REQUERIM", doReq));
    EXPECT_EQ(auditorias("CONTAS"), 0); // no switch, no audit row of one

    // The run over: each window unloads, then the pair changes.
    roteiro.aoMostrar({});
    ASSERT_TRUE(escolhe("REQ092023")) << roteiro.textos().join("\n").toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(consulta);
    EXPECT_FALSE(impressao);
    EXPECT_EQ(estado().Conexao_Requerimento->ownDb(), "REQ092023");
    EXPECT_FALSE(existe("CONTAS", doCC));
    EXPECT_FALSE(existe("REQUERIM", doReq));
}

namespace {
// A window whose unload refuses until told otherwise.
class NaoDescarrega : public QWidget {
public:
    bool solta = false;

protected:
    void closeEvent(QCloseEvent *ev) override
    {
        if (solta)
            ev->accept();
        else
            ev->ignore();
    }
};
} // namespace

// The windows are asked in the order they were opened; one that refuses
// stops the switch there: those before it are closed, it and those after it
// stay, the pair in use is kept and the month-closing window stays open.
TEST_F(Consulta, AWindowThatWillNotUnloadStopsTheSwitchWhereItStands)
{
    // The three windows are opened as before, refusing and after, because the outcome for each
    // depends on that order.
    w->show();
    QPointer<QWidget> antes = new QWidget;
    antes->setObjectName("FrmAntes");
    mostraJanela(antes);
    QPointer<NaoDescarrega> recusa = new NaoDescarrega;
    recusa->setObjectName("FrmRecusa");
    mostraJanela(recusa);
    QPointer<QWidget> depois = new QWidget;
    depois->setObjectName("FrmDepois");
    mostraJanela(depois);

    EXPECT_FALSE(escolhe("REQ092023"));
    // Closed windows are deleted only once their deferred deletion is processed; until then antes
    // would not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(antes);
    ASSERT_TRUE(recusa);
    ASSERT_TRUE(depois);
    EXPECT_TRUE(depois->isVisible());
    EXPECT_TRUE(fechamentoAberto());
    EXPECT_EQ(estado().Conexao_Requerimento->ownDb(), "REQUERIM");
    EXPECT_EQ(estado().NomeBancodeDados_Requerimento, "REQUERIM");
    EXPECT_EQ(auditorias("CONTAS"), 0);

    // The same switch is tried again with two windows left, showing that the earlier refusal left
    // nothing behind that blocks it.
    recusa->solta = true;
    ASSERT_TRUE(escolhe("REQ092023"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(recusa);
    EXPECT_FALSE(depois);
    EXPECT_EQ(estado().Conexao_Requerimento->ownDb(), "REQ092023");
}
