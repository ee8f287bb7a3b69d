/*
 * Finds work orders sharing number and year and moves one request of each such group to a number
 * drawn from a counter. `CorrigirOSDuplicada` chooses and locks the orders first, then checks the
 * counter, draws, updates, works out what is still duplicated, saves the log and commits, all on
 * one transaction. `gruposD` supplies the grouping to the list, the correction and the final
 * check, and `filtroD` the value its optional placeholder needs.
 */
#include "support/workorders/os_duplicada.h"
#include "common/falha_arquivo.h"

#include "common/regras.h"
#include "platform/db/banco.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

namespace rq::suporte {

namespace {

// The numbers and years occurring more than once, of the reference when one is given.
QString gruposD(const QString &filtro)
{
    // The condition comes before the grouping, so only orders of the reference are counted. A
    // number used once in 202401 and once in 202402 is a group without a filter, but not under
    // either reference.
    return "SELECT num_os, ano_os FROM OS" + QString(filtro.isEmpty() ? "" : " WHERE data_ref_requerimento = ?") +
           " GROUP BY num_os, ano_os HAVING COUNT(*) > 1";
}

// Must stay in step with `gruposD`: one value exactly when the text has its placeholder, none
// otherwise.
db::Binds filtroD(const QString &filtro) { return filtro.isEmpty() ? db::Binds{} : db::Binds{filtro}; }

// Reads by position, so each SELECT feeding it must keep the order request, reference, number,
// year, `Cod_Ligacao`.
OSDuplicada linhaD(const db::Row &r)
{
    return {r.integerAt(0), r.textAt(1).trimmed(), r.integerAt(2), r.integerAt(3), r.integerAt(4)};
}

QByteArray logD(const QVector<QPair<OSDuplicada, qint64>> &trocas)
{
    QString t = QString::fromUtf8("NUM Requerimento | Data ref req | NUM OS ANTERIOR | Aano OS | Cod Ligação | NOVO NUM "
                                  "OS\r\n");
    // `o` was read before the update and still carries the old number, so each line shows old and
    // new.
    for (const auto &[o, novo] : trocas)
        t += QString("%1 | %2 | %3 | %4 | %5 | %6\r\n")
                 .arg(o.numRequerimento)
                 .arg(o.dataRef)
                 .arg(o.numOS)
                 .arg(o.anoOS)
                 .arg(o.codLigacao)
                 .arg(novo);
    QStringEncoder cp1252("windows-1252");
    return cp1252.encode(t);
}

// Whether the number and year of `o` is also held by a work order of
// another request (else moving `o`'s request parts nothing).
bool outroRequerimento(db::Connection &req, const OSDuplicada &o)
{
    // A difference in either field makes another request: 50 of 202401 and 50 of 202402 count as
    // two.
    return req
        .scalar("SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ? AND NOT (num_requerimento = ? AND "
                "data_ref_requerimento = ?) LIMIT 1",
                {o.numOS, o.anoOS, o.numRequerimento, o.dataRef})
        .isValid();
}

// The numbers still duplicated after a run: those of the groups of
// `filtro` shared by several requests go to `varios`; the others, and the
// new numbers a request's twins moved to together (`gemeas`), are returned.
QStringList restantesD(db::Connection &req, const QString &filtro, const QVector<QPair<qint64, qint64>> &gemeas,
                       QStringList &varios)
{
    QStringList um;
    // Equal minimum and maximum of both request fields mean a single request holds the number. The
    // filter only picks the groups; the outer rows come from the whole table, so a holder outside
    // the reference also sends the number to `varios`.
    const db::Rows grupos = req.query(
        "SELECT o.num_os, o.ano_os, CASE WHEN MIN(o.num_requerimento) = MAX(o.num_requerimento) AND "
        "MIN(o.data_ref_requerimento) = MAX(o.data_ref_requerimento) THEN 1 ELSE 0 END FROM OS o INNER JOIN (" +
            gruposD(filtro) +
            ") g ON o.num_os = g.num_os AND o.ano_os = g.ano_os GROUP BY o.num_os, o.ano_os ORDER BY o.ano_os "
            "NULLS FIRST, o.num_os NULLS FIRST",
        filtroD(filtro));
    for (const db::Row &g : grupos)
        (g.integerAt(2) == 1 ? um : varios) << QString("%1/%2").arg(g.integerAt(0)).arg(g.integerAt(1));
    // Needed under a filter: the request moved may belong to another reference, and the query
    // above would then miss its new shared number. The check avoids naming it twice.
    for (const auto &[num, ano] : gemeas)
        if (!um.contains(QString("%1/%2").arg(num).arg(ano)))
            um << QString("%1/%2").arg(num).arg(ano);
    return um;
}

} // namespace

QVector<OSDuplicada> ListaOSDuplicadas(db::Connection &req, const QString &filtro)
{
    QVector<OSDuplicada> out;
    // Groups are taken without the filter, which applies to `a1` alone. An order is thus listed
    // even when its twin belongs to another reference, and the statement has one placeholder at
    // most.
    const db::Rows rows = req.query(
        "SELECT a1.num_requerimento, a1.data_ref_requerimento, a1.num_os, a1.ano_os, a1.Cod_Ligacao FROM OS a1 "
        "INNER JOIN (" +
            gruposD({}) + ") a2 ON a1.num_os = a2.num_os AND a1.ano_os = a2.ano_os" +
            (filtro.isEmpty() ? "" : " WHERE a1.data_ref_requerimento = ?") +
            " ORDER BY a1.num_os NULLS FIRST, a1.ano_os NULLS FIRST, a1.num_requerimento NULLS FIRST, "
            "a1.data_ref_requerimento NULLS FIRST",
        filtroD(filtro));
    for (const db::Row &r : rows)
        out << linhaD(r);
    return out;
}

int GruposDuplicados(const QVector<OSDuplicada> &lista)
{
    QSet<QPair<qint64, qint64>> grupos;
    for (const OSDuplicada &o : lista)
        grupos.insert({o.numOS, o.anoOS});
    return int(grupos.size());
}

Renumeracao CorrigirOSDuplicada(db::Connection &req, const QString &filtro, const QString &pasta,
                                const QDateTime &agora)
{
    Renumeracao out;
    db::Transaction t(req);
    const db::Rows grupos = req.query(gruposD(filtro) + " ORDER BY ano_os NULLS FIRST, num_os NULLS FIRST",
                                      filtroD(filtro));
    // The work order of each group's highest request, held before the counter (the lock order).
    QVector<OSDuplicada> escolhidas;
    for (const db::Row &g : grupos) {
        // Searches the whole table, so the order chosen may lie outside the filter's reference.
        // When requests 50 and 51 share 120/2024, the order of 51 is taken.
        const db::Rows r = req.query("SELECT num_requerimento, data_ref_requerimento, num_os, ano_os, Cod_Ligacao FROM "
                                     "OS WHERE num_os = ? AND ano_os = ? ORDER BY num_requerimento DESC NULLS LAST, "
                                     "data_ref_requerimento DESC NULLS LAST LIMIT 1" +
                                         req.dialect().forUpdate(),
                                     {g.at(0), g.at(1)});
        // A group with a null number or year ends here, since `=` matches no null.
        if (r.isEmpty())
            continue;
        const OSDuplicada o = linhaD(r.front());
        if (outroRequerimento(req, o))
            escolhidas << o;
    }
    // Nothing can be parted, so no number is drawn and no log written; only the leftovers are
    // reported.
    if (escolhidas.isEmpty()) {
        out.mesmoRequerimento = restantesD(req, filtro, {}, out.restantes);
        return out;
    }
    if (!req.scalar("SELECT 1 FROM UltNum_OrdemServico WHERE indice = 1").isValid()) {
        out.semContador = true;
        return out;
    }
    QVector<QPair<qint64, qint64>> gemeas;
    for (const OSDuplicada &o : escolhidas) {
        // Numbers drawn by others meanwhile, or taken by any path, are skipped.
        qint64 novo = 0;
        // The number only has to be free in the order's own year. If 500 is drawn and 500/2024
        // exists, the next draw is tried.
        do
            novo = req.drawCounter("UltNum_OrdemServico", "Num_os", "indice = 1");
        while (req.scalar("SELECT 1 FROM OS WHERE num_os = ? AND ano_os = ?", {novo, o.anoOS}).isValid());
        // New number first, then the old key, in the placeholder order of both updates below. The
        // key names the request and not a single row, so more than one row changed means its
        // orders moved together and share `novo`.
        const db::Binds de{novo, o.numOS, o.anoOS, o.numRequerimento, o.dataRef};
        if (req.exec("UPDATE OS SET num_os = ? WHERE num_os = ? AND ano_os = ? AND num_requerimento = ? AND "
                     "data_ref_requerimento = ?",
                     de) > 1)
            gemeas.append({novo, o.anoOS});
        req.exec("UPDATE LogTransfDados SET Num_os = ? WHERE Num_os = ? AND Ano_os = ? AND Num_requerimento = ? AND "
                 "Data_ref_requerimento = ?",
                 de);
        out.trocas.append({o, novo});
    }
    // Runs after the updates to see their effect: if 50, 51 and 52 shared a number, 52 has left
    // and the other two still put it in `restantes`.
    out.mesmoRequerimento = restantesD(req, filtro, gemeas, out.restantes);

    // The log is kept before the commit; a commit that fails takes it away.
    const QString arquivo = QDir(pasta).filePath("numosduplicada_" + agora.toString("yyyyMMdd_HHmmss") + ".txt");
    // QSaveFile writes to a temporary file and gives it the final name only in its own commit, so
    // a failed write leaves no partial log.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(logD(out.trocas)) < 0 || !f.commit())
        throw db::Error(db::ErrorKind::Other, FalhaArquivo(f, AcaoArquivo::Gravar));
    // The file already has its final name at this point, so it has to be removed by hand before
    // the error goes on.
    try {
        t.commit();
    } catch (...) {
        QFile::remove(arquivo);
        throw;
    }
    out.arquivo = arquivo;
    return out;
}

} // namespace rq::suporte
