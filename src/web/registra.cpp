/*
 * Wires the remote work-order queue and its sender into hooks declared elsewhere, and registers
 * two windows by name with factories that build a new window per call.
 */
#include "web/registra.h"

#include "common/fila_remota.h"
#include "common/janelas.h"
#include "common/pontes_os.h"
#include "web/catalogue/frmsuportegerabdreqnet.h"
#include "web/remote/envio_remoto.h"
#include "web/window/frmlancamentoreqvialink.h"

namespace rq::web {

void Registra()
{
    InstalaFilaReqRemoto(reqremoto::InsereFilaReqRemoto);
    reqremoto::InstalaEnvioReqRemoto(EnviaReqRemoto);
    registraJanela("FrmSuporteGeraBDreqNet", [] { return new FrmSuporteGeraBDreqNet; });
    registraJanela("mnuLancamentoReqViaLink", [] { return new FrmLancamentoReqViaLink; });
}

} // namespace rq::web
