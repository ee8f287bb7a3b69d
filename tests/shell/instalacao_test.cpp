#include "common/avisos.h"
#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/convenio.h"
#include "common/regras_test.h"
#include "shell/controle.h"

#include <QDate>

using namespace rq;
using namespace rqtest;

namespace {
QString mesAtual() { return QDate::currentDate().toString("yyyyMM"); }
} // namespace

// The parameter row as a first start leaves it: no month closed yet.
class ParNovo : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        ASSERT_TRUE(TabControle_Verifica());
        ASSERT_EQ(contas().scalar("SELECT Data_ult_fech_Requerimento FROM Controle").toString().trimmed(), "");
    }
};

TEST_F(ParNovo, CancellingARequestWithOpenInstalmentsReversesThemInTheOpenMonth)
{
    const QString ref = mesAtual();
    insere(req(), "Requerimento", {{"Num_requerimento", 15}, {"Data_ref_requerimento", ref}, {"Situacao", 1}, {"Cod_ligacao", 77}});
    insere(req(), "Espelho_conta", {{"Num_requerimento", 15}, {"Data_ref_requerimento", ref}, {"Tipo", 5}, {"Indice", 1},
                                    {"valor", "30.00"}, {"situacao", "0"}});
    insere(req(), "Faturamento", {{"num_requerimento", 15}, {"data_ref_requerimento", ref}, {"Tipo", 5}, {"Indice", 1},
                                  {"cod_servico", 10}, {"valor", "30.00"}, {"situacao", "0"}});
    caixa::Roteiro r;
    r.responde(caixa::Yes);
    Cancela_Requerimento(15, ref, false, "motivo", true);
    EXPECT_EQ(req().scalar("SELECT Situacao FROM Requerimento").toInt(), 7);
    EXPECT_EQ(req().scalar("SELECT data_proc FROM estorno").toString(), ref);
    EXPECT_FALSE(r.textos().join("\n").contains(QString::fromUtf8("Tipo de dado inválido")));
}

TEST_F(ParNovo, ActiveDebtInscriptionsAreAllInTheLiveDatabases)
{
    insere(req(), "espelho_conta", {{"num_requerimento", 16}, {"data_ref_requerimento", "202401"}, {"tipo", 5},
                                    {"indice", 1}, {"valor", "30.00"}, {"situacao", "Z"}});
    inscricao(1, "020", "202402");
    inscricao(2, "020", "202405");
    caixa::Roteiro r;
    EXPECT_TRUE(Verifica_InscricaoDividaAtiva(1, false, 16, "202401"));
    EXPECT_FALSE(Verifica_InscricaoDividaAtiva(1, false, 17, "202401"));
    EXPECT_EQ(r.quantas(), 0) << r.textos().join("\n").toStdString();
}

TEST_F(ParNovo, ANewChargeIsBilledInTheOpenMonth)
{
    usuario(1, {{"Quadrante_zona", "A"}});
    caixa::Roteiro r;
    EXPECT_EQ(Busca_MesReferencia("A", 1, false), mesAtual());
    insere(contas(), "faturamento", {{"cod_ligacao", 9}, {"data_ref", mesAtual()}, {"cod_servico", 1}, {"quadrante_zona", "A"}});
    EXPECT_EQ(Busca_MesReferencia("A", 1, false), QDate::currentDate().addMonths(1).toString("yyyyMM"));
    // Without the parameter row at all, the same.
    contas().exec("DELETE FROM Controle");
    EXPECT_EQ(Busca_MesReferencia("B", 1, false), mesAtual());
}
