#include "upgrade/conversao.h"
#include "shell/inicio_support.h"
#include "harness/textos.h"

#include <QProcess>

using namespace rq;

namespace {

// The upgrade from the start: the workstation's own pair, found as the main
// window's start finds it, at the current version.
class ConversaoArranque : public rqtest::EstacaoTeste {
protected:
    void SetUp() override
    {
        EstacaoTeste::SetUp();
        w.reset();
        estado().BuildSistema = "2709";
        for (const char *v : {"SysKVTContas", "SysKVTRequerimento"})
            (QString(v) == "SysKVTContas" ? contas() : req())
                .exec("UPDATE ControleTelas SET valor = '6.0.31' WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 22",
                      {QString(v)});
    }
    void TearDown() override
    {
        for (const QString &n : passos)
            upgrade::removeEtapa(n);
        upgrade::restauraEtapas();
        EstacaoTeste::TearDown();
    }
    // Every step of both chains does nothing but be counted.
    void registraPassos()
    {
        passos = upgrade::nomesEtapas(upgrade::cadeiaContas()) + upgrade::nomesEtapas(upgrade::cadeiaRequerimento());
        passos << "cc6031_VerificaView_VW_ESPELHO_CONTA_IMP";
        for (const QString &n : passos)
            upgrade::registraEtapa(n, [this](int &, int, const QString &) { ++chamadas; });
    }
    QString release()
    {
        db::Connection c(params, "CONTAS", {});
        c.open();
        return c.scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'SysKVTContas' AND tela = 'RELEASE_SYS' "
                        "AND Indice = 1").toString();
    }
    QStringList passos;
    int chamadas = 0;
};

} // namespace

TEST_F(ConversaoArranque, UpgradesTheWorkstationsPairAndEndsWithZero)
{
    registraPassos();
    EXPECT_EQ(ConverteBancosNoArranque(), 0) << roteiro.textos().join("\n").toStdString();
    // The request chain ends with our own block, run whatever the version.
    EXPECT_EQ(upgrade::blocosExecutados(), QStringList({"6.0.31 <=", "6.0.31 0-32767"}));
    EXPECT_GT(chamadas, 70);
    EXPECT_EQ(release(), "2709");
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(ConversaoArranque, AStepNotYetBuiltEndsWithAFailureStatus)
{
    upgrade::ocultaEtapa("cc6031_CriaCampo_Espelho_Conta_qrCode");
    EXPECT_EQ(ConverteBancosNoArranque(), 1);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith("Erro: ")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(release(), "");
}

TEST_F(ConversaoArranque, AnUnknownOperatorConvertsNothing)
{
    registraPassos();
    defineEntregaOperador(MontaEntregaOperador("X", "NINGUEM"));
    EXPECT_EQ(ConverteBancosNoArranque(), 1);
    EXPECT_EQ(chamadas, 0);
    EXPECT_TRUE(roteiro.ultima().texto.contains("NINGUEM"));
}

// The upgrade run as it is run unattended: the program itself, no display.
// Every way it stops is told on standard error and by the exit status; none
// waits on a box.
class ConversaoSemTela : public ConversaoArranque {
protected:
    void roda(int status, const char *mensagem)
    {
        ASSERT_TRUE(QFile::exists(rqtest::programa()));
        // The program's own sessions only: the test's would refuse the upgrade.
        contas().close();
        req().close();
        QProcess p;
        p.setProcessEnvironment(rqtest::ambienteSemTela(dir.path()));
        p.start(rqtest::programa(), {"--converte", "--operador", rqtest::entregaAdmin()});
        ASSERT_TRUE(p.waitForFinished(120000)) << "waiting on a box";
        const QString erro = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), status) << erro.toStdString();
        EXPECT_TRUE(erro.contains(QString::fromUtf8(mensagem))) << erro.toStdString();
    }
};

TEST_F(ConversaoSemTela, ARefusalIsPrintedAndEndsWithItsStatus)
{
    contas().exec("UPDATE ControleTelas SET valor = '9.9.99' WHERE tela = 'CONTROLE' AND Indice = 22");
    roda(upgrade::ConversaoRecusada, "posterior à versão deste programa");
}

TEST_F(ConversaoSemTela, AnErrorInABlockIsPrintedAndEndsWithItsStatus)
{
    contas().exec(rqtest::usaPostgres() ? "DROP TABLE Espelho_Conta CASCADE" : "DROP TABLE Espelho_Conta");
    roda(upgrade::ConversaoErro, "Erro na criação de campos para a opção Gerar Guia Avulsa");
}

TEST_F(ConversaoSemTela, AnInconsistencyIsPrintedAndEndsWithItsStatus)
{
    contas().exec("ALTER TABLE Tipo_cobranca DROP COLUMN tipoPadrao");
    roda(upgrade::ConversaoInconsistente, "inconsistências");
}
