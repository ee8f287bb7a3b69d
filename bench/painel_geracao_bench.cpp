// The monitoring panel generating the work orders of 1,000 marked rows (the
// "Liberar OS em tela" button: one liberation and one transaction per row)
// against the bare statements those liberations need, run with the same
// transactions: hold the counter, read the request under it, insert the
// order and its debt row, update the request and the counter, commit. On
// the backend named by RQ_BENCH_BACKEND (sqlite|postgres); the generation
// should stay within twice the yardstick.

#include "common/caixa.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "orders/panel/frmtelamonitoramento.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// The same set of waiting requests is turned into work orders in two ways, by driving the panel's
// form and by running bare SQL. Before each iteration, with the clock paused, the orders are
// removed and the requests and counter put back, so both ways start from equal data. The form
// works on the process-wide connections and state, which the environment has to set up first and
// which it closes after the last benchmark. A fixed time stands in for the current one, so the
// chosen period always holds the requests.
const int kMarcadas = tamanhoBench(1000);
const QDateTime kAgoraGeracao(QDate(2024, 3, 20), QTime(12, 0));

struct AmbienteGeracao {
    QTemporaryDir dir;
    db::Params p;

    AmbienteGeracao()
    {
        p = parametrosBench(dir.path(), "benchgeracao");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.Sistema_Requerimento = "REQUERIMENTO";
        e.Sistema_Contas = "CONTAS";
        e.Identificador_Operador = "JOAO";
        e.DirExe_Requerimento = dir.path();
        // These references are valid only after abreBancosBench has created the connections, and
        // until fechaBancosBench resets the state.
        db::Connection &k = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        k.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento) "
               "VALUES (1, '202402', '202402')");
        k.exec("INSERT INTO Bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (3, 'CENTRO', 1)");
        k.exec("INSERT INTO Logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) "
               "VALUES (10, 'DAS FLORES', 'RUA', 3)");
        r.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, tipo, Descricao, emite_os, TempoExecucao, situacao, "
               "origem_os, origem_os_sub, origem_os_vist) VALUES (7, 2, 'CONSERTO DE RAMAL', 'T', 'D005', 'A', 4, 0, 9)");
        // The row is added only when absent, since building the databases may already have put it
        // there. The bare loop's updates look for indice 1 and would match nothing without it.
        if (!r.scalar("SELECT 1 FROM UltNum_OrdemServico WHERE indice = 1").isValid())
            r.exec("INSERT INTO UltNum_OrdemServico (indice, num_os) VALUES (1, 0)");
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction t(r);
        // Numbers run from 1 to kMarcadas with no gaps, which the bare loop relies on when it
        // looks up request i. They are dated 11:00 on 20 March, an hour before the fixed clock and
        // inside the form's period.
        r.exec(serie.arg(kMarcadas) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, situacao, OSconfirmada, data_requerimento, end_servico, end_num_servico, "
                   "end_compl_servico, cod_equipe, deferimento, data_agendamentoOS, observacaoReq, cod_ligacao) "
                   "SELECT i, '202403', i % 10, 7, 0, 'S', ?, 10, i, '', 0, '', ?, '', 0 FROM n",
               {kAgoraGeracao.addSecs(-3600), kAgoraGeracao.addDays(-1)});
        t.commit();
        analisaBench(r);
    }
    ~AmbienteGeracao() { fechaBancosBench(p); }
};

// Every request back to waiting, no work order, the counter at 0.
void recomecaGeracao()
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Transaction t(r);
    r.exec("DELETE FROM OS");
    r.exec("DELETE FROM OS_ADICIONAL09");
    r.exec("UPDATE Requerimento SET situacao = 0, observacaoReq = ''");
    // With the orders gone, numbering restarts, so every iteration hands out the same numbers from
    // 1 up.
    r.exec("UPDATE UltNum_OrdemServico SET num_os = 0 WHERE indice = 1");
    t.commit();
}

