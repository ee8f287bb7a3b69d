#pragma once
// A window's side of db::Retrato (platform/db/retrato.h): a save or action
// refused because its row changed elsewhere, or is gone, since the screen
// loaded it is not a failure to retry; the screen shows the row as stored
// now and the clerk is told why nothing was done.
//
//     Protecao p;
//     if (!ProtegeCarga(p, [&] { GravaManobra(c, retrato_, mudou); }, [&] { carrega(codigo); }))
//         return;

#include "common/caixa.h"
#include "common/erros.h"
#include "platform/db/retrato.h"

#include <functional>
#include <optional>

namespace rq {

// Tells the clerk why nothing was done, after `recarrega` showed the row as
// stored now (a box on an "Exclamacao" style; the screen's own title).
void AvisaDesatualizado(const db::Desatualizado &d, const std::function<void()> &recarrega,
                        const QString &titulo = QStringLiteral("Controle de dados"));

// A window's hold found lost (db::Reserva::aoPerder): the screen shows the
// row as stored now (`recarrega`, which gives the hold up or takes it
// again), then the clerk is told what happened. `motivo` is copied first:
// it is often the lost hold's own, which the reload destroys.
void AvisaReservaPerdida(QString motivo, const std::function<void()> &recarrega,
                         const QString &titulo = QStringLiteral("Controle de dados"));

// Runs `passo` through the error translator as `p` does. The step opens and
// ends its own transaction: a Desatualizado leaves it rolled back, and is
// told (AvisaDesatualizado) with no Retry. False when nothing was done.
template <class F>
bool ProtegeCarga(Protecao &p, F &&passo, const std::function<void()> &recarrega,
                  const QString &titulo = QStringLiteral("Controle de dados"))
{
    std::optional<db::Desatualizado> recusa;
    const bool ok = p([&] {
        recusa.reset();
        try {
            passo();
        } catch (const db::Desatualizado &d) {
            recusa = d;
        }
    });
    if (!ok)
        return false;
    if (recusa) {
        AvisaDesatualizado(*recusa, recarrega, titulo);
        return false;
    }
    return true;
}

} // namespace rq
