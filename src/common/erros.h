#pragma once
// The error translator: every procedure that touches a database, a file or
// an outside component reports its failures here.

#include "platform/db/passo.h"

#include <QString>
#include <exception>

namespace rq {

// Shows the translated message (unless a retry is still running silently)
// and leaves the operator's answer in `resposta`: 1 OK, 2 Cancel, 4 Retry.
void Trata_Erro(int &resposta, int &contador, const QString &descricao, int linha = 0);

// The message text for a failure description, and the box style (69 or 16).
QString MensagemErro(const QString &descricao, int linha, int *estilo = nullptr);
QString NomeMaquinaErro(const QString &descricao);

QString DescricaoFalha(const std::exception &e);

// The calling protocol: runs the step; on a failure asks the translator and
// runs it again while the answer is Retry. False when the caller must leave.
// A failed step run inside an open transaction is undone alone first, so
// the transaction goes on (or is rolled back by its owner). `recusa` takes a
// failure off the translator's hands when it answers true (it told the clerk
// itself), and the step ends there.
template <class F, class R>
bool ProtegeOu(int &resposta, int &contador, F &&passo, int linha, R &&recusa)
{
    db::RetryableStep ponto;
    for (;;) {
        try {
            passo();
            ponto.finish();
            return true;
        } catch (const std::exception &e) {
            ponto.undo();
            if (recusa(e))
                return false;
            Trata_Erro(resposta, contador, DescricaoFalha(e), linha);
            if (resposta != 4)
                return false;
            ++contador;
        }
    }
}

template <class F>
bool Protege(int &resposta, int &contador, F &&passo, int linha = 0)
{
    return ProtegeOu(resposta, contador, passo, linha, [](const std::exception &) { return false; });
}

// One activation's answer and counter, for procedures with several steps.
struct Protecao {
    int resposta = 0;
    int contador = 0;
    template <class F>
    bool operator()(F &&passo, int linha = 0) { return Protege(resposta, contador, passo, linha); }
};

// A refusal the program raised with the clerk's words in it (a field's rule,
// a save's rule), told from a failure by its type: the database layer's
// db::Error, the report engine's and anything that is no std::runtime_error
// (a logic or allocation fault) are failures, the translator's to name.
bool EhRecusa(const std::exception &e);
// Shows a refusal's words as they stand, in the window's own box; false,
// showing nothing, for a failure.
bool MostraRecusa(const std::exception &e, int estilo, const QString &titulo);

// A window's step (a field's rule, a click, a save) whose refusals carry the
// clerk's words: those are shown in the window's box and the step ends; a
// failure goes to the translator, whose Retry runs the step again. True
// when the step ran to its end.
template <class F>
bool ProtegeRecusa(Protecao &p, F &&passo, int estilo, const QString &titulo)
{
    return ProtegeOu(p.resposta, p.contador, passo, 0,
                     [&](const std::exception &e) { return MostraRecusa(e, estilo, titulo); });
}

} // namespace rq
