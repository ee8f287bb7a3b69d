// The monitoring panel's full load of a period (5,000 requests, 8,000 work
// orders: states, texts, counters and the grid's rows) against the raw SQL
// that reads the same data set-based, and a refresh tick with nothing new,
// on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). RQ_BENCH_TAMANHO
// adds years of closed requests and orders, half of those scheduled and the
// other half's collector items closed.

#include "common/estado/estado.h"
#include "orders/panel/carga_painel.h"
#include "orders/panel/modelo_painel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <utility>
#include "historico.h"
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

namespace {

const int kRequerimentos = tamanhoBench(5000);
const int kComDuasOS = tamanhoBench(3000); // 3,000 x 2 + 2,000 x 1 = 8,000 orders
const int kRuas = tamanhoBench(400);

const QDateTime kAgora(QDate(2024, 3, 31), QTime(18, 0));

struct AmbientePainel {
    QTemporaryDir dir;
    db::Params p;

    AmbientePainel()
    {
        p = parametrosBench(dir.path(), "benchpainel");
        abreBancosBench(p);
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        {
            db::Transaction t(k);
            k.exec(serie.arg(20) + "INSERT INTO Bairro (cod_bairro, nome_bairro, cod_localidade) "
                                   "SELECT i, 'BAIRRO ' || " + k.dialect().castText("i") + ", 1 FROM n");
            k.exec(serie.arg(kRuas) + "INSERT INTO Logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) "
                                      "SELECT i, 'RUA ' || " + k.dialect().castText("i") + ", 'RUA', 1 + i % 20 FROM n");
            t.commit();
        }
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, Descricao, emite_os, TempoExecucao, tipo, situacao, "
               "origem_os) VALUES (1, 'CONSERTO', 'T', 'D005', 2, 'A', 1), (2, 'LIGACAO', 'C', 'H048', 2, 'A', 1)");
        // Requests spread over March, with states, confirmations and schedules.
        r.exec(serie.arg(kRequerimentos) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, situacao, OSconfirmada, data_requerimento, end_servico, end_num_servico, "
                   "end_compl_servico, cod_equipe, deferimento, data_agendamentoOS) "
                   "SELECT i, '202403', i % 10, 1 + i % 2, CASE i % 4 WHEN 0 THEN 0 WHEN 1 THEN 1 WHEN 2 THEN 2 "
                   "ELSE 3 END, CASE i % 3 WHEN 0 THEN 'N' ELSE 'S' END, ?, 1 + i % " + QString::number(kRuas) +
                   ", i, '', 0, '', NULL FROM n",
               {kAgora});
        r.exec("UPDATE Requerimento SET data_agendamentoOS = ? WHERE num_requerimento % 50 = 0", {kAgora.addDays(2)});
        for (int d = 1; d < 30; ++d)
            r.exec("UPDATE Requerimento SET data_requerimento = ? WHERE num_requerimento % 30 = ?",
                   {kAgora.addDays(-d), d});
        r.exec(serie.arg(kRequerimentos) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                   "natureza, observacao, numarq, data_os_emissao, tipo_requerimento) "
                   "SELECT i, 2024, i % 10, i, '202403', CASE WHEN i % 7 = 0 THEN '4' ELSE '0' END, 0, 'CONSERTO', '', "
                   "CASE WHEN i % 11 = 0 THEN 9 ELSE 0 END, ?, 1 FROM n",
               {kAgora.addDays(-3)});
        r.exec(serie.arg(kComDuasOS) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                   "natureza, observacao, numarq, data_os_emissao, tipo_requerimento) "
                   "SELECT 10000 + i, 2024, i % 10, i, '202403', '0', 0, 'VISTORIA', '', 0, ?, 1 FROM n",
               {kAgora.addDays(-2)});
        r.exec(serie.arg(kRequerimentos / 5) +
               "INSERT INTO espelho_conta (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, situacao) "
               "SELECT i * 5, '202403', 1, 1, 10, '0' FROM n");
        // A third of the month's orders scheduled (active while open, closed
        // with them), every twentieth request's cancelled.
        r.exec(serie.arg(kRequerimentos / 20) +
               "INSERT INTO OS_AGENDAMENTO (num_os, ano_os, situacao, cod_equipe) SELECT i * 20, 2024, 'C', 1 FROM n");
        r.exec(serie.arg(kRequerimentos) + "INSERT INTO OS_AGENDAMENTO (num_os, ano_os, situacao, cod_equipe) "
                                           "SELECT i, 2024, CASE WHEN i % 7 = 0 THEN 'B' ELSE 'A' END, 1 FROM n "
                                           "WHERE i % 3 = 1");
        r.exec(serie.arg(kRequerimentos / 11) + "INSERT INTO OS_COLETOR_OS (numarq, dataprocarq, num_os, ano_os, "
                                                "situacao) SELECT 9, '202403', i * 11, 2024, 0 FROM n");
        t.commit();
        historicoBench(k, r, 5000, 8000);
        // Every other order of the years before was scheduled: closed with
        // it, a few cancelled.
        cadaAnoHistoricoBench(5000, 8000, [&](const AnoHistoricoBench &a) {
            r.exec(a.serie.arg(a.ordens) + "INSERT INTO OS_AGENDAMENTO (num_os, ano_os, situacao, cod_equipe) "
                                           "SELECT i, ?, CASE WHEN i % 20 = 0 THEN 'C' ELSE 'B' END, 1 FROM n "
                                           "WHERE i % 2 = 0",
                   {a.ano});
            // The other half went out to the collectors.
            itensColetorFechadosBench(r, a, "i % 2 = 1");
        });
        analisaBench(k);
        analisaBench(r);
    }
    ~AmbientePainel() { fechaBancosBench(p); }
};

