// The write-off update of one payment date: 5 batches, 2,000 guides (one
// request each) with 3 billing lines each, SMS and e-mail in use, against
// the same changes made by raw set-wise statements (covers, lines,
// requests, guides, one queued SMS and e-mail per request, the audit row),
// on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). Each round
// starts from the same written-off date. RQ_BENCH_TAMANHO adds years of
// closed requests with their guides paid on other dates, their covers
// updated and their billing lines paid (with RQ_BENCH_PLANO=analyze the
// plans of one update, with their pages, WAL and each statement's time,
// the commit's too, go to the PostgreSQL server's log).

#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "finance/writeoff/atualizacao.h"

#include <QFile>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

const int kGuias = tamanhoBench(2000), kLotes = 5;
const QDate kDia(2024, 3, 15);

QVariant dia() { return QDateTime(kDia, QTime(0, 0)); }

// The years of closed requests were paid too: each one's guide written off
// on one of 250 days of its year, in one of five batches, the covers
// updated, its billing lines paid. The date updated must find its own
// among them.
void historicoGuias(db::Connection &r)
{
    cadaAnoHistoricoBench(2000, 2000, [&](const AnoHistoricoBench &a) {
        const QString ref = QString::number(a.ano) + "12";
        const QString dia = r.dialect().addDays(r.dialect().dateLiteral("?"), "i % 250");
        db::Transaction t(r);
        r.exec(a.serie.arg(a.ordens) +
                   "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dv_guia, "
                   "situacao, dt_pagto, dt_credito, cod_banco, cod_agencia, lote, sequencia) "
                   "SELECT i, ?, 5, 1, 10, 1, 'B', " + dia + ", " + dia + ", 1, 123, 1 + i / 250 % 5, i FROM n",
               {ref, QString::number(a.ano) + "-01-02 00:00:00", QString::number(a.ano) + "-01-02 00:00:00"});
        for (int s = 1; s <= 3; ++s)
            r.exec(a.serie.arg(a.ordens) +
                       "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, tipo, indice, "
                       "situacao, valor) SELECT i, ?, ?, 5, 1, ?, 1 FROM n",
                   {ref, s, QString("BXb").mid(s - 1, 1)});
        r.exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote, "
               "Situacao) SELECT dt_pagto, dt_credito, cod_banco, cod_agencia, lote, COUNT(*), SUM(valor), 1 "
               "FROM espelho_conta WHERE data_ref_requerimento = ? GROUP BY dt_pagto, dt_credito, cod_banco, "
               "cod_agencia, lote",
               {ref});
        t.commit();
    });
}

struct AmbienteAtualizacao {
    QTemporaryDir dir;
    db::Params p;

