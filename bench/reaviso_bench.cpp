// The debt notices of a collector send for 1,000 work orders whose customers
// have three open bills each (a notice, three guides, the fee and the lines
// per customer), against the raw set-based reads and inserts of the same
// rows in one transaction, on the backend named by RQ_BENCH_BACKEND.

#include "common/estado/estado.h"
#include "orders/collector/reaviso_debitos.h"
#include "orders/collector/registros_coletor.h"
#include "parametros.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Compares the application's notice generation with set-based inserts for the same seeded
// customers. AmbienteReaviso fills the accounts and the request databases once for the whole run,
// with customer, request and order i sharing one number. Both cases then write through the
// accounts connection in a transaction they leave uncommitted, so every round starts from the same
// rows and the order of the cases does not matter. The literals in SqlDireto repeat what
// envioReaviso and the seeding set, and have to change with them.
const int kOrdensReaviso = tamanhoBench(1000);

struct AmbienteReaviso {
    QTemporaryDir dir;
    db::Params p;

    AmbienteReaviso()
    {
        p = parametrosBench(dir.path(), "benchreaviso");
        abreBancosBench(p);
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // Recursive query that yields i = 1 up to %1, so a single INSERT ... SELECT fills a table
        // without a round trip per row.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        const QString n = QString::number(kOrdensReaviso);
        {
            // The block ends the transaction on k before the one on r begins.
            db::Transaction t(k);
            // One route serves all: the customers below carry the same 01, 2, 3, 4.
            k.exec("INSERT INTO rota_leitura (quadrante_zona, sub_quadrante_rota, setor, quadra, vencimento) "
                   "VALUES ('01', 2, 3, 4, '100')");
            k.exec("INSERT INTO Vencimento (data_venc, data_prorrog) VALUES (?, ?)",
                   {QDate(2024, 5, 10).startOfDay(), QDate(2024, 5, 15).startOfDay()});
            k.exec(serie.arg(n) +
                   "INSERT INTO Usuario (Cod_ligacao, dv_ligacao, sai_ordem_corte, situacao, quadrante_zona, "
                   "sub_quadrante_rota, setor, quadra, sub_quadra, lote, nome) SELECT i, 7, 'S', 'A', '01', 2, 3, 4, "
                   "'A', 9, 'CLIENTE' FROM n");
            // Bills of January to March 2024 at 10.5 each, so every customer owes 31.5. For m = 3
            // the month is 202403, due on 10 March and extended to 15 March. The month text has
            // room for one digit, so m must stay below 10.
            for (int m = 1; m <= 3; ++m) {
                const QString mes = QString("20240%1").arg(m);
                const QDate venc(2024, m, 10);
                k.exec(serie.arg(n) +
                           "INSERT INTO Espelho_conta (Cod_ligacao, data_ref, dv_guia, valor_conta, Dt_venc, dt_prorrog, "
                           "situacao, num_guia) SELECT i, ?, 1, 10.5, ?, ?, '0', ? FROM n",
                       {mes, venc.startOfDay(), venc.addDays(5).startOfDay(), m});
                // SqlDireto reads only bills whose customer has a billing row in state 1 or I;
                // these rows let all three bills through.
                k.exec(serie.arg(n) + "INSERT INTO Faturamento (cod_ligacao, data_ref, cod_servico, situacao) "
                                      "SELECT i, ?, 1, '1' FROM n",
                       {mes});
            }
            t.commit();
        }
        db::Transaction t(r);
        // Request i belongs to customer i, and order i below points to it by number and month
        // 202403, the pair SqlDireto joins on.
        r.exec(serie.arg(n) + "INSERT INTO Requerimento (Num_requerimento, Data_ref_requerimento, Tipo_requerimento, "
                              "Situacao, Cod_ligacao) SELECT i, '202403', 10, 3, i FROM n");
        r.exec(serie.arg(n) + "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao) "
                              "SELECT i, 2024, 3, i, '202403', '0' FROM n");
        t.commit();
        analisaBench(k);
        analisaBench(r);
    }
    ~AmbienteReaviso() { fechaBancosBench(p); }
};

// Options for every round: service 40, fee 2.00, May 2024 in both month fields, and an issue date
// later than the last extended due date, 15 March. SqlDireto writes the same 40, 2 and 202405 as
// literals.
rq::EnvioColetor envioReaviso()
{
    rq::EnvioColetor e;
    rq::OpcoesReaviso &o = e.Reaviso;
    o.ReavisoDebitos = true;
    o.vCodServicoReaviso = 40;
    o.vValorTaxaReaviso = db::Dinheiro::deTexto("2.00");
    o.vMesReferencia = "05/2024";
    o.MesReferencia = "05/2024";
    o.vDataBaseEmissao = QDate(2024, 5, 20);
    return e;
}

