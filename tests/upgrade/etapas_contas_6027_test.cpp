/*
 * Checks the steps of blocks 6.0.27 to 6.0.29: the meter registers with their menu rows, the court
 * case number, the accounting tables, the re-registration fields, the length of address names, the
 * e-mail bill flag and the collection account's switches. Most tests remove what a step makes,
 * seed rows that predate it, run it and compare the tables with a fresh installation's through
 * diferencas. Running the same steps again shows that nothing is doubled or refilled.
 */
#include "etapas_contas_6018_apoio.h"
#include "upgrade/catalogo.h"

using namespace upgrade;
using rqtest::Blocos6018;

namespace {

class Blocos6027a6029 : public Blocos6018 {
protected:
    // The condition is pasted into the statement as it stands, so it must be complete SQL such as
    // kMenusHD.
    int menus(const char *onde) { return conta(QString("SELECT COUNT(*) FROM menus WHERE %1").arg(onde)); }
};

// The four menu rows of the meter registers, found by their place in the menu; the same condition
// serves to delete and to count them.
const char *const kMenusHD = "Sistema = 'Contas' AND Item = 10 AND SubItem1 = 75 AND SubItem2 IN (50, 60, 70, 80)";

} // namespace

TEST_F(Blocos6027a6029, MeterRegistersHistoryAndCourtCaseNumberComeOnceAsAFreshInstallationHasThem)
{
    for (const char *t : {"tbModeloHD", "tbTipoInstalacaoHD", "tbSituacaoHD", "tbHistoricoHD"})
        tiraTabela(t);
    for (const char *c : {"Cod_ModeloHD", "Cod_TipoInstalacaoHD", "Cod_SituacaoHD"})
        tiraColuna("HIDROMETRO", c);
    tiraColuna("DA_DIVIDAATIVA", "Num_Processo");
    contas().exec("DELETE FROM menus WHERE " + QString(kMenusHD));
    // Inserted once the code columns are gone, so this meter shows what the step gives to rows
    // already there: 0 in each code, not NULL.
    contas().exec("INSERT INTO HIDROMETRO (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
                  "VALUES ('A1', 0, 0, '', '', 4)");
    contas().exec("INSERT INTO DA_DIVIDAATIVA (Num_DivAtiva) VALUES (1)");
    const QStringList bloco{"cc6027_CriaTabelas_tbModeloHD", "cc6027_CriaCampo_DA_DividaAtiva_Num_Processo"};
    // On the second pass the menu count must still be 4, not 8.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(rodaTodos(bloco), 0);
        EXPECT_EQ(menus(kMenusHD), 4);
    }
    EXPECT_EQ(diferencas({"tbModeloHD", "tbTipoInstalacaoHD", "tbSituacaoHD", "tbHistoricoHD", "HIDROMETRO", "DA_DIVIDAATIVA"}), "");
    EXPECT_EQ(conta("SELECT Cod_ModeloHD + Cod_TipoInstalacaoHD + Cod_SituacaoHD FROM HIDROMETRO"), 0);
    EXPECT_FALSE(contas().scalar("SELECT Cod_SituacaoHD FROM HIDROMETRO").isNull());
    EXPECT_EQ(contas().scalar("SELECT Num_Processo FROM DA_DIVIDAATIVA").toString(), "");
    // An empty text and a NULL can read alike, so the old debt's case number is checked for both.
    EXPECT_FALSE(contas().scalar("SELECT Num_Processo FROM DA_DIVIDAATIVA").isNull());
    EXPECT_EQ(roteiro.quantas(), 0);
}

// A register missing beside its meter column gets its table and menu row; a
// register standing without its menu row gets the row alone.
TEST_F(Blocos6027a6029, EachRegisterIsMadeByItselfAndItsMenuRowWhateverTheTable)
{
    // One register alone is missing while the meter's columns stay, so the step cannot decide for
    // the whole group by looking at a single table or column.
    tiraTabela("tbSituacaoHD");
    contas().exec("DELETE FROM menus WHERE " + QString(kMenusHD));
    ASSERT_EQ(roda("cc6027_CriaTabelas_tbModeloHD"), 0);
    EXPECT_TRUE(contas().tableExists("tbSituacaoHD"));
    EXPECT_EQ(menus(kMenusHD), 4);
    EXPECT_EQ(diferencas({"tbSituacaoHD", "HIDROMETRO"}), "");
}

