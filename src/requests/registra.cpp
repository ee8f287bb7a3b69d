/*
 * Ties the request windows to the names and numbers by which the rest of the program opens them.
 * Registra opens nothing itself: it stores small functions that run later, when a menu entry,
 * another window or a web solicitation asks for them, so it has to run before any of these. The
 * functions hold no window pointer; they look up the open window at each call, because it may have
 * been closed or made anew in between. Values arrive as text and are turned into numbers here.
 */
#include "requests/registra.h"

#include "common/chavestipo.h"
#include "common/entrega_link.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/connection/frmpedidoligacao_tipo.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "search/frmlocalizar_usuario.h"
#include "search/listagem_usuario.h"
#include "requests/registration/frmalteracaocadastral.h"
#include "requests/registration/frmalteracaocadastral_integ.h"

namespace rq::requests {

namespace {

// The menu entry starts every opening outside the call-centre mode.
void preparaPedido()
{
    // A window not made yet starts so.
    if (FrmPedidoLigacao *j = FrmPedidoLigacao::aberta()) {
        // A window still open keeps the values of its last opening, so both call-centre fields are
        // put back before it is used again.
        j->vCallCenter = "N";
        j->vCallcenter_Concluido = false;
    }
}

} // namespace

void AbrePedidoLigacaoUnico()
{
    // Without an active row of type 1 nothing opens and no error is raised; a caller can tell only
    // by FrmPedidoLigacao::aberta() still giving null.
    const db::Rows r =
        ConexaoRequerimento().query("SELECT * FROM Tipo_Requerimento WHERE tipo = 1 AND situacao = 'A' LIMIT 1");
    if (r.isEmpty())
        return;
    // Reset before the opening, so that the opening already finds the call-centre fields cleared.
    preparaPedido();
    AbrePedidoLigacao(LeChavesTipo(r.front()), false);
}

void Registra()
{
    FrmPedidoLigacao::RegistraRetornos();
    registraAcao("mnupedidodeligacao", [] { AbrePedidoLigacaoUnico(); });
    registraAcao("FrmPedidoLigacao_Tipo", [] {
        // The chooser leads to the same window, so it needs the same reset as the direct menu
        // entry.
        preparaPedido();
        FrmPedidoLigacao_Tipo::Abre();
    });
    // Every window that keeps a budget opens the values pop-up with its vTipo.
    registraAcaoValor("FrmAdicionar_Valores", [](const QString &vTipo) { FrmAdicionar_Valores::Abre(vTipo.toInt()); });
    registraAcao("mnuRequerimentosDiversos", [] { FrmRequerimentosDiversos::AbreMenu(); });
    FrmRequerimentosDiversos::RegistraRetornos();

    // A caller of another area closes the pop-up it opened when it unloads.
    registraAcaoValor("FrmAdicionar_Valores.fecharTela",
                      [](const QString &vTipo) { FrmAdicionar_Valores::fechaDoChamador(vTipo.toInt()); });

    // The customer search's list printing.
    frmlocalizar_Usuario::registraImpressao(
        [](frmlocalizar_Usuario &d) { search::ImprimeListagemUsuarios(d.vMatrizListagem(), d.RptPrint); });
    // Registration changes: the integrated window.
    registraAcao("FrmAlteracaoCadastral_Integ", [] { FrmAlteracaoCadastral_Integ::AbreMenu(); });
    FrmAlteracaoCadastral_Integ::RegistraRetornos();

    // Web solicitations handed to the connection-request and misc-request windows.
    registraEntregaLink(1, {[](const SolicitacaoParaJanela &s) {
                                // A window already open is used as it stands, without the reset
                                // and without going through escondeJanelaLink.
                                FrmPedidoLigacao *j = FrmPedidoLigacao::aberta();
                                if (!j) {
                                    AbrePedidoLigacaoUnico();
                                    j = FrmPedidoLigacao::aberta();
                                    // The opener returns nothing and may have found no active
                                    // type, so the window is looked up again. False tells the
                                    // deliverer that the solicitation was not taken.
                                    if (!j)
                                        return false;
                                    // Only a window made for this hand-over gets here; one the
                                    // clerk had open before is left as it was.
                                    escondeJanelaLink(j);
                                }
                                return j->dispararRequerimentoLink(s.usuario, s.tipoRequerimento, s.tipoLigacao,
                                                                   s.parcelas, s.observacao, s.destino, s.upload,
                                                                   s.numSolicitacao);
                            },
                            [] {
                                // The closing function may be called when no window is open, for
                                // instance after a delivery that found no active type; then it
                                // does nothing.
                                if (FrmPedidoLigacao *j = FrmPedidoLigacao::aberta())
                                    j->fecharTela();
                            }});
    registraEntregaLink(2, {[](const SolicitacaoParaJanela &s) {
                                FrmRequerimentosDiversos *j = FrmRequerimentosDiversos::aberta();
                                if (!j) {
                                    // AbreMenu hands back its window, so no second lookup is
                                    // needed as in delivery 1.
                                    j = FrmRequerimentosDiversos::AbreMenu();
                                    escondeJanelaLink(j);
                                }
                                // This window answers with a structure; only its salvo field goes
                                // back, so both deliveries report a plain true or false.
                                return j
                                    ->dispararRequerimentoLink(s.usuario, s.tipoRequerimento, s.tipoLigacao,
                                                               s.parcelas, s.observacao, s.destino, s.upload,
                                                               s.numSolicitacao)
                                    .salvo;
                            },
                            [] {
                                if (FrmRequerimentosDiversos *j = FrmRequerimentosDiversos::aberta())
                                    j->fecharTela();
                            }});

    // Registration changes: the simple window (suite not integrated).
    registraAcao("FrmAlteracaoCadastral", [] { FrmAlteracaoCadastral::AbreMenu(); });
    FrmAlteracaoCadastral::RegistraRetornos();
}

} // namespace rq::requests
