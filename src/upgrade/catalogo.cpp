#include "upgrade/catalogo.h"
#include "upgrade/modelo.h"

#include <QRegularExpression>

namespace upgrade {

namespace {

bool lite(db::Connection &c) { return c.backend() == db::Backend::SQLite; }

// The declared type of a column as a type of the model.
std::optional<schema::Tipo> tipoDe(const QString &declarado)
{
    // The lazy name group stops before a length or the time zone suffix: "character varying(40)"
    // gives the name and 40, "numeric(10,2)" gives 10 and 2, and "timestamp without time zone"
    // gives just "timestamp". With "timestamp with time zone" the whole text becomes the name,
    // which no case below knows. An array such as "integer[]" does not match at all.
    static const QRegularExpression re(R"(^\s*([a-z ]+?)\s*(?:\((\d+)\s*(?:,\s*(\d+))?\))?(\s+without time zone)?\s*$)",
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declarado);
    if (!m.hasMatch())
        return std::nullopt;
    const QString nome = m.captured(1).toLower();
    // A group that took no part in the match converts to 0, so 0 stands for "no length given"
    // below.
    const int n = m.captured(2).toInt();
    const int s = m.captured(3).toInt();
    if (nome == "integer" || nome == "int")
        return schema::Int();
    if (nome == "smallint")
        return schema::SmallInt();
    if (nome == "bigint")
        return schema::BigInt();
    // Without a length there is no limit to keep, so a bare "varchar" is read as Text rather than
    // as VarChar(0).
    if (nome == "varchar" || nome == "character varying")
        return n > 0 ? schema::VarChar(n) : schema::Text();
    if (nome == "text")
        return schema::Text();
    if (nome == "numeric")
        return schema::Numeric(n, s);
    if (nome == "real" || nome == "double precision")
        return schema::Float();
    if (nome == "datetime" || nome == "timestamp")
        return schema::DateTime();
    if (nome == "blob" || nome == "bytea")
        return schema::Binary();
    // An unknown type is not an error yet: the column is still read and can be compared by its
    // declared text, and only comoModelo refuses it.
    return std::nullopt;
}

// Both engines' columns are built here, so that spelling does not count as a difference:
// "varchar(40)" and "character varying(40)" become the same model type and are rendered by tipoSql
// into the same text, the function the comparer also uses for the model's side.
ColunaLida coluna(db::Backend b, const QString &nome, const QString &declarado, bool notNull, const QString &padrao,
                  bool identidade)
{
    ColunaLida c;
    c.nome = nome;
    c.notNull = notNull;
    c.padrao = padraoNormalizado(padrao);
    c.padraoDeclarado = padraoSemConversao(padrao);
    c.identidade = identidade;
    c.tipoModelo = tipoDe(declarado);
    // Identity replaces whatever integer type was declared, but only a recognised one; an unknown
    // type stays unknown, so that comoModelo still reports it.
    if (c.tipoModelo && identidade)
        c.tipoModelo = schema::Identity();
    c.tipo = c.tipoModelo ? schema::tipoSql(*c.tipoModelo, b) : declarado.toUpper();
    return c;
}

void leSqlite(db::Connection &c, TabelaLida &t)
{
    const QString ddl = c.scalar("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND lower(name) = lower(?)",
                                 {t.nome}).toString();
    const bool autoinc = ddl.contains("AUTOINCREMENT", Qt::CaseInsensitive);
    // A non-key identity column is numbered by a trigger of its own.
    QString identidadeGatilho;
    const QString gat = c.scalar("SELECT sql FROM main.sqlite_master WHERE type = 'trigger' AND lower(name) = lower(?)",
                                 {t.nome + "_ident"}).toString();
    // The trigger's WHEN clause names the column it numbers: from "WHEN NEW.numero IS NULL" the
    // capture is "numero".
    static const QRegularExpression reIdent(R"(WHEN NEW\.(\w+) IS NULL)");
    if (const auto m = reIdent.match(gat); m.hasMatch())
        identidadeGatilho = m.captured(1);
    // The pk value is the column's place in the key, counted from 1, and 0 outside it. Rows come
    // in table order, which may differ: for columns a, b with PRIMARY KEY (b, a) the pairs are (2,
    // a) and (1, b), and sorting them gives b, a.
    QVector<QPair<int, QString>> chave;
    for (const db::Row &r : c.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, 'main') ORDER BY cid",
                                    {t.nome})) {
        const int pk = int(r.integerAt(4));
        const bool ident = (pk > 0 && autoinc) || mesmoNome(r.textAt(0), identidadeGatilho);
        // An identity column is never NULL, as on PostgreSQL.
        t.colunas << coluna(db::Backend::SQLite, r.textAt(0), r.textAt(1), r.integerAt(2) != 0 || ident, r.textAt(3), ident);
        if (pk > 0)
            chave << qMakePair(pk, r.textAt(0));
    }
    std::sort(chave.begin(), chave.end());
    for (const auto &k : chave)
        t.chave << k.second;
    // Origin 'c' keeps the indexes made by CREATE INDEX. Those SQLite makes for a PRIMARY KEY or
    // UNIQUE constraint have no statement of their own to re-create them from.
    for (const db::Row &r : c.query("SELECT l.name, l.\"unique\", m.sql FROM pragma_index_list(?, 'main') l "
                                    "JOIN main.sqlite_master m ON m.name = l.name WHERE l.origin = 'c' ORDER BY l.name",
                                    {t.nome})) {
        IndiceLido i;
        i.nome = r.textAt(0);
        i.unico = r.integerAt(1) != 0;
        i.sql = r.textAt(2);
        bool expressao = false;
        // An expression has no column name, so it comes as NULL. One is enough to empty the whole
        // list: for (a, lower(b)) a partial list would pass for an index on other columns.
        for (const db::Row &k : c.query("SELECT name FROM pragma_index_info(?, 'main') ORDER BY seqno", {i.nome})) {
            if (k.isNull("name"))
                expressao = true;
            i.colunas << k.textAt(0);
        }
        if (expressao)
            i.colunas.clear();
        t.indices << i;
    }
}

