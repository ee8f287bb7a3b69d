// The closing's writers of an order's and its request's observations, as
// routines without a window: the inspection answers and their summaries,
// and the transfer's undo of the closing's charge mark. Each honours a row
// another workstation holds: refused naming the holder, nothing written.

#include "baixa_commit_teste.h"
#include "common/estados.h"
#include "harness/duas_estacoes.h"
#include "harness/recusa_reserva.h"
#include "harness/textos.h"
#include "orders/closing/baixa_transferencia.h"
#include "orders/closing/baixa_vistoria.h"
#include "platform/db/reserva.h"

#include <functional>

using namespace rq;
using namespace rqtest;

namespace {

class ObservacoesBaixa : public CommitBaixa {
public:
    // The type's summary settings and order 12's two questions.
    void questionario(const char *obsOS, const char *obsReq)
    {
        basico({{"resposta_vistoria", obsOS}, {"Resposta_Vistoria_ObsReq", obsReq}}, {}, {});
        questoesVistoria();
    }
    // Order 12 of request 100 as the save holds it, its type's settings re-read.
    EstadoBaixa estadoDaOS12()
    {
        EstadoBaixa e;
        e.vNumOS = "000012" + QString::number(kAno) + "3";
        e.vNumRequerimentoOS = 100;
        e.vDataRefRequerimentoOS = kRef;
        e.vAjustesTipo = req().query("SELECT resposta_vistoria, Resposta_Vistoria_ObsReq FROM Tipo_Requerimento").front();
        return e;
    }
    static db::Binds chaveDaOS12() { return {12, kAno, 100, kRef}; }
    QString obsOS() { return req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(); }
    QString obsReq() { return req().scalar("SELECT ObservacaoReq FROM Requerimento").toString(); }
};

} // namespace

