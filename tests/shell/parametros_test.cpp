/*
 * Checks how Carrega_Parametros turns stored settings into fields of estado(), and how the program
 * name picks the edition. Settings are written with grava under their index and take effect at the
 * next load, which reads them again. Some fields depend on two settings, and the malformed values
 * tried here end in db::Error instead of a default.
 */
#include "common/controletelas.h"
#include "common/integracao.h"
#include "schema/esquema.h"
#include "shell/parametros.h"
#include "harness/fixture.h"

using namespace rq;

TEST(NomesSistema, EditionFollowsTheProgramName)
{
    resetEstado();
    Define_NomesSistema("QVNRequerimento.exe");
    EXPECT_EQ(estado().vSis, 1);
    EXPECT_EQ(estado().Sistema_Contas, "SysQVNFaturamento");
    Define_NomesSistema("requerimento");
    EXPECT_EQ(estado().vSis, 0);
    EXPECT_EQ(estado().Sistema_Contas, "SysKVTContas");
    EXPECT_EQ(estado().Sistema_Requerimento, "SysKVTRequerimento");
    EXPECT_EQ(estado().CaptionRequerimento, QString::fromUtf8(" Tirabol - versão 6.0.31"));
    EXPECT_EQ(estado().NomePadrao_Contas, "CONTAS");
    EXPECT_EQ(estado().BuildSistema, "2709");
}

class Parametros : public rqtest::BancoTeste {
protected:
    void grava(int i, const QString &v) { LeGrava_ControleTelas(true, "SysKVTContas", "CONTROLE", i, v); }
};

TEST_F(Parametros, DefaultsOfAnEmptyStore)
{
    Carrega_Parametros();
    const Estado &e = estado();
    EXPECT_EQ(e.ParamControle003, 0);
    EXPECT_EQ(e.TriggerSeqConta, "N");
    EXPECT_EQ(e.ParamControle062, "000");
    EXPECT_EQ(e.ParamControle048, "");
    EXPECT_EQ(e.ParamControle113, "N");
    EXPECT_EQ(e.ModuloDVGuia, "MODULO 10");
    EXPECT_FALSE(e.ParamControle197);
}

TEST_F(Parametros, RulesOfEachSetting)
{
    // Index 19 is padded to 30 characters before the trimmed index 20 is added: 13 characters and
    // 17 blanks, then 7654321.
    grava(19, "NOME_DO_BANCO");        // 13 characters
    grava(20, " 7654321 ");
    // Index 48 switches index 47 on: 'S' and 5 give S005, three digits wide. With 0 in index 47,
    // as set further down, the text is empty.
    grava(48, "S");
    grava(47, "5");
    // While index 104 is N the 9 stored in index 107 is loaded as 0; below, S lets it through.
    grava(104, "N");
    grava(107, "9");
    grava(113, "S3");
    grava(6, "SIM");
    grava(163, "S");
    // One letter, a ten-character date and a ten-digit amount in hundredths: 0000000250 is loaded
    // as 25000, in ten-thousandths.
    grava(197, "S01/01/20240000000250");
    Carrega_Parametros();
    const Estado &e = estado();
    EXPECT_EQ(e.ParamControle019, QString("NOME_DO_BANCO") + QString(17, ' ') + "7654321");
    EXPECT_EQ(e.ParamControle048, "S005");
    EXPECT_EQ(e.ParamControle107, 0);
    EXPECT_EQ(e.ParamControle113, "S3");
    EXPECT_TRUE(e.ParamControle006);
    EXPECT_TRUE(e.ParamControle163);
    EXPECT_TRUE(e.ParamControle197);
    EXPECT_EQ(e.ParamControle197_Data, QDate(2024, 1, 1));
    EXPECT_EQ(e.ParamControle197_Valor, 25000); // 2.50
    grava(47, "0");
    grava(113, "X");
    grava(104, "S");
    Carrega_Parametros();
    EXPECT_EQ(e.ParamControle048, "");
    EXPECT_EQ(e.ParamControle113, "N");
    EXPECT_EQ(e.ParamControle107, 9);
}

TEST_F(Parametros, NonNumericValueFailsTheLoad)
{
    grava(3, QString::fromUtf8("três"));
    EXPECT_THROW(Carrega_Parametros(), db::Error);
}

TEST_F(Parametros, IntegrationDatabaseIsOpenedWhenConfigured)
{
    schema::criaBancoAvulso(params, schema::Banco::Integracao, "INTEGRA");
    Fecha_ConexaoIntegracao();
    Carrega_Parametros();
    EXPECT_EQ(Conexao_Integracao(), nullptr);
    grava(19, "INTEGRA");
    Carrega_Parametros();
    ASSERT_NE(Conexao_Integracao(), nullptr);
    EXPECT_FALSE(Falta_TabelaIntegracaoST());
    Fecha_ConexaoIntegracao();
}

TEST_F(Parametros, ShortAmountOfIndex197FailsTheLoad)
{
    // Three digits stand where ten are needed.
    grava(197, "S01/01/2024250");
    EXPECT_THROW(Carrega_Parametros(), db::Error);
}

TEST_F(Parametros, DeveloperStartTakesTheEditionFromIndex33)
{
    grava(33, "1");
    Carrega_Parametros();
    EXPECT_EQ(estado().vSis, 0); // only a developer start reads it
    // Index 33 was stored all along; the flag alone makes this second load switch the edition and,
    // with it, the system names.
    estado().ModoDesenvolvimento = true;
    Carrega_Parametros();
    EXPECT_EQ(estado().vSis, 1);
    EXPECT_EQ(estado().Sistema_Contas, "SysQVNFaturamento");
}
