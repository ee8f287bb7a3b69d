// Saving a miscellaneous request of 5 services, each charged in 12
// collection-slip instalments (InsereRequerimentos: counters, request rows,
// budget, audit rows, 60 slips with their codes), against the same
// statements issued directly in one transaction, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres). Goal: within 1.5 times the yardstick.

#include "common/estado/estado.h"
#include "requests/misc/insercao.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include "guias_registro.h"
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both sides of the comparison take their size from these two counts: 5 requests of 12 slips make
// the 60 slips of one iteration. kParcelasID only drives the yardstick's slip loop. The input's
// "012", the bound 12, the text "01/012" and the instalment value 100.0000 (1200 / 12) are written
// out separately and have to change with it.
constexpr int kServicosID = 5, kParcelasID = 12;

// Puts the two connections into the shared rq::estado(), where both benchmarks pick them up, so
// one object of this type has to live for as long as benchmarks run.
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
        // The yardstick reads tipo_autarquia and ident_empresa back from this row, by cod_controle
        // 1.
        c.exec("INSERT INTO Controle (cod_controle, Data_ult_fech, Data_ult_fech_Requerimento, tipo_autarquia, "
               "ident_empresa) VALUES (1, '202311', '202312', '2', '0123')");
        db::Connection &r = *e.Conexao_Requerimento;
        // Service 10 is the one the budget lines name, at the same value of 1200. The types
        // registered next, 70 to 74, match the codes that servicosID() gives its requests.
        r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, converte_hora, vl_fixo, perc_agua, perc_esgo) "
               "VALUES (10, 'VISITA', 'S', 'N', 1200, 0, 0)");
        for (int i = 0; i < kServicosID; ++i)
            registraTipoBench(r, 70 + i, QString("SERVICO %1").arg(i));
    }

    ~AmbienteInsercao()
    {
        // The plans are listed first because this call takes raw pointers to connections that
        // rq::estado() owns, and the reset comes next. The PostgreSQL databases are removed only
        // after that reset. The temporary directory needs no step here: as a member it is
        // destroyed, with its contents, after this body has run.
        listaPlanosGenericosBench({rq::estado().Conexao_Contas.get(), rq::estado().Conexao_Requerimento.get()});
        rq::resetEstado();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

// Builds the module's input in the form a screen would hand it over: amounts and dates as text,
// with a decimal comma and dd/MM/yyyy. Dates count from today, so the due date is ten days ahead
// whenever the benchmark runs.
QVector<rq::diversos::ServicoInsercao> servicosID()
{
    using namespace rq::diversos;
    QVector<ServicoInsercao> v;
    for (int i = 0; i < kServicosID; ++i) {
        ServicoInsercao s;
        s.tipo.codigo = 70 + i;
        s.tipo.emiteConta = "B"; // one slip per instalment
        s.tipo.emiteOS = "N";
        // Only the first line carries the asterisk, in step with servicoPrincipal below: "*SERVICO
        // 0", then "SERVICO 1" up to "SERVICO 4".
        s.linhaServico = QString("%1SERVICO %2").arg(i == 0 ? "*" : "").arg(i);
        DadosRequerimento &d = s.dados;
        d.servicoPrincipal = i == 0;
        d.nomeRequerente = "MARIA";
        d.dataRequerimento = QDate::currentDate().toString("dd/MM/yyyy");
        d.tipoCobrancaTexto = TextoCobranca(1);
        // Twelve instalments with no down payment and no discount: 1.200,00 / 12 gives the
        // 100.0000 per slip that the yardstick writes.
        d.parcelasTexto = "012";
        d.valorEntradaTexto = "0,00";
        d.descontoTexto = "0,00";
        d.valorAPagarTexto = "1.200,00";
        d.vencimentoTexto = QDate::currentDate().addDays(10).toString("dd/MM/yyyy");
        // One budget line of quantity 1 at 1200, tied to its request by the type code 70 + i and
        // to the registered service by code 10.
        d.linhasOrcamento << MontaLinha({"S", "VISITA", db::Dinheiro::deTexto("1"), false, db::Dinheiro::deTexto("1200"),
                                         70 + i, 10});
        v.push_back(s);
    }
    return v;
}

void InsereDiversos(benchmark::State &state)
{
    // The input and the context are built before the loop so that their cost stays out of the
    // timing. The same five requests are saved again in each iteration, and nothing is cleared in
    // between, so the tables grow as a run goes on.
    const auto servicos = servicosID();
    rq::diversos::ContextoInsercao ctx;
    ctx.dataProc = "202401";
    ctx.operador = "BENCH";
    int guias = 0;
    ContagemBench conta(state);
    for (auto _ : state) {
        const auto r = rq::diversos::InsereRequerimentos(*rq::estado().Conexao_Requerimento, servicos, ctx);
        // Only the last iteration's slip count survives the loop. It is reported as a counter, so
        // a run that stops issuing slips is visible beside its time.
        guias = int(r.gravacao.guias.size());
    }
    state.counters["guias"] = guias;
}

// The module's statements issued directly, in its order: per request the
// counter, its audit, the request row and its details, the budget line,
// the slip writer's reads, and the 12 slips with their codes and their bill
// lines in one statement each.
void BrutoInsercao(benchmark::State &state)
{
    // All statements go through the request connection. tableName() gives the names of the CONTAS
    // tables as seen from it, which lets one transaction cover both databases.
    db::Connection &c = *rq::estado().Conexao_Requerimento;
    const QString auditoria = c.tableName("CONTAS", "auditoria");
    const QString adicionais = c.tableName("CONTAS", "dadosadicionaisusuario11");
    const QString controle = c.tableName("CONTAS", "Controle");
    // Bound to date columns that have no real date yet, such as deferimento_data and
    // data_agendamentoOS.
    const QDateTime zero(QDate(1900, 1, 1), QTime(0, 0));
    const QString ref = "202402";
    // Numbers the yardstick's rows and rises by one per request, 500000 to 500004 in the first
    // iteration. Starting again at 500000 would meet rows already stored: ON CONFLICT and NOT
    // EXISTS below would then skip the inserts, and less work would be timed.
    static int n = 500000; // the library calls the function more than once
    ContagemBench conta(state);
    for (auto _ : state) {
        c.scalar("SELECT 1 FROM UltNum_requerimento WHERE indice = 1");
        // One transaction holds all five requests, so an iteration pays for a single commit.
        db::Transaction t(c);
        for (int s = 0; s < kServicosID; ++s, ++n) {
            const QDateTime agora = QDateTime::currentDateTime();
            // Run for its cost only: the number it returns is dropped and n is used instead.
            c.query("UPDATE UltNum_requerimento SET Num_requerimento = COALESCE(Num_requerimento, 0) + 1 WHERE "
                    "indice = 1 RETURNING Num_requerimento");
            c.exec("INSERT INTO " + auditoria +
                       " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Data_operacao, "
                       "Auditoria, Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?)",
                   {qint64(0), qint64(8), " ", " ", " ", agora.toString("yyyy-MM-dd hh:mm:ss"),
                    QString("%1.022024-4: VISITA").arg(n), "0.0000", "N", "BENCH", "", ""});
            c.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, num_requerimento_orig, "
                   "data_ref_requerimento_orig, dv_requerimento, cod_ligacao, Data_CadContasConsumo, id_operador, "
                   "ArqGeradoContasConsumo, executar_ordenado, orcamento_agrupado, situacao) VALUES (?, ?, ?, ?, ?, 0, "
                   "?, ?, 'N', ?, ?, ?) ON CONFLICT (num_requerimento, data_ref_requerimento) DO NOTHING",
                   {n, ref, 0, "0", 4, zero, "BENCH", "N", "N", 1});
            // Values are matched to the UPDATE below by position: 43 columns and then the two key
            // values, 45 in all. The loop fills the 18 text columns from end_compl_requerente to
            // documentos_apresentados.
            db::Binds dados{qint64(0), 70 + s, "MARIA", qint64(0), qint64(0)};
            for (int k = 0; k < 18; ++k)
                dados << " ";
            dados << qint64(0) << qint64(0) << " " << qint64(0) << qint64(0) << "  00000000000000" << " " << "N"
                  << agora << qint64(0) << "I" << zero << " " << " " << zero << 1 << "0.0000" << 12 << "" << "N" << n
                  << ref;
            c.exec("UPDATE Requerimento SET Cod_ligacao = ?, Tipo_requerimento = ?, nome_requerente = ?, "
                   "end_requerente = ?, end_num_requerente = ?, end_compl_requerente = ?, "
                   "telefone_celular_requerente = ?, EmailRequerente = ?, telefone = ?, telefone_celular = ?, "
                   "Telefone_Comercial = ?, doc_Rg = ?, Doc_CIC = ?, Doc_CNPJ = ?, Email = ?, telefone_prop = ?, "
                   "telefone_celular_prop = ?, Telefone_Comercial_prop = ?, doc_rg_prop = ?, doc_cic_prop = ?, "
                   "doc_cnpj_prop = ?, Email_Prop = ?, documentos_apresentados = ?, end_servico = ?, "
                   "end_num_servico = ?, end_compl_servico = ?, end_servico_lado_direito = ?, "
                   "end_servico_lado_esquerdo = ?, mapa_cadastral = ?, Observacao = ?, possui_ligacao = ?, "
                   "data_requerimento = ?, Num_Protocolo = ?, deferimento = ?, deferimento_data = ?, observacaoReq = ?, "
                   "observacaoConta = ?, data_agendamentoOS = ?, Tipo_Cobranca = ?, desconto = ?, parcelas = ?, "
                   "Obs_conta_usuario = ?, Bloqueia_NovaVistoria = ? WHERE num_requerimento = ? AND "
                   "data_ref_requerimento = ?",
                   dados);
            const db::Binds req{n, ref};
            c.exec("DELETE FROM " + adicionais +
                       " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND tipo_reg IN (2, 1)",
                   req);
            // The SELECT yields a row only when this budget line does not exist yet, which is why
            // the key is bound a second time at the end.
            c.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, Valor_PrimeiraParc, valor_parcelado, Situacao, cod_tipo_ligacao) "
                   "SELECT ?, ?, ?, 1, 0, 0, ?, ?, ?, ?, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM Orcamento WHERE "
                   "num_requerimento = ? AND data_ref_requerimento = ? AND cod_servico_e_outros = ? AND origem = 1)",
                   {n, ref, qint64(10), "1.0000", "1200.0000", "100.0000", "100.0000", n, ref, qint64(10)});
            guiasbench::brutoOrcamentoGuias(c, req);
            c.query("SELECT tipo_autarquia, ident_empresa FROM " + controle + " WHERE cod_controle = 1");
            // Declared inside the request loop so that they start empty for each request. They
            // collect 16 values per slip and 8 per bill line, which brutoGravaGuias receives
            // together after the loop.
            db::Binds guias, linhas;
            for (int p = 1; p <= kParcelasID; ++p) {
                // addMonths falls back to the month's last day where needed: from 31 January, the
                // first slip is due on 28 or 29 February.
                const QDateTime venc = QDate::currentDate().addMonths(p).startOfDay();
                // A slip's collection codes come from its number, check
                // digit, value and due date.
                guias << n << ref << p << 1 << "" << QString(44, '8') << QString(55, '8') << QString(13, '1')
                      << QString(13, '2') << QString(13, '3') << QString(13, '4') << "" << "100.0000" << venc << zero
                      << zero;
                linhas << n << ref << p << qint64(10) << "100.0000" << venc << "01/012" << "1";
            }
            guiasbench::brutoGravaGuias(c, req, guias, linhas, false);
        }
        t.commit();
    }
}

} // namespace

// Benchmarks run in the order they are registered, so the yardstick is measured first.
BENCHMARK(BrutoInsercao)->Unit(benchmark::kMillisecond);
BENCHMARK(InsereDiversos)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, because Qt picks its platform plugin
    // there. With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the program before any database is created.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        // The inner block destroys the environment, and with it the databases, while the
        // QApplication still exists.
        AmbienteInsercao a;
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
