// The balances of 1,000 active debts (20 lines and 40 instalments each)
// before a REFIS renegotiation, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres), against the same bound sums issued directly, line by
// line. Balancos/Razao reports the ratio, which must stay within 3.

#include "suite/refis/dividas.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {

const int kDividas = tamanhoBench(1000);

// Built once in main and used by all the benchmarks, which reach its connection through
// rq::estado(). The yardstick only reads, so its repeated runs meet the same data.
struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchrefis");
        abreBancosBench(p);
        rq::estado().Sistema_Contas = "CONTAS";
        db::Connection &c = *rq::estado().Conexao_Contas;
        db::Transaction t(c);
        // The codes 91, 92, 93 and 95 come back as literals in the loop below and in
        // brutoDivida(). The three places must agree, or the yardstick sorts the lines differently
        // from this configuration.
        c.exec("INSERT INTO DA_ControleRefis (ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, ServicoMultaRefis, "
               "Data_implant, Descricao, Decreto, RenegociarRefis, ValorMinimoParc, QntdMaxParc, UtilizaMulta, UtilizaFaixaLimite, "
               "TipoDesconto, AlteraDescontoRefis, DesconsideraVrMinParc, TipoParcelas) "
               "VALUES (91, 92, 93, 95, ?, 'Refis Tipo 1', '', 'N', 0, 0, 'N', 'N', '', 'N', 0, '')",
               {QDateTime(QDate(2024, 1, 1), QTime(0, 0))});
        for (int d = 1; d <= kDividas; ++d) {
            // The debt number doubles as the connection code, which lets balancos() pass d for
            // both.
            c.exec("INSERT INTO DA_DividaAtiva (Num_DivAtiva, cod_ligacao, situacao) VALUES (?, ?, '050')", {d, d});
            for (int i = 0; i < 20; ++i) {
                // Principal, additions, REFIS discounts and fines, and a kind apart.
                const int tipo = i < 8 ? 1 : i < 14 ? 2 : i < 18 ? 2 : 7;
                const int servico = i < 14 ? 1 + i % 6 : i < 17 ? 91 + i % 3 : i < 18 ? 95 : 7;
                c.exec("INSERT INTO DA_Faturamento (Num_DivAtiva, Cod_ligacao, Cod_ServicoDA, Tipo, valor, situacao, "
                       "data_ref, Origem, IndiceReq) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)",
                       {d, d, servico, tipo, servico >= 91 && servico <= 93 ? "-12.5" : "37.25", i % 5 ? "1" : "I",
                        QString("2023%1").arg(1 + i % 12, 2, 10, QChar('0')), i});
                // One instalment is 'B', which the sums count as paid, and the other '0', which
                // they leave out. Each line therefore has 6.2 paid out of 12.4.
                for (int k = 0; k < 2; ++k)
                    c.exec("INSERT INTO DA_Parcela (Num_DivAtiva, Cod_ServicoDA, Tipo, valor, Situacao, data_ref, "
                           "Origem, IndiceReq) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
                           {d, servico, tipo, "6.2", k ? "0" : "B", QString("2023%1").arg(1 + i % 12, 2, 10, QChar('0')),
                            i});
            }
        }
        t.commit();
        analisaBench(c);
    }
    ~Ambiente() { fechaBancosBench(p); }
};

// Adds up the first column of every row, so it serves both a SUM, which returns one row, and
// queries that return one value per line. With no rows the result is a default Dinheiro.
db::Dinheiro soma(db::Connection &c, const QString &sql, const db::Binds &b)
{
    db::Dinheiro s;
    for (const db::Row &r : c.query(sql, b))
        s += db::Dinheiro::deVariant(r.at(0));
    return s;
}

