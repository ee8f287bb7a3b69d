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

void Registra()
{
    registraAcao("mnucadmunicipio", [] { abreUnica<frmcadmunicipio>("frmcadmunicipio"); });
    registraAcao("mnucadlocalidade", [] { abreUnica<frmcadlocalidade>("frmcadlocalidade"); });
    registraAcao("mnucadbairro", [] { abreUnica<frmcadbairro>("frmcadbairro"); });
    registraAcao("mnucadlogradouro", [] { FrmCadLogradouro::Abre(); });
    registraAcao("FrmImpBairro", [] { FrmImpBairro::Abre(); });
    registraAcao("FrmImpLogradouro", [] { FrmImpLogradouro::Abre(); });
    registraAcao("mnucontrole", [] { FrmCadControle::Abre(); });
}

} // namespace rq::registers
