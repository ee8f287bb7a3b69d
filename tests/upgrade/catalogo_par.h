/*
 * Turns a live database into a sorted list of text lines, so that two databases can be compared as
 * plain string lists. The entry point picks a reader by the connection's backend, and each reader
 * only queries the server's catalogue. The lines are gathered query by query and sorted at the
 * end, so the order of the queries does not matter. The two readers word their lines differently
 * (a key stands on its table's line in SQLite, on its index's in PostgreSQL), so only lists from
 * the same backend can be compared.
 */
#pragma once
// A database as its server's own catalogue shows it, one object a line,
// read apart from the upgrade's reader so that a fault there cannot hide
// one here: tables and their columns (type, NOT NULL, default) and key,
// indexes with what they index (expressions too), views, functions and
// triggers. Two pairs are compared by these lines.
#include "platform/db/banco.h"

#include <QStringList>

namespace rqtest {

namespace detalhe {

// Lower case, blanks folded, the schema's qualifier left out (two pairs
// may sit in schemas of different names).
inline QString normaliza(QString s, const QString &esquema = {})
{
    s = s.simplified().toLower();
    // Lower-casing comes first because the qualifier is sought in lower case: with schema
    // "Contas", "ON Contas.menus" ends as "on menus". Without the guard an empty schema would
    // strip every full stop.
    if (!esquema.isEmpty())
        s.remove(esquema.toLower() + ".");
    return s;
}

inline QStringList catalogoSqlite(db::Connection &c)
{
    QStringList out;
    // Indexes are not asked for here; they are read under their table further down.
    for (const db::Row &o : c.query("SELECT type, name, tbl_name, sql FROM main.sqlite_master "
                                    "WHERE name NOT LIKE 'sqlite_%' AND type IN ('table', 'view', 'trigger')")) {
        const QString tipo = o.textAt(0), nome = o.textAt(1).toLower();
        // A view counts by its name alone, so a change in its text does not show.
        if (tipo == "view") {
            out << QString::fromUtf8("visão ") + nome;
            continue;
        }
        if (tipo == "trigger") {
            out << "gatilho " + nome + " em " + o.textAt(2).toLower() + ": " + normaliza(o.textAt(3));
            continue;
        }
        QStringList chave;
        for (const db::Row &k : c.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, 'main')",
                                        {o.textAt(1)})) {
            // One arg() call fills all the places in a single pass, so a "%1" inside a default is
            // not taken for a placeholder.
            out << QString("coluna %1.%2 %3%4%5")
                       .arg(nome, k.textAt(0).toLower(), k.textAt(1).toUpper(), k.integerAt(2) ? " NOT NULL" : "",
                            k.isNull("dflt_value") ? QString() : " DEFAULT " + k.textAt(3));
            // pk is the column's place in the key counted from 1, and 0 outside it. Key (Sistema,
            // tela) gives "1:sistema,2:tela", so the same columns in another order make a
            // different line.
            if (k.integerAt(4) > 0)
                chave << QString("%1:%2").arg(k.integerAt(4)).arg(k.textAt(0).toLower());
        }
        chave.sort();
        out << "tabela " + nome + " chave (" + chave.join(",") + ")";
        // The left join keeps an index that has no row in sqlite_master. Origin "u" marks a UNIQUE
        // constraint's index, whose name SQLite generates, so it is listed as <unique> instead.
        for (const db::Row &i : c.query("SELECT l.name, l.\"unique\", l.origin, m.sql FROM pragma_index_list(?, 'main') l "
                                        "LEFT JOIN main.sqlite_master m ON m.type = 'index' AND m.name = l.name",
                                        {o.textAt(1)})) {
            if (i.textAt(2) == "pk")
                continue; // the key, above
            QStringList partes;
            for (const db::Row &x : c.query("SELECT name FROM pragma_index_xinfo(?, 'main') WHERE key = 1 ORDER BY seqno",
                                            {i.textAt(0)}))
                partes << (x.isNull("name") ? QString("<expr>") : x.textAt(0).toLower());
            // A constraint's index has no text; an index of ours is told by its text (expression, WHERE).
            out << QString::fromUtf8("índice %1 em %2 %3(%4)%5")
                       .arg(i.textAt(2) == "u" ? "<unique>" : i.textAt(0).toLower(), nome, i.integerAt(1) ? "UNIQUE " : "",
                            partes.join(","), i.isNull("sql") ? QString() : ": " + normaliza(i.textAt(3)));
        }
    }
    // Sorting drops the order of creation: columns added in another order are no difference.
    out.sort();
    return out;
}

