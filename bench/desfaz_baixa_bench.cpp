// On the backend named by RQ_BENCH_BACKEND (sqlite|postgres): undoing the
// write-off of a slip of 20 lines of a closed month (the month's copies and
// the current pair, ten of its lines missing in the current database), as
// the support tool does it, against the same statements issued directly in
// one transaction. The state is put back, untimed, before each run.
// Undo/Razao reports the ratio, which must stay within 2.

#include "common/controletelas.h"
#include "common/regras.h"
#include "platform/db/alcance.h"
#include "support/writeoff/desfaz_baixa.h"
#include "parametros.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rq::suporte;

namespace {

// Half of these lines, services 1 to 10, are also seeded in the current database. The undo has to
// bring back 11 to 20 from the month's copy.
constexpr int kLinhas = 20;
// This date is part of the key by which direto finds the batch row in capa_lote, so the seed,
// repoe and direto have to share it.
const QDateTime kPagto(QDate(2025, 1, 20), QTime(0, 0));

// Owns the databases of the run: the constructor creates and seeds them once, repoe puts the slip
// back before each run, and the destructor drops them.
struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> c;
    // The number has to read as the key of the rows seeded below: request 42 of 202501, type 5,
    // index 1, check digit 7. Otherwise neither side finds its slip.
    NumeroGuia guia = *LeNumeroGuia("501000420120257");
    CopiasFechamento copias{"REQ012025", "CC012025"};

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchdesfaz");
        abreBancosBench(p);
        schema::criaBancos(p, copias.contas, copias.requerimento);
        // Opened after criaBancos because the connection has to reach the two copies as well as
        // the current pair. One transaction on it can then cover all four databases.
        c = db::openReaching(p, "REQUERIM", "CONTAS", {copias.requerimento, copias.contas});
        db::Transaction t(*c);
        // The slip's services are registered: a line of one deleted since stops the undo.
        for (int s = 1; s <= kLinhas; ++s)
            c->exec("INSERT INTO servico (cod_servico, nome_servico) VALUES (?, ?)", {s, "SERV " + QString::number(s)});
        // In each pair r is the requests database and k the accounts one, the current pair first
        // and then the month's copies. Everything seeded in this loop goes to r; repoe is what
        // fills ContasPagas in k.
        for (const auto &[r, k] : {std::pair{c->ownDb(), c->otherDb()}, std::pair{copias.requerimento, copias.contas}}) {
            c->exec("INSERT INTO " + c->tableName(r, "requerimento") +
                    " (num_requerimento, data_ref_requerimento, situacao) VALUES (42, '202501', 2)");
            // The 'X' does not last into a run: repoe sets 'B' and the payment fields before each
            // one.
            c->exec("INSERT INTO " + c->tableName(r, "espelho_conta") +
                        " (Num_requerimento, Data_ref_requerimento, Tipo, Indice, valor, situacao, dv_guia) VALUES "
                        "(42, '202501', 5, 1, 100, 'X', 7)");
            // repoe leaves this row alone. Each run of direto takes 1 from the count and 100 from
            // the value, so the two totals go down in step.
            c->exec("INSERT INTO " + c->tableName(r, "capa_lote") +
                        " (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote) VALUES (?, ?, 1, "
                        "10, 3, 1000, 100000)",
                    {kPagto, kPagto});
            // The copy gets all 20 lines and the current database only those with s <= 10, which
            // makes the undo go through both its update and its insert path.
            for (int s = 1; s <= kLinhas; ++s)
                if (r == copias.requerimento || s <= kLinhas / 2)
                    c->exec("INSERT INTO " + c->tableName(r, "faturamento") +
                                " (num_requerimento, data_ref_requerimento, cod_servico, Tipo, Indice, situacao, valor) "
                                "VALUES (42, '202501', ?, 5, 1, 'B', 10)",
                            {s});
        }
        t.commit();
    }
    ~Ambiente()
    {
        // The connection goes first, since PostgreSQL refuses to drop a database that still has a
        // session on it. The copies are dropped by name there because they live on the server, not
        // in the temporary directory.
        c.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, copias.requerimento);
            schema::apagaBanco(p, copias.contas);
        }
        fechaBancosBench(p);
    }

    // The slip written off again on both pairs, its current lines as before.
    void repoe()
    {
        db::Transaction t(*c);
        for (const auto &[r, k] : {std::pair{c->ownDb(), c->otherDb()}, std::pair{copias.requerimento, copias.contas}}) {
            // No WHERE is needed here or in the next two updates, as these tables hold nothing but
            // the rows of this one slip.
            c->exec("UPDATE " + c->tableName(r, "espelho_conta") +
                        " SET situacao = 'B', dt_pagto = ?, dt_credito = ?, cod_banco = 1, cod_agencia = 10, lote = 3",
                    {kPagto, kPagto});
            c->exec("UPDATE " + c->tableName(r, "faturamento") + " SET situacao = 'B'");
            c->exec("UPDATE " + c->tableName(r, "requerimento") + " SET situacao = 2");
            // A plain insert, which counts on the previous run having deleted its row. Calling
            // repoe twice without an undo in between would leave two work orders, or fail if the
            // table has a key on them.
            c->exec("INSERT INTO " + c->tableName(r, "OS") +
                    " (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao) VALUES (9, 2025, 42, "
                    "'202501', '1')");
            c->exec("INSERT INTO " + c->tableName(k, "ContasPagas") +
                    " (cod_ligacao, num_guia, data_ref, tipo, indice, valor) VALUES (77, 42, '202501', 5, 1, 100)");
        }
        c->exec("DELETE FROM faturamento WHERE cod_servico > ?", {kLinhas / 2});
        // Every run adds audit rows; emptying the table keeps later runs from writing to a longer
        // one.
        c->exec("DELETE FROM " + c->tableName("CONTAS", "auditoria"));
        t.commit();
    }
};

