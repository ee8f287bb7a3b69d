/*
 * Runs the 6.0.16 steps on an accounts database first taken back to 6.0.15 and checks what they
 * leave in the schema, the rows and the message script. One test runs the whole list in order and
 * then repeats it; the others run a single step on rows prepared for it. difere gives an empty
 * text when the database agrees with the named version, so it is asked before a run, after it and
 * after a failure. The rollback has to come before the rows are inserted, because the steps must
 * meet them in their old form.
 */
#include "blocos_contas_apoio.h"

using namespace upgrade;

namespace {

const QStringList kBloco6016{"cc6016_CriaCampo_Convenio_Tipo", "cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant",
                             "cc6016_CriaTabelas_ContaAgrupada", "cc6016_CriaCampo_Servico_ExibirRedutor",
                             "cc6015_ConfiguraServicosNegociacao", "cc6016_CriaCampo_controleparc_PercJurosParcela",
                             "cc6016_AjustaMenus", "cc6016_AjustaControleTelas", "cc6016_AlteraCampos_MATERIALREDERAMAL",
                             "cc6016_CriaCampo_DadosAdicionaisUsuarioLayout_AceitaVlrDupl"};

class Bloco6016 : public rqtest::BlocoContas {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        // Rows that a test inserts after this meet the older columns, for example a codigo that is
        // still text and that the step has yet to turn into a number.
        volta("6.0.15");
    }
    // QVariant::toInt gives 0 for a NULL or for text that is no number, so an expected 0 would not
    // tell those cases apart.
    int conta(const QString &sql) { return contas().scalar(sql).toInt(); }
};

} // namespace

