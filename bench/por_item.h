#pragma once
// The transaction structure of a run that keeps each item (request, order)
// on its own, for a yardstick to issue it too: a commit per item, or on
// SQLite, where a commit over the files syncs them, each item a savepoint
// of a group committed once it has run `grupoMs`. With `umaTransacao` the
// whole run is one transaction instead (read beside it: what the commits
// cost).

#include "platform/db/banco.h"
#include "platform/db/reserva.h"

#include <QElapsedTimer>
#include <optional>

class TransacoesPorItem {
public:
    TransacoesPorItem(db::Connection &c, int grupoMs, bool umaTransacao)
        : c_(c), grupoMs_(grupoMs), agrupa_(c.backend() == db::Backend::SQLite)
    {
        if (umaTransacao)
            tudo_.emplace(c_);
    }
    // The item's statements in its own transaction (a savepoint of the
    // group); as they come in the one transaction.
    template <class F> void item(F &&f)
    {
        if (tudo_) {
            f();
            return;
        }
        if (agrupa_ && !grupo_) {
            grupo_.emplace(c_);
            desde_.start();
        }
        db::Transaction t(c_);
        f();
        t.commit();
        if (grupo_ && desde_.elapsed() >= grupoMs_)
            fechaGrupo();
    }
    // Commits what is open.
    void fim()
    {
        fechaGrupo();
        if (tudo_) {
            tudo_->commit();
            tudo_.reset();
        }
    }

private:
    void fechaGrupo()
    {
        if (!grupo_)
            return;
        grupo_->commit();
        grupo_.reset();
    }
    db::Connection &c_;
    const int grupoMs_;
    const bool agrupa_;
    std::optional<db::Transaction> tudo_, grupo_;
    QElapsedTimer desde_;
};

// A transfer run holds its work table, so the requests' file has the row
// leases' table, which a writer's re-read consults: a yardstick's file too.
inline void leasesAsInARun(db::Connection &c)
{
    db::Reserva r(c);
    r.segura("Requerimento", "num_requerimento = 1");
    r.libera();
}
