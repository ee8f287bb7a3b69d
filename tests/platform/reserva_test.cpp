#include "platform/db/reserva.h"
#include "platform/db/retrato.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "harness/fixture.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <csignal>
#include <thread>

using namespace rqtest;

class Reserva : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, 'a'), ('S', 'T', 2, 'b')");
    }
    void TearDown() override
    {
        db::Reserva::defineDuracao(300);
        BancoTeste::TearDown();
    }
    static bool segura(db::Reserva &r, int indice)
    {
        return r.segura("ControleTelas", "Sistema = ? AND tela = ? AND Indice = ?", {"S", "T", indice});
    }
    // `minha` holds row 1 and stops past its life with no event loop (no
    // renewal, no tick to tell); `dela` then takes the row, saves it or
    // not, and lets go.
    static void lapsaETomada(db::Reserva &minha, db::Reserva &dela, bool outraGrava)
    {
        ASSERT_TRUE(segura(minha, 1));
        EXPECT_THROW(segura(dela, 1), db::Error);
        QThread::msleep(1300);
        ASSERT_TRUE(segura(dela, 1));
        if (outraGrava)
            dela.grava("UPDATE ControleTelas SET valor = 'dela' WHERE Indice = 1");
        dela.confirma();
    }
};

TEST_F(Reserva, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva a(contas()), b(*outra);
    ASSERT_TRUE(segura(a, 1));
    EXPECT_EQ(a.linhas().front().text("valor"), "a");
    try {
        segura(b, 1);
        ADD_FAILURE() << "second hold taken";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
    }
    EXPECT_TRUE(segura(b, 2)); // another row is free
    a.libera();
    EXPECT_TRUE(segura(b, 1));
    EXPECT_FALSE(segura(a, 9)); // no such row: nothing held
    EXPECT_FALSE(a.ativa());
}

TEST_F(Reserva, AHolderRefusedOnceStillKeepsItsNextWrites)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva a(contas()), b(*outra);
    ASSERT_TRUE(segura(a, 1));
    EXPECT_THROW(segura(b, 1), db::Error);
    ASSERT_TRUE(segura(b, 2));
    {
        // A hold's writes are those of a transaction on its connection.
        db::Transaction t(b.conexao());
        b.conexao().exec("UPDATE ControleTelas SET valor = 'gravado' WHERE Indice = 2");
        t.commit();
    }
    b.confirma();
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 2").toString(), "gravado");
    a.libera();
    EXPECT_TRUE(segura(b, 1)); // nothing left over holds row 1 either
    EXPECT_EQ(b.conexao().transactionDepth(), 0); // a hold keeps no transaction open
}

TEST_F(Reserva, LeavingTheScopeReleasesAndWritesGoThroughTheHolder)
{
    {
        db::Reserva a(contas());
        ASSERT_TRUE(segura(a, 1));
        db::Transaction t(a.conexao());
        a.conexao().exec("UPDATE ControleTelas SET valor = 'novo' WHERE Indice = 1");
        t.commit();
        a.confirma();
    }
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 1").toString(), "novo");
    {
        // The caller's own transaction keeps or undoes its writes, the
        // hold does neither, on both engines.
        db::Reserva a(contas());
        ASSERT_TRUE(segura(a, 1));
        db::Transaction t(a.conexao());
        a.conexao().exec("UPDATE ControleTelas SET valor = 'desfeito' WHERE Indice = 1");
    }
    db::Reserva b(contas());
    EXPECT_TRUE(segura(b, 1));
    EXPECT_EQ(b.linhas().front().text("valor"), "novo");
}

TEST_F(Reserva, ADeadWorkstationDoesNotHoldARowForEver)
{
    auto outra = outraConexao("CONTAS", "REQUERIM", "MORTA");
    db::Reserva::defineDuracao(1);
    db::Reserva morta(*outra), viva(contas());
    ASSERT_TRUE(segura(morta, 1));
    EXPECT_THROW(segura(viva, 1), db::Error);
    morta.conexao().close(); // its session ended holds nothing, its lease does
    EXPECT_THROW(segura(viva, 1), db::Error);
    QThread::msleep(1600); // the lease is not renewed: it expires
    EXPECT_TRUE(segura(viva, 1));
}

