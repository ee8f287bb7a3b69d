#include "harness/registro_travas.h"
#include "platform/db/banco.h"
#include "platform/db/vigia.h"

#include <atomic>

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace rqtest::travas {

using db::Connection;

namespace {

std::atomic<bool> gLigado{false};

std::mutex gMutex;
std::unordered_map<const Connection *, TransacaoVista> gAbertas;
std::vector<TransacaoVista> gFeitas;
bool gPausado = false;

// Words, and each parenthesis or comma alone; string literals and comments
// dropped (a comment is kept as words: SQLite's lock clause is one). With
// `simbolos`, a literal is kept as a quote and its text, and every other
// sign alone (placeholders, operators).
QStringList palavras(const QString &sql, bool simbolos = false)
{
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
            QString literal("'");
            for (++i; i < sql.size(); ++i) {
                if (sql[i] == u'\'' && !(i + 1 < sql.size() && sql[i + 1] == u'\'' && ++i))
                    break;
                literal += sql[i];
            }
            if (simbolos)
                out << literal;
        } else if (ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'"') {
            if (ch != u'"')
                atual += ch;
        } else if ((ch == u'/' || ch == u'*') && i + 1 < sql.size() && sql[i + 1] == (ch == u'/' ? u'*' : u'/')) {
            fecha();
            ++i;
        } else {
            fecha();
            if (ch == u'(' || ch == u')' || ch == u',' || (simbolos && !ch.isSpace()))
                out << QString(ch);
        }
    }
    fecha();
    return out;
}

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
    int nivel = 0;
    for (; i < w.size(); ++i) {
        nivel += w[i] == "(" ? 1 : w[i] == ")" ? -1 : 0;
        if (nivel == 0)
            return i + 1;
    }
    return i;
}

struct Origem {
    QString tabela, apelido;
    QStringList internas; // a subquery's tables
};

// The FROM items of the query that starts at `i` (its own level), and
// where its locking clause begins (-1 for none).
std::vector<Origem> origens(const QStringList &w, qsizetype i, qsizetype fim, qsizetype &trava)
{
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
    while (i < w.size() && w[i] != "OF" && (w[i] == "UPDATE" || w[i] == "SHARE" || w[i] == "KEY"))
        ++i;
    if (i < w.size() && w[i] == "OF") {
        for (++i; i < w.size() && w[i] != "NOWAIT" && w[i] != "SKIP" && w[i] != "FOR"; ++i)
            for (const Origem &o : de)
                if (w[i] != "," && (o.apelido == w[i] || o.tabela == w[i]))
                    out << (o.tabela.isEmpty() ? o.internas : QStringList{o.tabela});
        return out;
    }
    for (const Origem &o : de)
        out << (o.tabela.isEmpty() ? o.internas : QStringList{o.tabela});
    return out;
}

// A change of a table's shape (not a work table of the transaction's own,
// nor the lease table a first row hold on SQLite makes).
bool mudaEsquema(const QString &sql)
{
    static const QRegularExpression ddl("^\\s*(ALTER\\s+TABLE|CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX|VIEW|FUNCTION|"
                                        "TRIGGER|SCHEMA)|DROP\\s+(TABLE|INDEX|VIEW|FUNCTION|TRIGGER|SCHEMA))\\b",
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch() && !sql.contains(QLatin1String("rq_reserva"), Qt::CaseInsensitive);
}

QString nomeDe(const Connection &c)
{
    return c.ownDb() + " em " + c.params().applicationTag;
}

// The transaction open on `c` is done (gMutex held).
void encerra(const Connection &c)
{
    if (auto it = gAbertas.find(&c); it != gAbertas.end()) {
        if (!it->second.toques.empty())
            gFeitas.push_back(std::move(it->second));
        gAbertas.erase(it);
    }
}

void inicio(const Connection &c)
{
    std::lock_guard l(gMutex);
    encerra(c);
    gAbertas[&c] = TransacaoVista{nomeDe(c), {}, false};
}

void comando(const Connection &c, const QString &sql, const QVariantList &valores)
{
    if (c.transactionDepth() <= 0)
        return;
    bool propria = false;
    const QStringList t = tabelasTocadas(sql, &propria);
    const bool ddl = t.isEmpty() && mudaEsquema(sql);
    if (t.isEmpty() && !ddl)
        return;
    std::lock_guard l(gMutex);
    if (gPausado)
        return;
    auto it = gAbertas.find(&c);
    if (it == gAbertas.end())
        it = gAbertas.emplace(&c, TransacaoVista{nomeDe(c), {}, false}).first;
    if (ddl)
        it->second.mudaEsquema = true;
    else
        it->second.toques.push_back({t, sql, propria, valores});
}

void fim(const Connection &c)
{
    std::lock_guard l(gMutex);
    encerra(c);
}

class Registro final : public db::LockNotices {
public:
    void began(const Connection &c) override { inicio(c); }
    void sent(const Connection &c, const QString &sql, const QVariantList &binds) override { comando(c, sql, binds); }
    void held(const Connection &c, const QString &sql, const QVariantList &binds) override { comando(c, sql, binds); }
    void ended(const Connection &c) override { fim(c); }
};

Registro gRegistro;

} // namespace

