/*
 * Checks the 6.0.18 steps, and the status texts of two later ones, by taking away from a current
 * database what a step makes and running it again. antes6018 undoes the whole block and leaves old
 * rows behind, so the tests see both the new schema and the values that existing rows receive.
 * Steps are run by name through roda, except the menu step, which is called directly where a
 * marker must be passed. Repeated runs then show that finished work and changed settings are left
 * alone.
 */
#include "etapas_contas_6018_apoio.h"
#include "upgrade/formulas_rpt.h"
#include "upgrade/frmstatus.h"

#include <QLabel>

using namespace upgrade;
using rqtest::Blocos6018;

namespace {

// rodaTodos follows this order and stops at the first step that returns a flag other than 0.
const QStringList kBloco6018{"cc6018_CriaTabelas_cielo", "cc6018_CriaMenus_Cielo",
                             "cc6018_CriaCampo_DA_CONTROLE_AnoPrescreve_Tributario",
                             "cc6018_CriaCampo_Tipo_cobranca_ObsConta_Esgoto", "cc6018_AjustaFormula73_RPT",
                             "cc6018_CriaCampo_Leitura_imp_email_prop", "cc6018_CriaCampo_Faturamento_compl_conta_esgoto",
                             "cc6018_CriaCampos_DA_CERTIDAO_PROTESTO"};

class Bloco6018 : public Blocos6018 {
protected:
    // The database as block 6.0.18 finds it, with a row in each table it widens.
    void antes6018()
    {
        tiraTabela("cielo");
        tiraTabela("maquinaCartao");
        contas().exec("DELETE FROM menus WHERE Sistema = 'Contas' AND Item = 30 AND SubItem1 = 75");
        // The view reads email_prop, and PostgreSQL refuses to drop a column that a view depends
        // on. tiraColuna sets aside only the views that start with SELECT * FROM, so this one has
        // to go before the loop.
        contas().exec("DROP VIEW VW_USUARIO");
        for (const auto &[t, c] : {std::pair{"DA_CONTROLE", "AnoPrescreve_Tributario"}, {"Tipo_cobranca", "ObsConta_Esgoto"},
                                   {"LEITURA_IMP", "email_prop"}, {"FATURAMENTO", "compl_conta_esgoto"},
                                   {"DA_Certidao_Protesto", "loteArqDia"}, {"DA_Certidao_Protesto", "NossoNumero"}})
            tiraColuna(t, c);
        // The rows go in after the columns are gone, so they are old rows that the steps must
        // fill. The 5 in AnoPrescreve is the value that AnoPrescreve_Tributario is later expected
        // to take over.
        contas().exec("INSERT INTO DA_CONTROLE (cod_controleDA, AnoPrescreve) VALUES (1, 5)");
        contas().exec("INSERT INTO Tipo_cobranca (tipo_cobranca) VALUES (1)");
        contas().exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico) VALUES (10, '202401', 1)");
        contas().exec("INSERT INTO DA_Certidao_Protesto (Num_DivAtiva, Num_cda, Num_arquivo, Nome_devedor, Documento_devedor, "
                      "Cod_ligacao, DataArquivoEnvio, ValorProtestado, NumCartorioDistribuido, NumProtocoloAtribuido, "
                      "DataProtocolo, DataConfirmacao, DataRetorno, DataPagto, Situacao) VALUES (1, 1, 1, '', '', 10, "
                      "'1900-01-01 00:00:00', 0, 0, '', '1900-01-01 00:00:00', '1900-01-01 00:00:00', '1900-01-01 00:00:00', "
                      "'1900-01-01 00:00:00', 0)");
        contas().exec("INSERT INTO LEITURA_IMP (cod_ligacao, email) VALUES (10, 'a@b.c')");
    }
};

} // namespace

