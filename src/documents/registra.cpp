#include "documents/registra.h"
#include "documents/protocol/frmprotocolo.h"
#include "documents/routing/frmtramitacao_caddepartamento.h"
#include "documents/routing/frmtramitacao_guiaderemessa.h"

#include "common/janelas.h"

namespace rq::documentos {

void Registra()
{
    registraJanela("mnuProtocolo", [] { return new FrmProtocolo; });
    registraJanela("mnuTramitacao", [] { return new frmTramitacao_GuiadeRemessa; });
    // The consultation shows the guide window and hands it a guide number.
    registraAcaoValor("frmTramitacao_GuiadeRemessa", [](const QString &guia) {
        executaAcao("mnuTramitacao");
        if (auto *w = frmTramitacao_GuiadeRemessa::aberta())
            w->Verifica_Num_Remessa(guia);
    });
    // Also the guide window's CmdNovoDepartamento.
    registraAcao("mnuTramitacaoDepartamento", [] { mostraJanela(new frmTramitacao_CadDepartamento); });
}

} // namespace rq::documentos
