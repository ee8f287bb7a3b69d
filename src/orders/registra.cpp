#include "orders/registra.h"
#include "common/entrega_link.h"
#include "orders/closing/frmos_baixa.h"
#include "orders/closing/frmrequerimento_os.h"
#include "orders/issue/frmos_impressao.h"
#include "orders/collector/arquivo_coletor.h"
#include "orders/collector/registros_os.h"
#include "orders/panel/frmtelamonitoramento.h"
#include "orders/direct/frmos_revelia.h"
#include "orders/supervision/frmimprimedadostecnicos.h"
#include "orders/supervision/frmos_arealizar.h"
#include "orders/supervision/frmos_autorizacao.h"
#include "orders/supervision/frmsupervisao_os.h"
#include "orders/supervision/frmos_listagem.h"
#include "orders/collector/reaviso_debitos.h"

#include "common/estado/estado.h"
#include "common/janelas.h"

#include <QLineEdit>
#include <QRadioButton>

namespace rq::orders {

void Registra()
{
    RegistraImpressaoOS();
    // Web solicitations handed to the work-order-without-request window.
    registraEntregaLink(3, {[](const SolicitacaoParaJanela &s) {
                                FrmOs_Revelia *j = FrmOs_Revelia::aberta();
                                if (!j) {
                                    j = FrmOs_Revelia::AbreMenu();
                                    escondeJanelaLink(j);
                                }
                                return j
                                    ->dispararRequerimentoLink(s.usuario, s.tipoRequerimento, s.tipoLigacao,
                                                               s.parcelas, s.observacao, qint16(s.destino), s.upload,
                                                               s.numSolicitacao)
                                    .has_value();
                            },
                            [] {
                                if (FrmOs_Revelia *j = FrmOs_Revelia::aberta())
                                    j->fecharTela();
                            }});
    registraAcao("mnubaixaOrdemServico", [] { FrmOS_Baixa::Abre(false); });
    registraAcao("FrmOS_Baixa_Eletronica", [] { FrmOS_Baixa::Abre(true); });
    registraAcaoValor("FrmOS_Baixa", [](const QString &numero) {
        FrmOS_Baixa *f = FrmOS_Baixa::Abre(false);
        if (!f)
            return;
        if (!f->OptPorOS->isChecked())
            f->OptPorOS_Click();
        estado().vvBaixaChamadaExterna = true;
        f->MskNum_OS->setText(numero);
        f->MskNum_OS_LostFocus();
    });

    // The panel hands its collector send over: the send state is the
    // process-wide one, the caller the window holding the sending panel.
    registraAcaoValores("Gera_ArquivoOSColetor", [](const QStringList &, QWidget *chamador) {
        coletor::Gera_ArquivoOSColetor(estado().Coletor, chamador);
    });
    registraAcao("mnumonitoramentoOS", [] { painel::FrmTelaMonitoramento::Abre(); });

    // The collector file's per-order records in the send driver's slots.
    coletor::RegistraEscritoresOS();
    // Work orders without request.
    FrmOs_Revelia::Registra();

    // The work orders to carry out, opened from the consultation.
    registraAcao("FrmOS_aRealizar", [] { supervisao::FrmOS_aRealizar::Abre(); });
    // The technical-data change report, opened from the support window.
    registraAcao("FrmImprimeDadosTecnicos", [] { supervisao::FrmImprimeDadosTecnicos::Abre(); });

    // The register of follow-up request types, one window at a time.
    registraJanela("mnuRelacionamentoOS", [] { return FrmRequerimento_OS::Abre(); });
    // The execution order of grouped requests, one window at a time.
    registraJanela("mnuAutorizacaoOS", [] { return supervisao::FrmOS_Autorizacao::Abre(); });

    // The supervisor screen, one window at a time.
    registraJanela("mnuSupervisaoOS", [] { return supervisao::FrmSupervisao_OS::Abre(); });
    // The work-order listing: the menu entry and the opener name of the
    // printing window and the supervisor screen.
    supervisao::FrmOs_Listagem::Registra();
    // Debt notices and cut-order debts in the collector file's debts slot.
    coletor::RegistraEscritoresReaviso();
}

} // namespace rq::orders
