/*
 * Keeps, for each open transaction, the tables its statements write or lock, in the order they
 * ran. A record is opened at the transaction's start, grows with each statement that touches a
 * table or changes the schema, and moves to the finished list at its end, from where a collector
 * takes it. The tables are found by splitting the SQL into words and matching keywords, not by a
 * full parse. One mutex guards both lists, and the text is read before it is taken.
 */
#include "platform/db/ordem_travas.h"
#include "platform/db/banco.h"

#include <QRegularExpression>
#include <mutex>
#include <unordered_map>

namespace db::travas {

// Atomic, so it can be read without gMutex. The functions below record whether or not it is set.
std::atomic<bool> gLigado{false};

namespace {

std::mutex gMutex;
// The address serves only as a key and is not followed when the records are collected.
std::unordered_map<const Connection *, TransacaoVista> gAbertas;
std::vector<TransacaoVista> gFeitas;

// Words, and each parenthesis or comma alone; string literals and comments
// dropped (a comment is kept as words: SQLite's lock clause is one).
QStringList palavras(const QString &sql)
{
    // Quotes are dropped and a dot stays inside its word, while other signs only separate: UPDATE
    // s."t" SET a = 'x' gives UPDATE, S.T, SET, A.
    QStringList out;
    QString atual;
    const auto fecha = [&] {
        if (!atual.isEmpty())
            out << atual.toUpper();
        atual.clear();
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (ch == u'\'') {
            fecha();
            // A doubled quote is part of the literal: the last ++i steps over its second half and
            // the loop goes on, so 'it''s' is skipped as one text.
            for (++i; i < sql.size(); ++i)
                if (sql[i] == u'\'' && !(i + 1 < sql.size() && sql[i + 1] == u'\'' && ++i))
                    break;
        } else if (ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'"') {
            if (ch != u'"')
                atual += ch;
        } else {
            fecha();
            if (ch == u'(' || ch == u')' || ch == u',')
                out << QString(ch);
        }
    }
    fecha();
    return out;
}

// Without a dot lastIndexOf gives -1, so mid(0) keeps the whole name.
QString semBanco(const QString &nome) { return nome.mid(nome.lastIndexOf(u'.') + 1); }

const QStringList &fimDoFrom()
{
    static const QStringList f{"WHERE", "GROUP", "ORDER", "LIMIT", "OFFSET", "FOR", "HAVING", "UNION", "EXCEPT",
                               "INTERSECT", "WINDOW", ")", "RETURNING"};
    return f;
}

bool juncao(const QString &w)
{
    static const QStringList j{"JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "CROSS", "FULL", "NATURAL", "ON", "USING"};
    return j.contains(w);
}

// Past the parenthesis that opens at `i`.
qsizetype fechaParenteses(const QStringList &w, qsizetype i)
{
    // w[i] must be the opening parenthesis, or the level is zero at once and only one word is
    // passed. One that is never closed ends at the list's size.
    int nivel = 0;
    for (; i < w.size(); ++i) {
        nivel += w[i] == "(" ? 1 : w[i] == ")" ? -1 : 0;
        if (nivel == 0)
            return i + 1;
    }
    return i;
}

// An empty tabela marks a subquery, whose tables are then in internas; readers choose between the
// two by that.
struct Origem {
    QString tabela, apelido;
    QStringList internas; // a subquery's tables
};

// The FROM items of the query that starts at `i` (its own level), and
// where its locking clause begins (-1 for none).
std::vector<Origem> origens(const QStringList &w, qsizetype i, qsizetype fim, qsizetype &trava)
{
    // SELECT * FROM a x JOIN (SELECT * FROM b) y FOR UPDATE gives A with alias X, then an unnamed
    // item with alias Y holding B, and trava at the word FOR.
    std::vector<Origem> out;
    trava = -1;
    bool noFrom = false, esperaItem = false;
    while (i < fim) {
        const QString &p = w[i];
        if (p == "(") {
            const qsizetype depois = fechaParenteses(w, i);
            if (noFrom && esperaItem) {
                Origem o;
                qsizetype t;
                // The subquery's own locking clause goes to t and is dropped; only the one at the
                // outer level counts.
                for (const Origem &dentro : origens(w, i + 1, depois - 1, t)) {
                    o.internas << dentro.tabela;
                    o.internas << dentro.internas;
                }
                i = depois;
                if (i < fim && w[i] == "AS")
                    ++i;
                if (i < fim && !fimDoFrom().contains(w[i]) && !juncao(w[i]) && w[i] != ",")
                    o.apelido = w[i++];
                out.push_back(o);
                esperaItem = false;
                continue;
            }
            // Parentheses where no FROM item is due are jumped whole, so the FROM in EXTRACT(YEAR
            // FROM d) starts no table list.
            i = depois;
            continue;
        }
        if (p == "FROM") {
            noFrom = esperaItem = true;
        } else if (p == "FOR" && i + 1 < fim &&
                   (w[i + 1] == "UPDATE" || w[i + 1] == "SHARE" || w[i + 1] == "NO" || w[i + 1] == "KEY")) {
            trava = i;
            return out;
        } else if (fimDoFrom().contains(p)) {
            noFrom = esperaItem = false;
        } else if (noFrom && (p == "," || p == "JOIN")) {
            esperaItem = true;
        } else if (noFrom && esperaItem && !juncao(p)) {
            // The alias starts as the table's own name, so an item without one is still matched by
            // OF.
            Origem o{semBanco(p), semBanco(p), {}};
            if (i + 1 < fim && w[i + 1] == "AS")
                ++i;
            if (i + 1 < fim && !fimDoFrom().contains(w[i + 1]) && !juncao(w[i + 1]) && w[i + 1] != "," &&
                w[i + 1] != "(")
                o.apelido = w[++i];
            out.push_back(o);
            esperaItem = false;
        }
        ++i;
    }
    return out;
}

QStringList travadasPorSelect(const QStringList &w)
{
    qsizetype trava = -1;
    const std::vector<Origem> de = origens(w, 0, w.size(), trava);
    if (trava < 0)
        return {};
    QStringList out;
    // FOR UPDATE OF a, b: only those (by alias or name).
    qsizetype i = trava + 2;
    // trava + 2 is past FOR and the word after it; this passes what is left of the longer forms,
    // such as KEY UPDATE in FOR NO KEY UPDATE.
    while (i < w.size() && w[i] != "OF" && (w[i] == "UPDATE" || w[i] == "SHARE" || w[i] == "KEY"))
        ++i;
    if (i < w.size() && w[i] == "OF") {
        for (++i; i < w.size() && w[i] != "NOWAIT" && w[i] != "SKIP" && w[i] != "FOR"; ++i)
            for (const Origem &o : de)
                if (w[i] != "," && (o.apelido == w[i] || o.tabela == w[i]))
                    out << (o.tabela.isEmpty() ? o.internas : QStringList{o.tabela});
        return out;
    }
    // Without OF the clause covers every item of the FROM, a subquery through the tables inside
    // it.
    for (const Origem &o : de)
        out << (o.tabela.isEmpty() ? o.internas : QStringList{o.tabela});
    return out;
}

// A change of a table's shape (not a work table of the transaction's own).
bool mudaEsquema(const QString &sql)
{
    // Only UNIQUE may stand after CREATE, so CREATE TEMP TABLE does not match.
    static const QRegularExpression ddl("^\\s*(ALTER\\s+TABLE|CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX|VIEW|FUNCTION|"
                                        "TRIGGER|SCHEMA)|DROP\\s+(TABLE|INDEX|VIEW|FUNCTION|TRIGGER|SCHEMA))\\b",
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

QString nomeDe(const Connection &c)
{
    return c.ownDb() + " em " + c.params().applicationTag;
}

} // namespace

void liga(bool on)
{
    std::lock_guard l(gMutex);
    gLigado = on;
    gAbertas.clear();
    gFeitas.clear();
}

std::vector<TransacaoVista> recolhe()
{
    std::lock_guard l(gMutex);
    std::vector<TransacaoVista> out = std::move(gFeitas);
    // A moved-from vector is valid but its content is unspecified; clearing makes it surely empty.
    gFeitas.clear();
    for (auto &[c, t] : gAbertas) {
        // An open transaction is handed over as it stands and its record stays with no touches, so
        // one collected midway can appear again later with the rest.
        out.push_back(t);
        t.toques.clear();
    }
    return out;
}

QStringList tabelasTocadas(const QString &sql, bool *propria)
{
    if (propria)
        *propria = false;
    // Most statements are reads without a locking clause: told by their
    // first word, before the text is split.
    qsizetype a = 0;
    while (a < sql.size() && (sql[a].isSpace() || sql[a] == u'('))
        ++a;
    const QStringView comeco = QStringView(sql).mid(a, 6);
    // The search for "FOR " covers the whole text, literals too; a false match only costs the
    // split below.
    if ((comeco.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
         comeco.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive)) &&
        !sql.contains(QLatin1String("FOR "), Qt::CaseInsensitive))
        return {};
    const QStringList w = palavras(sql);
    qsizetype i = 0;
    while (i < w.size() && w[i] == "(")
        ++i;
    if (i >= w.size())
        return {};
    const QString &primeira = w[i];
    const auto depois = [&](const QString &palavra) {
        const qsizetype k = w.indexOf(palavra, i);
        return k >= 0 && k + 1 < w.size() ? semBanco(w[k + 1]) : QString();
    };
    if (primeira == "UPDATE") {
        qsizetype k = i + 1;
        // Passes PostgreSQL's ONLY and SQLite's OR REPLACE and OR IGNORE to reach the table's
        // name.
        while (k < w.size() && (w[k] == "ONLY" || w[k] == "OR" || w[k] == "REPLACE" || w[k] == "IGNORE"))
            ++k;
        return k < w.size() ? QStringList{semBanco(w[k])} : QStringList{};
    }
    if (primeira == "DELETE")
        return {depois("FROM")};
    if (primeira == "LOCK")
        return {depois("TABLE")};
    if (primeira == "INSERT" || primeira == "REPLACE") {
        const QString alvo = depois("INTO");
        const bool substitui = primeira == "REPLACE" || (i + 2 < w.size() && w[i + 1] == "OR" && w[i + 2] == "REPLACE");
        const qsizetype conflito = w.lastIndexOf("CONFLICT");
        // ON CONFLICT (a) DO UPDATE can change a row already there, so propria stays false; DO
        // NOTHING leaves it true, as the insert then writes only rows it adds.
        const bool atualiza = conflito > 0 && w[conflito - 1] == "ON" && w.indexOf("UPDATE", conflito) > 0;
        if (propria)
            *propria = !substitui && !atualiza;
        return {alvo};
    }
    if (primeira == "SELECT" || primeira == "WITH")
        return travadasPorSelect(w);
    return {};
}

void inicio(const Connection &c)
{
    std::lock_guard l(gMutex);
    // A record still here belongs to an earlier transaction whose end was not reported; its
    // touches are kept as finished before the new one takes its place.
    if (auto it = gAbertas.find(&c); it != gAbertas.end()) {
        if (!it->second.toques.empty())
            gFeitas.push_back(std::move(it->second));
        gAbertas.erase(it);
    }
    gAbertas[&c] = TransacaoVista{nomeDe(c), {}, false};
}

void comando(const Connection &c, const QString &sql)
{
    // A statement outside a transaction holds no locks once it is done, so it has no order to
    // record.
    if (c.transactionDepth() <= 0)
        return;
    bool propria = false;
    const QStringList t = tabelasTocadas(sql, &propria);
    const bool ddl = t.isEmpty() && mudaEsquema(sql);
    if (t.isEmpty() && !ddl)
        return;
    std::lock_guard l(gMutex);
    auto it = gAbertas.find(&c);
    // The record may be gone if liga cleared the lists while the transaction was open; it starts
    // again from this statement.
    if (it == gAbertas.end())
        it = gAbertas.emplace(&c, TransacaoVista{nomeDe(c), {}, false}).first;
    if (ddl)
        it->second.mudaEsquema = true;
    else
        it->second.toques.push_back({t, sql, propria});
}

void fim(const Connection &c)
{
    std::lock_guard l(gMutex);
    if (auto it = gAbertas.find(&c); it != gAbertas.end()) {
        // A transaction without touches leaves nothing behind, even when it changed the schema.
        // Commit and rollback are not told apart.
        if (!it->second.toques.empty())
            gFeitas.push_back(std::move(it->second));
        gAbertas.erase(it);
    }
}

} // namespace db::travas
