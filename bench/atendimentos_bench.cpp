// The daily attendance report by attendant: a month of 30,000 requests and
// 60,000 audit rows by 40 attendants, the per-attendant stage included,
// against the raw grouped queries it issues (three passes and, per call
// series, one query per source), on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres).

#include "common/estado/estado.h"
#include "finance/reports/atendimentos.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Requests and audit rows are spread over the attendants by i % kAtendentes, AT0 to AT39, and the
// yardstick loops over the same names. The number of attendants sets how many queries a round
// issues, so it does not go through tamanhoBench as the row counts do.
const int kPedidos = tamanhoBench(30000), kAuditoria = tamanhoBench(60000), kAtendentes = 40;

// Prefix that gives the statement after it a table n with i from 1 to n, so thousands of rows are
// made inside the database by one INSERT ... SELECT. The first row comes before the test, so even
// a count of 0 yields one row.
QString serie(int n)
{
    return QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
}

// June 2024, day 1 + i % 30, from 07:00 on by i * 37 % 600 minutes.
QString momento(const db::Connection &c)
{
    // Row 31 falls on 2 June at 16:07: 31 % 30 is 1 day, and 31 * 37 % 600 is 547 minutes after
    // 07:00. The latest time possible is 16:59, so the 08:00 to 17:00 window used below drops only
    // the first hour of each day.
    if (c.backend() == db::Backend::PostgreSQL)
        return "(TIMESTAMP '2024-06-01 07:00:00' + (i % 30) * INTERVAL '1 day' + (i * 37 % 600) * INTERVAL '1 minute')";
    return "datetime('2024-06-01 07:00:00', '+' || (i % 30) || ' days', '+' || (i * 37 % 600) || ' minutes')";
}

// Loads both databases, each in its own transaction, and analyses them only after the commits,
// when the rows are in place. Both benchmarks just read, so they can share this data in any order.
struct AmbienteAtendimentos {
    QTemporaryDir dir;
    db::Params p;

    AmbienteAtendimentos()
    {
        p = parametrosBench(dir.path(), "benchatend");
        abreBancosBench(p);
        db::Connection &r = *rq::estado().Conexao_Requerimento, &c = *rq::estado().Conexao_Contas;
        {
            db::Transaction t(r);
            for (int cod = 1; cod <= 8; ++cod)
                r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, tipo, situacao) VALUES (?, ?, ?, 'A')",
                       {cod, QString("TIPO %1").arg(cod), cod % 4});
            // The type 1 + i % 8 stays within the eight types inserted above, so no request is
            // lost in the join with Tipo_requerimento. Status 4 passes the yardstick's situacao <>
            // 7.
            r.exec(serie(kPedidos) + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao,"
                                     " tipo_requerimento, data_requerimento, id_operador) SELECT i, '202406', 4,"
                                     " 1 + i % 8, " + momento(r) + ", 'AT' || (i % " + QString::number(kAtendentes) +
                   ") FROM n");
            t.commit();
        }
        {
            db::Transaction t(c);
            // A third of the rows for each of the operations 1, 2 and 160, the ones the yardstick
            // filters on: 20,000 each out of 60,000.
            c.exec(serie(kAuditoria) + "INSERT INTO auditoria (operacao, Cod_Ligacao, Data_operacao, Id_operador)"
                                       " SELECT CASE i % 3 WHEN 0 THEN 1 WHEN 1 THEN 2 ELSE 160 END, i % 500, " +
                   momento(c) + ", 'AT' || (i % " + QString::number(kAtendentes) + ") FROM n");
            t.commit();
        }
        analisaBench(r);
        analisaBench(c);
    }
    ~AmbienteAtendimentos() { fechaBancosBench(p); }
};

// The month is given by its first day, the same June 2024 that momento fills and the yardstick
// bounds by dates.
rq::atendimentos::Filtros filtros()
{
    rq::atendimentos::Filtros f;
    f.mes = QDate(2024, 6, 1);
    f.modo = rq::atendimentos::Modo::Atendente;
    f.contasOficial = "CONTAS";
    return f;
}

void PorAtendente(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento, &c = *rq::estado().Conexao_Contas;
    const rq::atendimentos::Filtros f = filtros();
    for (auto _ : state) {
        // The accounts connection is passed twice, as there is only one accounts database here.
        const rq::atendimentos::Relatorio rel = rq::atendimentos::Prepara(r, c, c, f);
        state.counters["grupos"] = double(rel.grupos.size());
    }
}

