/*
 * Reads and writes seals and seal types through the connection passed in, keeping no state of its
 * own. Text keys are bound as values and compared through the dialect's ciEquals against the
 * trimmed column. Both saves upper-case the text, check its width, open a transaction and lock the
 * table before they decide what to write, because a decision made before the lock could be stale
 * by the time of the write. Early returns leave without a commit, having written nothing.
 */
#include "registers/lacres.h"
#include "registers/cadastros.h"
#include "platform/db/trava.h"

namespace rq::cadastros {

namespace {
// Needs the query to alias cad_lacre as "cl"; the caller binds the number for the "?".
QString numeroIgual(db::Connection &c) { return c.dialect().ciEquals("TRIM(cl.num_lacre)", "?"); }
QString descricaoIgual(db::Connection &c) { return c.dialect().ciEquals("TRIM(descricao)", "?"); }
} // namespace

QStringList TiposLacre(db::Connection &c)
{
    QStringList out;
    for (const db::Row &r : c.query("SELECT descricao FROM cad_tipolacre ORDER BY id_tipo"))
        out << r.text("descricao").toUpper();
    return out;
}

std::optional<qint64> TipoPorDescricao(db::Connection &c, const QString &descricao)
{
    const std::optional<db::Row> r = TipoLacre(c, descricao);
    if (!r)
        return std::nullopt;
    return r->integer("id_tipo");
}

std::optional<db::Row> TipoLacre(db::Connection &c, const QString &descricao)
{
    // Should several rows match, the lowest id_tipo is taken, so repeated lookups agree on one
    // type.
    const db::Rows r = c.query("SELECT id_tipo, descricao FROM cad_tipolacre WHERE " + descricaoIgual(c) +
                                   " ORDER BY id_tipo LIMIT 1",
                               {descricao.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

std::optional<db::Row> TipoLacre(db::Connection &c, qint64 tipo)
{
    const db::Rows r = c.query("SELECT id_tipo, descricao FROM cad_tipolacre WHERE id_tipo = ?", {tipo});
    if (r.isEmpty())
        return std::nullopt;
    return r.front();
}

std::optional<Lacre> LacrePorNumero(db::Connection &c, const QString &numero)
{
    // The inner join drops a seal whose type row is gone, so such a seal reads as not found here
    // although GravaLacre still finds and updates it.
    const db::Rows r = c.query("SELECT cl.id_lacre, cl.num_lacre, cl.tipo_lacre, ct.descricao FROM cad_lacre cl "
                               "INNER JOIN cad_tipolacre ct ON cl.tipo_lacre = ct.id_tipo WHERE " +
                                   numeroIgual(c) + " ORDER BY cl.id_lacre LIMIT 1",
                               {numero.trimmed()});
    if (r.isEmpty())
        return std::nullopt;
    return Lacre{r.front().integer("id_lacre"), r.front().text("num_lacre"), r.front().integer("tipo_lacre"),
                 r.front().text("descricao")};
}

TipoGravado GravaTipoLacre(db::Connection &c, const db::Retrato &mostrado, const QString &descricao)
{
    // Outer blanks stay in the text to be stored; only the comparisons trim them.
    const QString d = descricao.toUpper();
    confereLargura(d, kLarguraTipoLacre, "Descricao");
    db::Transaction t(c);
    // Held until the commit: two workstations adding one description at
    // once cannot both find it free.
    db::lockTable(c, "cad_tipolacre");
    if (!mostrado.carregado()) {
        if (TipoPorDescricao(c, d))
            return TipoGravado::JaExiste;
        c.exec("INSERT INTO cad_tipolacre (Descricao) VALUES (?)", {d});
        t.commit();
        return TipoGravado::Adicionado;
    }
    // The window found the type by its description (blanks and case aside):
    // the clerk changed it only when the text now differs so.
    QVector<db::Alteracao> mudou;
    // With "Plastico " remembered, typing "plastico" gives PLASTICO on both sides and queues no
    // change, while "Plastico azul" queues PLASTICO AZUL.
    if (d.trimmed() != mostrado.carregada("descricao").toString().trimmed().toUpper())
        mudou.push_back({"descricao", d});
    mostrado.grava(c, mudou);
    t.commit();
    // Written, or already stored so by another workstation.
    return mudou.isEmpty() ? TipoGravado::SemAlteracao : TipoGravado::Alterado;
}

LacreGravado GravaLacre(db::Connection &c, const QString &numero, qint64 tipo)
{
    const QString n = numero.trimmed().toUpper();
    confereLargura(n, kLarguraLacre, "num_lacre");
    db::Transaction t(c);
    // Held until the commit: two workstations saving one number at once
    // cannot both find it new.
    db::lockTable(c, "cad_lacre");
    // An invalid QVariant means no such type; leaving here comes before either write, so no seal
    // is left pointing at a missing type.
    if (!c.scalar("SELECT 1 FROM cad_tipolacre WHERE id_tipo = ?", {tipo}).isValid())
        return LacreGravado::TipoInexistente;
    // The seal as stored, whatever type it had (even one since removed).
    const QVariant id = c.scalar("SELECT cl.id_lacre FROM cad_lacre cl WHERE " + numeroIgual(c) +
                                     " ORDER BY cl.id_lacre LIMIT 1",
                                 {n});
    if (id.isValid()) {
        // The number is rewritten too, which brings an old spelling such as " ab12" to the
        // trimmed, upper-case AB12.
        c.exec("UPDATE cad_lacre SET num_lacre = ?, tipo_lacre = ? WHERE id_lacre = ?", {n, tipo, id});
        t.commit();
        return LacreGravado::Alterado;
    }
    c.exec("INSERT INTO cad_lacre (num_lacre, tipo_lacre) VALUES (?, ?)", {n, tipo});
    t.commit();
    return LacreGravado::Adicionado;
}

bool ExcluiLacre(db::Connection &c, const QString &numero)
{
    // Spells out its own condition because a DELETE has no "cl" alias for numeroIgual. Each row
    // that matches goes, duplicates included, and a count above zero gives true.
    return c.exec("DELETE FROM cad_lacre WHERE " + c.dialect().ciEquals("TRIM(num_lacre)", "?"), {numero.trimmed()}) > 0;
}

} // namespace rq::cadastros
