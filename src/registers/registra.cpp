#include "registers/registra.h"
#include "registers/frmcadbairro.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadlogradouro.h"
#include "registers/frmcadlocalidade.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmimpbairro.h"
#include "registers/frmimplogradouro.h"

#include "common/janelas.h"

namespace rq::registers {

namespace {
QPointer<frmcadmunicipio> gMunicipio;
QPointer<frmcadlocalidade> gLocalidade;
QPointer<frmcadbairro> gBairro;
} // namespace

void Registra()
{
    registraAcao("mnucadmunicipio", [] { abreUnica(gMunicipio); });
    registraAcao("mnucadlocalidade", [] { abreUnica(gLocalidade); });
    registraAcao("mnucadbairro", [] { abreUnica(gBairro); });
    registraAcao("mnucadlogradouro", [] { FrmCadLogradouro::Abre(); });
    registraAcao("FrmImpBairro", [] { FrmImpBairro::Abre(); });
    registraAcao("FrmImpLogradouro", [] { FrmImpLogradouro::Abre(); });
    registraAcao("mnucontrole", [] { FrmCadControle::Abre(); });
}

} // namespace rq::registers