TEST_F(Blocos6027a6029, AccountingTablesAndTheReRegistrationFieldsFollowTheirSetting)
{
    tiraTabela("MUNICIPIO_CONTABIL");
    tiraTabela("Servico_Contab_Categ");
    for (const char *t : {"DADOSADICIONAISUSUARIO", "RECAD_DADOS"})
        for (const char *c : {"ligacao_clandestina", "tipo_morador_outros"})
            tiraColuna(t, c);
    // The row tipo_morador has an outdated option list that the step must replace; the row outro
    // must keep its own.
    contas().exec("INSERT INTO RECAD_DADOS_LAYOUT (Campo, TituloCampo, TipoDados, ItensCaixaOpcao) VALUES "
                  "('tipo_morador', 'tipo_morador', 'TEXTO', 'velho'), ('outro', 'outro', 'TEXTO', 'fica')");
    // An installation's own field holds the first number the layout gives the two.
    contas().exec("DELETE FROM DADOSADICIONAISUSUARIOLAYOUT WHERE Campo IN ('ligacao_clandestina', 'tipo_morador_outros')");
    contas().exec("INSERT INTO DADOSADICIONAISUSUARIOLAYOUT (Indice, Campo) VALUES (40, 'algum')");
    const QStringList bloco{"cc6028_CriaTabelas_MUNICIPIO_CONTABIL", "cc6028_AtualizaTabela_Recad_Dados_Layout"};
    // With setting 152 at N the accounting tables and the new option list still come, but the two
    // re-registration fields do not.
    grava("CONTROLE", 152, "N");
    ASSERT_EQ(rodaTodos(bloco), 0);
    EXPECT_EQ(diferencas({"MUNICIPIO_CONTABIL", "Servico_Contab_Categ"}), "");
    EXPECT_EQ(contas().scalar("SELECT ValoresCaixaOpcao FROM RECAD_DADOS_LAYOUT WHERE Campo = 'tipo_morador'").toString(),
              "01; 02; 03; 04; 05");
    EXPECT_EQ(contas().scalar("SELECT ItensCaixaOpcao FROM RECAD_DADOS_LAYOUT WHERE Campo = 'outro'").toString(), "fica");
    EXPECT_FALSE(contas().columnExists("DADOSADICIONAISUSUARIO", "ligacao_clandestina"));
    grava("CONTROLE", 152, "S");
    // Two passes with the setting on: the fields are added by the first, and the second must not
    // add their layout rows again.
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_EQ(rodaTodos(bloco), 0);
    EXPECT_EQ(diferencas({"DADOSADICIONAISUSUARIO", "RECAD_DADOS"}), "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DADOSADICIONAISUSUARIOLAYOUT WHERE Campo IN ('ligacao_clandestina', "
                    "'tipo_morador_outros') AND Indice > 7"),
              2);
    // The number taken, the next free; the place in the view as declared.
    for (const auto &[campo, numero] : {std::pair{"ligacao_clandestina", 41}, {"tipo_morador_outros", 42}}) {
        EXPECT_EQ(conta("SELECT Indice FROM DADOSADICIONAISUSUARIOLAYOUT WHERE Campo = ?", {QString(campo)}), numero) << campo;
        EXPECT_EQ(conta("SELECT OrdemVisualizacao FROM DADOSADICIONAISUSUARIOLAYOUT WHERE Campo = ?", {QString(campo)}), numero) << campo;
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM RECAD_DADOS_LAYOUT WHERE Campo IN ('ligacao_clandestina', 'tipo_morador_outros')"), 2);
}

