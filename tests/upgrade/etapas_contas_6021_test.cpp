/*
 * Checks the steps of block 6.0.21: new tables, columns and menu rows, and the trigger that copies
 * a customer's name and document into the active debts. The fixture first takes away what the
 * block makes and seeds old rows, so the tests see both the new structure and the values given to
 * existing data. The trigger depends on two settings, CONTROLE 111 as its switch and
 * da_controle.inscreve_proprietario for whose data it copies. CONTROLE_INDEX 21 is the mark its
 * step leaves.
 */
#include "etapas_contas_6018_apoio.h"

using namespace upgrade;
using rqtest::Blocos6018;

namespace {

// Handed to rodaTodos as one block. ULTNUM_PROTOCOLO and the mnuRelProtocolo menu row have no step
// named after them, yet the tests expect the block to bring both.
const QStringList kBloco6021{"cc6021_CriaTabela_tbProtocoloAtendimento", "cc6021_CriaTabela_DadosAdicionaisUsuario17",
                             "cc6021_AlteraTrigger_AtualizaDadosDA", "cc6021_CriaCampo_RECAD_DADOS_possui_caixaEsgCalcada",
                             "cc6021_CriaCampos_ControleParc", "cc6021_CriaCampo_ROTA_LEITURA_Cod_municipio",
                             "cc6021_CriaTabela_Leituristas_Municipio", "cc6021_CriaCampo_Reservatorio_Cod_municipio",
                             "cc6021_CriaMenu_mnuEstudoArrecadacao", "cc6021_CriaTabela_Municipio_operador",
                             "cc6021_CriaMenu_mnucadMunicipioOperador"};

class Bloco6021 : public Blocos6018 {
protected:
    // Takes the database back to before the block. The rows are inserted after the columns are
    // dropped, so they are old rows that the steps must fill.
    void antes6021()
    {
        for (const char *t : {"ULTNUM_PROTOCOLO", "tbProtocoloAtendimento", "DadosAdicionaisUsuario17", "Leituristas_Municipio",
                              "Municipio_operador"})
            tiraTabela(t);
        // The first pair sets the element type, and the braces after it are converted to that
        // type.
        for (const auto &[t, c] : {std::pair{"RECAD_DADOS", "possui_caixaEsgCalcada"}, {"DADOSADICIONAISUSUARIO", "possui_caixaEsgCalcada"},
                                   {"ControleParc", "ValorEntrada"}, {"ControleParc", "DescontoTotal"},
                                   {"ROTA_LEITURA", "Cod_municipio"}, {"Reservatorio", "Cod_municipio"}})
            tiraColuna(t, c);
        contas().exec("DELETE FROM menus WHERE NomeMenu IN ('mnuRelProtocolo', 'mnuEstudoArrecadacao', 'mnucadMunicipioOperador')");
        contas().exec("DELETE FROM ControleTelas WHERE tela = 'CONTROLE_INDEX' AND Indice = 21");
        contas().exec("INSERT INTO ControleParc (Indice) VALUES (1)");
        contas().exec("INSERT INTO ROTA_LEITURA (quadrante_zona, sub_quadrante_rota) VALUES ('1', 1)");
        // Emptied first so that exactly three readers exist, which gives the count of 3 expected
        // in Leituristas_Municipio.
        contas().exec("DELETE FROM leituristas");
        contas().exec("INSERT INTO leituristas (cod_leiturista) VALUES (3), (4), (5)");
    }
    // Resets customers, debts and the settings row. A null QString leaves da_controle without a
    // row, while an empty one stores a row with empty text; the tests rely on that difference.
    void devedor(const QString &inscreve)
    {
        contas().exec("DELETE FROM da_controle");
        if (!inscreve.isNull())
            contas().exec("INSERT INTO da_controle (cod_controleDA, inscreve_proprietario) VALUES (1, ?)", {inscreve});
        contas().exec("DELETE FROM USUARIO");
        contas().exec("DELETE FROM DA_DIVIDAATIVA");
        contas().exec("INSERT INTO USUARIO (cod_ligacao, nome, nome_proprietario, Doc_RG, Doc_RG_prop) VALUES "
                      "(1, 'Ana', 'Bia', 'r1', 'p1'), (2, 'Caio', 'Davi', 'r2', 'p2')");
        // Customer 1 has two debts and customer 2 has one, so a correct copy changes the first two
        // entries of nomes() together. The name x shows a debt the trigger has not touched.
        contas().exec("INSERT INTO DA_DIVIDAATIVA (Num_DivAtiva, cod_ligacao, Usuario_nome) VALUES (1, 1, 'x'), (2, 1, 'x'), "
                      "(3, 2, 'x')");
    }
    // Gives name/document for each debt in the order of its number; an untouched debt reads as
    // "x/".
    std::string nomes()
    {
        QStringList r;
        for (const db::Row &l : contas().query("SELECT Usuario_nome, usuario_rg FROM DA_DIVIDAATIVA ORDER BY Num_DivAtiva NULLS FIRST"))
            r << l.textAt(0) + "/" + l.textAt(1);
        return r.join(" ").toStdString();
    }
};

} // namespace

