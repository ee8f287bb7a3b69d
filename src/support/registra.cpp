/*
 * Ties each support window's name to a function that opens it, so that other code can reach the
 * window by text alone. Nothing is created until an action runs.
 */
#include "support/registra.h"

#include "common/janelas.h"
#include "support/batch/frmsuportetecnico04.h"
#include "support/batch/frmsuportetecnico06.h"
#include "support/collector/frmsuportetecnico09.h"
#include "support/menu/frmsuporte.h"
#include "support/repair/frmsuportetecnico11.h"
#include "support/resend/frmsuportetecnico01.h"
#include "support/resend/frmsuportetecnico02.h"
#include "support/slips/frmsuportetecnico08.h"
#include "support/tools/frmsuportetecnico07.h"
#include "support/workorders/frmsuportetecnicoreq10.h"
#include "support/writeoff/frmsuportetecnico03.h"

namespace rq::suporte {

// The names must equal, letter for letter, those in the menu tables; a mismatch shows up only when
// the option is chosen, as a "não está disponível" line in the status bar. It must therefore run
// before a menu is used. A new tool needs its line here as well as its row in a menu.
void Registra()
{
    registraAcao("MnuRotinasDeSuporte", [] { FrmSuporte::Abre(); });
    registraAcao("FrmSuporteTecnico", [] { FrmSuporteTecnico::Abre(); });
    registraAcao("FrmSuporteTecnico11", [] { FrmSuporteTecnico11::Abre(); });
    registraAcao("FrmSuporteTecnico01", [] { FrmSuporteTecnico01::Abre(); });
    registraAcao("FrmSuporteTecnico02", [] { FrmSuporteTecnico02::Abre(); });
    registraAcao("FrmSuporteTecnico07", [] { FrmSuporteTecnico07::Abre(); });
    registraAcao("FrmSuporteTecnico09", [] { FrmSuporteTecnico09::Abre(); });
    registraAcao("FrmSuporteTecnico08", [] { FrmSuporteTecnico08::Abre(); });
    registraAcao("FrmSuporteTecnico03", [] { FrmSuporteTecnico03::Abre(); });
    registraAcao("FrmSuporteTecnico04", [] { FrmSuporteTecnico04::Abre(); });
    registraAcao("FrmSuporteTecnico06", [] { FrmSuporteTecnico06::Abre(); });
    registraAcao("FrmSuporteTecnicoReq10", [] { FrmSuporteTecnicoReq10::Abre(); });
}

} // namespace rq::suporte
