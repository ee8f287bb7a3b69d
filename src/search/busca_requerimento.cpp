/*
 * Finds service requests by number, connection order, work order, requester's name, street,
 * cadastral map or meter, and turns the rows into display lines. Each search first refuses
 * unusable text without touching the database, then queries, then fills a ResultadoRequerente. Two
 * filters apply to what is found: the family of request types, tested either in SQL by
 * ClausulaFamilia or per row by passa, and in most searches the operator's municipalities. Clauses
 * add their values to a shared bind list, so they must be built in the order their placeholders
 * appear in the SQL.
 */
#include "search/busca_requerimento.h"
#include "search/linhas.h"

#include "common/limites.h"

namespace rq::search {

namespace {

// Rows are later read by these column names, and a query using the list must expose both tables
// under their full names. BuscaHidrometroRequerimento uses it without kDe because its FROM starts
// from another source.
const QString kReq = "requerimento.nome_requerente, requerimento.num_requerimento, "
                     "requerimento.data_ref_requerimento, requerimento.dv_requerimento, requerimento.situacao, "
                     "requerimento.cod_ligacao, tipo_requerimento.tipo, tipo_requerimento.cod_requerimento, "
                     "tipo_requerimento.descricao";
const QString kDe = " FROM requerimento INNER JOIN tipo_requerimento "
                    "ON requerimento.tipo_requerimento = tipo_requerimento.cod_requerimento";

ResultadoRequerente RecusaRequerente(const QString &m)
{
    ResultadoRequerente r;
    r.recusa = m;
    return r;
}

// Requests on streets of the operator's municipalities (accounts tables).
QString ClausulaRequerimento(const ContextoRequerente &c, db::Binds &b)
{
    // An unrestricted operator gets no clause and adds no binds. Otherwise the street tested is
    // the one of the service, not the requester's, and the accounts tables are qualified with
    // their database name.
    if (!c.restringe)
        return {};
    auto t = [&](const char *n) { return c.requerim->tableName(c.nomeBancoContas, n); };
    return " AND requerimento.end_servico IN (SELECT l.cod_logradouro FROM " + t("logradouro") + " l INNER JOIN " +
           t("bairro") + " b ON l.cod_bairro = b.cod_bairro INNER JOIN " + t("localidade") +
           " loc ON b.cod_localidade = loc.cod_localidade WHERE loc.cod_municipio" + ListaIn(c.municipios, b) + ")";
}

// The family filter of `passa`, in the query: a capped list keeps the rows it shows.
QString ClausulaFamilia(const ContextoRequerente &c, db::Binds &b)
{
    // 9 stands for the types together, and there just situations 6 and 7 are left out, unless
    // concluidos asks for them. Without COALESCE a null situation would make NOT IN null and the
    // row would vanish. Keep this in step with passa.
    if (c.tipoLoc == 9)
        return c.concluidos ? QString() : QString(" AND COALESCE(requerimento.situacao, 0) NOT IN (6, 7)");
    b << c.tipoLoc;
    return " AND COALESCE(tipo_requerimento.tipo, 0) = ?";
}

// One order on both backends past the cap: the text shown (folded, then
// as stored, by character codes), then the request's key.
QString OrdemPor(const db::Dialect &d, const QString &texto)
{
    // Nulls become empty text because PostgreSQL sorts them last and SQLite first, which would put
    // different rows past the cap.
    const QString t = "COALESCE(" + texto + ", '')";
    return " ORDER BY " + d.binaryOrder(d.fold(t)) + ", " + d.binaryOrder(t);
}

// Starts with a comma because it continues the ORDER BY written by OrdemPor. It settles ties
// between equal names, so the cut falls at the same row each time.
const QString kChaveReq = ", requerimento.data_ref_requerimento, requerimento.num_requerimento";

// The rows up to the cap, and whether there were more.
void Corta(ResultadoRequerente &r, db::Rows &rows, const ContextoRequerente &c)
{
    // The queries ask for limite + 1 rows: with a limit of 50, a 51st row proves there is more,
    // sets cortado and is dropped.
    if (rows.size() > c.limite) {
        rows.resize(c.limite);
        r.cortado = true;
    }
}

// The request of a connection or work order, then its line.
ResultadoRequerente PorRequerimentoDe(const ContextoRequerente &c, const db::Row &origem, bool pedido)
{
    // The origin row, a connection order or a work order, supplies the request's number and
    // reference. A request outside the operator's municipalities gives the same answer as a
    // missing one.
    ResultadoRequerente r;
    db::Binds b{origem.integer("num_requerimento"), origem.text("data_ref_requerimento")};
    const QString sql = "SELECT " + kReq + kDe +
                        " WHERE requerimento.num_requerimento = ? AND requerimento.data_ref_requerimento = ?" +
                        ClausulaRequerimento(c, b);
    const db::Rows rows = c.requerim->query(sql, b);
    if (rows.isEmpty()) {
        r.nadaEncontrado = true;
        return r;
    }
    const db::Row &req = rows.front();
    if (c.passa(req.integer("tipo"), req.integer("situacao")))
        r.linhas << (pedido ? LinhaPedido(req, origem) : LinhaOS(req, origem));
    // Set even when passa refused the request, so the caller can tell a request that exists but
    // belongs to another family, with no lines, from nadaEncontrado.
    r.exibir = true;
    return r;
}

} // namespace

bool ContextoRequerente::passa(qint64 tipo, qint64 situacao) const
{
    // The in-memory twin of ClausulaFamilia. For a single family the situation is ignored, so
    // concluded requests of that type pass whatever concluidos says.
    if (tipoLoc == 9)
        return concluidos || (situacao != 6 && situacao != 7);
    return tipo == tipoLoc;
}

ResultadoRequerente BuscaRequerimento(const ContextoRequerente &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return RecusaRequerente(m);
    const QString t = texto.trimmed();
    // Twelve digits also fit a 64-bit integer, so the conversion below cannot overflow.
    if (!Numerico(t) || t.size() > 12)
        return RecusaRequerente(QString::fromUtf8("Número do requerimento inválido. Verifique...!"));
    const QString f = Zeros(t.toLongLong(), 12); // number (6), month (2), year (4)
    // The reference is turned round to year and month: "123052024" is padded to "000123052024",
    // which gives number 123 and reference "202405".
    db::Binds b{f.left(6).toLongLong(), f.mid(8, 4) + f.mid(6, 2)};
    const QString sql = "SELECT " + kReq + kDe +
                        " WHERE requerimento.num_requerimento = ? AND requerimento.data_ref_requerimento = ?" +
                        ClausulaRequerimento(c, b);
    const db::Rows rows = c.requerim->query(sql, b);
    ResultadoRequerente r;
    if (rows.isEmpty()) {
        r.nadaEncontrado = true;
        return r;
    }
    const db::Row &req = rows.front();
    // Tested before passa, so the notice appears whatever family is being searched. The result
    // carries the notice and no line; a tipoReservado of 0 or less turns this off.
    if (c.tipoReservado > 0 && req.integer("cod_requerimento") == c.tipoReservado) {
        r.aviso = QString::fromUtf8("Essa O.S/REQUERIMENTO não pertence ao TIRABOL, podendo ser vizualizada somente no "
                                    "RUVADO V ERORIZA no histórico da LIGAÇÃO: ") +
                  Zeros(req.integer("cod_ligacao"), 5) + ".";
        r.nadaEncontrado = true;
        return r;
    }
    if (c.passa(req.integer("tipo"), req.integer("situacao")))
        r.linhas << LinhaRequerimento(req);
    r.exibir = true;
    return r;
}

ResultadoRequerente BuscaPedido(const ContextoRequerente &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return RecusaRequerente(m);
    const QString t = texto.trimmed();
    if (!Numerico(t) || t.size() > 14)
        return RecusaRequerente(QString::fromUtf8("Número do pedido ligação inválido. Verifique...!"));
    // The last four digits are the year: "452023" is padded to "00000000452023", order 45 of 2023.
    const QString f = Zeros(t.toLongLong(), 14); // number (10), year (4)
    // Ten digits may pass what the number column holds: no such order
    // (PostgreSQL refuses to compare it with the column).
    const qint64 numero = f.left(10).toLongLong();
    // The limit is taken from the column's declaration. When the number exceeds it the query is
    // skipped and the empty list leads to the usual nothing-found result.
    const bool cabe = numero <= rq::limiteDaColuna(schema::Banco::Requerim, "PEDIDO_LIGACAO", "num_pedido").maximo;
    const db::Rows pedidos =
        cabe ? c.requerim->query(
                   "SELECT num_pedido, ano_pedido, dv_pedido, num_requerimento, data_ref_requerimento "
                   "FROM pedido_ligacao WHERE num_pedido = ? AND ano_pedido = ? LIMIT 1",
                   {numero, f.right(4).toLongLong()})
             : db::Rows{};
    if (pedidos.isEmpty()) {
        ResultadoRequerente r;
        r.nadaEncontrado = true;
        return r;
    }
    return PorRequerimentoDe(c, pedidos.front(), true);
}

ResultadoRequerente BuscaOSRequerimento(const ContextoRequerente &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return RecusaRequerente(m);
    const QString t = texto.trimmed();
    if (!Numerico(t) || t.size() > 10)
        return RecusaRequerente(QString::fromUtf8("Número de OS inválido. Verifique...!"));
    // "1232024" becomes "0001232024", work order 123 of 2024. Six digits reach 999999 at most, so
    // there is no column limit test like the one in BuscaPedido.
    const QString f = Zeros(t.toLongLong(), 10); // number (6), year (4)
    const db::Rows ordens = c.requerim->query(
        "SELECT num_os, ano_os, num_requerimento, data_ref_requerimento FROM os WHERE num_os = ? AND ano_os = ? LIMIT 1",
        {f.left(6).toLongLong(), f.right(4).toLongLong()});
    if (ordens.isEmpty()) {
        ResultadoRequerente r;
        r.nadaEncontrado = true;
        return r;
    }
    return PorRequerimentoDe(c, ordens.front(), false);
}

ResultadoRequerente BuscaNomeRequerente(const ContextoRequerente &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return RecusaRequerente(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return RecusaRequerente(QString::fromUtf8("É necessário indicar o nome do requerente. Verifique...!"));
    // A picked request line searches again by its first ten characters.
    const QString criterio = t.size() == 42 ? t.left(10).trimmed() : t;
    const db::Dialect &d = c.requerim->dialect();
    // The WHERE 1 = 1 below lets each optional clause begin with AND, whichever of them are
    // present.
    db::Binds b;
    QString sql = "SELECT " + kReq + kDe + " WHERE 1 = 1" +
                  CondicaoLike(d, "requerimento.nome_requerente", PadraoPrefixo(criterio), b);
    sql += ClausulaRequerimento(c, b) + ClausulaFamilia(c, b) + OrdemPor(d, "requerimento.nome_requerente") + kChaveReq +
           " LIMIT " + QString::number(c.limite + 1);
    db::Rows rows = c.requerim->query(sql, b);
    ResultadoRequerente r;
    // The family filter is already in the SQL, so nadaEncontrado here also covers a name whose
    // requests all belong to another family.
    r.nadaEncontrado = rows.isEmpty();
    Corta(r, rows, c);
    for (const db::Row &req : rows)
        r.linhas << LinhaRequerimento(req);
    return r;
}

ResultadoRequerente BuscaEnderecoRequerimento(const ContextoRequerente &c, const QString &texto, bool requerente)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return RecusaRequerente(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return RecusaRequerente(requerente
                          ? QString::fromUtf8("É necessário indicar o endereço do requerente. Verifique...!")
                          : QString::fromUtf8("É necessário indicar o endereço do serviço. Verifique...!"));
    // A picked address line searches again by its street, before the first comma.
    QString criterio = t;
    // Both signs are needed, the exact length of 85 and a comma; any other text is searched as
    // typed.
    if (t.size() == 85 && t.contains(','))
        criterio = t.left(t.indexOf(',')).trimmed();
    // The streets (accounts tables) and their requests in one query; a
    // street without requests of the family gives one empty row, so a
    // street found tells apart from none.
    const db::Dialect &d = c.requerim->dialect();
    auto contas = [&](const char *n) { return c.requerim->tableName(c.nomeBancoContas, n); };
    // The binds follow the text of the final query: the family inside the subquery first, then the
    // street pattern, then the municipalities.
    db::Binds b;
    QString porRua = "SELECT " + kReq +
                     ", requerimento.end_num_requerente, requerimento.end_compl_requerente, "
                     "requerimento.end_num_servico, requerimento.end_compl_servico, " +
                     QString(requerente ? "requerimento.end_requerente" : "requerimento.end_servico") + " AS rua_req" + kDe +
                     " WHERE 1 = 1" + ClausulaFamilia(c, b);
    // The family filter sits inside the joined subquery. Placed in the outer WHERE it would remove
    // the empty rows of streets without requests and defeat the LEFT JOIN.
    QString sql = "SELECT logradouro.cod_logradouro, logradouro.tipo AS tipo_rua, logradouro.nome_logradouro, "
                  "bairro.nome_bairro, r.* FROM " + contas("logradouro") + " logradouro INNER JOIN " + contas("bairro") +
                  " bairro ON logradouro.cod_bairro = bairro.cod_bairro LEFT JOIN (" + porRua +
                  ") r ON r.rua_req = logradouro.cod_logradouro WHERE 1 = 1";
    // Inactive streets are left out when searching by the requester's address, but still found for
    // the service's.
    if (requerente)
        sql += " AND UPPER(logradouro.situacao) = 'A'";
    sql += CondicaoLike(d, "logradouro.nome_logradouro", PadraoPrefixo(criterio), b);
    // The restriction is put on the street searched for, not through ClausulaRequerimento, which
    // looks at the service's street even when the requester's is wanted.
    if (c.restringe)
        sql += " AND bairro.cod_localidade IN (SELECT cod_localidade FROM " + contas("localidade") + " WHERE cod_municipio" +
               ListaIn(c.municipios, b) + ")";
    sql += OrdemPor(d, "logradouro.nome_logradouro") + ", logradouro.cod_logradouro, r.data_ref_requerimento, r.num_requerimento"
           " LIMIT " + QString::number(c.limite + 1);
    db::Rows rows = c.requerim->query(sql, b);
    ResultadoRequerente r;
    r.nadaEncontrado = rows.isEmpty();
    // Streets without requests take up rows too, so cortado can be set although few lines, or
    // none, are shown.
    Corta(r, rows, c);
    // A null request number marks a street with no request of the family. It gives no line, yet
    // nadaEncontrado stays false because the street was found. The joined row holds both request
    // and street, hence its use for both arguments.
    for (const db::Row &req : rows)
        if (!req.isNull("num_requerimento"))
            r.linhas << LinhaEnderecoRequerimento(req, req, requerente);
    return r;
}

ResultadoRequerente BuscaMapa(const ContextoRequerente &c, const QString &chave)
{
    if (const QString m = TextoInvalido(chave); !m.isEmpty())
        return RecusaRequerente(m);
    // The first six characters are zone, sub-quadrant and sector in the longer layout of
    // ChaveMapa, so six zeros mean that no map was filled in.
    if (chave.trimmed().startsWith("000000"))
        return RecusaRequerente(QString::fromUtf8("É necessário indicar o mapa cadastral. Verifique...!"));
    // The key is bound as received, without trimming, because its characters have fixed positions.
    db::Binds b{chave};
    const QString sql = "SELECT " + kReq + kDe + " WHERE requerimento.mapa_cadastral = ?" + ClausulaRequerimento(c, b);
    const db::Rows rows = c.requerim->query(sql, b);
    ResultadoRequerente r;
    // Taken before passa runs, so a map whose requests all belong to another family gives no lines
    // and nadaEncontrado false.
    r.nadaEncontrado = rows.isEmpty();
    for (const db::Row &req : rows)
        if (c.passa(req.integer("tipo"), req.integer("situacao")))
            r.linhas << LinhaRequerimento(req);
    return r;
}

ResultadoRequerente BuscaHidrometroRequerimento(const ContextoRequerente &c, const QString &texto)
{
    if (const QString m = TextoInvalido(texto); !m.isEmpty())
        return RecusaRequerente(m);
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return RecusaRequerente(QString::fromUtf8("É necessário indicar o no. do hidrômetro. Verifique...!"));
    // A picked meter line ends with the meter: it must match whole.
    const bool inteiro = t.size() > 15;
    // The last 15 characters are cut from the untrimmed text: trimming first would shift the cut
    // to the left whenever the line ends in blanks.
    const Padrao p = inteiro ? PadraoExato(texto.right(15).trimmed()) : PadraoHidrometro(t, false);
    const db::Dialect &d = c.requerim->dialect();
    db::Binds b;
    // The same pattern is bound twice, once for each half of the UNION. UNION drops duplicates, so
    // a request reached through several work orders or a connection order appears once.
    QString sql = "SELECT " + kReq + " FROM (SELECT os.num_requerimento AS num_m, os.data_ref_requerimento AS ref_m "
                  "FROM os WHERE 1 = 1" + CondicaoLike(d, "os.num_hidrometro", p, b);
    sql += " UNION SELECT pedido_ligacao.num_requerimento, pedido_ligacao.data_ref_requerimento FROM pedido_ligacao "
           "WHERE 1 = 1" + CondicaoLike(d, "pedido_ligacao.hidrometro", p, b);
    sql += ") m INNER JOIN requerimento ON requerimento.num_requerimento = m.num_m "
           "AND requerimento.data_ref_requerimento = m.ref_m INNER JOIN tipo_requerimento "
           "ON requerimento.tipo_requerimento = tipo_requerimento.cod_requerimento";
    // Typed meters match by pattern and may bring many requests, so the newest reference comes
    // first; a picked line is left without an order.
    if (!inteiro)
        sql += " ORDER BY requerimento.data_ref_requerimento DESC, requerimento.num_requerimento ASC";
    const db::Rows rows = c.requerim->query(sql, b);
    ResultadoRequerente r;
    r.nadaEncontrado = rows.isEmpty();
    for (const db::Row &req : rows)
        if (c.passa(req.integer("tipo"), req.integer("situacao")))
            r.linhas << LinhaHidrometroRequerimento(req);
    return r;
}

QString ChaveMapa(const QString &tipoRotaLeit, const CamposMapa &m)
{
    // right(n) keeps each field at its width, so a longer number loses its leading digits: 123 in
    // two places gives "23". Otherwise the fields after it would move out of position.
    auto num = [](const QString &v, int n) { return Zeros(ValorNumerico(v), n).right(n); };
    auto letra = [](const QString &v) { return Ajusta(v.trimmed(), 1); };
    const QString zona = Ajusta(m.zona.trimmed(), 2);
    // Both layouts are 16 characters long. Zone NO, sub-quadrant 3 and sequence 27 give
    // "NO03000000000027"; in the other layout, sector 1, block 12 A, lot 5 B and unit 1 give
    // "NO030112A05B0001".
    if (tipoRotaLeit == "1")
        return zona + num(m.subQuadrante, 2) + "00000000" + num(m.sequencia, 4);
    return zona + num(m.subQuadrante, 2) + num(m.setor, 2) + num(m.quadra, 2) + letra(m.subQuadra) + num(m.lote, 2) +
           letra(m.subLote) + num(m.unidade, 4);
}

} // namespace rq::search
