// One closing commit (5 service lines, 3 classifications, a team of 4)
// through the closing window, against the same statements issued directly,
// on the backend named by RQ_BENCH_BACKEND (sqlite|postgres). The load and
// the filling of the window before each commit are not timed. With
// RQ_BENCH_PLANO=analyze on PostgreSQL one commit before the runs prints
// every statement's plan, rows and pages (plano.h).
// As in a running installation, another clerk's window holds an order and
// its request the whole time (the lease table is there and every writer of
// both tables, the direct statements included, passes its guard);
// RQ_BENCH_SEM_RESERVAS=1 runs without any hold ever taken.

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/utf8.h"
#include "platform/db/reserva.h"
#include "orders/closing/frmos_baixa.h"
#include "schema/esquema.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include "historico.h"
#include "parametros.h"
#include "plano.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Orders 1 to kOSCommit are the ones closed by the benchmarks. The number just after, 20001 at
// full size, is kept for the other window's hold.
const int kOSCommit = tamanhoBench(20000);
const QString kRefCommit = "202403";

// Owns the databases and the other window's holds. Both benchmarks and the closing window work on
// the connections opened here, so it must outlive them.
struct AmbienteCommit {
    QTemporaryDir dir;
    db::Params p;

    // The order matters: open the connections, seed and commit, add the history, analyse, and only
    // then take the holds, which need their rows to be there.
    AmbienteCommit()
    {
        p = parametrosBench(dir.path(), "benchcommit");
        abreBancosBench(p);
        rq::Estado &e = rq::estado();
        e.Sistema_Contas = "SysKVTContas";
        e.Sistema_Requerimento = "SysKVTRequerimento";
        db::Connection &k = *e.Conexao_Contas;
        db::Connection &r = *e.Conexao_Requerimento;
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        {
            db::Transaction t(k);
            // Connection i, request i and order i share one number in this benchmark, which lets
            // the direct statements use n for all three.
            k.exec(serie.arg(kOSCommit) + "INSERT INTO usuario (cod_ligacao, situacao) SELECT i, 'A' FROM n");
            t.commit();
        }
        // Not enclosed in a block of its own, so this object lives to the end of the constructor.
        // It is the explicit commit below, ahead of the history, that ends the transaction.
        db::Transaction t(r);
        r.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, Descricao, emite_os, emite_vistoria, "
               "emite_orcamento, Tipo_OS, origem_os) VALUES (1, 'SERVICO', 'S', '00N00', 'N', '00', 0)");
        r.exec(serie.arg(kOSCommit) +
               "INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, tipo_requerimento, "
               "situacao, cod_ligacao, nome_requerente) SELECT i, '202403', 5, 1, 3, i, 'REQUERENTE' FROM n");
        r.exec(serie.arg(kOSCommit) +
                   "INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
                   "natureza, data_os_emissao) SELECT i, 2024, 3, i, '202403', '0', 0, 'SERVICO', ? FROM n",
               {QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
        // The order and request another window holds: past the commits' range.
        r.exec("INSERT INTO Requerimento (num_requerimento, data_ref_requerimento, dv_requerimento, tipo_requerimento, "
               "situacao, cod_ligacao, nome_requerente) VALUES (?, '202403', 5, 1, 3, 1, 'REQUERENTE')",
               {kOSCommit + 1});
        r.exec("INSERT INTO OS (num_os, ano_os, dv_os, num_requerimento, data_ref_requerimento, situacao, tipo, "
               "natureza, data_os_emissao) VALUES (?, 2024, 3, ?, '202403', '0', 0, 'SERVICO', ?)",
               {kOSCommit + 1, kOSCommit + 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
        // Four rows with the same cod_equipe make one team of four; each member also stands as its
        // own cod_membro_exec.
        for (int m = 1; m <= 4; ++m) {
            r.exec("INSERT INTO equipe (cod_equipe, cod_membro, cod_membro_exec, descricao, situacao) VALUES "
                   "(1, ?, ?, 'EQUIPE UM', 'A')",
                   {m, m});
            r.exec("INSERT INTO equipe_membro (cod_membro, nome, situacao) VALUES (?, ?, 'A')",
                   {m, QString("MEMBRO %1").arg(m)});
        }
        // Tied to request type 1, the type of the seeded requests, and active, so these are the
        // three classifications a commit writes.
        for (int c = 1; c <= 3; ++c)
            r.exec("INSERT INTO OS_CadClassif (cod_classif, cod_requerimento, Situacao, descricao) VALUES "
                   "(?, 1, 'A', ?)",
                   {c, QString("CLASSIF %1").arg(c)});
        // Services 10 to 14. The window filling and the direct statements loop over the same
        // range, so a change here must be made in all three places.
        for (int s = 10; s < 15; ++s)
            r.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo, vl_fixo, converte_hora, perc_agua, "
                   "perc_esgo, Situacao) VALUES (?, ?, 'S', 10, 'N', 0, 0, 'A')",
                   {s, QString("SERV %1").arg(s)});
        t.commit();
        historicoBench(k, r, 20000, 20000);
        // Half of each year's orders went out to the collectors: the commit
        // marks its order's items among theirs.
        cadaAnoHistoricoBench(20000, 20000,
                              [&](const AnoHistoricoBench &a) { itensColetorFechadosBench(r, a, "i % 2 = 1"); });
        analisaBench(k);
        analisaBench(r);
        // Only the value 1 turns the holds off; an unset or non-numeric variable reads as 0 and
        // leaves them on.
        if (qEnvironmentVariableIntValue("RQ_BENCH_SEM_RESERVAS") != 1) {
            // Two separate objects, one for the request and one for the order, as the window would
            // hold both. Their keys lie past the range the commits draw from, so no timed commit
            // asks for a held row.
            outraJanelaReq = std::make_unique<db::Reserva>(r);
            outraJanelaOS = std::make_unique<db::Reserva>(r);
            outraJanelaReq->segura("Requerimento", "num_requerimento = ? AND data_ref_requerimento = ?",
                                   {kOSCommit + 1, kRefCommit});
            outraJanelaOS->segura("OS", "num_os = ? AND ano_os = ?", {kOSCommit + 1, 2024});
        }
    }

    ~AmbienteCommit()
    {
        // Released by hand because members are destroyed only after this body, when the connection
        // they were built on would already be closed. Resetting an empty pointer does nothing, so
        // this also suits a run without holds.
        outraJanelaOS.reset();
        outraJanelaReq.reset();
        fechaBancosBench(p);
    }

    std::unique_ptr<db::Reserva> outraJanelaReq, outraJanelaOS;
};

QPointer<rq::FrmOS_Baixa> gJanelaCommit;
// Shared by both benchmarks and the plan commit, so each takes up a fresh order where the last one
// stopped. At 20,000 orders the value 0 gives order 1, 19999 gives 20000, and 20000 comes round to
// 1.
int gProxima = 0;

// Brings the window to the state just before the update button. The order is loaded first, by
// mode, number and lost focus, and the later steps fill in what a clerk would enter for that
// order.
void preencheCommit(rq::FrmOS_Baixa &f, int numOS)
{
    f.OptPorOS_Click();
    f.MskNum_OS->setText(rq::zeros(numOS, 6) + "20243");
    f.MskNum_OS_LostFocus();
    // One day after the seeded issue date of 5 March 2024, and the same day the direct UPDATE
    // writes.
    f.MskData_OS_Executado->setText("06/03/2024");
    f.MskData_OS_Termino->setText("06/03/2024");
    f.mskHoraInicio->setText("08:00");
    f.mskHoraTermino->setText("10:00");
    f.OptPorEquipe->setChecked(true);
    // setChecked does not emit clicked, so the click handler is called by hand, before the team
    // list is used.
    f.OptPorEquipe_Click();
    // item() returns null for a missing row, so the list must hold at least one team by now; the
    // seeding supplies it.
    f.LstEquipeExec->item(0)->setSelected(true);
    for (int i = 0; i < f.LstOS_Classif->count(); ++i)
        f.LstOS_Classif->item(i)->setSelected(true);
    f.CmbDeferimento->setCurrentIndex(0);
    // One unit of each of the five services, matching the quantity 1 that the direct statements
    // insert.
    for (int s = 10; s < 15; ++s)
        f.Atualiza_Valores(rq::u("Inclusão"), s, db::Dinheiro::deInteiro(1));
}

void Commit(benchmark::State &state)
{
    rq::FrmOS_Baixa &f = *gJanelaCommit;
    ContagemBench conta(state);
    for (auto _ : state) {
        // Loading and filling must be repeated for each iteration, since a commit closes its
        // order, but they stay outside the measurement. Only the click handler runs between retoma
        // and the next pausa.
        conta.pausa();
        preencheCommit(f, 1 + gProxima++ % kOSCommit);
        conta.retoma();
        f.cmdAtualizar_Click();
    }
}

// The yardstick: the statements the commit issues, one after the other.
void DiretoCommit(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    const db::Dialect &d = r.dialect();
    // The audit table belongs to CONTAS but is written through the request connection under its
    // qualified name, so the row is part of the same transaction as the order. The name is
    // resolved once, outside the loop.
    const QString auditoria = r.tableName("CONTAS", "auditoria");
    ContagemBench conta(state);
    for (auto _ : state) {
        const int n = 1 + gProxima++ % kOSCommit;
        const db::Binds os{n, 2024}, rq{n, kRefCommit};
        // One transaction per iteration, so opening and committing it count in the time, as they
        // do for the window.
        db::Transaction t(r);
        // The locking suffix comes from the dialect because SQLite has no FOR UPDATE clause. The
        // order is read before its request.
        r.query("SELECT * FROM OS WHERE num_os = ? AND ano_os = ?" + d.forUpdate(), os);
        r.query("SELECT * FROM Requerimento WHERE num_requerimento = ? AND data_ref_requerimento = ?" + d.forUpdate(), rq);
        // The team is replaced, not merged: old rows go first, then one insert for each member
        // read, four with the seeded team.
        r.exec("DELETE FROM OS_EQUIPE WHERE num_os = ? AND ano_os = ?", os);
        for (const db::Row &m : r.query("SELECT cod_equipe, cod_membro, cod_membro_exec FROM equipe WHERE cod_equipe = 1"))
            r.exec("INSERT INTO OS_EQUIPE (num_os, ano_os, cod_equipe, cod_membro, cod_membro_exec) VALUES (?, ?, ?, ?, ?)",
                   {n, 2024, m.integer("cod_equipe"), m.integer("cod_membro"), m.integer("cod_membro_exec")});
        r.exec("UPDATE os_coletor_os SET situacao = 2 WHERE num_os = ? AND ano_os = ?", os);
        // The change from '0' to '3' recorded here is the same one the UPDATE of OS makes further
        // down. The order number can stand as the connection because the seeding made them equal.
        r.exec("INSERT INTO " + auditoria +
                   " (Cod_Ligacao, Operacao, AltCad_CampoModif, AltCad_Antigo, AltCad_Novo, Data_operacao, Auditoria, "
                   "Valor, SujeitoCobr, Id_operador, Sistema, NomeForm) VALUES (?, 312, 'Situacao', '0', '3', ?, ?, 0, "
                   "'N', '', '', '')",
               {n, QDateTime::currentDateTime(), "000001.2024-3"});
        r.exec("UPDATE OS_AGENDAMENTO SET situacao = 'B' WHERE num_os = ? AND ano_os = ? AND situacao = 'A'", os);
        // The result is discarded; the lookup is here for its cost.
        r.scalar("SELECT Cod_critica FROM " + r.tableName("CONTAS", "Critica_leitura_OS") +
                     " WHERE Num_OS = ? AND Ano_OS = ? ORDER BY Cod_critica LIMIT 1",
                 os);
        r.exec("UPDATE OS SET PorEquipeMembro = 'E', data_os_executado = ?, data_os_termino = ?, situacao = '3', "
               "observacao = ' ', numarq = 0, dataprocarq = '' WHERE num_os = ? AND ano_os = ?",
               {QDateTime(QDate(2024, 3, 6), QTime(0, 0)), QDateTime(QDate(2024, 3, 6), QTime(0, 0)), n, 2024});
        r.exec("DELETE FROM OS_Classif WHERE num_os = ? AND ano_os = ?", os);
        for (int c = 1; c <= 3; ++c)
            r.exec("INSERT INTO OS_Classif (num_os, ano_os, cod_classif) VALUES (?, ?, ?)", {n, 2024, c});
        // Only lines with origem 0 are cleared, the same value the five inserts below use; lines
        // of another origin on the order stay.
        r.exec("DELETE FROM Orcamento WHERE num_os = ? AND ano_os = ? AND origem = 0", os);
        for (int s = 10; s < 15; ++s)
            r.exec("INSERT INTO Orcamento (num_requerimento, data_ref_requerimento, cod_servico_e_outros, origem, "
                   "num_os, ano_os, qtde, valor, valor_parcelado, Valor_PrimeiraParc, cod_tipo_ligacao, Situacao) "
                   "VALUES (?, ?, ?, 0, ?, ?, 1, 10, 10, 0, 0, 2)",
                   {n, kRefCommit, s, n, 2024});
        // Reads the request's orders inside the transaction, after the UPDATE, so the order just
        // closed already shows situacao '3'. The seeding gives each request a single order.
        r.query("SELECT num_os, ano_os, situacao, natureza, data_os_emissao FROM OS WHERE num_requerimento = ? AND "
                "data_ref_requerimento = ?",
                rq);
        // Moves the request from the seeded situation 3 to 4, last of all, once its orders have
        // been read.
        r.exec("UPDATE Requerimento SET cod_equipe = 0, Situacao = 4 WHERE num_requerimento = ? AND "
               "data_ref_requerimento = ?",
               rq);
        t.commit();
    }
}

} // namespace

// Registered first, so the direct statements use up the lower order numbers and the window
// continues after them.
BENCHMARK(DiretoCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(Commit)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    AmbienteCommit a;
    caixa::Roteiro semCaixas; // a box would stop the run; none is expected
    // Needs the environment above: the connections must be open and the rows seeded before the
    // window is created.
    gJanelaCommit = rq::FrmOS_Baixa::Abre(false);
    if (!gJanelaCommit) {
        qWarning("the closing window did not open: %s", qPrintable(semCaixas.textos().join(" | ")));
        return 1;
    }
    // Only the exact text analyze triggers this extra commit, which uses up one order before the
    // timed runs.
    if (qEnvironmentVariable("RQ_BENCH_PLANO") == "analyze") {
        preencheCommit(*gJanelaCommit, 1 + gProxima++ % kOSCommit);
        // Created after the window is filled and destroyed at the closing brace, so it covers the
        // commit's statements but neither the load nor the benchmarks.
        PlanosDaSessaoBench planos{rq::estado().Conexao_Requerimento.get(), rq::estado().Conexao_Contas.get()};
        gJanelaCommit->cmdAtualizar_Click();
    }
    benchmark::RunSpecifiedBenchmarks();
    // The window goes before main returns, because the environment's destructor then closes the
    // databases it works on.
    delete gJanelaCommit.data();
    benchmark::Shutdown();
    if (semCaixas.quantas() > 0)
        qWarning("boxes shown: %s", qPrintable(semCaixas.textos().join(" | ")));
    return 0;
}