void liga(bool on)
{
    std::lock_guard l(gMutex);
    // Off while on: a pause. Transactions are still followed, so one open
    // across it keeps what it took before and after, without the paused
    // statements.
    if (gLigado) {
        gPausado = !on;
        return;
    }
    gLigado = on;
    gPausado = false;
    gAbertas.clear();
    gFeitas.clear();
    db::setLockNotices(on ? &gRegistro : nullptr);
}

std::vector<TransacaoVista> recolhe()
{
    std::lock_guard l(gMutex);
    std::vector<TransacaoVista> out = std::move(gFeitas);
    gFeitas.clear();
    for (auto &[c, t] : gAbertas) {
        out.push_back(t);
        t.toques.clear();
    }
    return out;
}

namespace {

// Where the statement proper begins, past a WITH's common tables (whose
// bodies `corpo` is given, each without its parentheses).
qsizetype principal(const QStringList &w, qsizetype i, const std::function<void(qsizetype, qsizetype)> &corpo)
{
    while (i < w.size() && w[i] == "(")
        ++i;
    if (i >= w.size() || w[i] != "WITH")
        return i;
    ++i;
    if (i < w.size() && w[i] == "RECURSIVE")
        ++i;
    while (i < w.size()) {
        ++i; // its name
        if (i < w.size() && w[i] == "(")
            i = fechaParenteses(w, i);
        if (i < w.size() && w[i] == "AS")
            ++i;
        while (i < w.size() && (w[i] == "NOT" || w[i] == "MATERIALIZED"))
            ++i;
        if (i >= w.size() || w[i] != "(")
            return i;
        const qsizetype fim = fechaParenteses(w, i);
        if (corpo)
            corpo(i + 1, fim - 1);
        i = fim;
        if (i < w.size() && w[i] == ",")
            ++i;
        else
            break;
    }
    return i;
}

QStringList tocadas(const QStringList &w, bool *propria)
{
    if (propria)
        *propria = false;
    QStringList out;
    // A common table may itself write (PostgreSQL) or lock rows.
    const qsizetype i = principal(w, 0, [&](qsizetype de, qsizetype ate) { out << tocadas(w.mid(de, ate - de), nullptr); });
    if (i >= w.size())
        return out;
    const QString &primeira = w[i];
    const auto depois = [&](const QString &palavra) {
        const qsizetype k = w.indexOf(palavra, i);
        return k >= 0 && k + 1 < w.size() ? semBanco(w[k + 1]) : QString();
    };
    if (primeira == "UPDATE") {
        qsizetype k = i + 1;
        while (k < w.size() && (w[k] == "ONLY" || w[k] == "OR" || w[k] == "REPLACE" || w[k] == "IGNORE"))
            ++k;
        if (k < w.size())
            out << semBanco(w[k]);
    } else if (primeira == "DELETE") {
        out << depois("FROM");
    } else if (primeira == "LOCK") {
        out << depois("TABLE");
    } else if (primeira == "INSERT" || primeira == "REPLACE") {
        const bool substitui = primeira == "REPLACE" || (i + 2 < w.size() && w[i + 1] == "OR" && w[i + 2] == "REPLACE");
        const qsizetype conflito = w.lastIndexOf("CONFLICT");
        const bool atualiza = conflito > 0 && w[conflito - 1] == "ON" && w.indexOf("UPDATE", conflito) > 0;
        // Rows of its own only when no common table took others.
        if (propria)
            *propria = !substitui && !atualiza && out.isEmpty();
        out << depois("INTO");
    } else if (primeira == "SELECT") {
        out << travadasPorSelect(w.mid(i));
    }
    return out;
}

} // namespace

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
    const bool trava = sql.contains(QLatin1String("FOR "), Qt::CaseInsensitive);
    if (comeco.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !trava)
        return {};
    if (comeco.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive) && !trava &&
        !sql.contains(QLatin1String("UPDATE"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("DELETE"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("INSERT"), Qt::CaseInsensitive))
        return {};
    return tocadas(palavras(sql), propria);
}

