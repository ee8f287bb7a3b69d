/*
 * Opens the connections a month's report reads, choosing by month and mode between the live
 * databases and the closing copies. Each database is checked for existence before it is opened,
 * and whenever false is returned the caller's Bases is empty.
 */
#include "finance/reports/bases_relatorio.h"

#include "common/bancos_servidor.h"
#include "common/caixa.h"
#include "common/estado/estado.h"

namespace rq::relatorio {

namespace {
// A closing copy is a record of the month: the session refuses writes.
std::unique_ptr<db::Connection> abre(const QString &nome, const QString &outro, bool somenteLeitura)
{
    auto c = std::make_unique<db::Connection>(estado().parametrosBanco, nome, outro);
    c->open();
    if (somenteLeitura)
        c->exec(c->dialect().readOnlySession());
    return c;
}
} // namespace

bool Abre_BasesRelatorio(bool tecnico, const QString &mes, const QString &refAtual, Bases &b)
{
    const Estado &e = estado();
    b = Bases{};
    // "03/2024" becomes "032024", the form refAtual already has, so the two can be compared as
    // text.
    const QString mmaaaa = mes.left(2) + mes.right(4);
    const bool atual = mmaaaa == refAtual;
    const QString copiaContas = "cc" + mmaaaa;
    const bool copia = tecnico && !atual;
    const QString nomeContas = copia ? copiaContas : e.NomeBancodeDados_Contas;
    const QString nomeReq = copia ? "req" + mmaaaa : e.NomeBancodeDados_Requerimento;

    if (!Verifica_BancoDados(nomeContas, false)) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Atenção...! Banco de Dados ") + nomeContas +
                          QString::fromUtf8(".mdf não encontrado.") + "\r\n" + "Entre em contato",
                      caixa::Informacao, "Controle de Dados");
        return false;
    }
    b.contas = abre(nomeContas, {}, copia);
    if (!tecnico) {
        // Outside technical mode contas stays on the live database, and contas2 takes the closing
        // copy if the month is a past one and its copy exists.
        const bool temCopia = !atual && Verifica_BancoDados(copiaContas, false);
        b.contas2 = abre(temCopia ? copiaContas : e.NomeBancodeDados_Contas, {}, temCopia);
    }
    if (!Verifica_BancoDados(nomeReq, true)) {
        caixa::Beep();
        // The reset closes the accounts connections opened above.
        b = Bases{};
        return false;
    }
    b.req = abre(nomeReq, e.NomePadrao_Contas, copia);
    return true;
}

} // namespace rq::relatorio
