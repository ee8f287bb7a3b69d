/*
 * Closes one work order by repeating a pass of checks, questions and save until the order is
 * stored, refused or given up. The checks and questions fill the value `f` and the decisions `d`,
 * and the save works from both. When the save needs an answer it throws a question, which is asked
 * once the transaction is dropped and kept in `d` or `e` for the next pass. The follow-ups run
 * once, after the loop has ended with a stored order.
 */
#include "orders/closing/baixa_conclusao.h"

#include "orders/closing/baixa_hidrometro.h"
#include "orders/returns/critica.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/ligacao_criada.h"
#include "common/utf8.h"

namespace rq::baixa {

namespace {

const char *kTituloCommit = "Controle de Dados";

// Both flags are needed: with vUsaReqRemoto alone the remote queue is still finished after the
// commit, but no critique line is written.
bool modoRemoto(const EstadoBaixa &e) { return e.vUsaReqRemoto && e.vBaixaReqRemoto; }

// Steps 36 to 41, after the commit.
void aposCommit(db::Connection &contas, EstadoBaixa &e, const GanchosFechamento &g, const PassosFechamento &p,
                const Decisoes &d, bool criouSeguinte)
{
    const qint32 num = e.vNumRequerimentoOS;
    const QString ref = e.vDataRefRequerimentoOS;
    // Calling an empty std::function throws, so the hooks and steps here are tested before they
    // are called.
    if (e.vUsaReqRemoto && g.ExisteFilaReqRemoto && g.ExisteFilaReqRemoto(num, ref) && g.FinalizaFilaReqRemoto)
        g.FinalizaFilaReqRemoto(num, ref);
    if (p.religacao)
        p.religacao();
    if (e.vTransferirAposBaixa && g.AtualizaContaseConsumo)
        g.AtualizaContaseConsumo(num, ref);
    Protecao prot;
    prot([&] { InformaLigacaoCriada(contas, num, ref); });
    if (p.limpa)
        p.limpa();
    if (modoRemoto(e)) {
        Protecao critica;
        critica([&] { retorno::inserirRelatorioCritica(e, p.osRemota, "O.S. baixada com sucesso.", 99, " "); });
        e.vErroBaixaRemota = false;
        e.vBaixaRemotaOK = true;
    }
    if (!p.imprime)
        return;
    if (d.liberaVistoria)
        p.imprime(d.numeroVistoria);
    // The flag alone is not enough: the printed number is built from both parts of the new
    // request's key, so an empty reference or a zero number prints nothing.
    if (criouSeguinte && !e.vDataRefNovo.isEmpty() && e.vNumReqNovo != 0)
        p.imprime(NumeroRequerimentoImpressao(e.vNumReqNovo, e.vDataRefNovo));
}

// The save's hooks, those whose part the value carries writing it.
GanchosFechamento escritores(const GanchosFechamento &g, EstadoBaixa &e, const Fechamento &f)
{
    // The caller's hooks are copied, and two are replaced when the value carries their part. The
    // lambdas hold `e` and `f` by reference, so the result must not outlive them. It is built anew
    // for each save because outrasAbas may have changed `f` since the last one.
    GanchosFechamento h = g;
    if (f.vistoria)
        h.RespostasVistoria = [&e, &f](db::Connection &c) {
            GravaRespostasVistoria(c, e, *f.vistoria);
            return true;
        };
    if (f.dadosHidrometro)
        h.DadosHidrometro = [&e, &f](db::Connection &c) {
            GravaDadosHidrometro(c, e, *f.dadosHidrometro);
            return true;
        };
    return h;
}

void mostra(const PassosFechamento &p, const Recusa &r)
{
    if (p.mostra)
        p.mostra(r);
}

} // namespace

Pergunta PerguntaTrocaMenorLeitura()
{
    return {u("Atenção...!\r\nLeitura do hidrômetro trocado MENOR que a última leitura realizada.\r\n\r\n"
              "Deseja prosseguir?"),
            kTituloCommit};
}

FimFechamento ConcluiFechamento(db::Connection &req, db::Connection &contas, EstadoBaixa &e,
                                const Conversa &conversa, const GanchosFechamento &g, ApoioGravacao &a,
                                const PassosFechamento &p)
{
    e.vRespostaErro = 0;
    e.vBaixaRemotaOK = e.vErroBaixaRemota = e.vTransferirAposBaixa = false;
    e.vNumReqNovo = 0;
    e.vDataRefNovo.clear();
    // Unset stands for not asked yet, so an answer given for an earlier order does not carry over
    // to this one.
    e.vProssegueTrocaMenor.reset();
    Fechamento f;
    Decisoes d;
    // The checks and questions read too: a read that fails there is the
    // translator's, as a failure of the save is, and Retry runs them again
    // from the start; once they passed, a Retry of the save does not ask
    // them again.
    bool conferido = false;
    ResultadoGravacao r;
    for (;;) {
        try {
            if (!conferido) {
                // A pass of the checks that failed halfway leaves no answers behind for the next
                // one.
                d = Decisoes();
                if (!p.confere(f, d))
                    return FimFechamento::Recusada;
                PerguntasFechamento(e, f, conversa, d);
                conferido = true;
            }
            if (p.outrasAbas)
                p.outrasAbas(f);
            r = GravaFechamento(req, e, f, d, escritores(g, e, f), a);
            if (p.gravacao)
                p.gravacao(r);
            if (!r.gravado) {
                // The transaction goes before the message is shown, so no lock is held while the
                // clerk reads it. The handlers below keep the same order.
                a.transacao.reset();
                if (r.recusa)
                    mostra(p, *r.recusa);
                return FimFechamento::Recusada;
            }
            break;
        } catch (const db::Desatualizado &x) {
            // A box the clerk changed was changed elsewhere too: told, and
            // the order shown as stored now.
            a.transacao.reset();
            mostra(p, Recusa(x.texto(), x.texto(), 16, kTituloCommit, -1, "MskNum_OS"));
            if (!modoRemoto(e) && p.recarrega)
                p.recarrega();
            return FimFechamento::Interrompida;
        } catch (const PerguntaCancelamento &) {
            a.transacao.reset();
            // `conferido` is already true once the save runs, so the next pass goes straight to
            // the save and `d` keeps this answer.
            d.cancelaPorVistoria = conversa.confirma(PerguntaCancelaPorVistoria());
            continue;
        } catch (const PerguntaTrocaMenor &) {
            a.transacao.reset();
            e.vProssegueTrocaMenor = conversa.confirma(PerguntaTrocaMenorLeitura());
            if (!*e.vProssegueTrocaMenor) {
                // Back on the previous reading, nothing said.
                mostra(p, Recusa({}, {}, 16, kTituloCommit, 0, "MskLeitura_hidrometroAnt", false));
                return FimFechamento::Recusada;
            }
            continue;
        } catch (const std::exception &x) {
            a.transacao.reset();
            Trata_Erro(e.vRespostaErro, e.vContaErro, DescricaoFalha(x));
            e.vvRetornoBaixaOSErro = true;
            // Answer 4 repeats the pass and counts the attempt in vContaErro. Answers 1 and 2 stop
            // and tell the clerk so; other answers stop without that message.
            if (e.vRespostaErro == 4) {
                ++e.vContaErro;
                continue;
            }
            if (e.vRespostaErro == 1 || e.vRespostaErro == 2) {
                Recusa fim(u("Erro na execução: ") + DescricaoFalha(x), "Processo interrompido...!",
                           caixa::Informacao, kTituloCommit, -1, "MskNum_OS", false);
                fim.recomeca = true;
                mostra(p, fim);
            }
            return FimFechamento::Interrompida;
        }
    }
    aposCommit(contas, e, g, p, d, r.criouSeguinte);
    return FimFechamento::Gravada;
}

} // namespace rq::baixa
