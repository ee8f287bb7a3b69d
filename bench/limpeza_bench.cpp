// The work-table clean-up over 200 tables (150 dropped in the accounts and
// request databases, 12 shared ones emptied, the rest kept), on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres), against the same DROP and DELETE
// statements issued directly. Limpeza/Razao reports the ratio, which must
// stay within 2. The tables are laid out again, untimed, before each side.

#include "suite/sistema/sistema.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDescartaveis = 100, kDoRequerimento = 50, kOutras = 37;

QStringList compartilhadas()
{
    QStringList out{"Temporario"};
    for (int i = 2; i <= 10; ++i)
        out << QString("Temporario%1").arg(i);
    return out << "Temporario_conta" << "Temporario_reaviso" << "temp_estudoArrecadacao";
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchlimpeza");
        abreBancosBench(p);
        rq::estado().Sistema_Contas = "CONTAS";
        rq::estado().NomeMaquina = p.applicationTag; // its own sessions are not another workstation's
        db::Connection &c = *rq::estado().Conexao_Contas;
        for (const QString &t : compartilhadas())
            if (!c.tableExists(t))
                c.exec("CREATE TABLE " + t + " (a INTEGER)"); // the schema declares most of them
        // Tables the clean-up leaves alone.
        for (int i = 0; i < kOutras; ++i)
            c.exec(QString("CREATE TABLE IF NOT EXISTS MANTIDA_%1 (a INTEGER)").arg(i));
    }
    ~Ambiente() { fechaBancosBench(p); }
};

void cria()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    {
        db::Transaction t(c);
        for (int i = 0; i < kDescartaveis; ++i)
            c.exec(QString("CREATE TABLE TEMP_%1 (a INTEGER)").arg(20240101000000LL + i));
        t.commit();
    }
    db::Transaction t(r);
    for (int i = 0; i < kDoRequerimento; ++i)
        r.exec(QString("CREATE TABLE TEMPORARIOREQ_%1 (a INTEGER)").arg(i));
    t.commit();
}

void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    {
        db::Transaction t(r);
        for (int i = 0; i < kDoRequerimento; ++i)
            r.exec(QString("DROP TABLE TEMPORARIOREQ_%1").arg(i));
        t.commit();
    }
    db::Transaction t(c);
    for (const QString &s : compartilhadas())
        c.exec("DELETE FROM " + s);
    for (int i = 0; i < kDescartaveis; ++i)
        c.exec(QString("DROP TABLE TEMP_%1").arg(20240101000000LL + i));
    t.commit();
}

void limpeza() { suite::Limpa_TabelasTemporarias(); }

void Limpeza(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        cria();
        conta.retoma();
        limpeza();
    }
}

void Razao(benchmark::State &state) { razaoAlternada(state, [](bool) { cria(); }, bruto, limpeza, 2.0); }

} // namespace

BENCHMARK(Limpeza)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Limpeza/Razao")->Iterations(iteracoesBench(5))->Unit(benchmark::kMillisecond);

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