rq::painel::FiltroPainel filtroBench()
{
    rq::painel::FiltroPainel f;
    f.inicial = QDate(2024, 3, 1);
    f.final = QDate(2024, 3, 31);
    return f;
}

rq::painel::ConfigPainel configBench()
{
    rq::painel::ConfigPainel c;
    c.vDataRefAtual = "202403";
    return c;
}

void CargaCompleta(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const auto cfg = configBench();
    const auto f = filtroBench();
    using rq::painel::LeituraCarga;
    for (const auto &[nome, leitura] : {std::pair{"painel ordens", LeituraCarga::Ordens},
                                        std::pair{"painel agendamentos", LeituraCarga::Agendamentos},
                                        std::pair{"painel itens", LeituraCarga::ItensColetor}}) {
        const rq::painel::ConsultaCarga q = rq::painel::LeituraDaCarga(r, cfg, f, leitura);
        imprimePlanoBench(r, nome, q.sql, q.binds);
    }
    // With RQ_BENCH_PLANO=analyze, one whole load's statements with their
    // rows and pages, as the timed loads run them: after the first few,
    // with the plans the server keeps for the prepared statements.
    if (qEnvironmentVariable("RQ_BENCH_PLANO") == "analyze") {
        for (int i = 0; i < 6; ++i)
            rq::painel::Preenche_Grid(r, cfg, f, true, 0, kAgora);
        PlanosDaSessaoBench planos({&r});
        rq::painel::Preenche_Grid(r, cfg, f, true, 0, kAgora);
    }
    ContagemBench conta(state);
    for (auto _ : state) {
        rq::painel::ModeloPainel modelo;
        auto res = rq::painel::Preenche_Grid(r, cfg, f, true, 0, kAgora);
        rq::painel::Contadores cont;
        for (const auto &l : res.linhas)
            cont.soma(l.estado);
        state.counters["linhas"] = double(res.linhas.size());
        modelo.acrescenta(std::move(res.linhas));
        modelo.ordena(14);
        benchmark::DoNotOptimize(cont.total());
    }
}

// The yardstick: one statement that reads the requests with their orders,
// streets, open payments, schedules and collector items. The schedules by
// each row's order, as the load reads them: through every order of the
// request again, the server's plan kept after a few runs (which expects a
// few rows of the period) reads the whole schedule table once per row.
void SqlDireto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const QString sql =
        "SELECT q.situacao, t.tipo, q.num_requerimento, q.data_ref_requerimento, t.TempoExecucao, t.emite_os, "
        "q.dv_requerimento, t.descricao, q.data_requerimento, q.osconfirmada, q.end_servico, q.deferimento, "
        "q.end_num_servico, q.end_compl_servico, q.data_agendamentoOS, q.cod_equipe, o.num_os, o.ano_os, o.dv_os, "
        "o.situacao, o.natureza, o.observacao, o.numarq, l.nome_logradouro, l.tipo, b.nome_bairro, "
        "EXISTS (SELECT 1 FROM espelho_conta e WHERE e.num_requerimento = q.num_requerimento AND "
        "e.data_ref_requerimento = q.data_ref_requerimento AND e.situacao IN ('0', 'D') AND e.valor <> 0) AS conta, "
        "EXISTS (SELECT 1 FROM OS_AGENDAMENTO a WHERE a.num_os = o.num_os AND a.ano_os = o.ano_os) AS agenda, "
        "EXISTS (SELECT 1 FROM OS_COLETOR_OS i WHERE i.num_os = o.num_os AND i.ano_os = o.ano_os AND "
        "i.situacao IN (0, 3)) AS item "
        "FROM Requerimento q JOIN Tipo_requerimento t ON q.tipo_requerimento = t.cod_requerimento "
        "LEFT JOIN OS o ON o.num_requerimento = q.num_requerimento AND o.data_ref_requerimento = q.data_ref_requerimento "
        "LEFT JOIN " + r.tableName("CONTAS", "Logradouro") + " l ON l.cod_logradouro = q.end_servico LEFT JOIN " +
        r.tableName("CONTAS", "Bairro") + " b ON b.cod_bairro = l.cod_bairro "
        "WHERE t.emite_os = 'T' AND q.situacao IN (0, 1, 2, 3, 90, 95, 96, 97) AND q.data_requerimento >= ? AND "
        "q.data_requerimento < ? ORDER BY q.data_ref_requerimento, q.num_requerimento, o.ano_os, o.num_os";
    const db::Binds periodo{QDate(2024, 3, 1).startOfDay(), QDate(2024, 4, 1).startOfDay()};
    imprimePlanoBench(r, "painel", sql, periodo);
    ContagemBench conta(state);
    for (auto _ : state) {
        const db::Rows linhas = r.query(sql, periodo);
        benchmark::DoNotOptimize(linhas.size());
    }
}

void TickSemNovidade(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const auto cfg = configBench();
    const auto f = filtroBench();
    const qint32 ult = rq::painel::Preenche_Grid(r, cfg, f, true, 0, kAgora).vUltNumRequerimento;
    ContagemBench conta(state);
    for (auto _ : state) {
        const auto res = rq::painel::Preenche_Grid(r, cfg, f, false, ult, kAgora);
        benchmark::DoNotOptimize(res.linhas.size());
    }
}

} // namespace

BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond);
BENCHMARK(CargaCompleta)->Unit(benchmark::kMillisecond);
BENCHMARK(TickSemNovidade)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AmbientePainel a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
