// The short request listing of one month's 20,000 requests (two budget
// lines and one open slip each), filtered by that reference: the rows with
// both sums as the listing gathers them, against one raw set-based SELECT
// giving the same rows and sums, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres). RQ_BENCH_TAMANHO adds closed years of old requests,
// each with its budget lines and paid slip, that the filter leaves out.

#include "common/estado/estado.h"
#include "finance/reports/listagem.h"

#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

namespace {

const int kRequerimentos = tamanhoBench(20000);

struct AmbienteListagem {
    QTemporaryDir dir;
    db::Params p;

    AmbienteListagem()
    {
        p = parametrosBench(dir.path(), "benchlistagem");
        abreBancosBench(p);
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // The years of old requests come first, in the older pages, as time
        // writes them.
        historicoBench(*rq::estado().Conexao_Contas, r, 20000, 20000);
        {
            // The old requests' budgets and their paid slips.
            db::Transaction h(r);
            const QString antigos = " FROM Requerimento WHERE data_ref_requerimento <> '202403'";
            for (int s = 1; s <= 2; ++s)
                r.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                       "num_os, ano_os, valor) SELECT num_requerimento, data_ref_requerimento, ?, 0, 0, 0, 12.5" +
                           antigos,
                       {s});
            r.exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, situacao, "
                   "dt_venc) SELECT num_requerimento, data_ref_requerimento, 5, 1, 25, '1', data_requerimento" +
                   antigos);
            h.commit();
        }
        const QString serie = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                  .arg(kRequerimentos);
        const QVariant dia = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
        db::Transaction t(r);
        r.exec(serie + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, tipo_requerimento, situacao, "
                       "data_requerimento, end_requerente, nome_requerente) SELECT i, '202403', 1 + i % 3, 1, ?, i % 50, "
                       "'NOME' FROM n",
               {dia});
        for (int s = 1; s <= 2; ++s)
            r.exec(serie + "INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, "
                           "origem, num_os, ano_os, valor) SELECT i, '202403', ?, 0, 0, 0, 12.5 FROM n",
                   {s});
        r.exec(serie + "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, "
                       "situacao, dt_venc) SELECT i, '202403', 5, 1, 25, '0', ? FROM n",
               {dia});
        t.commit();
        analisaBench(r);
    }
    ~AmbienteListagem() { fechaBancosBench(p); }
};

// The month the clerk lists.
rq::listagem::Filtros Filtro()
{
    rq::listagem::Filtros f;
    f.referencia.inicio = f.referencia.fim = QDate(2024, 3, 1);
    return f;
}

void Listagem(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const rq::listagem::Filtros f = Filtro();
    const rq::listagem::Consulta q = rq::listagem::ConsultaCurta(r, rq::listagem::DefineFiltros(r, f));
    imprimePlanoBench(r, "listagem", q.sql, q.binds);
    ContagemBench conta(state);
    for (auto _ : state) {
        const rq::listagem::Selecao s = rq::listagem::DefineFiltros(r, f);
        const QVector<rq::listagem::Linha> l = rq::listagem::ImprimeRelat(r, *rq::estado().Conexao_Contas, f, s);
        state.counters["linhas"] = double(l.size());
    }
}

// The yardstick: the same rows and sums by grouped joins.
void SqlDireto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    ContagemBench conta(state);
    for (auto _ : state) {
        const db::Rows rows = r.query(
            "SELECT q.num_requerimento, q.data_ref_requerimento, q.data_requerimento, o.orcado, e.aberto FROM "
            "Requerimento q LEFT JOIN (SELECT num_requerimento, data_ref_requerimento, SUM(valor) AS orcado FROM "
            "Orcamento WHERE data_ref_requerimento = '202403' GROUP BY num_requerimento, data_ref_requerimento) o "
            "ON o.num_requerimento = q.num_requerimento AND o.data_ref_requerimento = q.data_ref_requerimento "
            "LEFT JOIN (SELECT num_requerimento, data_ref_requerimento, SUM(valor) AS aberto FROM espelho_conta "
            "WHERE situacao = '0' AND data_ref_requerimento = '202403' GROUP BY num_requerimento, "
            "data_ref_requerimento) e ON e.num_requerimento = q.num_requerimento AND "
            "e.data_ref_requerimento = q.data_ref_requerimento WHERE q.data_ref_requerimento = '202403' "
            "ORDER BY q.data_ref_requerimento, q.num_requerimento");
        state.counters["linhas"] = double(rows.size());
    }
}

} // namespace

BENCHMARK(Listagem)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    AmbienteListagem ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
