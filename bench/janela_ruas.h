#pragma once
// The request windows that list every street in four boxes sharing one model:
// opening one over 20,000 streets against the raw street query plus building
// its street lines, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).
// The opening should stay within twice the yardstick.

#include "common/estado/estado.h"
#include "requests/connection/pedidoligacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QTemporaryDir>
#include "parametros.h"
#include "ruas.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

struct AmbienteRuas {
    QTemporaryDir dir;
    db::Params p;

    explicit AmbienteRuas(const char *nome)
    {
        p = parametrosBench(dir.path(), nome);
        schema::criaBancos(p);
        rq::Estado &e = rq::estado();
        e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        e.Conexao_Contas->open();
        e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        e.Conexao_Requerimento->open();
        preencheRuasBench(*e.Conexao_Contas, tamanhoBench(20000));
    }

    ~AmbienteRuas() { fechaBancosBench(p); }
};

template <class Janela>
void AbreJanelaRuas(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        auto *j = Janela::instancia();
        j->Form_Load();
        n = j->modeloLogradouros()->rowCount();
        delete j;
    }
    state.counters["ruas"] = n;
}

inline void BrutoRuas(benchmark::State &state)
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

// Runs the registered benchmarks over a fresh pair of databases named after
// `nome`; `prepara` runs once the streets are in.
inline int RodaBenchRuas(int argc, char **argv, const char *nome, const std::function<void()> &prepara = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteRuas a(nome);
        if (prepara)
            prepara();
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