void GeracaoPainel(benchmark::State &state)
{
    using rq::painel::FrmTelaMonitoramento;
    FrmTelaMonitoramento *f = FrmTelaMonitoramento::Abre();
    // Set before the first refresh, so the form works at the fixed time and not at the day of the
    // run.
    f->relogio = [] { return kAgoraGeracao; };
    f->MskCalendarioDtinicial->setText("01/03/2024");
    f->MskCalendarioDtfinal->setText("20/03/2024");
    caixa::Roteiro roteiro;
    int geradas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        recomecaGeracao();
        // The grid is reloaded after the reset, because its rows would otherwise still show the
        // state left by the previous iteration.
        f->CmdAtualizar_Click();
        for (int l = rq::painel::kPrimeiraLinha; l < f->modeloGrade->rowCount(); ++l)
            f->modeloGrade->defineCelula(l, 0, "x");
        roteiro.limpa();
        // The answer is queued afresh for each click, after clearing whatever the last iteration
        // left in the script.
        roteiro.responde(caixa::Yes);
        state.ResumeTiming();
        f->CmdGeraOS_Click();
        state.PauseTiming();
        geradas = rq::estado().Conexao_Requerimento->scalar("SELECT COUNT(*) FROM OS").toInt();
        // The library stops the timer itself when the loop ends, so it must be running again by
        // then.
        state.ResumeTiming();
    }
    // Counted from the table after the last iteration, so it shows whether every marked row got
    // its order. The yardstick reports kMarcadas without counting.
    state.counters["ordens"] = geradas;
    f->close();
    delete f;
}

// The yardstick: the same rows written bare, one transaction per row.
void GeracaoBruta(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const QString req = rq::tabReq(r, "Requerimento"), os = rq::tabReq(r, "OS"),
                  ult = rq::tabReq(r, "UltNum_OrdemServico"), deb = rq::tabReq(r, "OS_ADICIONAL09");
    for (auto _ : state) {
        state.PauseTiming();
        recomecaGeracao();
        state.ResumeTiming();
        for (int i = 1; i <= kMarcadas; ++i) {
            db::Transaction t(r);
            // Setting the number to itself changes no value but takes the write lock, held until
            // the commit. Another session therefore cannot take the same number between the read
            // below and the update at the end.
            r.exec("UPDATE " + ult + " SET num_os = num_os WHERE indice = 1");
            // The counter holds the last number used: it starts at 0, so the first request gets
            // order 1, and here n stays equal to i.
            const qint32 n = qint32(r.scalar("SELECT num_os FROM " + ult + " WHERE indice = 1").toLongLong()) + 1;
            const db::Rows q = r.query("SELECT * FROM " + req +
                                           " WHERE num_requerimento = ? AND data_ref_requerimento = ?" +
                                           r.dialect().forUpdate(),
                                       {i, "202403"});
            r.exec("INSERT INTO " + os +
                       " (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, natureza, situacao, tipo, "
                       "numarq, tipo_requerimento, observacao, data_os_emissao) VALUES (?, 2024, ?, ?, '202403', "
                       "'CONSERTO DE RAMAL', '0', 0, 0, 7, '', ?)",
                   {n, n % 10, i, kAgoraGeracao});
            r.exec("INSERT INTO " + deb + " (num_os, ano_os, Tipo) VALUES (?, 2024, 0)", {n});
            r.exec("UPDATE " + req + " SET situacao = 3, observacaoReq = '' WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ?",
                   {i, "202403"});
            // Stored in the same transaction as the order, so a rollback would undo both and leave
            // no number used up.
            r.exec("UPDATE " + ult + " SET num_os = ? WHERE indice = 1", {n});
            t.commit();
            benchmark::DoNotOptimize(q.size());
        }
    }
    state.counters["ordens"] = kMarcadas;
}

} // namespace

// The count is fixed because each iteration also needs an untimed reset. A smoke run lowers it to
// one.
BENCHMARK(GeracaoBruta)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(3));
BENCHMARK(GeracaoPainel)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(3));

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // earlier. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built after the arguments are checked, so a mistyped option ends the program before any
    // database is created, and destroyed before app.
    AmbienteGeracao a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
