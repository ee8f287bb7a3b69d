// Over a USUARIO table of 100,000 connections, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres): its reading columns leitura1..14
// widened (then narrowed back) by the rebuild operation, against the raw
// statements a rebuild needs (create, INSERT ... SELECT, drop, rename,
// indexes). Reconstroi/Razao reports the ratio, which must stay within 1.5.
// AlteraColunas is the widening as the upgrade does it (a rebuild on
// SQLite, ALTER COLUMN ... TYPE on PostgreSQL), for reference.

#include "upgrade/operacoes.h"
#include "parametros.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace upgrade;

namespace {

const int kLinhas = tamanhoBench(100000);

schema::Tabela usuario(int largura)
{
    schema::Tabela t = *schema::registro().busca(schema::Banco::Contas, "USUARIO");
    for (schema::Coluna &c : t.colunas)
        if (c.nome.startsWith("leitura", Qt::CaseInsensitive) && c.tipo.kind == schema::Kind::VarChar)
            c.tipo = schema::VarChar(largura);
    return t;
}

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> c;
    int largura = 19;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchreconstroi");
        schema::criaBancoVazio(p, "CONTAS");
        c = std::make_unique<db::Connection>(p, "CONTAS", QString());
        c->open();
        db::Transaction t(*c);
        c->execScript(schema::ddlTabela(usuario(19), c->backend(), "USUARIO"));
        QStringList colunas{"cod_ligacao"}, valores{"i"};
        for (int k = 1; k <= 14; ++k) {
            colunas << QString("leitura%1").arg(k);
            valores << QString("'%1'").arg(QString::number(k).repeated(19).left(19));
        }
        c->exec(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO USUARIO (%2) SELECT %3 FROM n")
                    .arg(kLinhas)
                    .arg(colunas.join(", "), valores.join(", ")));
        t.commit();
        analisaBench(*c);
    }

    ~Ambiente()
    {
        listaPlanosGenericosBench({c.get()});
        c.reset();
        schema::apagaBanco(p, "CONTAS");
    }

    // Each run takes the columns to the other width, so every run changes them.
    int outra() const { return largura == 19 ? 25 : 19; }
};

Ambiente *gAmbiente = nullptr;

// The yardstick: the statements of a rebuild, written out.
void bruto(Ambiente &a)
{
    db::Connection &c = *a.c;
    const schema::Tabela nova = usuario(a.outra());
    db::Transaction t(c);
    QStringList ddl = schema::ddlTabela(nova, c.backend(), "_tmp_USUARIO_new");
    c.exec(ddl.front());
    QStringList colunas;
    for (const schema::Coluna &col : nova.colunas)
        colunas << col.nome;
    c.exec("INSERT INTO _tmp_USUARIO_new (" + colunas.join(", ") + ") SELECT " + colunas.join(", ") + " FROM USUARIO");
    c.exec("DROP TABLE USUARIO");
    c.exec("ALTER TABLE _tmp_USUARIO_new RENAME TO USUARIO");
    c.execScript(schema::ddlTabela(nova, c.backend(), "USUARIO").mid(1));
    t.commit();
    a.largura = a.outra();
}

void reconstrucao(Ambiente &a)
{
    db::Connection &c = *a.c;
    Contexto ctx{c, nullptr, "CONTAS", true};
    db::Transaction t(c);
    reconstroi(usuario(a.outra()), usuario(a.largura))->aplica(ctx);
    t.commit();
    a.largura = a.outra();
}

void alteracao(Ambiente &a)
{
    db::Connection &c = *a.c;
    Contexto ctx{c, nullptr, "CONTAS", true};
    QVector<Mudanca> mudancas;
    for (int k = 1; k <= 14; ++k) {
        const QString nome = QString("leitura%1").arg(k);
        mudancas.push_back({{nome, schema::VarChar(a.outra()), false, {}}, {nome, schema::VarChar(a.largura), false, {}}});
    }
    db::Transaction t(c);
    alteraColunas("USUARIO", mudancas)->aplica(ctx);
    t.commit();
    a.largura = a.outra();
}

void Bruto(benchmark::State &state)
{
    for (auto _ : state)
        bruto(*gAmbiente);
}

void Reconstroi(benchmark::State &state)
{
    for (auto _ : state)
        reconstrucao(*gAmbiente);
}

void AlteraColunas(benchmark::State &state)
{
    for (auto _ : state)
        alteracao(*gAmbiente);
}

// Both, alternated in each round so load on the machine hits them alike.
void Razao(benchmark::State &state)
{
    qint64 b = 0, r = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        bruto(*gAmbiente);
        b += t.nsecsElapsed();
        t.start();
        reconstrucao(*gAmbiente);
        r += t.nsecsElapsed();
    }
    state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
    state.counters["limite"] = 1.5;
}

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(4))->Unit(benchmark::kMillisecond);
BENCHMARK(Reconstroi)->Iterations(iteracoesBench(4))->Unit(benchmark::kMillisecond);
BENCHMARK(AlteraColunas)->Iterations(iteracoesBench(4))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Reconstroi/Razao")->Iterations(iteracoesBench(6))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
