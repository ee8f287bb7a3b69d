#pragma once
// A window's hold that lapses while its workstation stands still (no event
// loop past the lease's life, as a program stopped in a debugger or a
// machine asleep), and another workstation that takes the row meanwhile and
// saves it. The window still believes it holds the row: its renewal tick has
// not run yet, so what its save does next is the window's own.

#include "common/caixa.h"
#include "harness/duas_estacoes.h"
#include "harness/espera.h"
#include "platform/db/reserva.h"

#include <QThread>
#include <functional>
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

// Lets the event loop run until the window's renewal tick tells the clerk
// the hold is lost: whether the box says what happened and that the screen
// was reloaded.
inline ::testing::AssertionResult avisouPerdaERecarregou(const caixa::Roteiro &r)
{
    if (!esperaAte([&] { return r.quantas() > 0; }))
        return ::testing::AssertionFailure() << "no box told the hold was lost";
    const QString t = r.ultima().texto;
    if (t.startsWith(QString::fromUtf8("A reserva deste registro ")) &&
        t.endsWith(QString::fromUtf8("A tela foi recarregada com o que está gravado agora: confira e refaça a alteração.")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << t.toStdString();
}

// The refusal of a save or delete that met a field changed elsewhere (the
// column as the engine names it: compared in lower case).
inline ::testing::AssertionResult recusouCampo(const caixa::Roteiro &r, const QString &campo)
{
    const QString esperado = QString::fromUtf8("O campo \"%1\" foi alterado em outra estação depois de carregado nesta "
                                               "tela. Nada foi gravado e a tela foi recarregada com o que está gravado "
                                               "agora: confira e refaça a alteração.")
                                 .arg(campo);
    for (const auto &c : r.caixas())
        if (c.texto.toLower() == esperado.toLower())
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.textos().join("|").toStdString();
}

// A register window's row held, its hold lapsed and the row saved by
// another workstation; then the window saves, deletes, or lets its tick run.
struct LapsoNaJanela {
    // Opens the window with the row as first stored, loaded, a box changed.
    std::function<void()> carrega;
    // The other workstation's connection to the row's database.
    std::function<db::Connection &(SegundaEstacao &)> conexao;
    QString tabela, onde, outra, campo;
    std::function<void()> grava, exclui;
    // The row and the screen as the other workstation left them, held again.
    std::function<void()> confere;
    std::function<void()> fecha;
};

// Each of the three: the save and the delete refused naming the field, the
// tick's box; then `confere`.
inline void verificaLapsos(const db::Params &params, const LapsoNaJanela &k)
{
    for (const char *faz : {"save", "delete", "tick"}) {
        SCOPED_TRACE(faz);
        ReservasCurtas curtas;
        caixa::Roteiro r;
        k.carrega();
        {
            SegundaEstacao b(params);
            lapsaEOutraGrava(b, k.conexao(b), k.tabela, k.onde, k.outra);
        }
        if (QString(faz) == "tick") {
            EXPECT_TRUE(avisouPerdaERecarregou(r));
        } else {
            (QString(faz) == "save" ? k.grava : k.exclui)();
            EXPECT_TRUE(recusouCampo(r, k.campo));
        }
        k.confere();
        k.fecha();
    }
}

} // namespace rqtest
