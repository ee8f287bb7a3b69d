// Opening the integrated registration-change window over 20,000 streets,
// against the raw street query plus building its street lines, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres). The four street lists
// share one model, so the opening should stay within twice the yardstick.

#include "common/estado/estado.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include "parametros.h"
#include "ruas.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRuasAC = 20000;

struct AmbienteAltCad {
    QTemporaryDir dir;
    db::Params p;

    AmbienteAltCad()
    {
        p = parametrosBench(dir.path(), "benchaltcad");
        schema::criaBancos(p);
        rq::Estado &e = rq::estado();
        e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        e.Conexao_Contas->open();
        e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        e.Conexao_Requerimento->open();
        preencheRuasBench(*e.Conexao_Contas, kRuasAC);
    }

    ~AmbienteAltCad()
    {
        rq::resetEstado();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

void AbreAltCad(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        auto *j = rq::FrmAlteracaoCadastral_Integ::instancia();
        j->Form_Load();
        n = j->modeloLogradouros()->rowCount();
        delete j;
    }
    state.counters["ruas"] = n;
}

void BrutoAltCad(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    int n = 0;
    for (auto _ : state) {
        QStringList linhas;
        for (const db::Row &l :
             c.query("SELECT logradouro.cod_logradouro, logradouro.nome_logradouro, logradouro.Tipo, "
                     "bairro.nome_bairro, localidade.Nome_Localidade FROM Logradouro, Bairro, Localidade "
                     "WHERE logradouro.cod_logradouro > 0 AND logradouro.cod_bairro = bairro.cod_bairro "
                     "AND bairro.cod_localidade = localidade.cod_localidade AND logradouro.situacao = 'A'"))
            linhas << rq::ligacao::LinhaLogradouro(l.text("nome_logradouro"), l.text("Tipo"), l.text("nome_bairro"),
                                                   l.text("Nome_Localidade"), l.integer("cod_logradouro"));
        n = int(linhas.size());
    }
    state.counters["ruas"] = n;
}

} // namespace

BENCHMARK(BrutoAltCad)->Unit(benchmark::kMillisecond);
BENCHMARK(AbreAltCad)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteAltCad a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
