// Saving a new connection request with 6 budget lines charged in 12
// bank-slip instalments (InserePedido: counters, audit row, request and
// connection order, budget, connection type, 12 registered slips with
// their codes), against the raw statements writing the same rows one at a
// time in one transaction (each slip's registration and codes included), on
// the backend named by RQ_BENCH_BACKEND (sqlite|postgres). Goal: within 1.5
// times the yardstick.

#include "common/estado/estado.h"
#include "requests/connection/insercao_pedido.h"
#include "requests/connection/orcamento.h"
#include "requests/connection/pedidoligacao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLinhasIP = 6, kParcelasIP = 12;

struct AmbientePedido {
    QTemporaryDir dir;
    db::Params p;

    AmbientePedido()
    {
        p = parametrosBench(dir.path(), "benchped");
        abreBancosBench(p);
        rq::estado().TriggerSeqConta = "S"; // bank slips
        db::Connection &c = *rq::estado().Conexao_Contas;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, "
               "ident_empresa) VALUES (1, '202311', '202312', '2', '0123')");
        c.exec("INSERT INTO Cedente (Cod_Banco, Cod_Agencia, Codigo_cedente, Local_pagto, Carteira, Tipo_carteira, "
               "conta) VALUES (237, 1172, '', 'QUALQUER BANCO', '06', 0, '0403005')");
    }

    ~AmbientePedido() { fechaBancosBench(p); }
};

rq::ligacao::DadosPedido dadosIP()
{
    using namespace rq::ligacao;
    DadosPedido d;
    d.codRequerimento = 40;
    d.nomeRequerente = "MARIA";
    d.diametroHidr = d.hidrometro = QString("");
    d.dataRequerimento = QDate::currentDate().toString("ddMMyyyy");
    d.endNumRequerente = "12";
    d.endNumServico = "42";
    d.economias[0] = "1";
    d.tipoCobranca = TextoTipoCobranca(1);
    d.parcelas = "012";
    d.valorAPagar = "1.200,00";
    d.valorEntrada = "100,00";
    for (int i = 0; i < kLinhasIP; ++i) {
        LinhaOrcamento l;
        l.tipo = "S";
        l.nome = QString("SERVICO %1").arg(i);
        l.qtde = db::Dinheiro::deInteiro(1);
        l.valor = db::Dinheiro::deInteiro(200);
        l.codigo = 10 + i;
        d.linhasOrcamento << MontaLinhaOrcamento(l);
    }
    LinhaTipoLigacao t;
    t.descricao = "AGUA";
    t.codigo = 2;
    d.linhasTipo << MontaLinhaTipoLigacao(t);
    return d;
}

void InserePedidoBench(benchmark::State &state)
{
    const auto d = dadosIP();
    rq::ligacao::ContextoPedido ctx;
    ctx.dataProc = "202401";
    ctx.operador = "BENCH";
    ctx.conta.emiteConta = "B";
    ctx.conta.vencimento = QDate::currentDate().addDays(10).toString("ddMMyyyy");
    int guias = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        const auto r = rq::ligacao::InserePedido(*rq::estado().Conexao_Requerimento, d, ctx);
        guias = int(r.guias.size());
    }
    state.counters["guias"] = guias;
}