// A lease lapsed by its own expiry column (a workstation switched off an
// hour ago) is no refusal to another hold nor to a writer.
TEST_F(Reserva, ALeaseWhoseExpiryPassedIsTakenOver)
{
    auto outra = outraConexao("CONTAS", "REQUERIM", "MORTA");
    db::Reserva morta(*outra), viva(contas());
    ASSERT_TRUE(segura(morta, 1));
    EXPECT_THROW(segura(viva, 1), db::Error);
    contas().exec("UPDATE rq_reserva SET expira = '2026-01-01 00:00:00.000'");
    if (!usaPostgres()) {
        // The file's workstations share no clock: another machine's expiry
        // says nothing, the lease lapses only once watched unrenewed.
        EXPECT_THROW(segura(viva, 1), db::Error);
        return;
    }
    {
        db::Transaction t(contas());
        EXPECT_EQ(db::Reserva::releParaGravar(contas(), "ControleTelas", "Sistema = 'S' AND Indice = ?", {1}).size(), 1);
    }
    EXPECT_TRUE(segura(viva, 1));
}

// A lease table an earlier version made, without the holder's operator and
// window, is completed by whoever uses it first: a hold or a writer.
TEST_F(Reserva, ALeaseTableOfAnEarlierVersionIsCompletedByItsFirstUse)
{
    if (usaPostgres())
        GTEST_SKIP() << "the earlier version held rows on PostgreSQL without a lease table";
    for (const bool holdFirst : {true, false}) {
        SCOPED_TRACE(holdFirst ? "a hold first" : "a writer first");
        contas().exec("DROP TABLE IF EXISTS rq_reserva");
        contas().exec("CREATE TABLE rq_reserva (chave TEXT PRIMARY KEY, dono TEXT NOT NULL, estacao TEXT, pid INTEGER, "
                      "expira TEXT NOT NULL)");
        auto dela = outraConexao("CONTAS", "REQUERIM", "OUTRA");
        auto minha = outraConexao("CONTAS", "REQUERIM");
        auto rele = [&] {
            db::Transaction t(*minha);
            db::Reserva::releParaGravar(*minha, "ControleTelas", "Sistema = 'S' AND Indice = ?", {1});
            t.commit();
        };
        if (!holdFirst)
            EXPECT_NO_THROW(rele());
        db::Reserva r(*dela);
        ASSERT_TRUE(segura(r, 1));
        EXPECT_THROW(rele(), db::Error);
    }
}

// Ten windows holding rows cost no server session and no open transaction:
// the workstation keeps its two suite connections.
TEST_F(Reserva, TenHoldsOpenNoSessionAndNoTransaction)
{
    for (int i = 3; i <= 10; ++i)
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', ?, 'x')", {i});
    std::vector<std::unique_ptr<db::Reserva>> janelas;
    for (int i = 1; i <= 10; ++i) {
        janelas.push_back(std::make_unique<db::Reserva>(i % 2 ? contas() : req()));
        ASSERT_TRUE(janelas.back()->segura("ControleTelas", "Sistema = ? AND tela = ? AND Indice = ?", {"S", "T", i},
                                           contas().ownDb()));
    }
    EXPECT_EQ(contas().transactionDepth() + req().transactionDepth(), 0);
    if (!usaPostgres())
        return;
    const db::Rows s = contas().query("SELECT COUNT(*) AS n, COUNT(*) FILTER (WHERE state LIKE 'idle in transaction%') "
                                      "AS abertas FROM pg_stat_activity WHERE datname = current_database() AND "
                                      "backend_type = 'client backend'");
    EXPECT_EQ(s.front().integer("n"), 2);
    EXPECT_EQ(s.front().integer("abertas"), 0);
}

