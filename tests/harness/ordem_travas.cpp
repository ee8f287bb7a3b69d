#include "harness/ordem_travas.h"
#include "harness/fixture.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace rqtest {

namespace {

// The program's lock order: a writer takes a request's row first, then its
// work orders, then the orders' own rows, then the collector batch that
// carries them; on the money side the request, then its bill lines, then
// the batch covers, then the slips in them; a counter last. Tables of one
// chain are compared with each other, a table of chain '*' with every one
// (two chains meet only at the request and the counters). Tables not
// listed have no order.
struct Posto {
    const char *tabela;
    int ordem;
    char cadeia;
};
constexpr Posto kPostos[] = {
    {"REQUERIMENTO", 10, '*'},
    // Rows of the request itself, kept after it.
    {"OS_ORDEMEXEC", 15, 'R'},
    {"OS_RELACIONAMENTO", 15, 'R'},
    {"OS_ADICIONAL05", 15, 'R'},
    {"PEDIDO_LIGACAO", 15, 'R'},
    {"OS", 20, 'O'},
    {"OS_ADICIONAL01", 30, 'O'},
    {"OS_ADICIONAL02", 30, 'O'},
    {"OS_ADICIONAL03", 30, 'O'},
    {"OS_ADICIONAL04", 30, 'O'},
    {"OS_ADICIONAL06", 30, 'O'},
    {"OS_ADICIONAL07", 30, 'O'},
    {"OS_ADICIONAL08", 30, 'O'},
    {"OS_ADICIONAL09", 30, 'O'},
    {"OS_ADICIONAL10", 30, 'O'},
    {"OS_AGENDAMENTO", 30, 'O'},
    {"OS_CLASSIF", 30, 'O'},
    {"OS_EQUIPE", 30, 'O'},
    {"OS_IMPEDIMENTO", 30, 'O'},
    {"OS_INTEGRA_COLETOR_EXECUCAO", 30, 'O'},
    {"OS_SUPERVISAO", 30, 'O'},
    {"OS_TIPO_CORTE", 30, 'O'},
    {"OS_COLETOR_OS", 30, 'O'},
    {"OS_COLETORBAIXA_PROBL", 30, 'O'},
    {"OS_COLETOR", 40, 'O'},
    {"FATURAMENTO", 20, 'D'},
    {"CAPA_LOTE", 30, 'D'},
    {"ESPELHO_CONTA", 40, 'D'},
};
constexpr int kContador = 90; // UltNum_* tables, chain '*'

std::optional<Posto> postoDe(const QString &tabela)
{
    for (const Posto &p : kPostos)
        if (tabela == QLatin1String(p.tabela))
            return p;
    if (tabela.startsWith(QLatin1String("ULTNUM")))
        return Posto{"", kContador, '*'};
    return std::nullopt;
}

bool comparaveis(const Posto &a, const Posto &b) { return a.cadeia == b.cadeia || a.cadeia == '*' || b.cadeia == '*'; }

// Transactions that take two tables the other way round and are not mended
// yet: the routine, the table taken first and the one that ranks before it
// (regular expressions of whole names), expressions the two statements match,
// whether it holds on SQLite only, and why it is listed.
struct Permitida {
    const char *rotina;
    const char *antes, *depois;
    const char *sqlAntes, *sqlDepois;
    bool soSQLite;
    const char *motivo;
};
constexpr Permitida kPermitidas[] = {
    {"ExecutaNoLote, AplicaOS: a group's orders (src/orders/returns/importacao_passos.cpp)", "OS", "OS",
     "^SELECT rowid AS rq_rowid, \\* FROM \\S*OS WHERE num_os = \\? AND ano_os = \\? FOR UPDATE",
     "^SELECT rowid AS rq_rowid, \\* FROM \\S*OS WHERE num_os = \\? AND ano_os = \\? FOR UPDATE",
     true, "a group of a return file's orders, one transaction on SQLite only, holds them in the file's order"},
    {"ExecutaNoLote: a group's next order (src/orders/returns/importacao.cpp)", "OS_COLETOR", "REQUERIMENTO|OS|OS_.*",
     "^SELECT situacao FROM \\S*OS_COLETOR WHERE numarq = \\? AND dataprocarq = \\?", ".", true,
     "on SQLite a group of a return file's orders is one transaction: the next order's rows come after the "
     "previous order's batch-row check, all under the database's one writer lock"},
    {"ajustaTotais, an upgrade step (src/upgrade/etapas_contas_29_reparos.cpp)", "ESPELHO_CONTA",
     "ESPELHO_CONTA", "^UPDATE \\S*ESPELHO_CONTA SET valor_conta = \\(SELECT ROUND\\(SUM",
     "^UPDATE \\S*ESPELHO_CONTA SET valor_conta = \\(SELECT ROUND\\(SUM", false,
     "an upgrade step (it runs alone) going by slip state, which is no key; nothing to mend"},
    {"Lote.QueuedUpdatesLeaveTheRowsSingleUpdatesLeave (tests/platform/lote_test.cpp)", "REQUERIMENTO", "REQUERIMENTO",
     "SET situacao = \\?, observacaoReq = \\?, Bloqueia_NovaVistoria = \\? WHERE",
     "SET situacao = \\?, observacaoReq = \\?, Bloqueia_NovaVistoria = \\? WHERE", false,
     "a test of queued updates, not a writer: keys go in its cases' order"},
};

bool permitida(const ViolacaoOrdem &v)
{
    const auto inteiro = [](const char *padrao, const QString &texto) {
        return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(padrao))).match(texto).hasMatch();
    };
    const auto casa = [](const char *padrao, const QString &sql) {
        return QRegularExpression(QLatin1String(padrao), QRegularExpression::CaseInsensitiveOption)
            .match(sql)
            .hasMatch();
    };
    for (const Permitida &p : kPermitidas)
        if ((!p.soSQLite || !usaPostgres()) && inteiro(p.antes, v.antes) && inteiro(p.depois, v.depois) &&
            casa(p.sqlAntes, v.sqlAntes) && casa(p.sqlDepois, v.sqlDepois))
            return true;
    return false;
}