TEST_F(Bloco6018, TheBlockMakesItsTablesColumnsAndMenuAsAFreshInstallationHasThemAndARepeatChangesNothing)
{
    antes6018();
    // The formula step writes only over a blank, so the setting is emptied to give it work.
    grava("FORMULAS_RPT", 73, "");
    ASSERT_EQ(rodaTodos(kBloco6018), 0);
    // The machine's bank and branch come with 6.0.31.
    EXPECT_EQ(diferencas({"cielo", "maquinaCartao", "DA_CONTROLE", "Tipo_cobranca", "LEITURA_IMP", "FATURAMENTO",
                          "DA_Certidao_Protesto"}),
              "maquinaCartao.banco: coluna ausente\nmaquinaCartao.agencia: coluna ausente");
    EXPECT_EQ(conta("SELECT AnoPrescreve_Tributario FROM DA_CONTROLE"), 5);
    EXPECT_EQ(contas().scalar("SELECT ObsConta_Esgoto FROM Tipo_cobranca").toString(), "");
    // A NULL also turns into an empty string in toString, so the line above alone would not show
    // that old rows got a real blank.
    EXPECT_FALSE(contas().scalar("SELECT ObsConta_Esgoto FROM Tipo_cobranca").isNull());
    EXPECT_EQ(contas().scalar("SELECT compl_conta_esgoto FROM FATURAMENTO").toString(), "");
    EXPECT_FALSE(contas().scalar("SELECT compl_conta_esgoto FROM FATURAMENTO").isNull());
    // Here old rows keep NULL, unlike the text columns above; the customer view is what turns a
    // missing address into a blank.
    EXPECT_TRUE(contas().query("SELECT email_prop FROM LEITURA_IMP")[0].at(0).isNull());
    EXPECT_EQ(contas().query("SELECT loteArqDia, NossoNumero FROM DA_Certidao_Protesto")[0].textAt(0), "1");
    EXPECT_EQ(contas().query("SELECT loteArqDia, NossoNumero FROM DA_Certidao_Protesto")[0].textAt(1), "0");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE Sistema = 'Contas' AND Item = 30 AND SubItem1 = 75"), 1);
    // Only the group's own entry, SubItem2 0, is made by the block; its two sub-entries wait for a
    // marker.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'MnuCieloBloco' AND SubItem2 = 0"), 1);
    EXPECT_EQ(le("FORMULAS_RPT", 73), RetornaFormulaRPT(73));

    // Both values now differ from what the steps write. If the repeat filled the column or the
    // formula again, X or mine would be lost.
    contas().exec("UPDATE Tipo_cobranca SET ObsConta_Esgoto = 'X'");
    grava("FORMULAS_RPT", 73, "mine");
    ASSERT_EQ(rodaTodos(kBloco6018), 0);
    EXPECT_EQ(contas().scalar("SELECT ObsConta_Esgoto FROM Tipo_cobranca").toString(), "X");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE Sistema = 'Contas' AND Item = 30 AND SubItem1 = 75"), 1);
    EXPECT_EQ(le("FORMULAS_RPT", 73), "mine");
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Bloco6018, Formula73IsWrittenOnlyWhenBlank)
{
    const QString formula = RetornaFormulaRPT(73);
    // Blanks alone count as empty and are replaced, while a single character is enough to keep the
    // setting.
    for (const auto &[antes, depois] : {std::pair{QString(""), formula}, {QString("   "), formula}, {QString("x"), QString("x")}}) {
        grava("FORMULAS_RPT", 73, antes);
        ASSERT_EQ(roda("cc6018_AjustaFormula73_RPT"), 0);
        EXPECT_EQ(le("FORMULAS_RPT", 73), depois) << antes.toStdString();
    }
}

TEST_F(Bloco6018, TheCustomerViewTakesBothAddressesFromThePrintRowAndBlanksWithoutOne)
{
    antes6018();
    ASSERT_EQ(roda("cc6018_CriaCampo_Leitura_imp_email_prop"), 0);
    // Customer 10 has a row in LEITURA_IMP and customer 11 has none, which gives the view one case
    // of each kind.
    contas().exec("INSERT INTO USUARIO (cod_ligacao) VALUES (10), (11)");
    contas().exec("UPDATE LEITURA_IMP SET email_prop = 'dono@b.c', leitura3 = '0000000000000000123' WHERE cod_ligacao = 10");
    const db::Rows r = contas().query("SELECT cod_ligacao, email, email_prop, leitura3, leitura14 FROM VW_USUARIO "
                                      "ORDER BY cod_ligacao NULLS FIRST");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].textAt(1), "a@b.c");
    EXPECT_EQ(r[0].textAt(2), "dono@b.c");
    EXPECT_EQ(r[0].textAt(3), "0000000000000000123");
    // leitura14 was not set for customer 10, yet the view shows nineteen zeros, the same width as
    // the leitura3 value; customer 11, without a print row, reads the same.
    EXPECT_EQ(r[0].textAt(4), "0000000000000000000");
    // Both addresses must be empty text and not NULL when the print row is missing.
    EXPECT_FALSE(r[1].at(1).isNull());
    EXPECT_EQ(r[1].textAt(1), "");
    EXPECT_FALSE(r[1].at(2).isNull());
    EXPECT_EQ(r[1].textAt(2), "");
    EXPECT_EQ(r[1].textAt(4), "0000000000000000000");
    // With the column there the view is left as it is.
    contas().exec("DROP VIEW VW_USUARIO");
    // The existing column decides that the step is done, so a view dropped on its own is not made
    // again.
    ASSERT_EQ(roda("cc6018_CriaCampo_Leitura_imp_email_prop"), 0);
    EXPECT_FALSE(contas().viewExists("VW_USUARIO"));
}

