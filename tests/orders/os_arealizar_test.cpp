/*
 * Checks the list of work orders still to be carried out, first through the query function and
 * then through the window that shows it. The fixture stores one street and three request types,
 * and ordemOSR adds a request with its order, so a test varies little more than the states, the
 * issue date and the street. linhasOSR flattens the result to text, which lets one comparison
 * cover filter, sort order and formatting. The window test follows a picked row to the action that
 * receives its request number.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "orders/supervision/frmos_arealizar.h"
#include "orders/supervision/os_arealizar.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>

using namespace rq;
using namespace rqtest;

// Work orders of requests in several states and kinds.
class OSaRealizar : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "localidade", {{"cod_localidade", 1}, {"Nome_Localidade", "SEDE"}, {"cod_municipio", 10}});
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro", {{"cod_logradouro", 8}, {"nome_logradouro", "FLORES"}, {"Tipo", "RUA"},
                                        {"cod_bairro", 1}, {"situacao", "A"}});
        // Pairs of type code and kind. The filter of OSaRealizar goes by kind, so {3} finds the
        // order of type 90 and {2} those of type 70.
        const std::pair<int, int> tipos[] = {{70, 2}, {10, 1}, {90, 3}};
        for (const auto &[cod, tipo] : tipos)
            insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", cod}, {"tipo", tipo}, {"situacao", "A"},
                                                {"Descricao", QString("TIPO %1 ").arg(cod)}});
    }
    void ordemOSR(qint32 num, int tipoReq, int situacaoReq, const char *situacaoOS, const QDate &emissao,
                  qint64 rua = 8)
    {
        // Request and order share one number, so a printed line leads back to its call: num 7
        // becomes 000007.012024-3. The blanks around MARIA and after FUNDOS must be gone from the
        // result.
        insere(req(), "Requerimento", {{"num_requerimento", num}, {"data_ref_requerimento", "202401"},
                                       {"dv_requerimento", 3}, {"tipo_requerimento", tipoReq},
                                       {"situacao", situacaoReq}, {"cod_ligacao", 0}, {"end_servico", rua},
                                       {"end_num_servico", 12}, {"end_compl_servico", "FUNDOS "},
                                       {"nome_requerente", " MARIA "}});
        insere(req(), "OS", {{"num_os", num}, {"ano_os", 2024}, {"Tipo", 0}, {"Situacao", situacaoOS},
                             {"num_requerimento", num}, {"data_ref_requerimento", "202401"},
                             {"data_os_emissao", emissao.startOfDay()}, {"natureza", "TROCA DE CAVALETE"}});
    }
    QStringList linhasOSR(const QList<int> &tipos)
    {
        QStringList l;
        for (const supervisao::LinhaOSaRealizar &x : supervisao::OSaRealizar(req(), tipos, {}).linhas)
            l << QStringList{x.emissao.toString("dd/MM/yyyy"), x.requerimento, x.endereco, x.numero, x.requerente,
                             x.situacao}
                     .join('|');
        return l;
    }
};

TEST_F(OSaRealizar, OnlyRequestsInExecutionAreListedNewestFirstWithTheirState)
{
    ordemOSR(1, 70, 3, "0", QDate(2024, 1, 10));
    ordemOSR(2, 70, 4, "0", QDate(2024, 1, 11)); // carried out
    ordemOSR(3, 70, 5, "0", QDate(2024, 1, 12));
    // Request states 91 and 95 are listed like 3, while 4 and 5 are left out. This is the line
    // that must read Indeferido.
    ordemOSR(4, 70, 91, "4", QDate(2024, 1, 13));
    ordemOSR(5, 90, 95, "0", QDate(2024, 1, 14));
    ordemOSR(6, 10, 3, "1", QDate(2024, 1, 15)); // order already closed
    ordemOSR(7, 70, 3, "0", QDate(2024, 1, 16), 0);
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 0}, {"Num_Requerimento", 7}, {"Data_ref_requerimento", "202401"}, {"Tipo_reg", 1},
            {"Tipo", "AV"}, {"Logradouro", "BRASIL"}, {"Numero", 15}, {"complemento", "AP 2"}, {"Bairro", "CENTRO"},
            {"Municipio", "SEDE"}, {"UF", "SP"}, {"Cep", ""}});
    // Order 5, of kind 3, shows the natureza of its order where the others show the description of
    // their type.
    EXPECT_EQ(linhasOSR({0, 1, 2, 3}),
              QStringList({"16/01/2024|TIPO 70|AV BRASIL, 15 AP 2 - CENTRO - SEDE - SP - CEP:-|000007.012024-3|MARIA|-",
                           "14/01/2024|TROCA DE CAVALETE|RUA FLORES, 12 FUNDOS|000005.012024-3|MARIA|-",
                           "13/01/2024|TIPO 70|RUA FLORES, 12 FUNDOS|000004.012024-3|MARIA|Indeferido",
                           "10/01/2024|TIPO 70|RUA FLORES, 12 FUNDOS|000001.012024-3|MARIA|-"}));
    EXPECT_EQ(linhasOSR({3}).size(), 1);
    // A street that is not registered: said once, the other lines listed.
    ordemOSR(8, 70, 3, "0", QDate(2024, 1, 17), 99);
    // Orders 1, 4 and 7 remain; order 8 is reported in ruasAusentes instead of appearing among the
    // lines.
    const auto l = supervisao::OSaRealizar(req(), {2}, {});
    EXPECT_EQ(l.linhas.size(), 3);
    EXPECT_EQ(l.ruasAusentes, QStringList({u8("Erro ao localizar logradouro (00099 - req. 000008-012024)...!")}));
}

TEST_F(OSaRealizar, ThePickedLineShowsItsRequestInTheConsultationAndCloses)
{
    ordemOSR(1, 70, 3, "0", QDate(2024, 1, 10));
    QMdiArea area;
    area.show();
    defineAreaMdi(&area);
    QStringList consultas;
    registraAcaoValor("FrmRequerimentoConsulta", [&](const QString &n) { consultas << n; });
    caixa::Roteiro r;
    QPointer<supervisao::FrmOS_aRealizar> j = supervisao::FrmOS_aRealizar::Abre();
    ASSERT_EQ(j->linhas(), 1);
    for (QCheckBox *c : {j->ChkPedidoLigacao, j->ChkReqDiversos, j->ChkAltCadastral, j->ChkOSaRevelia})
        c->setChecked(false);
    // With no kind chosen the search is refused, and the line found when the window opened is
    // cleared too.
    j->CmdOsArealizar->click();
    EXPECT_EQ(r.ultima().texto, u8("Tipo de requerimento não informado...! Verifique."));
    EXPECT_EQ(j->linhas(), 0);
    j->ChkReqDiversos->setChecked(true);
    j->CmdOsArealizar->click();
    ASSERT_EQ(j->Grade->rowCount(), 1);
    j->escolhe(0);
    // No event loop runs here, so the pending deletion of the window is delivered by hand; until
    // then the QPointer would not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(consultas, QStringList({"000001.012024-3"}));
    EXPECT_TRUE(j.isNull());
    area.closeAllSubWindows();
    defineAreaMdi(nullptr);
    // The registered action refers to the local consultas, so it has to be dropped before that
    // list goes out of scope.
    limpaAcoes();
}