void lePostgres(db::Connection &c, TabelaLida &t)
{
    const QString esquema = esquemaDe(c);
    // A dropped column keeps its row in pg_attribute and system columns have negative numbers,
    // hence the two filters on the attribute. The LEFT JOIN keeps columns without a default. Only
    // a column declared as identity has a non-empty attidentity; a serial one is read as an
    // ordinary integer with a nextval default. The name is lowered because PostgreSQL folds
    // unquoted names.
    for (const db::Row &r : c.query(
             "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, pg_get_expr(d.adbin, d.adrelid), "
             "a.attidentity <> '' FROM pg_attribute a JOIN pg_class k ON k.oid = a.attrelid "
             "JOIN pg_namespace n ON n.oid = k.relnamespace "
             "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
             "WHERE n.nspname = ? AND k.relname = lower(?) AND k.relkind = 'r' AND a.attnum > 0 "
             "AND NOT a.attisdropped ORDER BY a.attnum",
             {esquema, t.nome}))
        t.colunas << coluna(db::Backend::PostgreSQL, r.textAt(0), r.textAt(1), r.at(2).toBool(), r.textAt(3),
                            r.at(4).toBool());
    // Each index with its columns in order (an expression leaves a gap).
    for (const db::Row &r : c.query(
             "SELECT x.relname, i.indisprimary, i.indisunique, i.indexprs IS NOT NULL, pg_get_indexdef(i.indexrelid), "
             "array_to_string(ARRAY(SELECT a.attname FROM unnest(i.indkey) WITH ORDINALITY k(num, ord) "
             "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.num ORDER BY k.ord), ',') "
             "FROM pg_index i JOIN pg_class k ON k.oid = i.indrelid JOIN pg_class x ON x.oid = i.indexrelid "
             "JOIN pg_namespace n ON n.oid = k.relnamespace WHERE n.nspname = ? AND k.relname = lower(?) "
             "ORDER BY x.relname",
             {esquema, t.nome})) {
        // An expression has column number 0 in indkey and so finds no attribute. An index made of
        // expressions alone gives an empty text, which SkipEmptyParts turns into an empty list
        // instead of a list with one empty name.
        const QStringList colunas = r.textAt(5).split(',', Qt::SkipEmptyParts);
        // The primary key comes as an index here; it fills the key and stays out of the index
        // list, as in leSqlite. The index of a UNIQUE constraint does stay in the list.
        if (r.at(1).toBool()) {
            t.chave = colunas;
            continue;
        }
        IndiceLido i;
        i.nome = r.textAt(0);
        i.unico = r.at(2).toBool();
        // With any expression in the index the remaining names are dropped too, the same rule as
        // on SQLite.
        i.colunas = r.at(3).toBool() ? QStringList() : colunas;
        i.sql = r.textAt(4);
        t.indices << i;
    }
}

} // namespace

// Casts go first and the outer parentheses after, since a cast may stand outside them:
// "('-1')::integer" becomes "('-1')" and then "'-1'". Quotes are kept, so the result can be
// declared again as a default.
QString padraoSemConversao(const QString &padrao)
{
    QString p = padrao.trimmed();
    // Takes in a length and an array mark after the type's name, as in "::numeric(10,2)" or
    // "::text[]".
    static const QRegularExpression cast(R"(::[a-z ]+(\(\d+(,\d+)?\))?(\[\])?)", QRegularExpression::CaseInsensitiveOption);
    p.remove(cast);
    while (p.startsWith('(') && p.endsWith(')'))
        p = p.mid(1, p.size() - 2).trimmed();
    return p;
}

