// Leaving the program: every open window is asked first, in order, and a
// window in the middle of a run keeps the program, its windows and its
// connections; otherwise each window unloads itself (its work tables
// dropped) before the connections close.

#include "consult/frmrequerimentoconsulta.h"
#include "inicio_support.h"
#include "orders/issue/frmos_impressao.h"

#include <QPointer>
#include <QRadioButton>

using namespace rq;
using consulta::FrmRequerimentoConsulta;

namespace {

class Saida : public rqtest::EstacaoTeste {
protected:
    // Whether `tabela` is in suite database `banco`, seen from a connection of its own.
    bool existe(const QString &banco, const QString &tabela)
    {
        db::Connection c(parametros, banco, {});
        c.open();
        return c.tableExists(tabela);
    }
    db::Params parametros;
};

TEST_F(Saida, LeavingDuringAPrintRunKeepsEverythingAndAfterItUnloadsEveryWindow)
{
    ASSERT_TRUE(w->Carrega()) << roteiro.textos().join("\n").toStdString();
    w->show();
    parametros = estado().parametrosBanco;
    QPointer<FrmRequerimentoConsulta> consulta = FrmRequerimentoConsulta::Abre();
    ASSERT_TRUE(consulta);
    const QString doCC = consulta->tabelaTempContas(), doReq = consulta->tabelaTempConsulta();
    ASSERT_TRUE(doCC.startsWith("TEMPORARIOCC_") && doReq.startsWith("TEMPORARIOREQ_"));
    QPointer<FrmOS_Impressao> impressao = FrmOS_Impressao::Abre();
    ASSERT_TRUE(impressao);

    // The main window is closed while the run waits on its first question.
    bool fechou = true, conexoes = false;
    roteiro.aoMostrar([&](const caixa::Registro &c) {
        if (c.texto.contains("Deseja prosseguir")) {
            fechou = w->close();
            conexoes = estado().Conexao_Requerimento && estado().Conexao_Contas;
        }
    });
    roteiro.responde(caixa::No);
    impressao->OptImpressao->setChecked(true);
    impressao->cmdImprimir_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fechou);
    EXPECT_TRUE(conexoes);
    // Nothing was closed: the window opened before the print window too.
    EXPECT_TRUE(consulta);
    EXPECT_TRUE(impressao);
    ASSERT_TRUE(estado().Conexao_Requerimento && estado().Conexao_Contas);
    EXPECT_TRUE(existe("CONTAS", doCC));
    EXPECT_TRUE(existe("REQUERIM", doReq));

    // The run over: each window unloads, then the connections close.
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(consulta);
    EXPECT_FALSE(impressao);
    EXPECT_EQ(estado().Conexao_Requerimento, nullptr);
    EXPECT_EQ(estado().Conexao_Contas, nullptr);
    EXPECT_FALSE(existe("CONTAS", doCC));
    EXPECT_FALSE(existe("REQUERIM", doReq));
}

} // namespace
