/*
 * Turns a body builder and a probe into an Etapa that runs on the accounts connection.
 */
#include "schema/upgrade/etapas_contas_50_apoio.h"
#include "common/estado/estado.h"

namespace upgrade::contas50 {

Etapa etapaSondada(const Passo &p, contas40::Montador corpo, std::function<bool(Contexto &)> sondaDepois)
{
    return [p, corpo, sondaDepois](int &flag, int modo, const QString &banco) {
        db::Connection &c = *rq::estado().Conexao_Contas;
        Contexto x{c, nullptr, banco, bancoPrincipal(banco)};
        Corpo k;
        // The probe holds x by reference, so k must not outlive this call.
        k.sondaDepois = [&] { return sondaDepois(x); };
        k.instrucoes = corpo(x);
        executaPasso(p, k, flag, modo, banco, c);
    };
}

} // namespace upgrade::contas50
