// 10,000 bank-756 numbers turned back into their slips against 100,000
// bills, 100,000 queue rows and 100,000 history rows, on the backend named
// by RQ_BENCH_BACKEND (sqlite|postgres), against the same bound selects
// issued directly (the bank row, the sequence's document, the sources in
// order, the conversion table, the check digit). Identificacao/Razao
// reports the ratio, which must stay within 2.

#include "finance/bank/identificacao.h"
#include "platform/db/lote.h"

#include "parametros.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace rq;

namespace {

// The pairs below wrap their row number with % kLinhas, so each drawn row exists at any pair of
// sizes. A number keeps its sequence in its first seven characters, so kNumeros must stay below
// 10,000,000.
const int kLinhas = tamanhoBench(100000);
const int kNumeros = tamanhoBench(10000);

// Document number of row i of a source (1 bills, 2 queue, 3 history).
QString documento(int fonte, int i)
{
    // Row 106 of the queue gives "2000000106". The leading digit keeps the three sources'
    // documents apart, so a document can match in one source only.
    return QString("%1%2").arg(fonte).arg(i, 9, 10, QChar('0'));
}

// The destructor's body closes the databases before the members go, so the temporary directory is
// removed only after they are closed.
struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    QStringList numeros;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "identificacao");
        abreBancosBench(p);
        db::Connection &c = *estado().Conexao_Contas;
        db::Transaction t(c);
        c.exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Carteira, Tipo_carteira, Local_pagto)"
               " VALUES (756, 3069, '225', '1', 101, 'PAGAVEL EM QUALQUER BANCO')");
        QVector<db::Binds> contas, fila, hist, pares;
        for (int i = 1; i <= kLinhas; ++i) {
            contas.push_back({i, "202402", documento(1, i), i % 10});
            fila.push_back({5, 1, i, "202403", documento(2, i)});
            hist.push_back({5, 2, i, "202403", documento(3, i), QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 10.5});
        }
        // Most numbers are bills; some only the queue or its history knows.
        for (int s = 1; s <= kNumeros; ++s) {
            // Of every ten numbers eight are bills, one is in the queue and one in the history.
            // Number 15 goes to the queue: 15 * 7 % 100000 + 1 = 106, hence the document
            // "2000000106". The + 1 is needed because rows are numbered from 1.
            const int fonte = s % 10 == 0 ? 3 : s % 10 == 5 ? 2 : 1;
            pares.push_back({s, documento(fonte, (s * 7) % kLinhas + 1)});
            // Sequence 15 becomes "0000015-5". The yardstick cuts the first seven characters back
            // out and looks them up as Sequencial, so the zero padding has to stay seven wide.
            numeros << QString("%1-%2").arg(s, 7, 10, QChar('0')).arg(s % 10);
        }
        db::insertRows(c, "Espelho_conta", "cod_ligacao, data_ref, GuiaCodBarras, dv_guia", {}, contas);
        db::insertRows(c, "GuiasComRegistro", "Tipo, Indice, Num_guia, Data_ref, GuiaCodBarras", {}, fila);
        db::insertRows(c, "GuiasComRegistro_Hist",
                       "Tipo, Indice, Num_guia, Data_ref, GuiaCodBarras, Data_registro, ValorGuia", {}, hist);
        db::insertRows(c, "GuiasComRegistroDePara", "Sequencial, GuiaCodBarras", {}, pares);
        t.commit();
        analisaBench(c);
        analisaBench(*estado().Conexao_Requerimento);
    }
    ~Ambiente() { fechaBancosBench(p); }
};

// Benchmark functions receive only their State, so the loaded data reaches them through this
// pointer. It is null until main sets it, just before the benchmarks run.
Ambiente *gAmbiente = nullptr;

