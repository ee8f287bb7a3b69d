/*
 * Loads execution-order rows joined to their requests into groups for display, and writes edited
 * orders and states back under row locks. Loading runs one query sorted by original request, opens
 * a group when that key changes, and settles each line's state in steps where a later one
 * overrides an earlier: OS_ORDEMEXEC.situacao, then the work order in OS, then the request's own
 * situacao. Saving walks the changes in passes: collect the keys, lock, compare with what the
 * screen read, and only then update.
 */
#include "orders/supervision/ordem_execucao.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/dialeto.h"
#include "platform/db/retrato.h"

#include <QStringList>
#include <optional>
#include <map>
#include <set>

namespace rq::supervisao {

namespace {

// Doubles as the marker by which a later save recognises an observation that already carries the
// note, so changing this text would make noted requests be noted again.
const QString kLiberacaoOE = u("* Liberação da OS. ");

// Builds the placeholders of an IN list: 3 gives "?, ?, ?". Zero gives an empty string, so callers
// add the IN clause only for a filter that has entries.
QString marcasOE(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

// The request's work order, and what it says of the line's state.
void osDaLinha(db::Connection &c, LinhaOrdemExec &l)
{
    // With several work orders for one request the lowest Situacao decides, a NULL coming before
    // them all. An order at 0 thus wins over a cancelled one at 2.
    const db::Rows os = c.query("SELECT Num_os, ano_os, dv_os, Situacao FROM OS WHERE num_requerimento = ? "
                                "AND data_ref_requerimento = ? ORDER BY Situacao NULLS FIRST LIMIT 1",
                                {l.num, l.ref});
    if (os.isEmpty()) {
        l.os = "-";
        return;
    }
    const db::Row &o = os.front();
    l.os = zeros(o.integer("Num_os"), 6) + "/" + o.text("ano_os").trimmed() + "-" + o.text("dv_os").trimmed();
    const qint64 s = o.integer("Situacao");
    // Returns before the closed colour is set, so the line keeps the colour chosen from its
    // OS_ORDEMEXEC situation.
    if (s == 0) {
        l.estado = "EMITIDA";
        return;
    }
    if (s == 2)
        l.estado = "CANCELADA";
    else if (s == 1 || s == 3 || s == 4 || s == 5)
        l.estado = "BAIXADA";
    // Reached for every Situacao other than 0. A value not named above changes the colour but
    // keeps the state the caller had set.
    l.cor = CorOrdemExec::Fechada;
}

} // namespace

QString NumeroOrdemExec(qint32 num, const QString &ref, int dv)
{
    // `ref` is year then month: 12, "202403" and 5 give "00012.032024-5".
    return zeros(num, 5) + "." + ref.right(2) + ref.left(4) + "-" + QString::number(dv);
}

QList<GrupoOrdemExec> BuscaOrdemExec(db::Connection &c, const FiltroOrdemExec &f)
{
    db::Binds b;
    const EnderecoServicoSQL en = EnderecoServico(c);
    QString sql = "SELECT e.num_requerimento, e.data_ref_requerimento, e.num_requerimento_orig, "
                  "e.data_ref_requerimento_orig, e.ordem_execucao, e.situacao, t.descricao, r.data_requerimento, "
                  "r.end_num_servico, r.dv_requerimento, r.situacao AS situacaoreq, " + en.rua +
                  " AS nome_logradouro, " + en.bairro + " AS nome_bairro "
                  "FROM OS_ORDEMEXEC e "
                  "JOIN REQUERIMENTO r ON r.num_requerimento = e.num_requerimento "
                  "AND r.data_ref_requerimento = e.data_ref_requerimento "
                  "JOIN TIPO_REQUERIMENTO t ON t.cod_requerimento = r.tipo_requerimento" + en.juncoes + " ";
    if (!f.municipios.isEmpty()) {
        // Reads `ba`, an alias this query gets from en.juncoes, so it has to follow those joins.
        // Its values are also bound first, because these placeholders stand before the dates in
        // the statement.
        sql += "JOIN " + tabContas(c, "Localidade") + " loc ON loc.cod_localidade = ba.cod_localidade "
               "AND loc.cod_municipio IN (" + marcasOE(f.municipios.size()) + ") ";
        for (qint64 m : f.municipios)
            b << m;
    }
    // The final day is taken whole.
    sql += "WHERE r.data_requerimento < ? ";
    // An exclusive bound at the next midnight: for 31 March it is 1 April 00:00, so a request
    // registered at 23:59 on the 31st is still found.
    b << f.fim.addDays(1).startOfDay();
    if (f.inicio.isValid()) {
        sql += "AND r.data_requerimento >= ? ";
        b << f.inicio.startOfDay();
    }
    // The loop below detects groups by comparing neighbouring rows, so rows of one original
    // request must be adjacent; ordem_execucao then gives the order inside the group.
    sql += "ORDER BY e.num_requerimento_orig, e.data_ref_requerimento_orig, e.ordem_execucao";
    const db::Rows linhas = c.query(sql, b);

    QString filtroTipos;
    db::Binds bTipos;
    if (!f.tipos.isEmpty()) {
        filtroTipos = " AND tipo_requerimento IN (" + marcasOE(f.tipos.size()) + ")";
        for (int t : f.tipos)
            bTipos << t;
    }
    QList<GrupoOrdemExec> grupos;
    bool mostrado = false;
    bool debitoGrupo = false;
    qint64 origAnterior = -1;
    QString refOrigAnterior;
    for (const db::Row &r : linhas) {
        const qint32 orig = qint32(r.integer("num_requerimento_orig"));
        const QString refOrig = r.text("data_ref_requerimento_orig").trimmed();
        // The empty test makes the first row start a group whatever the initial key values are.
        if (grupos.isEmpty() || orig != origAnterior || refOrig != refOrigAnterior) {
            origAnterior = orig;
            refOrigAnterior = refOrig;
            // Asks about the whole group, not this row: one request of a wanted type shows all the
            // group's loaded lines, whatever their own type. The dates are not repeated here, so
            // the matching request may lie outside the period.
            mostrado = f.tipos.isEmpty() ||
                       !c.query("SELECT 1 FROM REQUERIMENTO WHERE num_requerimento_orig = ? AND "
                                "data_ref_requerimento_orig = ?" + filtroTipos + " LIMIT 1",
                                db::Binds{orig, refOrig} + bTipos)
                            .isEmpty();
            // An unpaid slip of any request of the group holds its waiting lines.
            debitoGrupo = mostrado &&
                          !c.query("SELECT 1 FROM ESPELHO_CONTA s JOIN OS_ORDEMEXEC g "
                                   "ON g.num_requerimento = s.num_requerimento "
                                   "AND g.data_ref_requerimento = s.data_ref_requerimento "
                                   "WHERE g.num_requerimento_orig = ? AND g.data_ref_requerimento_orig = ? "
                                   "AND s.situacao = '0' LIMIT 1",
                                   {orig, refOrig})
                                .isEmpty();
            if (mostrado)
                grupos.append(GrupoOrdemExec());
        }
        if (!mostrado)
            continue;
        LinhaOrdemExec l;
        l.num = qint32(r.integer("num_requerimento"));
        l.ref = r.text("data_ref_requerimento").trimmed();
        l.dv = int(r.integer("dv_requerimento"));
        l.numOrig = orig;
        l.refOrig = refOrig;
        l.data = ParaDataHora(r.value("data_requerimento"));
        l.endereco = r.text("nome_logradouro").trimmed() + ", " + r.text("end_num_servico").trimmed() + " - " +
                     r.text("nome_bairro").trimmed();
        l.ordem = int(r.integer("ordem_execucao"));
        l.servico = r.text("descricao").trimmed();
        l.situacaoLida = int(r.integer("situacao"));
        // A situation outside 0 to 3 leaves the state empty and the colour at Nenhuma, unless the
        // steps below set them.
        switch (r.integer("situacao")) {
        case 0:
            l.estado = "AGUARDANDO";
            l.debito = debitoGrupo;
            l.cor = debitoGrupo ? CorOrdemExec::AguardandoPagamento : CorOrdemExec::Aguardando;
            break;
        case 1: l.estado = "AUTORIZADA"; l.cor = CorOrdemExec::Autorizada; break;
        case 2: l.estado = "IMEDIATA"; l.cor = CorOrdemExec::Imediata; break;
        case 3: l.estado = "EMITIDA"; l.cor = CorOrdemExec::Emitida; break;
        default: break;
        }
        osDaLinha(c, l);
        // Comes after osDaLinha so that it wins over the work order's state; the colour stays as
        // already chosen.
        if (r.integer("situacaoreq") >= 90)
            l.estado = "VISTORIA";
        grupos.last().append(l);
    }
    return grupos;
}

int GravaOrdemExec(db::Connection &c, const QList<AlteracaoOrdemExec> &alteracoes)
{
    int gravados = 0;
    db::Transaction t(c);
    const QString ondeOE = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
    // Gives the situation to store for a state the supervisor can set. Nothing is returned for the
    // rest, such as "BAIXADA" or "VISTORIA", and the save skips those lines; "EMITIDA" is handled
    // apart.
    const auto situacaoDe = [](const QString &estado) -> std::optional<int> {
        if (estado == "IMEDIATA")
            return 2;
        if (estado == "AUTORIZADA")
            return 1;
        if (estado == "AGUARDANDO")
            return 0;
        return std::nullopt;
    };
    // Held against the work-order issue, which marks the line when it
    // creates the order: every request first, then the lines, each by
    // reference, then number, as every writer of several requests takes
    // them, so two saves, an issue or a period cancellation never wait on
    // each other's rows.
    std::set<std::pair<QString, qint32>> requerimentos, linhas;
    // The sets sort by reference first because it leads the pair, and a request listed twice is
    // locked once. An "EMITIDA" line changes only its execution order, so its REQUERIMENTO row is
    // not locked.
    for (const AlteracaoOrdemExec &a : alteracoes) {
        const bool emitida = a.estado == "EMITIDA";
        if (!emitida && !situacaoDe(a.estado))
            continue;
        if (!emitida)
            requerimentos.insert({a.ref, a.num});
        linhas.insert({a.ref, a.num});
    }
    for (const auto &[ref, num] : requerimentos)
        c.query("SELECT OSConfirmada FROM REQUERIMENTO" + ondeOE + c.dialect().forUpdate(), {num, ref});
    // A line another supervisor moved or set since the screen read it is
    // not overwritten: the save is refused and the screen shows it anew.
    std::map<std::pair<qint32, QString>, const AlteracaoOrdemExec *> lidas;
    // A line takes part in the comparison only with both values present. The key here is number
    // then reference, the reverse of the sets above.
    for (const AlteracaoOrdemExec &a : alteracoes)
        if (a.ordemLida && a.situacaoLida)
            lidas[{a.num, a.ref}] = &a;
    for (const auto &[ref, num] : linhas) {
        const auto l = lidas.find({num, ref});
        if (l == lidas.end()) {
            c.query("SELECT situacao FROM OS_ORDEMEXEC" + ondeOE + c.dialect().forUpdate(), {num, ref});
            continue;
        }
        db::Retrato r("OS_ORDEMEXEC", "num_requerimento = ? AND data_ref_requerimento = ?", {num, ref});
        // Hands over the screen's values as the remembered ones, so confere compares them with the
        // row now in the table. This must precede the updates below, which change these same two
        // columns.
        r.lembra(db::Row({"ordem_execucao", "situacao"}, {*l->second->ordemLida, *l->second->situacaoLida}));
        r.confere(c);
    }
    for (const AlteracaoOrdemExec &a : alteracoes) {
        const db::Binds chave{a.num, a.ref};
        if (a.estado == "EMITIDA") {
            // Adds 1 when a row matched and 0 otherwise.
            gravados += c.exec("UPDATE OS_ORDEMEXEC SET ordem_execucao = ?" + ondeOE, db::Binds{a.ordem} + chave) > 0;
            continue;
        }
        const std::optional<int> situacao = situacaoDe(a.estado);
        if (!situacao)
            continue;
        // "S" releases the work order, "N" holds it. IMEDIATA releases at any position, AUTORIZADA
        // only in first place: order 1 gives "S", order 2 gives "N". AGUARDANDO always gives "N".
        const QString confirmada = *situacao == 2 || (*situacao == 1 && a.ordem == 1) ? "S" : "N";
        // One issued meanwhile is not held back again.
        if (!c.query("SELECT 1 FROM OS" + ondeOE + " LIMIT 1", chave).isEmpty())
            continue;
        if (a.debito) {
            const QString obs = c.scalar("SELECT observacaoReq FROM REQUERIMENTO" + ondeOE, chave).toString();
            // The release is noted once, however often the group is saved.
            const QString nova = obs.startsWith(kLiberacaoOE) ? obs : kLiberacaoOE + obs;
            c.exec("UPDATE REQUERIMENTO SET OSConfirmada = ?, observacaoReq = ?" + ondeOE,
                   db::Binds{confirmada, nova} + chave);
        } else {
            c.exec("UPDATE REQUERIMENTO SET OSConfirmada = ?" + ondeOE, db::Binds{confirmada} + chave);
        }
        // Keeps the line in step with the OSConfirmada just written; both updates belong to the
        // same transaction, so one is not stored without the other.
        c.exec("UPDATE OS_ORDEMEXEC SET ordem_execucao = ?, situacao = ?" + ondeOE,
               db::Binds{a.ordem, *situacao} + chave);
        ++gravados;
    }
    // An exception thrown earlier skips this, so no part of the save is committed.
    t.commit();
    return gravados;
}

} // namespace rq::supervisao
