/*
 * Runs the 6.0.15 upgrade steps by name against a test accounts database and checks the tables,
 * control entries and columns they leave behind. Each Bloco6015 test starts from the 6.0.14
 * layout, puts in the rows or flags it needs, runs one step or a list with roda, and reads the
 * result back with le, texto, linhas or colunaAtual. difere compares the database with a named
 * version and gives an empty text when they agree, while roteiro counts the message boxes a step
 * raised. Many tests run a step twice, because a second pass has to leave the data as it is.
 */
#include "blocos_contas_apoio.h"

using namespace upgrade;

namespace {

// The steps without a probe, which run again in full.
const QStringList kSemSonda6015{"cc6015_AumentaCampos_Complemento", "cc6015_AlteraView_VW_DIAGNOSTICOSYS",
                                "cc6015_CriaTabela_TIPO_ENTREGA", "cc6015_CriaCampo_da_negociacao_num_requerimento",
                                "cc6015_AlteraCampo_Recad_Dados_num_hidrometro"};
// Order matters here: the layout table is created, then filled, and only then do the rename and
// conversion steps run. Several tests take mid(0, 2) to get just the first two, so a step put in
// front of them would change what those tests prepare.
const QStringList kRecad6015{"cc6015_CriaTabela_RECAD_DADOS_LAYOUT", "cc6015_AtualizaTabela_Recad_Dados_Layout",
                             "cc6015_RenomeiaCampos_DadosAdicionaisUsuario", "cc6015_CriaCampos_RECAD_DADOS"};
const QStringList kRepete6015{"cc6015_CriaCamposCodBarras_Espelho_conta", "cc6015_CriaCampos_Temporario",
                              "cc6015_CriaCampos_temporario_conta", "cc6015_CriaCampos_temporario_reaviso",
                              "cc6015_CriaTabela_GuiasComRegistroDePara", "cc6015_CriaMenu_mnuTJSPAssinaPDF",
                              "cc6015_AjustaPastasTJSP", "cc6015_CriaTabela_Usuario_macro", "cc6015_ConfiguraServicosNegociacao",
                              "cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq"};
// The first pass runs the groups in this order. The repeat pass in the first test runs them in the
// opposite order, group by group, so it also shows that a finished database does not depend on
// this sequence.
const QStringList kPrimeira6015 = kSemSonda6015 + kRecad6015 + kRepete6015;

// Gives each test a database taken back to 6.0.14, the state the 6.0.15 steps expect to find.
// Tests that loop over cases and need the old columns again call volta themselves, since SetUp
// runs once per test and not once per case.
class Bloco6015 : public rqtest::BlocoContas {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        volta("6.0.14");
    }
};

} // namespace

