/*
 * Ties action names to the consultation's windows and to the supervisor's result print, so that
 * other code can reach them by name. The callbacks that need the open consultation ask aberta()
 * for it when they run instead of keeping a pointer, so they stay valid after the window closes or
 * opens again. Numbers arrive as text and are converted or passed on here.
 */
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
        // With no consultation open there is no flag to clear, and the call does nothing.
        if (FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::aberta())
            j->vvExibirPelvora = false;
    });
    // The consultation loads the number written into its box.
    registraRetornoPorNumero("FrmRequerimentoConsulta",
                             {[] { return static_cast<QWidget *>(FrmRequerimentoConsulta::aberta()); },
                              "TxtNum_requerimento", "CmdFinalizar", [](QWidget *) {
                                  if (FrmRequerimentoConsulta *j = FrmRequerimentoConsulta::aberta())
                                      FrmRequerimentoConsulta::Consulta(j->TxtNum_requerimento->text());
                              }});

    // The supervisor screen's result print of one order.
    registraAcaoValores("FrmSupervisao_OS.ResultadoOS", [](const QStringList &v, QWidget *) {
        // The list is read by position: number, year, check digit, work table. A shorter list is
        // dropped before v[3] is reached.
        if (v.size() >= 4)
            ImprimeResultadoSupervisao(RelatorioResultadoSupervisao(), v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3]);
    });
}

} // namespace rq::consulta
