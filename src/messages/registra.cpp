#include "messages/registra.h"
#include "messages/frmmonitoracorrespondencia.h"

#include "common/janelas.h"

namespace rq::mensagens {

void Registra()
{
    registraAcao("mnuEnviarSmsEmail", [] { FrmMonitoraCorrespondencia::AbreMenu(); });
}

} // namespace rq::mensagens
