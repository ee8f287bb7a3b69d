// Over 20,000 streets and 2,000 districts, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres):
// - the street listing's work table: TEMPORARIO filled (alphabetical,
//   numeric, and with the ctrl_temporario lock taken and given up around
//   it), against one raw INSERT ... SELECT of the same rows, with what
//   each fill costs the server beside the time (its CPU, WAL per row, new
//   WAL segments, the work table's pages and dead rows);
// - opening the street register (both boxes filled, the window shown),
//   against its two raw queries plus building the entries; Abertura/Razao
//   reports the ratio, which must stay within 2.

#include "common/estado/estado.h"
#include "registers/frmcadlogradouro.h"
#include "registers/listagens.h"
#include "registers/logradouro.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

using namespace rq::registers;

namespace {

// The listing writes each street's code into its work table's smallint
// column: a larger register stops at the most codes that column holds.
const int kRuas = qMin(dadosBench(20000), 32767);
// A district of ten streets at every size: with the register capped, ten
// times the districts would leave under two streets to each, and each
// street's district a look-up in a table grown ten times for 1.6 times the
// streets (no utility grows so).
const int kBairros = qMax(1, kRuas / 10);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> contas;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchlog");
        schema::criaBancos(p);
        contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        contas->open();
        db::Transaction t(*contas);
        for (int i = 1; i <= kBairros; ++i)
            contas->exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (?, ?, 1, 'A')",
                         {i, QString("BAIRRO %1").arg(i)});
        // Names in an order unlike the codes', so the alphabetical listing sorts for real.
        for (int i = 1; i <= kRuas; ++i)
            contas->exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro, situacao) "
                         "VALUES (?, ?, 'RUA', ?, 'A')",
                         {i, QString::fromUtf8("RUA JOSÉ %1").arg((i * 7919) % kRuas, 5, 10, QChar('0')),
                          1 + i % kBairros});
        t.commit();
        // A register in use has its pages all visible (autovacuum's work on
        // a table seldom written): PostgreSQL reads an index alone only then.
        analisaBench(*contas);
        // The register reads through the program's own connection.
        rq::estado().Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        rq::estado().Conexao_Contas->open();
    }

    ~Ambiente()
    {
        listaPlanosGenericosBench({contas.get(), rq::estado().Conexao_Contas.get()});
        rq::estado().Conexao_Contas.reset();
        contas.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

Ambiente *gAmbiente = nullptr;

// What a loop of fills leaves per iteration, read around the timed loop
// (outside it): on PostgreSQL the server process's CPU time (from its
// scheduler's count, in nanoseconds: waits for the disk or for a processor
// on a loaded machine stretch the wall time, not this), the WAL written
// per row, and after the loop the work table's and its key's pages and
// dead rows and the catalog's dead rows (TRUNCATE writes a new file and a
// new pg_class row each time); on SQLite the file's pages and free pages.
class PorIteracao {
public:
    explicit PorIteracao(db::Connection &c) : c_(c)
    {
        if (!c.dialect().isSQLite())
            sched_ = QString("/proc/%1/schedstat").arg(c.scalar("SELECT pg_backend_pid()").toLongLong());
    }
    void comeca()
    {
        if (sched_.isEmpty())
            return;
        wal_ = lsn();
        arquivosWal_ = arquivosWal();
        cpu_ = cpuNs();
    }
    void anota(benchmark::State &state, int linhas)
    {
        const auto media = benchmark::Counter::kAvgIterations;
        if (sched_.isEmpty()) {
            const db::Row r = c_.query("SELECT (SELECT page_count FROM pragma_page_count()), "
                                       "(SELECT freelist_count FROM pragma_freelist_count())").at(0);
            state.counters["paginas"] = double(r.at(0).toLongLong());
            state.counters["livres"] = double(r.at(1).toLongLong());
            return;
        }
        const double cpu = double(cpuNs() - cpu_) / 1e6;
        const double wal = double(lsn() - wal_);
        state.counters["cpu_servidor_ms"] = benchmark::Counter(cpu, media);
        // Segments the loop made rather than reused: a commit that waited
        // for each to be zero-filled.
        state.counters["wal_novos"] = double(arquivosWal() - arquivosWal_);
        if (linhas > 0) {
            state.counters["cpu_us_linha"] = benchmark::Counter(cpu * 1000.0 / linhas, media);
            state.counters["wal_b_linha"] = benchmark::Counter(wal / linhas, media);
        }
        c_.exec("SELECT pg_stat_force_next_flush()");
        const db::Row r = c_.query("SELECT pg_relation_size('temporario') / 8192, pg_indexes_size('temporario') / 8192, "
                                   "pg_stat_get_dead_tuples('temporario'::regclass), "
                                   "pg_stat_get_dead_tuples('pg_class'::regclass)").at(0);
        state.counters["paginas"] = double(r.at(0).toLongLong());
        state.counters["paginas_chave"] = double(r.at(1).toLongLong());
        state.counters["mortas"] = double(r.at(2).toLongLong());
        state.counters["mortas_pg_class"] = double(r.at(3).toLongLong());
    }

private:
    qint64 arquivosWal() { return c_.scalar("SELECT count(*) FROM pg_ls_waldir()").toLongLong(); }
    qint64 lsn() { return c_.scalar("SELECT CAST(pg_current_wal_lsn() - '0/0' AS BIGINT)").toLongLong(); }
    // The first field: nanoseconds on a processor.
    qint64 cpuNs() const
    {
        QFile f(sched_);
        return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toLongLong() : 0;
    }
    db::Connection &c_;
    QString sched_;
    qint64 wal_ = 0, arquivosWal_ = 0, cpu_ = 0;
};

// The plan of a copy into the work table as the fill runs it (under its
// planner settings, into the emptied table), in a transaction rolled back:
// with RQ_BENCH_PLANO=analyze the statement runs.
void planoCopia(const char *nome, const QString &sql, const db::Binds &binds, bool alfabetica)
{
    db::Connection &c = *gAmbiente->contas;
    db::Transaction t(c);
    OpcoesLogradouros o;
    o.alfabetica = alfabetica;
    planoTemporarioLogradouros(c, o);
    c.exec(esvaziaTemporario(c.dialect()));
    imprimePlanoBench(c, nome, sql, binds);
}

void Preenche(benchmark::State &state, bool alfabetica, bool subdivide)
{
    OpcoesLogradouros o;
    o.alfabetica = alfabetica;
    o.subdivide = subdivide;
    const db::Read escrita = escritaTemporarioLogradouros(gAmbiente->contas->dialect(), o);
    planoCopia(alfabetica ? (subdivide ? "AlfabeticaPorBairro" : "Alfabetica") : "Numerica", escrita.sql, escrita.binds,
               alfabetica);
    int n = 0;
    PorIteracao medida(*gAmbiente->contas);
    medida.comeca();
    ContagemBench conta(state);
    for (auto _ : state)
        n = preencheTemporarioLogradouros(*gAmbiente->contas, o);
    state.counters["linhas"] = n;
    medida.anota(state, n);
}

void ComBloqueio(benchmark::State &state)
{
    OpcoesLogradouros o;
    db::Reserva r(*gAmbiente->contas);
    ContagemBench conta(state);
    for (auto _ : state) {
        seguraTemporario(r);
        preencheTemporarioLogradouros(*gAmbiente->contas, o);
        r.libera();
    }
}

// The yardstick: the same rows copied by one plain statement (in
// alphabetical order when `ordenado`, read as the listing reads them: from
// the order index, the code breaking ties), into the table emptied as the
// listing empties it.
void Bruto(benchmark::State &state, bool ordenado)
{
    db::Connection &c = *gAmbiente->contas;
    const QString ordem = ordenado ? " ORDER BY " + c.dialect().binaryOrder(c.dialect().fold("logradouro.nome_logradouro")) +
                                         ", logradouro.cod_logradouro"
                                   : QString();
    const QString copia = "INSERT INTO TEMPORARIO (Indice, valor11, Campo01) "
                          "SELECT " + c.dialect().castText("logradouro.cod_logradouro") + ", logradouro.cod_logradouro, '.' "
                          "FROM logradouro INNER JOIN bairro ON logradouro.cod_bairro = bairro.cod_bairro "
                          "WHERE logradouro.cod_logradouro > 0" + ordem;
    planoCopia(ordenado ? "BrutoOrdenado" : "BrutoSimples", copia, {}, ordenado);
    OpcoesLogradouros o;
    o.alfabetica = ordenado;
    int n = 0;
    PorIteracao medida(c);
    medida.comeca();
    ContagemBench conta(state);
    for (auto _ : state) {
        db::Transaction t(c);
        planoTemporarioLogradouros(c, o);
        c.exec(esvaziaTemporario(c.dialect()));
        n = c.exec(copia);
        t.commit();
    }
    state.counters["linhas"] = n;
    medida.anota(state, n);
}

const QString kRuasAbertura =
    "SELECT cod_logradouro, nome_logradouro FROM logradouro ORDER BY nome_logradouro, cod_logradouro";

// The yardstick of the opening: the register's two queries, raw, and the
// entries ("name + 100 blanks + code") built from them as the register
// builds them (the streets as their rows arrive), so the ratio is what the
// window adds.
int brutoAbertura(db::Connection &c)
{
    QStringList ruas, bairros;
    db::queryPlannedForOwnValues(c, kRuasAbertura, {}, [&](const db::Row &r) {
        ruas << logradouro::entrada(r.at(1).toString(), r.at(0).toLongLong(), 7);
    });
    for (const db::Row &r : c.query("SELECT cod_bairro, nome_bairro FROM bairro WHERE situacao = 'A'"
                                    " ORDER BY nome_bairro, cod_bairro"))
        bairros << logradouro::entrada(r.at(1).toString(), r.at(0).toLongLong(), 4);
    return ruas.size() + bairros.size();
}

// Opening as the menu entry does, until the window is on screen.
int abreCadastro()
{
    auto *j = new rq::registers::FrmCadLogradouro;
    j->show();
    QCoreApplication::processEvents();
    const int n = j->cmbLogradouro->count() + j->cmbBairro->count();
    delete j;
    return n;
}

void AberturaBruta(benchmark::State &state)
{
    imprimePlanoBench(*rq::estado().Conexao_Contas, "Abertura", kRuasAbertura, {});
    int n = 0;
    ContagemBench conta(state);
    for (auto _ : state)
        n = brutoAbertura(*rq::estado().Conexao_Contas);
    state.counters["entradas"] = n;
}

void Abertura(benchmark::State &state)
{
    int n = 0;
    ContagemBench conta(state);
    for (auto _ : state)
        n = abreCadastro();
    state.counters["entradas"] = n;
}

// Both, alternated in each round so load on the machine hits them alike;
// "razao" is the opening's time over the yardstick's.
void Razao(benchmark::State &state)
{
    qint64 bruto = 0, abre = 0;
    QElapsedTimer t;
    ContagemBench conta(state);
    for (auto _ : state) {
        t.start();
        brutoAbertura(*rq::estado().Conexao_Contas);
        bruto += t.nsecsElapsed();
        t.start();
        abreCadastro();
        abre += t.nsecsElapsed();
    }
    state.counters["razao"] = bruto > 0 ? double(abre) / double(bruto) : 0.0;
    state.counters["limite"] = 2.0;
}

} // namespace

BENCHMARK(AberturaBruta)->Unit(benchmark::kMillisecond);
BENCHMARK(Abertura)->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Abertura/Razao")->Iterations(iteracoesBench(10))->Unit(benchmark::kMillisecond);
// The work table is filled on the server: counted by the client's processor
// time alone, a PostgreSQL run repeated each statement for minutes.
BENCHMARK_CAPTURE(Bruto, Simples, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bruto, Ordenado, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, Numerica, false, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, Alfabetica, true, false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, AlfabeticaPorBairro, true, true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ComBloqueio)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    gAmbiente = nullptr;
    benchmark::Shutdown();
    return 0;
}
