/*
 * Turns one search filter into one SELECT on the requests database and gives back rows ready for a
 * list. The kind chooses the joins and the condition, while the column list, the ordering and the
 * formatting of the rows are shared by the kinds that reach the query. What the clerk typed
 * travels in the binds, in the order of the question marks. An unknown kind or an unreadable
 * number gives an empty list without touching the database.
 */
#include "network/manoeuvres/busca_manobras.h"

#include "common/estado/estado.h"
#include "network/manoeuvres/manobras.h"

namespace rq::manobras {

namespace {

// DISTINCT matters for the joined kinds: a manoeuvre linked to two streets that both match would
// otherwise be listed twice. The result loop reads these four columns by position.
const QString kColunas = "SELECT DISTINCT m.Cod_manobra, m.Ano, m.Dv, m.Motivo FROM Manobra m";

// Blank text becomes "%%", which matches each row whose column is not NULL.
QString padraoContido(const QString &texto) { return "%" + db::escapeLike(texto.trimmed()) + "%"; }

} // namespace

QVector<Achado> Pesquisa_Manobras(db::Connection &req, const FiltroBusca &f)
{
    const db::Dialect &d = req.dialect();
    const QString contas = estado().NomeBancodeDados_Contas;
    QString sql;
    db::Binds b;
    switch (f.tipo) {
    case BuscaMotivo:
    case BuscaAreaRegistro: {
        const QString coluna = f.tipo == BuscaMotivo ? "m.Motivo" : f.porArea ? "m.Area" : "m.Registro";
        sql = kColunas + " WHERE " + d.ciLike(coluna, "?");
        b << padraoContido(f.texto);
        break;
    }
    // The link table is in the requests database and the names in the accounts one, so tableName
    // writes the second table's name.
    case BuscaBairro:
        sql = kColunas + " INNER JOIN Manobra_bairro mb ON m.Cod_manobra = mb.Cod_manobra INNER JOIN " +
              req.tableName(contas, "Bairro") + " b ON mb.Cod_bairro = b.cod_bairro WHERE " +
              d.ciLike("b.nome_bairro", "?");
        b << padraoContido(f.texto);
        break;
    case BuscaLogradouro:
        sql = kColunas + " INNER JOIN Manobra_logradouro ml ON m.Cod_manobra = ml.Cod_manobra INNER JOIN " +
              req.tableName(contas, "Logradouro") + " l ON ml.Cod_logradouro = l.cod_logradouro WHERE " +
              d.ciLike("l.nome_logradouro", "?");
        b << padraoContido(f.texto);
        break;
    case BuscaData: {
        // Half-open: the first day at 00:00 up to the day after the last.
        const QString ini = f.porExecucao ? "m.DtInicioExec" : "m.DtInicioPrevisto";
        const QString fim = f.porExecucao ? "m.DtFimExec" : "m.DtFimPrevisto";
        sql = kColunas + " WHERE " + ini + " >= ? AND " + fim + " < ?";
        b << f.inicio.startOfDay() << f.fim.addDays(1).startOfDay();
        break;
    }
    case BuscaNumero: {
        // With "000122024" the number is 12 and the year 2024. The qMin keeps the cut within a
        // text shorter than four characters, as the length is tested only afterwards.
        const QString t = f.texto.trimmed();
        bool okN = false, okA = false;
        // The number is all before the year's four digits, however long.
        const qint64 numero = t.chopped(qMin(qsizetype(4), t.size())).toLongLong(&okN);
        const int ano = t.right(4).toInt(&okA);
        if (!okN || !okA || t.size() < 9)
            return {};
        sql = kColunas + " WHERE m.Cod_manobra = ? AND m.Ano = ?";
        b << numero << ano;
        break;
    }
    default:
        return {};
    }
    QVector<Achado> out;
    for (const db::Row &r : req.query(sql + " ORDER BY m.Cod_manobra, m.Ano", b))
        out.push_back({r.integerAt(0), "-" + NumeroManobra(r.integerAt(0), int(r.integerAt(1)), int(r.integerAt(2)), '/') +
                                           " | " + r.textAt(3).trimmed()});
    return out;
}

} // namespace rq::manobras
