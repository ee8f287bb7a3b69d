// The steps of both saves that hand a request of a remote-system type to the
// remote work-order queue.

#include "orders/direct/frmos_revelia.h"

#include "common/caixa.h"
#include "common/erros.h"
#include "common/regras.h"
#include "common/fila_remota.h"
#include "common/utf8.h"

namespace rq {

// Gives 0 when the request is not for the remote queue, 1 when the steps ran through, and 2 when
// the lock was not obtained.
int FrmOs_Revelia::EnfileiraReqRemoto(qint32 numRequerimento, const QString &dataRef, bool envia)
{
    if (!vUsaReqRemoto)
        return 0;
    Protecao p;
    qint16 origem = 0;
    // A failed read and an origin up to 89 both end here; 90 is the first that goes on.
    if (!p([&] { origem = reqremoto::RetornaOrigemOS_Req(ConexaoRequerimento(), numRequerimento, dataRef); }) ||
        origem <= 89)
        return 0;
    p([&] { reqremoto::InsereFilaReqRemoto(ConexaoRequerimento(), numRequerimento, dataRef); });
    BloqTempReqRemoto(true);
    // Tested straight after asking for the lock. Without it nothing is sent now and the clerk is
    // told to send later.
    if (!vTravaReqRemoto) {
        const QString texto = u("Tabela em uso. Tente enviar pela tela de impressão mais tarde.");
        Protecao log;
        log([&] { reqremoto::GravaLogReqRemoto(ConexaoRequerimento(), texto, numRequerimento); });
        caixa::MsgBox(texto, caixa::Critico, "Controle de Dados");
        return 2;
    }
    if (envia)
        EnviaFilaReqRemoto();
    BloqTempReqRemoto(false);
    return 1;
}

void FrmOs_Revelia::EnviaFilaReqRemoto()
{
    Protecao p;
    bool esperando = false;
    if (p([&] {
            // Sends when either value, 0 or 1, has something waiting; a failed check sends
            // nothing.
            esperando = reqremoto::ExisteFilaReqRemoto(ConexaoRequerimento(), 0, 0, {}) ||
                        reqremoto::ExisteFilaReqRemoto(ConexaoRequerimento(), 1, 0, {});
        }) &&
        esperando)
        reqremoto::EnviaReqRemoto(0);
}

} // namespace rq