TEST_F(Bloco6021, TheBlockMakesWhatAFreshInstallationHasAndARepeatChangesNothing)
{
    antes6021();
    // The trigger is switched off here, but its step still has to set mark 21 to S.
    grava("CONTROLE", 111, "");
    ASSERT_EQ(rodaTodos(kBloco6021), 0);
    EXPECT_EQ(diferencas({"ULTNUM_PROTOCOLO", "tbProtocoloAtendimento", "DadosAdicionaisUsuario17", "Leituristas_Municipio",
                          "Municipio_operador", "RECAD_DADOS", "DADOSADICIONAISUSUARIO", "ControleParc", "ROTA_LEITURA",
                          "Reservatorio"}),
              "");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Leituristas_Municipio WHERE Cod_municipio = 1"), 3);
    EXPECT_EQ(conta("SELECT Num_protocolo FROM ULTNUM_PROTOCOLO WHERE Indice = 1"), 0);
    EXPECT_EQ(conta("SELECT ValorEntrada FROM ControleParc"), 0);
    // Checked besides the 0 above, so that a NULL left in the old row cannot pass for a stored
    // zero.
    EXPECT_FALSE(contas().scalar("SELECT ValorEntrada FROM ControleParc").isNull());
    EXPECT_EQ(conta("SELECT Cod_municipio FROM ROTA_LEITURA"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE NomeMenu IN ('mnuRelProtocolo', 'mnuEstudoArrecadacao', "
                    "'mnucadMunicipioOperador')"),
              3);
    EXPECT_EQ(le("CONTROLE_INDEX", 21), "S");
    // A reader added between the runs must not reach Leituristas_Municipio: the table is filled
    // when it is made, not on a repeat.
    contas().exec("INSERT INTO leituristas (cod_leiturista) VALUES (6)");
    ASSERT_EQ(rodaTodos(kBloco6021), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM Leituristas_Municipio"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE NomeMenu IN ('mnuRelProtocolo', 'mnuEstudoArrecadacao', "
                    "'mnucadMunicipioOperador')"),
              3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ULTNUM_PROTOCOLO"), 1);
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Bloco6021, AMonthClosingCopyKeepsItsTriggerAndItsOldRowsWithoutTheNewValues)
{
    antes6021();
    grava("CONTROLE", 111, "SIM");
    // Run under the name of a month's copy, the block still adds ValorEntrada but leaves it NULL
    // in the old row. It makes no trigger although CONTROLE 111 says SIM, and mark 21 stays empty.
    ASSERT_EQ(rodaTodos(kBloco6021, "CONTAS122023"), 0);
    EXPECT_TRUE(contas().scalar("SELECT ValorEntrada FROM ControleParc").isNull());
    EXPECT_FALSE(contas().triggerExists("AtualizaDadosDA"));
    EXPECT_EQ(le("CONTROLE_INDEX", 21), "");
}

TEST_F(Bloco6021, TheDebtDataTriggerCopiesEveryUpdatedCustomerAsTheSettingsSay)
{
    // depoisNome is what the debts hold after the customers' names change, depoisDono what they
    // hold after the owners' names change as well.
    struct Caso {
        const char *nome;
        QString controle111, inscreve;
        std::string depoisNome, depoisDono;
    };
    // With N the debts take nome and Doc_RG: Ana becomes Ana2/r1, and the later owner update
    // changes nothing. With S or an empty value they take the owner: the first update already
    // writes Bia/p1, the second Bia2/p1. With the switch empty or NÃO they keep x.
    const Caso casos[] = {
        {"customer form", "SIM", "N", "Ana2/r1 Ana2/r1 Caio2/r2", "Ana2/r1 Ana2/r1 Caio2/r2"},
        {"owner form", "SIM", "S", "Bia/p1 Bia/p1 Davi/p2", "Bia2/p1 Bia2/p1 Davi2/p2"},
        {"owner form without a value", "SIM", "", "Bia/p1 Bia/p1 Davi/p2", "Bia2/p1 Bia2/p1 Davi2/p2"},
        {"switched off", "", "N", "x/ x/ x/", "x/ x/ x/"},
        {"switched off in words", QString::fromUtf8("NÃO"), "S", "x/ x/ x/", "x/ x/ x/"},
    };
    for (const Caso &c : casos) {
        // Fresh rows for each case, or the suffix 2 would pile up from one case to the next.
        devedor(c.inscreve);
        grava("CONTROLE", 111, c.controle111);
        // Takes back the S of the previous case, so the one checked below comes from this run.
        grava("CONTROLE_INDEX", 21, "");
        ASSERT_EQ(roda("cc6021_AlteraTrigger_AtualizaDadosDA"), 0) << c.nome;
        EXPECT_EQ(le("CONTROLE_INDEX", 21), "S") << c.nome;
        // One statement over both customers: every row is copied.
        contas().exec("UPDATE USUARIO SET nome = nome || '2'");
        EXPECT_EQ(nomes(), c.depoisNome) << c.nome;
        contas().exec("UPDATE USUARIO SET nome_proprietario = nome_proprietario || '2'");
        EXPECT_EQ(nomes(), c.depoisDono) << c.nome;
    }
}

TEST_F(Bloco6021, WithoutASettingsRowTheTriggerKeepsItsBodyAndFollowsTheSwitch)
{
    devedor("N");
    grava("CONTROLE", 111, "SIM");
    // The settings row says N here, so the trigger is made in its customer form.
    ajustaGatilhoDadosDA(contas());
    // Now the settings row is gone. The second call must keep the customer form, which the update
    // below proves by copying Eva with r2 and not the owner Davi with p2.
    devedor(QString());
    ajustaGatilhoDadosDA(contas());
    contas().exec("UPDATE USUARIO SET nome = 'Eva' WHERE cod_ligacao = 2");
    EXPECT_EQ(nomes(), "x/ x/ Eva/r2");
    grava("CONTROLE", 111, "");
    // The switch is still obeyed without a settings row: the trigger is dropped.
    ajustaGatilhoDadosDA(contas());
    EXPECT_FALSE(contas().triggerExists("AtualizaDadosDA"));
}
