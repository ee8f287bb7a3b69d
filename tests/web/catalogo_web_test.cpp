// The web portal's catalogue file: the window's generation, the rows a
// type and the active connection types give, the audit row, and the old
// file kept when a generation fails.

#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "harness/textos.h"
#include "web/catalogue/catalogo_web.h"
#include "web/catalogue/frmsuportegerabdreqnet.h"
#include "web/catalogue/preco_tipo.h"

#include <QFileInfo>
#include <QPushButton>

using namespace rq;
using namespace rqtest;

// The window writes its file into one temporary folder, and the tests read a copy of it from
// another. Both folders belong to the fixture and are deleted with it.
class CatalogoWeb : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // The path of the catalogue is built from this folder, so it must be set before the window
        // or ArquivoCatalogoWeb is used.
        estado().DirExe_Requerimento = pasta.path();
    }
    // The rows of the catalogue file: "type|connection type|description|Tipo|group|subgroup|obs|price".
    QStringList linhas()
    {
        db::Params p;
        p.backend = db::Backend::SQLite;
        p.sqliteDir = copia.path();
        // QFile::copy does not overwrite, so the copy left by an earlier call in the same test has
        // to be removed first.
        QFile::remove(p.sqliteFile("LIDO"));
        EXPECT_TRUE(QFile::copy(web::ArquivoCatalogoWeb(), p.sqliteFile("LIDO")));
        db::Connection c(p, "LIDO", {});
        c.open();
        QStringList l;
        // The order is fixed by type and connection type, so the rows can be compared as a list
        // whatever order they were written in.
        for (const db::Row &r : c.query("SELECT * FROM REQ_DISPONIVEL ORDER BY cod_requerimento, cod_TipoLigacao"))
            l << QStringList{r.text("cod_requerimento"), r.text("cod_TipoLigacao"), r.text("DescricaoReq"),
                             r.text("Tipo"), r.text("Grupo"), r.text("SubGrupo"), r.text("ObsReq"),
                             db::Dinheiro::deVariant(r.value("Valor_Req")).texto(2)}
                     .join("|");
        return l;
    }
    int auditorias() { return contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 322").toInt(); }
    // The click runs the whole generation before it returns, so the boxes can be read at once.
    // They add up in r, which is why a test that generates twice empties it in between.
    QStringList gera(caixa::Roteiro &r)
    {
        web::FrmSuporteGeraBDreqNet f;
        f.show();
        EXPECT_EQ(f.CmdGerarBD->text(), "&Gerar BD");
        EXPECT_EQ(f.CmdFinalizar->text(), "Sai&r");
        f.CmdGerarBD->click();
        return r.textos();
    }
    // With no extras this inserts a type that is offered on the web. Extras replace a default or
    // are added to the row.
    void tipo(qint32 cod, int t, const Campos &mais = {})
    {
        Campos c{{"Cod_requerimento", cod}, {"tipo", t}, {"Descricao", "TIPO " + QString::number(cod)},
                 {"situacao", "A"}, {"DisponivelInternet", "S"}, {"Link_Grupo", 2}, {"Link_Subgrupo", 3},
                 {"Link_ObsReq", "LEVAR DOCUMENTO"}};
        // Names are matched exactly, including case. {"situacao", "I"} replaces the default "A",
        // while Link_DescrReq has no default and is added by the second loop; a default spelt in
        // another case would go in as a second field.
        for (const auto &m : mais)
            for (auto &b : c)
                if (b.first == m.first)
                    b.second = m.second;
        for (const auto &m : mais)
            if (std::none_of(c.begin(), c.end(), [&](const auto &b) { return b.first == m.first; }))
                c.push_back(m);
        insere(req(), "Tipo_Requerimento", c);
    }
    QTemporaryDir pasta, copia;
};

TEST_F(CatalogoWeb, WithNothingOfferedTheFileHasAnEmptyTableAndNoAuditIsWritten)
{
    // Each of the two types misses one condition only: the first is active but not offered on the
    // web, the second is offered but inactive.
    tipo(1, 2, {{"DisponivelInternet", "N"}});
    tipo(2, 2, {{"situacao", "I"}});
    caixa::Roteiro r;
    EXPECT_EQ(gera(r), QStringList{u8("Nenhum registro configurado para internet...!")});
    EXPECT_TRUE(QFileInfo::exists(web::ArquivoCatalogoWeb()));
    // Reading the copy would fail if the table were absent, so this also shows that the file was
    // given its table.
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_EQ(auditorias(), 0);
}

