// One pass of the correspondence listing over 50,000 sent messages of one
// zone: the listing rows written into TEMPORARIO2, against one raw
// INSERT ... SELECT of the same rows, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "messages/listagem_corresp.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Only the messages grow with the bench size: users stay at 500 and contents at 50, so 50,000
// messages mean 100 to each user and 1,000 to each content.
const int kMensagens = tamanhoBench(50000);

struct AmbienteListagem {
    QTemporaryDir dir;
    db::Params p;

    AmbienteListagem()
    {
        p = parametrosBench(dir.path(), "benchlstcorresp");
        abreBancosBench(p);
        db::Connection &k = *rq::estado().Conexao_Contas;
        // Yields i = 1 up to the number put in for %1, so the server makes the rows itself and
        // each load is one statement.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction t(k);
        k.exec(serie.arg(500) + "INSERT INTO Usuario (cod_ligacao, dv_ligacao, nome, quadrante_zona, "
                                "sub_quadrante_rota) SELECT i, 1, 'NOME ' || i, '1', 1 FROM n");
        k.exec(serie.arg(50) + "INSERT INTO MENSAGEMCONTEUDO (Assunto, ConteudoMsg) SELECT 'ASSUNTO', "
                               "'TEXTO<BR>' || i FROM n");
        // The remainders keep each message on an existing user (1 to 500) and content (1 to 50): i
        // = 1234 gives user 235, content 35 and type 1. The content ids are not set above, so this
        // counts on their being numbered from 1; a message without its content would drop out of
        // the yardstick's inner join.
        k.exec(serie.arg(kMensagens) +
               "INSERT INTO MensagemLog (Cod_ligacao, Data_proc, num_requerimento, Data_ref_requerimento, "
               "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, TipoDestinatario, "
               "Situacao) SELECT 1 + i % 500, '202402', i, '202402', ?, '11999998888', 'a@b.com', i % 3, 0, "
               "1 + i % 50, 0, 1 FROM n",
               {QDateTime(QDate(2024, 2, 10), QTime(8, 0))});
        t.commit();
        // Comes after the commit, so the statistics cover the loaded rows.
        analisaBench(k);
    }
    // This body runs before the members are destroyed, so the databases are closed before dir
    // removes their directory.
    ~AmbienteListagem() { fechaBancosBench(p); }
};

void PassoListagem(benchmark::State &state)
{
    db::Connection &k = *rq::estado().Conexao_Contas;
    // Month, zone and status must match the seeded rows, or the pass would time an empty listing.
    // Built outside the loop, the filters cost the timing nothing.
    const auto f = rq::mensagens::DefineFiltros(rq::mensagens::TipoFiltroData::PorMes, "02/2024", {}, {}, {}, true,
                                                true, true, false);
    const auto s = rq::mensagens::SelecaoZonas({" 1"}, true);
    for (auto _ : state) {
        db::Transaction t(k);
        // Clearing the previous pass's rows is timed here and in the yardstick alike.
        k.exec("DELETE FROM TEMPORARIO2");
        int contador = 0;
        // Overwritten on each pass, not summed: it reports the rows of the last one.
        state.counters["linhas"] = rq::mensagens::PreencheListagem(k, s, f, false, true, contador);
        t.commit();
    }
}

// The yardstick: the same rows copied by one plain statement.
void InsertSelectDireto(benchmark::State &state)
{
    db::Connection &k = *rq::estado().Conexao_Contas;
    // ControleLogId breaks ties within a type, so the numbering is the same on each run.
    const QString n = k.dialect().castText("ROW_NUMBER() OVER (ORDER BY m.TipoMensagem, m.ControleLogId)");
    const QString sql = "INSERT INTO TEMPORARIO2 (Indice, Campo01, Campo02, campo03, Campo04, campo05, Campo06, "
                        "Campo07, campo08, campo09, campo12, valor06, valor13, valor14, valor15, memo01, memo02) "
                        "SELECT " + n + ", m.Celular, " + k.dialect().dateText("m.DataHoraEnvio") + ", " +
                        k.dialect().castText("m.num_requerimento") +
                        ", m.Data_ref_requerimento, 'E', u.nome, m.Data_proc, c.Assunto, 'SMS', m.Email, "
                        "u.cod_ligacao, u.dv_ligacao, 1, m.TipoMensagem, c.ConteudoMsg, '-' FROM MensagemLog m "
                        "INNER JOIN MensagemConteudo c ON c.MensagemConteudoId = m.MensagemConteudoId "
                        "INNER JOIN Usuario u ON u.cod_ligacao = m.Cod_ligacao WHERE u.quadrante_zona = '1' "
                        "AND m.DataHoraEnvio >= ? AND m.DataHoraEnvio < ? AND m.Situacao IN (1, 4)";
    // Half-open range: midnight of 1 March is out, while all of 29 February is in.
    const db::Binds b{QDateTime(QDate(2024, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 1), QTime(0, 0))};
    for (auto _ : state) {
        db::Transaction t(k);
        k.exec("DELETE FROM TEMPORARIO2");
        state.counters["linhas"] = k.exec(sql, b);
        t.commit();
    }
}

} // namespace

BENCHMARK(PassoListagem)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));
BENCHMARK(InsertSelectDireto)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Must exist before the benchmarks run, since both take their connection from the global state
    // it opens.
    AmbienteListagem ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
