/*
 * Turns a request into numbered work orders in one transaction and offers the reads and key
 * conversions the panel needs around it. LiberaRequerimento takes the request row first, then
 * draws a number from the counter, reads the request again and lets Atualiza_Tabelas create the
 * orders; the counter is written last, just before the commit. What the update step did comes back
 * through the ContextoLiberacao it shares with the caller. Keys are cut out of grid texts by fixed
 * positions, so the layout of those texts must not change.
 */
#include "orders/panel/numeracao_painel.h"

#include "common/digitos.h"
#include "common/estados.h"
#include "common/regras.h"
#include "orders/issue/impressao_os.h"
#include "platform/db/reserva.h"

#include <stdexcept>

namespace rq::painel {

// Positions count from 0 here: "000123.052024" gives num 123 and ref "202405". The stored yyyymm
// is the reverse of the mmyyyy shown, and a number that cannot be read becomes 0.
ChaveRequerimento ChaveRequerimento::deColuna(const QString &texto)
{
    ChaveRequerimento k;
    k.num = texto.left(6).trimmed().toInt();
    k.ref = texto.mid(9, 4) + texto.mid(7, 2);
    return k;
}

QString ChaveRequerimento::formatado() const { return zeros(num, 6) + "." + ref; }

// Puts the month back in front: 123 with "202405" gives "000123.052024", where formatado() gives
// "000123.202405".
QString ChaveRequerimento::paraImpressao() const { return zeros(num, 6) + "." + ref.mid(4, 2) + ref.left(4); }

namespace {

// An open bill of the request keyed by `num` and `ref` (parameters or the
// outer query's columns).
QString contaAbertaNum(db::Connection &c, const QString &num, const QString &ref)
{
    // num and ref are pasted into the SQL as they are, so pass placeholders or column names, not
    // values.
    return "EXISTS (SELECT 1 FROM " + tabReq(c, "espelho_conta") + " e WHERE e.num_requerimento = " + num +
           " AND e.data_ref_requerimento = " + ref + " AND (e.situacao = '0' OR e.situacao = 'D') AND e.valor <> 0)";
}

} // namespace

bool Verifica_Espelho_Conta(db::Connection &c, qint32 num, const QString &ref)
{
    return c.scalar("SELECT CASE WHEN " + contaAbertaNum(c, "?", "?") + " THEN 1 ELSE 0 END", {num, ref}).toInt() == 1;
}

SituacaoLiberacao LeSituacaoLiberacao(db::Connection &c, qint32 num, const QString &ref)
{
    const db::Rows r = c.query("SELECT r.situacao, r.observacaoReq, CASE WHEN " +
                                   contaAbertaNum(c, "r.num_requerimento", "r.data_ref_requerimento") +
                                   " THEN 1 ELSE 0 END AS conta_aberta FROM " + tabReq(c, "Requerimento") +
                                   " r WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ? LIMIT 1",
                               {num, ref});
    SituacaoLiberacao s;
    if (r.isEmpty())
        return s;
    s.encontrado = true;
    s.situacao = int(r.front().integer("situacao"));
    s.observacao = r.front().text("observacaoReq");
    s.contaAberta = r.front().integer("conta_aberta") == 1;
    return s;
}

namespace {

// Whether the request is due (scheduled moment reached) and has no open
// work order, read under the caller's hold in one statement.
FimLiberacao verificaRequerimentoNum(db::Connection &c, qint32 num, const QString &ref, const QDateTime &agora,
                                     db::Row *lido)
{
    // A missing moment never compares as reached.
    const db::Rows r = c.query("SELECT r.*, CASE WHEN r.data_agendamentoOS <= ? THEN 1 ELSE 0 END AS no_prazo_lib, "
                               "CASE WHEN EXISTS (SELECT 1 FROM " + tabReq(c, "OS") +
                                   " o WHERE o.tipo = 0 AND o.situacao = '0' AND o.num_requerimento = r.num_requerimento "
                                   "AND o.data_ref_requerimento = r.data_ref_requerimento) THEN 1 ELSE 0 END AS os_aberta_lib "
                                   "FROM " + tabReq(c, "Requerimento") +
                                   " r WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ? LIMIT 1" +
                                   c.dialect().forUpdate(),
                               {agora, num, ref});
    if (r.isEmpty())
        return FimLiberacao::NaoEncontrado;
    // The schedule is tested before the open order, so a request that fails both reports
    // ForaAgenda. lido is filled only when both pass.
    if (r.front().integer("no_prazo_lib") != 1)
        return FimLiberacao::ForaAgenda;
    if (r.front().integer("os_aberta_lib") == 1)
        return FimLiberacao::OSAberta;
    *lido = r.front();
    return FimLiberacao::Liberada;
}

} // namespace

FimLiberacao LiberaRequerimento(db::Connection &c, ContextoLiberacao &ctx, qint32 num, const QString &ref,
                                const QDateTime &agora, const QString &confirma, MemoriaNumeroOS *memoria)
{
    // Without a closed month there is no year to number the orders in.
    if (ctx.vDataRefAtual.trimmed().size() < 6)
        return FimLiberacao::SemFechamento;
    db::Transaction tr(c);
    // The request row before the counter, the order every writer follows;
    // it is read again below, after the counter's hold, in a new statement.
    // Gone, cancelled or moved since the screen read it: refused here.
    estados::seguraRequerimento(c, {num, ref}, estados::AcaoReq::EmitirOS, ctx.situacaoVista);
    const qint16 ano = qint16(ctx.vDataRefAtual.left(4).toInt());
    ReservaOS reserva;
    if (!ReservaNumeroOS(c, ano, reserva, memoria))
        return FimLiberacao::SemContador;
    db::Row requerimento;
    const FimLiberacao lido = verificaRequerimentoNum(c, num, ref, agora, &requerimento);
    // Each return between here and the commit lets the transaction go out of scope uncommitted,
    // which undoes its writes.
    if (lido != FimLiberacao::Liberada)
        return lido;
    if (!confirma.isEmpty()) {
        c.exec("UPDATE " + tabReq(c, "Requerimento") +
                   " SET OSconfirmada = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
               {confirma, num, ref});
        // Read again so that ctx.requerimento carries the new OSconfirmada into the update step;
        // the result is not needed, as the row is already held.
        verificaRequerimentoNum(c, num, ref, agora, &requerimento);
    }

    ctx.requerimento = requerimento;
    ctx.vNumeroOS = reserva.numero;
    ctx.vNumeroLivre = reserva.numero + 1;
    ctx.vAnoDaOS = ano;
    ctx.vDigitoOS = 0;
    // The outcome fields are cleared first, as a context that served another row would otherwise
    // pass off old orders or an old failure as this run's.
    ctx.vOSGeradas.clear();
    ctx.vFalhaProcesso = false;
    ctx.falha.clear();
    Atualiza_Tabelas(c, ctx);
    if (!ctx.falha.isEmpty())
        throw std::runtime_error(ctx.falha.toStdString());
    if (ctx.vFalhaProcesso)
        return FimLiberacao::Falha;
    const bool criou = !ctx.vOSGeradas.trimmed().isEmpty();
    // Nothing created: the counter goes back to where it stood, and only
    // the request's state change is kept.
    const qint32 gravado = criou ? ctx.vNumeroOS : reserva.contador;
    // If the counter stood at 41 and 42 was drawn, a run that creates nothing writes 41 back;
    // otherwise the value is ctx.vNumeroOS as the update step left it.
    c.exec("UPDATE " + tabReq(c, "UltNum_OrdemServico") + " SET num_os = ? WHERE indice = 1", {gravado});
    tr.commit();
    // Told only after the commit, so the memory does not keep a number that a rollback took back.
    if (memoria)
        memoria->gravado(ano, reserva, gravado, criou ? ctx.vNumeroOS : 0);
    return criou ? FimLiberacao::Liberada : FimLiberacao::SemOS;
}

void Limpa_TabelaTemporaria(db::Connection &c, const QString &tabela) { c.exec("DELETE FROM " + tabReq(c, tabela)); }

void PreencheTemporario(db::Connection &c, const QString &tabela, const QString &textoOS, int &quantidade)
{
    ++quantidade;
    // The index is padded to ten digits so that text order follows the count: "0000000002" sorts
    // before "0000000010". From "000123/2024-5" come 123, 2024 and 5.
    c.exec("INSERT INTO " + tabReq(c, tabela) + " (indice, campo04, valor06, valor11, valor12) VALUES (?, ?, ?, ?, ?)",
           {zeros(quantidade, 10), "ARQUIVO", textoOS.left(6).toInt(), textoOS.mid(7, 4).toInt(), textoOS.mid(12, 1).toInt()});
}

bool OSEnviadaOnLine(db::Connection &c, const QString &textoOS)
{
    if (textoOS.trimmed().isEmpty())
        return false;
    // A scalar without a row is invalid, so isValid() is the answer; the check digit is not part
    // of the lookup.
    return c
        .scalar("SELECT 1 FROM " + tabReq(c, "OS_COLETOR_OS") + " WHERE num_os = ? AND ano_os = ? AND situacao = 3 "
                "LIMIT 1",
                {textoOS.left(6).toInt(), textoOS.mid(7, 4).toInt()})
        .isValid();
}

} // namespace rq::painel