// Only for comparing: "'-1'::integer" ends as -1, equal to a model default written without quotes,
// while 'N' keeps its quotes because it is not a number. To declare a column again use
// padraoSemConversao.
QString padraoNormalizado(const QString &padrao)
{
    QString p = padraoSemConversao(padrao);
    // PostgreSQL quotes a negative number it casts: '-1'.
    static const QRegularExpression numero(R"(^'(-?\d+(\.\d+)?)'$)");
    if (const auto m = numero.match(p); m.hasMatch())
        p = m.captured(1);
    return p;
}

// The pointer leads into this table's own colunas: it holds only while the table lives and the
// vector is not changed. Null means no such column.
const ColunaLida *TabelaLida::coluna(const QString &n) const
{
    for (const ColunaLida &c : colunas)
        if (mesmoNome(c.nome, n))
            return &c;
    return nullptr;
}

schema::Tabela TabelaLida::comoModelo() const
{
    schema::Tabela t;
    t.nome = nome;
    for (const ColunaLida &c : colunas) {
        // One unrecognised type refuses the whole table, so a caller never gets a definition with
        // a column quietly left out.
        if (!c.tipoModelo)
            throw db::Error(db::ErrorKind::Other,
                            QString::fromUtf8("Tipo não reconhecido da coluna %1.%2: %3").arg(nome, c.nome, c.tipo));
        // As declared: a text column's '0' made again as 0 reads back another literal.
        t.colunas.push_back({c.nome, *c.tipoModelo, c.notNull, c.padraoDeclarado});
    }
    t.chave = chave;
    return t;
}

QString esquemaDe(db::Connection &c)
{
    return lite(c) ? QString("main") : c.params().pgSchema(c.ownDb());
}

// No value means the table does not exist. The name is kept as the caller wrote it, not as the
// catalogue spells it, and the readers look it up without regard to case.
std::optional<TabelaLida> leTabela(db::Connection &c, const QString &tabela)
{
    if (!c.tableExists(tabela))
        return std::nullopt;
    TabelaLida t;
    t.nome = tabela;
    if (lite(c))
        leSqlite(c, t);
    else
        lePostgres(c, t);
    return t;
}

// The names starting with sqlite_ are SQLite's internal tables, such as the sqlite_sequence that
// AUTOINCREMENT brings, and are not the application's.
QStringList tabelasDe(db::Connection &c)
{
    QStringList out;
    const db::Rows rows = lite(c) ? c.query("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite_%' ORDER BY name")
                                  : c.query("SELECT relname FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
                                            "WHERE n.nspname = ? AND k.relkind = 'r' ORDER BY relname",
                                            {esquemaDe(c)});
    for (const db::Row &r : rows)
        out << r.textAt(0);
    return out;
}

QVector<ObjetoLido> visoesDe(db::Connection &c)
{
    QVector<ObjetoLido> out;
    if (lite(c)) {
        for (const db::Row &r : c.query("SELECT name, sql FROM main.sqlite_master WHERE type = 'view' ORDER BY name"))
            out.push_back({r.textAt(0), {}, r.textAt(1)});
        return out;
    }
    // SQLite stores the whole CREATE VIEW statement, PostgreSQL returns only the query, so the
    // head is put back here to give both the same kind of text.
    for (const db::Row &r : c.query("SELECT k.relname, pg_get_viewdef(k.oid) FROM pg_class k "
                                    "JOIN pg_namespace n ON n.oid = k.relnamespace WHERE n.nspname = ? "
                                    "AND k.relkind = 'v' ORDER BY k.relname",
                                    {esquemaDe(c)}))
        out.push_back({r.textAt(0), {}, "CREATE VIEW " + r.textAt(0) + " AS " + r.textAt(1)});
    return out;
}

QVector<ObjetoLido> gatilhosDe(db::Connection &c)
{
    QVector<ObjetoLido> out;
    // The internal triggers left out on PostgreSQL are the ones it makes itself, such as those
    // that enforce foreign keys.
    const db::Rows rows =
        lite(c) ? c.query("SELECT name, tbl_name, sql FROM main.sqlite_master WHERE type = 'trigger' ORDER BY name")
                : c.query("SELECT t.tgname, k.relname, pg_get_triggerdef(t.oid) FROM pg_trigger t "
                          "JOIN pg_class k ON k.oid = t.tgrelid JOIN pg_namespace n ON n.oid = k.relnamespace "
                          "WHERE n.nspname = ? AND NOT t.tgisinternal ORDER BY t.tgname",
                          {esquemaDe(c)});
    for (const db::Row &r : rows)
        out.push_back({r.textAt(0), r.textAt(1), r.textAt(2)});
    return out;
}

