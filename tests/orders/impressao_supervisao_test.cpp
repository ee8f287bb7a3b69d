/*
 * Checks the supervisor's order printing against seeded database rows, looking both at the
 * finished report and at the rows left in the work table. The fixture creates that table and one
 * request with one order, and each test then sets the request type, adds any rows of its own and
 * calls Imprime_OSSupervisao. The table name kept by the fixture links the two sides: it goes into
 * the print request and into the queries that read the result back. A counter shared with the
 * request's callback records how often the printing asked for confirmation.
 */
#include "common/regras_test.h"

#include "common/trabalho.h"
#include "orders/supervision/impressao_supervisao.h"
#include "harness/textos.h"

using namespace rq;
using namespace rqtest;

// The form of order 3/2024 of request 10/202403 (connection 77), printed
// from the supervisor screen's work table.
class ImpressaoSupervisao : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        tabela = Trata_TabelaTemp(false, true, "SUPERVISAOOS");
        insere(req(), "Requerimento", {{"Num_requerimento", 10}, {"Data_ref_requerimento", "202403"},
                                       {"dv_requerimento", 1}, {"tipo_requerimento", 40}, {"situacao", 3},
                                       {"cod_ligacao", 77}, {"data_requerimento", dia(1, 3, 2024)}});
        // The observation starts as IMPRIMIR so that the form test can see printing blank it; with
        // an empty start that check would prove nothing.
        insere(req(), "OS", {{"num_os", 3}, {"ano_os", 2024}, {"dv_os", 5}, {"Tipo", 0}, {"Situacao", "0"},
                             {"num_requerimento", 10}, {"data_ref_requerimento", "202403"}, {"natureza", "CONSERTO"},
                             {"observacao", "IMPRIMIR"}, {"data_os_emissao", dia(2, 3, 2024)}});
        usuario(77, {{"dv_ligacao", 4}});
        // The installation's own layout, without the survey fields a fresh one lists.
        contas().exec("DELETE FROM DadosAdicionaisUsuarioLayout");
        // Just one field is listed, which is why the form test expects a single additional line
        // where the order type prints them.
        insere(contas(), "DADOSADICIONAISUSUARIOLAYOUT",
               {{"Campo", "data_ref_requerimento"}, {"TipoDados", "Texto"}, {"Indice", 1}});
        insere(contas(), "DADOSADICIONAISUSUARIO",
               {{"cod_ligacao", 77}, {"num_requerimento", 10}, {"data_ref_requerimento", "202403"}});
    }
    // Deletes before inserting, so a loop can call it again with another tipo_os and still leave
    // one row. Any extra column, such as corte_relig, has to be set after this call or it is lost.
    void tipo(const char *tipoOS)
    {
        req().exec("DELETE FROM TIPO_REQUERIMENTO");
        insere(req(), "TIPO_REQUERIMENTO", {{"Cod_requerimento", 40}, {"descricao", "CONSERTO"}, {"tipo", 2},
                                            {"emite_os", "S"}, {"tipo_os", tipoOS}, {"situacao", "A"}});
    }
    // The first callback counts the question and answers No, so a print that asks is refused. It
    // captures the fixture, so the request must not outlive the test.
    supervisao::ImpressaoSupervisao pedido(const char *forma)
    {
        return {tabela, forma, "1", [this] { ++perguntas; return false; }, [] { return true; }};
    }
    QString tabela;
    int perguntas = 0;
};

TEST_F(ImpressaoSupervisao, TheFormFollowsTheSizeAndStubAndCarriesTheAdditionalLines)
{
    struct Caso {
        const char *forma, *tipoOS, *modelo;
        int adicionais;
    };
    // The form letter picks the base model, and an order type of 23 or 1323 adds the _2 ending.
    // Only 1323 also expects an additional line.
    const Caso casos[] = {{"N", "00", "\\osfolhapequena.rpt", 0},
                          {"S", "00", "\\osfolhagrande.rpt", 0},
                          {"3", "00", "\\osfolhagrande_3.rpt", 0},
                          {"N", "23", "\\osfolhapequena_2.rpt", 0},
                          {"S", "1323", "\\osfolhagrande_2.rpt", 1}};
    for (const Caso &c : casos) {
        tipo(c.tipoOS);
        rpt::Relatorio r;
        ASSERT_TRUE(supervisao::Imprime_OSSupervisao(r, pedido(c.forma), true, 3, 2024, 10, "202403")) << c.forma << c.tipoOS;
        EXPECT_TRUE(r.ReportFileName().endsWith(c.modelo)) << r.ReportFileName().toStdString();
        const QString texto = r.ultimoDocumento().texto();
        EXPECT_TRUE(texto.contains("000003")) << c.modelo << texto.toStdString();
        // The order row, its plot row, then its additional lines, in one running index.
        QStringList linhas;
        // The plot row carries another valor15, so the filter drops it, though it still uses up an
        // index.
        for (const db::Row &x : req().query("SELECT indice, valor15, campo04 FROM " + tabela +
                                            " WHERE valor15 IN (1, 2) ORDER BY indice"))
            linhas << x.text("indice") + ":" + x.text("valor15") + ":" + x.text("campo04").trimmed();
        QStringList esperadas{"0000000001:1:REIMPRESSAO"};
        // Index 1 is the order and 2 the plot, so the first additional line (i = 0) is expected as
        // 0000000003:2:REIMPRESSAO.
        for (int i = 0; i < c.adicionais; ++i)
            esperadas << QString("%1:2:REIMPRESSAO").arg(i + 3, 10, 10, QChar(u'0'));
        EXPECT_EQ(linhas, esperadas) << c.modelo;
    }
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 3").toString().trimmed(), "");
    // Situation 0 prints without a question, in all five cases.
    EXPECT_EQ(perguntas, 0);
}