// The benchmark functions receive only their State, so they reach the databases through this
// pointer, which main sets before running them.
Ambiente *gAmbiente = nullptr;

// The yardstick: the undo's statements, without its reads under lock.
void direto(Ambiente &a)
{
    db::Connection &c = *a.c;
    const NumeroGuia &g = a.guia;
    const db::Binds req{g.num, g.ref}, guia{g.num, g.ref, g.tipo, g.indice};
    const QString chave = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
    const QString daGuia = chave + " AND tipo = ? AND indice = ?";
    db::Transaction t(c);
    // The result is dropped on purpose: the read is here only so that its cost counts in the
    // yardstick.
    c.query("SELECT * FROM espelho_conta" + daGuia + " AND situacao = 'B'", guia);
    // Has to come before the loop, which copies the situation of each line from the month's copy
    // to the current database. The seeded lines are all 'B', so all 20 become '1' here and are
    // carried over as '1'.
    c.exec("UPDATE " + c.tableName(a.copias.requerimento, "faturamento") +
               " SET situacao = CASE situacao WHEN 'B' THEN '1' WHEN 'X' THEN 'I' WHEN 'b' THEN '2' ELSE situacao END" +
               daGuia + " AND situacao IN ('B', 'X', 'b')",
           guia);
    // The reverse of the order in the seed: the month's copies are settled first, then the current
    // pair.
    for (const auto &[r, k] : {std::pair{a.copias.requerimento, a.copias.contas}, std::pair{c.ownDb(), c.otherDb()}}) {
        // Each line of the copy is tried as an update, and a count of zero rows means it is
        // missing and gets inserted. With the seeded slip that makes 20 updates, 10 of them
        // without effect, and 10 inserts.
        if (r == c.ownDb())
            for (const db::Row &l : c.query("SELECT cod_servico, valor, dt_venc, complemento, situacao FROM " +
                                                c.tableName(a.copias.requerimento, "faturamento") + daGuia,
                                            guia))
                if (c.exec("UPDATE faturamento SET situacao = ?" + daGuia + " AND cod_servico = ?",
                           db::Binds{l.at(4)} + guia + db::Binds{l.at(0)}) == 0)
                    c.exec("INSERT INTO faturamento (Num_requerimento, Data_ref_requerimento, Tipo, Indice, Cod_Servico, "
                           "valor, Dt_venc, complemento, Situacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           guia + db::Binds{l.at(0), l.at(1), l.at(2), l.at(3), l.at(4)});
        c.exec("UPDATE " + c.tableName(r, "requerimento") + " SET situacao = '1'" + chave, req);
        c.exec("DELETE FROM " + c.tableName(r, "OS") + chave, req);
        c.exec("UPDATE " + c.tableName(r, "espelho_conta") +
                   " SET situacao = '0', dt_pagto = ?, dt_credito = ?, cod_banco = 0, cod_agencia = 0, lote = 0, "
                   "Sequencia = 0" +
                   daGuia + " AND situacao = 'B'",
               db::Binds{rq::kDataZeroServidor, rq::kDataZeroServidor} + guia);
        // The value and the batch key are the literals of the seed, so a change there has to be
        // repeated here.
        c.exec("UPDATE " + c.tableName(r, "capa_lote") +
                   " SET qtde_guia = qtde_guia - 1, valor_lote = valor_lote - ? WHERE dt_pagto = ? AND cod_banco = ? "
                   "AND cod_agencia = ? AND lote = ?",
               {"100", kPagto, 1, 10, 3});
        c.exec("DELETE FROM " + c.tableName(k, "ContasPagas") +
                   " WHERE num_guia = ? AND data_ref = ? AND tipo = 5 AND indice = ?",
               {g.num, g.ref, g.indice});
    }
    // Written before the commit, on the same connection, so the audit entry belongs to the
    // transaction being timed.
    rq::Grava_AuditoriaEm(c, "0", "365", " ", " ", " ", "20/01/2025 10:00:00", "DATA REF.: 01/2025", "0", "N");
    t.commit();
}

void desfaz(Ambiente &a)
{
    // A refusal would return early and pass for a very fast undo, so any other result ends the
    // program instead of being measured.
    if (DesfazBaixa(*a.c, a.guia, a.copias, 2, "01/2025", "FrmSuporteTecnico03") != Baixa::Desfeita)
        throw std::runtime_error("undo refused");
}

void Direto(benchmark::State &state)
{
    for (auto _ : state) {
        // Only the undo is timed. repoe rewrites several tables in four databases and would
        // otherwise hide the difference between the two sides.
        state.PauseTiming();
        gAmbiente->repoe();
        state.ResumeTiming();
        direto(*gAmbiente);
    }
}

void Undo(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        gAmbiente->repoe();
        state.ResumeTiming();
        desfaz(*gAmbiente);
    }
}

// Alternated in each round so the machine's load hits both alike.
void Razao(benchmark::State &state)
{
    // Nanoseconds summed over all rounds, b for the direct statements and r for the undo. The
    // result is a ratio of sums, not a mean of ratios: 40 ms against 60 ms gives 1.5.
    qint64 b = 0, r = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        // Both resets fall outside the stopwatch but inside the time the library reports for this
        // benchmark, so only the counters are meaningful here.
        gAmbiente->repoe();
        t.start();
        direto(*gAmbiente);
        b += t.nsecsElapsed();
        gAmbiente->repoe();
        t.start();
        desfaz(*gAmbiente);
        r += t.nsecsElapsed();
    }
    state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
    state.counters["limite"] = 2.0;
}

} // namespace

BENCHMARK(Direto)->Unit(benchmark::kMillisecond);
BENCHMARK(Undo)->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Undo/Razao")->Iterations(iteracoesBench(20))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Checked before the databases are created, so a mistyped option costs nothing and leaves
    // nothing behind.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Lives on the stack of main, so its destructor drops the databases after the last benchmark
    // has finished with gAmbiente.
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