QStringList funcoesDe(db::Connection &c)
{
    QStringList out;
    if (lite(c))
        return out;
    // Kind 'f' leaves out procedures, aggregates and window functions. The name is read without
    // its arguments, so an overloaded function appears once for each of its forms.
    for (const db::Row &r : c.query("SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                    "WHERE n.nspname = ? AND p.prokind = 'f' ORDER BY p.proname",
                                    {esquemaDe(c)}))
        out << r.textAt(0);
    return out;
}

bool indiceExiste(db::Connection &c, const QString &nome)
{
    if (lite(c))
        return c.scalar("SELECT 1 FROM main.sqlite_master WHERE type = 'index' AND lower(name) = lower(?)", {nome}).isValid();
    return c.scalar("SELECT 1 FROM pg_class k JOIN pg_namespace n ON n.oid = k.relnamespace "
                    "WHERE n.nspname = ? AND k.relname = lower(?) AND k.relkind = 'i'",
                    {esquemaDe(c), nome}).isValid();
}

QVector<ObjetoLido> visoesDependentes(db::Connection &c, const QString &tabela)
{
    const QVector<ObjetoLido> todas = visoesDe(c);
    QVector<ObjetoLido> out;
    QStringList fila{tabela};
    // Breadth first: a view found later reads one found earlier, so the
    // list reversed is the order of dropping.
    while (!fila.isEmpty()) {
        const QString alvo = fila.takeFirst();
        QStringList leitoras;
        if (lite(c)) {
            // SQLite keeps no record of what a view reads, so the text is searched for the name as
            // a whole word: "venda" is not found in "vendas" or "venda_item". The search starts at
            // " AS " to leave out the view's own name.
            const QRegularExpression palavra("\\b" + QRegularExpression::escape(alvo) + "\\b",
                                             QRegularExpression::CaseInsensitiveOption);
            for (const ObjetoLido &v : todas)
                if (!mesmoNome(v.nome, alvo) && palavra.match(v.sql.mid(v.sql.indexOf(" AS ", 0, Qt::CaseInsensitive))).hasMatch())
                    leitoras << v.nome;
        } else {
            // PostgreSQL hangs a view's dependencies on its rewrite rule, hence the way through
            // pg_rewrite. There is a row for each column read, so DISTINCT is needed. The rule
            // also depends on its own view: without the last condition a view would be its own
            // reader and the queue would never empty.
            for (const db::Row &r : c.query(
                     "SELECT DISTINCT v.relname FROM pg_depend d JOIN pg_rewrite w ON w.oid = d.objid "
                     "JOIN pg_class v ON v.oid = w.ev_class JOIN pg_class t ON t.oid = d.refobjid "
                     "JOIN pg_namespace n ON n.oid = t.relnamespace WHERE n.nspname = ? AND t.relname = lower(?) "
                     "AND v.oid <> t.oid",
                     {esquemaDe(c), alvo}))
                leitoras << r.textAt(0);
        }
        for (const QString &nome : leitoras) {
            // A view found again moves to the end, after the one it reads. Say a reads the table
            // and b, and b reads the table: the first round gives a, b; the round for b finds a
            // again and makes it b, a; reversed, a is dropped before b. The i-- makes up for the
            // elements that shift down on removal.
            for (int i = 0; i < out.size(); ++i)
                if (mesmoNome(out[i].nome, nome))
                    out.remove(i--);
            for (const ObjetoLido &v : todas)
                if (mesmoNome(v.nome, nome))
                    out << v;
            fila << nome;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::optional<ColunaAtual> colunaAtual(db::Connection &c, const QString &tabela, const QString &nome)
{
    const std::optional<TabelaLida> lida = leTabela(c, tabela);
    if (!lida)
        return std::nullopt;
    const ColunaLida *cl = lida->coluna(nome);
    if (!cl)
        return std::nullopt;
    // Converts the whole table, so a column of unknown type throws db::Error here even when
    // another column was asked for.
    const schema::Tabela t = lida->comoModelo();
    ColunaAtual a;
    // The pointer needs no check: comoModelo copies every column under the same name, and cl was
    // found among them.
    a.coluna = *t.coluna(cl->nome);
    a.texto = cl->tipoModelo && cl->tipoModelo->kind == schema::Kind::VarChar;
    for (const schema::Indice &i : t.indices)
        if (i.colunas.contains(cl->nome, Qt::CaseInsensitive))
            a.indices << i;
    return a;
}

} // namespace upgrade
