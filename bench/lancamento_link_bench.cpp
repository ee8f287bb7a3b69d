// Filling the web-request window's request tab with 1,000 solicitations of
// 50 request types (prices asked once per type and connection type), against
// the raw reads the fill needs, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres).

#include "common/estado/estado.h"
#include "common/regras.h"
#include "web/window/lancamento_link.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Times one call of SolicitacoesArquivo over a single web file against hand-written queries for
// the data behind it. The environment fills both databases once, and the benchmarks reach it
// through a global pointer that main sets before the run and deletes after it. Both sides select
// by the same file key. The loops here write nothing themselves, so no data is rebuilt between
// iterations.
const int kSolicitacoes = tamanhoBench(1000), kTipos = 50;

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    qint32 arquivo = 0;
    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchlanc");
        abreBancosBench(p);
        db::Connection &r = req();
        db::Connection &k = *rq::estado().Conexao_Contas;
        // %1 becomes the last number of the series, so a single INSERT ... SELECT makes all the
        // rows inside the database: arg(50) yields i from 1 to 50.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction tk(k);
        k.exec(serie.arg(kSolicitacoes) + "INSERT INTO usuario (cod_ligacao, dv_ligacao, nome) "
                                          "SELECT i, i % 10, 'CLIENTE ' || i FROM n");
        tk.commit();
        db::Transaction tr(r);
        r.exec(serie.arg(kTipos) + "INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, tipo) "
                                   "SELECT i, 'TIPO ' || i, 2 FROM n");
        r.exec("INSERT INTO Servico (cod_servico, tipo, vl_fixo) VALUES (1, 'S', 100)");
        r.exec("INSERT INTO Servico (cod_servico, tipo, vl_fixo) VALUES (2, 'M', 20)");
        r.exec("INSERT INTO Servico (cod_servico, tipo, vl_fixo, perc_agua) VALUES (3, 'T', 5, 10)");
        // Each of the 50 types gets one line per service, 150 in all, for connection type 1. That
        // is the connection type the requests below carry, so each type has three lines to price.
        for (int s = 1; s <= 3; ++s)
            r.exec(serie.arg(kTipos) + "INSERT INTO Pre_Orcamento (cod_Requerimento, cod_tipo_ligacao, "
                                       "cod_servico_e_outros, qtde) SELECT i, 1, " + QString::number(s) + ", 2 FROM n");
        // The database assigns the file's key; RETURNING brings it back for the requests inserted
        // next and for both benchmarks.
        arquivo = r.scalar("INSERT INTO ReqLink_Arquivos (Num_Arquivo, Ano_Arquivo, QteRegistros, Situacao, Arquivo) "
                           "VALUES (1, 2024, 1000, 'A', '') RETURNING Cod_Arquivo")
                      .toInt();
        // The literal 50 must stay equal to kTipos, or some requests would name a missing type or
        // some types go unused. 1 + i % 50 maps i = 49 to type 50 and i = 50 to type 1, which
        // gives 20 requests per type at 1,000 requests. All share one DataHora, so the yardstick's
        // order is settled by Cod_ReqLink.
        r.exec(serie.arg(kSolicitacoes) +
                   "INSERT INTO ReqLink_requerimentos (Cod_Arquivo, Cod_ligacao, Cod_requerimento, Tipo_ligacao, "
                   "Tipo_requerimento, DataHora, Observacao, Situacao, modelo, email, cod_solicitacao, upload) "
                   "SELECT ?, i, 1 + i % 50, 1, 0, '2024-03-10 09:15:00', 'PEDIDO ' || i, 'A', 'R', '', i, 'N' FROM n",
               {arquivo});
        tr.commit();
    }
    ~Ambiente() { fechaBancosBench(p); }
    db::Connection &req() { return *rq::estado().Conexao_Requerimento; }
};

// Stays null until main has built the environment, so the benchmark functions may run only after
// that.
Ambiente *gAmbiente = nullptr;

void PreencheAba(benchmark::State &state)
{
    for (auto _ : state) {
        const auto l = rq::web::SolicitacoesArquivo(gAmbiente->req(), gAmbiente->arquivo);
        benchmark::DoNotOptimize(l);
    }
}

// The yardstick: the rows with their customer and type in one read, and the
// pre-budget lines with their items once per type.
void LeiturasDiretas(benchmark::State &state)
{
    db::Connection &c = gAmbiente->req();
    for (auto _ : state) {
        // The left joins keep a request even when its customer or type is missing; achada is then
        // null for a missing customer.
        const db::Rows r = c.query(
            "SELECT R.*, U.cod_ligacao AS achada, U.dv_ligacao, U.Nome, T.Descricao, T.Tipo FROM "
            "ReqLink_requerimentos R LEFT JOIN " + rq::tabContas(c, "Usuario") +
                " U ON U.cod_ligacao = R.Cod_ligacao LEFT JOIN Tipo_requerimento T ON T.Cod_requerimento = "
                "R.Cod_requerimento WHERE R.Cod_Arquivo = ? AND R.Situacao = 'A' AND R.modelo = 'R' ORDER BY "
                "R.DataHora DESC NULLS LAST, R.Cod_ReqLink DESC",
            {gAmbiente->arquivo});
        benchmark::DoNotOptimize(r);
        // Adds one query per type to the read above, 51 per iteration, however many requests there
        // are.
        for (int t = 1; t <= kTipos; ++t) {
            const db::Rows l = c.query("SELECT p.qtde, s.tipo, s.vl_fixo, s.perc_agua, s.perc_esgo, s.converte_hora "
                                       "FROM Pre_Orcamento p LEFT JOIN Servico s ON s.cod_servico = "
                                       "p.cod_servico_e_outros WHERE p.cod_requerimento = ? AND p.cod_tipo_ligacao = 1",
                                       {t});
            benchmark::DoNotOptimize(l);
        }
    }
}

} // namespace

BENCHMARK(PreencheAba)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(2));
BENCHMARK(LeiturasDiretas)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(2));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Created after the application object and the library's set-up, and deleted below before
    // Shutdown, so the databases are open for the whole run.
    gAmbiente = new Ambiente;
    benchmark::RunSpecifiedBenchmarks();
    delete gAmbiente;
    benchmark::Shutdown();
    return 0;
}
