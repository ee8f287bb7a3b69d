/*
 * Names the database copies of a closed month and opens one connection that reaches them.
 * ConexaoDoMes picks between that connection and the shared request one, so a caller works through
 * one pointer in both cases.
 */
#include "support/common/copias_fechamento.h"

#include "common/bancos_servidor.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "platform/db/alcance.h"

namespace rq::suporte {

CopiasFechamento NomesCopias(const QString &mmaaaa) { return {"REQ" + mmaaaa, "CC" + mmaaaa}; }

std::unique_ptr<db::Connection> AbreCopiasFechamento(const QString &mmaaaa, bool comContas)
{
    const CopiasFechamento n = NomesCopias(mmaaaa);
    QStringList copias{n.requerimento};
    if (comContas)
        copias << n.contas;
    // Every copy is checked before anything is opened.
    for (const QString &c : copias)
        if (!Verifica_BancoDados(c, true))
            return nullptr;
    const Estado &e = estado();
    std::unique_ptr<db::Connection> c;
    Protecao p;
    p([&] {
        c = db::openReaching(e.parametrosBanco, e.Conexao_Requerimento->ownDb(), e.Conexao_Requerimento->otherDb(),
                             copias);
    });
    return c;
}

db::Connection *ConexaoDoMes(const QString &mmaaaa, const QString &mesProcessamento, bool comContas,
                             std::unique_ptr<db::Connection> &propria)
{
    // Here the pointer is borrowed from estado() and `propria` stays untouched; in the other case
    // it is valid only while `propria` lives.
    if (mmaaaa == mesProcessamento)
        return estado().Conexao_Requerimento.get();
    propria = AbreCopiasFechamento(mmaaaa, comContas);
    return propria.get();
}

} // namespace rq::suporte
