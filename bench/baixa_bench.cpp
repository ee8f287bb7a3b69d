// The closing window's lookup and load of one work order, by its number and
// by its request, over 100,000 work orders and 50,000 connections, against
// the load's own selects issued directly, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). A third of the orders are classified
// and every fourth brings building data; the years before leave their
// closed orders with the same (see historico.h).

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "orders/closing/frmos_baixa.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

// Seeding, the request-to-connection mapping and the order picker all take their limits from these
// two constants, so a changed size keeps the looked-up keys inside the rows that exist.
const int kOS = tamanhoBench(100000);
const int kLigacoes = tamanhoBench(50000);

// Holds the seeded databases for the whole run. The destructor body closes them before the members
// go, so the temporary directory is removed only after the connections have let go of it.
struct AmbienteBaixa {
    QTemporaryDir dir;
    db::Params p;

    AmbienteBaixa()
    {
        p = parametrosBench(dir.path(), "benchbaixa");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        // The settings the window reads and writes belong to a system.
        e.Sistema_Contas = "SysKVTContas";
        e.Sistema_Requerimento = "SysKVTRequerimento";
        db::Connection &k = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        // The common prefix of the bulk inserts: n counts from 1 up to the limit put in for %1, so
        // a limit of 3 gives 1, 2, 3. The first row does not depend on the limit, so even 0 would
        // insert one row. The INSERT text is appended after arg() has run.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        {
            db::Transaction t(k);
            k.exec(serie.arg(kLigacoes) +
                   "INSERT INTO usuario (cod_ligacao, situacao, hidrometro, economia_dom, tipo_dom) "
                   "SELECT i, 'A', 'H' || " + k.dialect().castText("i") + ", 1, 1 FROM n");
            t.commit();
        }
        {
            // Requests point at connection 1 + i % kLigacoes. With 50,000 connections, request
            // 49999 gets connection 50000 and request 50000 gets connection 1, so the number stays
            // within the rows inserted above.
            db::Transaction t(r);
            r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, emite_os, emite_vistoria, "
                   "emite_orcamento, Tipo_OS, origem_os) VALUES (1, 'SERVICO', 'S', '00N00', 'N', '0102', 0)");
            // One request per order.
            r.exec(serie.arg(kOS) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, situacao, cod_ligacao, nome_requerente) "
                   "SELECT i, '202403', 5, 1, 3, 1 + i % " + QString::number(kLigacoes) + ", 'REQUERENTE' FROM n");
            // Order i belongs to request i, and the benchmarks rely on it: one number serves both
            // lookups. The digits 3 (order) and 5 (request) stored here are the last digits of the
            // texts typed below.
            r.exec(serie.arg(kOS) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                   "natureza, data_os_emissao) SELECT i, 2024, 3, i, '202403', '0', 0, 'SERVICO', ? FROM n",
                   {QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
            r.exec("INSERT INTO OS_CadClassif (cod_classif, cod_requerimento, Situacao, descricao, cod_servicoCC) "
                   "VALUES (1, 1, 'A', 'SERVICO', 0)");
            // Orders 3, 6, 9 and so on get the classification; with the every-fourth rule of the
            // next insert, order 12 is the first to have both.
            r.exec(serie.arg(kOS) + "INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT 1, i, 2024 FROM n "
                   "WHERE i % 3 = 0");
            r.exec(serie.arg(kOS) +
                   "INSERT INTO OS_Adicional07 (num_os, ano_os, Economias, Area_construida, testada, Passeio) "
                   "SELECT i, 2024, '001001', 80, 10, 'S' FROM n WHERE i % 4 = 0");
            t.commit();
        }
        historicoBench(k, r, 50000, 100000);
        historicoOrdensBench(k, r, 50000, 100000, 1);
        // Comes after the last insert, so both databases are analysed with their full contents.
        analisaBench(k);
        analisaBench(r);
    }

    ~AmbienteBaixa()
    { fechaBancosBench(p); }
};

// A QPointer turns null when the window is destroyed, so it never dangles after the delete in
// main.
QPointer<rq::FrmOS_Baixa> gJanela;
// Shared by the three benchmarks and not reset between them, so each goes on from where the last
// one stopped. Calls 0, 1 and 13 give orders 1, 7920 and 2948. At 100,000 orders the step 7919 has
// no common factor with the count, so the first 100,000 calls name each order once.
int gSeq = 0;

// Orders spread over the table.
int proximaOS() { return 1 + (gSeq++ * 7919) % kOS; }

void PorNumero(benchmark::State &state)
{
    rq::FrmOS_Baixa &f = *gJanela;
    f.OptPorOS_Click();
    ContagemBench conta(state);
    for (auto _ : state) {
        // Number in six digits, year, check digit: order 42 is typed as 00004220243.
        f.MskNum_OS->setText(rq::zeros(proximaOS(), 6) + "20243");
        // The handler is called directly, so its work falls inside the timed iteration and does
        // not depend on focus events from a window system.
        f.MskNum_OS_LostFocus();
        benchmark::DoNotOptimize(f.vNum_Requerimento);
    }
}

