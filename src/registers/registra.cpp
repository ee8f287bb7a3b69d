#include "registers/registra.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadmunicipio.h"
#include "registers/janelas_campo.h"

#include "common/janelas.h"

namespace rq::registers {

namespace {
QPointer<frmcadmunicipio> gMunicipio;
} // namespace

void Registra()
{
    registraAcao("mnucadmunicipio", [] { abreUnica(gMunicipio); });
    registraAcao("mnucontrole", [] { FrmCadControle::Abre(); });
    registraJanelasCampo();
}

} // namespace rq::registers
