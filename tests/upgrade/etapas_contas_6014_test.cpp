/*
 * Runs the cc6014 and cc6015 steps on a bills database taken back to 6.0.13 and checks the schema,
 * the filled rows, the menus and the flags they return. The first test walks the whole block and
 * then its repeat pass over the same data; the others run a few steps on rows made to hit one rule
 * each. The certificate fill is the step with state: it leaves 'S' in CONTROLE_INDEX 14 and is
 * passed over once that mark is there.
 */
#include "blocos_contas_apoio.h"

using namespace upgrade;

namespace {

// The first three names must stay in front of the certificate fill: a later test takes them with
// mid(0, 3) to prepare the tables for running the fill alone.
const QStringList kPrimeira6014{"cc6014_CriaCampo_DA_CERTIDAO_Origem", "cc6014_CriaTabela_DA_Certidao_Detalhe",
                            "cc6014_CriaCampo_leituras_situacao_usuario", "cc6014_AtualizaTabela_DA_CERTIDAO",
                            "cc6014_CriaMenu_mnuTramitacao", "cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO",
                            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacao",
                            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEvento",
                            "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEventoLeg", "cc6014_CriaMenus_TJSP",
                            "cc6014_CriaCampo_DA_CERTIDAO_PROTESTO_indRegistroProtesto", "cc6015_CriaCampo_ContasPagas_lote",
                            "cc6014_CriaTabela_DA_CERTIDAO_PROTESTO_ARQUIVO", "cc6015_CriaCampo_banco_layoutDCO",
                            "cc6014_CriaCampo_histArrecadacao_xmlEnvio", "cc6014_AlteraCampo_FabricanteHD_Sigla"};
// Eleven of the sixteen steps above, in a slightly different order, plus the simulation menu,
// which the first pass does not run. The certificate fill is left out, and the test calls it
// separately.
const QStringList kRepete6014{"cc6014_CriaCampos_DA_CERTIDAO_TJ_ENVIO", "cc6014_CriaMenus_TJSP",
                          "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacao",
                          "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEvento",
                          "cc6014_CriaTabela_DA_Certidao_TJ_EnvioMovimentacaoEventoLeg",
                          "cc6014_CriaCampo_DA_CERTIDAO_PROTESTO_indRegistroProtesto", "cc6015_CriaCampo_ContasPagas_lote",
                          "cc6014_CriaMenu_mnusimulacaoAnexo", "cc6014_CriaTabela_DA_CERTIDAO_PROTESTO_ARQUIVO",
                          "cc6015_CriaCampo_banco_layoutDCO", "cc6014_CriaCampo_histArrecadacao_xmlEnvio",
                          "cc6014_AlteraCampo_FabricanteHD_Sigla"};

class Bloco6014 : public rqtest::BlocoContas {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        volta("6.0.13");
    }
    // The default '060' is the situation the certificate fill takes up; a cda of 0 stands for an
    // inscription without a certificate.
    void inscricao(int num, int ligacao, int cda, const char *situacao = "060")
    {
        insere("DA_DIVIDAATIVA", {{"Num_DivAtiva", num}, {"cod_ligacao", ligacao}, {"num_cda", cda}, {"situacao", QString(situacao)}});
    }
    int conta(const QString &sql) { return contas().scalar(sql).toInt(); }
};

} // namespace

