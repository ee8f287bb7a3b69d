// Over a fresh pair at the current version, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres): every accounts check and the model
// check through the dispatcher, against the same catalogue queries sent raw
// (recorded from one run) and the comparer called directly. The empty
// tables make every holds-values test a warning, so the checks also write
// their log lines. Valida/Razao reports the ratio, which must stay within 1.5.

#include "upgrade/comparador.h"
#include "upgrade/validacao.h"
#include "upgrade/verificacao.h"
#include "parametros.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace upgrade;

namespace {

struct Consulta {
    QString sql;
    db::Binds valores;
};

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    QVector<Consulta> consultas;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchvalidacao");
        abreBancosBench(p);
        rq::estado().DirExe_Vandrel = dir.path();
        teste::defineRegistroConsultas([this](const QString &sql, const db::Binds &v) { consultas.push_back({sql, v}); });
        valida();
        teste::defineRegistroConsultas({});
    }
    ~Ambiente() { fechaBancosBench(p); }

    void valida()
    {
        for (const Verificacao &v : verificacoesContas())
            Valida_Conversao(0, v.versao);
        Valida_Conversao(0, 6031);
        QFile::remove(caminhoLogConversao());
    }

    // The yardstick: the checks' own queries and the comparer, nothing else.
    void bruto()
    {
        db::Connection &c = *rq::estado().Conexao_Contas;
        for (const Consulta &q : consultas)
            c.query(q.sql, q.valores);
        compara(c, Modelo::doRegistro(schema::Banco::Contas));
    }
};

Ambiente *gAmbiente = nullptr;

void Bruto(benchmark::State &state)
{
    for (auto _ : state)
        gAmbiente->bruto();
    state.counters["consultas"] = double(gAmbiente->consultas.size());
}

void Valida(benchmark::State &state)
{
    for (auto _ : state)
        gAmbiente->valida();
}

void Razao(benchmark::State &state)
{
    razaoAlternada(state, [] { gAmbiente->bruto(); }, [] { gAmbiente->valida(); }, 1.5);
}

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Valida)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Valida/Razao")->Iterations(iteracoesBench(6))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
