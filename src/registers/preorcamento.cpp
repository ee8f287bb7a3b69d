/*
 * Edits, stores and prepares for printing the default budget lines of a request type and
 * connection type. On screen, PreOrcamento holds the lines and reprices them all after each
 * change. Saving compares three states of the quantities (as loaded, as wanted, as stored now)
 * under a table lock and writes only the differences. For printing, each stored pre-budget is
 * priced on its own and copied into TEMPORARIOREQ2. Values are never stored with the pre-budget,
 * only quantities; requests::precifica works them out on each use.
 */
#include "registers/preorcamento.h"

#include "common/controletelas.h"
#include "common/regras.h"
#include "common/estado/estado.h"
#include "registers/cadastro.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"
#include "requests/common/orcamento_requerimento.h"

#include <QMap>
#include <algorithm>
#include <optional>

namespace rq::registers {

namespace {
// The database name comes from the request connection in estado(), which must be set by then,
// while the statement itself runs on `c`.
QString tabReqPre(db::Connection &c, const QString &t) { return c.tableName(estado().Conexao_Requerimento->ownDb(), t); }

// "HH:MM" of an hour quantity.
QString horasTexto(db::Dinheiro qtde)
{
    return QString::number(requests::horasDe(qtde)).rightJustified(2, '0') + ":" +
           QString::number(requests::minutosDe(qtde)).rightJustified(2, '0');
}

bool antesNaLista(const LinhaPreOrcamento &a, const LinhaPreOrcamento &b)
{
    const QString ta = PreOrcamento::texto(a), tb = PreOrcamento::texto(b);
    // With a one-letter kind the first 34 characters are kind, " - " and the padded name (1 + 3 +
    // 30), so quantity and value do not affect the order. Equal texts fall back to the code, which
    // keeps the result definite because std::sort does not preserve the order of ties.
    return ta.left(34) != tb.left(34) ? ta.left(34) < tb.left(34) : a.codigo < b.codigo;
}
} // namespace

QString PreOrcamento::texto(const LinhaPreOrcamento &l)
{
    // Four blanks plus "HH:MM" fill the same nine places as a number, keeping the value column
    // aligned.
    const QString qtde = l.preco.hora ? QString(4, ' ') + horasTexto(l.qtde)
                                      : FormataNumero(l.qtde, 2, true).rightJustified(9, ' ');
    // With a one-letter kind and a name within 30 characters, the quantity starts at position 34,
    // the value at 43, the blanks at 53 and the code at 63, counting from 0. antesNaLista relies
    // on the first of these.
    return l.tipo + " - " + l.nome.trimmed().leftJustified(30, ' ') + qtde +
           FormataNumero(l.valor, 2, true).rightJustified(10, ' ') + QString(10, ' ') +
           QString::number(l.codigo).rightJustified(4, '0');
}

void PreOrcamento::limpa()
{
    linhas_.clear();
    totais_ = {};
}

bool PreOrcamento::Atualiza_Orcamento(db::Connection &c, const QString &mudanca, qint64 codigo, db::Dinheiro qtde)
{
    const db::Rows r = c.query("SELECT tipo, nome_servico, converte_hora, vl_fixo, perc_agua, perc_esgo FROM " +
                                   tabReqPre(c, "Servico") + " WHERE cod_servico = ?",
                               {codigo});
    // Leaves before the lines are touched, so an unknown item keeps its old line, if there is one.
    if (r.isEmpty())
        return false;
    // The old line goes in both cases, which keeps at most one line per code. With any `mudanca`
    // other than "Inclusão" this removal is the whole change.
    linhas_.erase(std::remove_if(linhas_.begin(), linhas_.end(),
                                 [&](const LinhaPreOrcamento &l) { return l.codigo == codigo; }),
                  linhas_.end());
    if (mudanca == QString::fromUtf8("Inclusão")) {
        LinhaPreOrcamento l;
        l.codigo = codigo;
        l.preco = requests::precoDe(r.front());
        l.tipo = l.preco.tipo;
        l.nome = r.front().text("nome_servico").trimmed();
        l.qtde = qtde;
        linhas_.push_back(l);
    }
    // Also needed after a removal, since the totals and the other lines' values may depend on the
    // line taken out.
    reprecifica();
    return true;
}

void PreOrcamento::reprecifica()
{
    // The lines are priced together, not one by one, because a fee is worked out from the totals
    // of its budget.
    QVector<requests::LinhaOrcamento> p;
    for (const LinhaPreOrcamento &l : linhas_)
        p.push_back({l.codigo, l.preco, l.qtde, {}});
    totais_ = requests::precifica(p);
    // Values return by position, so `linhas_` must keep its order until they are copied; sorting
    // earlier would give lines the values of others.
    for (int i = 0; i < linhas_.size(); ++i)
        linhas_[i].valor = p[i].valor;
    std::sort(linhas_.begin(), linhas_.end(), antesNaLista);
}

std::optional<TipoPreOrcamento> procuraTipoRequerimento(db::Connection &c, const QString &descricao)
{
    // Inactive types are found too, unlike in tiposRequerimentoAtivos, so a pre-budget of a
    // retired type can still be looked up. A repeated description gives the lowest code.
    const db::Rows r = c.query("SELECT Cod_requerimento, tipo FROM " + tabReqPre(c, "Tipo_Requerimento") +
                                   " WHERE TRIM(Descricao) = ? ORDER BY Cod_requerimento",
                               {descricao.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return TipoPreOrcamento{r.front().integer("Cod_requerimento"), int(r.front().integer("tipo"))};
}

std::optional<qint64> procuraTipoLigacao(db::Connection &c, const QString &descricao)
{
    // As with request types, the situation is not tested and the lowest code wins.
    const db::Rows r = c.query("SELECT cod_tipo_ligacao FROM " + tabReqPre(c, "Tipo_ligacao") +
                                   " WHERE TRIM(descricao) = ? ORDER BY cod_tipo_ligacao",
                               {descricao.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return r.front().integer("cod_tipo_ligacao");
}

QStringList tiposRequerimentoAtivos(db::Connection &c)
{
    QStringList out;
    for (const db::Row &r : c.query("SELECT Descricao FROM " + tabReqPre(c, "Tipo_Requerimento") +
                                    " WHERE Situacao = 'A' ORDER BY Cod_requerimento"))
        out << r.text("Descricao").trimmed();
    return out;
}

QStringList tiposLigacaoAtivos(db::Connection &c)
{
    QStringList out;
    for (const db::Row &r :
         c.query("SELECT descricao FROM " + tabReqPre(c, "Tipo_ligacao") + " WHERE Situacao = 'A' ORDER BY cod_tipo_ligacao"))
        out << r.text("descricao").trimmed();
    return out;
}

QVector<QPair<qint64, db::Dinheiro>> lePreOrcamento(db::Connection &c, qint64 tipoReq, qint64 tipoLig)
{
    QVector<QPair<qint64, db::Dinheiro>> out;
    // gravaPreOrcamento reads through this again under its lock, so both the screen's load and the
    // comparison can see the same set of lines.
    for (const db::Row &r : c.query("SELECT cod_servico_e_outros, qtde FROM " + tabReqPre(c, "Pre_Orcamento") +
                                        " WHERE cod_Requerimento = ? AND cod_tipo_ligacao = ? ORDER BY cod_servico_e_outros",
                                    {tipoReq, tipoLig}))
        out.push_back({r.integer("cod_servico_e_outros"), db::Dinheiro::deVariant(r.value("qtde"))});
    return out;
}

void gravaPreOrcamento(db::Connection &c, qint64 tipoReq, qint64 tipoLig, const QVector<LinhaPreOrcamento> &carregadas,
                       const QVector<LinhaPreOrcamento> &linhas, const QString &texto, const QString &janela)
{
    const QString tab = tabReqPre(c, "Pre_Orcamento");
    db::Transaction t(c);
    // Held before the re-read: a save of the same pre-budget meanwhile
    // waits and then sees these lines, instead of adding to them (or
    // failing on the key) past a read that could not see them.
    db::lockTable(c, tab);
    // Held so a delete of the connection type or of an item waits for this
    // save and finds it in use.
    if (tipoLig > 0)
        db::holdParent(c, tabReqPre(c, "Tipo_ligacao"), "cod_tipo_ligacao = ?", {tipoLig});
    // Reduces lines to code and quantity, the only things stored. If a code came twice, the later
    // line would count.
    auto quantidades = [](const QVector<LinhaPreOrcamento> &ls) {
        QMap<qint64, db::Dinheiro> m;
        for (const LinhaPreOrcamento &l : ls)
            m.insert(l.codigo, l.qtde);
        return m;
    };
    const QMap<qint64, db::Dinheiro> antes = quantidades(carregadas), depois = quantidades(linhas);
    QMap<qint64, db::Dinheiro> agora;
    for (const auto &[codigo, qtde] : lePreOrcamento(c, tipoReq, tipoLig))
        agora.insert(codigo, qtde);
    // The item's name for the conflict message: the wanted lines first, then the loaded ones,
    // which still know a removed item, and at last the bare code.
    auto nomeDe = [&](qint64 codigo) {
        for (const QVector<LinhaPreOrcamento> *ls : {&linhas, &carregadas})
            for (const LinhaPreOrcamento &l : *ls)
                if (l.codigo == codigo)
                    return l.nome.trimmed();
        return QString::number(codigo);
    };
    // Only the lines the clerk added, removed or changed; each one as
    // stored now must still be as loaded, unless it already is what the
    // clerk wants.
    QList<qint64> codigos = antes.keys();
    // The codes considered are those loaded or wanted. One found only in the table was added by
    // another workstation and is not visited, so it stays.
    for (qint64 k : depois.keys())
        if (!antes.contains(k))
            codigos << k;
    QList<qint64> mudou;
    for (qint64 k : codigos) {
        // No value means the line is absent, so additions and removals follow the same comparisons
        // as changed quantities.
        const std::optional<db::Dinheiro> lido = antes.contains(k) ? std::optional(antes.value(k)) : std::nullopt,
                                          quer = depois.contains(k) ? std::optional(depois.value(k)) : std::nullopt,
                                          guardado = agora.contains(k) ? std::optional(agora.value(k)) : std::nullopt;
        // Loaded 2 and wanted 2 is skipped even if 3 is stored now, leaving the other
        // workstation's change. Loaded 2, wanted 5 and stored 5 is skipped as already done.
        if (quer == lido || quer == guardado)
            continue;
        // Loaded 2, wanted 5 and stored 3 ends here; with 2 still stored the line goes on to be
        // written.
        if (guardado != lido)
            throw db::Desatualizado(db::Desatualizado::Motivo::Alterado, nomeDe(k));
        mudou << k;
    }
    // Writing starts only after every code has passed the comparison, so a conflict on the last
    // line finds nothing written.
    for (qint64 k : mudou) {
        if (!depois.contains(k)) {
            c.exec("DELETE FROM " + tab + " WHERE cod_Requerimento = ? AND cod_tipo_ligacao = ? AND cod_servico_e_outros = ?",
                   {tipoReq, tipoLig, k});
            continue;
        }
        // A service deleted since the screen listed it is no line to write.
        if (!requests::SeguraServico(c, k))
            throw db::Desatualizado(db::Desatualizado::Motivo::Alterado, nomeDe(k));
        // `agora` is still true at this point because the table has been locked since before it
        // was read; it decides between changing a row and adding one.
        if (agora.contains(k))
            c.exec("UPDATE " + tab +
                       " SET qtde = ? WHERE cod_Requerimento = ? AND cod_tipo_ligacao = ? AND cod_servico_e_outros = ?",
                   {depois.value(k).paraBanco(), tipoReq, tipoLig, k});
        else
            c.exec("INSERT INTO " + tab +
                       " (cod_Requerimento, cod_tipo_ligacao, cod_servico_e_outros, qtde) VALUES (?, ?, ?, ?)",
                   {tipoReq, tipoLig, k, depois.value(k).paraBanco()});
    }
    // Written on the same connection before the commit, so it stands or falls with the lines. It
    // is added even when `mudou` is empty.
    Grava_AuditoriaEm(c, "0", "283", " ", " ", " ", agoraAuditoria(), texto, "0", "N", operadorAuditoria(),
                      estado().NomeExecutavel, janela);
    t.commit();
}

void seguraTemporarioReq2(db::Reserva &r)
{
    // False means there was no row to hold. The row is then added on the holder's own connection
    // and the hold tried again, as the insert alone does not take it through the Reserva.
    if (r.segura("ctrl_temporarioreq2", "BloqReg = 1"))
        return;
    r.conexao().exec("INSERT INTO ctrl_temporarioreq2 (BloqReg) VALUES (1)");
    r.segura("ctrl_temporarioreq2", "BloqReg = 1");
}

int preencheTemporarioReq2(db::Connection &c)
{
    // Emptying and refilling share one transaction, so a failure midway does not leave the table
    // half filled. The table is common to all workstations, so the caller should hold
    // seguraTemporarioReq2 first.
    db::Transaction t(c);
    const QString tab = tabReqPre(c, "TEMPORARIOREQ2");
    c.exec("DELETE FROM " + tab);
    // The order by request and connection type is required: the loop below takes each run of equal
    // pairs as one pre-budget, and scattered rows would be priced in pieces.
    const db::Rows r = c.query(
        "SELECT p.cod_Requerimento, p.cod_tipo_ligacao, p.cod_servico_e_outros, p.qtde, s.tipo, s.nome_servico, "
        "s.converte_hora, s.vl_fixo, s.perc_agua, s.perc_esgo FROM " +
        tabReqPre(c, "Pre_Orcamento") + " p INNER JOIN " + tabReqPre(c, "Servico") +
        " s ON p.cod_servico_e_outros = s.cod_servico ORDER BY p.cod_Requerimento, p.cod_tipo_ligacao, "
        "p.cod_servico_e_outros");
    int escritas = 0;
    // `i` marks the first row of a pre-budget and `fim` the row after its last. Rows with pairs
    // (1,0), (1,0), (2,0) give 0 to 2, then 2 to 3. The row at `i` matches itself, so `fim` moves
    // at least one and the loop ends.
    for (int i = 0; i < r.size();) {
        // One pre-budget at a time: its fees take its own totals.
        int fim = i;
        QVector<requests::LinhaOrcamento> linhas;
        while (fim < r.size() && r[fim].integer("cod_Requerimento") == r[i].integer("cod_Requerimento") &&
               r[fim].integer("cod_tipo_ligacao") == r[i].integer("cod_tipo_ligacao")) {
            linhas.push_back({r[fim].integer("cod_servico_e_outros"), requests::precoDe(r[fim]),
                              db::Dinheiro::deVariant(r[fim].value("qtde")), {}});
            ++fim;
        }
        // Called for the values it fills into `linhas`; the totals it returns are not needed here.
        requests::precifica(linhas);
        for (int k = 0; k < linhas.size(); ++k) {
            // linhas[k] was built from row i + k, so the two stay paired as long as the pricing
            // keeps the order.
            const db::Row &l = r[i + k];
            const requests::LinhaOrcamento &p = linhas[k];
            const qint64 req = l.integer("cod_Requerimento"), lig = l.integer("cod_tipo_ligacao");
            // Zero padding makes text order follow the numbers: request type 2, connection type 1
            // and item 15 give "0020010015".
            const QString indice = QString::number(req).rightJustified(3, '0') +
                                   QString::number(lig).rightJustified(3, '0') +
                                   QString::number(p.codigo).rightJustified(4, '0');
            // Campo02 is text, so the quantity goes in already formatted as hours or as a number;
            // valor11 and valor12 carry the request and connection type codes.
            c.exec("INSERT INTO " + tab + " (Indice, Campo01, Campo02, valor01, valor11, valor12) VALUES (?, ?, ?, ?, ?, ?)",
                   {indice, p.preco.tipo + " - " + l.text("nome_servico").trimmed(),
                    p.preco.hora ? horasTexto(p.qtde) : FormataNumero(p.qtde, 2, true), p.valor.paraBanco(), req, lig});
            ++escritas;
        }
        i = fim;
    }
    t.commit();
    return escritas;
}

} // namespace rq::registers
