// Saving a loaded request over the stored one (the save button in
// "A&tualizar"): the controls are gathered, the question of a rejected
// budget is asked, then atualizacao_pedido writes everything through the
// request's hold; the papers follow the commit.

#include "requests/connection/frmpedidoligacao.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/carga_tela.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/pix.h"
#include "common/utf8.h"
#include "platform/db/erro.h"
#include "platform/db/reserva.h"
#include "requests/connection/atualizacao_pedido.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>

namespace rq {

void FrmPedidoLigacao::AtualizaSalvo()
{
    Ampulheta ampulheta;
    Liga_Desliga_Relogio(false, true);
    vErroOrcamento = false;
    vFalhaGravacao.clear();
    if (!Verificacao_inicial())
        return;
    // The save re-reads the rows through the request's hold.
    if (!rsPedido_ligacao || !rsRequerimento) {
        caixa::MsgBox(u("Pedido Ligação não encontrado, verifique...!"), caixa::Critico, "Controle de Cadastro");
        rsPedido_ligacao.reset();
        Limpar_Variaveis(1, 0);
        return;
    }
    // Asked before the update holds anything for writing.
    const bool novaOS =
        vSituacaoCarregada == 93 &&
        caixa::MsgBox(u("Atenção...! Deseja emitir uma nova OS para a realização do orçamento?"), caixa::SimNao,
                      "Controle de Dados") == caixa::Yes;

    ligacao::ContextoAtualizacaoPedido ctx;
    ctx.alteraOrcamento = vAlteraOrcamento;
    ctx.alteraParcelamento = vAlteraParcelamento;
    ctx.alteraTipoLigacao = vAlteraTipoLigacao;
    ctx.exigeTipoLigacao =
        controle.osDivideNatureza.trimmed() == "X" && !vOrcamentoPorTipo && !vTipoLigacaoAguaEsgoto;
    ctx.novaOSOrcamento = novaOS;
    ctx.valorPago = db::Dinheiro::deDecimos4(vValorPago);
    ctx.email = txtEmailRequerente->text();
    ctx.celular = mskCelRequerente->text();
    ctx.emiteConta = vEmite_Conta;
    ctx.vencimento = Digitado(MskDt_venc);
    ctx.dataProc = vDataProc;
    ctx.operador = estado().DadosOperador.left(10);
    ctx.programa = QCoreApplication::applicationName();
    ctx.janela = vViaLink ? QString("FrmPedidoLigacao") : objectName();
    ctx.reserva = rsRequerimento.get();
    ctx.situacaoCarregada = vSituacaoCarregada;
    ligacao::DadosPedido dados = DadosGravacao();
    dados.requerimentoCarregado = carregadoReq_;
    dados.pedidoCarregado = carregadoPed_;
    dados.reserva = rsRequerimento.get();

    ligacao::PedidoAtualizado r;
    Protecao p;
    for (;;) {
        try {
            // Both rows are written through the request's hold: on
            // PostgreSQL the order's own hold would make that connection
            // wait on this window. The update takes the order row again.
            rsPedido_ligacao->libera();
            r = ligacao::AtualizaPedido(rsRequerimento->conexao(), dados, ctx);
            if (r.encontrado)
                rsRequerimento->confirma();
            break;
        } catch (const ligacao::OrcamentoSemTipoLigacao &) {
            Grava_Auditoria("0", "-1", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                            TxtNum_Requerimento->text() + u(": PEDIDO DE LIGAÇÃO"), "0", "N", ctx.operador,
                            ctx.programa, ctx.janela);
            caixa::MsgBox(u("Erro inesperado. Possivelmente existe algum serviço lançado que não possui um 'tipo de "
                            "ligação' relacionado. Favor, excluir os serviços lançados e lançar novamente."),
                          caixa::Critico, "Erro inesperado");
        } catch (const db::Desatualizado &d) {
            // A box the clerk changed was saved elsewhere too: the request
            // is shown as stored now.
            vErroOrcamento = true;
            AvisaDesatualizado(d, [&] { Recarrega(); });
            return;
        } catch (const std::exception &e) {
            // A rule's refusal keeps its words; any other failure is the
            // translator's, and Retry runs the whole update again.
            if (EhRecusa(e)) {
                caixa::Beep();
                MostraRecusa(e, caixa::Critico, "Controle de Dados");
            } else {
                Trata_Erro(p.resposta, p.contador, DescricaoFalha(e));
                if (p.resposta == 4) {
                    ++p.contador;
                    continue;
                }
            }
        }
        vErroOrcamento = true;
        Limpar_Variaveis(1, 0);
        return;
    }
    if (!r.encontrado) {
        caixa::MsgBox(u("Pedido Ligação não encontrado, verifique...!"), caixa::Critico, "Controle de Cadastro");
        Limpar_Variaveis(1, 0);
        return;
    }
    rsRequerimento.reset();
    rsPedido_ligacao.reset();
    vSituacaoCarregada = r.situacao;
    if (r.orcamentoAlterado) {
        vGuiasGravadas = r.guias;
        if (!r.guias.isEmpty())
            vUltimaParcela = r.guias.back().indice;
        // The integration learns the replacement slip's number, date and value.
        requests::EntregaUltimaGuia(qint32(fixo::ValorNumerico(TxtCod_Ligacao->text().trimmed())),
                                    TxtNome_requerente->text(), r.guias);
    }

    // The map stores its view on a connection of its own: only once the
    // update has committed.
    if (vUsaPelvora && vvExibirPelvora) {
        if (!mapaServeEsta())
            Exibe_Mapa();
        executaAcaoValores("FrmExibePelvora.atualizarPosicaoReq",
                           {QString::number(vNum_Requerimento), vData_ref_Requerimento}, this);
    }
    {
        int indice = 0;
        p([&] { Atualiza_PIXGuia(vNum_Requerimento, vData_ref_Requerimento, 5, indice); });
    }
    if (r.situacao != 90 && r.situacao != 91 && r.situacao != 92)
        Imprime_Req_Conta();
    Limpar_Variaveis(1, 0);
}

} // namespace rq