namespace {

// A value written in the statement or bound to its placeholder `n`; an
// invalid QVariant for an expression.
QVariant valorEm(const QStringList &w, qsizetype de, qsizetype ate, const std::vector<int> &ordem,
                 const QVariantList &valores)
{
    if (ate - de == 2 && w[de] == "-" && w[de + 1].front().isDigit())
        return "-" + w[de + 1];
    if (ate - de != 1)
        return {};
    const QString &p = w[de];
    if (p == "?")
        return ordem[de] < valores.size() ? valores[ordem[de]] : QVariant();
    if (p.startsWith(u'\''))
        return p.mid(1);
    if (p.front().isDigit())
        return p;
    return {};
}

// Each placeholder's place among the bound values.
std::vector<int> ordemDosValores(const QStringList &w)
{
    std::vector<int> ordem(w.size(), -1);
    int n = 0;
    for (qsizetype i = 0; i < w.size(); ++i)
        if (w[i] == "?")
            ordem[i] = n++;
    return ordem;
}

bool nomeDeColuna(const QString &p) { return !p.isEmpty() && (p.front().isLetter() || p.front() == u'_'); }

// The column = value conditions of a statement's own WHERE, and the one
// `column IN (values)` lists beside them (`lista` names the last one's
// column); false when it cannot tell (no WHERE, an OR, a join). `depois` is
// where the WHERE ends.
struct Onde {
    QVariantMap iguais;
    QString lista;
    QVariantList valores;
    int listas = 0;
    qsizetype depois = 0;
};

bool leOnde(const QStringList &w, const QVariantList &valores, Onde &out)
{
    const std::vector<int> ordem = ordemDosValores(w);
    const qsizetype i = principal(w, 0, {});
    if (i >= w.size())
        return false;
    // The WHERE of the statement's own level; more than one table (a join,
    // UPDATE ... FROM, DELETE ... USING) and a column may be another's.
    qsizetype onde = -1, fim = w.size();
    bool varias = false, noFrom = false;
    for (qsizetype k = i + 1; k < w.size();) {
        const QString &p = w[k];
        if (p == "(") {
            k = fechaParenteses(w, k);
            continue;
        }
        if (onde < 0 && ((noFrom && (p == "," || p == "JOIN")) || p == "USING" || (p == "FROM" && w[i] == "UPDATE")))
            varias = true;
        noFrom = noFrom || p == "FROM";
        if (onde < 0 && p == "WHERE")
            onde = k;
        else if (onde >= 0 && (p == ")" || (fimDoFrom().contains(p) && p != "WHERE"))) {
            fim = k;
            break;
        }
        ++k;
    }
    if (onde < 0 || varias)
        return false;
    out.depois = fim;
    qsizetype de = onde + 1;
    for (qsizetype k = de; k <= fim; ++k) {
        if (k < fim && w[k] == "(") {
            k = fechaParenteses(w, k) - 1;
            continue;
        }
        if (k < fim && w[k] == "OR")
            return false;
        if (k < fim && w[k] != "AND")
            continue;
        if (k - de >= 3 && w[de + 1] == "=" && nomeDeColuna(w[de]) && w[de] != "NOT") {
            const QVariant v = valorEm(w, de + 2, k, ordem, valores);
            if (v.isValid())
                out.iguais.insert(semBanco(w[de]), v);
        } else if (k - de >= 4 && w[de + 1] == "IN" && w[de + 2] == "(" && fechaParenteses(w, de + 2) == k &&
                   nomeDeColuna(w[de])) {
            QVariantList lista;
            for (qsizetype v = de + 3, item = v; v < k; ++v) {
                if (w[v] != "," && v != k - 1)
                    continue;
                lista << valorEm(w, item, v, ordem, valores);
                item = v + 1;
            }
            // A subquery or expressions: rows it cannot tell.
            if (std::all_of(lista.cbegin(), lista.cend(), [](const QVariant &v) { return v.isValid(); })) {
                ++out.listas;
                out.lista = semBanco(w[de]);
                out.valores = lista;
            }
        }
        de = k + 1;
    }
    return true;
}

} // namespace

