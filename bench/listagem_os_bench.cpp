// The work-order listing "Resumo das OS" of a month's 20,000 work orders
// with their supervision history, classifications and teams shown
// (PreencheListagemOS), listed as a clerk does, by their issue date within
// the month, against the raw statements it sends (the base query, the reads
// of what the rows show, the rows blind in sets), on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). Goal: within 1.5 times the yardstick.
// RQ_BENCH_TAMANHO adds years of closed orders of a listed kind that only
// the period leaves out.

#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "orders/supervision/listagem_os.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"
#include "platform/db/lote.h"

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

const int kOrdensLO = tamanhoBench(20000);

struct AmbienteListagem {
    QTemporaryDir dir;
    db::Params p;
    QString tabela;

    AmbienteListagem()
    {
        p = parametrosBench(dir.path(), "benchlistos");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        db::Connection &c = *e.Conexao_Contas;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento) VALUES (1, '202311', '202312')");
        c.exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (1, 'CENTRO', 1)");
        c.exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, Tipo, cod_bairro, situacao) "
               "VALUES (12, 'DAS FLORES', 'RUA', 1, 'A')");
        db::Connection &r = *e.Conexao_Requerimento;
        // The years of closed orders come first, in the older pages, as
        // time writes them.
        historicoBench(c, r, 20000, 20000);
        db::Transaction t(r);
        // The old years' kind (historicoBench's) is listed as any other.
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_os, emite_vistoria, "
               "TempoExecucao) VALUES (5, 2, 'A', 'CONSERTO', 'S', '00N00', 'D002'), "
               "(1, 2, 'A', 'SERVICO', 'S', '00N00', 'D002')");
        r.exec("INSERT INTO equipe_membro (cod_membro, nome, supervisor_os) VALUES (1, 'JOSE', 'S')");
        r.exec("INSERT INTO EQUIPE (cod_equipe, cod_membro, cod_membro_exec, descricao, situacao) VALUES (1, 1, 1, 'TURMA', 'A')");
        r.exec("INSERT INTO OS_CadClassif (cod_classif, descricao) VALUES (1, 'URGENTE')");
        const QDateTime d(QDate(2023, 12, 1), QTime(8, 0));
        for (int i = 1; i <= kOrdensLO; ++i) {
            r.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, situacao, "
                   "tipo_requerimento, cod_ligacao, nome_requerente, end_servico, end_num_servico, data_requerimento) "
                   "VALUES (?, '202312', 1, 3, 5, 77, 'MARIA', 12, 15, ?)",
                   {i, d});
            r.exec("INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, natureza, tipo, "
                   "situacao, data_os_emissao, data_os_executado, hora_inicio, data_os_termino, hora_termino) "
                   "VALUES (?, 2023, 1, ?, '202312', 'CONSERTO', 0, '1', ?, ?, ?, ?, ?)",
                   {i, i, d, d, d, d.addSecs(1800), d.addSecs(1800)});
            r.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, cod_supervisor, observacoes, data, situacao) "
                   "VALUES (1, ?, 2023, '1', 'OK', ?, 1)",
                   {i, d});
            r.exec("INSERT INTO OS_Classif (cod_classif, num_os, ano_os) VALUES (1, ?, 2023)", {i});
            r.exec("INSERT INTO OS_EQUIPE (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) VALUES (?, 2023, 1, 1, 1)",
                   {i});
        }
        t.commit();
        // A server gathers statistics of a table so loaded by itself
        // (autovacuum), only not within the seconds the run starts in.
        if (p.backend == db::Backend::PostgreSQL)
            analisaBench(r);
        tabela = rq::Trata_TabelaTemp(false, true, {});
    }

    ~AmbienteListagem()
    {
        rq::Trata_TabelaTemp(false, false, tabela);
        fechaBancosBench(p);
    }
};

AmbienteListagem *gAmbienteLO = nullptr;


rq::supervisao::FiltrosListagemOS filtrosLO()
{
    rq::supervisao::FiltrosListagemOS f;
    f.exibirSupervisoes = f.exibirEquipe = true;
    f.porDataEmissao = true;
    f.emissaoInicial = QDate(2023, 12, 1);
    f.emissaoFinal = QDate(2023, 12, 31);
    return f;
}

void ListagemResumo(benchmark::State &state)
{
    const rq::supervisao::FiltrosListagemOS f = filtrosLO();
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const rq::supervisao::ConsultaListagemOS q = rq::supervisao::SelecaoListagemOS(c, f);
    imprimePlanoBench(c, "listagem_os", q.sql, q.binds);
    {
        ContagemBench conta(state);
        for (auto _ : state)
            rq::supervisao::PreencheListagemOS(c, gAmbienteLO->tabela, f, QDateTime::currentDateTime());
    }
    // The rows listed, beside the time: the history the larger sizes add
    // is no part of them.
    state.counters["linhas"] = c.scalar("SELECT COUNT(*) FROM " + gAmbienteLO->tabela).toDouble();
}