    AmbienteAtualizacao()
    {
        p = parametrosBench(dir.path(), "benchatualiza");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.Sistema_Contas = "SysQVNFaturamento";
        db::Connection &r = *e.Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_Requerimento (cod_requerimento, descricao, tipo, Informa_Contas_e_Consumo, emite_os) "
               "VALUES (10, 'RELIGACAO', 2, 'A', 'S')");
        r.exec("INSERT INTO TIPO_REQUERIMENTOSMSEMAIL (Cod_requerimento, Tipo, Aplicacao, Mensagem) VALUES "
               "(10, 0, 2, 'SEU REQUERIMENTO FOI PAGO'), (10, 1, 2, 'Prezado cliente,')");
        r.exec(serie.arg(kGuias) +
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, tipo_requerimento, "
               "situacao, cod_ligacao, nome_requerente, telefone_celular_requerente, EmailRequerente, data_requerimento) "
               "SELECT i, '202403', 1, 10, 1, i, 'NOME', '11999998888', 'a@b.com.br', ? FROM n",
               {dia()});
        r.exec(serie.arg(kGuias) +
               "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dv_guia, "
               "situacao, dt_pagto, dt_credito, cod_banco, cod_agencia, lote, sequencia) "
               "SELECT i, '202403', 5, 1, 10, 1, 'D', ?, ?, 1, 123, 1 + i % 5, 1 + i / 5 FROM n",
               {dia(), dia()});
        for (int s = 1; s <= 3; ++s)
            r.exec(serie.arg(kGuias) +
                       "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, tipo, indice, "
                       "situacao, valor) SELECT i, '202403', ?, 5, 1, ?, 1 FROM n",
                   {s, QString("1I2").mid(s - 1, 1)});
        for (int l = 1; l <= kLotes; ++l)
            r.exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote, "
                   "Situacao) VALUES (?, ?, 1, 123, ?, ?, ?, 0)",
                   {dia(), dia(), l, kGuias / kLotes, (kGuias / kLotes) * 10});
        t.commit();
        rq::LeGrava_ControleTelas(true, e.Sistema_Contas, rq::kTelaSMSEmail, 1, "S");
        rq::LeGrava_ControleTelas(true, e.Sistema_Contas, rq::kTelaSMSEmail, 9, "S");
        historicoBench(*e.Conexao_Contas, r, 2000, 2000);
        historicoGuias(r);
        analisaBench(r);
        analisaBench(*e.Conexao_Contas);
    }
    ~AmbienteAtualizacao() { fechaBancosBench(p); }
};