QVariantMap condicoes(const QString &sql, const QVariantList &valores)
{
    Onde o;
    return leOnde(palavras(sql, true), valores, o) ? o.iguais : QVariantMap();
}

std::vector<QVariantMap> chavesTomadas(const QString &sql, const QVariantList &valores)
{
    const QStringList w = palavras(sql, true);
    Onde o;
    if (!leOnde(w, valores, o))
        return {QVariantMap()};
    // A list is a set of keys only where the statement goes by its column
    // (ORDER BY it, ascending, alone): the rows come, and are locked, in its
    // order. Elsewhere it is a filter (states, kinds) of many rows a value.
    const qsizetype d = o.depois;
    if (o.listas != 1 || o.valores.isEmpty() || d + 2 >= w.size() || w[d] != "ORDER" || w[d + 1] != "BY" ||
        semBanco(w[d + 2]) != o.lista || (d + 3 < w.size() && w[d + 3] != "FOR"))
        return {o.iguais};
    std::vector<QVariantMap> out;
    for (const QVariant &v : std::as_const(o.valores)) {
        QVariantMap chave = o.iguais;
        chave.insert(o.lista, v);
        out.push_back(chave);
    }
    std::stable_sort(out.begin(), out.end(), [&](const QVariantMap &x, const QVariantMap &y) {
        const QString a = x.value(o.lista).toString().trimmed(), b = y.value(o.lista).toString().trimmed();
        bool na = false, nb = false;
        const double da = a.toDouble(&na), db = b.toDouble(&nb);
        return na && nb ? da < db : a < b;
    });
    return out;
}

std::optional<std::vector<QVariantMap>> linhasInseridas(const QString &sql, const QVariantList &valores)
{
    const QStringList w = palavras(sql, true);
    const std::vector<int> ordem = ordemDosValores(w);
    qsizetype i = w.indexOf("INTO", principal(w, 0, {}));
    if (i < 0 || i + 2 >= w.size() || w[i + 2] != "(")
        return std::nullopt;
    const qsizetype fimColunas = fechaParenteses(w, i + 2);
    QStringList colunas;
    for (qsizetype k = i + 3; k + 1 < fimColunas; ++k)
        if (w[k] != ",")
            colunas << semBanco(w[k]);
    if (fimColunas >= w.size() || w[fimColunas] != "VALUES")
        return std::nullopt;
    std::vector<QVariantMap> linhas;
    for (i = fimColunas + 1; i < w.size() && w[i] == "(";) {
        const qsizetype fim = fechaParenteses(w, i);
        QVariantMap linha;
        int coluna = 0;
        for (qsizetype de = i + 1, k = de; k < fim; ++k) {
            if (w[k] == "(") {
                k = fechaParenteses(w, k) - 1;
                continue;
            }
            if (w[k] != "," && k != fim - 1)
                continue;
            const QVariant v = valorEm(w, de, k, ordem, valores);
            if (v.isValid() && coluna < colunas.size())
                linha.insert(colunas[coluna], v);
            ++coluna;
            de = k + 1;
        }
        linhas.push_back(linha);
        i = fim;
        if (i < w.size() && w[i] == ",")
            ++i;
    }
    return linhas;
}

} // namespace rqtest::travas
