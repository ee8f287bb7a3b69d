// Supervision and refusal at the closing commit: an order of a supervised
// type goes under supervision once, waits while its supervision is open,
// and a refused order refuses its request only when it is the only one.

#include "baixa_commit_teste.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLineEdit>

using namespace rq;
using namespace rqtest;

class SupervisaoBaixa : public CommitBaixa {
public:
    void porRequerimento()
    {
        janela->OptPorReq_Click();
        janela->MskNum_OS->setText("1000320245");
        janela->MskNum_OS_LostFocus();
        ASSERT_EQ(janela->vNumOS, "00001220243");
    }
    QString supervisaoOS()
    {
        return req().scalar("SELECT supervisao FROM OS WHERE num_os = 12 AND ano_os = 2024").toString().trimmed();
    }
};

TEST_F(SupervisaoBaixa, AnOrderLookedUpByItsRequestGoesUnderSupervisionOnceAndWaitsForIt)
{
    basico({{"supervisionar", "S"}, {"cod_supervisor_os", 5}}, {{"Situacao", 95}},
           {{"supervisao", "N"}, {"natureza", "VISTORIA"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    porRequerimento();
    campos(true);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    const db::Rows s = req().query("SELECT num_os, ano_os, cod_supervisor, situacao FROM OS_SUPERVISAO");
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(s.front().integer("num_os"), 12); // the loaded order, not the request number in the box
    EXPECT_EQ(s.front().integer("ano_os"), 2024);
    EXPECT_EQ(s.front().text("cod_supervisor").trimmed(), "5");
    EXPECT_EQ(supervisaoOS(), "S");
    EXPECT_EQ(situacaoOS(), "3");
    EXPECT_EQ(situacaoReq(), 96);
    EXPECT_EQ(req().scalar("SELECT ArqGeradoContasConsumo FROM Requerimento").toString().trimmed(), "N");

    // Closed again while the supervision is open: refused, nothing written.
    req().exec("UPDATE OS SET situacao = '0'");
    preenche(12, true);
    const int equipes = conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE");
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.startsWith(u8("O.S EM PROCESSO DE SUPERVISÃO!")));
    EXPECT_EQ(situacaoOS(), "0");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_EQUIPE"), equipes);
    EXPECT_EQ(req().transactionDepth(), 0);

    // Once the supervision is concluded the order closes as any other.
    req().exec("UPDATE OS_SUPERVISAO SET situacao = 2");
    preenche(12, false);
    roteiro.limpa();
    janela->cmdAtualizar_Click();
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(situacaoOS(), "4");
    EXPECT_EQ(supervisaoOS(), "N");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_SUPERVISAO"), 1);
}

TEST_F(SupervisaoBaixa, ATypeWithoutASupervisorIsNeverSupervised)
{
    basico({{"supervisionar", "S"}, {"cod_supervisor_os", 0}}, {}, {{"supervisao", "N"}});
    cadastros();
    caixa::Roteiro roteiro;
    abre();
    preenche(12, true);
    janela->cmdAtualizar_Click();
    EXPECT_EQ(situacaoOS(), "3");
    EXPECT_EQ(conta(req(), "SELECT COUNT(*) FROM OS_SUPERVISAO"), 0);
}

// A refused order refuses its request only when it is the request's only one.
TEST_F(SupervisaoBaixa, ARefusedOrderRefusesItsRequestOnlyWhenItIsTheOnlyOne)
{
    for (int ordens : {1, 2}) {
        SCOPED_TRACE(ordens);
        recomeca();
        basico({{"IndefereReq_AoIndeferirOS", "S"}}, {{"deferimento", "S"}});
        if (ordens == 2)
            os(13, 100);
        cadastros();
        caixa::Roteiro roteiro;
        abre();
        preenche(12, false);
        janela->cmdAtualizar_Click();
        EXPECT_EQ(situacaoOS(), "4");
        EXPECT_EQ(req().scalar("SELECT deferimento FROM Requerimento").toString().trimmed(), ordens == 1 ? "N" : "S");
    }
}
