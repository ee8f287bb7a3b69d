// The budget of a reopened registration change saved over: the window
// hands the writer its value and the charge as loaded, and keeps what the
// update drew.
#include "requests/registration/frmalteracaocadastral_integ.h"

#include "platform/db/reserva.h"
#include "requests/registration/gravacao_altcad.h"

namespace rq {

void FrmAlteracaoCadastral_Integ::Atualiza_Orcamento(db::Connection &c)
{
    vGrupoEstorno = vGrupoInclusao = 0;
    // The charge as stored when the request was loaded.
    std::optional<int> carregado;
    if (reservaReq_)
        carregado = int(reservaReq_->linhas().front().integer("Tipo_Cobranca"));
    altcadinteg::GuiasDaGravacao guias{vIndiceGuia, vGuiasGravadas};
    altcadinteg::GruposOrcamento grupos;
    if (!altcadinteg::AtualizaOrcamento(c, pedidoGravado(), carregado, vMesReferencia, guias, grupos, falhas_))
        vErroGravacao = true;
    vIndiceGuia = guias.indice;
    vGuiasGravadas = guias.gravadas;
    vGrupoEstorno = grupos.estorno;
    vGrupoInclusao = grupos.inclusao;
}

} // namespace rq
