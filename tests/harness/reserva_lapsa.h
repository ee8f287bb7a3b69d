#pragma once
// A window's hold whose lease lapses unseen, as a workstation stopped past
// the lease's life leaves it: leases live two seconds (ticks every one) while a VidaCurta
// lives, and tomaAposLapso has another workstation's hold take the row
// once that lease has lapsed, with no event loop meanwhile (no renewal,
// and no tick to tell the window).

#include "platform/db/reserva.h"

#include <QDeadlineTimer>
#include <QThread>

namespace rqtest {

struct VidaCurta {
    VidaCurta() { db::Reserva::defineDuracao(2); }
    ~VidaCurta() { db::Reserva::defineDuracao(300); }
    VidaCurta(const VidaCurta &) = delete;
    VidaCurta &operator=(const VidaCurta &) = delete;
};

// False when the row was not taken within a few lease lives.
inline bool tomaAposLapso(db::Reserva &outra, const QString &tabela, const QString &onde, const db::Binds &binds = {})
{
    const QDeadlineTimer limite(8000);
    for (;;) {
        try {
            return outra.segura(tabela, onde, binds);
        } catch (const db::Error &e) {
            if (e.kind() != db::ErrorKind::Lock || limite.hasExpired())
                return false;
        }
        QThread::msleep(100);
    }
}

} // namespace rqtest
