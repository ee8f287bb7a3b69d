// The protocol search by the first letters of the sender over 50,000
// protocols, 5,000 of them matching: the whole search (query and list
// lines) and its bound SELECT alone read into memory, on the backend named
// by RQ_BENCH_BACKEND (sqlite|postgres).

#include "documents/protocol/protocolo.h"
#include "search/padrao.h"

#include "parametros.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace rq::documentos;

namespace {

// Fills one Protocolo table before any timing starts, then times two ways of reading the same
// matches from it. main builds an Ambiente, which opens the databases and seeds them, and both
// cases reach its connection through rq::estado(). They only read, so they can share the data in
// either order. Each reports its last row count as linhas, which shows whether the two did equal
// work.
const int kProtocolos = tamanhoBench(50000);
// kProtocolos / kAchados becomes the modulo divisor in the seeding, so this must be neither zero
// nor above kProtocolos. 50,000 / 5,000 = 10 makes k = 0, 10, 20 and so on match.
const int kAchados = tamanhoBench(5000); // senders that begin with the searched text

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    Ambiente()
    {
        p = parametrosBench(dir.path(), "protocolo");
        abreBancosBench(p);
        db::Connection &c = *rq::estado().Conexao_Requerimento;
        db::Transaction t(c);
        const QString marcas = "(?, ?, ?, ?, ?, ?)";
        // Ten rows of six values go into each statement, 60 binds; a total that is not a multiple
        // of ten is rounded up to the next one.
        for (int i = 0; i < kProtocolos; i += 10) {
            db::Binds b;
            for (int k = i; k < i + 10; ++k) {
                const QString remetente = k % (kProtocolos / kAchados) == 0 ? QString("CAMARA MUNICIPAL %1").arg(k)
                                                                             : QString("REMETENTE %1").arg(k);
                b << k + 1 << 2025 << remetente << QDate(2025, 1 + k % 12, 1).startOfDay() << "OFICIO"
                  << QString("P%1").arg(k);
            }
            c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, Remetente, data_recebimento, Especie, "
                   "Prefixo_num) VALUES " + QStringList(10, marcas).join(", "),
                   b);
        }
        t.commit();
    }
    // Runs before dir is destroyed, so the databases are closed while their directory still
    // exists.
    ~Ambiente() { fechaBancosBench(p); }
};

Ambiente *gAmbiente = nullptr;

void Busca(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    qsizetype linhas = 0;
    ContagemBench n(state);
    for (auto _ : state) {
        linhas = BuscaProtocolos(c, CampoBusca::Remetente, "camara").size();
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = double(linhas);
}

// The same SELECT, bound, its rows read into memory and nothing more.
void Consulta(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    db::Binds b;
    // The condition is joined straight after 1 = 1, so its text has to bring its own AND. It fills
    // b too, once, before the loop.
    const QString sql = "SELECT Remetente, num_protocolo, ano_protocolo FROM Protocolo WHERE 1 = 1" +
                        rq::search::CondicaoLike(c.dialect(), "Remetente", rq::search::PadraoPrefixo("camara"), b) +
                        " ORDER BY num_protocolo, ano_protocolo";
    qsizetype linhas = 0;
    ContagemBench n(state);
    for (auto _ : state) {
        linhas = c.query(sql, b).size();
        benchmark::DoNotOptimize(linhas);
    }
    state.counters["linhas"] = double(linhas);
}

} // namespace

BENCHMARK(Busca)->Unit(benchmark::kMillisecond);
BENCHMARK(Consulta)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        // Built after the flags are checked, so a bad flag ends the program before the long
        // seeding.
        gAmbiente = new Ambiente;
    } catch (const std::exception &e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    delete gAmbiente;
    benchmark::Shutdown();
    return 0;
}