// Numbers as numbers, the rest as text.
int comparaValor(const QVariant &a, const QVariant &b)
{
    const QString x = a.toString().trimmed(), y = b.toString().trimmed();
    bool na = false, nb = false;
    const double dx = x.toDouble(&na), dy = y.toDouble(&nb);
    if (na && nb)
        return dx < dy ? -1 : dx > dy ? 1 : 0;
    return x < y ? -1 : x > y ? 1 : 0;
}

// A key below one taken before: the same columns, every one that differs
// lower (whichever column the order goes by first).
bool chaveMenor(const QVariantMap &agora, const QVariantMap &antes)
{
    if (agora.isEmpty() || agora.keys() != antes.keys())
        return false;
    bool menor = false;
    for (auto it = agora.cbegin(); it != agora.cend(); ++it) {
        const int c = comparaValor(it.value(), antes.value(it.key()));
        if (c > 0)
            return false;
        menor = menor || c < 0;
    }
    return menor;
}

// The columns the program's writers take a table's rows by, first to last
// (their sorted selects and the ORDER BY of their locking reads): requests
// by reference, then number; orders by year, then number. Columns not named
// come after, compared as a whole.
const QStringList &ordemDaChave(const QString &tabela)
{
    static const QStringList requerimento{"DATA_REF_REQUERIMENTO", "NUM_REQUERIMENTO"};
    static const QStringList linha = requerimento + QStringList{"TIPO", "INDICE", "COD_SERVICO"};
    static const QHash<QString, QStringList> ordens{
        {"REQUERIMENTO", requerimento},
        {"OS_COLETOR_OS", {"ANO_OS", "NUM_OS", "NUMARQ", "DATAPROCARQ"}},
        {"OS_COLETOR", {"NUMARQ", "DATAPROCARQ"}},
        {"FATURAMENTO", linha},
        {"ESPELHO_CONTA", linha},
        {"CAPA_LOTE", {"DT_PAGTO", "COD_BANCO", "COD_AGENCIA", "LOTE"}},
    };
    static const QStringList outras{"ANO_OS", "NUM_OS"};
    const auto it = ordens.constFind(tabela);
    return it != ordens.cend() ? *it : outras;
}

// A key below one taken before in the table's order: lower in the first of
// its columns that differs; a column only one of them names tells nothing.
bool chaveMenorNaOrdem(const QString &tabela, QVariantMap agora, QVariantMap antes)
{
    if (agora.isEmpty() || antes.isEmpty())
        return false;
    for (const QString &coluna : ordemDaChave(tabela)) {
        const bool a = agora.contains(coluna), b = antes.contains(coluna);
        if (a != b)
            return false;
        if (!a)
            continue;
        if (const int c = comparaValor(agora.take(coluna), antes.take(coluna)); c != 0)
            return c < 0;
    }
    return chaveMenor(agora, antes);
}