TEST_F(CatalogoWeb, ConnectionTypesGiveOneRowEachAndOtherTypesOneWithTheirLinkDescription)
{
    // Connection type 4 is inactive, so type 10 gets three rows and not four.
    for (int i = 1; i <= 4; ++i)
        insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", i}, {"descricao", u8("LIGAÇÃO ") + QString::number(i)},
                                       {"situacao", i == 4 ? "I" : "A"}});
    insere(req(), "Servico", {{"cod_servico", 1}, {"tipo", "S"}, {"converte_hora", "S"}, {"vl_fixo", "60.00"}});
    insere(req(), "Servico", {{"cod_servico", 2}, {"tipo", "M"}, {"vl_fixo", "10.00"}});
    // Connection type 2 costs one hour thirty (90.00), type 3 two materials.
    insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 10}, {"cod_tipo_ligacao", 2}, {"cod_servico_e_outros", 1}, {"qtde", "1.30"}});
    insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 10}, {"cod_tipo_ligacao", 3}, {"cod_servico_e_outros", 2}, {"qtde", "2"}});
    insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 20}, {"cod_tipo_ligacao", 0}, {"cod_servico_e_outros", 2}, {"qtde", "1"}});
    tipo(10, 1);
    // A link description of blanks counts as none, so this row falls back to the type's own
    // description, TIPO 20. Type 30 has a real one, which replaces TIPO 30.
    tipo(20, 2, {{"Link_DescrReq", "  "}});
    tipo(30, 0, {{"Link_DescrReq", "MUDAR O NOME"}});
    caixa::Roteiro r;
    EXPECT_EQ(gera(r), QStringList{u8("Arquivo gerado com sucesso.")});
    // A row without budget lines is still written, at 0.00: this holds for type 10 with connection
    // type 1 and for type 30.
    const QStringList esperado{
        u8("10|1|LIGAÇÃO 1|1|2|3|LEVAR DOCUMENTO|0.00"),  u8("10|2|LIGAÇÃO 2|1|2|3|LEVAR DOCUMENTO|90.00"),
        u8("10|3|LIGAÇÃO 3|1|2|3|LEVAR DOCUMENTO|20.00"), u8("20|0|TIPO 20|2|2|3|LEVAR DOCUMENTO|10.00"),
        u8("30|0|MUDAR O NOME|0|2|3|LEVAR DOCUMENTO|0.00"),
    };
    EXPECT_EQ(linhas(), esperado);
    EXPECT_EQ(auditorias(), 1);
    // Twice: the same rows.
    r.limpa();
    gera(r);
    EXPECT_EQ(linhas(), esperado);
    EXPECT_EQ(auditorias(), 2);
}

TEST_F(CatalogoWeb, AFailedGenerationKeepsThePreviousFile)
{
    tipo(20, 2);
    tipo(30, 2);
    caixa::Roteiro r;
    gera(r);
    const QStringList antes = linhas();
    ASSERT_EQ(antes.size(), 2);
    // The prices can no longer be read: the generation fails half-way.
    tipo(40, 2);
    // Type 40 would have been a third row. With the budget table gone its price cannot be read, so
    // the file must keep its two earlier rows.
    req().exec("DROP TABLE Pre_Orcamento");
    r.limpa();
    ASSERT_EQ(gera(r).size(), 1);
    EXPECT_TRUE(r.ultima().texto.startsWith("Erro: ")) << r.ultima().texto.toStdString();
    EXPECT_EQ(r.ultima().titulo, "Controle de Bloqueio");
    EXPECT_EQ(r.ultima().estilo, 16);
    EXPECT_EQ(linhas(), antes);
    // The one audit row is from the first, successful generation; the failed one adds none.
    EXPECT_EQ(auditorias(), 1);
    // Nothing left behind beside the file.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"ReqNet.db"});
}

