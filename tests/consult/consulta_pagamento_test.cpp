#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "consult/consulta_pagamento.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/registra.h"
#include "harness/gemeas.h"
#include "harness/textos.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTabWidget>

using namespace rq;
using namespace rq::consulta;
using namespace rqtest;

class PagamentoTeste : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        Registra();
        insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 1}, {"tipo", 2}, {"Descricao", "X"},
                                            {"TempoExecucao", "D001"}, {"emite_Conta", "N"}});
        insere(req(), "Servico", {{"cod_servico", 1}, {"nome_servico", "MAO DE OBRA"}, {"tipo", "S"}, {"converte_hora", "S"}});
        insere(req(), "Servico", {{"cod_servico", 2}, {"nome_servico", "TUBO"}, {"tipo", "M"}, {"converte_hora", "N"}});
        // A fresh pair holds the declared places: this one's own text replaces them.
        contas().exec("DELETE FROM Local_ArrecadPagto");
        insere(contas(), "Local_ArrecadPagto", {{"CodLocal_arrecadPagto", 3}, {"DescLocal_arrecadPagto", "CAIXA"}});
    }
    void TearDown() override
    {
        if (QWidget *j = janelaAberta("FrmRequerimentoConsulta"))
            j->close();
        RegrasTeste::TearDown();
    }
    void reqP(qint32 num, int cobranca, int parcelas, const char *desconto = "0", const char *ref = "202403")
    {
        insere(req(), "Requerimento", {{"num_requerimento", num}, {"data_ref_requerimento", ref},
                                       {"tipo_requerimento", 1}, {"Situacao", 1}, {"dv_requerimento", 1},
                                       {"Tipo_Cobranca", cobranca}, {"parcelas", parcelas}, {"desconto", desconto}});
    }
    void orc(qint32 num, int servico, const char *qtde, const char *valor, const char *parcelado,
             const char *ref = "202403")
    {
        insere(req(), "Orcamento", {{"num_requerimento", num}, {"data_ref_requerimento", ref},
                                    {"cod_servico_e_outros", servico}, {"origem", 1}, {"num_os", 0}, {"ano_os", 0},
                                    {"qtde", qtde}, {"valor", valor}, {"valor_parcelado", parcelado}});
    }
    void guia(qint32 num, int indice, const char *valor, const char *situacao, const char *ref = "202403")
    {
        insere(req(), "Espelho_conta",
               {{"Num_requerimento", num}, {"Data_ref_requerimento", ref}, {"Tipo", 5}, {"Indice", indice},
                {"dv_guia", 4}, {"valor", valor}, {"situacao", situacao},
                {"Dt_venc", QDateTime(QDate(2024, 4, 10), QTime(0, 0))},
                {"Dt_pagto", QDateTime(QDate(2024, 4, 9), QTime(0, 0))}, {"Cod_banco", 1}, {"Cod_agencia", 23},
                {"CodLocal_arrecadPagto", 3}});
    }
    PagamentoConsulta le(qint32 num)
    {
        const db::Row q =
            req().query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = '202403'",
                        {num})
                .front();
        const db::Row t = req().query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = 1").front();
        return LePagamento(req(), contas(), q, t);
    }
    static QString caixas(const PagamentoConsulta &p)
    {
        QStringList out;
        for (const char *n : {"TxtTipo_cobranca", "TxtValor", "TxtValor_a_pagar", "Txtdesconto", "TxtParcelas"})
            out << p.caixas.value(n, "<kept>");
        return out.join(" | ");
    }
};