// The refusal names the holder: operator, workstation and window; the same
// program's other window is told it is its own hold.
TEST_F(Reserva, ARefusalNamesTheHoldersOperatorWorkstationAndWindow)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva::defineOperador("FULANO");
    db::Reserva dela(*outra), minha(contas()), outraJanela(contas());
    dela.defineJanela("FrmCadBanco");
    minha.defineJanela("FrmPedidoLigacao");
    ASSERT_TRUE(segura(dela, 1));
    ASSERT_TRUE(segura(minha, 2));
    auto recusa = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            return rq::MensagemErro(e.description(), 0);
        }
        return QString("not refused");
    };
    const QString deOutra = QString::fromUtf8("registro bloqueado na máquina 'OUTRA'. Operador: 'FULANO'. "
                                              "Janela: 'FrmCadBanco'.");
    const QString propria = QString::fromUtf8("registro bloqueado em outra janela desta estação "
                                              "('FrmPedidoLigacao').");
    EXPECT_TRUE(recusa([&] { segura(outraJanela, 1); }).contains(deOutra))
        << recusa([&] { segura(outraJanela, 1); }).toStdString();
    EXPECT_TRUE(recusa([&] { segura(outraJanela, 2); }).endsWith(propria))
        << recusa([&] { segura(outraJanela, 2); }).toStdString();
    auto rele = [&](int indice) {
        db::Transaction t(contas());
        db::Reserva::releParaGravar(contas(), "ControleTelas", "Sistema = 'S' AND Indice = ?", {indice});
    };
    EXPECT_TRUE(recusa([&] { rele(1); }).contains(deOutra));
    EXPECT_TRUE(recusa([&] { rele(2); }).endsWith(propria));
    db::Reserva::defineOperador({});
}

// A hold without a window of its own names the window active when it was
// taken.
TEST_F(Reserva, AHoldNamesTheWindowActiveWhenTaken)
{
    QMdiArea area;
    area.show();
    rq::defineAreaMdi(&area);
    QMdiSubWindow *s = area.addSubWindow(new QWidget);
    s->setWindowTitle(QString::fromUtf8("Pedido de Ligação"));
    s->show();
    area.setActiveSubWindow(s);
    db::Reserva minha(contas());
    ASSERT_TRUE(segura(minha, 1));
    rq::defineAreaMdi(nullptr);
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva dela(*outra);
    try {
        segura(dela, 1);
        ADD_FAILURE() << "taken";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.description().contains(QString::fromUtf8("window 'Pedido de Ligação'")))
            << e.description().toStdString();
    }
}

