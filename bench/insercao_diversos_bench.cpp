// Saving a miscellaneous request of 5 services, each charged in 12
// collection-slip instalments (InsereRequerimentos: counters, request rows,
// budget, audit rows, 60 slips with their codes), against the raw
// statements writing the same rows one at a time in one transaction (each
// slip's codes written once known), on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres). Goal: within 1.5 times the yardstick.

#include "common/estado/estado.h"
#include "requests/misc/insercao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kServicosID = 5, kParcelasID = 12;

struct AmbienteInsercao {
    QTemporaryDir dir;
    db::Params p;

    AmbienteInsercao()
    {
        p = parametrosBench(dir.path(), "benchins");
        schema::criaBancos(p);
        rq::Estado &e = rq::estado();
        e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        e.Conexao_Contas->open();
        e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
        e.Conexao_Requerimento->open();
        db::Connection &c = *e.Conexao_Contas;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, "
               "ident_empresa) VALUES (1, '202311', '202312', '2', '0123')");
        db::Connection &r = *e.Conexao_Requerimento;
        r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, converte_hora, vl_fixo, perc_agua, perc_esgo) "
               "VALUES (10, 'VISITA', 'S', 'N', 1200, 0, 0)");
    }

    ~AmbienteInsercao()
    {
        rq::resetEstado();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

QVector<rq::diversos::ServicoInsercao> servicosID()
{
    using namespace rq::diversos;
    QVector<ServicoInsercao> v;
    for (int i = 0; i < kServicosID; ++i) {
        ServicoInsercao s;
        s.tipo.codigo = 70 + i;
        s.tipo.emiteConta = "B"; // one slip per instalment
        s.tipo.emiteOS = "N";
        s.linhaServico = QString("%1SERVICO %2").arg(i == 0 ? "*" : "").arg(i);
        DadosRequerimento &d = s.dados;
        d.servicoPrincipal = i == 0;
        d.nomeRequerente = "MARIA";
        d.dataRequerimento = QDate::currentDate().toString("dd/MM/yyyy");
        d.tipoCobrancaTexto = TextoCobranca(1);
        d.parcelasTexto = "012";
        d.valorEntradaTexto = "0,00";
        d.descontoTexto = "0,00";
        d.valorAPagarTexto = "1.200,00";
        d.vencimentoTexto = QDate::currentDate().addDays(10).toString("dd/MM/yyyy");
        d.linhasOrcamento << MontaLinha({"S", "S", db::Dinheiro::deTexto("1"), false, db::Dinheiro::deTexto("1200"),
                                         70 + i, 10});
        v.push_back(s);
    }
    return v;
}

void InsereDiversos(benchmark::State &state)
{
    const auto servicos = servicosID();
    rq::diversos::ContextoInsercao ctx;
    ctx.dataProc = "202401";
    ctx.operador = "BENCH";
    int guias = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        const auto r = rq::diversos::InsereRequerimentos(*rq::estado().Conexao_Requerimento, servicos, ctx);
        guias = int(r.gravacao.guias.size());
    }
    state.counters["guias"] = guias;
}

// The same rows, written one statement each.
void BrutoInsercao(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    static int n = 500000; // the library calls the function more than once
    ContagemBench conta(state);
    for (auto _ : state) {
        db::Transaction t(c);
        for (int s = 0; s < kServicosID; ++s, ++n) {
            c.exec("UPDATE UltNum_requerimento SET Num_requerimento = Num_requerimento + 1 WHERE indice = 1");
            c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, situacao, "
                   "nome_requerente, data_requerimento) VALUES (?, '202402', 0, 1, 'MARIA', ?)",
                   {n, QDateTime::currentDateTime()});
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "VALUES (?, '202402', 10, 1, 0, 0, 1, 1200, 100, 100, 0, 0)",
                   {n});
            c.exec("INSERT INTO " + c.tableName("CONTAS", "auditoria") +
                       " (Cod_Ligacao, operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria, "
                       "Data_operacao, Valor, SujeitoCobr, Id_operador) VALUES (0, 11, ' ', ' ', ' ', ?, ?, 0, 'N', "
                       "'BENCH')",
                   {QString("%1.022024-1: VISITA").arg(n), QDateTime::currentDateTime()});
            for (int p = 1; p <= kParcelasID; ++p) {
                c.exec("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, dv_guia, "
                       "valor, dt_venc, situacao) VALUES (?, '202402', 5, ?, 0, 100, ?, '0')",
                       {n, p, QDate::currentDate().startOfDay()});
                c.exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, "
                       "valor, dt_venc, complemento, situacao) VALUES (?, '202402', 5, ?, 10, 100, ?, '01/012', '1')",
                       {n, p, QDate::currentDate().startOfDay()});
                // A slip's collection codes come from its number, check
                // digit, value and due date once it is written.
                c.exec("UPDATE Espelho_conta SET dv_guia = ?, nossoNumero = ?, numCodBarras = ?, "
                       "numCodBarrasImpressao = ?, linhaDigitavelBloco01 = ?, linhaDigitavelBloco02 = ?, "
                       "linhaDigitavelBloco03 = ?, linhaDigitavelBloco04 = ?, linhaDigitavelBloco05 = ? "
                       "WHERE num_requerimento = ? AND data_ref_requerimento = '202402' AND tipo = 5 AND indice = ?",
                       {1, QString(""), QString(44, '8'), QString(55, '8'), QString(13, '1'), QString(13, '2'),
                        QString(13, '3'), QString(13, '4'), QString(""), n, p});
            }
        }
        t.commit();
    }
}

} // namespace

BENCHMARK(BrutoInsercao)->Unit(benchmark::kMillisecond);
BENCHMARK(InsereDiversos)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbienteInsercao a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
