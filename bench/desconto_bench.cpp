// Service discounts of 2,000 connections (3 rules each) written into their
// bills inside one billing transaction, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres), against the same statements issued
// directly. Desconto/Razao reports the ratio, which must stay within 3.
// Each round is rolled back, so every round does the same work.

#include "common/controletelas.h"
#include "suite/finance/descontos.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Connections are numbered 1 to this count, and both sides loop over the same range.
const int kLigacoes = tamanhoBench(2000);
// The billing month shared by the set-up, the raw statements and the call under test.
const QString kRef = "202403";

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchdesconto");
        abreBancosBench(p);
        rq::estado().Sistema_Contas = "CONTAS";
        // The 90 stored here is also the service code of the balance rows below and of the
        // discount line that brutoLigacao inserts; the three must agree.
        rq::LeGrava_ControleTelas(true, "CONTAS", "CONTROLE", 259, "90");
        db::Connection &c = *rq::estado().Conexao_Contas;
        db::Transaction t(c);
        for (int lig = 1; lig <= kLigacoes; ++lig) {
            c.exec("INSERT INTO USUARIO (cod_ligacao, quadrante_zona, setor) VALUES (?, 'Z', 1)", {lig});
            // Services 1, 3 and 4 are billed while the rules further down cover 1, 2 and 3, so
            // service 2 has a rule without a bill line and service 4 a bill line without a rule.
            for (int s : {1, 3, 4})
                c.exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, vr_servico, vr_auxiliar, "
                       "Num_guia) VALUES (?, ?, ?, 50, 20, 'G')",
                       {lig, kRef, s});
            c.exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, valor_conta) VALUES (?, ?, 190)", {lig, kRef});
            // The discount takes the connection's number as its own code, which lets the raw
            // statements use lig for both. Its limit of 1000 is far above what a round deducts, so
            // it stays open.
            c.exec("INSERT INTO DescontoServico (cod_desconto, cod_ligacao, valor_desconto, valor_descontado, "
                   "Situacao, data_desconto) VALUES (?, ?, 1000, 0, 0, ?)",
                   {lig, lig, QDateTime(QDate(2024, 1, 1), QTime())});
            // Tipo 0 marks a rule here; the raw statements log each deduction in the same table
            // with Tipo 1. Only service 3 gets TipoDesconto 1.
            for (int s : {1, 2, 3})
                c.exec("INSERT INTO DescontoServico_conta (cod_desconto, Cod_Servico, porcento_desconto, "
                       "TipoDesconto, Tipo, valor_descontado) VALUES (?, ?, 10, ?, 0, 0)",
                       {lig, s, s == 3 ? 1 : 0});
            c.exec("INSERT INTO leitura_e_outros (cod_ligacao, cod_servico, data_ref, valor) VALUES (?, 90, ?, -1000)",
                   {lig, kRef});
        }
        t.commit();
        analisaBench(c);
    }
    // Closing happens before dir, a member, is destroyed along with the database directory.
    ~Ambiente() { fechaBancosBench(p); }
};

