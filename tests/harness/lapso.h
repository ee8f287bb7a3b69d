#pragma once
// A window's hold that lapses while its workstation stands still (no event
// loop past the lease's life, as a program stopped in a debugger or a
// machine asleep), and another workstation that takes the row meanwhile and
// saves it. The window still believes it holds the row: its renewal tick has
// not run yet, so what its save does next is the window's own.

#include "harness/duas_estacoes.h"
#include "platform/db/reserva.h"

#include <QThread>
#include <gtest/gtest.h>

namespace rqtest {

// The holds taken while it lives have leases of one second.
struct ReservasCurtas {
    ReservasCurtas() { db::Reserva::defineDuracao(1); }
    ~ReservasCurtas() { db::Reserva::defineDuracao(300); }
    ReservasCurtas(const ReservasCurtas &) = delete;
    ReservasCurtas &operator=(const ReservasCurtas &) = delete;
};

// As workstation `b`, on its connection `c`: refused while the first
// workstation's lease lives, then, past its life with no event loop run,
// takes the rows of `tabela` that `onde` selects and writes `sql` through
// that hold (empty: only holds and lets go).
inline void lapsaEOutraGrava(SegundaEstacao &b, db::Connection &c, const QString &tabela, const QString &onde,
                             const QString &sql)
{
    db::Reserva dela(c);
    b.como([&] {
        // SQLite watches another machine's lease for its life from here.
        EXPECT_THROW(dela.segura(tabela, onde), db::Error) << "the window's hold was not there";
        QThread::msleep(1300);
        ASSERT_TRUE(dela.segura(tabela, onde)) << tabela.toStdString();
        if (!sql.isEmpty())
            dela.grava(sql);
        dela.confirma();
    });
}

} // namespace rqtest
