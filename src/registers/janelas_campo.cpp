/*
 * Ties menu names and one form name to the calls that open the registers, frmcadVeiculo through
 * abreUnica and the others through their own Abre.
 */
#include "registers/janelas_campo.h"
#include "registers/frmcad_lacrehd.h"
#include "registers/frmcadequipeos.h"
#include "registers/frmcadimpedimentosleituraos.h"
#include "registers/frmcadmembros.h"
#include "registers/frmcadveiculo.h"

#include "common/janelas.h"

namespace rq {

void registraJanelasCampo()
{
    registraAcao("mnuCadVeiculo", [] { registers::abreUnica<registers::frmcadVeiculo>("frmcadVeiculo"); });
    registraAcao("mnuMembros", [] { FrmCadMembros::Abre(); });
    registraAcao("mnuEquipe", [] { FrmCadEquipeOS::Abre(); });
    registraAcao("mnuimpedimento", [] { FrmCadImpedimentosLeituraOS::Abre(); });
    registraAcao("FrmCad_LacreHd", [] { FrmCad_LacreHd::Abre(); });
    // Same name as above but registered for a call with a value, which reaches Abre unchanged.
    registraAcaoValor("FrmCad_LacreHd", [](const QString &numero) { FrmCad_LacreHd::Abre(numero); });
}

} // namespace rq
