// Loading the message queue window's list: 20,000 queued messages of
// existing requests (the request-mode load: counts, then the rows joined to
// their requests and texts), against the raw count and row queries, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "common/regras.h"
#include "messages/fila.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Loads the queue through the functions of rq::mensagens and, as the yardstick, runs a count and a
// joined SELECT directly. AmbienteFila first fills two databases: requests in one, texts and
// messages in the other. Each message has its request and its text, so the inner joins drop none.
// Both benchmarks then find the accounts connection in rq::estado().
const int kMensagens = tamanhoBench(20000);

struct AmbienteFila {
    QTemporaryDir dir;
    db::Params p;

    AmbienteFila()
    {
        p = parametrosBench(dir.path(), "benchfila");
        abreBancosBench(p);
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        // Numbers 1 to kMensagens under 202402 are the pair the messages below carry; a message
        // without its request would drop out of the join.
        r.exec(serie.arg(kMensagens) +
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, tipo_requerimento, "
               "nome_requerente) SELECT i, '202402', 1, 10, ' NOME ' FROM n");
        db::Transaction t(k);
        k.exec(serie.arg(50) + "INSERT INTO MENSAGEMCONTEUDO (Assunto, ConteudoMsg) SELECT '', 'TEXTO ' || i FROM n");
        // The text number runs from 1 to 50: i = 49 gives 50 and i = 50 gives 1. This counts on
        // the fifty texts just inserted having been numbered from 1. Situacao 0 puts every message
        // in the yardstick's count.
        k.exec(serie.arg(kMensagens) +
               "INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, DataHoraEnvio, "
               "Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, Situacao) "
               "SELECT 0, '', i, '202402', ?, '11999998888', 'a@b.com', i % 3, 0, 1 + i % 50, 0, 0 FROM n",
               {QDateTime(QDate(2024, 2, 1), QTime(8, 0))});
        t.commit();
        // Both databases, because the rows are joined across them.
        analisaBench(k);
        analisaBench(r);
    }
    ~AmbienteFila() { fechaBancosBench(p); }
};

void CarregaFila(benchmark::State &state)
{
    db::Connection &k = *rq::estado().Conexao_Contas;
    for (auto _ : state) {
        const rq::mensagens::Contagens c = rq::mensagens::ContaFila(k);
        // Counts, rows and marking are timed together, as one load of the list.
        QVector<rq::mensagens::LinhaFila> l = rq::mensagens::LinhasFilaRequerimento(k, rq::mensagens::OpGeral);
        rq::mensagens::MarcaCarregadas(l, rq::mensagens::ModoRequerimento);
        state.counters["linhas"] = double(l.size());
        benchmark::DoNotOptimize(c);
    }
}

// The yardstick: the same count and the same rows, read raw.
void SqlDireto(benchmark::State &state)
{
    db::Connection &k = *rq::estado().Conexao_Contas;
    // tabReq names the request table as the accounts connection reaches it, so one statement can
    // join both databases. A request is matched by number and reference month together.
    const QString sql = "SELECT m.*, r.nome_requerente, c.Assunto FROM MensagemLog m INNER JOIN " +
                        rq::tabReq(k, "Requerimento") +
                        " r ON r.num_requerimento = m.num_requerimento AND r.data_ref_requerimento = "
                        "m.Data_ref_requerimento INNER JOIN MENSAGEMCONTEUDO c ON c.MensagemConteudoId = "
                        "m.MensagemConteudoId WHERE m.Situacao = 0";
    for (auto _ : state) {
        // size() is the number of rows returned, and a COUNT returns one, so n ends at 20,001 for
        // 20,000 messages. It serves to keep both results in use.
        size_t n = k.query("SELECT COUNT(*) FROM MensagemLog WHERE Situacao = 0").size();
        n += k.query(sql).size();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(CarregaFila)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Lives until main ends, so the connections stay open for the whole run.
    AmbienteFila ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