TEST_F(Bloco6014, TheBlockTakesTheFoldBeforeItToItsOwnFoldAndTheRepeatPassOnlyAddsTheSimulationMenu)
{
    EXPECT_EQ(difere("6.0.13"), "");
    // Inscriptions 1 and 2 share certificate 100 and connection 10, so they give one certificate
    // and two detail lines. Number 3 has no certificate and number 4 is in situation '050', so
    // both are passed over. Number 5 belongs to certificate 102, which already exists: it gains
    // only its detail line.
    inscricao(1, 10, 100);
    inscricao(2, 10, 100);
    inscricao(3, 11, 0);
    inscricao(4, 12, 101, "050");
    inscricao(5, 13, 102);
    insere("DA_CERTIDAO", {{"num_cda", 102}, {"cod_ligacao", 13}});
    insere("DA_Certidao_Protesto", {{"Num_DivAtiva", 5}, {"Num_cda", 102}, {"Num_arquivo", 1}, {"Cod_ligacao", 13}});
    // layoutDCO is not given here, so the 4 read back further down comes from the step.
    insere("banco", {{"cod_banco", 1}, {"cod_agencia", 1}});
    ASSERT_EQ(roda(kPrimeira6014), 0);
    EXPECT_EQ(difere("6.0.14"), "");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(le("CONTROLE_INDEX", 14), "S");
    // Certificate 100 is made by the fill with situacao 0, while 102 was there before and keeps
    // its blank one; Origem is 0 on both.
    EXPECT_EQ(linhas("SELECT num_cda, cod_ligacao, situacao, Origem FROM DA_CERTIDAO ORDER BY num_cda"), "100|10|0|0; 102|13||0");
    EXPECT_EQ(linhas("SELECT Num_DivAtiva, Num_cda FROM DA_Certidao_Detalhe ORDER BY Num_DivAtiva"), "1|100; 2|100; 5|102");
    EXPECT_EQ(linhas("SELECT CodLegenda, Legenda FROM DA_Certidao_TJ_EnvioMovimentacaoEventoLeg ORDER BY CodLegenda"),
              QString::fromUtf8("1|DISTRIBUÍDO; 2|AUDIÊNCIA; 3|INTIMAÇÃO; 4|VISTAS; 5|SUSPENSOS"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE Sistema = 'DividaAtiva' AND NomeMenu LIKE 'mnuTJSP%'"), 5);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE NomeMenu IN ('mnuTramitacao')"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'mnusimulacaoAnexo'"), 0);
    EXPECT_EQ(conta("SELECT indRegistroProtesto FROM DA_Certidao_Protesto"), 1);
    EXPECT_EQ(conta("SELECT layoutDCO FROM banco"), 4);

    // New rows between the passes: the protest line must take the next number, 2, after the 1
    // given before. Inscription 6 would make a third certificate if the fill ran again, so the
    // count of 2 below shows that the mark held it back.
    insere("DA_Certidao_Protesto", {{"Num_DivAtiva", 6}, {"Num_cda", 103}, {"Num_arquivo", 1}, {"Cod_ligacao", 14}});
    inscricao(6, 14, 103);
    ASSERT_EQ(roda(kRepete6014), 0);
    ASSERT_EQ(roda("cc6014_AtualizaTabela_DA_CERTIDAO"), 0); // done once: passes over
    EXPECT_EQ(difere("6.0.14"), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DA_CERTIDAO"), 2);
    EXPECT_EQ(conta("SELECT MAX(indRegistroProtesto) FROM DA_Certidao_Protesto"), 2);
    // The legends and the TJSP menus were already written by the first pass; still five of each
    // means the repeat did not double them.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DA_Certidao_TJ_EnvioMovimentacaoEventoLeg"), 5);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE Sistema = 'DividaAtiva' AND NomeMenu LIKE 'mnuTJSP%'"), 5);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'mnusimulacaoAnexo'"), 1);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// Without a situation-'060' inscription the fill writes nothing and still
// marks itself; a certificate over two connections is refused by name.
TEST_F(Bloco6014, TheCertificateFillMarksItselfAndRefusesACertificateOfTwoConnections)
{
    ASSERT_EQ(roda(kPrimeira6014.mid(0, 3)), 0);
    // In the first case one inscription has the wrong situation and the other has no certificate
    // number, so nothing qualifies, yet the run succeeds and is marked. In the second, certificate
    // 100 is claimed by connections 10 and 11: flag 2, no mark.
    const struct {
        QVector<std::tuple<int, int, int, const char *>> inscricoes;
        int flag;
        const char *marca;
        int certidoes;
    } casos[] = {{{{1, 10, 100, "050"}, {2, 11, 0, "060"}}, 0, "S", 0}, {{{1, 10, 100, "060"}, {2, 11, 100, "060"}}, 2, "", 0}};
    for (const auto &c : casos) {
        contas().exec("DELETE FROM DA_DIVIDAATIVA");
        // The first case leaves 'S' behind; without clearing it the second would be passed over
        // and return 0 instead of 2.
        grava("CONTROLE_INDEX", 14, "");
        roteiro.limpa();
        for (const auto &[num, lig, cda, sit] : c.inscricoes)
            inscricao(num, lig, cda, sit);
        EXPECT_EQ(roda("cc6014_AtualizaTabela_DA_CERTIDAO"), c.flag);
        // Trimmed so that a mark padded with blanks still compares equal to the empty one.
        EXPECT_EQ(le("CONTROLE_INDEX", 14).trimmed(), c.marca);
        // Headers and details are added together, so a refused certificate must leave no line in
        // either table.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM DA_CERTIDAO") + conta("SELECT COUNT(*) FROM DA_Certidao_Detalhe"), c.certidoes);
        if (c.flag)
            EXPECT_TRUE(roteiro.textos().join("\n").contains(QString::fromUtf8("certidão 100"))) << roteiro.textos().join("\n").toStdString();
    }
}

// The live database's old readings and paid bills take the default; a copy's stay NULL.
TEST_F(Bloco6014, OldReadingsAndPaidBillsTakeTheDefaultOnlyInTheLiveDatabase)
{
    insere("LEITURAS", {{"Cod_ligacao", 10}, {"Data_Ref", "202401"}, {"Tipo", 0}});
    insere("CONTASPAGAS", {{"cod_ligacao", 10}});
    // The live name is written in lower case with blanks around it, so the steps must recognise it
    // in spite of both; a name with a suffix counts as a copy.
    const struct {
        const char *banco, *situacao, *lote;
    } casos[] = {{" contas ", "", "0"}, {"CONTAS_202401", "NULL", "NULL"}};
    for (const auto &c : casos) {
        // The same two rows serve both cases, so the database goes back to 6.0.13 each time;
        // otherwise the copy would still show the defaults written for the live one.
        volta("6.0.13");
        ASSERT_EQ(roda("cc6014_CriaCampo_leituras_situacao_usuario", 0, c.banco), 0);
        ASSERT_EQ(roda("cc6015_CriaCampo_ContasPagas_lote", 0, c.banco), 0);
        // NULL is turned into the word 'NULL' to tell it from the empty string, which is the live
        // default here. lote is cast to text first so that it can share a COALESCE with that word.
        EXPECT_EQ(texto("SELECT COALESCE(situacao_usuario, 'NULL') FROM LEITURAS"), c.situacao) << c.banco;
        EXPECT_EQ(texto("SELECT COALESCE(CAST(lote AS VARCHAR(10)), 'NULL') FROM CONTASPAGAS"), c.lote) << c.banco;
    }
}

// One row per inscription, the waste flag from the built area; an
// inscription with an apostrophe goes in as it is.
TEST_F(Bloco6014, TheWasteTableTakesEveryInscriptionOfEachConnection)
{
    // Connection 910 has no built area and three inscriptions, giving three lines with 'N'; 911
    // has an area of 50 and one inscription, giving one line with 'S'. Connection 912 has an area
    // but no inscription and must give no line.
    const int a = 910, b = 911;
    insere("USUARIO", {{"cod_ligacao", a}, {"area_construida", 0}});
    insere("USUARIO", {{"cod_ligacao", b}, {"area_construida", 50}});
    insere("USUARIO", {{"cod_ligacao", 912}, {"area_construida", 50}});
    for (const char *i : {"01", "02", "D'AVILA"})
        insere("DadosAdicionaisUsuario06", {{"Cod_ligacao", a}, {"InscricaoCad", QString(i)}});
    insere("DadosAdicionaisUsuario06", {{"Cod_ligacao", b}, {"InscricaoCad", "9"}});
    ASSERT_EQ(roda("cc6014_PreencheDadosAdicionaisUsuario06b"), 0);
    EXPECT_EQ(linhas("SELECT InscricaoCad, Lixo, Cobranca, Ocupacao FROM DadosAdicionaisUsuario06b ORDER BY Cod_ligacao NULLS FIRST, InscricaoCad NULLS FIRST"),
              "01|N|0|0; 02|N|0|0; D'AVILA|N|0|0; 9|S|0|0");
}

TEST_F(Bloco6014, TheMakerCodeIsWidenedToTwoLettersAndAWiderOneStays)
{
    Contexto ctx{contas(), nullptr, "CONTAS", true};
    for (const auto &[antes, depois] : {std::pair{1, 2}, {3, 3}}) {
        // Read afresh in each round because the one before changed the width: the second round
        // starts from 2, is set to 3 by hand, and the step must leave it at 3.
        const schema::Coluna atual = colunaAtual(contas(), "FabricanteHD", "Sigla")->coluna;
        alteraColuna("FabricanteHD", {"Sigla", schema::VarChar(antes)}, atual)->executa(ctx);
        ASSERT_EQ(roda("cc6014_AlteraCampo_FabricanteHD_Sigla"), 0);
        EXPECT_EQ(colunaAtual(contas(), "FabricanteHD", "Sigla")->coluna.tipo.tamanho, depois) << antes;
    }
}
