#include "common/carga_tela.h"

namespace rq {

void AvisaDesatualizado(const db::Desatualizado &d, const std::function<void()> &recarrega, const QString &titulo)
{
    if (recarrega)
        recarrega();
    caixa::MsgBox(d.texto(), caixa::Exclamacao, titulo);
}

} // namespace rq
