// A new remittance guide carrying 200 requests (header, 200 lines copied
// from the requests, first movement, one transaction) against the same
// inserts issued directly with their values at hand, in one transaction, on
// the backend named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "documents/routing/remessa.h"

#include "historico.h"
#include "parametros.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace rq::documentos;

namespace {

// Sets the requests in the fixture, the lines of the guide and the yardstick's inserts alike, so
// both sides write the same number of lines.
const int kRequerimentos = tamanhoBench(200);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    Ambiente()
    {
        p = parametrosBench(dir.path(), "remessa");
        abreBancosBench(p);
        db::Connection &c = *rq::estado().Conexao_Requerimento;
        db::Transaction t(c);
        // Every request has this type, and InsercoesDiretas writes its description as the assunto
        // of each line.
        c.exec("INSERT INTO tipo_requerimento (cod_requerimento, descricao, tipo) VALUES (10, 'LIGACAO DE AGUA', 2)");
        // The yardstick recomputes these values instead of reading them: request 123 has digit 3
        // and the name REQUERENTE 123. A change here must be made there as well.
        for (int i = 1; i <= kRequerimentos; ++i)
            c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, situacao, "
                   "tipo_requerimento, cod_ligacao, nome_requerente) VALUES (?, '202501', ?, 0, 10, ?, ?)",
                   {i, i % 10, i, QString("REQUERENTE %1").arg(i)});
        t.commit();
        historicoBench(*rq::estado().Conexao_Contas, c, 2000, 2000);
    }
    ~Ambiente() { fechaBancosBench(p); }
};

// Owned by main, which creates it after the argument check and deletes it once the benchmarks have
// run.
Ambiente *gAmbiente = nullptr;

// Lists the requests by number and reference only. Both must match rows the fixture inserted,
// hence the same 1 to kRequerimentos and "202501".
NovaGuia guia()
{
    NovaGuia g;
    g.data = QDate::currentDate();
    g.origem = "PROTOCOLO";
    g.destino = "FINANCEIRO";
    g.operador = "OPERADOR01";
    g.status = 'E';
    for (int i = 1; i <= kRequerimentos; ++i)
        g.requerimentos.push_back({i, "202501"});
    return g;
}

void NovaGuia_(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    // Built outside the loop, so filling the list is not part of an iteration. Nothing is deleted
    // between iterations, here or in the yardstick, so the guide tables grow during the run.
    const NovaGuia g = guia();
    ContagemBench n(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(GravaGuiaRemessa(c, g));
}

// The same rows with their values already known: header, lines, movement.
void InsercoesDiretas(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    ContagemBench n(state);
    for (auto _ : state) {
        db::Transaction t(c);
        const QDateTime agora = QDateTime::currentDateTime();
        // The header goes first because the lines and the movement need the cod_remessa it
        // returns.
        const qint32 guia = c.scalar("INSERT INTO Tramitacao_Remessa (data_emissao, depart_origem, operador, Movimento) "
                                     "VALUES (?, 'PROTOCOLO', 'OPERADOR01', 'A') RETURNING cod_remessa",
                                     {agora})
                                .toInt();
        for (int i = 1; i <= kRequerimentos; ++i)
            c.exec("INSERT INTO Tramitacao_GuiaRemessa (Num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "nome_requerente, cod_remessa, assunto) VALUES (?, '202501', ?, ?, ?, 'LIGACAO DE AGUA')",
                   {i, i % 10, QString("REQUERENTE %1").arg(i), guia});
        // Uses the same agora as the header, so the guide and its first movement carry one time.
        c.exec("INSERT INTO Tramitacao_HistoricoRemessa (cod_remessa, data_tramitacao, depart_origem, depart_destino, "
               "operador, status) VALUES (?, ?, 'PROTOCOLO', 'FINANCEIRO', 'OPERADOR01', 'E')",
               {guia, agora});
        t.commit();
    }
}

} // namespace

// No iteration count is given here, so the library repeats each case until its timing is steady
// enough.
BENCHMARK(NovaGuia_)->Name("NovaGuia")->Unit(benchmark::kMillisecond);
BENCHMARK(InsercoesDiretas)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        // Opening and filling the databases can throw. The handler prints the reason and ends with
        // status 1, and gAmbiente is then still null.
        gAmbiente = new Ambiente;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // A plain pointer frees nothing by itself: this delete is what runs the destructor that closes
    // the databases.
    delete gAmbiente;
    benchmark::Shutdown();
    return 0;
}
