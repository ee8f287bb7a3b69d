#include "support/ordem_travas.h"
#include "support/fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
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
    {"FrmAlteracaoCadastral_Integ::Botao_Atualizar (src/requests/registration/frmalteracaocadastral_integ_salva.cpp)",
     "ESPELHO_CONTA|FATURAMENTO", "REQUERIMENTO", ".", "^UPDATE \\S*Requerimento SET Cod_ligacao = ", true,
     "the update writes the budget's lines and slips, then the request row, without re-reading the request in its "
     "transaction; PostgreSQL's hold of the window takes the row first in that transaction, SQLite's lease was "
     "taken in a transaction of its own"},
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

void confereUma(const db::travas::TransacaoVista &t, std::vector<ViolacaoOrdem> &out)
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
    // Tables whose rows the transaction already holds or wrote itself: a
    // later statement on them goes back to rows it has (a re-update of the
    // request it locked first, a line it inserted), not to new ones.
    QSet<QString> tocadas;
    QSet<QString> vistas;
    for (const db::travas::Toque &k : t.toques) {
        std::vector<Tomada> agora;
        for (const QString &tabela : k.tabelas) {
            if (tocadas.contains(tabela) || k.propria)
                continue;
            const std::optional<Posto> p = postoDe(tabela);
            if (!p)
                continue;
            for (const Tomada &a : tomadas) {
                if (a.posto.ordem <= p->ordem || !comparaveis(a.posto, *p))
                    continue;
                ViolacaoOrdem v{t.conexao, a.tabela, tabela, *a.sql, k.sql};
                if (!vistas.contains(v.antes + ' ' + v.depois) && !permitida(v)) {
                    vistas.insert(v.antes + ' ' + v.depois);
                    out.push_back(v);
                }
            }
            agora.push_back({tabela, *p, &k.sql});
        }
        for (const QString &tabela : k.tabelas)
            tocadas.insert(tabela);
        tomadas.insert(tomadas.end(), agora.begin(), agora.end());
    }
}

class Conferencia final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { db::travas::recolhe(); }
    // Called before the result printer's (listeners end in reverse order),
    // so the failure is the test's.
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        const std::vector<ViolacaoOrdem> vs = confereOrdem(db::travas::recolhe());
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
    return QString("lock order: a transaction on %1 took rows of %2 after rows of %3, which it must take after "
                   "them (two writers taking them the other way round deadlock on PostgreSQL).\n  first: %4\n  then:  %5")
        .arg(conexao, depois, antes, sqlAntes.simplified(), sqlDepois.simplified());
}

std::vector<ViolacaoOrdem> confereOrdem(const std::vector<db::travas::TransacaoVista> &transacoes)
{
    std::vector<ViolacaoOrdem> out;
    for (const db::travas::TransacaoVista &t : transacoes)
        confereUma(t, out);
    return out;
}

void instalaConferenciaDeOrdem()
{
    db::travas::liga(true);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Conferencia);
}

} // namespace rqtest
