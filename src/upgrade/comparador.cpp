/*
 * Holds a live database against the model and lists where they disagree. compara goes through
 * tables, views, functions, triggers and seed rows in turn, and its helpers append to one shared
 * list. Each entry carries a flag, false for what the database lacks or has differently and true
 * for what it has beyond the model; diferencas keeps only the former, as text. Tables are compared
 * in detail, but views, functions and triggers only by presence, so a changed body does not show.
 */
#include "upgrade/comparador.h"
#include "upgrade/catalogo.h"

namespace upgrade {

namespace {

QString sn(bool b) { return b ? "NOT NULL" : "NULL"; }

// What an index statement says after its table's name, as the server keeps
// it: lower case, blanks folded.
QString corpoIndice(const QString &sql)
{
    const QString s = sql.simplified();
    // From "CREATE INDEX ix ON public.cliente USING btree (nome)" this keeps "using btree (nome)":
    // the first blank after " ON " ends the table's name, with its schema. The name must therefore
    // be followed by a blank. Without " ON " or that blank the result is empty.
    const int on = s.indexOf(" ON ", 0, Qt::CaseInsensitive);
    const int depois = on < 0 ? -1 : s.indexOf(' ', on + 4);
    return depois < 0 ? QString() : s.mid(depois + 1).toLower();
}

// The search index as the database would keep it. A server rewrites an
// index's text (PostgreSQL: casts, ANY for IN): the same index made over an
// empty copy of the table, undone at once, shows its own spelling.
QString corpoEsperado(db::Connection &c, const schema::IndiceBusca &i)
{
    // Where the engine keeps the text as it was written, the model's own text will do, folded the
    // same way as corpoIndice folds the one read.
    if (c.dialect().keepsDefinitionsAsWritten())
        return i.sqlite.simplified().toLower();
    // Nothing here commits: the copy and its index go when this object leaves the scope. The
    // return value is worked out before that, while the index still exists.
    db::Transaction desfeita(c);
    // LIKE brings the column names and types, on which the casts PostgreSQL writes depend, but no
    // rows, so making the index costs little and cannot fail on duplicates. The real table must
    // exist.
    c.exec("CREATE TEMP TABLE rq_copia_indice (LIKE " + i.tabela + ")");
    schema::IndiceBusca copia = i;
    copia.nome = "rq_copia_indice_busca";
    copia.tabela = "rq_copia_indice";
    c.exec(schema::sqlIndiceBusca(copia, c.backend()));
    // The copy's index and table have other names than the real ones; corpoIndice cuts both off,
    // leaving just the part that can be compared.
    return corpoIndice(c.scalar("SELECT pg_get_indexdef(to_regclass('pg_temp.rq_copia_indice_busca'))").toString());
}

void comparaTabela(db::Connection &c, const schema::Tabela &t, const QVector<schema::IndiceBusca> &buscas,
                   QVector<Diferenca> &out)
{
    const auto lida = leTabela(c, t.nome);
    // A missing table is told once and ends the comparison, instead of repeating itself for every
    // column and index.
    if (!lida) {
        out.push_back({t.nome, QString::fromUtf8("tabela ausente"), false, t.nome});
        return;
    }
    const bool chaveNotNull = c.dialect().keyColumnsNotNull();
    for (const schema::Coluna &col : t.colunas) {
        const QString nome = t.nome + "." + col.nome;
        const ColunaLida *l = lida->coluna(col.nome);
        if (!l) {
            out.push_back({nome, QString::fromUtf8("coluna ausente"), false, t.nome});
            continue;
        }
        const QString tipo = schema::tipoSql(col.tipo, c.backend());
        // Both sides were rendered by tipoSql, so only a real difference of type is left. A type
        // the reader did not recognise appears as the database declares it.
        if (tipo != l->tipo)
            out.push_back({nome, QString("tipo %1, no banco %2").arg(tipo, l->tipo), false, t.nome});
        // An identity column is NOT NULL by that alone, a key column where
        // the engine makes it so (PostgreSQL).
        const bool notNull = col.notNull || col.tipo.kind == schema::Kind::Identity ||
                             (chaveNotNull && t.chave.contains(col.nome, Qt::CaseInsensitive));
        if (notNull != l->notNull)
            out.push_back({nome, QString("%1, no banco %2").arg(sn(notNull), sn(l->notNull)), false, t.nome});
        // The default read went through the same function in coluna(), so '0' and 0 agree. Case is
        // ignored as well: current_timestamp equals CURRENT_TIMESTAMP.
        const QString padrao = padraoNormalizado(col.padrao);
        if (padrao.compare(l->padrao, Qt::CaseInsensitive) != 0)
            out.push_back({nome, QString::fromUtf8("padrão %1, no banco %2")
                                     .arg(padrao.isEmpty() ? "nenhum" : padrao, l->padrao.isEmpty() ? "nenhum" : l->padrao), false, t.nome});
    }
    for (const ColunaLida &l : lida->colunas)
        if (!t.coluna(l.nome))
            out.push_back({t.nome + "." + l.nome, QString::fromUtf8("coluna fora do modelo"), true, t.nome});
    if (!mesmosNomes(t.chave, lida->chave))
        out.push_back({t.nome, QString("chave (%1), no banco (%2)").arg(t.chave.join(","), lida->chave.join(",")), false, t.nome});
    // Collects the lower-case names of the ordinary and then the search indexes, the missing ones
    // included. The last loop reports what is not in it, so it has to come after both.
    QStringList esperados;
    for (const schema::Indice &i : t.indices) {
        const QString nome = schema::nomeIndiceSql(t.nome, i);
        esperados << nome.toLower();
        const IndiceLido *achado = nullptr;
        for (const IndiceLido &l : lida->indices)
            if (mesmoNome(l.nome, nome))
                achado = &l;
        if (!achado) {
            out.push_back({QString::fromUtf8("índice ") + nome, QString::fromUtf8("índice ausente em ") + t.nome, false, t.nome});
            continue;
        }
        // An index with a prefix counts as one over an expression, whose column list the reader
        // leaves empty. Comparing the lists would report it each time, so only its uniqueness is
        // checked.
        const bool expressao = i.prefixo > 0;
        if (achado->unico != i.unico || (!expressao && !mesmosNomes(achado->colunas, i.colunas)))
            out.push_back({QString::fromUtf8("índice ") + nome,
                           QString("%1(%2), no banco %3(%4)")
                               .arg(i.unico ? "UNIQUE " : "", i.colunas.join(","), achado->unico ? "UNIQUE " : "",
                                    achado->colunas.join(",")),
                           false, t.nome});
    }
    // The list holds the search indexes of the whole model, so those of other tables are passed
    // over.
    for (const schema::IndiceBusca &i : buscas) {
        if (!mesmoNome(i.tabela, t.nome))
            continue;
        esperados << i.nome.toLower();
        const IndiceLido *achado = nullptr;
        for (const IndiceLido &l : lida->indices)
            if (mesmoNome(l.nome, i.nome))
                achado = &l;
        if (!achado) {
            out.push_back({QString::fromUtf8("índice ") + i.nome, QString::fromUtf8("índice ausente em ") + t.nome, false, t.nome});
            continue;
        }
        // Reached only when the table and the index both exist, which corpoEsperado needs in order
        // to copy the table.
        const QString esperado = corpoEsperado(c, i), lido = corpoIndice(achado->sql);
        // Uniqueness is compared apart because corpoIndice cuts off everything up to the table's
        // name, the word UNIQUE with it.
        if (achado->unico != i.unico || esperado != lido)
            out.push_back({QString::fromUtf8("índice ") + i.nome,
                           QString("%1%2, no banco %3%4").arg(i.unico ? "UNIQUE " : "", esperado, achado->unico ? "UNIQUE " : "", lido),
                           false, t.nome});
    }
    for (const IndiceLido &l : lida->indices)
        if (!esperados.contains(l.nome.toLower()))
            out.push_back({QString::fromUtf8("índice ") + l.nome, QString::fromUtf8("índice fora do modelo em ") + t.nome,
                           true, t.nome});
}

bool contemNome(const QStringList &nomes, const QString &nome) { return nomes.contains(nome, Qt::CaseInsensitive); }

void comparaSemente(db::Connection &c, const Semente &s, QVector<Diferenca> &out)
{
    if (!c.tableExists(s.tabela)) { // the missing table is told already
        out.push_back({s.texto(), QString::fromUtf8("linha ausente"), false, s.tabela});
        return;
    }
    // Key values are bound, names go into the text. A seed needs at least one key column, or
    // nothing would follow WHERE, and a NULL key value would match no row.
    QStringList onde;
    db::Binds binds;
    for (const auto &k : s.chave) {
        onde << k.first + " = ?";
        binds << k.second;
    }
    // The constant 1 keeps the SELECT valid for a seed that has only a key. It also moves the
    // values one place: with a and b the query is SELECT 1, a, b, and the value at i = 0 is read
    // from column 1.
    QStringList colunas{"1"};
    for (const auto &v : s.valores)
        colunas << v.first;
    const db::Rows rows = c.query("SELECT " + colunas.join(", ") + " FROM " + s.tabela + " WHERE " + onde.join(" AND "),
                                  binds);
    if (rows.isEmpty()) {
        out.push_back({s.texto(), QString::fromUtf8("linha ausente"), false, s.tabela});
        return;
    }
    // Only the first row is looked at, so the key should single out one.
    for (int i = 0; i < s.valores.size(); ++i) {
        const QVariant lido = rows.front().at(i + 1);
        const QVariant &esperado = s.valores[i].second;
        // NULL is checked apart because it reads as an empty text, just like an empty string. The
        // rest is compared as text, so a number 1 and a text "1" agree whatever type the driver
        // returns.
        if (lido.isNull() != esperado.isNull() || lido.toString() != esperado.toString())
            out.push_back({s.texto(), QString("%1 = %2, no banco %3")
                                          .arg(s.valores[i].first, esperado.toString(),
                                               lido.isNull() ? QString("NULL") : lido.toString()),
                           false, s.tabela});
    }
}

} // namespace

QVector<Diferenca> compara(db::Connection &c, const Modelo &m)
{
    QVector<Diferenca> out;
    for (const schema::Tabela &t : m.tabelas)
        comparaTabela(c, t, m.indicesBusca, out);
    // comparaTabela runs only for the model's tables, so a search index that names another table
    // would otherwise go unnoticed.
    for (const schema::IndiceBusca &i : m.indicesBusca)
        if (!m.tabela(i.tabela))
            out.push_back({QString::fromUtf8("índice ") + i.nome, QString::fromUtf8("índice sem a tabela ") + i.tabela, false, i.tabela});
    for (const QString &t : tabelasDe(c))
        if (!m.tabela(t))
            out.push_back({t, QString::fromUtf8("tabela fora do modelo"), true, t});

    QStringList visoes;
    for (const ObjetoLido &v : visoesDe(c))
        visoes << v.nome;
    // Looks for the name alone; the view's query is not compared.
    for (const schema::Visao &v : m.visoes)
        if (!contemNome(visoes, v.nome))
            out.push_back({QString::fromUtf8("visão ") + v.nome, QString::fromUtf8("visão ausente"), false, v.nome});
    for (const QString &v : visoes)
        if (!m.visao(v))
            out.push_back({QString::fromUtf8("visão ") + v, QString::fromUtf8("visão fora do modelo"), true, v});

    // Where the program registers the functions on the connection (SQLite),
    // one it has none of is not looked for.
    const bool guardadas = c.storedFunctions();
    for (const Funcao &f : m.funcoes)
        if ((guardadas || f.noPrograma) && !c.functionExists(f.nome))
            out.push_back({QString::fromUtf8("função ") + f.nome, QString::fromUtf8("função ausente"), false, f.nome});
    // On SQLite funcoesDe returns an empty list, so nothing is reported as extra there.
    for (const QString &f : funcoesDe(c))
        if (!m.funcao(f))
            out.push_back({QString::fromUtf8("função ") + f, QString::fromUtf8("função fora do modelo"), true, f});

    QVector<ObjetoLido> gatilhos = gatilhosDe(c);
    for (const Gatilho &g : m.gatilhos) {
        bool achou = false;
        // Name and table must both match: PostgreSQL allows the same trigger name on several
        // tables, and one on another table must not stand in for the missing one.
        for (const ObjetoLido &l : gatilhos)
            achou = achou || (mesmoNome(l.nome, g.nome) && mesmoNome(l.tabela, g.tabela));
        if (!achou)
            out.push_back({"gatilho " + g.nome, QString::fromUtf8("gatilho ausente em ") + g.tabela, false, g.nome});
    }
    for (const ObjetoLido &l : gatilhos) {
        // SQLite numbers a non-key identity column by a trigger of the table's.
        const bool identidade = c.dialect().identityByTrigger() && mesmoNome(l.nome, l.tabela + "_ident");
        // This direction goes by name alone, so a model trigger sitting on the wrong table is
        // reported as missing above but not as extra here. The "_ident" name is the one leSqlite
        // looks up to find the identity column.
        if (!m.gatilho(l.nome) && !identidade)
            out.push_back({"gatilho " + l.nome, QString::fromUtf8("gatilho fora do modelo"), true, l.nome});
    }

    for (const Semente &s : m.sementes)
        comparaSemente(c, s, out);
    return out;
}

// Gives lines such as "cliente.nome: coluna ausente". An empty list means nothing is missing or
// different; the database may still hold objects the model does not know.
QStringList diferencas(db::Connection &c, const Modelo &m)
{
    QStringList out;
    for (const Diferenca &d : compara(c, m))
        if (!d.aviso)
            out << d.objeto + ": " + d.texto;
    return out;
}

} // namespace upgrade
