// The first registration of the open slips on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres): 100,000 open bills numbered, written
// back and registered by the upgrade step, against the raw statements of the
// same work (the gathering INSERT ... SELECT, the numbering UPDATE, the
// UPDATE of the bills, the registrations' INSERT ... SELECT and the counter).
// Registro/Razao reports the ratio, which must stay within 2.

#include "common/controletelas.h"
#include "upgrade/etapas_contas_60.h"
#include "parametros.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace upgrade;

namespace {

// The numbering pads to six digits (see digitos), so this size should stay at or below 999999.
const int kContas = tamanhoBench(100000);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    // Controle is left with one row, closed at 202312, and the bills are dated 202401, the month
    // after. Each connection gets one bill, valued from 10 to 59 by 10 + i % 50: i = 1 gives 11, i
    // = 50 gives 10.
    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchprimeiroreg");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        // The same system name keys the ControleTelas row that limpa() deletes and registro()
        // checks.
        e.Sistema_Contas = "SysKVTContas";
        db::Connection &c = *e.Conexao_Contas;
        db::Transaction t(c);
        c.exec("DELETE FROM Controle");
        c.exec("INSERT INTO Controle (cod_controle, data_ult_fech) VALUES (1, '202312')");
        c.exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO espelho_conta (cod_ligacao, data_ref, situacao, valor_conta, dt_venc, dt_emissao) "
                       "SELECT i, '202401', '0', 10 + i % 50, '2024-01-20 00:00:00', '2024-01-10 00:00:00' FROM n")
                   .arg(kContas));
        t.commit();
        analisaBench(c);
    }
    ~Ambiente() { fechaBancosBench(p); }

    // Back to no slip registered, outside the time.
    void limpa()
    {
        db::Connection &c = *rq::estado().Conexao_Contas;
        db::Transaction t(c);
        // Undoes what bruto() and registro() write, so each timed run starts with the same work to
        // do.
        c.exec("UPDATE espelho_conta SET GuiaCodBarras = NULL");
        c.exec("DELETE FROM GuiasComRegistro");
        c.exec("UPDATE sequencial_contas SET sequencial = 0, data_ref = '202401'");
        // With the mark left from an earlier round, the check in registro() could pass without the
        // step having done its work.
        c.exec("DELETE FROM ControleTelas WHERE Sistema = 'SysKVTContas' AND tela = 'CONTROLE_INDEX' AND Indice = 1");
        t.commit();
    }
};

Ambiente *gAmbiente = nullptr;

// Gives an SQL expression, not a value, in each backend's own functions: IndiceT 42 becomes
// '000042', and with the suffix bruto() adds, '0000420124'.
QString digitos(db::Connection &c)
{
    return c.backend() == db::Backend::PostgreSQL ? "lpad(IndiceT::text, 6, '0')" : "substr('000000' || IndiceT, -6, 6)";
}

// One set-based statement per stage, in one transaction. The work table is an ordinary one,
// created and dropped inside it, so a failure midway rolls the table back too and the next run can
// create it again.
void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction t(c);
    c.exec("CREATE TABLE temp_GuiaCodBarras (Tipo INTEGER NOT NULL, Indice INTEGER NOT NULL, Num_guia INTEGER NOT NULL, "
           "Data_ref VARCHAR(6) NOT NULL, IndiceT INTEGER, DataEmissao TIMESTAMP, DataVencimento TIMESTAMP, "
           "ValorGuia NUMERIC(19, 4), NossoNumero VARCHAR(29), PRIMARY KEY (Tipo, Indice, Num_guia, Data_ref))");
    // Tipo and Indice are 0 in every row, so connection and month alone keep the primary key
    // unique. ROW_NUMBER counts from 1 in that same order.
    c.exec("INSERT INTO temp_GuiaCodBarras (Tipo, Indice, Num_guia, Data_ref, DataEmissao, DataVencimento, ValorGuia, IndiceT) "
           "SELECT 0, 0, cod_ligacao, data_ref, dt_emissao, dt_venc, valor_conta, ROW_NUMBER() OVER (ORDER BY cod_ligacao, "
           "data_ref) FROM espelho_conta WHERE situacao = '0'");
    c.exec("UPDATE temp_GuiaCodBarras SET NossoNumero = " + digitos(c) + " || '0124'");
    c.exec("UPDATE espelho_conta AS e SET GuiaCodBarras = t.NossoNumero FROM temp_GuiaCodBarras t WHERE "
           "t.Num_guia = e.cod_ligacao AND t.Data_ref = e.data_ref");
    c.exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, TipoEnvio, Data_ref, DataEmissao, DataVencimento, ValorGuia, "
           "GuiaCodBarras) SELECT Tipo, Indice, Num_guia, 1, Data_ref, DataEmissao, DataVencimento, ValorGuia, NossoNumero "
           "FROM temp_GuiaCodBarras");
    // Must come before the DROP, as the last number given is read from the work table.
    c.exec("UPDATE sequencial_contas SET sequencial = (SELECT MAX(IndiceT) FROM temp_GuiaCodBarras), data_ref = '202401'");
    c.exec("DROP TABLE temp_GuiaCodBarras");
    t.commit();
}

// Runs the upgrade step by its name, inside a transaction opened here. A throw leaves before the
// commit, so the step's work is rolled back.
void registro()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    int flag = 0;
    db::Transaction t(c);
    etapasContas60().value("cc6000_CriaTabela_temp_GuiaCodBarras")(flag, 0, "CONTAS");
    // Both signs are needed: flag still 0, and the "S" mark in ControleTelas. Nothing here catches
    // the exception, so the run stops instead of reporting a time for work not done.
    if (flag != 0 || rq::LeGrava_ControleTelas(false, "SysKVTContas", "CONTROLE_INDEX", 1) != "S")
        throw std::runtime_error("the first registration did not run");
    t.commit();
}

void Bruto(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        gAmbiente->limpa();
        state.ResumeTiming();
        bruto();
    }
}

void Registro(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        gAmbiente->limpa();
        state.ResumeTiming();
        registro();
    }
}

// Both, alternated in each round so load on the machine hits them alike.
void Razao(benchmark::State &state)
{
    // Nanoseconds summed over the rounds. The timer restarts after each limpa(), so the cleaning
    // stays out of both sums, but the benchmark's own time column includes it: read the counters.
    qint64 b = 0, r = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        gAmbiente->limpa();
        t.start();
        bruto();
        b += t.nsecsElapsed();
        gAmbiente->limpa();
        t.start();
        registro();
        r += t.nsecsElapsed();
    }
    // A ratio of the sums, not a mean of ratios: 2 s raw against 3 s registered gives 1.5.
    state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
    state.counters["limite"] = 2;
    state.counters["carga"] = cargaMaquina();
}

} // namespace

// Fixed counts, since the library would otherwise repeat until enough time is measured, with an
// untimed cleaning on each pass.
BENCHMARK(Bruto)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Registro)->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Registro/Razao")->Iterations(iteracoesBench(4))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built after the arguments are checked, so a mistyped one costs no database. It outlives the
    // benchmarks, which reach it through gAmbiente, and closes the databases when main returns.
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
