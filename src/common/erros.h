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
// the transaction goes on (or is rolled back by its owner).
template <class F>
bool Protege(int &resposta, int &contador, F &&passo, int linha = 0)
{
    db::RetryableStep ponto;
    for (;;) {
        try {
            passo();
            ponto.finish();
            return true;
        } catch (const std::exception &e) {
            ponto.undo();
            Trata_Erro(resposta, contador, DescricaoFalha(e), linha);
            if (resposta != 4)
                return false;
            ++contador;
        }
    }
}

// One activation's answer and counter, for procedures with several steps.
struct Protecao {
    int resposta = 0;
    int contador = 0;
    template <class F>
    bool operator()(F &&passo, int linha = 0) { return Protege(resposta, contador, passo, linha); }
};

} // namespace rq