// The same rows, written one statement each.
void BrutoPedido(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    static int n = 500000; // the library calls the function more than once
    ContagemBench conta(state);
    for (auto _ : state) {
        db::Transaction t(c);
        ++n;
        c.exec("UPDATE UltNum_requerimento SET Num_requerimento = Num_requerimento + 1 WHERE indice = 1");
        c.exec("UPDATE UltNum_Pedido SET num_pedido = num_pedido + 1 WHERE indice = 1");
        c.exec("INSERT INTO " + c.tableName("CONTAS", "auditoria") +
                   " (Cod_Ligacao, operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Auditoria, "
                   "Data_operacao, Valor, SujeitoCobr, Id_operador) VALUES (0, 11, ' ', ' ', ' ', ?, ?, 0, 'N', 'BENCH')",
               {QString("%1.012024-1: PEDIDO DE LIGACAO").arg(n), QDateTime::currentDateTime()});
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, situacao, "
               "nome_requerente, data_requerimento) VALUES (?, '202402', 0, 1, 'MARIA', ?)",
               {n, QDateTime::currentDateTime()});
        c.exec("INSERT INTO Pedido_ligacao (num_requerimento, data_ref_requerimento, num_pedido, ano_pedido, "
               "nome_usuario) VALUES (?, '202402', ?, 2024, 'MARIA')",
               {n, n});
        c.exec("INSERT INTO Pedido_ligacao_Tipo (num_requerimento, data_ref_requerimento, cod_tipo_ligacao) "
               "VALUES (?, '202402', 2)",
               {n});
        for (int l = 0; l < kLinhasIP; ++l)
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "VALUES (?, '202402', ?, 1, 0, 0, 1, 200, 16.67, 16.67, 1, 0)",
                   {n, 10 + l});
        for (int p = 1; p <= kParcelasIP; ++p) {
            c.exec("INSERT INTO Espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, dv_guia, "
                   "valor, dt_venc, situacao) VALUES (?, '202402', 5, ?, 0, 100, ?, '0')",
                   {n, p, QDate::currentDate().startOfDay()});
            for (int l = 0; l < kLinhasIP; ++l)
                c.exec("INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, "
                       "valor, dt_venc, complemento, situacao) VALUES (?, '202402', 5, ?, ?, 16.67, ?, '01/012', '1')",
                       {n, p, 10 + l, QDate::currentDate().startOfDay()});
            // A bank slip is registered as it is issued: the next number of
            // the registered slips, the registry row, its history and its
            // code's number, then the slip's codes written from them.
            const QString codigo = QString("%1%2").arg(n).arg(p, 2, 10, QChar('0')).rightJustified(10, '1');
            c.query("UPDATE " + c.tableName("CONTAS", "sequencial_contas") +
                    " SET sequencial = sequencial + 1 RETURNING sequencial, data_ref");
            c.exec("INSERT INTO " + c.tableName("CONTAS", "GuiasComRegistro") +
                       " (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, DataEmissao, "
                       "DataVencimento, ValorGuia, GuiaCodBarras) VALUES (5, ?, ?, '202402', 0, 1, ?, ?, 100, ?)",
                   {p, n, QDate::currentDate().startOfDay(), QDate::currentDate().startOfDay(), codigo});
            c.exec("INSERT INTO " + c.tableName("CONTAS", "GuiasComRegistro_Hist") +
                       " (GuiaCodBarras, Tipo, Indice, Num_guia, Data_ref, Data_registro, ValorGuia) "
                       "VALUES (?, 5, ?, ?, '202402', ?, 100)",
                   {codigo, p, n, QDateTime::currentDateTime()});
            c.query("INSERT INTO " + c.tableName("CONTAS", "GuiasComRegistroDePara") +
                        " (GuiaCodBarras) VALUES (?) RETURNING Sequencial",
                    {codigo});
            c.exec("UPDATE Espelho_conta SET dv_guia = ?, GuiaCodBarras = ?, nossoNumero = ?, numCodBarras = ?, "
                   "numCodBarrasImpressao = ?, linhaDigitavelBloco01 = ?, linhaDigitavelBloco02 = ?, "
                   "linhaDigitavelBloco03 = ?, linhaDigitavelBloco04 = ?, linhaDigitavelBloco05 = ? "
                   "WHERE num_requerimento = ? AND data_ref_requerimento = '202402' AND tipo = 5 AND indice = ?",
                   {1, codigo, QString(16, '2'), QString(44, '8'), QString(47, '8'), QString(11, '3'),
                    QString(12, '4'), QString(12, '5'), "6", QString(14, '7'), n, p});
        }
        t.commit();
    }
}

} // namespace

BENCHMARK(BrutoPedido)->Unit(benchmark::kMillisecond);
BENCHMARK(InserePedidoBench)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        AmbientePedido a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
