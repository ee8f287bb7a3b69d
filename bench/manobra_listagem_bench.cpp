// Over 20,000 manoeuvres, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres): one listing run filling TEMPORARIOREQ6 (emptied and
// filled in one transaction, durations worked out per row), against one raw
// INSERT ... SELECT of the same rows and columns. Listagem/Razao reports the
// ratio, which must stay within 2.

#include "network/manoeuvres/listagem_manobras.h"
#include "platform/db/lote.h"
#include "schema/esquema.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace rq::manobras;

namespace {

// The build step writes a table of manoeuvres once, and each benchmark then refills the same
// report table from it. The raw statement and the listing both clear that table before writing, so
// they can alternate on one connection without rows piling up. main builds the data and sets the
// global pointer before the run, and the databases go when main returns.
const int kManobras = tamanhoBench(20000);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> req;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchlistmanobra");
        schema::criaBancos(p);
        req = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        req->open();
        db::Transaction t(*req);
        const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
        QVector<db::Binds> linhas;
        for (int i = 1; i <= kManobras; ++i) {
            // Starts lie ten minutes apart: number 1 begins at 08:10 on 1 January, and number
            // 20,000 on 19 May, still inside the year 2024 written in Ano.
            const QDateTime ini = base.addSecs(qint64(i) * 600);
            // Every third manoeuvre carries kDataNaoExecutada as its end and situation 0: number 3
            // does, while number 4 ends an hour after its start with situation 1. The values are
            // positional and must keep the order of the column list given to insertRows.
            linhas.push_back({i, 2024, DigitoManobra(i, 2024), QString("MOTIVO %1").arg(i), "ZONA NORTE", "R-10", ini,
                              ini.addSecs(7200), ini, i % 3 ? ini.addSecs(3600) : kDataNaoExecutada, i % 3,
                              "OBSERVACAO", base, "BENCH"});
        }
        db::insertRows(*req, "Manobra",
                       "Cod_manobra, Ano, Dv, Motivo, Area, Registro, DtInicioPrevisto, DtFimPrevisto, DtInicioExec, "
                       "DtFimExec, Situacao, Observacao, DtCadastro, Operador",
                       {}, linhas);
        t.commit();
        analisaBench(*req);
    }

    ~Ambiente()
    {
        listaPlanosGenericosBench({req.get()});
        req.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

Ambiente *gAmbiente = nullptr;

// The yardstick: the same rows and columns in one statement, dates as the
// database writes them, the durations left to constants.
void bruto(db::Connection &c)
{
    const db::Dialect &d = c.dialect();
    db::Transaction t(c);
    // Without this each iteration would add another full set of rows, and later ones would write
    // into a larger table.
    c.exec("DELETE FROM TemporarioReq6");
    // Columns and expressions pair up by position, so a change to one list needs the same change
    // in the other. The 120 equals the planned 7,200 seconds in minutes.
    c.exec("INSERT INTO TEMPORARIOREQ6 (indice, campo09, campo06, campo07, campo08, campo01, campo02, campo03, valor06, "
           "campo04, campo05, valor07, valor08, valor01, campo10, Memo01, Memo02) SELECT " +
           d.castText("Cod_manobra") + ", " + d.castText("Cod_manobra") + ", Motivo, Area, Registro, " +
           d.dateText("DtCadastro") + ", " + d.dateText("DtInicioPrevisto") + ", " + d.dateText("DtFimPrevisto") +
           ", 120, " + d.dateText("DtInicioExec") + ", " + d.dateText("DtFimExec") +
           ", 60, 60, 50, 'EM EXECUCAO', 'Bairro: (CENTRO)', Observacao FROM Manobra");
    t.commit();
}

int listagem(db::Connection &c)
{
    FiltroListagem f;
    // The same text the yardstick writes into Memo01, so both sides store equal descriptions.
    f.descricao = "Bairro: (CENTRO)";
    return PreencheListagem(c, f);
}

void Bruto(benchmark::State &state)
{
    for (auto _ : state)
        bruto(*gAmbiente->req);
}

void Listagem(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        n = listagem(*gAmbiente->req);
    state.counters["linhas"] = n;
}

void Razao(benchmark::State &state)
{
    db::Connection &c = *gAmbiente->req;
    // Within a round the listing clears the rows the raw statement left, and the next raw run
    // clears the listing's, so both pay for a delete.
    razaoAlternada(state, [&] { bruto(c); }, [&] { listagem(c); }, 2.0);
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond);
BENCHMARK(Listagem)->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Listagem/Razao")->Iterations(iteracoesBench(5))->Unit(benchmark::kMillisecond);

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
