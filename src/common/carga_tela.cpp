/*
 * Both routines reload the screen first and open the box after, so the clerk reads the reason over
 * the row as stored now.
 */
#include "common/carga_tela.h"

namespace rq {

void AvisaDesatualizado(const db::Desatualizado &d, const std::function<void()> &recarrega, const QString &titulo)
{
    // An empty function is allowed here; calling one would throw std::bad_function_call.
    if (recarrega)
        recarrega();
    caixa::MsgBox(d.texto(), caixa::Exclamacao, titulo);
}

void AvisaReservaPerdida(QString motivo, const std::function<void()> &recarrega, const QString &titulo)
{
    if (recarrega)
        recarrega();
    caixa::MsgBox(motivo + QString::fromUtf8(" A tela foi recarregada com o que está gravado agora: confira e refaça "
                                             "a alteração."),
                  caixa::Exclamacao, titulo);
}

} // namespace rq
