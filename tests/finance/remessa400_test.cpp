/*
 * Generates the CNAB400 remittance from queued slips and compares it with a stored expected file,
 * then checks that an oversized document number stops the run without leaving a file or a batch
 * row.
 */
#include "common/caixa.h"
#include "remessa_teste.h"

namespace rb = rq::banco;

namespace {

class Remessa400 : public rqtest::RemessaTeste {
protected:
    bool gera(int &numArq, QString &nome)
    {
        return rb::GeraRemessa_CNAB400(pasta.path(), 0, numArq, nome, "FrmEnvioFichaComRegistro", true, opcoes());
    }
};

} // namespace

TEST_F(Remessa400, ThreeSlipsGiveFiveNumberedRecords)
{
    contas().exec("UPDATE logradouro SET cep = '123' WHERE cod_logradouro = 2");
    conta(1234, "202404", "0000030424", "10");
    contas().exec("UPDATE Espelho_conta SET dt_venc = ?, dt_emissao = ? WHERE data_ref = '202404'",
                  {QDate(2024, 4, 20), QDate(2024, 4, 1)});
    // Two slips are already queued by the fixture. With this one there are three detail records,
    // plus header and trailer.
    enfileira(0, 0, 1234, "202404", "10", QDate(2024, 4, 1), QDate(2024, 4, 20), "0000030424");
    caixa::Roteiro r;
    int numArq = 0;
    QString nome;
    ASSERT_TRUE(gera(numArq, nome)) << r.textos().join("|").toStdString();
    EXPECT_EQ(nome, "CB150301.REM");
    EXPECT_EQ(diferenca(arquivo(nome), esperado("cnab400_tres.rem")), "");
}

TEST_F(Remessa400, ADocumentNumberOverTenCharactersRefusesTheRun)
{
    contas().exec("UPDATE GuiasComRegistro SET GuiaCodBarras = '12345678901' WHERE Tipo = 0");
    contas().exec("UPDATE Espelho_conta SET GuiaCodBarras = '12345678901'");
    caixa::Roteiro r;
    // Starting at -1 shows that the refusal itself sets the number to 0.
    int numArq = -1;
    QString nome;
    EXPECT_FALSE(gera(numArq, nome));
    EXPECT_EQ(r.textos(), QStringList{QString::fromUtf8("O número da guia 12345678901 tem mais de 10 posições. Operação cancelada...")});
    EXPECT_EQ(numArq, 0);
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ArqGuiasComRegistro"), 0);
}