TEST_F(Bloco6018, OldBillRowsTakeTheBlankComplementOnlyInTheLiveDatabase)
{
    // The live database is recognised in small letters and with blanks around its name. Under any
    // other name, as with CONTAS122023, the column is added but the old row keeps NULL.
    for (const auto &[banco, nulo] : {std::pair{QString(" contas "), false}, {QString("CONTAS122023"), true}}) {
        contas().exec("DELETE FROM FATURAMENTO");
        // The step of the previous pass made the column, so it must go again before the old row is
        // inserted.
        tiraColuna("FATURAMENTO", "compl_conta_esgoto");
        contas().exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico) VALUES (10, '202401', 1)");
        ASSERT_EQ(roda("cc6018_CriaCampo_Faturamento_compl_conta_esgoto", 0, banco), 0);
        EXPECT_EQ(contas().scalar("SELECT compl_conta_esgoto FROM FATURAMENTO").isNull(), nulo) << banco.toStdString();
    }
}

TEST_F(Bloco6018, TheCardMenuGroupComesFirstAndItsTwoEntriesOnlyWithTheLaterBlocksMarker)
{
    contas().exec("DELETE FROM menus WHERE Sistema = 'Contas' AND Item = 30 AND SubItem1 = 75");
    const auto linhas = [&] {
        QStringList r;
        for (const db::Row &l : contas().query("SELECT SubItem2, NomeMenu FROM menus WHERE Sistema = 'Contas' AND Item = 30 "
                                               "AND SubItem1 = 75 ORDER BY SubItem2 NULLS FIRST"))
            r << l.textAt(0) + " " + l.textAt(1);
        return r.join(", ").toStdString();
    };
    // roda has no argument for the marker, so the step is called directly, without the transaction
    // that roda would open around it.
    const auto chama = [&](const QString &marcador) {
        int f = 0;
        criaMenusCielo(f, 0, "CONTAS", marcador);
        return f;
    };
    ASSERT_EQ(chama(""), 0);
    EXPECT_EQ(linhas(), "0 MnuCieloBloco");
    ASSERT_EQ(chama("6030"), 0);
    EXPECT_EQ(linhas(), "0 MnuCieloBloco, 10 mnuCieloConsult, 20 mnuCieloEnviarGuia");
    // The entries are already there, so this call with blanks around the marker must neither
    // repeat nor remove them.
    ASSERT_EQ(chama(" 6030 "), 0);
    EXPECT_EQ(linhas(), "0 MnuCieloBloco, 10 mnuCieloConsult, 20 mnuCieloEnviarGuia");
    // An entry 10 without its sibling 20: the group counts as done.
    contas().exec("DELETE FROM menus WHERE NomeMenu = 'mnuCieloEnviarGuia'");
    // Entry 10 alone decides whether the pair is present, so the missing 20 is not put back.
    ASSERT_EQ(chama("6030"), 0);
    EXPECT_EQ(linhas(), "0 MnuCieloBloco, 10 mnuCieloConsult");
}

// The status panel reads version, database and label as the steps spell
// them (no blank after a bare version); a step that finds its work done
// shows nothing.
TEST_F(Bloco6018, StatusTextsFollowEachStepsSpellingAndADoneStepShowsNone)
{
    struct Caso {
        const char *etapa;
        // Undoes what the step makes, so that its first run has work and therefore a text to show.
        std::function<void()> desfaz;
        const char *texto;
    };
    // The texts are compared letter by letter, including the missing blank in 6.0.18CONTAS and the
    // spelling ControlePaarc; a change to a step's text has to be made here too.
    const std::vector<Caso> casos{
        {"cc6018_CriaCampo_DA_CONTROLE_AnoPrescreve_Tributario", [&] { tiraColuna("DA_CONTROLE", "AnoPrescreve_Tributario"); },
         "6.0.18CONTAS - Criando campo na tabela DA_CONTROLE"},
        {"cc6018_AjustaFormula73_RPT", [&] { grava("FORMULAS_RPT", 73, " "); }, "6.0.18 CONTAS - Ajusta fórmulas 73 de RPTs"},
        {"cc6021_CriaCampos_ControleParc", [&] { tiraColuna("ControleParc", "ValorEntrada"); tiraColuna("ControleParc", "DescontoTotal"); },
         "6.0.21 CONTAS - ajusta tabela ControlePaarc"},
        {"cc6019_IncluiHidrometrosNaoCadastrados", [&] { contas().exec("INSERT INTO USUARIO (cod_ligacao, hidrometro) VALUES (1, 'A1')"); },
         "6.0.19 CONTAS - Adicionando Hidrômetros não cadastrado na tabela 'hidrometro'..."},
    };
    for (const Caso &c : casos) {
        c.desfaz();
        rq::janelaStatus().PnlStatus->clear();
        ASSERT_EQ(roda(c.etapa), 0) << c.etapa;
        EXPECT_EQ(rq::janelaStatus().PnlStatus->text(), QString::fromUtf8(c.texto)) << c.etapa;
        // The panel keeps its last text, so without this the first run's message would still be
        // there and a silent second run could not be recognised.
        rq::janelaStatus().PnlStatus->clear();
        ASSERT_EQ(roda(c.etapa), 0) << c.etapa;
        EXPECT_EQ(rq::janelaStatus().PnlStatus->text(), "") << c.etapa;
    }
    // The window is shared by the calls above, so it is closed once the loop is over rather than
    // after each case.
    rq::fechaJanelaStatus();
}