namespace {
// The other workstation of the test below, a process of its own: it holds
// row 1 of the databases it is given, says so, renews the lease in its
// event loop and waits to be killed.
const char *kFilho = "RQ_RESERVA_FILHO";

// Starts that process on the test's databases as workstation `estacao`
// (`modo` its third field) and waits until it holds the row.
::testing::AssertionResult filhoSegura(QProcess &filho, const db::Params &params, bool postgres, const QString &estacao,
                                       const QString &modo = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFilho,
               (postgres ? params.pgDatabase : params.sqliteDir) + "|" + estacao + (modo.isEmpty() ? "" : "|" + modo));
    filho.setProcessEnvironment(env);
    filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReservaProcesso.Filho"});
    if (!filho.waitForStarted())
        return ::testing::AssertionFailure() << "not started";
    QDeadlineTimer pronto(30000);
    while (!filho.readAllStandardOutput().contains("SEGURO") && !pronto.hasExpired())
        filho.waitForReadyRead(200);
    if (pronto.hasExpired())
        return ::testing::AssertionFailure() << "never held the row";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(ReservaProcesso, Filho)
{
    if (qEnvironmentVariableIsEmpty(kFilho))
        GTEST_SKIP() << "the other process of ReservaDeOutroProcesso";
    const QStringList a = qEnvironmentVariable(kFilho).split('|');
    QTemporaryDir nada;
    db::Params p = novosParametros(nada);
    if (usaPostgres()) {
        p.pgDatabase = a.at(0);
        p.schemaSuffix.clear();
    } else {
        p.sqliteDir = a.at(0);
    }
    p.applicationTag = a.at(1);
    db::Connection c(p, "CONTAS", "REQUERIM");
    c.open();
    // "longa": a lease outliving the test, so only the holder's death frees it.
    db::Reserva::defineDuracao(a.value(2) == "longa" ? 120 : 3);
    db::Reserva r(c);
    if (a.value(2) == "toma") {
        // Tries to take row 2 for twice the lease's life, and says whether it did.
        printf("PRONTO\n");
        fflush(stdout);
        QDeadlineTimer limite(6000);
        bool tomada = false;
        while (!tomada && !limite.hasExpired()) {
            try {
                tomada = r.segura("ControleTelas", "Sistema = 'S' AND tela = 'T' AND Indice = 2");
            } catch (const db::Error &) {
                QTest::qWait(200);
            }
        }
        printf(tomada ? "TOMADA\n" : "RECUSADA\n");
        fflush(stdout);
        return;
    }
    ASSERT_TRUE(r.segura("ControleTelas", "Sistema = 'S' AND tela = 'T' AND Indice = 1"));
    printf("SEGURO\n");
    fflush(stdout);
    QTest::qWait(120000);
}

// A workstation killed with a hold taken: while it lives its renewals keep
// the lease; once killed, another takes the row when the lease lapses (at
// once where the holder's machine is this one and its process is gone).
TEST_F(Reserva, AKilledWorkstationsHoldLapses)
{
    db::Reserva::defineDuracao(3);
    for (const QString &estacao : {QString("MORTA"), params.applicationTag}) {
        QProcess filho;
        ASSERT_TRUE(filhoSegura(filho, params, usaPostgres(), estacao)) << estacao.toStdString();
        db::Reserva viva(contas());
        QTest::qWait(4000); // longer than its lease: renewed meanwhile
        EXPECT_THROW(segura(viva, 1), db::Error) << estacao.toStdString();
        ::kill(pid_t(filho.processId()), SIGKILL);
        filho.waitForFinished();
        QDeadlineTimer limite(8000);
        bool tomada = false;
        while (!tomada && !limite.hasExpired()) {
            try {
                tomada = segura(viva, 1);
            } catch (const db::Error &) {
                QThread::msleep(200);
            }
        }
        EXPECT_TRUE(tomada) << estacao.toStdString();
    }
}

// A process of this machine killed while it holds a row: a writer of this
// machine is not kept out for the lease's life (SQLite: at once; PostgreSQL,
// whose guard cannot see this machine's processes: once refused, the dead
// process's leases are given up by the writer's next transaction).
TEST_F(Reserva, AKilledHolderOfThisMachineKeepsNoWriterOutForTheLeasesLife)
{
    QProcess filho;
    ASSERT_TRUE(filhoSegura(filho, params, usaPostgres(), params.applicationTag, "longa"));
    const auto escreve = [&] {
        db::Transaction t(contas());
        contas().exec("UPDATE ControleTelas SET valor = 'livre' WHERE Sistema = 'S' AND tela = 'T' AND Indice = 1");
        t.commit();
    };
    EXPECT_THROW(escreve(), db::Error) << "held while its holder lives";
    ::kill(pid_t(filho.processId()), SIGKILL);
    filho.waitForFinished();
    int recusas = 0;
    for (bool feito = false; !feito && recusas < 2;) {
        try {
            escreve();
            feito = true;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock) << e.description().toStdString();
            ++recusas;
        }
    }
    EXPECT_LT(recusas, usaPostgres() ? 2 : 1);
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE tela = 'T' AND Indice = 1").toString(), "livre");
}

// A hold given up within a writer's transaction ends when that transaction
// commits and still holds after a rollback;
// either way nothing is left once let go.
TEST_F(Reserva, AHoldGivenUpInAWritersTransactionEndsWithItsCommit)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva minha(contas()), dela(*outra);
    for (const bool confirma : {false, true}) {
        ASSERT_TRUE(segura(minha, 1));
        {
            db::Transaction t(contas());
            contas().exec("UPDATE ControleTelas SET valor = 'gravado' WHERE Indice = 2");
            minha.liberaNa(contas());
            if (confirma)
                t.commit();
        }
        if (confirma) {
            EXPECT_TRUE(segura(dela, 1)) << "ended with the commit";
            dela.libera();
        } else {
            EXPECT_THROW(segura(dela, 1), db::Error) << "the rollback kept it";
        }
        minha.libera();
        EXPECT_TRUE(segura(dela, 1)) << (confirma ? "committed" : "rolled back");
        dela.libera();
    }
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 2").toString(), "gravado");
}