TEST_F(CatalogoWeb, BothVariantsPriceByOneRuleAndTheRemoteOneTakesEveryConnectionType)
{
    insere(req(), "Servico", {{"cod_servico", 1}, {"tipo", "S"}, {"converte_hora", "S"}, {"vl_fixo", "60.00"}});
    insere(req(), "Servico", {{"cod_servico", 2}, {"tipo", "S"}, {"vl_fixo", "300.00"}});
    // The percentage is taken once on the services' sum and is not multiplied by the quantity.
    // With quantity 2 in case 3, the fixed part gives 20.00 and the 10 % of 300.00 gives 30.00,
    // not 60.00.
    insere(req(), "Servico", {{"cod_servico", 3}, {"tipo", "T"}, {"vl_fixo", "10.00"}, {"perc_agua", "10"}});
    insere(req(), "Servico", {{"cod_servico", 4}, {"tipo", "M"}, {"vl_fixo", "200.00"}});
    insere(req(), "Servico", {{"cod_servico", 5}, {"tipo", "T"}, {"vl_fixo", "0"}, {"perc_esgo", "5"}});
    insere(req(), "Servico", {{"cod_servico", 6}, {"tipo", "S"}, {"vl_fixo", "0"}});
    insere(req(), "Servico", {{"cod_servico", 7}, {"tipo", "T"}, {"vl_fixo", "0"}, {"perc_agua", "10"}});
    insere(req(), "Servico", {{"cod_servico", 8}, {"tipo", "T"}, {"vl_fixo", "0"}, {"perc_agua", "10"}});
    // Rounding comes before the multiplication: 10.1250 becomes 10.13, and two make 20.26. Rounded
    // after it, the total would be 20.25.
    insere(req(), "Servico", {{"cod_servico", 9}, {"tipo", "M"}, {"vl_fixo", "10.1250"}});
    struct Caso {
        qint32 tipo, ligacao;
        QVector<std::pair<int, const char *>> linhas; // service, quantity
        const char *catalogo, *remoto;
    };
    const Caso casos[] = {
        {1, 0, {}, "0.00", "0.00"},
        // One hour thirty at 60.00 in both variants.
        {2, 0, {{1, "1.30"}}, "90.00", "90.00"},
        // 300.00 + 10.00 × 2 + 10 % of 300.00
        {3, 0, {{2, "1"}, {3, "2"}}, "350.00", "350.00"},
        // 5 % of the materials only
        {4, 0, {{2, "1"}, {4, "1"}, {5, "1"}}, "510.00", "510.00"},
        {5, 0, {{6, "3"}}, "0.00", "0.00"},
        // Two fees of 10 % each: 20 % of the services.
        {7, 0, {{2, "1"}, {7, "1"}, {8, "1"}}, "360.00", "360.00"},
        // A unit price of four decimals is taken to two, half away from zero: 10.13 × 2.
        {8, 0, {{9, "2"}}, "20.26", "20.26"},
        // Lines of two connection types: the remote price takes both.
        {6, 1, {{2, "1"}}, "300.00", "500.00"},
    };
    // The lines of all the cases are stored before a price is asked for, so each calculation must
    // pick out those of its own request type.
    for (const Caso &c : casos)
        for (const auto &[servico, qtde] : c.linhas)
            insere(req(), "Pre_Orcamento", {{"cod_Requerimento", c.tipo}, {"cod_tipo_ligacao", c.ligacao},
                                            {"cod_servico_e_outros", servico}, {"qtde", qtde}});
    // A case holds one connection type, so the second line of type 6 is added by hand: 300.00
    // under connection type 1 and 200.00 under 2.
    insere(req(), "Pre_Orcamento", {{"cod_Requerimento", 6}, {"cod_tipo_ligacao", 2}, {"cod_servico_e_outros", 4}, {"qtde", "1"}});
    for (const Caso &c : casos) {
        EXPECT_EQ(web::Atualiza_Orcamento(req(), c.tipo, c.ligacao).total().texto(2), c.catalogo) << c.tipo;
        // The remote price is not given a connection type, so it adds up both lines of type 6 to
        // 500.00, where the call above stops at 300.00.
        EXPECT_EQ(web::CalculaValorReqRemoto(req(), c.tipo).texto(2), c.remoto) << c.tipo;
    }
}