TEST_F(Blocos6027a6029, AddressNamesAreTrimmedToTheirLengthWithTheIndexBackOrTheStepNamesTheLongName)
{
    Contexto x = ctx();
    // A copy of the registered column widened from 26 to 30 characters, used to put the table in
    // its older state.
    schema::Coluna larga = *tabela("bairro").coluna("nome_bairro");
    larga.tipo.tamanho = 30;
    // The new form comes first and the present one second; here the column goes from the
    // registered width to the wider one.
    alteraColuna("bairro", larga, *tabela("bairro").coluna("nome_bairro"))->executa(x);
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro) VALUES (1, '  Centro  '), (2, 'Vila Nova')");
    // This name also has blanks around it but its column already has the right length, so the step
    // must leave the blanks alone.
    contas().exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo) VALUES (1, ' Rua A ', ' RUA ')");
    ASSERT_EQ(roda("cc6028_AlteraCampos_logradouro"), 0);
    EXPECT_EQ(colunaAtual(contas(), "bairro", "nome_bairro")->coluna.tipo.tamanho, 26);
    EXPECT_EQ(contas().scalar("SELECT nome_bairro FROM bairro WHERE cod_bairro = 1").toString(), "Centro");
    // Columns of their length already are not touched.
    EXPECT_EQ(contas().scalar("SELECT nome_logradouro FROM logradouro").toString(), " Rua A ");
    // The index on the district name has to exist again after the column is changed.
    EXPECT_TRUE(indiceExiste(contas(), schema::nomeIndiceSql("bairro", tabela("bairro").indices.front())));
    EXPECT_EQ(diferencas({"bairro", "logradouro", "localidade"}), "");

    alteraColuna("bairro", larga, *tabela("bairro").coluna("nome_bairro"))->executa(x);
    // This name has 29 characters: it fits the widened column of 30 but not the 26 the step wants.
    contas().exec("INSERT INTO bairro (cod_bairro, nome_bairro) VALUES (3, 'Jardim das Flores do Sul Nova')");
    roteiro.responde(caixa::OK);
    EXPECT_EQ(roda("cc6028_AlteraCampos_logradouro"), 2);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("Jardim das Flores do Sul Nova"));
    // After the failure the column keeps its width, so the long name is not cut.
    EXPECT_EQ(colunaAtual(contas(), "bairro", "nome_bairro")->coluna.tipo.tamanho, 30);
}

TEST_F(Blocos6027a6029, TwoOfThreeCustomersWithAnAddressGetTheEmailBillFlagAndTheSwitchesComeOnce)
{
    tiraTabela("DadosAdicionaisUsuario18");
    tiraTabela("DescontoServico");
    tiraTabela("DescontoServico_conta");
    tiraColuna("CEDENTE", "CobrMulta");
    tiraColuna("CEDENTE", "CobrJuros");
    contas().exec("INSERT INTO CEDENTE (Cod_Banco, Cod_Agencia, Local_pagto, Tipo_carteira) VALUES (1, 1, '', 0)");
    // Customers 1 and 2 have delivery type 3 and an address and get the flag. Customer 3 has only
    // blanks for an address and customer 4 another delivery type, so neither gets a row.
    contas().exec("INSERT INTO USUARIO (cod_ligacao, TipoEntregaConta, email) VALUES (1, 3, 'a@b.c'), (2, 3, 'd@e.f'), "
                  "(3, 3, '   '), (4, 1, 'g@h.i')");
    // Blocks 6.0.29, 6.0.30 and 6.0.31 each call the switches' step.
    const QStringList blocos{"cc6029_CriaTabela_DadosAdicionaisUsuario18", "cc6029_CriaTabelas_DescontoServico",
                             "cc6018_CriaCampos_DA_CERTIDAO_PROTESTO", "cc6029_CriaCampos_CEDENTE", "cc6029_CriaCampos_CEDENTE",
                             "cc6029_CriaCampos_CEDENTE"};
    ASSERT_EQ(rodaTodos(blocos), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DadosAdicionaisUsuario18 WHERE EnviaEmail = '1' AND cod_ligacao IN (1, 2)"), 2);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DadosAdicionaisUsuario18"), 2);
    // Both switches start as N in the account that was already there.
    EXPECT_EQ(contas().scalar("SELECT CobrMulta || CobrJuros FROM CEDENTE").toString(), "NN");
    EXPECT_EQ(diferencas({"DadosAdicionaisUsuario18", "DescontoServico", "DescontoServico_conta", "CEDENTE"}), "");
    // Customer 5 would qualify, but the flags are filled when the table is made, so the repeat
    // leaves the count at 2.
    contas().exec("INSERT INTO USUARIO (cod_ligacao, TipoEntregaConta, email) VALUES (5, 3, 'x@y.z')");
    ASSERT_EQ(rodaTodos(blocos), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM DadosAdicionaisUsuario18"), 2);
    // The fine switch alone marks the step done.
    tiraColuna("CEDENTE", "CobrJuros");
    ASSERT_EQ(roda("cc6029_CriaCampos_CEDENTE"), 0);
    EXPECT_FALSE(contas().columnExists("CEDENTE", "CobrJuros"));
    EXPECT_EQ(roteiro.quantas(), 0);
}
