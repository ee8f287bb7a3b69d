// Saving a work order without request whose type lists the sheet codes 04,
// 06, 07, 08, 10, 12 and 25, ten inspection questions, five budget lines and
// a protocol (InsereOSRevelia: counters, request and order rows, answers,
// sheets, debts row, groups, audit), against plain prepared inserts of the
// same rows in one transaction, on the backend named by RQ_BENCH_BACKEND
// (sqlite|postgres). Goal: within twice the yardstick.

#include "common/estado/estado.h"
#include "orders/direct/insercao_revelia.h"
#include "orders/direct/orcamento_revelia.h"
#include "requests/misc/diversos.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One seeded database serves both benchmarks: main builds the environment, the two loops reach it
// through the connections held in rq::estado(), and its destructor closes it after the run. The
// measured side hands form-like texts and a ready context to InsereOSRevelia, while the yardstick
// writes fixed rows itself. Neither loop clears anything between iterations, so the yardstick's
// rows pile up as the run goes on. The seed rows, the form data and the context repeat the same
// codes and must be changed together.
constexpr int kQuestoesRev = 10, kLinhasRev = 5;

// The directory is declared first and so destroyed last: the destructor body closes the databases
// before QTemporaryDir removes the folder.
struct AmbienteRevelia {
    QTemporaryDir dir;
    db::Params p;

    AmbienteRevelia()
    {
        p = parametrosBench(dir.path(), "benchinsrev");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        db::Connection &c = *e.Conexao_Contas;
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento) "
               "VALUES (1, '202311', '202312')");
        // Connection 77 is the one the form data names in codLigacao and the yardstick writes as
        // cod_ligacao.
        c.exec("INSERT INTO Usuario (Cod_ligacao, leitura14) VALUES (77, '0000012340120012024')");
        db::Connection &r = *e.Conexao_Requerimento;
        for (int i = 0; i < kLinhasRev; ++i)
            r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, converte_hora, vl_fixo, perc_agua, perc_esgo) "
                   "VALUES (?, ?, 'S', 'N', 10, 0, 0)",
                   {10 + i, QString("SERVICO %1").arg(i)});
        // Type 5 is the codRequerimento of the form data, and the questions below hang on it. Its
        // Tipo_OS holds two-digit codes run together and equals the string given to ctx.secoes.
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, "
               "emite_os, emite_vistoria, Tipo_OS) VALUES (5, 3, 'A', 'CONSERTO', 'S', 'S', '00N00', "
               "'04060708101225')");
        for (int i = 1; i <= kQuestoesRev; ++i)
            r.exec("INSERT INTO os_cadvistoriareq (cod_requerimento, cod_CadVistoria, ordemexibicao) VALUES (5, ?, ?)",
                   {i, i});
    }

    ~AmbienteRevelia() { fechaBancosBench(p); }
};

rq::revelia::DadosOSRevelia dadosRevelia()
{
    rq::revelia::DadosOSRevelia d;
    d.codRequerimento = 5;
    d.tipoOSTexto = "CONSERTO";
    d.codLigacao = "77";
    d.nomeRequerente = "MARIA";
    d.dataRequerimento = QDate::currentDate().toString("dd/MM/yyyy");
    d.tipoCobrancaTexto = rq::diversos::TextoCobranca(1);
    d.parcelasTexto = "001";
    d.descontoTexto = "0,00";
    d.valorAPagarTexto = "50,00";
    d.valorEntradaTexto = "50,00";
    // Each line mirrors a seeded Servico row: type S, price 10, codes 10 to 14. Five lines of
    // quantity 1 at 10 add up to 50, matching the 50,00 set above as both amount due and down
    // payment.
    for (int i = 0; i < kLinhasRev; ++i)
        d.linhasOrcamento << *rq::revelia::MontaLinha(
            {"S", QString("SERVICO %1").arg(i), db::Dinheiro::deInteiro(1), false, db::Dinheiro::deInteiro(10), 10 + i});
    return d;
}