// PostgreSQL: the CPU time (user and system) of the server process of the
// connection during the timed part, which the machine's load does not
// stretch as it does the wall time. Nothing on SQLite, where all of it is
// the program's own CPU time.
class CpuServidor {
public:
    explicit CpuServidor(db::Connection &c)
    {
        if (!c.dialect().isSQLite())
            stat_ = QString("/proc/%1/stat").arg(c.scalar("SELECT pg_backend_pid()").toLongLong());
    }
    void comeca() { inicio_ = agora(); }
    void para() { total_ += agora() - inicio_; }
    void anota(benchmark::State &state) const
    {
        if (!stat_.isEmpty())
            state.counters["cpu_servidor_ms"] = benchmark::Counter(total_, benchmark::Counter::kAvgIterations);
    }

private:
    double agora() const
    {
        QFile f(stat_);
        if (stat_.isEmpty() || !f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray s = f.readAll();
        // After the command's closing parenthesis: the state (3rd field),
        // ..., utime and stime (14th and 15th), in clock ticks.
        const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (campos.size() < 13)
            return 0;
        return double(campos[11].toLongLong() + campos[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    QString stat_;
    double inicio_ = 0, total_ = 0;
};

// Back to the written-off date, outside the timing; the content rows up
// to `manter` (earlier notices) stay. PostgreSQL: the dead rows of the
// round are vacuumed, so every round reads tables of the same size and
// statistics. Left to grow, a round late in the program scans several
// times the pages of the first, and its reads see row counts high enough
// to start a parallel worker (some 40 ms on a loaded machine): what a
// round costs would hang on how many ran before it.
void volta(db::Connection &r, qint64 manter = 0)
{
    db::Transaction t(r);
    // The years of closed requests, their guides and covers stay as a round
    // finds them: closed, paid.
    r.exec("UPDATE espelho_conta SET situacao = 'D' WHERE data_ref_requerimento = '202403'");
    r.exec("UPDATE Faturamento SET situacao = CASE cod_servico WHEN 1 THEN '1' WHEN 2 THEN 'I' ELSE '2' END "
           "WHERE data_ref_requerimento = '202403'");
    r.exec("UPDATE Requerimento SET situacao = 1 WHERE data_ref_requerimento = '202403'");
    r.exec("UPDATE capa_lote SET situacao = 0 WHERE dt_pagto = ?", {dia()});
    r.exec("DELETE FROM " + rq::tabContas(r, "MensagemLog"));
    r.exec("DELETE FROM " + rq::tabContas(r, "MENSAGEMCONTEUDO") + " WHERE MensagemConteudoId > ?", {manter});
    r.exec("DELETE FROM " + rq::tabContas(r, "auditoria"));
    t.commit();
    if (!r.dialect().isSQLite())
        for (const QString &tabela : {rq::tabReq(r, "espelho_conta"), rq::tabReq(r, "Faturamento"),
                                      rq::tabReq(r, "Requerimento"), rq::tabReq(r, "capa_lote"),
                                      rq::tabContas(r, "MensagemLog"), rq::tabContas(r, "MENSAGEMCONTEUDO"),
                                      rq::tabContas(r, "auditoria")})
            r.exec("VACUUM " + tabela);
}

// Each round from the written-off date (untimed), `rodada` timed, with
// its statements, round trips and the server's CPU time.
template <class Rodada>
void rodadas(benchmark::State &state, Rodada &&rodada)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    CpuServidor servidor(r);
    {
        ContagemBench conta(state);
        for (auto _ : state) {
            conta.pausa();
            volta(r);
            conta.retoma();
            servidor.comeca();
            rodada(r);
            servidor.para();
        }
    }
    servidor.anota(state);
}

// The grid the clerk saw: each round starts from the same date, so it is
// read once.
const rq::baixa::GradeCapas &grade(db::Connection &r)
{
    static const rq::baixa::GradeCapas g = rq::baixa::Preenche_Grade(r, kDia);
    return g;
}

void AtualizaData(benchmark::State &state)
{
    rodadas(state, [&](db::Connection &r) {
        const rq::baixa::Atualizacao a = rq::baixa::AtualizaData(r, kDia, grade(r), true, true);
        state.counters["pagos"] = double(a.pagos.size());
    });
}

// The same with the texts of earlier notices already stored, as in a
// database that has queued for years: each text is looked up among them.
void AtualizaDataComHistorico(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const qint64 anteriores = state.range(0);
    volta(r);
    r.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO " +
               rq::tabContas(r, "MENSAGEMCONTEUDO") +
               " (Assunto, ConteudoMsg) SELECT '', 'SEU REQUERIMENTO ' || i || ' FOI CONCLUIDO' FROM n",
           {anteriores});
    analisaBench(r);
    const qint64 manter = r.scalar("SELECT MAX(MensagemConteudoId) FROM " + rq::tabContas(r, "MENSAGEMCONTEUDO")).toLongLong();
    for (auto _ : state) {
        state.PauseTiming();
        volta(r, manter);
        state.ResumeTiming();
        const rq::baixa::Atualizacao a = rq::baixa::AtualizaData(r, kDia, grade(r), true, true);
        state.counters["pagos"] = double(a.pagos.size());
    }
    volta(r);
}

// The yardstick: the same rows changed and queued by set-wise statements.
void sqlDireto(db::Connection &r)
{
    const QString guias = "SELECT 1 FROM espelho_conta g WHERE g.dt_pagto = ? AND g.situacao = 'D' AND "
                          "g.num_requerimento = %1.num_requerimento AND g.data_ref_requerimento = "
                          "%1.data_ref_requerimento";
    const QString conteudo = rq::tabContas(r, "MENSAGEMCONTEUDO"), fila = rq::tabContas(r, "MensagemLog");
    db::Transaction t(r);
    // As the update: each statement planned for the date it is given, its
    // thousands of guides joined by sets, whatever the statistics say.
    if (!r.dialect().isSQLite())
        r.write("SELECT set_config(?, ?, true)", {"plan_cache_mode", "force_custom_plan"});
    db::planJoinsBySets(r, true);
    r.exec("UPDATE capa_lote SET situacao = 1 WHERE dt_pagto = ?", {dia()});
    // The lines from the date's guides, as the update reaches them: not each
    // line of every year looked up among the guides.
    r.exec("UPDATE Faturamento AS f SET situacao = CASE f.situacao WHEN '1' THEN 'B' WHEN 'I' THEN 'X' ELSE 'b' END "
           "FROM espelho_conta g WHERE f.situacao IN ('1', 'I', '2') AND g.dt_pagto = ? AND g.situacao = 'D' AND "
           "g.num_requerimento = f.num_requerimento AND g.data_ref_requerimento = f.data_ref_requerimento AND "
           "g.tipo = f.tipo AND g.indice = f.indice",
           {dia()});
    // Contents are numbered in request order: the queue rows find theirs
    // by arithmetic, as no index leads from a text to its row. The requests
    // are found still open, by the index of those, before they are paid.
    const QString aPagar = "situacao IN (0, 1) AND EXISTS (" + guias.arg("Requerimento") + ")";
    for (int canal : {0, 1}) {
        const qint64 base = r.scalar("SELECT COALESCE(MAX(MensagemConteudoId), 0) FROM " + conteudo).toLongLong();
        r.exec("INSERT INTO " + conteudo + " (Assunto, ConteudoMsg) SELECT ?, 'PAGO ' || num_requerimento || ? "
               "FROM Requerimento WHERE " + aPagar + " ORDER BY data_ref_requerimento, num_requerimento",
               {canal ? "REQUERIMENTO PAGO" : "", QString::number(canal), dia()});
        r.exec("INSERT INTO " + fila + " (Cod_ligacao, Data_proc, Num_requerimento, Data_ref_requerimento, "
               "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, Situacao, "
               "TipoDestinatario) SELECT cod_ligacao, '', num_requerimento, data_ref_requerimento, ?, "
               "telefone_celular_requerente, '', ?, 0, ? + num_requerimento, 0, 0 FROM Requerimento WHERE " + aPagar,
               {QDateTime::currentDateTime(), canal + 1, base, dia()});
    }
    r.exec("UPDATE Requerimento SET situacao = 2 WHERE " + aPagar, {dia()});
    r.exec("UPDATE espelho_conta SET situacao = 'B' WHERE dt_pagto = ? AND situacao = 'D'", {dia()});
    rq::Grava_AuditoriaEm(r, "0", "302", " ", " ", " ", "15/03/2024 10:00:00", "15/03/2024");
    t.commit();
}

void SqlDireto(benchmark::State &state)
{
    rodadas(state, [](db::Connection &r) { sqlDireto(r); });
}

void Razao(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    razaoAlternada(state, [&](bool) { volta(r); }, [&] { sqlDireto(r); },
                   [&] {
                       const rq::baixa::Atualizacao a = rq::baixa::AtualizaData(r, kDia, grade(r), true, true);
                       benchmark::DoNotOptimize(a.pagos.size());
                   },
                   1.8);
}

} // namespace

BENCHMARK(AtualizaData)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(AtualizaDataComHistorico)->Arg(tamanhoBench(100000))->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(Razao)->Name("AtualizaData/Razao")->Iterations(iteracoesBench(15))->Unit(benchmark::kMillisecond)->UseRealTime();

// RQ_BENCH_PLANO=analyze on PostgreSQL: one update's statements with their
// plans, rows and pages (auto_explain) in the server's log, before the runs.
void planosNoLog()
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    if (qEnvironmentVariable("RQ_BENCH_PLANO") != "analyze" || r.dialect().isSQLite())
        return;
    volta(r);
    r.exec("LOAD 'auto_explain'");
    for (const char *s : {"auto_explain.log_min_duration = 0", "auto_explain.log_analyze = on",
                          "auto_explain.log_buffers = on", "auto_explain.log_wal = on",
                          "auto_explain.log_nested_statements = on", "log_min_duration_statement = 0"})
        r.exec(QString("SET ") + s);
    rq::baixa::AtualizaData(r, kDia, grade(r), true, true);
    r.exec("SET auto_explain.log_min_duration = -1");
    r.exec("SET log_min_duration_statement = -1");
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    AmbienteAtualizacao ambiente;
    planosNoLog();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