// The statements one connection's discount issues, directly.
void brutoLigacao(db::Connection &c, int lig)
{
    // The lock clause comes from the dialect because SQLite has no FOR UPDATE.
    const QString fu = c.dialect().forUpdate();
    // Results of the reads are dropped throughout this function: the values written are constants
    // worked out for the set-up's rows, and the reads are there for their cost.
    c.query("SELECT cod_desconto, valor_desconto, valor_descontado FROM DescontoServico WHERE cod_ligacao = ? "
            "AND Situacao = 0 ORDER BY cod_desconto LIMIT 1" + fu,
            {lig});
    c.query("SELECT Cod_Servico, porcento_desconto, TipoDesconto FROM DescontoServico_conta WHERE Tipo = 0 AND "
            "cod_desconto = ? ORDER BY cod_descontoConta",
            {lig});
    // Three passes, as many as there are rules. Service 2 has no bill line, so the list repeats 1
    // and each read finds a row.
    for (int s : {1, 1, 3}) {
        c.query("SELECT vr_servico, vr_auxiliar FROM FATURAMENTO WHERE cod_ligacao = ? AND data_ref = ? AND "
                "cod_servico = ? ORDER BY tipo_conta, indice_conta LIMIT 1",
                {lig, kRef, s});
        c.exec("INSERT INTO DescontoServico_conta (cod_desconto, Cod_Servico, porcento_desconto, TipoDesconto, Tipo, "
               "valor_descontado, data_ref) VALUES (?, ?, ?, 0, 1, ?, ?)",
               {lig, s, "10", "5", kRef});
        // The discount closes only when the running total meets the limit exactly. Here the total
        // goes 5, 10, 15 against 1000, so Situacao keeps its 0.
        c.exec("UPDATE DescontoServico SET valor_descontado = valor_descontado + ?, Situacao = CASE WHEN "
               "valor_descontado + ? = valor_desconto THEN 1 ELSE Situacao END WHERE cod_desconto = ?",
               {"5", "5", lig});
    }
    // Looks for an existing line of service 90. The set-up bills none, so the INSERT below does
    // not meet an earlier one.
    c.scalar("SELECT 1 FROM FATURAMENTO WHERE cod_ligacao = ? AND data_ref = ? AND cod_servico = ? LIMIT 1",
             {lig, kRef, 90});
    c.query("SELECT dt_venc, dt_prorrog, dt_faturamento, Num_guia FROM FATURAMENTO WHERE cod_ligacao = ? AND "
            "data_ref = ? ORDER BY cod_servico, tipo_conta, indice_conta LIMIT 1",
            {lig, kRef});
    c.query("SELECT quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, sequencia FROM "
            "USUARIO WHERE cod_ligacao = ?",
            {lig});
    // The discount enters the bill as a line of its own with a negative value, -21.
    c.exec("INSERT INTO FATURAMENTO (cod_ligacao, data_ref, cod_servico, quadrante_zona, setor, Vol_faturado, "
           "Vol_real, ocorrencia, leitura, vr_servico, vr_auxiliar, Num_guia, complemento, DivAtiva_inscrito, "
           "situacao) VALUES (?, ?, 90, 'Z', 1, 0, 0, 0, 0, '-21', 0, 'G', '', 'N', '0')",
           {lig, kRef});
    c.query("SELECT tipo_conta, indice_conta FROM ESPELHO_CONTA WHERE cod_ligacao = ? AND data_ref = ? "
            "ORDER BY tipo_conta, indice_conta LIMIT 1",
            {lig, kRef});
    // The bill's total follows the new line: 190 - 21 = 169.
    c.exec("UPDATE ESPELHO_CONTA SET valor_conta = valor_conta - ? WHERE cod_ligacao = ? AND data_ref = ? AND "
           "tipo_conta = 0 AND indice_conta = 0",
           {"21", lig, kRef});
    c.query("SELECT data_ref, valor FROM leitura_e_outros WHERE cod_ligacao = ? AND cod_servico = ? ORDER BY "
            "data_ref LIMIT 1",
            {lig, 90});
    // The balance is used up by the same 21, from -1000 to -979, and moves on to the next month,
    // 202404.
    c.exec("UPDATE leitura_e_outros SET valor = ?, data_ref = ? WHERE cod_ligacao = ? AND cod_servico = ? AND "
           "data_ref = ?",
           {"-979", "202404", lig, 90, kRef});
}

void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction faturamento(c);
    for (int lig = 1; lig <= kLigacoes; ++lig)
        brutoLigacao(c, lig);
}

// Calls the library once for each connection inside one transaction, which is likewise never
// committed. DoNotOptimize keeps the compiler from discarding the unused result.
void desconto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction faturamento(c);
    for (int lig = 1; lig <= kLigacoes; ++lig)
        benchmark::DoNotOptimize(suite::Aplica_DescontoServico(c, lig, kRef, -1, "FrmFaturamento"));
}

void Bruto(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        bruto();
}

void Desconto(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        desconto();
}

void Razao(benchmark::State &state) { razaoAlternada(state, bruto, desconto, 3.0); }

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Desconto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Desconto/Razao")->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the program before any database is opened or filled.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Must be built before the benchmarks run and live until they end, since they reach its
    // connection through the shared state.
    Ambiente a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
