#pragma once
// The frame every upgrade step runs in. A step is one row of fixed texts
// (version, status label, error labels, kind of handler) and a body: an
// optional whole-step probe before or after the status text, then its
// statements in order, each of which may be an operation on the schema.
//
// The frame shows "<version><database><label>" on PnlStatus of the status
// window, runs the statements, and on a failure asks as the step's handler
// says: plain mode, one critical box and the flag at 2; interactive mode,
// Yes goes on with the next statement, No sets 1, Cancel (or the box
// closed) sets 2. Each statement runs under a savepoint of the block's
// transaction, so a failed one leaves the block usable (PostgreSQL would
// refuse every later statement) and Yes can go on.

#include "upgrade/operacoes.h"

#include <QString>
#include <QVector>
#include <functional>
#include <type_traits>

namespace upgrade {

// Runs one unit of a step under a savepoint when a transaction is open, so a
// failed unit leaves the block usable (and Yes can go on).
template <class F>
auto protegido(db::Connection &c, F &&f) -> decltype(f())
{
    if (c.transactionDepth() == 0)
        return f();
    db::Transaction ponto(c);
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        ponto.commit();
    } else {
        auto r = f();
        ponto.commit();
        return r;
    }
}

// What a step does at a failure.
enum class Tratador {
    Quadro,         // the boxes and the flag
    SegueSemCaixa,  // none: passes over the failing statement, quietly
    EncerraSemCaixa // none: ends quietly at the failing statement
};

// One row of a step table: texts exact, typos kept.
struct Passo {
    QString nome;   // cc4000_CriaMenus
    QString versao; // "4.0.00 " (empty with an empty label: no status text)
    QString rotulo; // " - Criando menus"
    QString L;      // plain mode's label
    QString L2;     // interactive mode's label; empty: L
    Tratador tratador = Tratador::Quadro;
};

// One statement of a step. A guarded statement runs only when its probe
// answers false (the object is missing).
struct Instrucao {
    std::function<void()> faz;
    std::function<bool()> sonda;
};

struct Corpo {
    std::function<bool()> sondaAntes;  // whole step, before the status text: true ends it unseen
    std::function<bool()> sondaDepois; // whole step, after the status text
    QVector<Instrucao> instrucoes;
};

// An operation as a statement of a step (its own guard included).
Instrucao instrucao(Op op, Contexto &ctx);
// A plain SQL text of fixed wording as a statement of a step.
Instrucao instrucao(db::Connection &c, const QString &sql, const db::Binds &valores = {});

// Every step is called the same way: flag (0 in; 1 or 2 out on failure),
// mode (0 plain, other interactive), database name.
using Etapa = std::function<void(int &flag, int modo, const QString &banco)>;

// Runs one step on `c` (inside the block's transaction when one is open).
void executaPasso(const Passo &p, const Corpo &corpo, int &flag, int modo, const QString &banco, db::Connection &c);

// A text on the status panel (a step that reports its progress); shown
// only where there is a screen to show it on.
void mostraStatus(const QString &texto);
// The status text of a step on a database.
QString textoStatus(const Passo &p, const QString &banco);
// The failure's number as the boxes show it: the server's code, or the
// generic failure number when the driver gives none.
QString numeroFalha(const std::exception &e);
// The box text of a failure, as the mode shows it.
QString textoFalha(const Passo &p, int modo, const QString &numero, const QString &descricao);

} // namespace upgrade