inline QStringList catalogoPostgres(db::Connection &c)
{
    const QString esquema = c.params().pgSchema(c.ownDb());
    QStringList out;
    // The join to tables keeps the columns of views out.
    for (const db::Row &k : c.query("SELECT c.table_name, c.column_name, c.data_type, c.character_maximum_length, "
                                    "c.numeric_precision, c.numeric_scale, c.is_nullable, c.column_default, c.is_identity "
                                    "FROM information_schema.columns c JOIN information_schema.tables t "
                                    "ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                                    "WHERE c.table_schema = ? AND t.table_type = 'BASE TABLE'",
                                    {esquema})) {
        // Precision is shown for NUMERIC alone, since the server reports one for integers too:
        // "CHARACTER VARYING(15)", "NUMERIC(10,2)", but plain "INTEGER".
        QString tipo = k.textAt(2).toUpper();
        if (!k.isNull("character_maximum_length"))
            tipo += "(" + k.textAt(3) + ")";
        else if (tipo == "NUMERIC")
            tipo += "(" + k.textAt(4) + "," + k.textAt(5) + ")";
        out << QString("coluna %1.%2 %3%4%5%6")
                   .arg(k.textAt(0).toLower(), k.textAt(1).toLower(), tipo, k.textAt(6) == "NO" ? " NOT NULL" : "",
                        k.isNull("column_default") ? QString() : " DEFAULT " + normaliza(k.textAt(7), esquema),
                        k.textAt(8) == "YES" ? " IDENTITY" : "");
    }
    for (const db::Row &t : c.query("SELECT tablename FROM pg_tables WHERE schemaname = ?", {esquema}))
        out << "tabela " + t.textAt(0).toLower();
    for (const db::Row &v : c.query("SELECT viewname FROM pg_views WHERE schemaname = ?", {esquema}))
        out << QString::fromUtf8("visão ") + v.textAt(0).toLower();
    // The index's own name aside, a key's name is the constraint's: compared by what it indexes.
    for (const db::Row &i : c.query("SELECT i.indexname, i.tablename, i.indexdef, x.indisprimary FROM pg_indexes i "
                                    "JOIN pg_class k ON k.relname = i.indexname JOIN pg_namespace n ON n.oid = k.relnamespace "
                                    "AND n.nspname = i.schemaname JOIN pg_index x ON x.indexrelid = k.oid WHERE i.schemaname = ?",
                                    {esquema})) {
        const QString def = normaliza(i.textAt(2), esquema);
        // For a key the text is cut from " on ": "create unique index menus_pkey on menus using
        // btree (nome)" keeps " on menus using btree (nome)".
        out << (i.at(3).toBool() ? "chave em " + i.textAt(1).toLower() + ": " + def.mid(def.indexOf(" on "))
                                 : QString::fromUtf8("índice ") + i.textAt(0).toLower() + " em " + i.textAt(1).toLower() + ": " + def);
    }
    // The argument types keep overloads of one name apart, and the body is compared too.
    for (const db::Row &f : c.query("SELECT p.proname, pg_get_function_identity_arguments(p.oid), pg_get_function_result(p.oid), "
                                    "p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ?",
                                    {esquema}))
        out << QString::fromUtf8("função %1(%2) %3: %4")
                   .arg(f.textAt(0).toLower(), normaliza(f.textAt(1)), normaliza(f.textAt(2)), normaliza(f.textAt(3), esquema));
    // Internal triggers are those the server makes for constraints such as foreign keys, under
    // names it generates.
    for (const db::Row &g : c.query("SELECT t.tgname, k.relname, pg_get_triggerdef(t.oid) FROM pg_trigger t "
                                    "JOIN pg_class k ON k.oid = t.tgrelid JOIN pg_namespace n ON n.oid = k.relnamespace "
                                    "WHERE n.nspname = ? AND NOT t.tgisinternal",
                                    {esquema}))
        out << "gatilho " + g.textAt(0).toLower() + " em " + g.textAt(1).toLower() + ": " + normaliza(g.textAt(2), esquema);
    out.sort();
    return out;
}

} // namespace detalhe

inline QStringList catalogo(db::Connection &c)
{
    // Any backend other than SQLite is read as PostgreSQL.
    return c.backend() == db::Backend::SQLite ? detalhe::catalogoSqlite(c) : detalhe::catalogoPostgres(c);
}

} // namespace rqtest