TEST_F(ImpressaoSupervisao, ARefusedOrderAsksAndALongInspectionTextIsCut)
{
    tipo("00");
    // An earlier refused inspection with a long note.
    insere(req(), "OS", {{"num_os", 2}, {"ano_os", 2024}, {"dv_os", 1}, {"Tipo", 0}, {"Situacao", "4"},
                         {"num_requerimento", 10}, {"data_ref_requerimento", "202403"},
                         {"natureza", "VISTORIA 01/01: CONSERTO"}, {"observacao", QString(200, 'A')},
                         {"data_os_termino", dia(2, 3, 2024)}});
    rpt::Relatorio r;
    ASSERT_TRUE(supervisao::Imprime_OSSupervisao(r, pedido("N"), true, 3, 2024, 10, "202403"));
    const QString campo10 = req().scalar("SELECT campo10 FROM " + tabela + " WHERE valor15 = 1").toString();
    // The 200-letter note alone exceeds the limit. The 150 characters include the three dots,
    // leaving 147 of text.
    EXPECT_EQ(campo10.size(), 150);
    EXPECT_TRUE(campo10.endsWith("...")) << campo10.toStdString();
    // The refused order itself: asked, and No prints nothing.
    req().exec("UPDATE OS SET situacao = '4' WHERE num_os = 3");
    EXPECT_FALSE(supervisao::Imprime_OSSupervisao(r, pedido("N"), true, 3, 2024, 10, "202403"));
    // One question in total shows that the first print did not ask, even though order 2 was
    // already refused: what counts is the situation of the order being printed.
    EXPECT_EQ(perguntas, 1);
}

TEST_F(ImpressaoSupervisao, AReconnectionPutsTheLastCutBeforeTheRefusedInspections)
{
    tipo("00");
    req().exec("UPDATE TIPO_REQUERIMENTO SET corte_relig = 'R'");
    contas().exec("UPDATE usuario SET situacao = 'D' WHERE cod_ligacao = 77");
    insere(contas(), "tipo_corte", {{"cod_tipocorte", 2}, {"descricao", "CAVALETE"}});
    // This cut has request number 0, so it shares only the connection, 77, with the order being
    // printed.
    insere(req(), "OS", {{"num_os", 1}, {"ano_os", 2024}, {"num_requerimento", 0}, {"situacao", "3"},
                         {"tipo_corte", 2}, {"cod_ligacao", 77}, {"data_os_executado", dia(1, 2, 2024)}});
    insere(req(), "OS", {{"num_os", 2}, {"ano_os", 2024}, {"dv_os", 1}, {"Tipo", 0}, {"Situacao", "4"},
                         {"num_requerimento", 10}, {"data_ref_requerimento", "202403"},
                         {"natureza", "VISTORIA 01/01: CONSERTO"}, {"observacao", "SEM ACESSO"},
                         {"data_os_termino", dia(2, 3, 2024)}});
    rpt::Relatorio r;
    ASSERT_TRUE(supervisao::Imprime_OSSupervisao(r, pedido("N"), true, 3, 2024, 10, "202403"));
    const QString campo10 = req().scalar("SELECT campo10 FROM " + tabela + " WHERE valor15 = 1").toString();
    // Checks the start only, which fixes the order of the two parts and the separator between
    // them.
    EXPECT_TRUE(campo10.startsWith("TIPO DE CORTE: CAVALETE. VISTORIA 01/01")) << campo10.toStdString();
}
