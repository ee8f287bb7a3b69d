#include "platform/db/reserva.h"
#include "platform/db/retrato.h"
#include "harness/fixture.h"

#include <functional>
#include <stdexcept>

using namespace rqtest;

// A screen's row: two fields a clerk edits and a state an action checks.
class Retrato : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("CREATE TABLE rt_linha (id INTEGER PRIMARY KEY, a VARCHAR(20), b VARCHAR(20), situacao CHAR(1))");
        contas().exec("INSERT INTO rt_linha (id, a, b, situacao) VALUES (1, 'um', 'x', 'P')");
        outra = outraConexao("CONTAS", "REQUERIM");
        retrato = db::Retrato("rt_linha", "id = ?", {1});
        retrato.lembra(contas().query("SELECT a, b, situacao FROM rt_linha WHERE id = 1").front());
        retrato.rotulo("a", "Campo A");
    }
    QString linha()
    {
        const db::Rows r = contas().query("SELECT a, b, situacao FROM rt_linha WHERE id = 1");
        return r.isEmpty() ? "(nenhuma)"
                           : r.front().text("a") + "|" + r.front().text("b") + "|" + r.front().text("situacao");
    }
    db::Gravacao grava(const QVector<db::Alteracao> &mudou)
    {
        db::Transaction t(contas());
        const db::Gravacao g = retrato.grava(contas(), mudou);
        t.commit();
        return g;
    }
    void confere(const QStringList &estado)
    {
        db::Transaction t(contas());
        retrato.confere(contas(), estado);
        contas().exec("UPDATE rt_linha SET situacao = 'E' WHERE id = 1");
        t.commit();
    }
    std::unique_ptr<db::Connection> outra; // another workstation
    db::Retrato retrato;
};

TEST_F(Retrato, ASaveWritesOnlyWhatTheClerkChangedAndKeepsWhatAnotherWorkstationSaved)
{
    outra->exec("UPDATE rt_linha SET b = 'dela' WHERE id = 1");
    const db::Gravacao g = grava({{"a", "dois"}});
    EXPECT_EQ(linha(), "dois|dela|P");
    EXPECT_EQ(g.gravadas, QStringList{"a"});
    EXPECT_EQ(g.mudadasFora, QStringList{"b"});
    EXPECT_EQ(g.antes.text("a"), "um");
}

TEST_F(Retrato, AFieldChangedHereAndElsewhereIsRefusedNamedAndNothingIsWritten)
{
    outra->exec("UPDATE rt_linha SET a = 'dela' WHERE id = 1");
    try {
        grava({{"b", "minha"}, {"a", "minha"}});
        ADD_FAILURE() << "save went through";
    } catch (const db::Desatualizado &d) {
        EXPECT_EQ(d.motivo(), db::Desatualizado::Motivo::Alterado);
        EXPECT_EQ(d.campo(), "Campo A");
        EXPECT_TRUE(d.texto().contains("\"Campo A\"")) << d.texto().toStdString();
        EXPECT_TRUE(d.texto().contains(QString::fromUtf8("outra estação")));
    }
    EXPECT_EQ(linha(), "dela|x|P"); // b not written either
    // The clerk typed what the other workstation saved: nothing is lost.
    grava({{"a", "dela "}, {"b", "minha"}});
    EXPECT_EQ(linha(), "dela|minha|P");
}

TEST_F(Retrato, ARowRemovedElsewhereIsNotFoundForASaveAndForAnAction)
{
    outra->exec("DELETE FROM rt_linha WHERE id = 1");
    for (int vez = 0; vez < 2; ++vez) {
        try {
            if (vez == 0)
                grava({{"a", "dois"}});
            else
                confere({"situacao"});
            ADD_FAILURE() << "done on a removed row, " << vez;
        } catch (const db::Desatualizado &d) {
            EXPECT_EQ(d.motivo(), db::Desatualizado::Motivo::Removido);
            EXPECT_TRUE(d.texto().contains(QString::fromUtf8("não encontrado")));
        }
    }
    EXPECT_EQ(linha(), "(nenhuma)");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM rt_linha").toInt(), 0);
}

TEST_F(Retrato, AnActionGoesOnOnlyWhileTheRowIsInTheStateShown)
{
    outra->exec("UPDATE rt_linha SET b = 'dela' WHERE id = 1");
    confere({"situacao"}); // another field changed: the state is as shown
    EXPECT_EQ(linha(), "um|dela|E");
    // Remembered as this action left it, the next action goes on too.
    retrato.lembra(db::comValores(contas().query("SELECT a, b FROM rt_linha WHERE id = 1").front(), {{"situacao", "E"}}));
    EXPECT_NO_THROW(confere({"situacao"}));

    contas().exec("UPDATE rt_linha SET situacao = 'P' WHERE id = 1");
    retrato.lembra(contas().query("SELECT * FROM rt_linha WHERE id = 1").front());
    outra->exec("UPDATE rt_linha SET situacao = 'X' WHERE id = 1");
    EXPECT_THROW(confere({"situacao"}), db::Desatualizado);
    EXPECT_EQ(linha(), "um|dela|X");
}

// The re-read is a writer's: another clerk's hold on the row refuses it on
// both backends (a lease on SQLite), and nothing is written.
TEST_F(Retrato, AnotherClerksHoldOnTheRowIsHonoured)
{
    db::Reserva dela(*outra);
    ASSERT_TRUE(dela.segura("rt_linha", "id = ?", {1}));
    try {
        grava({{"a", "dois"}});
        ADD_FAILURE() << "held row written";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
    }
    dela.libera();
    EXPECT_EQ(linha(), "um|x|P");
    grava({{"a", "dois"}});
    EXPECT_EQ(linha(), "dois|x|P");
}

// A column written or checked that the screen never remembered could not
// be found changed elsewhere: the caller's mistake stops the save or action
// before anything is written, even while another workstation changed it;
// a stamp of the change (its date, its operator) is written unchecked.
TEST_F(Retrato, AColumnNotRememberedIsAProgrammingErrorAndAStampIsWrittenUnchecked)
{
    contas().exec("ALTER TABLE rt_linha ADD COLUMN quando VARCHAR(20)");
    retrato.lembra(contas().query("SELECT a, situacao FROM rt_linha WHERE id = 1").front());
    outra->exec("UPDATE rt_linha SET b = 'dela', quando = 'ontem' WHERE id = 1");
    for (const auto &[nome, passo] :
         {std::pair<const char *, std::function<void()>>{"save", [&] { grava({{"a", "dois"}, {"b", "minha"}}); }},
          {"action", [&] { confere({"situacao", "b"}); }}}) {
        SCOPED_TRACE(nome);
        try {
            passo();
            ADD_FAILURE() << "went through";
        } catch (const std::logic_error &e) {
            EXPECT_TRUE(QString(e.what()).contains("column b of rt_linha was not remembered")) << e.what();
        }
        EXPECT_EQ(linha(), "um|dela|P");
    }
    const db::Gravacao g = grava({{"a", "dois"}, {"quando", "hoje", true}});
    EXPECT_EQ(g.gravadas, (QStringList{"a", "quando"}));
    EXPECT_EQ(linha(), "dois|dela|P");
    EXPECT_EQ(contas().scalar("SELECT quando FROM rt_linha WHERE id = 1").toString(), "hoje");
}
