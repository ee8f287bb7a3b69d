/*
 * Runs the program's rules and its start-up against freshly prepared databases and checks which
 * rows and message boxes result. One fixture calls the rules while no month has been closed yet.
 * The other starts the station once, then damages its settings file, databases or permissions and
 * starts it again. Answers to message boxes are queued before the action, because the call runs
 * through its boxes before returning to the test; the texts shown are read afterwards.
 */
#include "common/avisos.h"
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/convenio.h"
#include "common/regras_test.h"
#include "inicio_support.h"
#include "schema/esquema.h"
#include "shell/controle.h"
#include "shell/servidor.h"

#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <unistd.h>

using namespace rq;
using namespace rqtest;

namespace {
QString mesAtual() { return QDate::currentDate().toString("yyyyMM"); }
} // namespace

// The parameter row as a first start leaves it: no month closed yet.
class ParNovo : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        ASSERT_TRUE(TabControle_Verifica());
        // Guards the premise of the fixture. A NULL and a blank-padded column both come out as ""
        // here, so either counts as no closed month.
        ASSERT_EQ(contas().scalar("SELECT Data_ult_fech_Requerimento FROM Controle").toString().trimmed(), "");
    }
};

// The request and its one instalment, entered in both tables under the same type and index, carry
// the current month, and the reversal must be dated in it too.
TEST_F(ParNovo, CancellingARequestWithOpenInstalmentsReversesThemInTheOpenMonth)
{
    const QString ref = mesAtual();
    insere(req(), "Requerimento", {{"Num_requerimento", 15}, {"Data_ref_requerimento", ref}, {"Situacao", 1}, {"Cod_ligacao", 77}});
    insere(req(), "Espelho_conta", {{"Num_requerimento", 15}, {"Data_ref_requerimento", ref}, {"Tipo", 5}, {"Indice", 1},
                                    {"valor", "30.00"}, {"situacao", "0"}});
    insere(req(), "Faturamento", {{"num_requerimento", 15}, {"data_ref_requerimento", ref}, {"Tipo", 5}, {"Indice", 1},
                                  {"cod_servico", 10}, {"valor", "30.00"}, {"situacao", "0"}});
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    Cancela_Requerimento(15, ref, false, "motivo", true);
    EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento").toInt(), 7);
    EXPECT_EQ(req().scalar("SELECT data_proc FROM estorno").toString(), ref);
    // The empty closing month must not surface as a conversion message in any box shown.
    EXPECT_FALSE(r.textos().join("\n").contains(QString::fromUtf8("Tipo de dado inválido")));
}

// Request 16 has an instalment with situacao Z and request 17 has none, so the same call must
// answer true for one and false for the other, without showing a box.
TEST_F(ParNovo, ActiveDebtInscriptionsAreAllInTheLiveDatabases)
{
    insere(req(), "espelho_conta", {{"num_requerimento", 16}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                    {"indice", 1}, {"valor", "30.00"}, {"situacao", "Z"}});
    inscricao(1, "020", "202402");
    inscricao(2, "020", "202405");
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_InscricaoDividaAtiva(1, false, 16, "202401"));
    EXPECT_FALSE(Verifica_InscricaoDividaAtiva(1, false, 17, "202401"));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
}

TEST_F(ParNovo, ANewChargeIsBilledInTheOpenMonth)
{
    usuario(1, {{"Quadrante_zona", "A"}});
    caixa::Roteiro r;
    EXPECT_EQ(Busca_MesReferencia("A", 1, false), mesAtual());
    insere(contas(), "faturamento", {{"cod_ligacao", 9}, {"data_ref", mesAtual()}, {"cod_servico", 1}, {"quadrante_zona", "A"}});
    // Calendar arithmetic carries the year: a run in 202412 expects 202501, where adding 1 to the
    // number would give 202413.
    EXPECT_EQ(Busca_MesReferencia("A", 1, false), QDate::currentDate().addMonths(1).toString("yyyyMM"));
    // Without the parameter row at all, the same.
    contas().exec("DELETE FROM Controle");
    // Zone B has no billing row, so the row added for A does not push its month forward.
    EXPECT_EQ(Busca_MesReferencia("B", 1, false), mesAtual());
}

// A workstation that has started once on its databases.
class EstacaoIniciada : public EstacaoTeste {
protected:
    void SetUp() override
    {
        EstacaoTeste::SetUp();
        local.reset();
        ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
        // The tests need a window that has not loaded yet, on the databases the first start left
        // behind. Clearing the script keeps that start's boxes out of their counts.
        w = std::make_unique<MdiRequerimento>();
        roteiro.limpa();
    }
    // Refusals are retried once, then given up.
    void repeteUmaVez() { roteiro.responde(caixa::Retry).responde(caixa::Cancel); }
    bool arquivo(const char *nome) { return QFile::exists(dir.filePath(nome)); }
    QString caixas() { return roteiro.textos().join("\n"); }
};

