// Clicking a billing-tab row: the last 14 readings of a connection with
// 20,000 readings of three meters, each with its real consumption, against
// the raw top-14 read on the connection's index, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/lote.h"
#include "web/window/faturamento_link.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

const int kLeituras = tamanhoBench(20000);
constexpr qint32 kLigacao = 4321;

// The constructor opens the databases and fills them. The destructor body closes them before the
// members are destroyed, so the temporary folder goes only after fechaBancosBench has run. p is
// kept because the closing call needs the same parameters as the opening one.
struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchultleit");
        abreBancosBench(p);
        db::Connection &k = contas();
        db::Transaction t(k);
        k.exec("INSERT INTO usuario (cod_ligacao, dv_ligacao, nome, Hidrometro) VALUES (?, 1, 'CLIENTE', 'H2')",
               {kLigacao});
        k.exec("INSERT INTO Hidrometro (Hidrometro, Cod_FabricanteHD, Cod_NotaFiscalHD, Vazao, Diametro, QtdeDigitos) "
               "VALUES ('H2', 0, 0, '', '', 6)");
        // Only occurrence 2 gets the ViradaHidr mark. The readings below take Ocorrencia from 1 to
        // 3, so each of those codes has its row here.
        for (int o = 1; o <= 3; ++o)
            k.exec("INSERT INTO Ocorrencias (cod_ocorrencia, Descricao, ViradaHidr, hidrInvertido, LigacaoSemHidr) "
                   "VALUES (?, ?, ?, 'N', 'N')",
                   {o, "OCORRENCIA " + QString::number(o), o == 2 ? "S" : "N"});
        db::RowBatch lote(k);
        // Three meters in turn, one reading a day.
        const QDateTime inicio(QDate(1970, 1, 1), QTime(0, 0));
        // Meter and occurrence both follow i % 3 and so move together: i = 5 gives 1970-01-06,
        // Data_Ref 197001, reading 15, occurrence 3, ocorrencia_aux 3 and meter H2. Successive
        // readings of H2 are therefore three days and 9 units apart.
        for (int i = 0; i < kLeituras; ++i) {
            const QDateTime d = inicio.addDays(i);
            lote.insert("Leituras", "Cod_ligacao, Data_Ref, Tipo, Data_Leitura, Leitura, Ocorrencia, ocorrencia_aux, "
                                    "Cons_medio, Consumo_faturado, Hidrometro, Cod_leiturista, Leitura_orig, Ocorrencia_orig",
                        {kLigacao, d.toString("yyyyMM"), 0, d, i * 3, 1 + i % 3, i % 5 == 0 ? 3 : 0, 10, 10,
                         QStringLiteral("H%1").arg(i % 3), 0, i * 3, 1 + i % 3});
        }
        t.commit();
    }
    ~Ambiente() { fechaBancosBench(p); }
    db::Connection &contas() { return *rq::estado().Conexao_Contas; }
};

Ambiente *gAmbiente = nullptr;

void UltimasLeituras(benchmark::State &state)
{
    for (auto _ : state) {
        // The namespace must stay: without it the name would find this benchmark function itself.
        const auto l = rq::web::UltimasLeituras(gAmbiente->contas(), kLigacao);
        // Any other count means the seeded data no longer fits the measured case, so the run is
        // reported as an error instead of a time.
        if (l.size() != 14)
            state.SkipWithError("not 14 readings");
        benchmark::DoNotOptimize(l);
    }
}

// The yardstick: the 14 newest readings of the meter, in one read.
void Top14Direto(benchmark::State &state)
{
    db::Connection &c = gAmbiente->contas();
    for (auto _ : state) {
        const db::Rows r = c.query("SELECT * FROM leituras WHERE Cod_ligacao = ? AND Hidrometro = ? AND Tipo = 0 "
                                   "ORDER BY Data_Leitura DESC LIMIT 14",
                                   {kLigacao, "H2"});
        benchmark::DoNotOptimize(r);
    }
}

} // namespace

BENCHMARK(UltimasLeituras)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(2));
BENCHMARK(Top14Direto)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(2));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Both benchmark bodies dereference gAmbiente, so it must exist before they run. Deleting it
    // by hand closes the databases while app is still alive.
    gAmbiente = new Ambiente;
    benchmark::RunSpecifiedBenchmarks();
    delete gAmbiente;
    benchmark::Shutdown();
    return 0;
}
