// The consultation's work-order page of a request in a group of 20 requests
// with 200 work orders (teams, classifications, supervision, services used,
// a meter exchange at every tenth, on its request's connection) and a
// picture folder of 10,000 files, against the raw set-based queries
// that read the same data plus one listing of the folder, on the backend
// named by RQ_BENCH_BACKEND (sqlite|postgres). Around the group, a year of
// other closed requests and their orders with the same kinds of rows, and
// RQ_BENCH_TAMANHO adds years of them: the order tables hold about ten
// thousand orders at the default size and ten times as many at 10x. With
// RQ_BENCH_PLANO=analyze on PostgreSQL the first and the seventh reading of
// each page before the runs print every statement's plan, rows and pages.

#include "common/estado/estado.h"
#include "common/regras.h"
#include "consult/consulta_os.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int kRequerimentosGrupo = 20;
constexpr int kOrdensPorRequerimento = 10;
const int kArquivos = tamanhoBench(10000);
constexpr int kOrdensAno = 10000;
// The group's requests' connections, apart from the history's (1..kOrdensAno).
constexpr int kLigacaoGrupo = 900000;

// A year's closed orders 1..n (their requests' connection is the order's
// number, as the history writes it) with what an executed order keeps: two
// team members, a classification, a supervision step and, every tenth, a
// meter exchange.
void ordensFechadas(db::Connection &k, db::Connection &r, int ano, int n)
{
    const QString serie = QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
    {
        db::Transaction t(r);
        for (int membro = 1; membro <= 2; ++membro)
            r.exec(serie + "INSERT INTO OS_Equipe (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) "
                           "SELECT i, ?, 1, 1, ? FROM n",
                   {ano, membro});
        r.exec(serie + "INSERT INTO OS_Classif (cod_classif, num_os, ano_os) SELECT 1 + i % 2, i, ? FROM n", {ano});
        r.exec(serie + "INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, situacao) "
                       "SELECT 1, i, ?, '2', 'OK', 1 FROM n",
               {ano});
        t.commit();
    }
    db::Transaction t(k);
    k.exec(serie + "INSERT INTO DadosAdicionaisUsuario13 (Cod_Ligacao, Num_OS, Ano_OS, HidrometroAnt, LeituraAnt, "
                   "HidrometroTroca, LeituraTroca, Data_Proc, Data_troca, Situacao) "
                   "SELECT i, i, ?, 'H', 10, 'H', 12, ?, ?, 'C' FROM n WHERE i % 10 = 0",
           {ano, QString::number(ano) + "12", QDateTime(QDate(ano, 12, 10), QTime(0, 0))});
    t.commit();
}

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
                   "tipo_requerimento, situacao, num_requerimento_orig, data_ref_requerimento_orig, cod_ligacao) "
                   "SELECT i, '202403', 1, 1, 3, i - 1, CASE WHEN i = 1 THEN '' ELSE '202403' END, " +
                   QString::number(kLigacaoGrupo) + " + i FROM n");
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
        {
            db::Transaction t(k);
            k.exec(serie.arg(kRequerimentosGrupo * kOrdensPorRequerimento) +
                       "INSERT INTO DadosAdicionaisUsuario13 (Cod_Ligacao, Num_OS, Ano_OS, HidrometroAnt, LeituraAnt, "
                       "HidrometroTroca, LeituraTroca, Data_Proc, Data_troca, Situacao) SELECT " +
                       QString::number(kLigacaoGrupo) + " + 1 + (i - 1) / " + QString::number(kOrdensPorRequerimento) +
                       ", i, 2024, 'H', 10, 'A1', i, '202403', ?, 'C' FROM n WHERE i % 10 = 0",
                   {QDateTime(QDate(2024, 3, 10), QTime(0, 0))});
            t.commit();
        }
        {
            // The year before the group's, at every size.
            const int n = tamanhoBench(kOrdensAno);
            const QString anterior =
                QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
            const QDateTime dia(QDate(2023, 12, 10), QTime(0, 0));
            db::Transaction t(r);
            r.exec(anterior + "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, "
                              "tipo_requerimento, situacao, cod_ligacao, nome_requerente, data_requerimento) "
                              "SELECT i, '202312', 5, 1, 4, i, 'REQUERENTE', ? FROM n",
                   {dia});
            r.exec(anterior + "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, "
                              "tipo, natureza, data_os_emissao, data_os_executado, cod_ligacao) "
                              "SELECT i, 2023, 3, i, '202312', '4', 0, 'SERVICO', ?, ?, i FROM n",
                   {dia, dia});
            t.commit();
            ordensFechadas(k, r, 2023, n);
        }
        historicoBench(k, r, kOrdensAno, kOrdensAno);
        cadaAnoHistoricoBench(kOrdensAno, kOrdensAno,
                              [&](const AnoHistoricoBench &a) { ordensFechadas(k, r, a.ano, a.ordens); });
        analisaBench(k);
        analisaBench(r);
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
    ContagemBench conta(state);
    for (auto _ : state) {
        const rq::consulta::PaginaOS p = rq::consulta::LePaginaOS(r, k, 10, "202403", 3, false);
        const QHash<qint64, QStringList> porChave = rq::consulta::ImagensPorChave(
            QDir(gAmbiente->pasta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted));
        int imagens = 0;
        for (const rq::consulta::OSConsulta &o : p.ordens)
            imagens += int(porChave.value(o.chaveImagem).size());
        state.counters["ordens"] = double(p.ordens.size());
        state.counters["imagens"] = double(imagens);
        // The meter exchanges the page found (in each one's observation).
        state.counters["trocas"] = double(std::count_if(p.ordens.begin(), p.ordens.end(), [](const auto &o) {
            return o.celulas[11].contains("HOUVE RES");
        }));
    }
}

