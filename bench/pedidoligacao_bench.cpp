// Opening the connection-request window over 20,000 streets, against the
// raw street query plus building its item texts, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). The opening reads no street (the
// lists fill on first use); the first list used shares one model with the
// other four, so it should stay within twice the yardstick.

#include "common/estado/estado.h"
#include "requests/connection/frmpedidoligacao.h"
#include "requests/connection/pedidoligacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"
#include "ruas.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

namespace {

const int kRuasPL = dadosBench(20000);

// A utility's customers, as many as it has streets to one per street
// (they grow with it), each at a street with a meter of one of a few
// diameters, some without one: the opening lists the diameters in use.
void clientesBench(db::Connection &c)
{
    db::Transaction t(c);
    c.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
           "INSERT INTO usuario (cod_ligacao, dv_ligacao, situacao, nome, end_imo, num_imo, hidrometro, "
           "diametro_hidr, leitura1, leitura2, leitura3) "
           "SELECT i, i % 10, 'A', 'CLIENTE ' || " + c.dialect().castText("i") + ", 1 + i % ?, '10', 'H' || " +
               c.dialect().castText("i") + ", CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN '1/2' WHEN 2 THEN '3/4' "
               "WHEN 3 THEN '1' WHEN 4 THEN '1 1/2' ELSE '2' END, '0000012340120012024', '0000012340120012024', "
               "'0000012340120012024' FROM n",
           {kRuasPL, kRuasPL});
    t.commit();
}

struct AmbientePedido {
    QTemporaryDir dir;
    db::Params p;

    AmbientePedido()
    {
        p = parametrosBench(dir.path(), "benchped");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        historicoBench(*e.Conexao_Contas, *e.Conexao_Requerimento, 20000, 20000);
        clientesBench(*e.Conexao_Contas);
        preencheRuasBench(*e.Conexao_Contas, kRuasPL);
    }

    ~AmbientePedido()
    { fechaBancosBench(p); }
};

// The opening reads no street (the lists are filled on their first use)
// and of the customers only the diameters in use, from their index.
void AbreJanela(benchmark::State &state)
{
    ContagemBench contagem(state);
    for (auto _ : state) {
        auto *j = rq::FrmPedidoLigacao::instancia();
        j->Carrega();
        // What the clerk waits for includes the first showing (the lists
        // size themselves then).
        j->show();
        QCoreApplication::processEvents();
        delete j;
    }
}

// The opening and the first street list used (its focus), which reads the
// whole register: it grows with the streets it shows, as a listing.
void PrimeiraLista(benchmark::State &state)
{
    const db::Read leitura = rq::ligacao::LeituraLogradouros(false, {});
    imprimePlanoBench(*rq::estado().Conexao_Contas, "ruas da janela", leitura.sql, leitura.binds);
    ContagemBench contagem(state);
    int n = 0;
    for (auto _ : state) {
        auto *j = rq::FrmPedidoLigacao::instancia();
        j->Carrega();
        j->show();
        QCoreApplication::processEvents();
        QFocusEvent foco(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(j->Cmbend_servico, &foco);
        QCoreApplication::processEvents();
        n = j->Cmbend_servico->count();
        delete j;
    }
    state.counters["ruas"] = n;
}

// The yardstick: the window's own statement (the active streets, the
// streets leading the join), run raw.
void Bruto(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    int n = 0;
    for (auto _ : state) {
        QStringList linhas;
        for (const db::Row &l :
             c.query("SELECT logradouro.cod_logradouro, logradouro.nome_logradouro, logradouro.Tipo, "
                     "bairro.nome_bairro, localidade.Nome_Localidade FROM Logradouro CROSS JOIN Bairro CROSS JOIN "
                     "Localidade WHERE logradouro.cod_logradouro > 0 AND logradouro.cod_bairro = bairro.cod_bairro "
                     "AND bairro.cod_localidade = localidade.cod_localidade AND logradouro.situacao = 'A'"))
            linhas << rq::ligacao::LinhaLogradouro(l.text("nome_logradouro"), l.text("Tipo"), l.text("nome_bairro"),
                                                   l.text("Nome_Localidade"), l.integer("cod_logradouro"));
        n = int(linhas.size());
    }
    state.counters["ruas"] = n;
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond);
BENCHMARK(AbreJanela)->Unit(benchmark::kMillisecond);
BENCHMARK(PrimeiraLista)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbientePedido a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
