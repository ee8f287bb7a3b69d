#pragma once
// What the customer additional-data dialogs hand back to the request window
// that opened them; the window saves it with its request.

#include <QString>
#include <QVector>

namespace rq {

// A bill's cut-off term. `dv` and `valor` are empty when the entry came from
// a stored request; an empty `data` asks to remove the bill's term.
struct PrazoCorte {
    QString codLigacao; // digits, "00123" in a hand-back
    QString mes;        // YYYYMM
    QString dv;
    QString valor; // as shown, "1.234,56"
    QString data;  // "dd/mm/yyyy" or empty
};

// The fixed consumption of a connection; nothing was handed back while
// `codLigacao` is blank.
struct ConsumoFixo {
    QString codLigacao; // "00123"
    QString dtCadastro, dtTermino; // "dd/mm/yyyy"
    QString consumo;    // as typed
    QString situacao;   // "A", "C" or "F"
    QString ocorrencia; // two digits
    bool vazio() const { return codLigacao.trimmed().isEmpty(); }
};

} // namespace rq
