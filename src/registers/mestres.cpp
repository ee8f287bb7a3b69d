/*
 * Lists master connections as display lines and recovers the connection code from a chosen line.
 * The list and codigoEntradaMestre depend on the same fixed layout, so entradaMestre and the cut
 * must change together.
 */
#include "registers/mestres.h"

#include "common/regras.h"

namespace rq::registers::mestres {

Lista hidrometrosMestre(db::Connection &c, std::optional<qint64> codLogradouro)
{
    Lista l;
    const QString vinculos = TabelaContas(c, "DadosAdicionaisUsuario09");
    // Asked without the street, so the caller can tell "no links at all" from "none on this
    // street", where haVinculos is true and the list empty.
    l.haVinculos = !c.query("SELECT 1 FROM " + vinculos + " WHERE tipo IN (1, 2, 4, 5) LIMIT 1").isEmpty();
    if (!l.haVinculos)
        return l;
    // One pass over the link rows, a master listed once per row.
    QString sql = "SELECT u.cod_ligacao, u.dv_ligacao, u.nome FROM " + vinculos + " d INNER JOIN " +
                  TabelaContas(c, "usuario") + " u ON u.cod_ligacao = d.cod_ligacao WHERE d.tipo IN (1, 2, 4, 5)";
    db::Binds b;
    if (codLogradouro) {
        // The placeholder and its bind are added together, keeping their numbers equal.
        sql += " AND u.end_imo = ?";
        b << *codLogradouro;
    }
    sql += " ORDER BY d.cod_ligacao, d.num_pedido, d.ano_pedido, d.cod_ligacaodep";
    for (const db::Row &r : c.query(sql, b))
        l.entradas << entradaMestre(r.integer("cod_ligacao"), r.integer("dv_ligacao"), r.text("nome"));
    return l;
}

QString entradaMestre(qint64 codLigacao, qint64 dv, const QString &nome)
{
    return QString::number(codLigacao).rightJustified(5, '0') + "-" + QString::number(dv) + "   " + nome.trimmed();
}

// Five code digits, the hyphen and one check digit make seven: "00123-4   ANA" gives "00123-4".
// This counts on a code of at most five digits.
QString codigoEntradaMestre(const QString &entrada) { return entrada.left(7); }

} // namespace rq::registers::mestres
