#include "registers/registra.h"
#include "registers/frmcadmunicipio.h"

#include "common/janelas.h"

namespace rq::registers {

namespace {
QPointer<frmcadmunicipio> gMunicipio;
} // namespace

void Registra()
{
    registraAcao("mnucadmunicipio", [] { abreUnica(gMunicipio); });
}

} // namespace rq::registers
