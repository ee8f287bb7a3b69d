// A query of 20,000 rows of 8 fields shown in a grid, offscreen, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres): the suite's grid
// filler (header widths, numbering column) against the same query plus a
// plain fill of the QTableWidget. Grade/Razao reports the ratio, which must
// stay within 3.

#include "suite/ui/controles.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Runs one query and shows its rows in a QTableWidget, either cell by cell in direto or through
// suite::Preenche_FlexGrid in grade. The query is inside both timings, so the ratio compares query
// plus filling, not filling alone. Ambiente makes the table once and the benchmarks only read it.
const int kLinhas = tamanhoBench(20000);
const QString kConsulta = "SELECT id, nome, bairro, valor, data_ref, situacao, obs, cod FROM bench_grade ORDER BY id";

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchgrade");
        abreBancosBench(p);
        db::Connection &c = *rq::estado().Conexao_Contas;
        c.exec("CREATE TABLE bench_grade (id INTEGER PRIMARY KEY, nome VARCHAR(50), bairro VARCHAR(30), "
               "valor NUMERIC(19,4), data_ref VARCHAR(6), situacao VARCHAR(1), obs VARCHAR(60), cod INTEGER)");
        db::Transaction t(c);
        // Row 1203 gets BAIRRO 3, value 203.03, no obs (a multiple of 3) and cod 8421. The cents
        // are padded to two digits; otherwise row 5 would hold 5.5 instead of 5.05.
        for (int i = 1; i <= kLinhas; ++i)
            c.exec("INSERT INTO bench_grade VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                   {i, QString("CLIENTE %1 DA SILVA").arg(i), QString("BAIRRO %1").arg(i % 300),
                    QString("%1.%2").arg(i % 1000).arg(i % 100, 2, 10, QChar('0')), "202412", "A",
                    i % 3 ? QVariant(QString("OBS %1").arg(i)) : QVariant(), i * 7});
        t.commit();
    }
    ~Ambiente() { fechaBancosBench(p); }
};

void direto(QTableWidget &g)
{
    const db::Rows rows = rq::estado().Conexao_Contas->query(kConsulta);
    // The size comes before the items, since setItem needs an existing cell. The grid owns its
    // items and deletes the old one when a cell is set again.
    g.setRowCount(int(rows.size()));
    g.setColumnCount(8);
    for (int i = 0; i < rows.size(); ++i)
        for (int j = 0; j < 8; ++j)
            g.setItem(i, j, new QTableWidgetItem(rows[i].textAt(j)));
}

void grade(QTableWidget &g) { suite::Preenche_FlexGrid(g, rq::estado().Conexao_Contas->query(kConsulta)); }

void Direto(benchmark::State &state)
{
    ContagemBench conta(state);
    // One grid for all passes, so from the second pass on the time includes replacing the items of
    // the pass before.
    QTableWidget g;
    for (auto _ : state)
        direto(g);
}

void Grade(benchmark::State &state)
{
    ContagemBench conta(state);
    QTableWidget g;
    for (auto _ : state)
        grade(g);
}

void Razao(benchmark::State &state)
{
    // A grid for each side, so neither has to clear what the other left.
    QTableWidget a, b;
    razaoAlternada(state, [&] { direto(a); }, [&] { grade(b); }, 3.0);
}

} // namespace

BENCHMARK(Direto)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Grade)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Grade/Razao")->Iterations(iteracoesBench(4))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks the platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living QApplication. It also takes Qt's own options out of argv before the
    // benchmark library reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