bool compartilhada(const QString &sql)
{
    static const QRegularExpression r("\\bFOR\\s+(KEY\\s+)?SHARE\\b", QRegularExpression::CaseInsensitiveOption);
    return r.match(sql).hasMatch();
}

bool mesmaChave(const QVariantMap &a, const QVariantMap &b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (comparaValor(it.value(), b.value(it.key())) != 0)
            return false;
    return true;
}

// A statement's rows of one table, by their conditions.
struct Chave {
    QVariantMap condicoes;
    const QString *sql;
};

// Every row of `condicoes` is one the exclusive hold `antes` took: it names
// each of its columns with the same value.
bool cobre(const Chave &antes, const QVariantMap &condicoes)
{
    if (antes.condicoes.isEmpty() || compartilhada(*antes.sql))
        return false;
    for (auto it = antes.condicoes.cbegin(); it != antes.condicoes.cend(); ++it)
        if (!condicoes.contains(it.key()) || comparaValor(it.value(), condicoes.value(it.key())) != 0)
            return false;
    return true;
}

// The statement's rows may include the inserted `linha`: no column they
// share tells them apart.
bool podeSer(const QVariantMap &condicoes, const QVariantMap &linha)
{
    for (auto it = condicoes.cbegin(); it != condicoes.cend(); ++it)
        if (linha.contains(it.key()) && comparaValor(it.value(), linha.value(it.key())) != 0)
            return false;
    return true;
}

void confereUma(const rqtest::travas::TransacaoVista &t, std::vector<ViolacaoOrdem> &out)
{
    // An upgrade step changes tables while no other session is connected.
    if (t.mudaEsquema)
        return;
    struct Tomada {
        QString tabela;
        Posto posto;
        const QString *sql;
    };
    std::vector<Tomada> tomadas;
    // The rows each table was taken by, in order: a later statement on a
    // table already taken goes back to rows it has (a re-update of the
    // request it locked first) or to others in key order, not to a table
    // ranked before those taken since.
    QHash<QString, std::vector<Chave>> chaves;
    // The rows the transaction inserted, by table (none known: any); a
    // statement that may take one of them takes rows of its own.
    QHash<QString, std::vector<QVariantMap>> inseridas;
    QSet<QString> semLinhas;
    QSet<QString> vistas;
    // Two rows of one parent the transaction holds (an order's inspection
    // answers under the order): its writers take the parent first.
    const auto sobPai = [&](const Posto &p, const QVariantMap &a, const QVariantMap &b) {
        for (auto it = chaves.cbegin(); it != chaves.cend(); ++it) {
            const std::optional<Posto> pai = postoDe(it.key());
            if (!pai || pai->ordem >= p.ordem || !comparaveis(*pai, p))
                continue;
            for (const Chave &c : it.value())
                if (!c.condicoes.isEmpty() && !compartilhada(*c.sql) &&
                    std::all_of(c.condicoes.keyValueBegin(), c.condicoes.keyValueEnd(), [&](const auto &kv) {
                        return a.contains(kv.first) && b.contains(kv.first) &&
                               comparaValor(a.value(kv.first), kv.second) == 0 &&
                               comparaValor(b.value(kv.first), kv.second) == 0;
                    }))
                    return true;
        }
        return false;
    };
    const auto viola = [&](const QString &antes, const QString &depois, const QString &sqlAntes, const QString &sql) {
        ViolacaoOrdem v{t.conexao, antes, depois, sqlAntes, sql};
        if (!vistas.contains(v.antes + ' ' + v.depois) && !permitida(v)) {
            vistas.insert(v.antes + ' ' + v.depois);
            out.push_back(v);
        }
    };
    // One row (or the unknown rows) a statement takes.
    const auto confereChave = [&](const rqtest::travas::Toque &k, const QVariantMap &condicoes) {
        const auto propria = [&](const QString &tabela) {
            if (!inseridas.contains(tabela) && !semLinhas.contains(tabela))
                return false;
            if (semLinhas.contains(tabela) || condicoes.isEmpty())
                return true;
            for (const QVariantMap &linha : inseridas[tabela])
                if (podeSer(condicoes, linha))
                    return true;
            return false;
        };
        std::vector<Tomada> agora;
        for (const QString &tabela : k.tabelas) {
            if (propria(tabela))
                continue;
            const std::optional<Posto> p = postoDe(tabela);
            if (auto it = chaves.find(tabela); it != chaves.end()) {
                // Rows an exclusive hold took before are the writer's already,
                // whatever keys it took since: no column order to keep.
                const bool cobertas = std::any_of(it->begin(), it->end(),
                                                  [&](const Chave &c) { return cobre(c, condicoes); });
                // Only ranked tables have an order; two shared holds never
                // wait on each other.
                const auto menor = std::find_if(it->begin(), it->end(), [&](const Chave &c) {
                    return p && !(compartilhada(k.sql) && compartilhada(*c.sql)) &&
                           (cobertas ? chaveMenor(condicoes, c.condicoes)
                                     : chaveMenorNaOrdem(tabela, condicoes, c.condicoes)) &&
                           !sobPai(*p, condicoes, c.condicoes);
                });
                const bool jaTem = std::any_of(it->begin(), it->end(),
                                               [&](const Chave &c) { return mesmaChave(condicoes, c.condicoes); });
                if (menor != it->end() && !jaTem)
                    viola(tabela, tabela, *menor->sql, k.sql);
                it->push_back({condicoes, &k.sql});
                continue;
            }
            chaves[tabela].push_back({condicoes, &k.sql});
            if (!p)
                continue;
            for (const Tomada &a : tomadas)
                if (a.posto.ordem > p->ordem && comparaveis(a.posto, *p))
                    viola(a.tabela, tabela, *a.sql, k.sql);
            agora.push_back({tabela, *p, &k.sql});
        }
        tomadas.insert(tomadas.end(), agora.begin(), agora.end());
    };
    for (const rqtest::travas::Toque &k : t.toques) {
        if (k.propria) {
            const auto linhas = rqtest::travas::linhasInseridas(k.sql, k.valores);
            for (const QString &tabela : k.tabelas)
                if (linhas)
                    inseridas[tabela].insert(inseridas[tabela].end(), linhas->begin(), linhas->end());
                else
                    semLinhas.insert(tabela);
            continue;
        }
        // Rows told by their conditions only when one table is taken; a
        // list of keys, one row each, in the order the statement takes them.
        if (k.tabelas.size() != 1)
            confereChave(k, {});
        else
            for (const QVariantMap &condicoes : rqtest::travas::chavesTomadas(k.sql, k.valores))
                confereChave(k, condicoes);
    }
}

