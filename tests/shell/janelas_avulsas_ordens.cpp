// The work-order windows' pop-ups that no menu entry opens, for the checks
// that walk every window (limits of the text boxes ...). The manual file
// pick (FrmOS_RecebeArqManual) has no text box and opens only over files.

#include "harness/janelas_registradas.h"

#include "orders/closing/frmos_baixa.h"
#include "orders/closing/frmos_baixa_adicional.h"
#include "orders/returns/frmencerraloteos.h"
#include "orders/returns/frmos_baixa_reqremoto.h"

namespace {

using namespace rq;

// The seal window hangs from a closing window.
const rqtest::RegistraAvulsa kLacre("FrmOS_Baixa_Adicional", []() -> QWidget * {
    FrmOS_Baixa *baixa = FrmOS_Baixa::Abre(false);
    return baixa ? FrmOS_Baixa_Adicional::Abre(baixa, {}, {}) : nullptr;
});
const rqtest::RegistraAvulsa kReqRemoto("FrmOS_Baixa_ReqRemoto",
                                        [] { return FrmOS_Baixa_ReqRemoto::Abre(false, false); });
// A batch line the store does not know still opens the window, empty.
const rqtest::RegistraAvulsa kEncerraLote("FrmEncerraLoteOS", [] { return Abre_EncerramentoLote("000001"); });

} // namespace
