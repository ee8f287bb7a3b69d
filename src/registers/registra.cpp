#include "registers/registra.h"
#include "registers/frmcadbairro.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadlogradouro.h"
#include "registers/frmcadlocalidade.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmcados_classific.h"
#include "registers/frmcados_vistoria.h"
#include "registers/frmcadtipoligacao.h"
#include "registers/frmcadtiporequerimento.h"
#include "registers/frmimpbairro.h"
#include "registers/frmimplogradouro.h"
#include "registers/janelas_campo.h"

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
    registraAcao("mnutipodeligacao", [] { abreUnica<FrmCadTipoLigacao>("FrmCadTipoLigacao"); });
    registraAcao("mnutipodeRequerimento", [] { abreUnica<FrmCadTipoRequerimento>("FrmCadTipoRequerimento"); });
    registraAcao("mnuClassificacaoDaOS", [] { abreUnica<FrmCadOS_Classific>("FrmCadOS_Classific"); });
    registraAcao("mnuVistoriaDaOS", [] { abreUnica<FrmCadOS_Vistoria>("FrmCadOS_Vistoria"); });
    registraAcao("mnucontrole", [] { FrmCadControle::Abre(); });
    registraJanelasCampo();
}

} // namespace rq::registers
