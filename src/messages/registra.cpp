/*
 * Ties the message windows to the names by which the rest of the program opens them, and tells the
 * customer search which open window takes its result.
 */
#include "messages/registra.h"
#include "messages/frmlstmonitoracorresp.h"
#include "messages/frmmonitoracorrespondencia.h"
#include "messages/frmmonitoracorrespondencia_app.h"

#include "common/janelas.h"
#include "requests/retornousuario.h"

namespace rq::mensagens {

void Registra()
{
    registraAcao("mnuEnviarSmsEmail", [] { FrmMonitoraCorrespondencia::AbreMenu(); });

    registraJanela("frmLstMonitoraCorresp", [] { return FrmLstMonitoraCorresp::Abre(); });
    registraJanela("frmMonitoraCorrespondencia_APP", [] { return FrmMonitoraCorrespondencia_APP::Abre(); });
    // The lookup runs when the search returns, not now. Its key is the registered window name in
    // lower case after "janela:".
    requests::RegistraRetornoUsuario(requests::Destino::ListagemCorresp,
                                     [] { return janelaAberta("janela:frmlstmonitoracorresp"); }, {});
    requests::RegistraRetornoUsuario(requests::Destino::MonitoraApp,
                                     [] { return janelaAberta("janela:frmmonitoracorrespondencia_app"); }, {});
}

} // namespace rq::mensagens
