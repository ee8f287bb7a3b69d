// First issue of 2,000 eligible requests whose type lists the data codes
// 04, 08 and 13 and two inspection questions, against writing the same rows
// with plain prepared statements in one transaction, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). The issue should stay within three
// times the yardstick.

#include "common/estado/estado.h"
#include "orders/issue/impressao_os.h"

#include <QApplication>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>


namespace {

constexpr int kRequerimentosImp = 2000;
const QString kRefBenchImp = "202403";

struct AmbienteImpressao {
    QTemporaryDir dir;
    db::Params p;

    AmbienteImpressao()
    {
        p = parametrosBench(dir.path(), "benchimp");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        db::Connection &c = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        {
            db::Transaction t(c);
            c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202402')");
            c.exec("INSERT INTO DadosAdicionaisUsuarioLayout (Indice, Campo, TipoDados) VALUES (1, 'finalidade_imo', "
                   "'Texto')");
            for (int i = 1; i <= kRequerimentosImp; ++i)
                c.exec("INSERT INTO usuario (cod_ligacao, dv_ligacao, leitura9, leitura14, hidrometro) "
                       "VALUES (?, 1, '0000001000120010124', '0000001100120010224', 'A1')",
                       {i});
            t.commit();
        }
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_requerimento (Cod_requerimento, tipo, Descricao, emite_os, emite_vistoria, tipo_os, "
               "origem_os, origem_os_sub, situacao, Bloqueia_NovaVistoria, corte_relig) VALUES (5, 2, "
               "'CONSERTO', 'S', '00', '040813', 1, 0, 'A', 'N', 'N')");
        for (int q : {30, 31}) {
            r.exec("INSERT INTO OS_CadVistoria (cod_CadVistoria, grupo, Pergunta) VALUES (?, 1, 'PERGUNTA')", {q});
            r.exec("INSERT INTO OS_CadVistoriaReq (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (5, ?, ?)",
                   {q, q - 29});
        }
        for (int i = 1; i <= kRequerimentosImp; ++i)
            r.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                   "OSconfirmada, cod_ligacao, observacaoReq, Bloqueia_NovaVistoria, data_agendamentoOS, "
                   "data_requerimento) VALUES (?, ?, 2, 5, 'S', ?, '', 'N', ?, ?)",
                   {i, kRefBenchImp, i, QDateTime(QDate(2024, 3, 1), QTime()), QDateTime(QDate(2024, 3, 1), QTime())});
        t.commit();
        rq::IndexaTabelaImpressaoOS(r, "TEMPORARIOREQ4");
        r.exec("ANALYZE");
    }

    ~AmbienteImpressao() { fechaBancosBench(p); }
};

// Back to 2,000 eligible requests and an empty year.
void reiniciaImp()
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    db::Connection &c = *rq::estado().Conexao_Contas;
    db::Transaction t(r);
    for (const char *tab : {"OS", "OS_Adicional01", "OS_Adicional04", "OS_Adicional08", "OS_Adicional09",
                            "TEMPORARIOREQ4"})
        r.exec(QString("DELETE FROM %1").arg(tab));
    r.exec("UPDATE Requerimento SET situacao = 2");
    r.exec("UPDATE UltNum_OrdemServico SET Num_os = 0");
    t.commit();
    c.exec("DELETE FROM DadosAdicionaisUsuario");
}

void PrimeiraEmissao(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reiniciaImp();
        state.ResumeTiming();
        rq::ExecucaoOS e;
        e.ctx.vRefAtual = kRefBenchImp;
        e.ctx.impressao.nome = "TEMPORARIOREQ4";
        rq::OS_Impressao(*rq::estado().Conexao_Requerimento, e);
        if (e.ctx.vInterrompido)
            state.SkipWithError(e.ctx.falha.toStdString().c_str());
        n = e.vOSEmitidaFinal - e.vOSEmitidaInicial + 1;
    }
    state.counters["os"] = n;
}

// The same rows, written blind.
void Bruto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    for (auto _ : state) {
        state.PauseTiming();
        reiniciaImp();
        state.ResumeTiming();
        db::Transaction t(r);
        const QDateTime hoje = QDate::currentDate().startOfDay();
        for (int i = 1; i <= kRequerimentosImp; ++i) {
            r.exec("INSERT INTO OS (num_requerimento, data_ref_requerimento, num_os, ano_os, dv_os, tipo, Cod_ligacao, "
                   "natureza, data_os_emissao, situacao) VALUES (?, ?, ?, 2024, 1, 0, 0, 'CONSERTO', ?, '0')",
                   {i, kRefBenchImp, i, hoje});
            for (int q : {30, 31})
                r.exec("INSERT INTO OS_Adicional08 (num_os, ano_os, cod_CadVistoria, OrdemExibicao) VALUES (?, 2024, ?, ?)",
                       {i, q, q - 29});
            r.exec("INSERT INTO OS_Adicional01 (num_os, ano_os, LeituraUltima) VALUES (?, 2024, ?)",
                   {i, "0000001100120010224"});
            r.exec("INSERT INTO OS_Adicional04 (num_os, ano_os, hidrometro) VALUES (?, 2024, 'A1')", {i});
            r.exec("INSERT INTO OS_Adicional09 (Num_os, Ano_os, Tipo) VALUES (?, 2024, 0)", {i});
            r.exec("INSERT INTO " + r.tableName("CONTAS", "DadosAdicionaisUsuario") +
                       " (cod_ligacao) VALUES (?)",
                   {i});
            for (int k = 1; k <= 3; ++k)
                r.exec("INSERT INTO TEMPORARIOREQ4 (indice, valor06, valor07, valor11, valor15) VALUES (?, ?, ?, 2024, ?)",
                       {QString::number(i * 3 + k).rightJustified(10, '0'), i, i, k});
            r.exec("UPDATE Requerimento SET situacao = 3 WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                   {i, kRefBenchImp});
        }
        r.exec("UPDATE UltNum_OrdemServico SET Num_os = ? WHERE indice = 1", {kRequerimentosImp});
        t.commit();
    }
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PrimeiraEmissao)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteImpressao a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