// The payment boxes by charging kind, instalments, discount and slips.
TEST_F(PagamentoTeste, ThePaymentBoxesFollowTheirRules)
{
    reqP(1, 1, 1); // no budget lines
    reqP(2, 1, 3);
    orc(2, 2, "3", "90", "90");
    guia(2, 1, "30", "0");
    reqP(3, 1, 3);
    orc(3, 2, "3", "90", "90");
    for (int i : {1, 2, 3})
        guia(3, i, "30", "0");
    reqP(4, 0, 1, "10");
    orc(4, 1, "1.5", "200", "0");
    reqP(5, 1, 0);
    orc(5, 2, "1", "100", "100");
    guia(5, 1, "60", "B");
    reqP(9, 1, 3); // instalments and no slip of any value
    orc(9, 2, "3", "90", "90");
    guia(9, 1, "0", "0");
    const struct {
        qint32 num;
        const char *esperado;
        const char *titulo;
    } casos[] = {
        {1, "- | - | - | - | -", ""},
        {2, "COBRANÇA PARCELADA - PARCELA NA CONTA ÁGUA | 90,00 | 90,00 | - | 03", ""},
        {3, "COBRANÇA PARCELADA - PARCELA VIA BOLETO | 90,00 | 90,00 | - | 03", ""},
        {4, "SEM COBRANÇA | 180,00 | 180,00 | 10,00 | 01", ""},
        {5, "COBRANÇA IMEDIATA | 100,00 | 40,00 | - | -", "VALOR CANCELADO: 40,00"},
        {9, "COBRANÇA PARCELADA - PARCELA VIA BOLETO | 90,00 | 90,00 | - | 03", ""},
    };
    // Again with each budget line and slip doubled in the month before,
    // stored first: the same boxes.
    for (bool gemeas : {false, true}) {
        SCOPED_TRACE(gemeas ? "with twins of the month before" : "alone");
        if (gemeas)
            for (const char *t : {"Orcamento", "Espelho_conta"})
                gemeasPrimeiro(req(), t, "data_ref_requerimento = '202403'", {}, {{"data_ref_requerimento", "202402"}});
        for (const auto &c : casos) {
            const PagamentoConsulta p = le(c.num);
            EXPECT_EQ(caixas(p), QString::fromUtf8(c.esperado)) << c.num;
            EXPECT_EQ(p.tituloFrame, c.titulo) << c.num;
        }
    }
    EXPECT_EQ(le(4).servicos, QStringList{"S - " + QString("MAO DE OBRA").leftJustified(30) + QString(7, ' ') + "01:50" +
                                          QString("200,00").rightJustified(12)});
}

// Slip rows: paid, active debt and open; their keys go with them.
TEST_F(PagamentoTeste, SlipRowsShowPaymentDebtAndPlace)
{
    reqP(6, 1, 2);
    orc(6, 2, "1", "90", "90");
    guia(6, 1, "30", "B");
    guia(6, 2, "30", "Z");
    guia(6, 3, "30", "0");
    insere(req(), "faturamento", {{"num_requerimento", 6}, {"data_ref_requerimento", "202403"}, {"cod_servico", 2},
                                  {"Tipo", 5}, {"Indice", 1}, {"complemento", "PARC 1"}});
    const PagamentoConsulta p = le(6);
    ASSERT_EQ(p.guias.size(), 3);
    auto linha = [&](int i) { return QStringList(p.guias[i].celulas.begin(), p.guias[i].celulas.end()).join("|"); };
    EXPECT_EQ(linha(0), "50100006.032024-4|30,00|10/04/2024|09/04/2024|001-0023|PARC 1|CAIXA");
    EXPECT_EQ(linha(1), "50200006.032024-4|30,00|10/04/2024|-----------|DIVIDA ATIVA||CAIXA");
    EXPECT_EQ(linha(2), "50300006.032024-4|30,00|10/04/2024||||CAIXA");
    EXPECT_EQ(p.guias[2].indice, 3);
    EXPECT_EQ(p.caixas.value("TxtValor_a_pagar"), "60,00");
}

// A payment place that cannot be read: Retry reads it again, Cancel leaves
// that slip's place empty and the lookup goes on.
TEST_F(PagamentoTeste, AnUnreadablePaymentPlaceLeavesOnlyThatPlaceEmpty)
{
    reqP(10, 1, 2);
    orc(10, 2, "1", "60", "60");
    guia(10, 1, "30", "B");
    guia(10, 2, "30", "0");
    contas().exec("DROP TABLE Local_ArrecadPagto");
    caixa::Roteiro r;
    r.responde(caixa::Retry).responde(caixa::Cancel).responde(caixa::Cancel);
    const PagamentoConsulta p = le(10);
    EXPECT_EQ(r.quantas(), 3);
    ASSERT_EQ(p.guias.size(), 2);
    EXPECT_EQ(p.guias[0].celulas[6], "");
    EXPECT_EQ(p.guias[0].celulas[4], "001-0023");
    EXPECT_EQ(p.guias[1].celulas[6], "");
    EXPECT_EQ(p.caixas.value("TxtValor_a_pagar"), "30,00");
}

