#pragma once
// The rows a condition on part of a key must tell apart: the same order
// number in another request, the same request number in another month, the
// same month in another batch, the same slip in another instalment. A test
// writes them before its own rows, so each twin is stored first (the lower
// rowid on SQLite, the earlier place in the heap on PostgreSQL): a condition
// that leaves a column of the key out, or a read that takes the first row
// without its ORDER BY, takes or changes the twin, and the test sees it.
// A read the key's index serves finds rows in key order, not storage
// order: there the case that tells is one where only the twin matches the
// shortened condition (the row itself has no such line).

#include "common/regras_test.h"
#include "harness/chave_os.h"

#include <initializer_list>

namespace rqtest {

// Writes now, into `tabela`, one copy of `linha` per entry of `trocas`, with
// that entry's columns changed (a column `linha` lacks is added).
inline void gemeasAntes(db::Connection &c, const QString &tabela, const Campos &linha,
                        std::initializer_list<Campos> trocas)
{
    for (const Campos &troca : trocas) {
        Campos g = linha;
        substituiCampos(g, troca);
        insere(c, tabela, g);
    }
}

// For the rows of `tabela` that `onde` finds, twins with `troca` applied,
// stored before them: the rows are taken out, the twins written, the rows
// written back. For a fixture already built (a table without an identity
// column).
inline void gemeasPrimeiro(db::Connection &c, const QString &tabela, const QString &onde, const db::Binds &binds,
                           const Campos &troca)
{
    const db::Rows linhas = c.query("SELECT * FROM " + tabela + " WHERE " + onde, binds);
    std::vector<Campos> proprias;
    for (const db::Row &r : linhas) {
        Campos l;
        for (int i = 0; i < r.size(); ++i)
            l.emplace_back(r.names().at(i), r.at(i));
        proprias.push_back(l);
    }
    c.exec("DELETE FROM " + tabela + " WHERE " + onde, binds);
    for (const Campos &l : proprias)
        gemeasAntes(c, tabela, l, {troca});
    for (const Campos &l : proprias)
        insere(c, tabela, l);
}

// The order table without its key on number and year (once), so a number
// can be issued twice.
inline void permiteOrdemGemea(db::Connection &req)
{
    const bool temChave =
        req.backend() == db::Backend::PostgreSQL
            ? req.scalar("SELECT COUNT(*) FROM pg_constraint WHERE conrelid = 'os'::regclass AND contype = 'p'").toInt() > 0
            : req.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND lower(name) = 'os'")
                  .toString()
                  .contains("PRIMARY KEY", Qt::CaseInsensitive);
    if (temChave)
        tiraChaveOS(req);
}

// The order `ordem` describes, issued again to the requests of `trocas`
// (each names its num_requerimento, and data_ref_requerimento when it
// differs), stored before the test writes `ordem`.
inline void ordemGemeaAntes(db::Connection &req, const Campos &ordem, std::initializer_list<Campos> trocas)
{
    permiteOrdemGemea(req);
    gemeasAntes(req, "OS", ordem, trocas);
}

// The first row of `tabela` in storage order (no ORDER BY), its columns
// joined by "|": a test asserts that its twin does come first.
inline QString primeiraGuardada(db::Connection &c, const QString &tabela, const QString &colunas,
                                const QString &onde = "1 = 1", const db::Binds &binds = {})
{
    const db::Rows r = c.query("SELECT " + colunas + " FROM " + tabela + " WHERE " + onde + " LIMIT 1", binds);
    if (r.isEmpty())
        return {};
    QStringList out;
    for (int i = 0; i < r.front().size(); ++i)
        out << r.front().at(i).toString().trimmed();
    return out.join("|");
}

} // namespace rqtest
