/*
 * Lists, reads, writes and deletes the processing steps of a request, and lists the batches it
 * travelled in. LeTramite hands out the step's fields together with the raw row; when that row
 * comes back to GravaTramite or ApagaTramite, it is compared with the table before anything is
 * changed. Without it, the write or delete goes by code alone. Outcomes the user can act on come
 * back as a ResultadoTramite, while a step changed by someone else surfaces as an exception.
 */
#include "consult/tramitacao.h"

#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/retrato.h"

#include <QDateTime>

namespace rq::consulta {

Tramites PreecheTramitacoes(db::Connection &req, qint32 num, const QString &ref)
{
    Tramites t;
    const QString tab = TabelaRequerimento(req, "REQUERIMENTO_TRAMITACAO");
    for (const db::Row &r : req.query("SELECT * FROM " + tab +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY cod_tramitacao",
                                      {num, ref.trimmed()})) {
        t.temPassos = true;
        LinhaTramite l;
        l.codigo = r.integer("cod_tramitacao");
        // The department is padded to 20 but not cut, so a longer name pushes the operation to the
        // right. The code follows 100 blanks at the end, ten digits wide (57 as "0000000057"), and
        // is also kept in l.codigo.
        l.texto = "DATA: " + ParaDataHora(r.value("data")).toString("dd/MM/yyyy") + "  DEP: " +
                  r.text("departamento").trimmed().leftJustified(20, ' ') + "  OP: " + r.text("operacao").trimmed() +
                  QString(100, ' ') + zeros(l.codigo, 10);
        t.linhas << l;
    }
    // Both lists come from the steps of all requests, not just this one, so they offer every
    // operation and department used so far.
    for (const db::Row &r : req.query("SELECT DISTINCT operacao FROM " + tab + " ORDER BY operacao"))
        if (!r.text("operacao").isEmpty())
            t.operacoes << r.text("operacao");
    for (const db::Row &r : req.query("SELECT DISTINCT departamento FROM " + tab + " ORDER BY departamento"))
        if (!r.text("departamento").isEmpty())
            t.departamentos << r.text("departamento");
    bool algum = false;
    // One line for each history entry, so a batch sent and then received appears twice. The inner
    // joins drop a batch without history; a request with just such batches gets the note below.
    for (const db::Row &r : req.query(
             "SELECT r.cod_remessa, h.data_tramitacao, h.depart_destino, h.status FROM " +
                 TabelaRequerimento(req, "Tramitacao_guiaRemessa") + " g INNER JOIN " +
                 TabelaRequerimento(req, "Tramitacao_Remessa") + " r ON g.cod_remessa = r.cod_remessa INNER JOIN " +
                 TabelaRequerimento(req, "Tramitacao_HistoricoRemessa") +
                 " h ON g.cod_remessa = h.cod_remessa WHERE g.num_requerimento = ? AND g.data_ref_requerimento = ? "
                 "ORDER BY h.data_tramitacao NULLS FIRST, r.cod_remessa NULLS FIRST",
             {num, ref.trimmed()})) {
        algum = true;
        const QString s = r.text("status").trimmed();
        // An unknown or empty status leaves the abbreviation blank; the line is still listed.
        const QString status = s == "E" ? "ENV" : s == "R" ? "REC" : s == "B" ? "BAI" : s == "D" ? "REA" : "";
        LinhaTramite l;
        l.remessa = r.integer("cod_remessa");
        l.texto = "DATA: " + ParaDataHora(r.value("data_tramitacao")).toString("dd/MM/yyyy") + "  " + status + ": " +
                  r.text("depart_destino").trimmed().left(20).leftJustified(20, ' ') + "  *REMESSA: " +
                  zeros(l.remessa, 6);
        // Overwritten on each row, so the last one stays: the batch with the latest movement, and
        // on equal dates the higher code. Changing the ORDER BY would change this result too.
        t.ultimaRemessa = l.remessa;
        t.linhas << l;
    }
    // Depends on batches alone: a request with steps but no batch shows its steps and then this
    // note. The `nota` flag tells the line from a real one.
    if (!algum) {
        LinhaTramite nota;
        nota.nota = true;
        nota.texto = rq::u("* Este requerimento ainda não foi anexado em nenhuma remessa.");
        t.linhas << nota;
    }
    return t;
}

namespace {

db::Retrato retratoTramite(qint64 codigo, const db::Row &carregado)
{
    db::Retrato r("REQUERIMENTO_TRAMITACAO", "cod_tramitacao = ?", {codigo});
    // These three columns are what counts as the step being changed by others; the date and
    // operator are not remembered.
    r.lembra(carregado, {"operacao", "departamento", "observacao"});
    r.rotulo("operacao", u("Operação")).rotulo("departamento", "Departamento").rotulo("observacao", u("Observação"));
    return r;
}

// `valores` as GravaTramite binds them: the date, department, observation,
// operator and operation from the third on.
ResultadoTramite alteraTramite(db::Connection &req, const PassoTramite &p, const db::Binds &valores)
{
    QVector<db::Alteracao> mudou;
    // The numbers are positions in `valores`; reordering the binds in GravaTramite would silently
    // compare and write the wrong columns. The comparison uses the text as it would be stored, cut
    // and upper-cased. If just the observation differs, `mudou` ends up with observacao, data and
    // operador, and the other two columns are left alone.
    for (const auto &[coluna, i] : {std::pair<QString, int>{"departamento", 3}, {"observacao", 4}, {"operacao", 6}})
        if (!db::mesmoValor(valores[i], p.carregado.value(coluna)))
            mudou.push_back({coluna, valores[i]});
    // The date and operator are those of the change, when there is one; a
    // step gone is not found even with nothing changed.
    if (!mudou.isEmpty()) {
        mudou.push_back({"data", valores[2], true});
        mudou.push_back({"operador", valores[5], true});
    }
    db::Transaction t(req);
    try {
        retratoTramite(p.codigo, p.carregado).grava(req, mudou);
    } catch (const db::Desatualizado &d) {
        // A removed step becomes an ordinary result. Other conflicts go on to the caller, with the
        // transaction uncommitted.
        if (d.motivo() == db::Desatualizado::Motivo::Removido)
            return ResultadoTramite::NaoEncontrado;
        throw;
    }
    t.commit();
    return ResultadoTramite::Gravado;
}

} // namespace

ResultadoTramite GravaTramite(db::Connection &req, qint32 num, const QString &ref, const PassoTramite &p,
                              const QString &operador, const QDate &hoje)
{
    // Checked before the database is touched; with both fields blank, the missing operation is the
    // one reported.
    if (p.operacao.trimmed().isEmpty())
        return ResultadoTramite::SemOperacao;
    if (p.departamento.trimmed().isEmpty())
        return ResultadoTramite::SemDepartamento;
    const QString tab = TabelaRequerimento(req, "REQUERIMENTO_TRAMITACAO");
    // The order serves the INSERT, the UPDATE and alteraTramite alike. Department, operator and
    // operation are cut to 20, 10 and 40 characters, the observation is not cut, and the date is
    // stored at midnight.
    const db::Binds valores{num, ref.trimmed(), QDateTime(hoje, QTime(0, 0)), p.departamento.left(20).toUpper(),
                            p.observacao.toUpper(), operador.left(10), p.operacao.left(40).toUpper()};
    // Code 0 means a step not yet stored. No code is given in the INSERT, nor is the new one
    // returned.
    if (p.codigo == 0) {
        req.exec("INSERT INTO " + tab +
                     " (num_requerimento, data_ref_requerimento, data, departamento, observacao, operador, operacao) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                 valores);
        return ResultadoTramite::Gravado;
    }
    // With the loaded row, just the changed columns are written, after comparison; without it, the
    // UPDATE below writes all seven.
    if (p.carregado.size() > 0)
        return alteraTramite(req, p, valores);
    db::Binds b = valores;
    b << p.codigo;
    // The code must be bound last, for the WHERE. No affected row means the step no longer exists.
    if (req.exec("UPDATE " + tab +
                     " SET num_requerimento = ?, data_ref_requerimento = ?, data = ?, departamento = ?, observacao = ?, "
                     "operador = ?, operacao = ? WHERE cod_tramitacao = ?",
                 b) == 0)
        return ResultadoTramite::NaoEncontrado;
    return ResultadoTramite::Gravado;
}

PassoLido LeTramite(db::Connection &req, qint64 codigo)
{
    PassoLido p;
    const db::Rows r = req.query("SELECT * FROM " + TabelaRequerimento(req, "REQUERIMENTO_TRAMITACAO") +
                                     " WHERE cod_tramitacao = ?",
                                 {codigo});
    // `achado` tells a missing step from one with empty fields.
    if (r.isEmpty())
        return p;
    p.achado = true;
    p.operacao = r.front().text("operacao");
    p.departamento = r.front().text("departamento");
    p.observacao = r.front().text("observacao").trimmed();
    p.operador = r.front().text("operador").toUpper();
    p.data = ParaDataHora(r.front().value("data")).date();
    // The row as stored, without the trimming and upper-casing done above, so that a later
    // comparison does not take those for changes.
    p.linha = r.front();
    return p;
}

void ApagaTramite(db::Connection &req, qint64 codigo, const db::Row &carregado)
{
    db::Transaction t(req);
    // The check shares the delete's transaction. Its result is not looked at, so it can stop the
    // delete just by throwing. An empty row skips it, and deleting a code already gone passes
    // silently.
    if (carregado.size() > 0)
        retratoTramite(codigo, carregado).confere(req);
    req.exec("DELETE FROM " + TabelaRequerimento(req, "REQUERIMENTO_TRAMITACAO") + " WHERE cod_tramitacao = ?",
             {codigo});
    t.commit();
}

} // namespace rq::consulta