// The answers are stored per option kind in every case; each summary is
// appended as the request type asks: the order's only when something was
// ticked, the request's with its heading even when empty.
TEST_F(ObservacoesBaixa, TheAnswersAreStoredAndSummarisedWhereTheRequestTypeAsks)
{
    const QString resumo = "HA VAZAMENTO?: SIM -";
    struct Caso {
        const char *obsOS, *obsReq;
        bool marca; // the first tick option ticked
        const char *osAntes, *reqAntes;
        QString osDepois, reqDepois;
    };
    const Caso casos[] = {
        {"S", "S", true, "PORTAO", "OBS D'AGUA", "PORTAO | Resp. Vistoria: " + resumo,
         "OBS D'AGUA | Resp. Vistoria (OS 00012.2024-3): " + resumo},
        {"S", "S", true, "", "", "Resp. Vistoria: " + resumo, "Resp. Vistoria (OS : 00012.2024-3): " + resumo},
        {"N", "S", true, "PORTAO", "", "PORTAO", "Resp. Vistoria (OS : 00012.2024-3): "},
        {"S", "N", false, "PORTAO", "OBS", "PORTAO", "OBS"},
        {"N", "N", true, "PORTAO", "OBS", "PORTAO", "OBS"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(std::string(k.obsOS) + k.obsReq + (k.marca ? " ticked" : ""));
        recomeca();
        questionario(k.obsOS, k.obsReq);
        req().exec("UPDATE OS SET observacao = ?", {k.osAntes});
        req().exec("UPDATE Requerimento SET ObservacaoReq = ?", {k.reqAntes});
        EstadoBaixa e = estadoDaOS12();
        baixa::RespostasVistoria r;
        r.linhas = {{{"bos"}}, {{k.marca ? "x" : "", "", "", " marca "}}};
        {
            // Held as the closing's save holds them: the request, then the order.
            db::Transaction t(req());
            estados::seguraRequerimento(req(), {100, kRef}, estados::AcaoReq::BaixaDaOS);
            estados::seguraOS(req(), {12, kAno, estados::ChaveReq{100, kRef}}, estados::AcaoOS::Baixar);
            baixa::GravaRespostasVistoria(req(), e, r);
            t.commit();
        }
        const db::Rows a = req().query("SELECT * FROM OS_Adicional08 ORDER BY cod_CadVistoria");
        ASSERT_EQ(a.size(), 2);
        EXPECT_EQ(a[0].text("resp01"), k.marca ? "S" : "N");
        EXPECT_EQ(a[0].text("resp02") + a[0].text("resp03"), "NN");
        EXPECT_EQ(a[0].text("resp04"), "MARCA"); // a slot with no option kind keeps what was typed
        EXPECT_EQ(a[1].text("resp01"), "BOS");
        EXPECT_EQ(a[1].text("resp10"), " ");
        EXPECT_EQ(obsOS(), k.osDepois);
        EXPECT_EQ(obsReq(), k.reqDepois);
    }
}

// Another workstation's window holds the order or its request: the
// inspection summary and the transfer's undo of the charge mark are refused
// naming the holder, with nothing written, and go through once it lets go.
TEST_F(ObservacoesBaixa, AWriterOfTheObservationsIsRefusedWhileAnotherWorkstationHoldsTheRow)
{
    struct Caso {
        const char *nome, *tabela, *onde;
        db::Binds chave;
        std::function<void(db::Connection &)> escreve;
        QString osDepois, reqDepois;
    };
    const Caso casos[] = {
        {"the order's inspection summary", "OS", "num_os = ? AND ano_os = ?", {12, kAno},
         [](db::Connection &c) { baixa::InsereRespVistoria(c, chaveDaOS12(), "SIM -", 0); },
         "COBRAR [&] | Resp. Vistoria: SIM -", "OBS"},
        {"the request's inspection summary", "Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
         {100, kRef}, [](db::Connection &c) { baixa::InsereRespVistoria(c, chaveDaOS12(), "SIM -", 1); }, "COBRAR [&]",
         "OBS | Resp. Vistoria (OS 00012.2024-3): SIM -"},
        {"the transfer's undo of the charge mark", "OS", "num_os = ? AND ano_os = ?", {12, kAno},
         [](db::Connection &c) { baixa::DesfazMarcasDaBaixa(c, chaveDaOS12()); }, "COBRAR", "OBS"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        basico({}, {{"ObservacaoReq", "OBS"}}, {{"observacao", "COBRAR [&]"}});
        insere(req(), "Orcamento", {{"num_requerimento", 100}, {"data_ref_requerimento", kRef},
                                    {"cod_servico_e_outros", 10}, {"origem", 0}, {"num_os", 12}, {"ano_os", kAno},
                                    {"Situacao", 2}});
        SegundaEstacao b(params);
        db::Reserva dela(b.req());
        dela.defineJanela("FrmOS_Baixa");
        ASSERT_TRUE(dela.segura(k.tabela, k.onde, k.chave));
        // Inside a transaction of its own, as the closing's save and the
        // transfer after it write.
        const auto grava = [&] {
            db::Transaction t(req());
            k.escreve(req());
            t.commit();
        };
        const QString r = recusaDaEscrita(grava);
        EXPECT_TRUE(r.contains(u8("registro bloqueado na máquina 'ESTACAO2'")) && r.contains("FrmOS_Baixa"))
            << r.toStdString();
        EXPECT_EQ(obsOS(), "COBRAR [&]");
        EXPECT_EQ(obsReq(), "OBS");
        EXPECT_EQ(req().scalar("SELECT Situacao FROM Orcamento").toInt(), 2);
        dela.libera();
        EXPECT_EQ(recusaDaEscrita(grava), "written");
        EXPECT_EQ(obsOS(), k.osDepois);
        EXPECT_EQ(obsReq(), k.reqDepois);
        EXPECT_EQ(req().scalar("SELECT Situacao FROM Orcamento").toInt(), k.osDepois == "COBRAR" ? 0 : 2);
    }
}
