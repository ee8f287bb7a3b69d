// The technical report's counting of one month: 50,000 requests of eight
// types (all four kinds) with 80,000 sub-row source rows (30,000
// registration-change items, 30,000 work-order classifications, 20,000
// budget and inspection work orders), against reading the request query
// and the three sources to their end raw, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "finance/reports/tecnico.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Generates one set of requests with their registration changes, classified orders and budget or
// inspection orders, then times rq::tecnico::Conta against plain reads of the same tables. Rows
// are derived from a running number by modulo, so a request's type, month and state follow from
// its number. Dependent rows must repeat the month their request got, because number and month
// together form the key they are matched on. The fixture lives in main for the whole run and is
// reached through rq::estado().
const int kPedidos = tamanhoBench(50000), kItens = tamanhoBench(30000), kClassif = tamanhoBench(30000), kOrcamentos = tamanhoBench(20000);

// serie(3) yields 1, 2, 3. A limit below 1 still yields one row, because the first SELECT runs
// before the limit is tested.
QString serie(int n)
{
    return QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
}
// The month of request `expr`: one in three in the report month.
QString mesDe(const QString &expr) { return "CASE WHEN " + expr + " % 3 = 0 THEN '202405' ELSE '202404' END"; }

struct AmbienteTecnico {
    QTemporaryDir dir;
    db::Params p;

    AmbienteTecnico()
    {
        p = parametrosBench(dir.path(), "benchtecnico");
        abreBancosBench(p);
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        db::Transaction t(r);
        // Types 1 to 8 get kinds 1, 2, 3, 0, 1, 2, 3, 0. They are all active, so the filter on
        // t.situacao in the raw request query drops no request.
        for (int cod = 1; cod <= 8; ++cod)
            r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, tipo, situacao, emite_os,"
                   " Informa_Contas_e_Consumo, emite_Conta, TempoExecucao) VALUES (?, ?, ?, 'A', 'S', 'N', 'N', 'D005')",
                   {cod, QString("TIPO %1").arg(cod), cod % 4});
        r.exec("INSERT INTO TIPO_LIGACAO (cod_tipo_ligacao, descricao, Tipo, Situacao) VALUES (1, 'AGUA', 'A', 'A')");
        r.exec("INSERT INTO TIPO_LIGACAO (cod_tipo_ligacao, descricao, Tipo, Situacao) VALUES (2, 'ESGOTO', 'E', 'A')");
        for (int c = 1; c <= 5; ++c)
            r.exec("INSERT INTO OS_CadClassif (cod_classif, descricao) VALUES (?, ?)", {c, QString("CLASSIF %1").arg(c)});
        // Type 1 + i % 8: kind (1 + i % 8) % 4; connections where i % 8 is 0 or 4,
        // registration changes where it is 3 or 7.
        r.exec(serie(kPedidos) + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao,"
                                 " tipo_requerimento) SELECT i, " + mesDe("i") + ", i % 6, 1 + i % 8 FROM n");
        r.exec(serie(kPedidos) + "INSERT INTO PEDIDO_LIGACAO_tipo (num_requerimento, data_ref_requerimento,"
                                 " cod_tipo_ligacao) SELECT i, " + mesDe("i") + ", 1 + i % 2 FROM n WHERE i % 4 = 0");
        // Targets requests 3, 11, 19 and so on up to 49,995, which are of type 4. Item 1 gives
        // request 3 change 1, and item 6,251 comes back to request 3 with change 2, so a request
        // never gets the same change twice. With 30,000 items the first 5,000 of these requests
        // have five changes and the other 1,250 have four. The expression passed to mesDe needs
        // its parentheses: % binds tighter than +, so without them only the 3 would be taken
        // modulo 3.
        r.exec(serie(kItens) + "INSERT INTO Requerimento_AltCad (num_requerimento, data_ref_requerimento, Tipo_AltCad)"
                               " SELECT 8 * ((i - 1) % 6250) + 3, " + mesDe("(8 * ((i - 1) % 6250) + 3)") +
               ", 1 + (i - 1) / 6250 FROM n");
        r.exec(serie(kClassif) + "INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao,"
                                 " natureza) SELECT i, 2024, i, " + mesDe("i") + ", CASE WHEN i % 10 = 0 THEN '4' ELSE"
                                 " '1' END, 'SERVICO' FROM n");
        r.exec(serie(kClassif) + "INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT 1 + i % 5, i, 2024 FROM n");
        // Order numbers start at 100,001 to stay clear of the classified orders, which use 1 to
        // 30,000 in the same year. They go to the even requests, and both natures match the LIKE
        // patterns of the raw read, while 'SERVICO' above does not.
        r.exec(serie(kOrcamentos) + "INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao,"
                                    " natureza) SELECT 100000 + i, 2024, 2 * i, " + mesDe("(2 * i)") +
                   ", '0', CASE WHEN i % 2 = 0 THEN ? ELSE 'VISTORIA PREVIA' END FROM n",
               {QString::fromUtf8("ORÇAMENTO: REDE")});
        t.commit();
        analisaBench(r);
    }
    ~AmbienteTecnico() { fechaBancosBench(p); }
};