TEST_F(EstacaoIniciada, ALostLocalSettingsFileIsReportedAndNeverMadeAgain)
{
    ASSERT_TRUE(QFile::remove(CaminhoArquivoLocal()));
    if (usaPostgres()) { // a server workstation keeps no embedded databases
        for (const char *f : {"CONTAS.sqlite", "REQUERIM.sqlite"})
            ASSERT_FALSE(arquivo(f));
    }
    repeteUmaVez();
    EXPECT_FALSE(w->Carrega());
    EXPECT_TRUE(caixas().contains(QString::fromUtf8("não foi encontrado"))) << caixas().toStdString();
    EXPECT_FALSE(QFile::exists(CaminhoArquivoLocal()));
    if (usaPostgres()) {
        for (const char *f : {"CONTAS.sqlite", "REQUERIM.sqlite"})
            EXPECT_FALSE(arquivo(f)) << f;
    }
}

TEST_F(EstacaoIniciada, MissingDatabasesBesideTheLocalFileAreReportedAndNotMadeEmpty)
{
    // The connections are closed first, since a database server refuses to drop a database that
    // still has sessions.
    estado().Conexao_Contas.reset();
    estado().Conexao_Requerimento.reset();
    schema::apagaBanco(params, "CONTAS");
    schema::apagaBanco(params, "REQUERIM");
    repeteUmaVez();
    EXPECT_FALSE(w->Carrega());
    EXPECT_TRUE(caixas().contains(QString::fromUtf8("não foi localizado"))) << caixas().toStdString();
    EXPECT_FALSE(ExisteBancoServidor(params, "CONTAS"));
    EXPECT_FALSE(ExisteBancoServidor(params, "REQUERIM"));
}

namespace {

// Root writes whatever the permissions say, so a root test run starts the
// program as an ordinary user owning the folder.
class UsuarioComum {
public:
    explicit UsuarioComum(const QString &pasta)
    {
        // An ordinary user needs no change; ativo_ stays false and the destructor leaves the ids
        // alone.
        if (::geteuid() != 0)
            return;
        const uid_t u = 65534;
        const gid_t g = 65534;
        auto dono = [&](const QString &f) { return ::chown(QFile::encodeName(f).constData(), u, g) == 0; };
        bool ok = dono(pasta);
        QDirIterator it(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        // The call stands before "&& ok" so that one failure does not stop the remaining entries
        // from being handed over.
        while (it.hasNext())
            ok = dono(it.next()) && ok;
        // The group goes first: once the user id is no longer root's, changing the group would be
        // refused. The destructor goes the other way round, user first, to regain that right.
        ativo_ = ok && ::setegid(g) == 0 && ::seteuid(u) == 0;
    }
    ~UsuarioComum()
    {
        if (ativo_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    // Asks the process itself, so it also holds for a run that was never root.
    bool ok() const { return ::geteuid() != 0; }
private:
    bool ativo_ = false;
};

} // namespace

TEST_F(EstacaoIniciada, AReadOnlyDatabaseOrDataFolderIsRefusedBeforeAnyWrite)
{
    const QString pasta = dir.path();
    const QString banco = params.sqliteFile("CONTAS");
    const QFileDevice::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    struct Caso {
        const char *nome;
        std::function<void(bool)> somenteLeitura;
    };
    std::vector<Caso> casos;
    if (usaPostgres()) {
        // The PostgreSQL client library reads this variable when it connects, so it governs
        // sessions opened after it is set.
        casos.push_back({"server session", [](bool ro) {
                             if (ro)
                                 qputenv("PGOPTIONS", "-c default_transaction_read_only=on");
                             else
                                 qunsetenv("PGOPTIONS");
                         }});
    } else {
        casos.push_back({"database file", [&](bool ro) { QFile::setPermissions(banco, ro ? QFile::ReadOwner : rw); }});
        // The execute bit stays, because without it the files inside could not be reached at all
        // and the start would fail for another reason.
        casos.push_back({"data folder", [&](bool ro) {
                             QFile::setPermissions(pasta, (ro ? QFile::ReadOwner : rw) | QFile::ExeOwner);
                         }});
    }
    UsuarioComum usuario(pasta);
    ASSERT_TRUE(usuario.ok());
    for (const Caso &c : casos) {
        const int auditoria = contas().scalar("SELECT COUNT(*) FROM auditoria").toInt();
        c.somenteLeitura(true);
        roteiro.limpa();
        for (int i = 0; i < 30; ++i) // a start that writes on regardless must still end
            roteiro.responde(caixa::Cancel);
        w = std::make_unique<MdiRequerimento>();
        EXPECT_FALSE(w->Carrega()) << c.nome;
        // Undone before the assertions, since a failing ASSERT leaves the test at once and would
        // keep the folder or session read-only.
        c.somenteLeitura(false);
        ASSERT_EQ(roteiro.quantas(), 1) << c.nome << caixas().toStdString();
        EXPECT_TRUE(caixas().contains("somente leitura")) << c.nome << caixas().toStdString();
        // Writable again, it starts; the refused start wrote nothing.
        roteiro.limpa();
        w = std::make_unique<MdiRequerimento>();
        EXPECT_TRUE(w->Carrega()) << c.nome << caixas().toStdString();
        // With 12 rows before, the good start makes 13; 14 would show that the refused start had
        // written one.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), auditoria + 1) << c.nome;
    }
}
