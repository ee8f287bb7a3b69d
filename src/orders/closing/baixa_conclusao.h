#pragma once
// One order's closing from its checks to what follows the commit, over the
// closing's value: the checks and questions (until they pass once), the
// save, its answers asked with the save rolled back (the request's
// cancellation, the exchanged meter's lower reading), a box changed
// elsewhere, the translator's retry of a failure; then the remote queue,
// the transfer, the critique line of a remote run and the printing.
// The manual window and the remote run both close an order through it;
// what only the caller can do comes in through `PassosFechamento`.
//
//   baixa::PassosFechamento p{confere, satelites, mostra, ...};
//   baixa::ConcluiFechamento(req, contas, e, conversa, ganchos, apoio, p);

#include "orders/closing/baixa_fechamento.h"

namespace rq::baixa {

struct PassosFechamento {
    // Gathers the value and checks it (steps 1 to 14); false: refused, and
    // the refusal already told. Run again from the start after a failure.
    std::function<bool(Fechamento &f, Decisoes &d)> confere;
    // The other tabs as they are now put on the value, before each save
    // (the checks may have filled some); empty: the value's own.
    std::function<void(Fechamento &f)> outrasAbas;
    // A refusal or notice told as the caller tells it.
    std::function<void(const Recusa &)> mostra;
    // After a box changed elsewhere too, outside a remote run: the order as
    // stored now.
    std::function<void()> recarrega;
    // Each save that returned (the services list's choice is done once
    // `servicosGravados`).
    std::function<void(const ResultadoGravacao &)> gravacao;
    // After the commit: the reconnection notice, the window emptied for the
    // next order, a report printed by its number.
    std::function<void()> religacao, limpa;
    std::function<void(const QString &numero)> imprime;
    QString osRemota; // the remote run's order, named in its critique line
};

enum class FimFechamento {
    Gravada,     // committed, the follow-ups done
    Recusada,    // a check, a question or the save refused; told
    Interrompida // a failure the clerk did not retry, or a changed box
};

// The exchanged meter's lower reading, asked with the save rolled back.
Pergunta PerguntaTrocaMenorLeitura();

// `req` holds the save's transaction, `contas` reads the connection the
// transfer created. The save's flags in `e` start cleared.
FimFechamento ConcluiFechamento(db::Connection &req, db::Connection &contas, EstadoBaixa &e,
                                const Conversa &conversa, const GanchosFechamento &g, ApoioGravacao &a,
                                const PassosFechamento &p);

} // namespace rq::baixa
