#include "support/registra.h"

#include "common/janelas.h"
#include "support/menu/frmsuporte.h"

namespace rq::suporte {

void Registra()
{
    registraAcao("MnuRotinasDeSuporte", [] { FrmSuporte::Abre(); });
    registraAcao("FrmSuporteTecnico", [] { FrmSuporteTecnico::Abre(); });
}

} // namespace rq::suporte