// The yardstick: the same grouped queries, read raw.
void ConsultasDiretas(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento, &c = *rq::estado().Conexao_Contas;
    // Cuts the day and the time out of the date's text by position: "2024-06-02 16:07:00" gives 2
    // and "16:07:00". The times have a fixed width with leading zeros, so comparing them as text
    // orders them correctly.
    const auto dia = [](const db::Connection &x, const QString &col) {
        return x.dialect().castInt("SUBSTR(" + x.dialect().dateText(col) + ", 9, 2)");
    };
    const auto hora = [](const db::Connection &x, const QString &col) {
        return "SUBSTR(" + x.dialect().dateText(col) + ", 12, 8)";
    };
    // Half-open range: the whole of 30 June is in, midnight of 1 July is out.
    const db::Binds mes{QDateTime(QDate(2024, 6, 1), QTime(0, 0)), QDateTime(QDate(2024, 7, 1), QTime(0, 0))};
    const db::Binds horas{QString("08:00:00"), QString("17:00:00")};
    const QString dr = dia(r, "q.data_requerimento"), da = dia(c, "data_operacao");
    const QString fora = " AND id_operador NOT IN ('-', '', 'administra', 'requerimen')";
    // The three passes by attendant and day: requests, operations 1 and 2 together, and operation
    // 160. The placeholders stand in the order month, then hours, which is why the binds are
    // joined as mes + horas. The closing hour itself is left out here.
    const auto passos = [&](qint64 &n) {
        n += r.query("SELECT q.id_operador, " + dr + " AS dia, COUNT(q.num_requerimento) FROM Requerimento q,"
                     " Tipo_requerimento t WHERE t.cod_requerimento = q.tipo_requerimento AND q.id_operador NOT IN"
                     " ('-', '', 'administra', 'requerimen') AND q.data_requerimento >= ? AND q.data_requerimento < ?"
                     " AND " + hora(r, "q.data_requerimento") + " >= ? AND " + hora(r, "q.data_requerimento") +
                     " < ? AND q.situacao <> 7 GROUP BY q.id_operador, " + dr + " ORDER BY q.id_operador, " + dr,
                     mes + horas).size();
        for (const char *ops : {"operacao IN (1, 2)", "operacao = 160"})
            n += c.query(QString("SELECT id_operador, ") + da + " AS dia, COUNT(operacao) FROM auditoria WHERE " +
                         ops + fora + " AND data_operacao >= ? AND data_operacao < ? AND " +
                         hora(c, "data_operacao") + " >= ? AND " + hora(c, "data_operacao") +
                         " < ? GROUP BY id_operador, " + da + " ORDER BY id_operador, " + da,
                         mes + horas).size();
    };
    // First and last time and count per day, one query on the requests and one on the audit rows.
    // An empty w covers all attendants; otherwise it is added as the last condition, so its binds
    // must come last. Unlike the passes, the closing hour is included, and requests of status 7
    // are not filtered out.
    const auto figuras = [&](qint64 &n, const QString &w, const db::Binds &bw) {
        n += r.query("SELECT " + dr + ", MIN(" + hora(r, "q.data_requerimento") + "), MAX(" +
                     hora(r, "q.data_requerimento") + "), COUNT(q.num_requerimento) FROM Requerimento q,"
                     " Tipo_requerimento t WHERE t.cod_requerimento = q.tipo_requerimento AND q.data_requerimento >= ?"
                     " AND q.data_requerimento < ? AND " + hora(r, "q.data_requerimento") + " >= ? AND " +
                     hora(r, "q.data_requerimento") + " <= ?" + (w.isEmpty() ? QString() : " AND q." + w) +
                     " GROUP BY " + dr,
                     mes + horas + bw).size();
        n += c.query("SELECT " + da + ", MIN(" + hora(c, "data_operacao") + "), MAX(" + hora(c, "data_operacao") +
                     "), COUNT(operacao) FROM auditoria WHERE operacao IN (1, 2, 160)" + fora +
                     " AND data_operacao >= ? AND data_operacao < ? AND " + hora(c, "data_operacao") + " >= ? AND " +
                     hora(c, "data_operacao") + " <= ?" + (w.isEmpty() ? QString() : " AND " + w) + " GROUP BY " + da,
                     mes + horas + bw).size();
    };
    for (auto _ : state) {
        qint64 n = 0;
        passos(n);
        figuras(n, {}, {});
        // With 40 attendants a round issues 85 queries: 3 passes, 2 for the whole and 2 for each
        // attendant.
        for (int a = 0; a < kAtendentes; ++a)
            figuras(n, "id_operador IN (?)", {QString("AT%1").arg(a)});
        state.counters["linhas"] = double(n);
    }
}

} // namespace

// Measured by the clock: on PostgreSQL the work is done in the server's process, which this
// program's CPU time would not show.
BENCHMARK(PorAtendente)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(ConsultasDiretas)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Built before the run because both benchmarks take their connections from rq::estado().
    AmbienteAtendimentos ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