// Counts the whole month afresh on each pass. Here linhas is the number of rows in the resulting
// matrix, not the number of rows read.
void Contagem(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    rq::tecnico::Opcoes o;
    o.mesChave = "202405";
    o.desmembrarAltCad = true;
    o.exibirFinalizados = true;
    for (auto _ : state) {
        const rq::tecnico::Matriz m = rq::tecnico::Conta(r, o);
        state.counters["linhas"] = double(m.linhas().size());
    }
}

// The yardstick: the four queries the counting walks, read to their end.
void LeituraDireta(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const QString ordem = " ORDER BY num_requerimento NULLS FIRST, data_ref_requerimento NULLS FIRST";
    for (auto _ : state) {
        qint64 n = 0;
        n += r.query("SELECT r.num_requerimento, r.data_ref_requerimento, r.situacao, t.cod_requerimento,"
                     " t.descricao, t.tipo, t.emite_os, t.informa_Contas_e_Consumo, t.emite_conta FROM Requerimento r,"
                     " Tipo_Requerimento t WHERE r.tipo_requerimento = t.cod_requerimento AND t.situacao = 'A'"
                     " ORDER BY r.num_requerimento, r.data_ref_requerimento")
                 .size();
        n += r.query("SELECT num_requerimento, data_ref_requerimento, Tipo_AltCad FROM Requerimento_AltCad" + ordem)
                 .size();
        n += r.query("SELECT os.num_requerimento, os.data_ref_requerimento, cc.descricao, oc.cod_classif FROM OS os,"
                     " OS_Classif oc, OS_CadClassif cc WHERE os.num_os = oc.num_os AND os.ano_os = oc.ano_os AND"
                     " oc.cod_classif = cc.cod_classif ORDER BY os.num_requerimento NULLS FIRST,"
                     " os.data_ref_requerimento NULLS FIRST")
                 .size();
        n += r.query("SELECT num_requerimento, data_ref_requerimento, natureza, situacao FROM OS WHERE natureza LIKE ?"
                     " OR natureza LIKE ?" + ordem,
                     {QString::fromUtf8("ORÇAMENTO:%"), QString("VISTORIA%")})
                 .size();
        // At full size the sum is 50,000 + 30,000 + 30,000 + 20,000 = 130,000 rows, a figure not
        // comparable with the linhas of Contagem.
        state.counters["linhas"] = double(n);
    }
}

} // namespace

// Wall-clock time is used because a database server works in another process, whose effort the CPU
// time of this one would not show.
BENCHMARK(Contagem)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(LeituraDireta)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // A local object, so the databases are closed when main returns, after the last benchmark has
    // run.
    AmbienteTecnico ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
