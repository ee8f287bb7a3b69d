// One order's closing from its value to what follows the commit, without a
// window: the checks' refusal, the save, the question asked after its
// rollback, the parts the value writes in place of the tabs' hooks, and the
// steps after the commit in their order, on both backends.

#include "baixa_commit_teste.h"
#include "common/utf8.h"
#include "orders/closing/baixa_conclusao.h"

using namespace rq;
using namespace rqtest;

namespace {

class ConclusaoBaixa : public CommitBaixa {};

} // namespace

TEST_F(ConclusaoBaixa, AnOrderIsClosedFromItsValueAndTheStepsAfterItFollowInOrder)
{
    struct Caso {
        const char *nome;
        std::function<void(ConclusaoBaixa &)> prepara;
        bool executada, confere, vistoria;
        baixa::FimFechamento fim;
        QString situacaoOS;
        int situacaoReq;
        QStringList passos; // the question asked, the hooks called, in order
    };
    const QString cancela = baixa::PerguntaCancelaPorVistoria().texto;
    const Caso casos[] = {
        {"closed, the remote queue finished, the window emptied",
         [](ConclusaoBaixa &t) {
             t.basico();
             t.cadastros();
         },
         true, true, false, baixa::FimFechamento::Gravada, "3", 4,
         {"gancho da vistoria", "fila 100", "finaliza 100", "religacao", "limpa"}},
        {"the request's cancellation asked after the rollback, then saved with the answer",
         [](ConclusaoBaixa &t) {
             t.vistorias("02S00", 95, 1);
             t.cadastros();
         },
         false, true, false, baixa::FimFechamento::Gravada, "4", 7,
         {cancela, "gancho da vistoria", "fila 100", "finaliza 100", "religacao", "limpa"}},
        {"the inspection answers the value carries written without a hook",
         [](ConclusaoBaixa &t) {
             t.basico({{"resposta_vistoria", "S"}, {"Resposta_Vistoria_ObsReq", "N"}});
             t.questoesVistoria();
             t.cadastros();
         },
         true, true, true, baixa::FimFechamento::Gravada, "3", 4,
         {"fila 100", "finaliza 100", "religacao", "limpa"}},
        {"refused by its checks: nothing written, nothing after",
         [](ConclusaoBaixa &t) {
             t.basico();
             t.cadastros();
         },
         true, false, false, baixa::FimFechamento::Recusada, "0", 1, {}},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        k.prepara(*this);
        const int reqAntes = situacaoReq();
        EstadoBaixa e = carrega();
        e.vUsaReqRemoto = e.vBaixaReqRemoto = true;
        QStringList passos;
        baixa::Conversa conversa{[&](const baixa::Pergunta &p) {
                                     passos << p.texto;
                                     return true;
                                 },
                                 [](const baixa::Pergunta &) { return QString(); },
                                 [&](const baixa::Recusa &r) { passos << "aviso " + r.texto; }};
        baixa::GanchosFechamento g;
        g.ExisteFilaReqRemoto = [&](qint32 num, const QString &ref) {
            EXPECT_EQ(ref, kRef);
            passos << "fila " + QString::number(num);
            return true;
        };
        g.FinalizaFilaReqRemoto = [&](qint32 num, const QString &) { passos << "finaliza " + QString::number(num); };
        g.RespostasVistoria = [&](db::Connection &) {
            passos << "gancho da vistoria";
            return true;
        };
        std::unique_ptr<db::Transaction> transacao;
        baixa::ApoioGravacao a{transacao, "FrmOS_Baixa", {}, {}};
        baixa::PassosFechamento p;
        int conferencias = 0;
        p.confere = [&](baixa::Fechamento &f, baixa::Decisoes &) {
            ++conferencias;
            f = valor(k.executada);
            return k.confere;
        };
        p.outrasAbas = [&](baixa::Fechamento &f) {
            baixa::Satelites s;
            s.adic07 = {{"Passeio", "S"}, {"ColetaLixo", "N"}, {"LimpezaPub", "N"}, {"TerrenoBaldio", "N"}, {"testada", "0"}};
            s.pedidoLigacao = {{"economias", QString(15, '0')}, {"reservatorio", "0"}};
            f.satelites = s;
            if (!k.vistoria)
                return;
            baixa::RespostasVistoria r;
            r.linhas = {{{"bos"}}, {{"x"}}};
            f.vistoria = r;
        };
        p.mostra = [&](const baixa::Recusa &r) { passos << "recusa " + r.texto; };
        p.religacao = [&] { passos << "religacao"; };
        p.limpa = [&] { passos << "limpa"; };
        p.imprime = [&](const QString &n) { passos << "imprime " + n; };
        const baixa::FimFechamento fim = baixa::ConcluiFechamento(req(), contas(), e, conversa, g, a, p);
        EXPECT_EQ(fim, k.fim);
        EXPECT_EQ(passos, k.passos);
        // The checks ran once: a question after the rollback does not ask them again.
        EXPECT_EQ(conferencias, 1);
        EXPECT_FALSE(transacao);
        EXPECT_EQ(req().transactionDepth(), 0);
        EXPECT_EQ(situacaoOS(), k.situacaoOS);
        EXPECT_EQ(situacaoReq(), k.fim == baixa::FimFechamento::Gravada ? k.situacaoReq : reqAntes);
        EXPECT_EQ(e.vBaixaRemotaOK, k.fim == baixa::FimFechamento::Gravada);
        EXPECT_FALSE(e.vErroBaixaRemota);
        if (k.vistoria) {
            const db::Rows r = req().query("SELECT resp01 FROM OS_Adicional08 ORDER BY cod_CadVistoria");
            ASSERT_EQ(r.size(), 2);
            EXPECT_EQ(r[0].text("resp01"), "S");
            EXPECT_EQ(r[1].text("resp01"), "BOS");
            EXPECT_TRUE(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString().contains(
                "Resp. Vistoria: HA VAZAMENTO?: SIM -"));
        }
    }
}
