/*
 * Turns an instruction builder and a probe into a step callable that works on the open accounts
 * connection, and supplies a table probe and a column drop for use in such steps.
 */
#include "upgrade/etapas_contas_50_apoio.h"
#include "common/estado/estado.h"
#include "common/sqltexto.h"
#include "upgrade/catalogo.h"

namespace upgrade::contas50 {

Etapa etapaSondada(const Passo &p, contas40::Montador corpo, std::function<bool(Contexto &)> sondaDepois)
{
    return [p, corpo, sondaDepois](int &flag, int modo, const QString &banco) {
        db::Connection &c = *rq::estado().Conexao_Contas;
        Contexto x{c, nullptr, banco, bancoPrincipal(banco)};
        Corpo k;
        k.sondaDepois = [&] { return sondaDepois(x); };
        // Built before the probe is asked, so the builder also runs when the work is already
        // there.
        k.instrucoes = corpo(x);
        executaPasso(p, k, flag, modo, banco, c);
    };
}

bool existeTabela(const QString &nome) { return rq::Existe_ObjetoBD_NoLock(nome, "U"); }

Instrucao tiraColuna(Contexto &x, const QString &t, const QString &c)
{
    // x is held by reference: the instruction must run while the step's context is alive.
    return contas40::obra([&x, t, c] {
        const auto a = colunaAtual(x.c, t, c);
        if (!a)
            throw db::Error(db::ErrorKind::Other, QString::fromUtf8("A coluna %1.%2 não existe.").arg(t, c));
        removeColuna(t, a->coluna, a->indices)->executa(x);
    });
}

} // namespace upgrade::contas50
