/*
 * Checks the comparison of a live database with a model built from the registry. One test expects
 * no difference on a fresh pair; the other alters its own model, adds a table to the database and
 * expects a line for each departure.
 */
#include "upgrade/comparador.h"
#include "harness/fixture.h"

using namespace upgrade;

namespace {

class Comparador : public rqtest::BancoTeste {};

} // namespace

// A pair made fresh from the registry is what the registry says, on both databases.
TEST_F(Comparador, AFreshPairEqualsTheRegistryModel)
{
    // Joined and compared with an empty text, so a failure prints the differences themselves.
    EXPECT_EQ(diferencas(contas(), Modelo::doRegistro(schema::Banco::Contas)).join("\n").toStdString(), "");
    EXPECT_EQ(diferencas(req(), Modelo::doRegistro(schema::Banco::Requerim)).join("\n").toStdString(), "");
}

// Each kind of departure is named once, model first; what the model lacks is a warning only.
TEST_F(Comparador, NamesADroppedNarrowedOrMissingObjectAndWarnsOfExtras)
{
    Modelo m = Modelo::doRegistro(schema::Banco::Contas);
    schema::Tabela *menus = m.tabela("menus");
    menus->colunas.push_back({"Extra", schema::Int(), false, {}});
    menus->indices.push_back({"Idx_nome", {"NomeMenu"}});
    m.tabela("DADOSADICIONAISUSUARIO")->colunas[2].tipo = schema::VarChar(99);
    m.visoes.push_back({schema::Banco::Contas, "VW_FALTANTE", "SELECT 1"});
    // The key is that of the stored version row, so the difference expected is in its value, not a
    // missing row.
    m.sementes.push_back({"ControleTelas", {{"Sistema", QString("SysKVTContas")}, {"tela", QString("CONTROLE")}, {"Indice", 22}},
                          {{"valor", QString("9.9.99")}}});
    contas().exec("CREATE TABLE SOBRA_T (x INTEGER)");

    const QString col = m.tabela("DADOSADICIONAISUSUARIO")->colunas[2].nome;
    // The registry still holds the type the database was made with; m now says VARCHAR(99).
    const QString tipoBanco = schema::tipoSql(schema::registro().busca(schema::Banco::Contas, "DADOSADICIONAISUSUARIO")->colunas[2].tipo,
                                              contas().backend());
    // An index is reported with its table's name in front.
    const QString pre = "menus_Idx_nome";
    QStringList achadas = diferencas(contas(), m);
    achadas.sort();
    QStringList esperadas({"menus.Extra: coluna ausente", QString::fromUtf8("índice ") + pre + QString::fromUtf8(": índice ausente em menus"),
                           "DADOSADICIONAISUSUARIO." + col + ": tipo VARCHAR(99), no banco " + tipoBanco,
                           QString::fromUtf8("visão VW_FALTANTE: visão ausente"),
                           "ControleTelas (Sistema=SysKVTContas, tela=CONTROLE, Indice=22): valor = 9.9.99, no banco " +
                               schema::kVersaoAtual});
    // Both lists are sorted, so the order of the findings is not tested. The exact match also
    // shows that SOBRA_T stays out of diferencas(); compara() below must give it as a warning.
    esperadas.sort();
    EXPECT_EQ(achadas.join("\n").toStdString(), esperadas.join("\n").toStdString());
    bool aviso = false;
    for (const Diferenca &d : compara(contas(), m))
        aviso = aviso || (d.aviso && mesmoNome(d.objeto, "SOBRA_T"));
    EXPECT_TRUE(aviso);
}
