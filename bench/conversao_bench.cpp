// The upgrade driver's own cost, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres): a chain of 127 blocks of one empty step each (the
// block's transaction, the step, the version write, the commit and the
// validation call) against the raw statements of the same work (BEGIN, the
// UPDATE of the version row, COMMIT, 127 times). Conversao/Razao reports the
// ratio of the chain alone, which must stay within 2; Conversao times the
// whole run, the driver's opening included.

#include "common/controletelas.h"
#include "upgrade/conversao_interna.h"
#include "parametros.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace upgrade;

namespace {

constexpr int kBlocos = 127;

const TabelaCadeia &cadeiaBench()
{
    static const TabelaCadeia t = [] {
        TabelaCadeia c;
        for (int i = 1; i <= kBlocos; ++i) {
            LinhaCadeia l;
            l.versao = QString("2.%1").arg(i, 3, 10, QChar('0')); // 2001 .. 2127: no check of their own
            l.valor = numeroConversao(l.versao);
            l.passos = {Item("bench_vazio"), Item(kVersao)};
            l.validacao = l.valor;
            l.janela = false;
            c << l;
        }
        return c;
    }();
    return t;
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchconversao");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.parametrosBanco = p;
        e.NomeMaquina = p.applicationTag;
        e.Sistema_Contas = "SysKVTContas";
        e.DirExe_Vandrel = dir.path();
        registraEtapa("bench_vazio", [](int &, int, const QString &) {});
    }
    ~Ambiente() { fechaBancosBench(p); }

    void versaoInicial() { rq::LeGrava_ControleTelas(true, "SysKVTContas", "CONTROLE", 22, "2.000"); }
};

Ambiente *gAmbiente = nullptr;

void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    for (const LinhaCadeia &l : cadeiaBench()) {
        db::Transaction t(c);
        c.exec("UPDATE ControleTelas SET valor = ? WHERE Sistema = ? AND tela = ? AND Indice = ?",
               {l.versao, "SysKVTContas", "CONTROLE", 22});
        t.commit();
    }
}

// The chain alone (the driver's opening, a new session and the existence
// check, is timed by Conversao): from the version read to the last block's end.
qint64 conversao()
{
    QElapsedTimer cadeia;
    qint64 ns = 0;
    rq::Estado &e = rq::estado();
    LadoConversao lado;
    lado.conexao = [&e]() -> std::unique_ptr<db::Connection> & { return e.Conexao_Contas; };
    lado.outroBanco = [] { return QString("REQUERIM"); };
    lado.bancoAusente = [](int &f, const QString &) { f = 2; };
    lado.leVersao = [](const QString &) { return rq::LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE", 22); };
    lado.confirmaVersao = [&cadeia](int &) {
        cadeia.start();
        return true;
    };
    lado.gravaVersao = [&e](const QString &v) { gravaVersaoEm(*e.Conexao_Contas, "SysKVTContas", v); };
    lado.tabela = cadeiaBench;
    static const Obras nenhuma;
    lado.obras = [] { return std::cref(nenhuma); };
    lado.final = [&](ExecucaoCadeia &) { ns = cadeia.nsecsElapsed(); };
    int flag = 0;
    if (!executaConversao(lado, flag, "CONTAS", 0) || blocosExecutados().size() != kBlocos)
        throw std::runtime_error("the chain did not run to its end");
    e.Conexao_Contas->open();
    return ns;
}

void Bruto(benchmark::State &state)
{
    for (auto _ : state)
        bruto();
}

void Conversao(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        gAmbiente->versaoInicial();
        state.ResumeTiming();
        conversao();
    }
}

// Both, alternated in each round so load on the machine hits them alike.
void Razao(benchmark::State &state)
{
    qint64 b = 0, r = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        bruto();
        b += t.nsecsElapsed();
        gAmbiente->versaoInicial();
        r += conversao();
    }
    state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
    state.counters["limite"] = 2.0;
}

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(5))->Unit(benchmark::kMillisecond);
BENCHMARK(Conversao)->Iterations(iteracoesBench(5))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Conversao/Razao")->Iterations(iteracoesBench(8))->Unit(benchmark::kMillisecond);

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
