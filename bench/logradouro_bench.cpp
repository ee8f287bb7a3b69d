// Over 20,000 streets and 2,000 districts, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres):
// - the street listing's work table: TEMPORARIO filled (alphabetical,
//   numeric, and with the ctrl_temporario lock taken and given up around
//   it), against one raw INSERT ... SELECT of the same rows;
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
    for (auto _ : state)
        n = preencheTemporarioLogradouros(*gAmbiente->contas, o);
    state.counters["linhas"] = n;
}

void ComBloqueio(benchmark::State &state)
{
    OpcoesLogradouros o;
    db::Reserva r(*gAmbiente->contas);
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
    for (auto _ : state) {
        db::Transaction t(c);
        planoTemporarioLogradouros(c, o);
        c.exec(esvaziaTemporario(c.dialect()));
        n = c.exec(copia);
        t.commit();
    }
    state.counters["linhas"] = n;
}

const QString kRuasAbertura =
    "SELECT cod_logradouro, nome_logradouro FROM logradouro ORDER BY nome_logradouro, cod_logradouro";

// The yardstick of the opening: the register's two queries, raw, and the
// entries ("name + 100 blanks + code") built from them as the register
// builds them, so the ratio is what the window adds.
int brutoAbertura(db::Connection &c)
{
    QStringList ruas, bairros;
    for (const db::Row &r : c.query(kRuasAbertura))
        ruas << logradouro::entrada(r.at(1).toString(), r.at(0).toLongLong(), 7);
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
    for (auto _ : state)
        n = brutoAbertura(*rq::estado().Conexao_Contas);
    state.counters["entradas"] = n;
}

void Abertura(benchmark::State &state)
{
    int n = 0;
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