// Through the window: the payment tab, the slips grid growing past its
// rows and the cancelled amount in dark red; the next lookup restores it.
TEST_F(PagamentoTeste, TheWindowShowsThePaymentTab)
{
    reqP(7, 1, 0);
    orc(7, 2, "1", "400", "400");
    for (int i = 1; i <= 8; ++i)
        guia(7, i, "10", "B");
    reqP(8, 1, 1);
    insere(req(), "OS_Adicional05", {{"num_Requerimento", 8}, {"data_ref_Requerimento", "202403"},
                                     {"Num_guia", "123452024034"}, {"vr_agua", "10"}, {"vr_esgoto", "5"}});
    caixa::Roteiro r;
    FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::Consulta("000007.032024-1");
    EXPECT_EQ(j->Grade02->rowCount(), 12);
    EXPECT_EQ(j->Grade02->item(7, 1)->text(), "10,00");
    EXPECT_EQ(j->Grade02->item(8, 0)->text(), "");
    EXPECT_EQ(j->Grade02->item(7, 0)->data(Qt::UserRole).toList().value(1).toInt(), 8);
    EXPECT_EQ(j->Frame_1->title(), "VALOR CANCELADO: 320,00");
    EXPECT_FALSE(j->tabela->isTabVisible(6));
    FrmRequerimentoConsulta::Consulta("000008.032024-1");
    EXPECT_EQ(j->Frame_1->title(), " Dados do pagamento ");
    EXPECT_EQ(j->Grade02->item(0, 0)->text(), "");
    EXPECT_TRUE(j->tabela->isTabVisible(6));
    EXPECT_EQ(j->LstRevisaoConta->item(0)->text(), "12345.202403-4   -> " + QString("15,00").rightJustified(13));
    EXPECT_EQ(j->caixa("txtTotal")->text(), "15,00");
    EXPECT_EQ(r.quantas(), 0);
}

// The paid sum at the total's boundary, with and without instalments: a
// request without instalments paid a cent short shows the cent cancelled;
// paid exactly or a cent over, nothing is cancelled. The amount due is the
// total less the paid sum (a cent over shows that cent below zero).
TEST_F(PagamentoTeste, ThePaidSumAtTheTotalsBoundary)
{
    const struct {
        const char *nome;
        int parcelas;
        QStringList pagas; // paid slips, in instalment order
        const char *aPagar, *titulo;
    } casos[] = {
        {"no instalments, paid exactly", 0, {"100.00"}, "0,00", ""},
        {"no instalments, a cent short", 0, {"99.99"}, "0,01", "VALOR CANCELADO: 0,01"},
        {"no instalments, a cent over", 0, {"100.01"}, "-0,01", ""},
        {"no instalments, nothing paid", 0, {}, "100,00", "VALOR CANCELADO: 100,00"},
        {"two instalments, paid exactly", 2, {"50.00", "50.00"}, "0,00", ""},
        {"two instalments, a cent short", 2, {"50.00", "49.99"}, "0,01", ""},
        {"two instalments, a cent over", 2, {"50.00", "50.01"}, "-0,01", ""},
    };
    qint32 num = 20;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ++num;
        reqP(num, 1, c.parcelas);
        orc(num, 2, "1", "100", "100");
        int indice = 0;
        for (const QString &v : c.pagas)
            guia(num, ++indice, v.toLatin1().constData(), "B");
        const PagamentoConsulta p = le(num);
        EXPECT_EQ(p.caixas.value("TxtValor"), "100,00");
        EXPECT_EQ(p.caixas.value("TxtValor_a_pagar"), c.aPagar);
        EXPECT_EQ(p.tituloFrame, c.titulo);
    }
}

// The request's number in another month, its budget and paid slips stored
// first; billing lines of the first slip's number in another month and of
// another kind, and of the request's second instalment only: none counts
// for the request or names its first slip (a read by an index finds rows
// in key order, so the first slip's line is the one missing).
TEST_F(PagamentoTeste, TheSameNumberInAnotherMonthAndTheSlipsOtherInstalmentAreLeftOut)
{
    reqP(30, 1, 0, "0", "202402");
    orc(30, 2, "1", "500", "500", "202402");
    guia(30, 1, "500", "B", "202402");
    const Campos linha{{"num_requerimento", 30}, {"data_ref_requerimento", "202403"}, {"cod_servico", 2},
                       {"Tipo", 5}, {"Indice", 2}, {"complemento", "PARC 2"}};
    gemeasAntes(req(), "faturamento", linha,
                {{{"Indice", 1}, {"data_ref_requerimento", "202402"}, {"complemento", "OUTRO MES"}},
                 {{"Indice", 1}, {"Tipo", 4}, {"complemento", "OUTRO TIPO"}}});
    insere(req(), "faturamento", linha);
    reqP(30, 1, 0);
    orc(30, 2, "1", "100", "100");
    guia(30, 1, "60", "B");
    guia(30, 2, "40", "0");
    const PagamentoConsulta p = le(30);
    EXPECT_EQ(caixas(p), QString::fromUtf8("COBRANÇA IMEDIATA | 100,00 | 40,00 | - | -"));
    EXPECT_EQ(p.tituloFrame, "VALOR CANCELADO: 40,00");
    ASSERT_EQ(p.guias.size(), 2);
    EXPECT_EQ(p.guias[0].celulas[5], "");
    EXPECT_EQ(p.guias[1].celulas[5], "PARC 2");
    EXPECT_EQ(p.servicos.size(), 1);
}
