// The consultation's work-order page of a request in a group of 20 requests
// with 200 work orders (teams, classifications, supervision, services used)
// and a picture folder of 10,000 files, against the raw set-based queries
// that read the same data plus one listing of the folder, on the backend
// named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "consult/consulta_os.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRequerimentosGrupo = 20;
constexpr int kOrdensPorRequerimento = 10;
const int kArquivos = tamanhoBench(10000);

struct AmbienteConsulta {
    QTemporaryDir dir;
    QString pasta;
    db::Params p;

    AmbienteConsulta()
    {
        p = parametrosBench(dir.path(), "benchconsulta");
        abreBancosBench(p);
        db::Connection &k = *rq::estado().Conexao_Contas;
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        {
            db::Transaction t(r);
            // A chain: each request follows the one before it.
            r.exec(serie.arg(kRequerimentosGrupo) +
                   "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                   "tipo_requerimento, situacao, num_requerimento_orig, data_ref_requerimento_orig) "
                   "SELECT i, '202403', 1, 1, 3, i - 1, CASE WHEN i = 1 THEN '' ELSE '202403' END FROM n");
            r.exec(serie.arg(kRequerimentosGrupo * kOrdensPorRequerimento) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, natureza, "
                   "observacao, num_hidrometro, leitura_hidrometro, cod_veiculo) "
                   "SELECT i, 2024, i % 10, 1 + (i - 1) / " + QString::number(kOrdensPorRequerimento) +
                   ", '202403', '3', 'CONSERTO', 'FEITO', 'A1', i, 1 FROM n");
            r.exec("INSERT INTO veiculo (cod_veiculo, placa) VALUES (1, 'ABC1234')");
            r.exec("INSERT INTO equipe (cod_equipe, cod_membro, cod_membro_exec, descricao, situacao) "
                   "VALUES (1, 1, 1, 'CAMPO', 'A'), (1, 1, 2, 'CAMPO', 'A')");
            r.exec("INSERT INTO equipe_membro (cod_membro, nome) VALUES (1, 'ANA'), (2, 'ZE')");
            r.exec("INSERT INTO OS_Equipe (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) "
                   "SELECT num_os, ano_os, 1, 1, 1 FROM OS");
            r.exec("INSERT INTO OS_Equipe (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) "
                   "SELECT num_os, ano_os, 1, 1, 2 FROM OS");
            r.exec("INSERT INTO OS_CadClassif (cod_classif, descricao) VALUES (1, 'URGENTE'), (2, 'NOTURNO')");
            r.exec("INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT 1, num_os, ano_os FROM OS");
            r.exec("INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT 2, num_os, ano_os FROM OS "
                   "WHERE num_os % 2 = 0");
            r.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, situacao) "
                   "SELECT 1, num_os, ano_os, '1', 'OK', 1 FROM OS");
            r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, converte_hora) VALUES (1, 'TUBO', 'M', 'N')");
            r.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor) SELECT 1, '202403', 1, 0, num_os, ano_os, 1, 5 FROM OS "
                   "WHERE num_requerimento = 1");
            t.commit();
        }
        historicoBench(k, r, 10000, 10000);
        k.exec("ANALYZE");
        r.exec("ANALYZE");
        pasta = dir.filePath("fotos");
        QDir().mkpath(pasta);
        for (int i = 0; i < kArquivos; ++i) {
            // One picture per order, the rest belongs to other orders.
            const qint64 num = 1 + i % 400;
            QFile f(pasta + QString("/FOTO_%1_%2%3%4.JPG")
                                .arg(i, 7, 10, QChar('0'))
                                .arg(num, 6, 10, QChar('0'))
                                .arg(2024)
                                .arg(num % 10));
            f.open(QIODevice::WriteOnly);
        }
    }
    ~AmbienteConsulta() { fechaBancosBench(p); }
};

AmbienteConsulta *gAmbiente = nullptr;

void PaginaGrupo(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &k = *rq::estado().Conexao_Contas;
    for (auto _ : state) {
        const rq::consulta::PaginaOS p = rq::consulta::LePaginaOS(r, k, 10, "202403", 3, false);
        const QHash<qint64, QStringList> porChave = rq::consulta::ImagensPorChave(
            QDir(gAmbiente->pasta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted));
        int imagens = 0;
        for (const rq::consulta::OSConsulta &o : p.ordens)
            imagens += int(porChave.value(o.chaveImagem).size());
        state.counters["ordens"] = double(p.ordens.size());
        state.counters["imagens"] = double(imagens);
    }
}

// The yardstick: the group's orders with their rows, read set-based, and
// one listing of the folder.
void SqlDireto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const QString grupo = "o.num_requerimento BETWEEN 1 AND " + QString::number(kRequerimentosGrupo) +
                          " AND o.data_ref_requerimento = '202403'";
    const QStringList sqls{
        "SELECT o.* FROM OS o WHERE " + grupo + " ORDER BY o.ano_os DESC, o.num_os",
        "SELECT e.num_os, m.nome, q.descricao FROM OS_Equipe e JOIN equipe q ON q.cod_equipe = e.cod_equipe JOIN "
        "equipe_membro m ON m.cod_membro = e.cod_membro_exec JOIN OS o ON o.num_os = e.num_os AND o.ano_os = e.ano_os "
        "WHERE " + grupo,
        "SELECT c.num_os, k.descricao FROM OS_Classif c JOIN OS_CadClassif k ON k.cod_classif = c.cod_classif JOIN OS o "
        "ON o.num_os = c.num_os AND o.ano_os = c.ano_os WHERE " + grupo,
        "SELECT s.num_os, s.observacoes FROM OS_SUPERVISAO s JOIN OS o ON o.num_os = s.num_os AND o.ano_os = s.ano_os "
        "WHERE " + grupo,
        "SELECT b.valor FROM Orcamento b WHERE b.num_requerimento = 10 AND b.origem = 0"};
    for (int i = 0; i < sqls.size(); ++i)
        imprimePlanoBench(r, ("consulta " + std::to_string(i)).c_str(), sqls[i], {});
    for (auto _ : state) {
        size_t n = 0;
        for (const QString &s : sqls)
            n += r.query(s).size();
        n += QDir(gAmbiente->pasta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted).size();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(PaginaGrupo)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    AmbienteConsulta ambiente;
    gAmbiente = &ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
