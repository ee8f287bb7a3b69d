/*
 * Reads and changes the pairs of codes in REQUERIMENTO_OS, each linking a request type to one that
 * follows it. The writing functions share one sequence: open a transaction, lock the table, change
 * the rows, write the audit row, commit. The lock has to come before any read or delete that the
 * change depends on, and the commit last, so that an exception on the way leaves before it.
 */
#include "orders/closing/requerimento_os.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "platform/db/banco.h"
#include "platform/db/retrato.h"
#include "platform/db/trava.h"

#include <QDateTime>

#include <algorithm>

namespace rq::baixa {

namespace {

// Opens no transaction of its own: it has to run on the caller's connection before the commit, or
// the audit could survive a change that did not. The time is this workstation's clock.
void auditaRequerimento_OS(db::Connection &c, const QString &texto, const QString &janela)
{
    Grava_AuditoriaEm(c, "0", "410", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                      texto, "0", "N", operadorAuditoria(), estado().NomeExecutavel, janela);
}

// Held before a type's set is deleted: a save of the same type meanwhile
// waits, then replaces the set this one wrote, instead of adding to it (or
// failing on its key) past a delete that could not see its rows.
void seguraRequerimento_OS(db::Connection &c) { db::lockTable(c, c.tableName({}, "REQUERIMENTO_OS")); }

} // namespace

QList<TipoRelacionavel> TiposRelacionaveis(db::Connection &c)
{
    QList<TipoRelacionavel> l;
    // A NULL emite_os is left out as well, since comparing NULL with 'N' is not true in SQL.
    for (const db::Row &r : c.query("SELECT cod_requerimento, descricao, tipo FROM tipo_requerimento "
                                    "WHERE emite_os <> 'N' AND tipo IN (2, 3) ORDER BY tipo NULLS FIRST, cod_requerimento"))
        l.append({int(r.integer("cod_requerimento")), r.text("descricao"), int(r.integer("tipo"))});
    return l;
}

QString NaturezaRelacionavel(int tipo)
{
    return tipo == 2 ? QString("REQUERIMENTOS DIVERSOS") : u("OS. À REVELIA");
}

// For code 7 of tipo 2 and a description of up to 43 characters the text has 43 + 22 + 200 + 3 =
// 268 characters and ends in "007". A longer description shifts everything after it, so the family
// has no fixed position.
QString TextoTipoRelacionavel(const TipoRelacionavel &t)
{
    return t.descricao.leftJustified(43, ' ') + NaturezaRelacionavel(t.tipo) + QString(200, ' ') + zeros(t.codigo, 3);
}

QList<int> TiposRelacionados(db::Connection &c, int codigo)
{
    QList<int> l;
    for (const db::Row &r : c.query("SELECT cod_requerimento_OS FROM REQUERIMENTO_OS WHERE cod_requerimento = ? "
                                    "ORDER BY cod_requerimento_OS",
                                    {codigo}))
        l << int(r.integer("cod_requerimento_OS"));
    return l;
}

// Rewrites the set without looking at what was there. An empty `seguintes` leaves the type with no
// rows, still audited; a repeated code would be inserted twice.
void GravaRequerimento_OS(db::Connection &c, int codigo, const QList<int> &seguintes, const QString &texto,
                          const QString &janela)
{
    db::Transaction t(c);
    seguraRequerimento_OS(c);
    c.exec("DELETE FROM REQUERIMENTO_OS WHERE cod_requerimento = ?", {codigo});
    for (int s : seguintes)
        c.exec("INSERT INTO REQUERIMENTO_OS (cod_requerimento, cod_requerimento_OS) VALUES (?, ?)", {codigo, s});
    auditaRequerimento_OS(c, texto, janela);
    t.commit();
}

// With {1, 2} loaded, {2, 3} marked and {1, 2, 4} stored now, 1 is deleted, 3 inserted, and 4 is
// left alone, giving {2, 3, 4}. A type both loaded and marked is not touched, so one removed
// elsewhere is not put back. The audit row is written even when nothing differs.
void AlteraRequerimento_OS(db::Connection &c, int codigo, const QList<int> &carregados, const QList<int> &seguintes,
                           const QString &texto, const QString &janela)
{
    db::Transaction t(c);
    seguraRequerimento_OS(c);
    // Read under the lock, so no other save can add a row between this read and the inserts, which
    // skip what is already stored.
    const QList<int> agora = TiposRelacionados(c, codigo);
    for (int s : carregados)
        if (!seguintes.contains(s))
            c.exec("DELETE FROM REQUERIMENTO_OS WHERE cod_requerimento = ? AND cod_requerimento_OS = ?", {codigo, s});
    for (int s : seguintes)
        if (!carregados.contains(s) && !agora.contains(s))
            c.exec("INSERT INTO REQUERIMENTO_OS (cod_requerimento, cod_requerimento_OS) VALUES (?, ?)", {codigo, s});
    auditaRequerimento_OS(c, texto, janela);
    t.commit();
}

void ExcluiRequerimento_OS(db::Connection &c, int codigo, const QString &texto, const QString &janela,
                           const std::optional<QList<int>> &carregados)
{
    db::Transaction t(c);
    seguraRequerimento_OS(c);
    // A set changed elsewhere since the screen showed it is not deleted unseen.
    if (carregados) {
        // Both copies are sorted because only membership counts: {5, 3} and {3, 5} are the same
        // set. Without `carregados` the comparison is skipped and the delete is unconditional.
        QList<int> lidos = *carregados, agora = TiposRelacionados(c, codigo);
        std::sort(lidos.begin(), lidos.end());
        std::sort(agora.begin(), agora.end());
        if (lidos != agora)
            throw db::Desatualizado(agora.isEmpty() ? db::Desatualizado::Motivo::Removido
                                                    : db::Desatualizado::Motivo::Alterado);
    }
    c.exec("DELETE FROM REQUERIMENTO_OS WHERE cod_requerimento = ?", {codigo});
    auditaRequerimento_OS(c, texto, janela);
    t.commit();
}

} // namespace rq::baixa