void NotasDoEnvio(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    QVector<rq::coletor::LinhaTrabalho> ordens;
    // Year 2024 and digit 3 are those the seeding gave the orders. The list is built before the
    // loop and so is not timed.
    for (int i = 1; i <= kOrdensReaviso; ++i)
        ordens.push_back({QString::number(i), i, "2024", "3"});
    for (auto _ : state) {
        db::Transaction t(c); // undone: every round writes the same notices
        // Rebuilt in each round, inside the timing, so that ctx.linhas starts empty and the
        // counter holds one round's lines, not a running sum.
        rq::EnvioColetor envio = envioReaviso();
        rq::coletor::ContextoArquivo ctx{c, envio, ordens, nullptr, {}, {}, {}};
        rq::coletor::Gera_ReavisoDebitos(ctx);
        state.counters["linhas"] = double(ctx.linhas.size());
    }
}

// The yardstick: the customers and bills read set-based, the notices,
// guides and fees inserted set-based.
void SqlDireto(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    // Tables of both databases are reached through the one accounts connection, hence the names
    // qualified by tableName.
    auto tc = [&](const QString &t) { return c.tableName("CONTAS", t); };
    auto tr = [&](const QString &t) { return c.tableName("REQUERIM", t); };
    const QDateTime agora = QDateTime::currentDateTime();
    for (auto _ : state) {
        db::Transaction t(c);
        // One row per order and so per customer, 1,000 at full size; the bills read next add
        // 3,000, which makes n 4,000.
        qint64 n = c.query("SELECT u.* FROM " + tc("Usuario") + " u JOIN " + tr("Requerimento") +
                           " r ON r.cod_ligacao = u.cod_ligacao JOIN " + tr("OS") +
                           " o ON o.num_requerimento = r.num_requerimento AND o.data_ref_requerimento = "
                           "r.data_ref_requerimento WHERE o.ano_os = 2024")
                       .size();
        n += c.query("SELECT e.cod_ligacao, e.data_ref, e.num_guia, e.dt_venc, e.valor_conta FROM " + tc("Espelho_conta") +
                     " e WHERE e.situacao = '0' AND e.dt_prorrog <= ? AND e.valor_conta > 0 AND EXISTS (SELECT 1 FROM " +
                     tc("Faturamento") + " f WHERE f.cod_ligacao = e.cod_ligacao AND f.situacao IN ('1', 'I')) "
                     "ORDER BY e.cod_ligacao, e.data_ref",
                     {QDate(2024, 5, 20)})
                 .size();
        // 31.5 is the sum of three bills of 10.5. Usuario is taken whole, without a filter,
        // because every seeded customer has an order and open bills.
        c.exec("INSERT INTO " + tc("ContaArraste") +
                   " (Cod_Ligacao, data_proc, tipo, Indice, dv_contaarraste, dt_venc, dt_validade, Dt_BaseEmissao, "
                   "dt_emissao, vr_contaarraste, vr_inicial_guia, Cod_banco, Cod_agencia, lote, sequencia, modificacao, "
                   "periodo, situacao, TipoUsuario_Notif, Obs_Notif) SELECT cod_ligacao, '202405', 0, 1, 1, ?, ?, ?, ?, "
                   "31.5, 31.5, 0, 0, 0, 0, ' ', 'R0000000000052024', '0', 0, '' FROM " + tc("Usuario"),
               {QDate(2024, 5, 15), QDate(2024, 5, 15), QDate(2024, 5, 20), agora});
        // Copies every bill, three per customer, under the key its notice was given above: 202405,
        // type 0, index 1.
        c.exec("INSERT INTO " + tc("ContaArraste_Guias") +
               " (Cod_ligacao, Data_Proc, Tipo, Indice, Data_Ref, Origem, IndiceReq, Num_Guia, tipo_reg, Cod_servico, "
               "valor, situacao) SELECT cod_ligacao, '202405', 0, 1, data_ref, 0, 0, num_guia, 0, 0, valor_conta, '0' "
               "FROM " + tc("Espelho_conta"));
        // The fee is booked in the month after the reference, 202406. When the round ends, t goes
        // without a commit, and undoing the rows is timed in both cases.
        c.exec("INSERT INTO " + tc("leitura_e_outros") +
                   " (cod_ligacao, data_ref, cod_servico, Quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, "
                   "lote, sub_lote, sequencia, data_leitura, horario, leitura, ocorrencia, valor, complemento, situacao) "
                   "SELECT cod_ligacao, '202406', 40, quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, "
                   "lote, sub_lote, sequencia, ?, ' ', 0, 0, 2, ' ', 'C' FROM " + tc("Usuario"),
               {QDate(1900, 1, 1).startOfDay()});
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond);
BENCHMARK(NotasDoEnvio)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // QApplication loads its platform plugin on construction, so this has to come first; offscreen
    // lets it start without a display. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Declared after app, so the databases are closed before the application object is destroyed.
    AmbienteReaviso a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
