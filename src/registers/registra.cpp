#include "registers/registra.h"
#include "registers/frmcadcontrole.h"
#include "registers/frmcadmunicipio.h"
#include "registers/frmcados_classific.h"
#include "registers/frmcados_vistoria.h"
#include "registers/frmcadtipoligacao.h"

#include "common/janelas.h"

namespace rq::registers {

namespace {
QPointer<frmcadmunicipio> gMunicipio;
QPointer<FrmCadTipoLigacao> gTipoLigacao;
QPointer<FrmCadOS_Classific> gClassificacao;
QPointer<FrmCadOS_Vistoria> gVistoria;
} // namespace

void Registra()
{
    registraAcao("mnucadmunicipio", [] { abreUnica(gMunicipio); });
    registraAcao("mnutipodeligacao", [] { abreUnica(gTipoLigacao); });
    registraAcao("mnuClassificacaoDaOS", [] { abreUnica(gClassificacao); });
    registraAcao("mnuVistoriaDaOS", [] { abreUnica(gVistoria); });
    registraAcao("mnucontrole", [] { FrmCadControle::Abre(); });
}

} // namespace rq::registers
