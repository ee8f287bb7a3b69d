// Sending 500 queued requests to the remote work-order database (each with
// its customer, connection, meter, street and work order), against the raw
// upserts of the same remote rows, one transaction per request, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres). Every run changes the
// registers between two versions, so both sides write rows that really
// change (an upsert of a row as it is writes nothing on SQLite).

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/regras.h"
#include "web/remote/envio_remoto.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

const int kPedidos = tamanhoBench(500);
const QStringList kTabelas{"RUA", "BAIRRO", "CLIENTE", "LIGACAO", "HIDROMETRO", "ORDEM_SERVICO"};

struct AmbienteRemoto {
    QTemporaryDir dir;
    db::Params p;
    rq::reqremoto::ParametrosReqRemoto remoto;

    AmbienteRemoto()
    {
        p = parametrosBench(dir.path(), "benchremoto");
        abreBancosBench(p);
        rq::estado().parametrosBanco = p;
        schema::criaBancoAvulso(p, schema::Banco::Remoto, "REMOTO");
        remoto.vUsaReqRemoto = true;
        remoto.vNomeBase_ReqRemoto = "REMOTO";
        if (p.backend == db::Backend::PostgreSQL) {
            remoto.vServidor_reqRemoto = p.pgHost;
            remoto.vTrusted_reqRemoto = "True";
        }
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction tk(k);
        k.exec("INSERT INTO bairro (cod_bairro, nome_bairro) VALUES (1, 'CENTRO')");
        k.exec(serie.arg(50) + "INSERT INTO logradouro (cod_logradouro, tipo, nome_logradouro, cep, cod_bairro) "
                               "SELECT i, 'RUA', 'RUA ' || i, '12345-678', 1 FROM n");
        k.exec(serie.arg(kPedidos) +
               "INSERT INTO usuario (cod_ligacao, nome, telefone, end_imo, num_imo, servico, situacao, economia_dom, "
               "hidrometro, leitura14, leitura13, leitura12, leitura11, leitura10, leitura9, leitura8) "
               "SELECT i, 'CLIENTE ' || i, '1633334444', 1 + i % 50, '10', 1, 'A', 1, 'HD' || i, "
               "'00000150001' || '10052024', '00000140000' || '10042024', '00000130000' || '10032024', "
               "'00000120000' || '10022024', '00000110000' || '10012024', '00000100000' || '10122023', "
               "'00000090000' || '10112023' FROM n");
        tk.commit();
        db::Transaction tr(r);
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, origem_os) VALUES (5, 'REMOTO', 91)");
        r.exec(serie.arg(kPedidos) +
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, cod_ligacao, "
               "tipo_requerimento, nome_requerente, end_requerente, end_num_requerente) "
               "SELECT i, '202405', 1, i, 5, 'REQUERENTE ' || i, 1 + i % 50, 10 FROM n");
        r.exec(serie.arg(kPedidos) + "INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento) "
                                     "SELECT i, 2024, i, '202405' FROM n");
        r.exec(serie.arg(kPedidos) + "INSERT INTO TempReqRemoto (Num_requerimento, data_ref, situacao, Memo01, Memo02) "
                                     "SELECT i, '202405', '0', ' ', ' ' FROM n");
        tr.commit();
        analisaBench(k);
        analisaBench(r);
    }
    ~AmbienteRemoto()
    {
        if (p.backend == db::Backend::PostgreSQL)
            schema::apagaBanco(p, "REMOTO");
        fechaBancosBench(p);
    }
    // The queue back to waiting, its log rows gone, the registers in the
    // other version.
    void reabre()
    {
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        db::Connection &k = *rq::estado().Conexao_Contas;
        r.exec("DELETE FROM TempReqRemoto WHERE situacao = 'L'");
        r.exec("UPDATE TempReqRemoto SET situacao = '0'");
        versao = 1 - versao;
        const QString v = versao ? " B" : " A";
        k.exec("UPDATE bairro SET nome_bairro = ?", {"CENTRO" + v});
        k.exec("UPDATE logradouro SET nome_logradouro = 'RUA ' || cod_logradouro || ?", {v});
        k.exec("UPDATE usuario SET nome = 'CLIENTE ' || cod_ligacao || ?, hidrometro = 'HD' || cod_ligacao || ?, "
               "num_imo = ?",
               {v, v, versao ? "11" : "10"});
        r.exec("UPDATE Requerimento SET nome_requerente = 'REQUERENTE ' || num_requerimento || ?", {v});
    }
    int versao = 0;
};

AmbienteRemoto *gAmbiente = nullptr;

