// The supervisor screen's search: one supervisor's default list and a
// supervision-period list over 100,000 orders (each of its own request) and
// 30,000 steps shared by ten supervisors, against the same selection run as
// a bare query, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "orders/supervision/busca_supervisao.h"
#include "parametros.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Fills the accounts and request databases with generated streets, orders and supervision steps,
// then times the library's search and a hand-written query over them. main builds the fixture
// once; both benchmark functions reach it through the connections held in rq::estado(), not
// through the global pointer. For both of them argument 0 selects the default list and argument 1
// the period list. Both report their row count as linhas, so the results can be compared for the
// same argument.
const int kOrdensSV = tamanhoBench(100000);
const int kPassosSV = tamanhoBench(30000);

struct AmbienteSupervisao {
    QTemporaryDir dir;
    db::Params p;
    AmbienteSupervisao()
    {
        p = parametrosBench(dir.path(), "benchsupervisao");
        abreBancosBench(p);
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // Counts from 1 to the limit. arg() fills the limit before the INSERT text is appended, so
        // that text is not scanned for place markers.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        k.exec("INSERT INTO bairro (cod_bairro, nome_bairro) VALUES (1, 'CENTRO')");
        k.exec(serie.arg(100) + "INSERT INTO logradouro (cod_logradouro, nome_logradouro, cod_bairro) "
                                "SELECT i, 'RUA ' || i, 1 FROM n");
        db::Transaction t(r);
        r.exec(serie.arg(kOrdensSV) +
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, tipo_requerimento, "
               "situacao, end_servico, end_num_servico, end_compl_servico, ArqGeradoContasConsumo, cod_ligacao) "
               "SELECT i, '202403', 1, 20, CASE WHEN i % 7 = 0 THEN 6 ELSE 4 END, 1 + i % 100, i % 500, '', 'N', i "
               "FROM n");
        // Order i belongs to request i of the same month, so the join on number and month finds
        // its request. The finish date, 10 March, lies before the 1 April bound, so the date
        // filters drop none of these orders.
        r.exec(serie.arg(kOrdensSV) +
               "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, natureza, "
               "supervisao, data_os_termino, data_os_executado, Tipo) "
               "SELECT i, 2024, i % 10, i, '202403', '3', 'CONSERTO', CASE WHEN i % 3 = 0 THEN 'N' ELSE 'S' END, ?, ?, 0 "
               "FROM n",
               {QDateTime(QDate(2024, 3, 10), QTime(8, 0)), QDateTime(QDate(2024, 3, 10), QTime(8, 0))});
        // Steps on every third order's neighbours, spread over ten supervisors and three states.
        r.exec(serie.arg(kPassosSV) +
               "INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, data, "
               "cod_supervisor_encaminhado, situacao) SELECT 0, i * 3 - 1, 2024, CAST(1 + i % 10 AS VARCHAR(10)), '', "
               "?, 0, i % 3 FROM n",
               {QDateTime(QDate(2024, 3, 12), QTime(10, 0))});
        t.commit();
        analisaBench(k);
        analisaBench(r);
    }
    // The databases are closed in the body, before dir is destroyed and removes its folder.
    ~AmbienteSupervisao() { fechaBancosBench(p); }
};

AmbienteSupervisao *gAmbienteSV = nullptr;

// Steps are given supervisor 1 + i % 10, so supervisor 4 holds those with i % 10 = 3. periodoFim
// is the only difference between the two filters.
rq::supervisao::FiltroSupervisao filtroBench(bool periodo)
{
    rq::supervisao::FiltroSupervisao f;
    f.execFim = QDate(2024, 3, 31);
    f.supervisor = "4";
    if (periodo)
        f.periodoFim = QDate(2024, 3, 31);
    return f;
}

void ListaSupervisor(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const auto f = filtroBench(state.range(0) != 0);
    for (auto _ : state)
        state.counters["linhas"] = double(rq::supervisao::BuscaSupervisao(r, f).size());
}

// The yardstick: the same selection, bound the same way, rows only read.
void SqlDiretoSV(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const bool periodo = state.range(0) != 0;
    // With 30,000 steps supervisor 4 has 3,000, 1,000 in each state. The period list keeps states
    // 1 and 2: 2,000 rows. The default list takes the 2,000 in states 0 and 2 and loses the 286
    // whose order number 3i - 1 is divisible by 7, as those requests have state 6: 1,714 rows.
    const QString sql =
        "SELECT o.num_os, o.ano_os, o.dv_os, o.natureza, o.data_os_executado, o.supervisao, r.end_num_servico, "
        "r.end_compl_servico, l.nome_logradouro, ba.nome_bairro, s.situacao, s.cod_supervisor, "
        "s.cod_supervisor_encaminhado, s.indice FROM OS_SUPERVISAO s JOIN OS o ON o.num_os = s.num_os AND o.ano_os = "
        "s.ano_os JOIN REQUERIMENTO r ON r.num_requerimento = o.num_requerimento AND r.data_ref_requerimento = "
        "o.data_ref_requerimento JOIN " + r.tableName(rq::estado().Conexao_Contas->ownDb(), "LOGRADOURO") +
        " l ON l.cod_logradouro = r.end_servico JOIN " + r.tableName(rq::estado().Conexao_Contas->ownDb(), "BAIRRO") +
        " ba ON ba.cod_bairro = l.cod_bairro WHERE TRIM(s.cod_supervisor) = ? " +
        (periodo ? QString("AND o.data_os_termino < ? AND s.situacao IN (1, 2) AND s.data < ? ")
                 : QString("AND s.situacao IN (0, 2) AND o.supervisao = 'S' AND r.situacao NOT IN (5, 6, 7) AND "
                           "r.ArqGeradoContasConsumo = 'N' AND o.data_os_termino < ? ")) +
        "ORDER BY o.data_os_executado NULLS FIRST, o.ano_os, o.num_os, s.indice";
    // The filter's last day, 31 March, becomes an exclusive bound at midnight of 1 April, so times
    // during the 31st still count.
    const QDateTime fim = QDate(2024, 4, 1).startOfDay();
    const db::Binds b = periodo ? db::Binds{"4", fim, fim} : db::Binds{"4", fim};
    for (auto _ : state)
        state.counters["linhas"] = double(r.query(sql, b).size());
}

} // namespace

BENCHMARK(ListaSupervisor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlDiretoSV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Built after the flags are parsed and before the run, which keeps the inserts out of the
    // timed loops.
    gAmbienteSV = new AmbienteSupervisao;
    benchmark::RunSpecifiedBenchmarks();
    delete gAmbienteSV;
    benchmark::Shutdown();
    return 0;
}