// The page of a request no other follows (the year before's, one order):
// what most pages are, the look-up for followers finding none.
void PaginaIsolada(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &k = *rq::estado().Conexao_Contas;
    ContagemBench conta(state);
    for (auto _ : state) {
        const rq::consulta::PaginaOS p = rq::consulta::LePaginaOS(r, k, 5, "202312", 4, false);
        state.counters["ordens"] = double(p.ordens.size());
    }
}

// The yardstick: the group's orders with their rows, vehicles and meter
// exchanges and the request's services, read set-based, and one listing of
// the folder.
void SqlDireto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &k = *rq::estado().Conexao_Contas;
    const QString grupo = "o.num_requerimento BETWEEN 1 AND " + QString::number(kRequerimentosGrupo) +
                          " AND o.data_ref_requerimento = '202403'";
    const QStringList sqls{
        "SELECT o.* FROM OS o WHERE " + grupo + " ORDER BY o.ano_os DESC, o.num_os",
        "SELECT e.num_os, m.nome, q.descricao FROM OS_Equipe e JOIN equipe q ON q.cod_equipe = e.cod_equipe JOIN "
        "equipe_membro m ON m.cod_membro = e.cod_membro_exec JOIN OS o ON o.num_os = e.num_os AND o.ano_os = e.ano_os "
        "WHERE " + grupo,
        "SELECT c.num_os, k.descricao FROM OS_Classif c JOIN OS_CadClassif k ON k.cod_classif = c.cod_classif JOIN OS o "
        "ON o.num_os = c.num_os AND o.ano_os = c.ano_os WHERE " + grupo,
        "SELECT v.placa FROM veiculo v WHERE v.cod_veiculo IN (SELECT o.cod_veiculo FROM OS o WHERE " + grupo + ")",
        "SELECT s.num_os, s.observacoes FROM OS_SUPERVISAO s JOIN OS o ON o.num_os = s.num_os AND o.ano_os = s.ano_os "
        "WHERE " + grupo,
        "SELECT b.valor FROM Orcamento b WHERE b.num_requerimento = 10 AND b.data_ref_requerimento = '202403' AND "
        "b.origem = 0"};
    const QString trocas = "SELECT d.num_os, d.LeituraTroca - d.LeituraAnt FROM " +
                           rq::TabelaContas(k, "DadosAdicionaisUsuario13") + " d JOIN " + rq::TabelaRequerimento(k, "OS") +
                           " o ON o.num_os = d.num_os AND o.ano_os = d.ano_os WHERE " + grupo;
    for (int i = 0; i < sqls.size(); ++i)
        imprimePlanoBench(r, ("consulta " + std::to_string(i)).c_str(), sqls[i], {});
    imprimePlanoBench(k, "consulta trocas", trocas, {});
    ContagemBench conta(state);
    for (auto _ : state) {
        size_t n = 0;
        for (const QString &s : sqls)
            n += r.query(s).size();
        n += k.query(trocas).size();
        n += QDir(gAmbiente->pasta).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted).size();
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(PaginaGrupo)->Unit(benchmark::kMillisecond);
BENCHMARK(PaginaIsolada)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    AmbienteConsulta ambiente;
    gAmbiente = &ambiente;
    if (qEnvironmentVariable("RQ_BENCH_PLANO") == "analyze") {
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        db::Connection &k = *rq::estado().Conexao_Contas;
        // Past the fifth run the server may keep one plan for every value.
        for (int i = 0; i < 7; ++i) {
            std::optional<PlanosDaSessaoBench> planos;
            if (i == 0 || i == 6)
                planos.emplace(std::initializer_list<db::Connection *>{&r, &k});
            rq::consulta::LePaginaOS(r, k, 10, "202403", 3, false);
            rq::consulta::LePaginaOS(r, k, 5, "202312", 4, false);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
