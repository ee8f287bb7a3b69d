// Loading a saved connection request with 20 budget lines and 12 slips
// (the rows the window shows, then the state rules), against the same
// queries run plainly, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres). Goal: within twice the yardstick.

#include "common/estado/estado.h"
#include "requests/connection/carga_pedido.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Saves one request through the application's own insertion code, then times reading it back in
// two ways: through the loading functions and through bare SQL on the same connection.
// AmbienteCarga prepares the databases and keeps the keys of the saved request; main publishes it
// through a global pointer just for the run, because benchmark functions receive nothing but their
// state. Both functions depend on that pointer and on the connections held in rq::estado(), so
// neither can run outside the life of the environment.
constexpr int kLinhasCP = 20, kParcelasCP = 12;

struct AmbienteCarga {
    QTemporaryDir dir;
    db::Params p;
    rq::ligacao::PedidoInserido salvo;

    AmbienteCarga()
    {
        using namespace rq::ligacao;
        p = parametrosBench(dir.path(), "benchcarga");
        abreBancosBench(p);
        db::Connection &c = *rq::estado().Conexao_Contas;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, "
               "ident_empresa) VALUES (1, '202311', '202312', '2', '0123')");
        registraTipoBench(*rq::estado().Conexao_Requerimento, 40, "LIGACAO DE AGUA");
        // Registers codes 10 to 29, named SERVICO 0 to SERVICO 19; the budget lines below use the
        // same codes and names.
        for (int i = 0; i < kLinhasCP; ++i)
            registraServicoBench(*rq::estado().Conexao_Requerimento, 10 + i, QString("SERVICO %1").arg(i));
        DadosPedido d;
        // Must be the type registered above with code 40.
        d.codRequerimento = 40;
        d.nomeRequerente = "MARIA";
        d.diametroHidr = d.hidrometro = QString("");
        d.dataRequerimento = QDate::currentDate().toString("ddMMyyyy");
        d.endNumRequerente = "12";
        d.endNumServico = "42";
        d.economias[0] = "1";
        d.tipoCobranca = TextoTipoCobranca(1);
        // Padded to three digits: 12 becomes 012.
        d.parcelas = QString::number(kParcelasCP).rightJustified(3, '0');
        // Equals the sum of the budget lines: 20 lines of quantity 1 at 100 each. Changing
        // kLinhasCP means changing this text too.
        d.valorAPagar = "2.000,00";
        d.valorEntrada = "100,00";
        for (int i = 0; i < kLinhasCP; ++i) {
            LinhaOrcamento l;
            l.tipo = "S";
            l.nome = QString("SERVICO %1").arg(i);
            l.qtde = db::Dinheiro::deInteiro(1);
            l.valor = db::Dinheiro::deInteiro(100);
            l.codigo = 10 + i;
            d.linhasOrcamento << MontaLinhaOrcamento(l);
        }
        LinhaTipoLigacao t;
        t.descricao = "AGUA";
        t.codigo = 2;
        d.linhasTipo << MontaLinhaTipoLigacao(t);
        ContextoPedido ctx;
        ctx.dataProc = "202401";
        ctx.operador = "BENCH";
        ctx.conta.emiteConta = "B";
        // Counted from today, so the due date lies ahead on whatever day the benchmark runs.
        ctx.conta.vencimento = QDate::currentDate().addDays(10).toString("ddMMyyyy");
        // Both benchmarks take the request's number, reference month and order number from this
        // result, so no key has to be guessed.
        salvo = InserePedido(*rq::estado().Conexao_Requerimento, d, ctx);
    }

    // The body runs before the members are destroyed, so the databases are closed before dir
    // removes its folder.
    ~AmbienteCarga() { fechaBancosBench(p); }
};

// A pointer and not a static object, since the environment has to be built after QApplication and
// torn down before it.
AmbienteCarga *gAmbienteCP = nullptr;