// A writer's re-read under lock honours another workstation's hold, with
// or without a hold of its own, and names the holder on SQLite; its own
// hold and a lapsed lease refuse nothing.
TEST_F(Reserva, AWritersReReadHonoursAnotherWorkstationsHold)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva dela(*outra), minha(contas());
    ASSERT_TRUE(segura(dela, 1));
    ASSERT_TRUE(segura(minha, 2));
    const QString onde = "Sistema = 'S' AND tela = 'T' AND Indice = ?";
    auto rele = [&](db::Connection &c, int indice, const db::Reserva *propria) {
        db::Transaction t(c);
        const db::Rows r = db::Reserva::releParaGravar(c, "ControleTelas", onde, {indice}, {}, propria);
        t.commit();
        return r;
    };
    // Each read twice: a connection's first finds the leases' table, the
    // next read the leases with the rows.
    for (int vez = 1; vez <= 2; ++vez) {
        try {
            rele(contas(), 1, nullptr);
            ADD_FAILURE() << "held row read for writing, read " << vez;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            EXPECT_TRUE(e.description().contains("'OUTRA'")) << e.description().toStdString();
        }
        // The holder's own writer, through its connection.
        const db::Rows r = rele(minha.conexao(), 2, &minha);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.front().text("valor"), "b");
        EXPECT_EQ(r.front().names(), contas().query("SELECT * FROM ControleTelas LIMIT 1").front().names())
            << "read " << vez; // the table's columns, no helper one
    }
    dela.libera();
    EXPECT_EQ(rele(contas(), 1, nullptr).size(), 1);
    db::Reserva::defineDuracao(1);
    ASSERT_TRUE(segura(dela, 1));
    QThread::msleep(1100);
    EXPECT_EQ(rele(contas(), 1, nullptr).size(), 1); // its lease lapsed
}

// Two tables re-read together (one round trip on PostgreSQL): a hold on
// either refuses, whichever of them another workstation holds; free, both
// tables' rows and the reads that went with them come back.
TEST_F(Reserva, AWritersReReadOfTwoTablesHonoursAHoldOnEither)
{
    contas().exec("INSERT INTO usuario (cod_ligacao, situacao) VALUES (7, 'A')");
    auto outra = outraConexao("CONTAS", "REQUERIM");
    auto rele = [&] {
        db::Transaction t(contas());
        std::vector<db::Rows> lidos;
        const std::vector<db::Rows> r = db::Reserva::releParaGravar(
            contas(),
            {{"ControleTelas", "Sistema = 'S' AND tela = 'T' AND Indice = ?", {1}}, {"usuario", "cod_ligacao = ?", {7}}}, {},
            {{"SELECT valor FROM ControleTelas WHERE Sistema = 'S' AND tela = 'T' AND Indice = ?", {2}}}, lidos);
        t.commit();
        EXPECT_EQ(lidos.size(), 1u);
        EXPECT_EQ(lidos.front().value(0).text("valor"), "b");
        return r;
    };
    const std::function<bool(db::Reserva &)> holds[] = {
        [](db::Reserva &r) { return segura(r, 1); },
        [](db::Reserva &r) { return r.segura("usuario", "cod_ligacao = ?", {7}); }};
    // Each read twice: a connection's first finds the leases' table, the
    // next read the leases with the rows.
    for (int vez = 1; vez <= 2; ++vez) {
        const std::vector<db::Rows> r = rele();
        ASSERT_EQ(r.size(), 2u);
        ASSERT_EQ(r[0].size(), 1);
        EXPECT_EQ(r[0].front().text("valor"), "a");
        ASSERT_EQ(r[1].size(), 1);
        EXPECT_EQ(r[1].front().text("situacao").trimmed(), "A");
        for (int qual = 0; qual < 2; ++qual) {
            db::Reserva dela(*outra);
            ASSERT_TRUE(holds[qual](dela));
            try {
                rele();
                ADD_FAILURE() << "held row of table " << qual << " read for writing, read " << vez;
            } catch (const db::Error &e) {
                EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
                EXPECT_TRUE(e.description().contains("'OUTRA'")) << e.description().toStdString();
            }
        }
    }
}

