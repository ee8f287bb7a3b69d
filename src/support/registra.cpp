#include "support/registra.h"

#include "common/janelas.h"
#include "support/collector/frmsuportetecnico09.h"
#include "support/menu/frmsuporte.h"
#include "support/repair/frmsuportetecnico11.h"
#include "support/resend/frmsuportetecnico01.h"
#include "support/resend/frmsuportetecnico02.h"
#include "support/slips/frmsuportetecnico08.h"

namespace rq::suporte {

void Registra()
{
    registraAcao("MnuRotinasDeSuporte", [] { FrmSuporte::Abre(); });
    registraAcao("FrmSuporteTecnico", [] { FrmSuporteTecnico::Abre(); });
    registraAcao("FrmSuporteTecnico11", [] { FrmSuporteTecnico11::Abre(); });
    registraAcao("FrmSuporteTecnico01", [] { FrmSuporteTecnico01::Abre(); });
    registraAcao("FrmSuporteTecnico02", [] { FrmSuporteTecnico02::Abre(); });
    registraAcao("FrmSuporteTecnico09", [] { FrmSuporteTecnico09::Abre(); });
    registraAcao("FrmSuporteTecnico08", [] { FrmSuporteTecnico08::Abre(); });
}

} // namespace rq::suporte