QHash<QString, QString> chaves{{"RUA", "COD_RUA"},       {"BAIRRO", "COD_BAIRRO"},     {"CLIENTE", "COD_CLIENTE"},
                               {"LIGACAO", "IDENT_LIG"}, {"HIDROMETRO", "IDENT_LIG"}, {"ORDEM_SERVICO", "Cod_requerimento"},
                               {"SERVICO", "SERVICO"}};

// The remote rows of one version, as the export wrote them.
QHash<QString, db::Rows> linhasRemotas()
{
    auto remoto = rq::reqremoto::ConectaBancoReqRemoto(gAmbiente->remoto);
    QHash<QString, db::Rows> linhas;
    for (const QString &t : kTabelas + QStringList{"SERVICO"})
        linhas[t] = remoto->query("SELECT * FROM " + t + " ORDER BY " + chaves[t]);
    return linhas;
}
QHash<QString, db::Rows> gVersoes[2];

bool envia()
{
    return rq::web::ExportaReqRemoto(*rq::estado().Conexao_Requerimento, *rq::estado().Conexao_Contas,
                                     gAmbiente->remoto, 0);
}

void EnviaFila(benchmark::State &state)
{
    caixa::Roteiro boxes;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        gAmbiente->reabre();
        conta.retoma();
        benchmark::DoNotOptimize(envia());
    }
    state.counters["pedidos"] = kPedidos;
}

// The yardstick: the remote rows the export writes, upserted from the other
// version's copy, the types in one transaction and then one transaction per
// request, as the export must.
class Upserts {
public:
    Upserts() : remoto_(rq::reqremoto::ConectaBancoReqRemoto(gAmbiente->remoto)) {}
    // The other version's rows, so that every upsert changes its row.
    void troca() { gAmbiente->versao = 1 - gAmbiente->versao; }
    void operator()()
    {
        const QHash<QString, db::Rows> &linhas = gVersoes[gAmbiente->versao];
        {
            db::Transaction t(*remoto_);
            for (const db::Row &s : linhas["SERVICO"])
                upsert("SERVICO", s);
            t.commit();
        }
        for (int i = 0; i < kPedidos; ++i) {
            db::Transaction t(*remoto_);
            for (const QString &tab : kTabelas) {
                const db::Rows &r = linhas[tab];
                // Streets and the district repeat; one row per request as the export writes them.
                upsert(tab, r.at(i % r.size()));
            }
            t.commit();
        }
    }

private:
    void upsert(const QString &t, const db::Row &row)
    {
        QStringList marcas, troca;
        db::Binds b;
        for (int i = 0; i < row.size(); ++i) {
            marcas << "?";
            b << row.at(i);
            if (row.names().at(i).compare(chaves[t], Qt::CaseInsensitive) != 0)
                troca << row.names().at(i) + " = excluded." + row.names().at(i);
        }
        remoto_->exec("INSERT INTO " + t + " (" + row.names().join(", ") + ") VALUES (" + marcas.join(", ") +
                          ") ON CONFLICT (" + chaves[t] + ") DO UPDATE SET " + troca.join(", "),
                      b);
    }
    std::unique_ptr<db::Connection> remoto_;
};

void UpsertsDiretos(benchmark::State &state)
{
    Upserts upserts;
    ContagemBench conta(state);
    for (auto _ : state) {
        conta.pausa();
        upserts.troca();
        conta.retoma();
        upserts();
    }
    state.counters["pedidos"] = kPedidos;
}

// Both in turns: the yardstick writes the other version, the export then
// switches the registers back and sends them.
void Razao(benchmark::State &state)
{
    caixa::Roteiro boxes;
    Upserts upserts;
    razaoAlternada(
        state, [&](bool rotina) { rotina ? gAmbiente->reabre() : upserts.troca(); }, [&] { upserts(); },
        [&] { benchmark::DoNotOptimize(envia()); }, 2.0);
}

} // namespace

BENCHMARK(EnviaFila)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));
BENCHMARK(UpsertsDiretos)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3));
BENCHMARK(Razao)->Name("EnviaFila/Razao")->Iterations(iteracoesBench(5))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    AmbienteRemoto ambiente;
    gAmbiente = &ambiente;
    {
        // A send of each version: the rows the yardstick writes.
        caixa::Roteiro boxes;
        for (int v = 0; v < 2; ++v) {
            ambiente.reabre();
            rq::web::ExportaReqRemoto(*rq::estado().Conexao_Requerimento, *rq::estado().Conexao_Contas, ambiente.remoto, 0);
            gVersoes[ambiente.versao] = linhasRemotas();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gAmbiente = nullptr;
}