void InsereRevelia(benchmark::State &state)
{
    rq::revelia::ContextoOSRevelia ctx;
    ctx.dataRef = "202312";
    ctx.operador = "BENCH";
    ctx.descricaoTipo = "CONSERTO";
    ctx.emiteProtocolo = "S";
    ctx.secoes = rq::SecoesOS::de("04060708101225");
    for (auto _ : state) {
        // Built inside the timed loop, so composing the texts and the five lines counts against
        // the measured side; the context above is filled once, untimed.
        rq::revelia::DadosOSRevelia d = dadosRevelia();
        rq::revelia::InsereOSRevelia(*rq::estado().Conexao_Requerimento, d, ctx);
    }
}

// The same rows, inserted plainly.
void BrutoRevelia(benchmark::State &state)
{
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    static int n = 500000; // the library calls the function more than once
    // The audit table belongs to the accounts database; its qualified name lets the request
    // connection write it within the same transaction as the other rows.
    const QString contas = c.tableName(rq::estado().Conexao_Contas->ownDb(), "Auditoria");
    for (auto _ : state) {
        ++n;
        const QDateTime agora = QDateTime::currentDateTime();
        // One transaction holds the iteration's 29 statements, three counter updates and 26
        // inserts, so the commit is paid once per order.
        db::Transaction t(c);
        // The counters are raised only for the cost of doing so: the rows below take their numbers
        // from n.
        c.exec("UPDATE UltNum_requerimento SET Num_requerimento = Num_requerimento + 1 WHERE indice = 1");
        c.exec("UPDATE UltNum_OrdemServico SET Num_os = Num_os + 1 WHERE indice = 1");
        c.exec("UPDATE UltNum_Protocolo SET Num_Protocolo = Num_Protocolo + 1 WHERE indice = 1");
        c.exec("INSERT INTO " + contas + " (Cod_Ligacao, Operacao, Auditoria, Data_operacao) VALUES ('0', '14', ?, ?)",
               {QString("BENCH %1").arg(n), agora});
        c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, cod_ligacao, situacao, "
               "nome_requerente, data_requerimento, tipo_requerimento, mapa_cadastral, observacao) "
               "VALUES (?, '202402', 77, 3, 'MARIA', ?, 5, '  00000000000000', ' ')",
               {n, agora});
        c.exec("INSERT INTO OS (num_requerimento, data_ref_requerimento, num_os, ano_os, dv_os, tipo, natureza, "
               "data_os_emissao, situacao) VALUES (?, '202402', ?, 2024, 1, 0, 'CONSERTO', ?, '0')",
               {n, n, agora});
        for (int i = 1; i <= kQuestoesRev; ++i)
            c.exec("INSERT INTO os_adicional08 (num_os, ano_os, cod_CadVistoria, OrdemExibicao, resp01) "
                   "VALUES (?, 2024, ?, ?, ' ')",
                   {n, i, i});
        for (const char *folha : {"OS_Adicional01", "OS_Adicional02", "OS_Adicional06", "OS_Adicional07",
                                  "OS_Adicional04"})
            c.exec(QString("INSERT INTO ") + folha + " (num_os, ano_os) VALUES (?, 2024)", {n});
        c.exec("INSERT INTO OS_Adicional03 (num_os, ano_os, Indice) VALUES (?, 2024, 0)", {n});
        c.exec("INSERT INTO OS_ADICIONAL09 (Num_os, Ano_os, Tipo, Memo01) VALUES (?, 2024, 1, 'x')", {n});
        for (int i = 0; i < kLinhasRev; ++i)
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "VALUES (?, '202402', ?, 1, 0, 0, 1, 10, 10, 10, 0, 0)",
                   {n, 10 + i});
        c.exec("INSERT INTO Protocolo (num_protocolo, ano_protocolo, Remetente) VALUES (?, 2024, 'MARIA')", {n});
        t.commit();
    }
}

} // namespace

BENCHMARK(BrutoRevelia)->Unit(benchmark::kMillisecond);
BENCHMARK(InsereRevelia)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this must be set before;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The inner block ends the environment's life while the QApplication still exists and
        // before the library shuts down.
        AmbienteRevelia a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