// The statements the listing sends, without its per-row work: the base
// query, one read of each thing a row shows beside its own columns (over
// the range of the orders read), and one row per order of the listing's
// width, its texts the columns read as they come, in sets.
void BrutoListagem(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const rq::supervisao::ConsultaListagemOS q = rq::supervisao::SelecaoListagemOS(c, filtrosLO());
    const QString os = " WHERE %1.ano_os = ? AND %1.num_os BETWEEN ? AND ?";
    const QStringList leituras{
        "SELECT s.num_os, s.ano_os, s.data, s.situacao, s.observacoes, m.nome FROM " + rq::tabReq(c, "OS_SUPERVISAO") +
            " s JOIN " + rq::tabReq(c, "equipe_membro") +
            " m ON TRIM(s.cod_supervisor) = CAST(m.cod_membro AS VARCHAR(10))" + os.arg("s") +
            " AND s.situacao > 0 ORDER BY s.indice",
        "SELECT c.num_os, c.ano_os, k.descricao FROM " + rq::tabReq(c, "OS_Classif") + " c JOIN " +
            rq::tabReq(c, "OS_CadClassif") + " k ON k.cod_classif = c.cod_classif" + os.arg("c") +
            " ORDER BY k.descricao",
        "SELECT * FROM " + rq::tabReq(c, "OS_Adicional02") + " a" + os.arg("a"),
        "SELECT * FROM " + rq::tabReq(c, "OS_Adicional06") + " a" + os.arg("a"),
        "SELECT DISTINCT oe.num_os, oe.ano_os, e.descricao AS vNome FROM " + rq::tabReq(c, "EQUIPE") + " e JOIN " +
            rq::tabReq(c, "OS_EQUIPE") + " oe ON e.cod_equipe = oe.cod_equipe" + os.arg("oe") + " ORDER BY 3",
        "SELECT DISTINCT oe.num_os, oe.ano_os, em.nome AS vNome FROM " + rq::tabReq(c, "EQUIPE") + " e JOIN " +
            rq::tabReq(c, "OS_EQUIPE") + " oe ON e.cod_equipe = oe.cod_equipe JOIN " +
            rq::tabReq(c, "equipe_membro") + " em ON oe.cod_membro_exec = em.cod_membro" + os.arg("oe") +
            " ORDER BY 3",
    };
    const QString colunas = "indice, campo01, campo02, campo03, campo04, campo05, valor09, campo13, valor06, valor11, "
                            "valor13, valor07, valor08, campo11, campo06, memo02, campo08, valor25, memo03, campo09, "
                            "campo10, memo04, valor14, memo05, valor12, valor10, campo07, campo14";
    const QString marcas = QStringList(24, "?").join(", ") + ", 1, 0, ?, ?";
    using Chave = QPair<qint64, qint64>;
    ContagemBench conta(state);
    for (auto _ : state) {
        const db::Rows linhas = c.query(q.sql, q.binds);
        qint64 menor = 0, maior = 0, ano = 0;
        for (const db::Row &r : linhas) {
            const qint64 n = r.integer("num_os");
            menor = menor && menor < n ? menor : n;
            maior = std::max(maior, n);
            ano = r.integer("ano_os");
        }
        // Each read's last text column, by order.
        std::vector<QHash<Chave, QString>> extras;
        for (const QString &sql : leituras) {
            QHash<Chave, QString> &x = extras.emplace_back();
            for (const db::Row &r : c.query(sql, {ano, menor, maior}))
                x[{r.integer("num_os"), r.integer("ano_os")}] = r.textAt(int(r.names().size()) - 1);
        }
        db::Transaction t(c);
        c.exec("DELETE FROM " + gAmbienteLO->tabela);
        db::RowBatch lote(c);
        int n = 0;
        for (const db::Row &r : linhas) {
            const Chave k{r.integer("num_os"), r.integer("ano_os")};
            db::Binds b{QString::number(++n).rightJustified(10, '0'),
                        r.dateTime("data_requerimento").toString("dd/MM/yyyy hh:mm:ss"),
                        "-",
                        "-",
                        r.dateTime("data_os_executado").toString("HH:mm"),
                        r.dateTime("data_os_termino").toString("HH:mm"),
                        30,
                        "00:30:00",
                        k.first,
                        k.second,
                        r.value("dv_os"),
                        r.value("cod_ligacao"),
                        r.value("num_requerimento"),
                        r.text("data_ref_requerimento"),
                        "S",
                        extras[0].value(k),
                        QString(),
                        1,
                        extras[1].value(k),
                        extras[2].value(k, extras[3].value(k)),
                        extras[4].value(k),
                        extras[5].value(k),
                        0,
                        r.text("natureza"),
                        "00:30:00",
                        "00:30:00"};
            if (n > 1)
                lote.insert(gAmbienteLO->tabela, colunas, b, "(" + marcas + ")");
            else
                lote.insert(gAmbienteLO->tabela, colunas + ", memo01", b << "RESUMO", "(" + marcas + ", ?)");
        }
        lote.flush();
        t.commit();
    }
}

} // namespace

BENCHMARK(BrutoListagem)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(3));
BENCHMARK(ListagemResumo)->Unit(benchmark::kMillisecond)->Iterations(iteracoesBench(3));

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteListagem a;
        gAmbienteLO = &a;
        benchmark::RunSpecifiedBenchmarks();
        gAmbienteLO = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