TEST_F(Bloco6016, TheBlockTakesTheFoldBeforeItToItsOwnFoldAndTheRepeatPassChangesNothing)
{
    EXPECT_EQ(difere("6.0.15"), "");
    // These rows exist before the run, so the block has to carry old data along and not just alter
    // empty tables: the text 12 must survive the change of type, and the empty convenio row must
    // read Tipo 0.
    insere("MATERIALREDERAMAL", {{"codigo", "12"}});
    insere("convenio", {});
    contas().exec("DELETE FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 IN (31, 37, 38)");
    // Place 37 is already taken under another name. The step adds 31 and 38 around it and leaves
    // outro alone, so a place counts as filled by its number, whatever name stands there.
    insere("menus", {{"Sistema", "Contas"}, {"Item", 70}, {"SubItem1", 37}, {"NomeMenu", "outro"}});
    ASSERT_EQ(roda(kBloco6016), 0);
    EXPECT_EQ(difere("6.0.16"), "");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(texto("SELECT codigo FROM MATERIALREDERAMAL"), "12");
    EXPECT_EQ(texto("SELECT Tipo FROM convenio"), "0");
    EXPECT_EQ(linhas("SELECT SubItem1, NomeMenu FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 IN (31, 37, 38) "
                     "ORDER BY SubItem1 NULLS FIRST"),
              "31|Mnu_relConsumoTrocaHD; 37|outro; 38|MnuEstudoLeituras");

    ASSERT_EQ(roda(kBloco6016), 0);
    EXPECT_EQ(difere("6.0.16"), "");
    // Three rows, one for each place, show that the repeat inserted no second 31 or 38.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM menus WHERE Sistema = 'Contas' AND Item = 70 AND SubItem1 IN (31, 37, 38)"), 3);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// A listed installation keeps its three settings in 233-235 and clears
// them; any other only marks the step done; either way once.
TEST_F(Bloco6016, TheSettingsMoveOnlyForAListedInstallationAndOnce)
{
    contas().exec("DELETE FROM Controle");
    // The city has blanks around it and small letters, yet it must match ARARAS in the first list.
    // The second list holds only LIMEIRA, so there the settings stay as written.
    insere("Controle", {{"cod_controle", 1}, {"Cidade", " araras "}});
    const struct {
        const char *lista;
        const char *c223, *c224, *c233;
    } casos[] = {{"LIMEIRA;ARARAS", "N", "", "A"}, {"LIMEIRA", "A", "B", ""}};
    for (const auto &c : casos) {
        grava("INSTALACAO", 223, c.lista);
        // The step leaves S here when it is done. Without this reset the mark of the first case
        // would keep the second from running at all.
        grava("CONTROLE_INDEX", 17, "");
        grava("CONTROLE", 223, "A");
        grava("CONTROLE", 224, "B");
        grava("CONTROLE", 225, "C");
        grava("CONTROLE", 233, "");
        ASSERT_EQ(roda("cc6016_AjustaControleTelas"), 0);
        EXPECT_EQ(le("CONTROLE", 223), c.c223) << c.lista;
        EXPECT_EQ(le("CONTROLE", 224), c.c224) << c.lista;
        EXPECT_EQ(le("CONTROLE", 233), c.c233) << c.lista;
        EXPECT_EQ(le("CONTROLE_INDEX", 17), "S");
        // With the mark at S the step must leave 223 alone. In the listed case a second move would
        // take Z away from here.
        grava("CONTROLE", 223, "Z");
        ASSERT_EQ(roda("cc6016_AjustaControleTelas"), 0);
        EXPECT_EQ(le("CONTROLE", 223), "Z");
    }
}

// A copy's old plans, and a NULL left in a plan that has the column, read 0.
TEST_F(Bloco6016, EveryFormerPlanReadsZeroAfterTheStep)
{
    insere("Parcelamento", {{"Data_ref_ContaInc", "202401"}});
    ASSERT_EQ(roda("cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant", 0, "CONTAS_202401"), 0);
    EXPECT_EQ(texto("SELECT COALESCE(CAST(Cod_Parcelamento_ant AS VARCHAR(10)), 'NULL') FROM Parcelamento"), "0");
    // The column exists by now, so adding it with a default cannot be what removes this NULL; the
    // step has to fill such rows even when there is no column to create.
    contas().exec("UPDATE Parcelamento SET Cod_Parcelamento_ant = NULL");
    ASSERT_EQ(roda("cc6016_CriaCampo_Parcelamento_Cod_Parcelamento_ant"), 0);
    EXPECT_EQ(texto("SELECT COALESCE(CAST(Cod_Parcelamento_ant AS VARCHAR(10)), 'NULL') FROM Parcelamento"), "0");
}

// The material codes and the network locations become numbers as the old
// server read them: a blank is 0, blanks around a figure go. A value that is
// no number stops the step naming table, column and value; the block is
// taken back.
TEST_F(Bloco6016, MaterialCodesAndNetworkLocationsBecomeNumbersAsTheOldServerReadThem)
{
    const char *valores[] = {"", "  12 ", "7"};
    for (int i = 0; i < 3; ++i) {
        insere("MATERIALREDERAMAL", {{"codigo", valores[i]}});
        // LOC_REDE_ESGO takes the values in reverse order, so the rows become 0 and 7, 12 and 12,
        // 7 and 0, and a mix-up of the two columns would show.
        insere("DADOSADICIONAISUSUARIO02", {{"cod_ligacao", i + 1}, {"LOC_REDE_AGUA", valores[i]}, {"LOC_REDE_ESGO", valores[2 - i]}});
    }
    ASSERT_EQ(roda("cc6016_AlteraCampos_MATERIALREDERAMAL"), 0) << roteiro.textos().join("\n").toStdString();
    // Numeric order puts 7 before 12; if the column were still text, 12 would come first.
    EXPECT_EQ(linhas("SELECT codigo FROM MATERIALREDERAMAL ORDER BY codigo"), "0; 7; 12");
    EXPECT_EQ(linhas("SELECT LOC_REDE_AGUA, LOC_REDE_ESGO FROM DADOSADICIONAISUSUARIO02 ORDER BY cod_ligacao"), "0|7; 12|12; 7|0");
    EXPECT_EQ(linhas("SELECT cod_ligacao FROM DADOSADICIONAISUSUARIO02 WHERE LOC_REDE_AGUA = 12"), "2");

    struct Caso {
        const char *tabela, *coluna;
    };
    for (const Caso &c : {Caso{"MATERIALREDERAMAL", "codigo"}, {"DADOSADICIONAISUSUARIO02", "LOC_REDE_AGUA"},
                          {"DADOSADICIONAISUSUARIO02", "LOC_REDE_ESGO"}}) {
        SCOPED_TRACE(c.coluna);
        // The successful run above made the columns numeric, so the old text columns must be back
        // before X is written into one of them.
        volta("6.0.15");
        contas().exec("DELETE FROM MATERIALREDERAMAL");
        contas().exec("DELETE FROM DADOSADICIONAISUSUARIO02");
        insere("MATERIALREDERAMAL", {{"codigo", "1"}});
        insere("DADOSADICIONAISUSUARIO02", {{"cod_ligacao", 1}, {"LOC_REDE_AGUA", "2"}, {"LOC_REDE_ESGO", "3"}});
        contas().exec(QString("UPDATE %1 SET %2 = 'X'").arg(c.tabela, c.coluna));
        roteiro.limpa();
        EXPECT_EQ(roda("cc6016_AlteraCampos_MATERIALREDERAMAL"), 2);
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_TRUE(roteiro.ultima().texto.contains(
            QString::fromUtf8("O valor 'X' da coluna %1.%2 não é um número do tipo int.").arg(c.tabela, c.coluna)))
            << roteiro.ultima().texto.toStdString();
        // The flag of 2 keeps the work from being kept: columns converted before the bad value was
        // met must also be back in their old type.
        EXPECT_EQ(difere("6.0.15"), "");
    }
}

// Slip tables of an older form, without the main-slip flag, get it nullable
// with 0 as default and 0 in every row; the grouping is not made again.
TEST_F(Bloco6016, OlderSlipTablesGetTheMainSlipFlagNullableAndZeroInEveryRow)
{
    Contexto x{contas(), nullptr, "CONTAS", true};
    for (const char *t : {"ContaAgrupada", "ContaAgrupada_Guias", "ContaAgrupada_GuiasTemp"}) {
        // This is a copy, so taking the column out of it leaves the registry's own definition
        // whole.
        schema::Tabela antiga = *schema::registro().busca(schema::Banco::Contas, t);
        antiga.colunas.removeIf([](const schema::Coluna &c) { return c.nome == "GuiaPrincipal"; });
        criaTabela(antiga)->executa(x);
    }
    insere("ContaAgrupada_Guias", {{"CodContaAgrupada", 1}, {"Tipo", 1}, {"Indice", 1}, {"Data_Ref", "202401"}, {"Num_guia", 3},
                                   {"Dt_Venc", QDateTime(QDate(2024, 1, 5), QTime(0, 0))}, {"Valor", 10}, {"Cod_ligacao", 7}});
    insere("ContaAgrupada_GuiasTemp", {{"IndiceTab", 1}, {"Tipo", 1}, {"Indice", 1}, {"Data_Ref", "202401"}, {"Num_guia", 3},
                                       {"Cod_ligacao", 7}, {"Situacao", "A"}});
    ASSERT_EQ(roda("cc6016_CriaTabelas_ContaAgrupada"), 0) << roteiro.textos().join("\n").toStdString();
    for (const char *t : {"ContaAgrupada_Guias", "ContaAgrupada_GuiasTemp"}) {
        SCOPED_TRACE(t);
        const auto a = colunaAtual(contas(), t, "GuiaPrincipal");
        ASSERT_TRUE(a);
        EXPECT_FALSE(a->coluna.notNull);
        EXPECT_EQ(a->coluna.tipo.kind, schema::Kind::Int);
        EXPECT_EQ(texto(QString("SELECT GuiaPrincipal FROM %1").arg(t)), "0");
        contas().exec(QString("UPDATE %1 SET GuiaPrincipal = NULL").arg(t));
    }
    // GuiaPrincipal is left out here, after the older row was set to NULL, so the 0 read next can
    // come only from the column's default.
    insere("ContaAgrupada_GuiasTemp", {{"IndiceTab", 2}, {"Tipo", 1}, {"Indice", 1}, {"Data_Ref", "202401"}, {"Num_guia", 4},
                                       {"Cod_ligacao", 7}, {"Situacao", "A"}});
    EXPECT_EQ(texto("SELECT GuiaPrincipal FROM ContaAgrupada_GuiasTemp WHERE IndiceTab = 2"), "0");
}
