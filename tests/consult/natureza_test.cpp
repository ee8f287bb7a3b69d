#include "common/regras_test.h"
#include "consult/natureza.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class NaturezaTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "AGUA"}});
        insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "ESGOTO"}});
    }
    void pedidoN(qint32 num, std::initializer_list<int> tipos)
    {
        for (int t : tipos)
            insere(req(), "Pedido_Ligacao_Tipo",
                   {{"num_requerimento", num}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", t}});
    }
    void ordemN(qint32 num, int numOS, const char *situacao, const QString &natureza)
    {
        insere(req(), "OS", {{"num_os", numOS}, {"ano_os", 2024}, {"num_requerimento", num},
                             {"data_ref_requerimento", "202403"}, {"situacao", situacao}, {"natureza", natureza}});
    }
    QString natureza(qint32 num, int situacao, const char *emite, const char *divide = "N")
    {
        const db::Row q({"num_requerimento", "data_ref_requerimento", "Situacao"}, {num, "202403", situacao});
        const db::Row t({"emite_vistoria"}, {emite});
        return Busca_Natureza(req(), q, t, divide);
    }
};

TEST_F(NaturezaTeste, TheNextOrdersNatureFollowsStateAndInspections)
{
    pedidoN(1, {1, 2});
    pedidoN(2, {1, 9});
    pedidoN(3, {1});
    ordemN(3, 30, "4", "VISTORIA 01/02: AGUA");
    pedidoN(4, {1});
    ordemN(4, 40, "3", "VISTORIA 01/02: AGUA");
    pedidoN(5, {1, 2});
    ordemN(5, 50, "0", "vistoria 01/02: agua"); // an open inspection of the first type, any case
    pedidoN(6, {1});
    ordemN(6, 60, "1", "VISTORIA 01/02: AGUA");
    const struct {
        qint32 num;
        int situacao;
        const char *emite, *divide, *esperado;
    } casos[] = {
        {7, 3, "02", "N", ""},                              // not a connection request
        {2, 3, "00", "N", ""},                              // a type missing from the register
        {1, 90, "00", "N", "ORÇAMENTO: ESGOTO"},
        {1, 97, "02", "N", "VISTORIA 01/02: AGUA"},
        {3, 96, "02", "N", "VISTORIA 02/02: AGUA"},
        {4, 96, "02", "N", "AGUA"},                         // the latest is no rejected inspection
        {1, 3, "00", "N", "ESGOTO"},
        {1, 3, "02", "N", "VISTORIA 01/02: AGUA"},
        {5, 95, "02", "S", "VISTORIA 01/02: ESGOTO"},       // the first type is passed over
        {5, 95, "02", "N", "VISTORIA 01/02: AGUA"},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(natureza(c.num, c.situacao, c.emite, c.divide), QString::fromUtf8(c.esperado))
            << c.num << " " << c.situacao << " " << c.divide;
    }
    // State 95 with the first inspection issued and pending: the bare type.
    EXPECT_EQ(natureza(6, 95, "02"), "AGUA");
}

// Each request's own rows are one connection type and no order; the same
// number in the month before and the next number of the month hold the
// other type and the orders, stored first: only a condition that leaves
// the month or the number out finds them.
TEST_F(NaturezaTeste, TheTypesAndOrdersReadAreTheRequestsOwnNotItsTwins)
{
    const struct {
        qint32 num;
        int situacao;
        const char *emite;
        Campos gemea; // the twins' order, when they have one
        const char *esperado;
    } casos[] = {
        {10, 3, "00", {}, "AGUA"},                                                   // the types
        {12, 96, "02", {{"situacao", "4"}, {"natureza", "VISTORIA 01/02: AGUA"}}, "AGUA"}, // the latest order
        {14, 95, "02", {{"situacao", "1"}, {"natureza", "VISTORIA 01/02: AGUA"}}, "VISTORIA 01/02: AGUA"}, // a count
    };
    int numOS = 100;
    for (const auto &c : casos) {
        const Campos tipo{{"num_requerimento", c.num}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", 2}};
        const std::initializer_list<Campos> gemeas{{{"data_ref_requerimento", "202402"}}, {{"num_requerimento", c.num + 1}}};
        gemeasAntes(req(), "Pedido_Ligacao_Tipo", tipo, gemeas);
        if (!c.gemea.empty())
            for (const Campos &g : gemeas) {
                Campos os{{"num_os", ++numOS}, {"ano_os", 2024}, {"num_requerimento", c.num},
                          {"data_ref_requerimento", "202403"}};
                substituiCampos(os, c.gemea);
                substituiCampos(os, g);
                insere(req(), "OS", os);
            }
        pedidoN(c.num, {1});
    }
    for (const auto &c : casos)
        EXPECT_EQ(natureza(c.num, c.situacao, c.emite), QString::fromUtf8(c.esperado)) << c.num;
}
