// The work-order listing "Resumo das OS" of 20,000 work orders with their
// supervision history, classifications and teams shown (PreencheListagemOS),
// against the raw base query plus plain inserts of one work-table row per
// order, on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). Goal:
// within three times the yardstick.

#include "common/estado/estado.h"
#include "common/trabalho.h"
#include "orders/supervision/listagem_os.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include "parametros.h"
#include "platform/db/lote.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kOrdensLO = 20000;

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
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_os, emite_vistoria, "
               "TempoExecucao) VALUES (5, 2, 'A', 'CONSERTO', 'S', '00N00', 'D002')");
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
            r.exec("ANALYZE");
        tabela = rq::Trata_TabelaTemp(false, true, {});
    }

    ~AmbienteListagem()
    {
        rq::Trata_TabelaTemp(false, false, tabela);
        fechaBancosBench(p);
    }
};

AmbienteListagem *gAmbienteLO = nullptr;

void ListagemResumo(benchmark::State &state)
{
    rq::supervisao::FiltrosListagemOS f;
    f.exibirSupervisoes = f.exibirEquipe = true;
    ContagemBench conta(state);
    for (auto _ : state)
        rq::supervisao::PreencheListagemOS(*rq::estado().Conexao_Requerimento, gAmbienteLO->tabela, f,
                                           QDateTime::currentDateTime());
}

// The base query and one plain row per order.
void BrutoListagem(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const rq::supervisao::ConsultaListagemOS q =
        rq::supervisao::SelecaoListagemOS(c, rq::supervisao::FiltrosListagemOS{});
    ContagemBench conta(state);
    for (auto _ : state) {
        const db::Rows linhas = c.query(q.sql, q.binds);
        db::Transaction t(c);
        c.exec("DELETE FROM " + gAmbienteLO->tabela);
        // In sets, as the listing writes its rows.
        db::RowBatch lote(c);
        int n = 0;
        for (const db::Row &r : linhas)
            db::insertRow(c, gAmbienteLO->tabela,
                          "indice, campo01, campo02, campo03, valor06, valor11, valor13, valor07, valor08, campo11, valor12",
                          {QString::number(++n).rightJustified(10, '0'), r.dateTime("data_requerimento").toString(), "-",
                           "-", r.value("num_os"), r.value("ano_os"), r.value("dv_os"), r.value("cod_ligacao"),
                           r.value("num_requerimento"), r.text("data_ref_requerimento")},
                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        t.commit();
    }
}

} // namespace

BENCHMARK(BrutoListagem)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ListagemResumo)->Unit(benchmark::kMillisecond)->Iterations(3);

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
