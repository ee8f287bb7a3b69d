// A request and one order of it held together for a closing's save: both
// rows are held before the save writes, so another workstation moving
// either waits and then finds it moved; and each row answers for itself.
#include "common/estados.h"
#include "common/regras_test.h"
#include "harness/duas_estacoes.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"
#include "platform/db/reserva.h"

using namespace rq;
using namespace rqtest;

namespace {

const estados::ChaveReq kReq{1, "202403"};
const estados::ChaveOS kOS{10, 2024, kReq};

class RequerimentoEOS : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        insere(req(), "Requerimento", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"}, {"situacao", 3}});
        insere(req(), "OS", {{"num_os", 10}, {"ano_os", 2024}, {"situacao", "0"}, {"num_requerimento", 1},
                             {"data_ref_requerimento", "202403"}});
    }
    // The closing's hold and its write of the order, in one transaction.
    estados::RequerimentoEOS fecha(db::Connection &c)
    {
        db::Transaction t(c);
        std::vector<db::Rows> lidos;
        const estados::RequerimentoEOS h = estados::seguraRequerimentoEOS(
            c, kReq, estados::AcaoReq::BaixaDaOS, kOS, estados::AcaoOS::Baixar,
            {{"SELECT situacao FROM OS WHERE num_os = ?", {10}}}, lidos);
        EXPECT_EQ(lidos.size(), 1u);
        if (h.os)
            c.exec("UPDATE OS SET situacao = '3' WHERE num_os = 10 AND ano_os = 2024");
        t.commit();
        return h;
    }
    QString situacaoOS() { return req().scalar("SELECT situacao FROM OS WHERE num_os = 10").toString().trimmed(); }
};

} // namespace

// Another workstation cancels the order, or the request, while the closing
// stands between its hold and its write: it waits for the closing's commit,
// then finds the order executed (refused) or cancels the request the
// closing left as it was.
TEST_F(RequerimentoEOS, AWriterOfEitherRowWaitsForTheHoldAndSeesItsResult)
{
    struct Caso {
        const char *quem;
        std::function<void()> b;
        bool bRecusada;
    } casos[] = {
        {"order",
         [] {
             db::Connection &c = *estado().Conexao_Requerimento;
             db::Transaction t(c);
             estados::seguraOS(c, kOS, estados::AcaoOS::Cancelar);
             estados::moveOS(c, kOS, estados::AcaoOS::Cancelar);
             t.commit();
         },
         true},
        {"request",
         [] {
             db::Connection &c = *estado().Conexao_Requerimento;
             db::Transaction t(c);
             estados::seguraRequerimento(c, kReq, estados::AcaoReq::Cancelar);
             estados::moveRequerimento(c, kReq, estados::AcaoReq::Cancelar);
             t.commit();
         },
         false},
    };
    for (const Caso &caso : casos) {
        req().exec("UPDATE OS SET situacao = '0'");
        req().exec("UPDATE Requerimento SET situacao = 3");
        SegundaEstacao b(params);
        estados::RequerimentoEOS h;
        const Intercalado r = intercala(b, "UPDATE .*OS SET situacao = '3'", [&] { h = fecha(req()); }, caso.b);
        EXPECT_TRUE(r.parou) << caso.quem;
        EXPECT_TRUE(r.bEsperou) << caso.quem << ": the held row was written meanwhile";
        EXPECT_EQ(!r.falhaB.isEmpty(), caso.bRecusada) << caso.quem << " " << r.falhaB.toStdString();
        EXPECT_TRUE(h.req && h.os) << caso.quem;
        EXPECT_EQ(situacaoOS(), "3") << caso.quem;
    }
}

// Each row answers for itself: an order gone leaves the request held and
// says so; another workstation's lease on either row refuses the whole.
TEST_F(RequerimentoEOS, EachRowAnswersForItselfAndALeaseOnEitherRefuses)
{
    req().exec("UPDATE OS SET num_requerimento = 2");
    {
        const estados::RequerimentoEOS h = fecha(req());
        EXPECT_TRUE(h.req.has_value());
        EXPECT_FALSE(h.os.has_value());
        ASSERT_TRUE(h.mudouOS.has_value());
        EXPECT_TRUE(h.mudouOS->removido());
        EXPECT_FALSE(h.mudouReq.has_value());
    }
    req().exec("UPDATE OS SET num_requerimento = 1");
    auto outra = outraConexao("REQUERIM", "CONTAS");
    for (const char *tabela : {"Requerimento", "OS"}) {
        db::Reserva dela(*outra);
        ASSERT_TRUE(std::string(tabela) == "OS"
                        ? dela.segura("OS", "num_os = ? AND ano_os = ?", {10, 2024})
                        : dela.segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
                                      {1, "202403"}))
            << tabela;
        try {
            fecha(req());
            ADD_FAILURE() << tabela << " held elsewhere, closed all the same";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock) << tabela;
        }
        EXPECT_EQ(situacaoOS(), "0") << tabela;
    }
}