// The sums a debt's balances need, each line's paid instalments apart.
void brutoDivida(db::Connection &c, int d)
{
    // Read once per debt for its cost alone: the result is dropped and the codes are written out
    // below.
    c.query("SELECT ServDescontoMulta, ServDescontoJuros, ServDescontoCorrecao, ServicoMultaRefis FROM "
            "DA_ControleRefis");
    const QString pagas = "SELECT SUM(valor) FROM DA_Parcela WHERE Num_DivAtiva = ? AND cod_servicoDA = ? AND "
                          "data_ref = ? AND (situacao = 'B' OR situacao = 'X') AND Origem = ? AND IndiceReq = ?";
    // Ends in "AND " because each condition of the loop below is appended to it.
    const QString linhas = "SELECT Cod_ServicoDA, data_ref, Origem, IndiceReq, valor FROM DA_Faturamento WHERE "
                           "Num_DivAtiva = ? AND ";
    // The three conditions pick 2, 8 and 6 of a debt's 20 lines, so 16 sums of paid instalments
    // are issued per debt. The four lines with REFIS codes are left to the statements further
    // down.
    for (const char *cond : {"situacao IN ('1', 'I') AND Tipo = 7",
                             "situacao IN ('1', 'I', 'J') AND Tipo = 1",
                             "situacao IN ('1', 'I', 'J') AND Tipo = 2 AND cod_servicoDA NOT IN (?, ?, ?, ?)"}) {
        db::Binds b{d};
        // Only the last condition has placeholders. Its four codes must follow d, as they do in
        // the statement text.
        if (QString(cond).contains('?'))
            b << 91 << 92 << 93 << 95;
        // Columns 0 to 3 are service, reference, origin and index, in the order pagas binds them
        // after the debt number.
        for (const db::Row &l : c.query(linhas + cond, b))
            soma(c, pagas, {d, l.at(0), l.at(1), l.at(2), l.at(3)});
    }
    // Type 1 lines only: 8 × 37.25 = 298 per debt.
    soma(c, "SELECT SUM(valor) FROM DA_Faturamento WHERE Num_DivAtiva = ? AND situacao <> 'E' AND Tipo = 1 AND "
            "cod_servicoDA NOT IN (?, ?, ?, ?)",
         {d, 91, 92, 93, 95});
    c.query("SELECT 1 FROM DA_Parcela WHERE Num_DivAtiva = ? AND (situacao = 'X' OR situacao = 'B') LIMIT 1", {d});
    // Fetches the three discount lines singly and adds them here, -37.5 in all; the next statement
    // finds 3 × 6.2 = 18.6 paid on them.
    soma(c, "SELECT valor FROM DA_Faturamento WHERE Num_DivAtiva = ? AND Tipo = 2 AND cod_servicoDA IN (?, ?, ?) "
            "AND situacao <> 'E'",
         {d, 91, 92, 93});
    soma(c, "SELECT valor FROM DA_Parcela WHERE Num_DivAtiva = ? AND Tipo = 2 AND cod_servicoDA IN (?, ?, ?) AND "
            "(situacao = 'B' OR situacao = 'X')",
         {d, 91, 92, 93});
    // The fine has one line per debt, 37.25, with 6.2 paid on it according to the last statement.
    soma(c, "SELECT valor FROM DA_Faturamento WHERE Num_DivAtiva = ? AND cod_servicoDA IN (?) AND situacao <> 'E'",
         {d, 95});
    soma(c, "SELECT valor FROM DA_Parcela WHERE Num_DivAtiva = ? AND cod_servicoDA IN (?) AND (situacao = 'B' OR "
            "situacao = 'X')",
         {d, 95});
}

void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    for (int d = 1; d <= kDividas; ++d)
        brutoDivida(c, d);
}

void balancos()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    suite::ValoresDividaRefis v;
    for (int d = 1; d <= kDividas; ++d) {
        suite::Calcula_ValoresDividaRefis(c, QString::number(d), true, "", d, "", v);
        // Makes the result count as used, so the compiler cannot discard work whose outcome nobody
        // reads.
        benchmark::DoNotOptimize(v);
    }
}

void Bruto(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        bruto();
}

void Balancos(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        balancos();
}

// Takes the yardstick first, then the measured code, then the limit for their ratio.
void Razao(benchmark::State &state) { razaoAlternada(state, bruto, balancos, 3.0); }

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Balancos)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Balancos/Razao")->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Created after the argument check, so a mistyped option ends the program before any database
    // is made. As a local of main it closes the databases on return, after the last benchmark.
    Ambiente a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