// A writer that found no leases' table in its last re-read finds the one
// another workstation's first hold made since, and honours the hold.
TEST_F(Reserva, AWritersReReadSeesALeasesTableMadeSinceItsLastOne)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    const QString onde = "Sistema = 'S' AND tela = 'T' AND Indice = ?";
    auto rele = [&](int indice) {
        db::Transaction t(contas());
        const db::Rows r = db::Reserva::releParaGravar(contas(), "ControleTelas", onde, {indice});
        t.commit();
        return r;
    };
    for (int vez = 1; vez <= 2; ++vez)
        ASSERT_EQ(rele(1).size(), 1) << "nobody holds it yet, read " << vez;
    db::Reserva dela(*outra);
    ASSERT_TRUE(segura(dela, 1));
    try {
        rele(1);
        ADD_FAILURE() << "held row read for writing";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
    }
    EXPECT_EQ(rele(2).size(), 1); // another row is free
    dela.libera();
    EXPECT_EQ(rele(1).size(), 1);
}

// A deadlock the server breaks is tried once more; the retry goes through.
TEST_F(Reserva, ADeadlockIsRetriedOnceThenNamed)
{
    if (!usaPostgres())
        GTEST_SKIP() << "one SQLite writer at a time: no deadlock";
    auto outra = outraConexao("CONTAS", "REQUERIM");
    auto linha = [](db::Connection &c, int indice) {
        c.exec("UPDATE ControleTelas SET valor = valor WHERE Indice = ?", {indice});
    };
    int tentativas = 0;
    std::thread dela;
    QString falha;
    try {
        db::repeteImpasse([&] {
        ++tentativas;
        db::Transaction t(contas());
        linha(contas(), 2);
        if (tentativas == 1) {
            // The other takes row 1 and then waits for row 2; this one
            // waits for row 1 first, so the server picks this one to undo.
            std::atomic<bool> tem{false};
            dela = std::thread([&] {
                db::Transaction o(*outra);
                linha(*outra, 1);
                tem = true;
                QThread::msleep(300);
                linha(*outra, 2);
                o.commit();
            });
            while (!tem)
                QThread::msleep(5);
        }
        linha(contas(), 1);
        t.commit();
        });
    } catch (const db::Error &e) {
        falha = e.description() + " [" + e.nativeCode() + "]";
    }
    dela.join();
    EXPECT_EQ(falha, "");
    EXPECT_EQ(tentativas, 2);
    EXPECT_TRUE(db::Error::impasse().deadlock());
    EXPECT_TRUE(db::Error::impasse().description().contains("deadlock"));
}

// A hold knows when it is gone: a renewal that finds its lease missing or
// another's gives the hold up and tells the window at once.
TEST_F(Reserva, ARenewalThatFindsItsLeaseGoneTellsTheWindowAtOnce)
{
    db::Reserva::defineDuracao(3);
    for (const char *quebra : {"DELETE FROM rq_reserva", "UPDATE rq_reserva SET dono = 'outro'"}) {
        SCOPED_TRACE(quebra);
        db::Reserva a(contas());
        QString avisado;
        a.aoPerder([&](const QString &motivo) { avisado = motivo; });
        ASSERT_TRUE(segura(a, 1));
        contas().exec(quebra);
        QTest::qWait(1500); // one renewal
        EXPECT_FALSE(a.ativa());
        EXPECT_TRUE(avisado.contains("reserva")) << avisado.toStdString();
    }
}

// A save through a hold whose lease lapsed unseen (the holder stopped past
// its life) and was taken meanwhile writes only over the row as taken:
// another workstation's save is never undone, and the field is named.
TEST_F(Reserva, ASaveThroughALapsedHoldNeverUndoesAnotherWorkstationsSave)
{
    db::Reserva::defineDuracao(1);
    for (const bool outraGravou : {true, false}) {
        SCOPED_TRACE(outraGravou ? "the other saved" : "the other only held it");
        contas().exec("UPDATE ControleTelas SET valor = 'a' WHERE Indice = 1");
        auto outra = outraConexao("CONTAS", "REQUERIM", "OUTRA");
        db::Reserva minha(contas()), dela(*outra);
        lapsaETomada(minha, dela, outraGravou);
        ASSERT_TRUE(minha.ativa()); // its tick has not run yet
        auto grava = [&] {
            db::Transaction t(minha.conexao());
            ASSERT_EQ(minha.releTomadas(minha.conexao()).size(), 1);
            minha.conexao().exec("UPDATE ControleTelas SET valor = 'minha' WHERE Indice = 1");
            t.commit();
        };
        if (outraGravou) {
            try {
                grava();
                ADD_FAILURE() << "saved over the other workstation's save";
            } catch (const db::Desatualizado &d) {
                EXPECT_EQ(d.campo(), "valor");
            }
        } else {
            EXPECT_NO_THROW(grava());
        }
        EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 1").toString(),
                  outraGravou ? "dela" : "minha");
        EXPECT_FALSE(minha.ativa());
    }
}