class Conferencia final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { rqtest::travas::recolhe(); }
    // Called before the result printer's (listeners end in reverse order),
    // so the failure is the test's.
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const std::vector<ViolacaoOrdem> vs = confereOrdem(rqtest::travas::recolhe());
        const QString arquivo = qEnvironmentVariable("RQ_ORDEM_TRAVAS");
        for (const ViolacaoOrdem &v : vs) {
            ADD_FAILURE() << qPrintable(v.texto());
            if (arquivo.isEmpty())
                continue;
            QFile f(arquivo);
            if (f.open(QIODevice::Append | QIODevice::Text))
                f.write(QString("%1.%2\t%3\t%4\t%5\t%6\n")
                            .arg(info.test_suite_name(), info.name(), v.antes, v.depois,
                                 v.sqlAntes.simplified().left(300), v.sqlDepois.simplified().left(300))
                            .toUtf8());
        }
    }
};

} // namespace

QString ViolacaoOrdem::texto() const
{
    if (antes == depois)
        return QString("lock order: a transaction on %1 took a row of %2 after one of higher key (two writers taking "
                       "them the other way round deadlock on PostgreSQL).\n  first: %3\n  then:  %4")
            .arg(conexao, antes, sqlAntes.simplified(), sqlDepois.simplified());
    return QString("lock order: a transaction on %1 took rows of %2 after rows of %3, which it must take after "
                   "them (two writers taking them the other way round deadlock on PostgreSQL).\n  first: %4\n  then:  %5")
        .arg(conexao, depois, antes, sqlAntes.simplified(), sqlDepois.simplified());
}

std::vector<ViolacaoOrdem> confereOrdem(const std::vector<rqtest::travas::TransacaoVista> &transacoes)
{
    std::vector<ViolacaoOrdem> out;
    for (const rqtest::travas::TransacaoVista &t : transacoes)
        confereUma(t, out);
    return out;
}

void instalaConferenciaDeOrdem()
{
    rqtest::travas::liga(true);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Conferencia);
}

} // namespace rqtest
