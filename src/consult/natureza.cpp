/*
 * Works out the text the next work order of a request would carry by walking its connection types
 * in code order. For each type the request's Situacao picks a candidate text, and the orders
 * already in OS may then change it or rule the type out. The first candidate that mentions an
 * inspection is returned at once; otherwise the last non-blank one wins. Nothing is written, so
 * the answer holds just for the orders as they stand at the call.
 */
#include "consult/natureza.h"

#include "common/consultas_os.h"
#include "common/digitos.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "platform/db/dialeto.h"

namespace rq::consulta {

QString Busca_Natureza(db::Connection &req, const db::Row &q, const db::Row &t, const QString &osDivideNatureza)
{
    const qint64 num = q.integer("num_requerimento");
    const QString ref = q.text("data_ref_requerimento").trimmed();
    // `e` is the inspection total as printed and `n` the same as a number: "03" gives 3 and texts
    // such as "VISTORIA 01/03: ". Non-numeric text gives 0, which turns most inspection branches
    // off.
    const QString e = t.text("emite_vistoria").left(2);
    const int n = e.toInt();
    const int s = int(q.integer("Situacao"));
    const db::Dialect &d = req.dialect();
    const QString os = TabelaRequerimento(req, "OS");
    const QString tipoLig = TabelaRequerimento(req, "Tipo_Ligacao");
    auto contem = [](const QString &texto) { return "%" + db::escapeLike(texto) + "%"; };
    // Binds the request key first, so `extra` must list its values in the order of the
    // placeholders in `condicao`.
    auto conta = [&](const QString &condicao, const db::Binds &extra) {
        db::Binds b{num, ref};
        b << extra;
        return req.scalar("SELECT COUNT(*) FROM " + os + " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                              condicao,
                          b, 0)
            .toLongLong();
    };
    // Both names hold the same SQL test; the value bound to each decides whether it looks for an
    // inspection or for the connection type.
    const QString vistoria = d.ciLike("natureza", "?");
    const QString naNatureza = d.ciLike("natureza", "?");

    QString resultado;
    for (const db::Row &p : req.query("SELECT cod_tipo_ligacao FROM " + TabelaRequerimento(req, "Pedido_Ligacao_Tipo") +
                                          " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                          "ORDER BY cod_tipo_ligacao",
                                      {num, ref})) {
        const db::Rows tl =
            req.query("SELECT Descricao FROM " + tipoLig + " WHERE cod_tipo_ligacao = ?", {p.integer("cod_tipo_ligacao")});
        // One missing type empties the whole answer, even if an earlier type had already given a
        // text.
        if (tl.isEmpty())
            return QString();
        const QString c = tl.front().text("Descricao");
        const QString desc = c.trimmed();
        const QString primeira = "VISTORIA 01/" + e + ": " + desc;
        QString texto;
        if (s == 90) {
            texto = rq::u("ORÇAMENTO: ") + desc;
        } else if (s == 97) {
            texto = primeira;
        } else if (n > 0 && s == 96) {
            // The bare type, unless the latest order naming it is an inspection in situation '4';
            // then the next inspection in sequence is due.
            texto = desc;
            const db::Rows u = req.query(
                "SELECT situacao, natureza FROM " + os + " o WHERE num_requerimento = ? AND data_ref_requerimento = ? AND " +
                    naNatureza + " ORDER BY " + OrdemUltimaOS() + " LIMIT 1",
                {num, ref, contem(desc)});
            if (!u.isEmpty() && u.front().text("situacao").trimmed() == "4" &&
                u.front().text("natureza").contains("VISTORIA")) {
                // "VISTORIA " takes nine characters, so the number sits at positions 9 and 10:
                // "VISTORIA 01/03: X" gives 1, and the new text is "VISTORIA 02/03: X".
                const int k = u.front().text("natureza").mid(9, 2).toInt();
                texto = "VISTORIA " + zeros(k + 1, 2) + "/" + e + ": " + desc;
            }
        } else if (n > 0 && s == 95) {
            texto = primeira;
            // Once an order with this first inspection text stands in situation '1', the type
            // moves on to its bare description.
            if (conta("situacao = '1' AND " + naNatureza, {contem(texto)}) > 0)
                texto = desc;
        } else if (n > 0) {
            texto = primeira;
        } else {
            texto = desc;
        }
        const QString divide = osDivideNatureza.trimmed().toUpper();
        // With the split setting on, types are handled one by one: a `continue` passes over a type
        // whose order already exists and keeps the text found for an earlier one.
        if ((divide == "S" || divide == "X") && (s == 95 || s == 96 || s == 97) && n > 0) {
            if (conta("situacao = '0' AND " + vistoria + " AND " + naNatureza, {"%VISTORIA%", contem(c)}) > 0)
                continue;
            if (conta("situacao IN ('1', '3', '5') AND NOT " + vistoria + " AND " + naNatureza,
                      {"%VISTORIA%", contem(c)}) > 0)
                continue;
            if (s == 96 && conta("situacao = '0' AND " + naNatureza, {contem(texto)}) > 0)
                continue;
            // An inspection of this type already in '1', '3' or '5' means the first one is not
            // asked for again, so the bare description takes its place.
            if (s == 97 &&
                conta("situacao IN ('1', '3', '5') AND " + vistoria + " AND " + naNatureza, {"%VISTORIA%", contem(c)}) > 0)
                texto = c;
        }
        if (!texto.trimmed().isEmpty()) {
            resultado = texto;
            // Inspections go first: with types A (bare) and B (inspection), B's text is returned
            // although A came earlier.
            if (texto.contains("VISTORIA", Qt::CaseInsensitive))
                return resultado;
        }
    }
    return resultado;
}

} // namespace rq::consulta