void PorRequerimento(benchmark::State &state)
{
    rq::FrmOS_Baixa &f = *gJanela;
    f.OptPorReq_Click();
    ContagemBench conta(state);
    for (auto _ : state) {
        // Here the month precedes the year: request 42 is typed as 00004203 followed by 20245,
        // though the table stores its reference as 202403.
        f.MskNum_OS->setText(rq::zeros(proximaOS(), 6) + "0320245");
        f.MskNum_OS_LostFocus();
        benchmark::DoNotOptimize(f.vNumOS);
    }
}

// The yardstick: the selects a load issues, one after the other.
void Direto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &k = *rq::estado().Conexao_Contas;
    for (auto _ : state) {
        const int n = proximaOS();
        const int q = n;
        const db::Binds os{n, 2024}, rq{q, "202403"};
        r.query("SELECT * FROM OS WHERE situacao <> '2' AND num_os = ? AND ano_os = ? AND tipo = 0 LIMIT 1", os);
        // The row is kept because its connection number feeds two later selects. front() needs a
        // non-empty result, which holds as long as the number drawn is a seeded request.
        const db::Rows req =
            r.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1", rq);
        // The usuario table is reached through the other connection, so this is a separate select
        // and not a join.
        k.query("SELECT * FROM usuario WHERE cod_ligacao = ? LIMIT 1", {req.front().value("cod_ligacao")});
        r.query("SELECT * FROM Pedido_Ligacao WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1", rq);
        r.query("SELECT * FROM Tipo_Requerimento WHERE cod_requerimento = ? LIMIT 1", {1});
        r.query("SELECT cod_equipe FROM EQUIPE WHERE cod_equipe IN (SELECT cod_equipe FROM OS_AGENDAMENTO WHERE "
                "num_os = ? AND ano_os = ? AND situacao = 'A')",
                os);
        r.query("SELECT t.Cod_requerimento FROM REQUERIMENTO_OS o INNER JOIN Tipo_requerimento t ON "
                "t.Cod_requerimento = o.cod_requerimento_OS WHERE o.cod_requerimento = ?",
                {1});
        k.query("SELECT * FROM DadosAdicionaisUsuario13 WHERE Num_os = ? AND ano_os = ? LIMIT 1", os);
        r.query("SELECT cod_classif FROM OS_CadClassif WHERE cod_requerimento = ? AND situacao = 'A'", {1});
        r.query("SELECT c.cod_classif FROM OS_Classif c INNER JOIN OS_CadClassif k ON k.cod_classif = c.cod_classif "
                "WHERE c.num_os = ? AND c.ano_os = ?",
                os);
        // A table name cannot be a bound parameter, so it is put into the text; the keys are still
        // bound.
        for (const char *t : {"OS_Adicional01", "OS_Adicional02", "OS_Adicional06", "OS_Adicional07"})
            r.query(QString("SELECT * FROM %1 WHERE num_os = ? AND ano_os = ? LIMIT 1").arg(t), os);
        r.query("SELECT * FROM OS_Adicional03 WHERE num_os = ? AND ano_os = ? AND Indice <> 0", os);
        r.query("SELECT * FROM OS_Adicional08 WHERE num_os = ? AND ano_os = ?", os);
        r.query("SELECT * FROM Requerimento_AltCad WHERE num_requerimento = ? AND data_ref_requerimento = ?", rq);
        r.query("SELECT * FROM Pedido_LigacaoDadosAdic07 WHERE num_requerimento = ? AND data_ref_requerimento = ?", rq);
        k.query("SELECT * FROM DadosAdicionaisUsuario02 WHERE cod_ligacao = ? LIMIT 1", {req.front().value("cod_ligacao")});
    }
}

} // namespace

// Benchmarks run in the order registered here, the yardstick first.
BENCHMARK(Direto)->Unit(benchmark::kMillisecond);
BENCHMARK(PorNumero)->Unit(benchmark::kMillisecond);
BENCHMARK(PorRequerimento)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // in the environment is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left ends the run before the costly
    // seeding.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AmbienteBaixa a;
    // Built before the window opens, so that the texts of boxes shown during opening can be
    // reported if Abre returns null.
    caixa::Roteiro semCaixas; // a box would stop the run; none is expected
    gJanela = rq::FrmOS_Baixa::Abre(false);
    if (!gJanela) {
        qWarning("the closing window did not open: %s", qPrintable(semCaixas.textos().join(" | ")));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // Deleted by hand while the application and the connections still exist; the environment
    // closes the databases only when main returns.
    delete gJanela.data();
    benchmark::Shutdown();
    // Boxes are only reported; the exit code stays 0.
    if (semCaixas.quantas() > 0)
        qWarning("boxes shown: %s", qPrintable(semCaixas.textos().join(" | ")));
    return 0;
}
