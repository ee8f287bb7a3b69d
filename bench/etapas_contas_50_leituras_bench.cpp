// The fixed-width reading slots (cc5003_AjustaCamposLeitura_Usuario) over
// 100,000 connections, each of the fourteen slots holding a short reading,
// an empty one, one with a blank at its end or NULL, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). The yardstick is one raw UPDATE of the
// fourteen slots with the same padding expression. Leituras/Razao reports
// the ratio, which must stay within 1.5.

#include "common/estado/estado.h"
#include "upgrade/etapas_contas_40.h"
#include "parametros.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace upgrade;

namespace {

const int kLigacoes = tamanhoBench(100000);

QString slot(int n) { return QString("leitura%1").arg(n); }

// Every slot back to its short reading (outside the timings).
void recomeca()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    QStringList sets;
    for (int n = 1; n <= 14; ++n)
        sets << QString("%1 = CASE (cod_ligacao + %2) % 4 WHEN 0 THEN '%3' WHEN 1 THEN '' WHEN 2 THEN '%3 ' ELSE NULL END")
                    .arg(slot(n))
                    .arg(n)
                    .arg(1000 + n);
    db::Transaction t(c);
    c.exec("UPDATE USUARIO SET " + sets.join(", "));
    t.commit();
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchslots");
        schema::criaBancoVazio(p, "CONTAS");
        {
            db::Connection c(p, "CONTAS", QString());
            c.open();
            for (const char *t : {"USUARIO", "temporario_conta"})
                c.execScript(schema::ddlTabela(*schema::registro().busca(schema::Banco::Contas, t), c.backend(), t));
            c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO USUARIO (cod_ligacao) SELECT i FROM n")
                       .arg(kLigacoes));
            analisaBench(c);
        }
        rq::estado().Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", QString());
        rq::estado().Conexao_Contas->open();
    }

    ~Ambiente()
    {
        rq::estado().Conexao_Contas.reset();
        schema::apagaBanco(p, "CONTAS");
    }
};

// The padding of the fourteen slots in one statement, raw.
void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    QStringList sets;
    for (int n = 1; n <= 14; ++n)
        sets << QString("%1 = CASE WHEN length(trim(%1)) < 19 THEN substr('%2', 1, 19 - length(trim(%1))) || %1 ELSE %1 END")
                    .arg(slot(n), QString(19, '0'));
    db::Transaction t(c);
    c.exec("UPDATE USUARIO SET " + sets.join(", "));
    t.commit();
}

void etapa()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    Etapa e;
    for (const auto &x : etapasContas50Leituras())
        if (x.first == "cc5003_AjustaCamposLeitura_Usuario")
            e = x.second;
    int flag = 0;
    db::Transaction t(c);
    e(flag, 0, "CONTAS");
    if (flag != 0)
        throw std::runtime_error("a etapa falhou");
    t.commit();
}

qint64 preenchidas()
{
    return rq::estado().Conexao_Contas->scalar("SELECT COUNT(*) FROM USUARIO WHERE length(leitura14) = 19").toLongLong();
}

void Bruto(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        recomeca();
        state.ResumeTiming();
        bruto();
    }
    state.counters["preenchidas"] = double(preenchidas());
}

void Leituras(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        recomeca();
        state.ResumeTiming();
        etapa();
    }
    state.counters["preenchidas"] = double(preenchidas());
}

// Both, alternated in each round so load on the machine hits them alike.
void Razao(benchmark::State &state)
{
    qint64 b = 0, r = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        recomeca();
        t.start();
        bruto();
        b += t.nsecsElapsed();
        recomeca();
        t.start();
        etapa();
        r += t.nsecsElapsed();
    }
    state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
    state.counters["limite"] = 1.5;
    state.counters["carga"] = cargaMaquina();
}

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Leituras)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Leituras/Razao")->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
