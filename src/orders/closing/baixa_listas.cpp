// The closing window's lists (see the header).

#include "orders/closing/baixa_listas.h"

namespace rq::baixa {

namespace {

// Runs a query without parameters and copies its rows in the order they come. `codigo` and
// `descricao` name columns of the result, so they must match what the SELECT returns.
Lista lista(db::Connection &c, const char *sql, const char *codigo, const char *descricao)
{
    Lista l;
    for (const db::Row &r : c.query(sql))
        l.push_back({r.integer(codigo), r.text(descricao)});
    return l;
}

} // namespace

Lista Equipes(db::Connection &req, bool comLoteAberto)
{
    // A batch is tied to its team by num_coletor holding the team's code. The IN test lists a team
    // once however many open batches it has.
    if (comLoteAberto)
        return lista(req,
                     "SELECT DISTINCT cod_equipe, descricao FROM equipe WHERE situacao = 'A' AND cod_equipe IN "
                     "(SELECT num_coletor FROM OS_COLETOR WHERE situacao = '0') ORDER BY cod_equipe",
                     "cod_equipe", "descricao");
    return lista(req, "SELECT DISTINCT descricao, cod_equipe FROM equipe WHERE situacao = 'A' ORDER BY cod_equipe",
                 "cod_equipe", "descricao");
}

Lista MembrosExecutores(db::Connection &req)
{
    // A member is kept when some team names them as cod_membro_exec. That team's own situation is
    // not looked at.
    return lista(req,
                 "SELECT nome, cod_membro FROM equipe_membro WHERE situacao = 'A' AND cod_membro IN (SELECT "
                 "cod_membro_exec FROM equipe) ORDER BY nome",
                 "cod_membro", "nome");
}

Lista Veiculos(db::Connection &req)
{
    return lista(req, "SELECT cod_veiculo, placa FROM veiculo WHERE situacao = 'A' ORDER BY placa", "cod_veiculo",
                 "placa");
}

Lista Impedimentos(db::Connection &req)
{
    return lista(req, "SELECT Descricao, CodImpedimento FROM impedimento WHERE tipo IN (0, 2) ORDER BY CodImpedimento",
                 "CodImpedimento", "Descricao");
}

Lista TiposSeguintes(db::Connection &req)
{
    // A type whose emite_os is NULL is left out too, because comparing NULL with 'N' is not true
    // in SQL.
    return lista(req,
                 "SELECT cod_requerimento, descricao FROM tipo_requerimento WHERE emite_os <> 'N' AND tipo IN (2, 3) "
                 "ORDER BY descricao",
                 "cod_requerimento", "descricao");
}

QStringList NaturezasAtivas(db::Connection &req)
{
    QStringList l;
    // The trimming comes after the sort, so the order is that of the stored text.
    for (const db::Row &r : req.query("SELECT descricao FROM Tipo_requerimento WHERE situacao = 'A' ORDER BY descricao"))
        l << r.text("descricao").trimmed();
    return l;
}

QStringList DiametrosHidrometro(db::Connection &contas)
{
    QStringList l;
    // DISTINCT folds the meters without a diameter into a single row, and NULLS FIRST puts it at
    // the head of the list.
    for (const db::Row &r : contas.query("SELECT DISTINCT diametro_hidr FROM usuario ORDER BY diametro_hidr NULLS FIRST"))
        l << r.text("diametro_hidr");
    return l;
}

QVector<qint64> TiposCobranca(db::Connection &contas)
{
    QVector<qint64> l;
    for (const db::Row &r : contas.query("SELECT tipo_cobranca FROM Tipo_cobranca ORDER BY tipo_cobranca"))
        l << r.integer("tipo_cobranca");
    return l;
}

QVector<std::pair<qint64, ItemLista>> MateriaisRedeRamal(db::Connection &contas)
{
    QVector<std::pair<qint64, ItemLista>> l;
    // Sorting by kind first keeps the items of one kind together, so a caller can fill one list
    // per kind in a single pass. Code 0 is left out. The pair holds the kind first, then the
    // item's code and description.
    for (const db::Row &r : contas.query(
             "SELECT codigo, Tipo, Descricao FROM MaterialRedeRamal WHERE codigo <> 0 ORDER BY tipo NULLS FIRST, codigo"))
        l.push_back({r.integer("Tipo"), {r.integer("codigo"), r.text("Descricao")}});
    return l;
}

Lista TiposLacre(db::Connection &contas)
{
    return lista(contas, "SELECT id_tipo, Descricao FROM cad_tipolacre ORDER BY id_tipo", "id_tipo", "Descricao");
}

QVector<Lacre> Lacres(db::Connection &contas, const QString &numero)
{
    // The inner join drops a seal whose type is not in cad_tipolacre.
    const QString sql = "SELECT cl.id_lacre, cl.num_lacre, ct.Descricao FROM cad_lacre cl INNER JOIN cad_tipolacre ct "
                        "ON cl.tipo_lacre = ct.id_tipo";
    // The stored numbers are trimmed, the typed one is not.
    const db::Rows r = numero.trimmed().isEmpty()
                           ? contas.query(sql + " ORDER BY cl.id_lacre")
                           : contas.query(sql + " WHERE " + contas.dialect().ciEquals("TRIM(cl.num_lacre)", "?") +
                                              " ORDER BY cl.id_lacre LIMIT 1",
                                          {numero});
    QVector<Lacre> l;
    for (const db::Row &x : r)
        l.push_back({x.integer("id_lacre"), x.text("num_lacre"), x.text("Descricao")});
    return l;
}

} // namespace rq::baixa