TEST_F(Bloco6015, TheBlockTakesTheFoldBeforeItToItsOwnFoldAndTheRepeatPassChangesNothing)
{
    // Proves the starting point first, so that a difference found after the steps comes from the
    // steps and not from the preparation.
    EXPECT_EQ(difere("6.0.14"), "");
    // Entry 224 gets a value before the block runs and is read back afterwards: the steps must
    // keep a setting that is already there.
    grava("CONTROLE", 224, "0");
    ASSERT_EQ(roda(kPrimeira6015), 0);
    EXPECT_EQ(difere("6.0.15"), "");
    // A step can return 0 and still have raised a box, so the count is checked apart from the
    // result. The box texts are printed on failure because the number alone would not tell which
    // step complained.
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
    EXPECT_EQ(le("CONTROLE", 224), "0");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'mnuTipodeEntrega'").toInt(), 1);

    ASSERT_EQ(roda(kRepete6015), 0);
    ASSERT_EQ(roda(kRecad6015), 0);
    ASSERT_EQ(roda(kSemSonda6015), 0); // no probe: runs again in full, changes nothing
    EXPECT_EQ(difere("6.0.15"), "");
    // Still one menu row: a step that inserted without looking first would make this 2.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM menus WHERE NomeMenu = 'mnuTipodeEntrega'").toInt(), 1);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// The live database's old slips read '' in the eight bar-code columns; a
// month-closing copy's read NULL. A table that has them is passed over.
TEST_F(Bloco6015, OldSlipsReadBlankBarCodesInTheLiveDatabaseAndNullInACopy)
{
    // Eight columns joined by seven bars. Seven bare bars therefore mean eight blank texts, and
    // the copy's row spells out eight NULLs.
    const struct {
        const char *banco, *esperado;
    } casos[] = {{"CONTAS", "|||||||"}, {"CONTAS_202401", "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}};
    // COALESCE turns a NULL into the word NULL; without it a blank and a NULL could not be told
    // apart in the joined text.
    const QString colunas = "COALESCE(numCodBarras, 'NULL'), COALESCE(numCodBarrasImpressao, 'NULL'), COALESCE(nossoNumero, 'NULL'), "
                            "COALESCE(linhaDigitavelBloco01, 'NULL'), COALESCE(linhaDigitavelBloco02, 'NULL'), "
                            "COALESCE(linhaDigitavelBloco03, 'NULL'), COALESCE(linhaDigitavelBloco04, 'NULL'), "
                            "COALESCE(linhaDigitavelBloco05, 'NULL')";
    for (const auto &c : casos) {
        // Goes back for each case, because the step passes over a table that already has the
        // columns and the second case would then test nothing.
        volta("6.0.14");
        contas().exec("DELETE FROM ContaArraste");
        insere("ContaArraste", {{"Cod_Ligacao", 10}, {"data_proc", "202401"}, {"tipo", 1}, {"Indice", 0}});
        insere("CONTASPAGAS", {{"cod_ligacao", 10}});
        ASSERT_EQ(roda("cc6015_CriaCamposCodBarras_Espelho_conta", 0, c.banco), 0);
        EXPECT_EQ(linhas("SELECT " + colunas + " FROM ContaArraste"), c.esperado) << c.banco;
        EXPECT_EQ(linhas("SELECT " + colunas + " FROM CONTASPAGAS"), c.esperado) << c.banco;
        // linhas reads the whole table, so a row left here would show up as a second line in the
        // next case. ContaArraste is emptied at the top of the loop for the same reason.
        contas().exec("DELETE FROM CONTASPAGAS");
    }
}

TEST(ServicoNegociacao, OldTextsTakeTheTwentyPlaceLayoutAndNewOnesStay)
{
    // Both numbers go from two digits to three and the end is filled with N up to twenty places.
    // AB12CD34EFGHIJK has 15 characters, becomes AB012CD034EFGHIJK with 17, and takes NNN. The
    // 17-character text grows to 19 and takes one N. The last two already have three-digit numbers
    // and come back unchanged, even the one of 18 characters, which is not filled up.
    const struct {
        const char *antes, *depois;
    } casos[] = {{"AB12CD34EFGHIJK", "AB012CD034EFGHIJKNNN"},
                 {"AB12CD34EFGHIJKLM", "AB012CD034EFGHIJKLMN"},
                 {"AB012CD034EFGHIJKLMN", "AB012CD034EFGHIJKLMN"},
                 {"AB012CD034EFGHIJKL", "AB012CD034EFGHIJKL"}};
    for (const auto &c : casos)
        EXPECT_EQ(servicoNegociacao20(c.antes), c.depois) << c.antes;
    // Letters where the first number belongs raise an error instead of giving a half-converted
    // text.
    EXPECT_THROW(servicoNegociacao20("ABxyCD34EFGHIJK"), db::Error);
}

// Converted once, only while the services are in use; the count says which.
TEST_F(Bloco6015, TheServiceSettingsAreConvertedOnceAndOnlyWhileInUse)
{
    // Three ways through the step: services not in use, in use with a count that is not a number,
    // and in use with a count of 2. The second converts nothing yet still sets the flag, whereas
    // the first leaves the flag empty.
    const struct {
        const char *emUso, *total;
        const char *s53, *marca;
    } casos[] = {{"N", "2", "AB12CD34EFGHIJK", ""}, {"S", "x", "AB12CD34EFGHIJK", "S"}, {"S", "2", "AB12CD34EFGHIJK", "S"}};
    for (const auto &c : casos) {
        grava("CONTROLE_SERV_NEG", 1, c.emUso);
        grava("CONTROLE_SERV_NEG", 3, c.total);
        // The flag has to be cleared for each case, or the S written by the second would stop the
        // third before it converted anything.
        grava("CONTROLE_INDEX", 15, "");
        for (int n : {51, 52, 53})
            grava("CONTROLE_SERV_NEG", n, "AB12CD34EFGHIJK");
        ASSERT_EQ(roda("cc6015_ConfiguraServicosNegociacao"), 0);
        // Both conditions are needed for a conversion, which leaves just the last case.
        const bool converte = QString(c.emUso) == "S" && QString(c.total) == "2";
        EXPECT_EQ(le("CONTROLE_SERV_NEG", 51), converte ? "AB012CD034EFGHIJKNNN" : "AB12CD34EFGHIJK") << c.emUso << c.total;
        EXPECT_EQ(le("CONTROLE_SERV_NEG", 52), le("CONTROLE_SERV_NEG", 51));
        // With a count of 2 the step converts entries 51 and 52, so 53 keeps its old text in all
        // three cases.
        EXPECT_EQ(le("CONTROLE_SERV_NEG", 53), c.s53);
        EXPECT_EQ(le("CONTROLE_INDEX", 15), c.marca);
    }
    // The last case left the flag at S. An old text put back now must survive the next run, which
    // shows that the flag decides and not the look of the text.
    grava("CONTROLE_SERV_NEG", 51, "AB12CD34EFGHIJK");
    ASSERT_EQ(roda("cc6015_ConfiguraServicosNegociacao"), 0); // done: the flag stops it
    EXPECT_EQ(le("CONTROLE_SERV_NEG", 51), "AB12CD34EFGHIJK");
}

// The view gains the value-difference row and the database's own version;
// a database without the view passes the step by.
TEST_F(Bloco6015, TheDiagnosticsViewReadsTheDatabaseVersionAsANumber)
{
    // A database at 6.0.14 holds the view of 6.0.00.
    EXPECT_EQ(texto("SELECT COUNT(*) FROM VW_DIAGNOSTICOSYS"), "25");
    // Without the view the step must succeed, create nothing and leave entry 13 empty, so the
    // entry does not claim a view that is not there.
    contas().exec("DROP VIEW VW_DIAGNOSTICOSYS");
    grava("CONTROLE_INDEX", 13, "");
    ASSERT_EQ(roda("cc6015_AlteraView_VW_DIAGNOSTICOSYS"), 0);
    EXPECT_FALSE(contas().viewExists("VW_DIAGNOSTICOSYS"));
    EXPECT_EQ(le("CONTROLE_INDEX", 13), "");

    // Brings back the older view, which the step under test needs to find before it will replace
    // it.
    ASSERT_EQ(roda("cc6000_AjustaParcelamento_guias"), 0);
    grava("CONTROLE_INDEX", 13, "1");
    grava("CONTROLE", 22, "6.0.15");
    insere("LEITURA_PROBL", {{"situacao", "8"}, {"DescricaoProblOrderTemp", "Dif. no valo"}});
    ASSERT_EQ(roda("cc6015_AlteraView_VW_DIAGNOSTICOSYS"), 0);
    EXPECT_EQ(le("CONTROLE_INDEX", 13), "3");
    // Two rows more than the 25 of the older view: the value difference and the version.
    EXPECT_EQ(texto("SELECT COUNT(*) FROM VW_DIAGNOSTICOSYS"), "27");
    // The version text 6.0.15 written above comes out as the number 6015, with the dots gone.
    EXPECT_EQ(linhas("SELECT Verificacao, Valor FROM VW_DIAGNOSTICOSYS WHERE Verificacao IN ('LEITURA', 'VERSAO') "
                     "ORDER BY Verificacao NULLS FIRST"),
              "LEITURA|1; VERSAO|6015");
}

// The signed documents' folder follows the court-filing folder once, for
// the modes that file; IndiceReq becomes INT keeping the table's defaults.
TEST_F(Bloco6015, TheSignedFolderIsSetOnceForTheFilingModes)
{
    // The first argument chooses the direction: true writes the value, false reads it, as in the
    // check at the end of the loop.
    auto tj = [](int i, const QString &v) { rq::LeGrava_ControleTelas(true, "EnvioExecTJ", "EnvioExecTJ", i, v); };
    // Mode H with no signed folder gets one derived from the filing folder. Modes N and blank get
    // none, and under S a folder already set is kept.
    const struct {
        const char *modo, *antes, *depois;
    } casos[] = {{"H", "", "C:\\TJ\\Assinadas"}, {"N", "", ""}, {"", "", ""}, {"S", "D:\\X", "D:\\X"}};
    for (const auto &c : casos) {
        // The trailing space is deliberate. The expected C:\TJ\Assinadas holds only if the step
        // trims the folder before adding the subfolder.
        tj(4, "C:\\TJ ");
        tj(10, c.modo);
        tj(11, c.antes);
        ASSERT_EQ(roda("cc6015_AjustaPastasTJSP"), 0);
        EXPECT_EQ(rq::LeGrava_ControleTelas(false, "EnvioExecTJ", "EnvioExecTJ", 11), QString(c.depois)) << c.modo;
    }
}

TEST_F(Bloco6015, IndiceReqBecomesIntKeepingItsKeyAndAnIntOneIsLeftAlone)
{
    // A row is there before the type changes, so the test also shows that the value 7 comes
    // through the change.
    insere("ContaArraste_Guias", {{"Cod_ligacao", 1}, {"IndiceReq", 7}});
    ASSERT_EQ(roda("cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq"), 0);
    EXPECT_EQ(colunaAtual(contas(), "ContaArraste_Guias", "IndiceReq")->coluna.tipo.kind, schema::Kind::Int);
    EXPECT_EQ(texto("SELECT IndiceReq FROM ContaArraste_Guias"), "7");
    // Looks for this table's name alone, since the rest of the block has not run and other
    // differences to 6.0.15 are to be expected.
    EXPECT_EQ(difere("6.0.15").find("ContaArraste_Guias"), std::string::npos);
    roteiro.limpa();
    ASSERT_EQ(roda("cc6015_AlteraCampo_ContaArraste_Guias_IndiceReq"), 0);
    EXPECT_EQ(roteiro.quantas(), 0);
}

// One row per known column of the records, numbered in the table's column
// order; sizes from the columns or the field's own; filled once.
TEST_F(Bloco6015, TheLayoutHoldsOneRowPerKnownColumnNumberedOneToEightyFourAndIsFilledOnce)
{
    // Makes sure the table is really missing, so that the rows counted below can only come from
    // the steps.
    ASSERT_FALSE(contas().tableExists("RECAD_DADOS_LAYOUT"));
    ASSERT_EQ(roda(kRecad6015), 0);
    // 84 rows with 84 distinct order numbers between 1 and 84 leave no room for a gap or a repeat;
    // the last two counts rule out repeated titles and fields.
    EXPECT_EQ(linhas("SELECT COUNT(*), COUNT(DISTINCT OrdemVisualizacao), MIN(OrdemVisualizacao), MAX(OrdemVisualizacao), "
                     "COUNT(DISTINCT TituloCampo), COUNT(DISTINCT Campo) FROM RECAD_DADOS_LAYOUT"),
              "84|84|1|84|84|84");
    const QString campos = "SELECT Campo, TituloCampo, TipoDados, Tamanho, TabelaRelacionada, ValoresCaixaOpcao FROM RECAD_DADOS_LAYOUT "
                           "WHERE Campo = ?";
    // One sample for each kind of row: number, text, decimal and option box, with and without a
    // related table. For option boxes the size is the width of one option, so 00 to 03 gives 2 and
    // N; S gives 1.
    const struct {
        const char *campo, *linha;
    } casos[] = {
        {"end_imo", "end_imo|Código Logradouro|NÚMERO|6|USUARIO|"},
        {"email", "email|Email|TEXTO|256|USUARIO|"},
        {"observacao_estendida", "observacao_estendida|Observação Estendida|TEXTO|500||"},
        {"area_terreno", "area_terreno|Área do Terreno|DECIMAL|8|DADOSADICIONAISUSUARIO|"},
        {"num_moradores", "num_moradores|Número de Moradores|NÚMERO|3|DADOSADICIONAISUSUARIO|"},
        {"tipo_servico", "tipo_servico|Tipo Serviço|CAIXA DE OPÇÕES|2|USUARIO|00; 01; 02; 03"},
        {"possui_fossa", "possui_fossa|Possui Fossa|CAIXA DE OPÇÕES|1|DADOSADICIONAISUSUARIO|0; 1; 2"},
        {"manutencao_caixaSeparadora", "manutencao_caixaSeparadora|Manutenção Caixa Separadora|CAIXA DE OPÇÕES|1|DADOSADICIONAISUSUARIO|N; S"},
        {"tipo_hidrometro", "tipo_hidrometro|Tipo de Hidrômetro - Prefixo|CAIXA DE OPÇÕES|2||"
                            "00; 01; 02; 03; 04; 05; 06; 07; 08; 09; 10; 11; 12; 99"},
        {"gps_latitude", "gps_latitude|GPS - Latitude|TEXTO|19|DADOSADICIONAISUSUARIO16|"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(linhas(campos, {QString(c.campo)}), QString::fromUtf8(c.linha)) << c.campo;
    // Thirteen separators mean fourteen descriptions, one for each of the fourteen values from 00
    // to 99 listed above.
    EXPECT_EQ(texto("SELECT ItensCaixaOpcao FROM RECAD_DADOS_LAYOUT WHERE Campo = 'tipo_hidrometro'").count("; "), 13);
    EXPECT_EQ(difere("6.0.15").find("RECAD_DADOS_LAYOUT"), std::string::npos) << "as a fresh database holds them";

    roteiro.limpa();
    ASSERT_EQ(roda(kRecad6015), 0);
    EXPECT_EQ(texto("SELECT COUNT(*) FROM RECAD_DADOS_LAYOUT"), "84");

    // Rows without the 'end_imo' one: a whole set more, numbered anew.
    contas().exec("DELETE FROM RECAD_DADOS_LAYOUT WHERE Campo = 'end_imo'");
    // The step takes the end_imo row as the sign that the table is filled. With that row gone it
    // adds a full set to the 83 left, which gives 83 + 84 = 167, and the new Indice values start
    // after the old ones.
    ASSERT_EQ(roda("cc6015_AtualizaTabela_Recad_Dados_Layout"), 0);
    EXPECT_EQ(linhas("SELECT COUNT(*), CASE WHEN MIN(Indice) > 84 THEN 1 ELSE 0 END FROM RECAD_DADOS_LAYOUT WHERE Campo = 'end_imo'"), "1|1");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM RECAD_DADOS_LAYOUT"), "167");
}

// Records without some survey columns: fewer rows, still numbered from 1
// without gaps; a column the layout does not know gets none.
TEST_F(Bloco6015, ALayoutOfFewerColumnsIsNumberedWithoutGaps)
{
    // Both columns are known to the layout, so taking them away must cost exactly two rows: 84 - 2
    // = 82. The highest order number has to fall to 82 as well, which shows that numbers are given
    // out per row written and not fixed per field.
    contas().exec("ALTER TABLE RECAD_DADOS DROP COLUMN email");
    contas().exec("ALTER TABLE RECAD_DADOS DROP COLUMN observacao_estendida");
    ASSERT_EQ(roda(kRecad6015), 0);
    EXPECT_EQ(linhas("SELECT COUNT(*), MAX(OrdemVisualizacao), COUNT(DISTINCT OrdemVisualizacao) FROM RECAD_DADOS_LAYOUT"), "82|82|82");
    EXPECT_EQ(texto("SELECT COUNT(*) FROM RECAD_DADOS_LAYOUT WHERE Campo IN ('ligacao_clandestina', 'ciclo', 'tipo_operacao')"), "0");
}

// With re-registration in use, an old additional-data column takes the
// layout's name, with its type and values, and its field row follows; one
// without its old column, or already renamed, is left alone.
TEST_F(Bloco6015, TheAdditionalDataColumnsTakeTheLayoutNamesOnlyWhileReRegistrationIsInUse)
{
    // The rename step is held back so the test can run it on data of its own.
    ASSERT_EQ(roda(kRecad6015.mid(0, 2)), 0);
    // The new names must be free for the old columns to take them. tipo_paviment_passeio is not
    // dropped, which sets up the case where the new name is already in use.
    for (const char *c : {"tipo_situacao_hid", "tipo_paviment_leito"})
        contas().exec(QString("ALTER TABLE DADOSADICIONAISUSUARIO DROP COLUMN ") + c);
    insere("DADOSADICIONAISUSUARIO", {{"cod_ligacao", 5}, {"sit_hidrom", 3}, {"tipo_pav_leito", 12}});
    // The installation's own layout, without the survey fields a fresh one lists.
    contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
    int indice = 0;
    for (const char *c : {"sit_hidrom", "tipo_pav_leito", "tipo_paviment_passeio"})
        insere("DadosAdicionaisUsuarioLayout", {{"Indice", ++indice}, {"Campo", c}});
    const QString camposLayout = "SELECT Campo FROM DadosAdicionaisUsuarioLayout ORDER BY Indice";

    // A blank entry 152 counts as not in use, just like N; in both cases columns and field rows
    // stay as they were.
    for (const char *ligado : {"", "N"}) {
        grava("CONTROLE", 152, ligado);
        roteiro.limpa();
        ASSERT_EQ(roda("cc6015_RenomeiaCampos_DadosAdicionaisUsuario"), 0);
        EXPECT_TRUE(contas().columnExists("DADOSADICIONAISUSUARIO", "sit_hidrom")) << ligado;
        EXPECT_EQ(linhas(camposLayout), "sit_hidrom; tipo_pav_leito; tipo_paviment_passeio");
    }

    grava("CONTROLE", 152, "S");
    // Taken before the rename, because afterwards the old column is gone and there would be
    // nothing to compare type, NOT NULL and default with.
    const auto antes = colunaAtual(contas(), "DADOSADICIONAISUSUARIO", "sit_hidrom")->coluna;
    ASSERT_EQ(roda("cc6015_RenomeiaCampos_DadosAdicionaisUsuario"), 0);
    EXPECT_EQ(linhas("SELECT tipo_situacao_hid, tipo_paviment_leito FROM DADOSADICIONAISUSUARIO"), "3|12");
    const auto depois = colunaAtual(contas(), "DADOSADICIONAISUSUARIO", "tipo_situacao_hid")->coluna;
    EXPECT_TRUE(depois.tipo == antes.tipo && depois.notNull == antes.notNull && depois.padrao == antes.padrao);
    EXPECT_FALSE(contas().columnExists("DADOSADICIONAISUSUARIO", "sit_hidrom"));
    EXPECT_FALSE(contas().columnExists("DADOSADICIONAISUSUARIO", "tipo_pav_leito"));
    // tipo_paviment_passeio was there beside its old name: both stay.
    EXPECT_TRUE(contas().columnExists("DADOSADICIONAISUSUARIO", "tipo_pav_passeio"));
    EXPECT_EQ(linhas(camposLayout), "tipo_situacao_hid; tipo_paviment_leito; tipo_paviment_passeio");
    // No backup table may remain once the rename is done.
    EXPECT_FALSE(contas().tableExists("DADOSADICIONAISUSUARIO_BAK_RECAD_062018"));

    ASSERT_EQ(roda("cc6015_RenomeiaCampos_DadosAdicionaisUsuario"), 0); // again: nothing left to rename
    EXPECT_EQ(linhas("SELECT tipo_situacao_hid, tipo_paviment_leito FROM DADOSADICIONAISUSUARIO"), "3|12");
}

namespace {

// The records and their problems as a database that missed the cycles of
// block 6.0.00 has them.
void semCiclos(db::Connection &c)
{
    // The schema operations below run directly through this context, outside the list of upgrade
    // steps.
    Contexto ctx{c, nullptr, "CONTAS", true};
    const auto &reg = schema::registro();
    const schema::Tabela *dados = reg.busca(schema::Banco::Contas, "RECAD_DADOS");
    const schema::Tabela *probl = reg.busca(schema::Banco::Contas, "RECAD_DADOS_PROBL");
    // The key is reduced to the four columns without ciclo before ciclo itself is dropped, since a
    // column cannot be removed while the primary key uses it.
    defineChave("RECAD_DADOS", {"num_arq", "ano_arq", "tipo_reg", "cod_ligacao"}, dados->chave)->executa(ctx);
    removeColuna("RECAD_DADOS", *dados->coluna("ciclo"))->executa(ctx);
    removeColuna("RECAD_DADOS_PROBL", *probl->coluna("ciclo"), probl->indices)->executa(ctx);
    removeColuna("RECAD_DADOS_PROBL", *probl->coluna("observacao"))->executa(ctx);
}

} // namespace

// The live database's records become cycle 1 and their option boxes text
// of the box's width (the additional data's too, with their field rows); a
// month-closing copy gets the cycles with their defaults and keeps its numbers.
TEST_F(Bloco6015, OptionBoxNumbersBecomePaddedTextOnTheLiveDatabaseOnlyAndOnce)
{
    // On CONTAS a number is padded to its box's width: service 1 becomes 01, 12 stays 12, and
    // possui_fossa, one place wide, stays 1. The NULL tipo_abrigo turns into a blank text. The
    // copy keeps 1, 12 and the NULL, its cycles read 0, and its field row still says a number of
    // size 0.
    const struct {
        const char *banco, *ciclos, *caixas, *adicionais, *campo;
    } casos[] = {{"CONTAS", "1|1|", "01|02|1; 12|03|1", "03|1|", "Texto|2"},
                 {"CONTAS_202401", "0|0|NULL", "1|2|1; 12|3|1", "3|1|NULL", "Número|0"}};
    // The cast lets one query serve both cases, as the column is text after the conversion and
    // still a number in the copy.
    const QString caixas = "SELECT tipo_servico, COALESCE(CAST(tipo_situacao_hid AS VARCHAR(10)), 'NULL'), possui_fossa FROM RECAD_DADOS ORDER BY cod_ligacao";
    for (const auto &c : casos) {
        // The checks read whole tables, so rows from the case before would add lines to the
        // results.
        contas().exec("DELETE FROM RECAD_DADOS");
        contas().exec("DELETE FROM RECAD_DADOS_PROBL");
        contas().exec("DELETE FROM DADOSADICIONAISUSUARIO");
        volta("6.0.14");
        semCiclos(contas());
        // Prepares what comes before the step under test, which is left out here so that it can
        // run on its own under the case's database name.
        ASSERT_EQ(roda(QStringList{"cc6015_AumentaCampos_Complemento", "cc6015_AlteraCampo_Recad_Dados_num_hidrometro"} +
                       kRecad6015.mid(0, 2)),
                  0);
        // The survey's boxes are NOT NULL since 4.0.07; the additional data's NULL box stays below.
        for (const auto &[ligacao, servico, situacao] : {std::tuple{1, 1, 2}, {2, 12, 3}})
            insere("RECAD_DADOS", {{"num_arq", 1}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", ligacao}, {"tipo_servico", servico},
                                   {"tipo_situacao_hid", situacao}, {"possui_fossa", 1}, {"fonte_propria", 0}});
        insere("RECAD_DADOS_PROBL", {{"num_arq", 1}, {"ano_arq", 2023}, {"cod_ligacao", 1}, {"cod_campo", 3}});
        insere("DADOSADICIONAISUSUARIO", {{"cod_ligacao", 1}, {"tipo_morador", 3}, {"possui_fossa", 1}, {"tipo_abrigo", QVariant()}});
        contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
        // A field row still in its numeric form, to show that the layout's type and size follow
        // the column when it is converted.
        insere("DadosAdicionaisUsuarioLayout", {{"Indice", 1}, {"Campo", "tipo_morador"}, {"TipoDados", QString::fromUtf8("Número")},
                                                {"Tamanho", 0}});

        ASSERT_EQ(roda("cc6015_CriaCampos_RECAD_DADOS", 0, c.banco), 0) << c.banco;
        EXPECT_EQ(linhas("SELECT d.ciclo, p.ciclo, COALESCE(p.observacao, 'NULL') FROM RECAD_DADOS d, RECAD_DADOS_PROBL p "
                         "WHERE d.cod_ligacao = 1"),
                  c.ciclos)
            << c.banco;
        EXPECT_EQ(linhas(caixas), c.caixas) << c.banco;
        EXPECT_EQ(linhas("SELECT tipo_morador, possui_fossa, COALESCE(CAST(tipo_abrigo AS VARCHAR(10)), 'NULL') FROM DADOSADICIONAISUSUARIO"),
                  c.adicionais)
            << c.banco;
        EXPECT_EQ(linhas("SELECT TipoDados, Tamanho FROM DadosAdicionaisUsuarioLayout"), QString::fromUtf8(c.campo)) << c.banco;
        const auto tipo = colunaAtual(contas(), "RECAD_DADOS", "tipo_servico")->coluna;
        const bool principal = QString(c.banco) == "CONTAS";
        // The whole condition is compared with principal: on the live database the column must be
        // a NOT NULL text of two places with a blank default, and in a copy that combination must
        // not appear.
        EXPECT_EQ(tipo.tipo == schema::VarChar(2) && tipo.notNull && padraoNormalizado(tipo.padrao) == "''", principal) << c.banco;
        if (principal) {
            // The dot after the name keeps the search to the table's own columns; without it
            // RECAD_DADOS would also match RECAD_DADOS_PROBL.
            for (const char *t : {"RECAD_DADOS", "DADOSADICIONAISUSUARIO"})
                EXPECT_EQ(difere("6.0.15").find(std::string(t) + "."), std::string::npos) << t;
            EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
        }

        // Again: nothing left to change.
        roteiro.limpa();
        // A second run must not pad or convert again, and must raise no box, in the live database
        // and the copy alike.
        ASSERT_EQ(roda("cc6015_CriaCampos_RECAD_DADOS", 0, c.banco), 0);
        EXPECT_EQ(linhas(caixas), c.caixas);
        EXPECT_TRUE(colunaAtual(contas(), "RECAD_DADOS", "tipo_servico")->coluna.tipo == tipo.tipo);
        EXPECT_EQ(roteiro.quantas(), 0);
    }
}

// A number wider than its box stops the step: nothing is cut.
TEST_F(Bloco6015, ANumberWiderThanItsBoxStopsTheConversion)
{
    ASSERT_EQ(roda(kRecad6015.mid(0, 2)), 0);
    // 123 needs three places and the service box has two, so cutting it to fit would silently
    // change the record.
    insere("RECAD_DADOS", {{"num_arq", 1}, {"ano_arq", 2023}, {"tipo_reg", 1}, {"cod_ligacao", 1}, {"tipo_servico", 123}, {"fonte_propria", 0}});
    // The step reports 2 and raises one box. The value and the numeric column type checked below
    // show that the refusal leaves the column unconverted.
    EXPECT_EQ(roda("cc6015_CriaCampos_RECAD_DADOS"), 2);
    EXPECT_EQ(roteiro.quantas(), 1);
    EXPECT_EQ(texto("SELECT tipo_servico FROM RECAD_DADOS"), "123");
    EXPECT_NE(colunaAtual(contas(), "RECAD_DADOS", "tipo_servico")->coluna.tipo.kind, schema::Kind::VarChar);
}