void CargaPedido(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const auto &s = gAmbienteCP->salvo;
    int linhas = 0;
    for (auto _ : state) {
        bool semRequerimento = false;
        // The year 2024, here and in BrutoCarga, must be the one the request was saved under, or
        // the look-up finds nothing.
        const auto p = rq::ligacao::LePedidoSalvo(c, s.numPedido, 2024, 0, false, semRequerimento);
        const auto e = rq::ligacao::RegrasEstadoPedido(c, s.numero, s.dataRef, s.situacao);
        // A request that did not load shows as -1 in the counter, so a quick time over nothing is
        // not taken for a good one.
        linhas = p ? int(p->orcamento.size()) : -1;
        benchmark::DoNotOptimize(e);
    }
    state.counters["linhas"] = linhas;
}

// The queries the loading runs, plainly.
void BrutoCarga(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const auto &s = gAmbienteCP->salvo;
    // The number and reference month together identify the request in nearly all the queries
    // below.
    const db::Binds chave{s.numero, s.dataRef};
    // The connection is the one for requests, so tables of the other database need its name in
    // front, which tableName adds.
    const QString contas = rq::estado().NomeBancodeDados_Contas;
    for (auto _ : state) {
        // Each pass runs 13 queries, counting the two loops as two and three. The yardstick holds
        // only while this list matches what the loading runs: a query added there has to be added
        // here.
        benchmark::DoNotOptimize(c.query("SELECT * FROM Pedido_Ligacao WHERE num_pedido = ? AND ano_pedido = ?",
                                         {s.numPedido, 2024}));
        benchmark::DoNotOptimize(
            c.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?", chave));
        // Two separate look-ups, for tipo_reg 2 and then 0, with the type appended as the third
        // bound value.
        for (int tipoReg : {2, 0})
            benchmark::DoNotOptimize(c.query("SELECT * FROM " + c.tableName(contas, "dadosadicionaisusuario11") +
                                                 " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                                                 "tipo_reg = ? LIMIT 1",
                                             chave + db::Binds{tipoReg}));
        for (const char *t : {"Pedido_ligacaoMacro", "Pedido_LigacaoDadosAdic06", "Pedido_LigacaoDadosAdic03"})
            benchmark::DoNotOptimize(c.query(QString("SELECT * FROM ") + t +
                                                 " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                             chave));
        benchmark::DoNotOptimize(c.query("SELECT * FROM " + c.tableName(contas, "DadosAdicionaisUsuario02") +
                                             " WHERE num_pedido = ? AND ano_pedido = ?",
                                         {s.numPedido, 2024}));
        benchmark::DoNotOptimize(c.query("SELECT * FROM Orcamento WHERE num_requerimento = ? AND "
                                         "data_ref_requerimento = ? AND origem = 1 ORDER BY cod_servico_e_outros",
                                         chave));
        benchmark::DoNotOptimize(c.query("SELECT t.descricao FROM Pedido_Ligacao_Tipo p INNER JOIN Tipo_Ligacao t "
                                         "ON t.cod_tipo_ligacao = p.cod_tipo_ligacao WHERE p.num_requerimento = ? "
                                         "AND p.data_ref_requerimento = ?",
                                         chave));
        benchmark::DoNotOptimize(c.query("SELECT indice, valor, situacao, tipo, dt_venc FROM Espelho_conta WHERE "
                                         "num_requerimento = ? AND data_ref_requerimento = ? ORDER BY indice",
                                         chave));
        benchmark::DoNotOptimize(c.scalar("SELECT COUNT(*) FROM OS WHERE num_requerimento = ? AND "
                                          "data_ref_requerimento = ? AND situacao IN ('0', '1')",
                                          chave));
        // Asks only whether a matching row exists, so it stops at the first one.
        benchmark::DoNotOptimize(c.scalar("SELECT 1 FROM " + c.tableName(contas, "contaarraste_guias") +
                                              " WHERE tipo = 1 AND data_ref = ? AND origem = 1 AND num_guia = ? "
                                              "AND situacao = '0' LIMIT 1",
                                          {s.dataRef, s.numero}));
    }
}

} // namespace

// Benchmarks run in the order registered, which puts the yardstick above the loading in the
// report.
BENCHMARK(BrutoCarga)->Unit(benchmark::kMillisecond);
BENCHMARK(CargaPedido)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the library's own flags out of argv; what remains is reported as unknown and ends the
    // program before any database is made.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The inner block destroys the environment, and so closes the databases, while the
        // application object still exists.
        AmbienteCarga a;
        gAmbienteCP = &a;
        benchmark::RunSpecifiedBenchmarks();
        gAmbienteCP = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