// A loss found by the save itself (its re-read through the hold) is not
// told in the middle of its writes, nor left untold: once the save is over,
// whether it wrote or was refused, the window hears of it once.
TEST_F(Reserva, ALossFoundInsideASaveIsToldOnceTheSaveIsOver)
{
    db::Reserva::defineDuracao(1);
    for (const bool outraGravou : {true, false}) {
        SCOPED_TRACE(outraGravou ? "the other saved" : "the other only held it");
        contas().exec("UPDATE ControleTelas SET valor = 'a' WHERE Indice = 1");
        auto outra = outraConexao("CONTAS", "REQUERIM", "OUTRA");
        db::Reserva minha(contas()), dela(*outra);
        QStringList avisos;
        int dentro = -1;
        minha.aoPerder([&](const QString &motivo) {
            avisos << motivo;
            dentro = minha.conexao().transactionDepth();
        });
        lapsaETomada(minha, dela, outraGravou);
        try {
            db::Transaction t(minha.conexao());
            minha.releTomadas(minha.conexao());
            EXPECT_TRUE(avisos.isEmpty()) << "told in the middle of the save";
            minha.conexao().exec("UPDATE ControleTelas SET valor = 'minha' WHERE Indice = 1");
            t.commit();
        } catch (const db::Desatualizado &) {
        }
        EXPECT_FALSE(minha.ativa());
        QTest::qWait(50);
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos.front().contains("reserva")) << avisos.front().toStdString();
        EXPECT_EQ(dentro, 0);
        QTest::qWait(1200); // no second word of it
        EXPECT_EQ(avisos.size(), 1);
    }
}

// A renewal tick that falls inside a transaction open on the holder's
// connection is not lost with it: the lease is renewed as it commits, or
// at once after its rollback, and never undone by the rollback.
TEST_F(Reserva, ATickInsideAnOpenTransactionStillRenewsTheLease)
{
    db::Reserva::defineDuracao(3);
    for (const bool confirma : {true, false}) {
        SCOPED_TRACE(confirma ? "committed" : "rolled back");
        auto outra = outraConexao("CONTAS", "REQUERIM", "OUTRA");
        db::Reserva minha(contas()), dela(*outra);
        ASSERT_TRUE(segura(minha, 1));
        EXPECT_THROW(segura(dela, 1), db::Error);
        {
            db::Transaction t(minha.conexao());
            minha.conexao().exec("UPDATE ControleTelas SET valor = 'x' WHERE Indice = 2");
            QTest::qWait(2300); // two ticks inside
            if (confirma)
                t.commit();
        }
        QThread::msleep(1000); // past the lease's life since it was taken, no event loop
        EXPECT_THROW(segura(dela, 1), db::Error);
        EXPECT_TRUE(minha.ativa());
        QTest::qWait(3500); // and the ticks go on after it
        EXPECT_THROW(segura(dela, 1), db::Error);
        EXPECT_TRUE(minha.ativa());
    }
}

