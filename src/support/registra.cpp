#include "support/registra.h"

#include "common/janelas.h"
#include "support/menu/frmsuporte.h"
#include "support/repair/frmsuportetecnico11.h"

namespace rq::suporte {

void Registra()
{
    registraAcao("MnuRotinasDeSuporte", [] { FrmSuporte::Abre(); });
    registraAcao("FrmSuporteTecnico", [] { FrmSuporteTecnico::Abre(); });
    registraAcao("FrmSuporteTecnico11", [] { FrmSuporteTecnico11::Abre(); });
}

} // namespace rq::suporte