// The yardstick: per number, the statements the look-up issues, with the
// values at hand.
int bruto(db::Connection &c, const QStringList &numeros)
{
    const QString requer = c.tableName(estado().NomeBancodeDados_Requerimento, "Espelho_conta");
    int achados = 0;
    for (const QString &n : numeros) {
        // Read again for each number, not once per run. The front() calls that follow need at
        // least one row, which the set-up's single Cedente insert provides.
        const db::Rows ced = c.query("SELECT Cod_Banco, Cod_Agencia, Nome_cedente, Codigo_cedente, Local_pagto, Especie, Aceite,"
                                     " Carteira, Tipo_carteira, Instrucoes_pagto, DvBanco, DvAgencia, conta, dv_conta, especie_doc,"
                                     " CobrMulta, CobrJuros FROM Cedente ORDER BY Cod_Banco, Cod_Agencia LIMIT 1");
        c.query("SELECT Cod_banco, Cod_agencia, Registro, Indice, Valor FROM CedenteRegistros WHERE Cod_banco = ? AND"
                " Cod_agencia = ? ORDER BY Registro, Indice",
                {ced.front().integer("Cod_Banco"), ced.front().integer("Cod_Agencia")});
        c.scalar("SELECT nome_banco FROM Banco WHERE Cod_banco = ? ORDER BY Cod_agencia LIMIT 1", {ced.front().integer("Cod_Banco")});
        const QString doc = c.scalar("SELECT GuiaCodBarras FROM GuiasComRegistroDePara WHERE Sequencial = ?", {n.left(7).toLongLong()})
                                .toString();
        // The column f ranks the six sources and leads the ORDER BY, so LIMIT 1 returns the match
        // from the first source that has one. Each branch has one placeholder for the same
        // document, hence six equal binds; a branch added or removed must change that count.
        const db::Rows r = c.query(
            "SELECT t, i, n, r FROM (SELECT 1 AS f, 0 AS t, 0 AS i, Cod_ligacao AS n, Data_ref AS r FROM Espelho_conta WHERE"
            " GuiaCodBarras = ? UNION ALL SELECT 2, TipoCTA, Indice, Cod_ligacao, Data_proc FROM DA_Espelho_conta WHERE"
            " GuiaCodBarras = ? UNION ALL SELECT 3, Tipo, Indice, Cod_ligacao, Data_proc FROM ContaArraste WHERE GuiaCodBarras = ?"
            " UNION ALL SELECT 4, Tipo, Indice, Num_requerimento, Data_ref_requerimento FROM " + requer +
                " WHERE GuiaCodBarras = ? UNION ALL SELECT 5, Tipo, Indice, Num_guia, Data_ref FROM GuiasComRegistro WHERE"
                " GuiaCodBarras = ? UNION ALL SELECT 6, Tipo, Indice, Num_guia, Data_ref FROM GuiasComRegistro_hist WHERE"
                " GuiaCodBarras = ?) x ORDER BY f, t NULLS FIRST, i NULLS FIRST, n NULLS FIRST, r NULLS FIRST LIMIT 1",
            db::Binds(6, doc));
        // Taken without an empty check: each pair's document was drawn from a loaded row, so the
        // union finds one.
        const db::Row &l = r.front();
        const QString ref = l.textAt(3);
        // Type, index in two digits, number in five, then month and year. Queue row 106 of 202403
        // gives "5" "01" "00106" "03" "2024", that is "50100106032024". The widths only pad: row
        // 100000 keeps its six digits.
        const QString guia = QString::number(l.integerAt(0)) + QString("%1").arg(l.integerAt(1), 2, 10, QChar('0')) +
                             QString("%1").arg(l.integerAt(2), 5, 10, QChar('0')) + ref.right(2) + ref.left(4);
        c.query("SELECT Tipo, Indice, Num_guia, data_ref FROM NumGuia_Conversao WHERE Num_GuiaAntigo = ?"
                " ORDER BY data_ref, Num_guia, Tipo, Indice LIMIT 1",
                {guia});
        // Type 0 comes from the bills here, since the queue and history rows were loaded with type
        // 5. Those take their digit from the other database's table, by number, month, type and
        // index.
        if (l.integerAt(0) == 0)
            c.scalar("SELECT dv_guia AS vDv FROM Espelho_conta WHERE Cod_ligacao = ? AND Data_ref = ? LIMIT 1",
                     {l.integerAt(2), ref});
        else
            c.scalar("SELECT dv_guia AS vDv FROM " + requer +
                         " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo = ? AND indice = ? LIMIT 1",
                     {l.integerAt(2), ref, l.integerAt(0), l.integerAt(1)});
        ++achados;
    }
    return achados;
}

// A number counts as found when the slip's Num_guia is above zero. The loaded rows are numbered
// from 1, so a true match is never missed by this test.
int identifica(db::Connection &c, const QStringList &numeros)
{
    int achados = 0;
    for (const QString &n : numeros)
        achados += cobranca::Busca_GuiaNossoNumero(n, &c).Num_guia > 0;
    return achados;
}

void Bruto(benchmark::State &state)
{
    ContagemBench contagem(state);
    for (auto _ : state)
        bruto(*estado().Conexao_Contas, gAmbiente->numeros);
}

void Identificacao(benchmark::State &state)
{
    ContagemBench contagem(state);
    int n = 0;
    // Overwritten on each pass, so the counter shows the numbers found in the last pass, not a
    // sum. It equals kNumeros when all of them are identified.
    for (auto _ : state)
        n = identifica(*estado().Conexao_Contas, gAmbiente->numeros);
    state.counters["achados"] = n;
}

void Razao(benchmark::State &state)
{
    db::Connection &c = *estado().Conexao_Contas;
    // The yardstick goes first and the look-up second, both over the same connection and the same
    // numbers, with 2.0 as the limit.
    razaoAlternada(state, [&] { bruto(c, gAmbiente->numeros); }, [&] { identifica(c, gAmbiente->numeros); }, 2.0);
}

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Identificacao)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Identificacao/Razao")->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built after the arguments are checked, so a mistyped option ends the program before the rows
    // are loaded.
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
