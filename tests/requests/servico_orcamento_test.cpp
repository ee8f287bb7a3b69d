// A service deleted on another workstation while a request's save writes a
// budget line naming it.

#include "common/regras_test.h"

#include "orders/direct/gravacao_revelia.h"
#include "orders/direct/orcamento_revelia.h"
#include "platform/db/reserva.h"
#include "registers/cadservico.h"
#include "requests/common/orcamento_requerimento.h"
#include "requests/connection/gravacao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/registration/frmalteracaocadastral_gravacao.h"
#include "requests/registration/frmalteracaocadastral_modificacao.h"
#include "requests/registration/orcamento_altcad.h"
#include "harness/intercalacao.h"

#include <functional>

using namespace rq;
using namespace rqtest;

namespace {

db::Dinheiro dinSrv(const char *t) { return db::Dinheiro::deTexto(t); }

class ServicoOrcamento : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        controle("202311", "202312");
    }
    // Runs at the start of each case. Emptying Orcamento makes the single line counted at the end
    // that case's own; the service row is inserted only when absent, since a case that passes
    // leaves it in place.
    void servico()
    {
        req().exec("DELETE FROM Orcamento");
        if (req().scalar("SELECT COUNT(*) FROM Servico WHERE cod_servico = 10").toLongLong() == 0)
            insere(req(), "Servico",
                   {{"cod_servico", 10}, {"nome_servico", "VISITA"}, {"tipo", "S"}, {"converte_hora", "N"},
                    {"vl_fixo", "5"}, {"perc_agua", "0"}, {"perc_esgo", "0"}, {"Situacao", "A"}});
    }
};

} // namespace

// Every save that adds a budget line to a request (the connection request,
// the misc and integrated-change requests, an update of either window, the
// simple registration request and its change, an order without request):
// the delete waits for the save and then finds the service in use
// (PostgreSQL deleted it under the new line). The slip lines a save bills
// come from these lines, in the same transaction.
TEST_F(ServicoOrcamento, ADeleteOfAServiceASaveIsWritingWaitsAndFindsItInUse)
{
    // The commit is reached only when f returns normally. The transaction stays open while f runs,
    // which gives the other station's delete something to wait for.
    const auto transacao = [this](const std::function<void()> &f) {
        db::Transaction t(req());
        f();
        t.commit();
    };
    struct Caso {
        const char *nome;
        std::function<void()> grava;
    };
    // Each grava builds its data only when it is called from intercala, after servico() has
    // prepared the tables.
    const std::vector<Caso> casos{
        {"connection request",
         [&] {
             ligacao::DadosPedido d;
             d.numRequerimento = 7;
             d.dataRefRequerimento = "202401";
             // The type, name, price 5 and code 10 repeat the row servico() inserts. The code must
             // stay 10, as the delete and both final counts look for it.
             d.linhasOrcamento << ligacao::MontaLinhaOrcamento({"S", "VISITA", dinSrv("1"), false, dinSrv("5"), 10, 0});
             transacao([&] { ligacao::Atualiza_campos(req(), 3, d, false); });
         }},
        {"new line of a request",
         [&] {
             transacao([&] {
                 requests::InsereLinhaOrcamento(req(), 7, "202401", 10, dinSrv("1"), dinSrv("5"), {}, {});
             });
         }},
        {"request update",
         [&] {
             requests::RegrasOrcamento regras;
             regras.partes = [](const requests::LinhaOrcamentoTela &) { return requests::PartesLinhaOrcamento{}; };
             // servico() has left no stored budget line, so the one screen line has nothing to
             // match and must be written as an INSERT, which the pattern given to intercala needs.
             transacao([&] { requests::ComparaOrcamento(req(), 7, "202401", {{10, dinSrv("1"), dinSrv("5")}}, regras); });
         }},
        {"simple registration request",
         [&] {
             altcadsimples::TelaSimples t;
             t.referencia = "202401";
             t.operador = "OPERADOR123456";
             t.nome = "JOAO";
             t.linhasOrcamento << *altcad::MontaLinhaOrc({"S", "VISITA", dinSrv("1"), false, dinSrv("5"), 10});
             // The one case run without transacao: any transaction around this save is opened by
             // the function itself.
             altcadsimples::InsereRequerimentoSimples(req(), t);
         }},
        {"simple registration change",
         [&] {
             altcadsimples::TelaSimples t;
             t.referencia = "202401";
             t.linhasOrcamento << *altcad::MontaLinhaOrc({"S", "VISITA", dinSrv("1"), false, dinSrv("5"), 10});
             transacao([&] { altcadsimples::Modificacao_Orcamento(req(), t, 7, "202401", 1); });
         }},
        {"order without request",
         [&] {
             revelia::DadosOSRevelia d;
             d.numRequerimento = 7;
             d.dataRef = "202401";
             d.linhasOrcamento << *revelia::MontaLinha({"S", "VISITA", dinSrv("1"), false, dinSrv("5"), 10});
             transacao([&] { revelia::Atualiza_campos(req(), 2, d); });
         }},
    };
    SegundaEstacao b(params);
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        servico();
        QString recusa;
        // The pattern accepts an unbroken prefix before the table name, such as a schema
        // qualifier, and the ^ leaves out statements that only mention the table further on.
        const Intercalado r = intercala(b, "^INSERT INTO \\S*Orcamento", k.grava, [&] {
            db::Reserva s(*estado().Conexao_Requerimento);
            // recusa stays empty when the service cannot be held, so a delete that did not get
            // that far fails the comparison below as well.
            if (registers::seguraServico(s, 10))
                recusa = registers::excluiServico(s, false, "t");
        });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(recusa, "Orcamento");
        // The refusal text alone does not show what the database kept: the service must still be
        // there, and the save must have left exactly one line naming it.
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Servico WHERE cod_servico = 10").toLongLong(), 1);
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento WHERE cod_servico_e_outros = 10").toLongLong(), 1);
    }
}