// A renewal waits for the lock as other writers do: a tick that finds the
// file locked by another workstation's save renews once the save ends,
// within the lease's life, rather than giving up until the next tick.
TEST_F(Reserva, ARenewalWaitsForAnotherWritersLock)
{
    db::Reserva::defineDuracao(3);
    db::Reserva minha(contas());
    ASSERT_TRUE(segura(minha, 1));
    const QString tomada = contas().scalar("SELECT expira FROM rq_reserva").toString();
    std::atomic<bool> escrevendo{false};
    std::thread fio([&] {
        db::Params p = params;
        p.applicationTag = "OUTRA";
        db::Connection escritor(p, "CONTAS", "REQUERIM");
        escritor.open();
        QThread::msleep(300);
        db::Transaction t(escritor);
        escritor.exec("UPDATE ControleTelas SET valor = 'y' WHERE Indice = 2");
        escrevendo = true;
        QThread::msleep(2000); // over the ticks at 1 s and 2 s
        t.commit();
    });
    QTest::qWait(2600);
    fio.join();
    EXPECT_TRUE(escrevendo);
    EXPECT_TRUE(minha.ativa());
    EXPECT_GT(contas().scalar("SELECT expira FROM rq_reserva").toString(), tomada);
}

// Another machine's hold refused names when the row comes free should its
// workstation be gone: the lease's remaining life.
TEST_F(Reserva, ARefusalByAnotherMachinesHoldSaysWhenTheRowComesFree)
{
    auto outra = outraConexao("CONTAS", "REQUERIM", "OUTRA");
    db::Reserva dela(*outra), minha(contas());
    ASSERT_TRUE(segura(dela, 1));
    try {
        segura(minha, 1);
        ADD_FAILURE() << "taken";
    } catch (const db::Error &e) {
        const QString texto = rq::MensagemErro(e.description(), 0);
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromUtf8("Se aquela estação foi desligada, o registro fica livre em (\\d+) "
                                                 "segundo\\(s\\)\\.$"))
                .match(texto);
        ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
        EXPECT_GE(m.captured(1).toInt(), 298);
        EXPECT_LE(m.captured(1).toInt(), 300);
    }
}

// One clock decides: a workstation whose clock is hours apart neither loses
// the rows it holds nor takes the rows others hold (each a process of its
// own, its clock set apart).
TEST_F(Reserva, AWorkstationsClockHoursApartNeitherLosesItsRowsNorTakesOthers)
{
    // The library itself, not its wrapper (which would run the program as
    // a child of its own, out of reach of the kill).
    const QString faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
    if (!QFile::exists(faketime))
        GTEST_SKIP() << "faketime is installed by scripts/setup.sh";
    db::Reserva::defineDuracao(3);
    const QString base = usaPostgres() ? params.pgDatabase : params.sqliteDir;
    for (const QString &desvio : {QString("-3h"), QString("+3h")}) {
        SCOPED_TRACE(desvio.toStdString());
        auto filho = [&](QProcess &p, const QString &modo, const char *sinal) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kFilho, base + "|LONGE|" + modo);
            env.insert("LD_PRELOAD", faketime);
            env.insert("FAKETIME", desvio);
            p.setProcessEnvironment(env);
            p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReservaProcesso.Filho"});
            EXPECT_TRUE(p.waitForStarted());
            QDeadlineTimer pronto(30000);
            QByteArray saida;
            while (!saida.contains(sinal) && !pronto.hasExpired()) {
                p.waitForReadyRead(200);
                saida += p.readAllStandardOutput();
            }
            EXPECT_TRUE(saida.contains(sinal)) << saida.toStdString();
        };
        {
            // It holds row 1: never taken while it lives.
            QProcess p;
            filho(p, "segura", "SEGURO");
            db::Reserva minha(contas());
            QDeadlineTimer fim(5000);
            bool tomada = false;
            while (!tomada && !fim.hasExpired()) {
                try {
                    tomada = segura(minha, 1);
                } catch (const db::Error &) {
                    QTest::qWait(250);
                }
            }
            EXPECT_FALSE(tomada);
            ::kill(pid_t(p.processId()), SIGKILL);
            p.waitForFinished();
        }
        {
            // This one holds row 2 and renews: it never takes it.
            db::Reserva minha(contas());
            ASSERT_TRUE(segura(minha, 2));
            QProcess p;
            filho(p, "toma", "PRONTO");
            QByteArray saida;
            QDeadlineTimer fim(20000);
            while (!saida.contains("TOMADA") && !saida.contains("RECUSADA") && !fim.hasExpired()) {
                QTest::qWait(100);
                saida += p.readAllStandardOutput();
            }
            EXPECT_TRUE(saida.contains("RECUSADA")) << saida.toStdString();
            p.waitForFinished();
        }
    }
}
