/*
 * Runs the list-transfer action from key list to closed window against a seeded database. The
 * fixture inserts three requests and replaces the shared writer set with a stub; the test then
 * names two of the requests and polls the database until both change state. The shared set is put
 * back after each test.
 */
#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras_test.h"
#include "harness/espera.h"
#include "transfer/lista_chaves.h"
#include "transfer/transferencia.h"

#include <QApplication>

using namespace rq;
using namespace rq::transf;
using namespace rqtest;

namespace {

const QString kRefLista = "202403";

class ListaChaves : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "Controle", {{"cod_controle", 1}, {"Data_ult_fech", "202402"}, {"nivel_integ_sist", "1"}});
        insere(req(), "Tipo_Requerimento",
               {{"Cod_requerimento", 13}, {"tipo", 2}, {"emite_Conta", "N"}, {"emite_os", "N"},
                {"Informa_Contas_e_Consumo", "A"}, {"cod_servicoCC", 0}});
        // The rows differ only in their number, so only the key list can explain why request 2
        // stays behind.
        for (qint32 num : {1, 2, 3})
            insere(req(), "Requerimento",
                   {{"num_requerimento", num}, {"data_ref_requerimento", kRefLista}, {"tipo_requerimento", 13},
                    {"Situacao", 4}, {"Cod_ligacao", 77}, {"ArqGeradoContasConsumo", "N"}, {"dv_requerimento", 7},
                    {"observacaoReq", ""}, {"Tipo_Cobranca", 0}});
        // Saved before the assignment below overwrites it, since TearDown restores from this copy.
        antes_ = escritoresTransf();
        Escritores e;
        e.Atualiza_CC_OS = [](MotorTransf &) { return true; };
        escritoresTransf() = e;
    }
    void TearDown() override
    {
        escritoresTransf() = antes_;
        limpaAcoes();
        RegrasTeste::TearDown();
    }
    QString situacao(qint32 num)
    {
        return req().scalar("SELECT Situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toString();
    }
    Escritores antes_;
};

} // namespace

// The batch update hands its paid requests over as twelve-character keys;
// the engine's window transfers exactly those and closes by itself.
TEST_F(ListaChaves, TheListedRequestsAreTransferredAndNoOther)
{
    caixa::Roteiro r;
    RegistraListaChaves();
    // Each key is a six-digit number plus the reference: request 1 gives "000001202403". The "x"
    // is no such key, and request 3 must still be reached after it.
    ASSERT_TRUE(executaAcaoValores("TransfereListaRequerimentos", {"000001" + kRefLista, "x", "000003" + kRefLista}));
    EXPECT_TRUE(esperaAte([&] { return situacao(1) == "5" && situacao(3) == "5"; }))
        << r.textos().join("\n").toStdString();
    // A window that is hidden or already destroyed both count as closed.
    EXPECT_TRUE(esperaAte([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "FrmDadosParaContaseConsumoTransf" && w->isVisible())
                return false;
        return true;
    }));
    // Read after the window has gone, so a late transfer of request 2 would show.
    EXPECT_EQ(situacao(2), "4");
}
