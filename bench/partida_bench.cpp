// The program's start on an embedded (SQLite) pair, measured as a process:
// the real binary, offscreen, from its launch to the main window up
// (Partida), and to the consultation, the closing window and the panel open
// from their menu entries, with the process's peak and resident memory then
// (Memoria, counters hwm_MB and rss_MB). The pair is made by a first start
// and then given the streets and the years of history of RQ_BENCH_TAMANHO.
// The opening picture's timed wait (its timer, as the program reports it)
// is taken off the times: what is left is the program's own work. The PostgreSQL pass has nothing
// to run (the pair is embedded).

#include "shell/inicio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace {

const int kRuasPartida = dadosBench(20000);
const char *const kJanelas = "mnuConsulta,mnubaixaOrdemServico,mnumonitoramentoOS";

QString programa()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("../src/requerimento");
}

struct Saida {
    double segundos = 0; // launch to the last line awaited, less the opening picture's wait
    QMap<QString, QString> linhas;
};

// Starts the program on `pasta` and reads its lines until `ultima` (or its
// end); the process is stopped then: the measure is taken.
std::optional<Saida> roda(const QString &pasta, const QString &janelas, const QString &ultima)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RQ_DADOS", pasta);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!ultima.isEmpty())
        env.insert("RQ_PARTIDA_JANELAS", janelas);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(programa(), {"--smoke", "--operador", rq::MontaEntregaOperador("Administrador do Sistema", "ADMIN")});
    Saida s;
    while (p.waitForReadyRead(60000) || p.canReadLine()) {
        bool fim = false;
        while (p.canReadLine()) {
            const QString l = QString::fromUtf8(p.readLine()).trimmed();
            const QString chave = l.section(' ', 0, 0).remove(':');
            s.linhas.insert(chave, l.section(' ', 1));
            if (!ultima.isEmpty() && chave == ultima)
                fim = true;
        }
        if (fim) {
            s.segundos = t.nsecsElapsed() / 1e9 - s.linhas.value("principal").toDouble() / 1e3;
            p.kill();
            p.waitForFinished();
            return s;
        }
    }
    p.waitForFinished(60000);
    if (!ultima.isEmpty() || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return s;
}

struct AmbientePartida {
    QTemporaryDir dir;
    bool pronto = false;

    AmbientePartida()
    {
        // The first start makes the pair and the workstation's settings.
        if (!roda(dir.path(), {}, {}))
            return;
        db::Params p;
        p.applicationTag = "BENCH";
        p.sqliteDir = dir.path();
        db::Connection contas(p, "CONTAS", "REQUERIM"), req(p, "REQUERIM", "CONTAS");
        contas.open();
        req.open();
        {
            db::Transaction t(contas);
            const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
            contas.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (9001, 'BAIRRO', 1)");
            contas.exec(serie.arg(kRuasPartida) + "INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, "
                                                  "cod_bairro, situacao) SELECT 100000 + i, 'RUA ' || i, 'RUA', 9001, "
                                                  "'A' FROM n");
            t.commit();
        }
        historicoBench(contas, req, 20000, 8000);
        analisaBench(contas);
        analisaBench(req);
        pronto = true;
    }
};

AmbientePartida *gAmbiente = nullptr;

void Partida(benchmark::State &state)
{
    for (auto _ : state) {
        const auto s = roda(gAmbiente->dir.path(), "", "principal");
        if (!s) {
            state.SkipWithError("the program did not show its main window");
            return;
        }
        state.SetIterationTime(s->segundos);
    }
}

void Memoria(benchmark::State &state)
{
    for (auto _ : state) {
        const auto s = roda(gAmbiente->dir.path(), kJanelas, "VmRSS");
        if (!s) {
            state.SkipWithError("the program did not open its windows");
            return;
        }
        state.SetIterationTime(s->segundos);
        for (const QString &m : QString(kJanelas).split(','))
            state.counters[(m + "_ms").toStdString()] = s->linhas.value(m).toDouble();
        state.counters["janelas"] = s->linhas.value("janelas").toInt();
        state.counters["hwm_MB"] = s->linhas.value("VmHWM").section(' ', 0, 0).toDouble() / 1024;
        state.counters["rss_MB"] = s->linhas.value("VmRSS").section(' ', 0, 0).toDouble() / 1024;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariable("RQ_BENCH_BACKEND") == "postgres")
        return 0;
    AmbientePartida a;
    if (!a.pronto) {
        std::fprintf(stderr, "the first start of the program failed\n");
        return 1;
    }
    gAmbiente = &a;
    benchmark::RegisterBenchmark("Partida", Partida)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(
        iteracoesBench(5));
    benchmark::RegisterBenchmark("Memoria", Memoria)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(
        iteracoesBench(3));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
