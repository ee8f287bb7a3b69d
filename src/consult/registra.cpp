#include "consult/registra.h"
#include "consult/frmrequerimentoconsulta.h"
#include "consult/frmrequerimentoconsulta_osaux.h"
#include "consult/resultado_supervisao.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "search/frmlocalizar_requerente.h"
#include "search/retorno_requerimento.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace rq::consulta {

void Registra()
{
    FrmRequerimentoConsulta_OSaux::Registra();
    registraAcao("mnuConsulta", [] { FrmRequerimentoConsulta::Abre(); });
    registraAcaoValor("FrmRequerimentoConsulta", [](const QString &numero) { FrmRequerimentoConsulta::Consulta(numero); });
    // The GIS window's closing clears the flag of the window it served.
    registraAcao("vvExibirPelvora.FRMREQUERIMENTOCONSULTA", [] {
        if (FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::aberta())
            j->vvExibirPelvora = false;
    });
    registraChamadorRequerente(
        "FrmRequerimentoConsulta",
        {[](frmlocalizar_Requerente &d) {
             FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::aberta();
             if (!j)
                 return;
             search::EscolhaRequerimento e;
             Protecao p;
             if (!p([&] { e = search::RequerimentoDaLinha(ConexaoRequerimento(), d.Tabela->currentIndex(),
                                                           d.LinhaEscolhida()); }))
                 return;
             if (e.osInvalida) {
                 caixa::MsgBox(rq::u("Núm. OS inválida....!"), caixa::Critico, "Controle de Dados");
                 return;
             }
             d.Esconde();
             if (!e.reconhecida)
                 j->CmdFinalizar->setFocus();
             else if (e.requerimento)
                 FrmRequerimentoConsulta::Consulta(search::NumeroRequerimentoMascara(*e.requerimento));
             j->update();
         },
         [] {
             if (FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::aberta())
                 j->CmdFinalizar->setFocus();
         }});

    // The supervisor screen's result print of one order.
    registraAcaoValores("FrmSupervisao_OS.ResultadoOS", [](const QStringList &v, QWidget *) {
        if (v.size() >= 4)
            ImprimeResultadoSupervisao(RelatorioResultadoSupervisao(), v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3]);
    });
}

} // namespace rq::consulta
