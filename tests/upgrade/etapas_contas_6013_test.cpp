/*
 * Runs the 6.0.13 conversion steps by name on a bills database that the fixture first takes back
 * to 6.0.12, then checks the schema, the rows and the SQL function they leave. A test usually
 * plants rows, calls roda and expects its flag, where 0 is success. difere compares the database
 * with a named version, and an empty answer means no difference. roteiro gathers the messages
 * raised on the way, so a good run leaves it at zero.
 */
#include "blocos_contas_apoio.h"

using namespace upgrade;

namespace {

const QStringList kPrimeira6013{"cc6013_AlteraCampos_Hidrometro", "cc6013_CriaTabela_GET_WEBAPI_SERQUIA",
                            "cc6013_CriaCampo_ANEXO_Social", "cc6013_CriaFuncao_Func_anexoSocial",
                            "cc6013_CriaCampo_ESPELHO_CONTA_msg_prev_corte", "cc6013_CriaCampos_temporario_conta",
                            "cc6013_CriaCampos_GET_WEBAPI_SERQUIA"};
// Drops the first two names, so the repeat pass runs five of the seven steps. The cut goes by
// position, so a name put at the head of the list above shifts it.
const QStringList kRepete6013 = kPrimeira6013.mid(2);

class Bloco6013 : public rqtest::BlocoContas {
protected:
    void SetUp() override
    {
        BlocoContas::SetUp();
        volta("6.0.12");
    }
    // extra is glued straight after the last column, so it must be empty or begin with a comma, as
    // in ", reg INT".
    void tabelaAntiga(const QString &extra = {})
    {
        contas().exec("DROP TABLE IF EXISTS GET_WEBAPI_SERQUIA");
        contas().exec("CREATE TABLE GET_WEBAPI_SERQUIA (CodBusca INT NOT NULL, linha TEXT NOT NULL, D INT NOT NULL, "
                      "Lote INT NOT NULL, situacao INT NOT NULL" + extra + ")");
    }
    int linhasWebApi() { return contas().scalar("SELECT COUNT(*) FROM GET_WEBAPI_SERQUIA").toInt(); }
};

} // namespace

TEST_F(Bloco6013, TheBlockTakesTheFoldBeforeItToItsOwnFoldAndTheRepeatPassChangesNothing)
{
    EXPECT_EQ(difere("6.0.12"), "");
    // Social is left out of the insert, so the 1 read for A|1 and the 0 for the others come from
    // the steps.
    for (const auto &[categ, sub] : {std::pair{"A", 1}, {"A", 2}, {"B", 1}})
        contas().exec("INSERT INTO ANEXO (categ, sub_categ, Tipo) VALUES (?, ?, 'N')", {QString(categ), sub});
    ASSERT_EQ(roda(kPrimeira6013), 0);
    EXPECT_EQ(difere("6.0.13"), "");
    EXPECT_EQ(linhas("SELECT categ, sub_categ, Social FROM ANEXO ORDER BY categ NULLS FIRST, sub_categ NULLS FIRST"), "A|1|1; A|2|0; B|1|0");
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();

    // B|1 is set by hand to a value the first pass did not give it; a repeat pass that filled
    // Social again would put it back to 0.
    contas().exec("UPDATE ANEXO SET Social = '1' WHERE categ = 'B'");
    ASSERT_EQ(roda(kRepete6013), 0);
    EXPECT_EQ(difere("6.0.13"), "");
    EXPECT_EQ(linhas("SELECT categ, sub_categ, Social FROM ANEXO ORDER BY categ NULLS FIRST, sub_categ NULLS FIRST"), "A|1|1; A|2|0; B|1|1");
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(Bloco6013, TheSocialFunctionAnswersTheAnnexFlagOrZero)
{
    contas().exec("INSERT INTO ANEXO (categ, sub_categ, Tipo) VALUES ('A', 1, 'N'), ('A', 2, 'N')");
    ASSERT_EQ(roda(kPrimeira6013), 0);
    contas().exec("UPDATE ANEXO SET Social = NULL WHERE sub_categ = 2");
    // In order: a flagged row, the same annex under a Tipo that has no row, a row whose Social is
    // NULL, and an annex that does not exist. The last three must all answer 0.
    const struct {
        const char *categ;
        int sub;
        const char *tipo;
        int esperado;
    } casos[] = {{"A", 1, "N", 1}, {"A", 1, "C", 0}, {"A", 2, "N", 0}, {"Z", 9, "N", 0}};
    for (const auto &c : casos)
        EXPECT_EQ(contas().scalar("SELECT Func_anexoSocial(?, ?, ?)", {QString(c.categ), c.sub, QString(c.tipo)}).toInt(), c.esperado)
            << c.categ << c.sub << c.tipo;
}

TEST_F(Bloco6013, MeterNumbersTakeFifteenPlacesAndTheCustomerIndexStays)
{
    ASSERT_EQ(roda("cc6013_AlteraCampos_Hidrometro"), 0);
    contas().exec("INSERT INTO TipoHidrometro (Tipo, Marca, DigitosVirada, Diametro, Vazao) VALUES ('A', 'AB', 5, '', '')");
    // The number has exactly fifteen characters, letters among the digits.
    contas().exec("UPDATE USUARIO SET hidrometro = 'A12B34567890123' WHERE cod_ligacao = (SELECT MIN(cod_ligacao) FROM USUARIO)");
    EXPECT_TRUE(contas().indexExists("USUARIO", "USUARIO_Idx_Index02"));
    EXPECT_EQ(texto("SELECT Marca FROM TipoHidrometro WHERE Tipo = 'A'"), "AB");
}

// The running number empties an older table; a table that has it keeps its
// lines; one with the number but lines and no work-order columns fails at its box.
TEST_F(Bloco6013, TheWebApiLinesAreDroppedOnlyWithoutTheRunningNumber)
{
    const struct {
        const char *colunas;
        int flag, linhas;
    } casos[] = {{"", 0, 0}, {", reg INT, numOS VARCHAR(10), anoOS VARCHAR(6)", 0, 1}, {", reg INT", 2, 1}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.colunas);
        tabelaAntiga(c.colunas);
        contas().exec("INSERT INTO GET_WEBAPI_SERQUIA (CodBusca, linha, D, Lote, situacao) VALUES (1, 'x', 10, 1, 0)");
        // Messages of the case before must go, since the count below expects exactly one for a
        // failed step and none otherwise.
        roteiro.limpa();
        EXPECT_EQ(roda("cc6013_CriaCampos_GET_WEBAPI_SERQUIA"), c.flag);
        EXPECT_EQ(roteiro.quantas(), c.flag ? 1 : 0);
        EXPECT_EQ(linhasWebApi(), c.linhas);
        if (c.flag == 0)
            EXPECT_TRUE(contas().columnExists("GET_WEBAPI_SERQUIA", "anoOS"));
    }
}
