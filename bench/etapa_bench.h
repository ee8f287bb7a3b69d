#pragma once
// What the benchmarks of one upgrade step share: the step run as the driver
// runs it (in a block's transaction), timed against the raw statements of
// its work, each round on tables made afresh by `prepara`.

#include "upgrade/conversao.h"
#include "upgrade/etapas_contas_29.h"
#include "parametros.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

// An accounts database made afresh for each round, from the schema before
// the steps; the steps run on the process's accounts connection.
struct AmbienteEtapa {
    QTemporaryDir dir;
    db::Params p;
    upgrade::Modelo base;

    explicit AmbienteEtapa(const QString &nome)
    {
        p = parametrosBench(dir.path(), nome);
        base = upgrade::antesContas29(upgrade::Modelo::doRegistro(schema::Banco::Contas));
        rq::estado().Sistema_Contas = "SysKVTContas";
    }
    ~AmbienteEtapa()
    {
        listaPlanosGenericosBench({rq::estado().Conexao_Contas.get()});
        rq::estado().Conexao_Contas.reset();
        schema::apagaBanco(p, "CONTAS");
    }
    // An empty database with the tables named, as they stood before the steps.
    std::unique_ptr<db::Connection> novoBanco(std::initializer_list<const char *> tabelas)
    {
        // The round before may have run what the last one does not.
        listaPlanosGenericosBench({rq::estado().Conexao_Contas.get()});
        rq::estado().Conexao_Contas.reset();
        schema::criaBancoVazio(p, "CONTAS");
        auto c = std::make_unique<db::Connection>(p, "CONTAS", QString());
        c->open();
        for (const char *n : tabelas) {
            const schema::Tabela &tab = *base.tabela(n);
            c->execScript(schema::ddlTabela(tab, c->backend(), tab.nome));
        }
        return c;
    }
    // The filled database becomes the accounts connection.
    db::Connection &entrega(std::unique_ptr<db::Connection> c)
    {
        analisaBench(*c);
        rq::estado().Conexao_Contas = std::move(c);
        return *rq::estado().Conexao_Contas;
    }
};

// The steps, in order, in one block's transaction on `banco` (the database
// whose connection `c` is).
inline void rodaEtapaBench(db::Connection &c, const QStringList &nomes, const QString &banco = "CONTAS")
{
    int flag = 0;
    db::Transaction t(c);
    for (const QString &nome : nomes) {
        (*upgrade::procuraEtapa(nome))(flag, 0, banco);
        if (flag != 0)
            throw std::runtime_error("o passo falhou: " + nome.toStdString());
    }
    t.commit();
}

inline void rodaEtapaBench(db::Connection &c, const QString &nome, const QString &banco = "CONTAS")
{
    rodaEtapaBench(c, QStringList{nome}, banco);
}

// Bruto, the steps under `rotulo`, and "<rotulo>/Razao": both alternated in
// each round so load on the machine hits them alike, the ratio beside its limit.
inline int rodaBenchEtapa(int argc, char **argv, const std::string &rotulo, const QStringList &etapa, double limite,
                          std::function<db::Connection &()> prepara, std::function<void(db::Connection &)> bruto,
                          const QString &banco = "CONTAS")
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("Bruto", [=](benchmark::State &state) {
        for (auto _ : state) {
            state.PauseTiming();
            db::Connection &c = prepara();
            state.ResumeTiming();
            bruto(c);
        }
    })->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(rotulo.c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            state.PauseTiming();
            db::Connection &c = prepara();
            state.ResumeTiming();
            rodaEtapaBench(c, etapa, banco);
        }
    })->Iterations(2)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((rotulo + "/Razao").c_str(), [=](benchmark::State &state) {
        qint64 b = 0, r = 0;
        QElapsedTimer t;
        for (auto _ : state) {
            state.PauseTiming();
            db::Connection &c1 = prepara();
            t.start();
            bruto(c1);
            b += t.nsecsElapsed();
            db::Connection &c2 = prepara();
            t.start();
            rodaEtapaBench(c2, etapa, banco);
            r += t.nsecsElapsed();
            state.ResumeTiming();
        }
        state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
        state.counters["limite"] = limite;
        state.counters["carga"] = cargaMaquina();
    })->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int rodaBenchEtapa(int argc, char **argv, const std::string &rotulo, const QString &etapa, double limite,
                          std::function<db::Connection &()> prepara, std::function<void(db::Connection &)> bruto,
                          const QString &banco = "CONTAS")
{
    return rodaBenchEtapa(argc, argv, rotulo, QStringList{etapa}, limite, std::move(prepara), std::move(bruto), banco);
}
