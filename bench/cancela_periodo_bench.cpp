// On the backend named by RQ_BENCH_BACKEND (sqlite|postgres): cancelling
// the 2,000 requests of a month (two open slips with three lines, one work
// order and one pending SMS each) as the support tool does it, against the
// same statements issued directly in one transaction. The requests are put
// back, untimed, before each run. Cancelamento/Razao reports the ratio,
// which must stay within 2.

#include "common/cancelamento.h"
#include "common/controletelas.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "support/tools/cancela_periodo.h"
#include "parametros.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace rq;
using namespace rq::suporte;

namespace {

// Times a mass cancellation against the statements it stands for, over one seeded month. Ambiente
// loads the requests once, and its repoe undoes a run's effects, which each run needs first: a
// cancelled request no longer meets the selection, so a second run would find none and throw.
// Direto and Cancelamento time direto and cancela separately, while Razao hands both to
// razaoAlternada with the limit. All three reach the data through gAmbiente, which main sets
// before the benchmarks start.
const int kRequerimentos = tamanhoBench(2000);
const QString kMotivo = "CANCELAMENTO EM MASSA";

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    SelecaoCancelamento s;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchcancela");
        abreBancosBench(p);
        // The same operator and program names that direto writes as literals; keep the two in step
        // so that both sides store equal rows.
        estado().DadosOperador = "OPERADOR01";
        estado().NomeExecutavel = "requerimento";
        s.inicio = QDate(2025, 1, 1);
        s.fim = QDate(2025, 1, 31);
        db::Connection &c = ConexaoRequerimento();
        db::Transaction t(c);
        // direto reads this closing month for each request but discards it and writes 202502, the
        // month after, as a literal. A change of month here has to be made there too.
        c.exec("INSERT INTO " + tabContas(c, "Controle") + " (cod_controle, Data_ult_fech_Requerimento) VALUES (1, "
               "'202501')");
        for (int n = 1; n <= kRequerimentos; ++n) {
            // The day runs from 1 to 28, so each date stays inside the selected month: request 27
            // falls on the 28th, request 28 on the 1st.
            c.exec("INSERT INTO requerimento (num_requerimento, data_ref_requerimento, situacao, tipo_requerimento, "
                   "data_requerimento, Observacao, cod_ligacao) VALUES (?, '202501', 1, 101, ?, 'OBS', ?)",
                   {n, QDateTime(QDate(2025, 1, 1 + n % 28), QTime(9, 0)), 10000 + n});
            // A positive value and situation '0' are what the slip query in direto asks for; with
            // either changed, the slip would be passed over.
            for (int indice : {1, 2})
                c.exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, Tipo, Indice, valor, "
                       "situacao) VALUES (?, '202501', 5, ?, 50, '0')",
                       {n, indice});
            // Pairs of slip index and service: slip 1 has services 1 and 2, slip 2 has service 1.
            for (const auto &[indice, servico] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}})
                c.exec("INSERT INTO faturamento (num_requerimento, data_ref_requerimento, Tipo, Indice, cod_servico, "
                       "valor, situacao) VALUES (?, '202501', 5, ?, ?, 25, '1')",
                       {n, indice, servico});
            c.exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento, situacao) VALUES (?, 2025, "
                   "?, '202501', '1')",
                   {n, n});
            // MensagemConteudoId 0 marks the seeded message. A cancellation queues its notice
            // under a real content id, and repoe tells the two apart by that.
            c.exec("INSERT INTO " + tabContas(c, "MensagemLog") +
                       " (Cod_ligacao, num_requerimento, Data_ref_requerimento, Celular, Email, TipoMensagem, Situacao, "
                       "Data_proc, DataHoraEnvio, TipoLigacao, MensagemConteudoId, TipoDestinatario) VALUES (?, ?, '202501', "
                       "'11999990000', '', 1, 0, '', ?, 0, 0, 0)",
                   {10000 + n, n, QDateTime(QDate(2025, 1, 2), QTime(8, 0))});
        }
        t.commit();
    }
    ~Ambiente() { fechaBancosBench(p); }

    // Every request open again, as seeded.
    void repoe()
    {
        db::Connection &c = ConexaoRequerimento();
        db::Transaction t(c);
        // No WHERE is needed, since the tables hold just the seeded rows and those a run adds.
        c.exec("UPDATE requerimento SET situacao = 1, Observacao = 'OBS'");
        c.exec("UPDATE espelho_conta SET valor = 50");
        c.exec("UPDATE faturamento SET situacao = '1'");
        c.exec("UPDATE OS SET situacao = '1'");
        // Emptying the reversals also makes the group numbers start from 1 again in the next run.
        c.exec("DELETE FROM estorno");
        // The notices a run queued must go before the next update, which would otherwise leave
        // them pending beside the seeded messages.
        c.exec("DELETE FROM " + tabContas(c, "MensagemLog") + " WHERE MensagemConteudoId <> 0");
        c.exec("UPDATE " + tabContas(c, "MensagemLog") + " SET Situacao = 0");
        // With the contents gone, the next run has to insert its texts again instead of finding
        // those of the run before.
        c.exec("DELETE FROM " + tabContas(c, "MENSAGEMCONTEUDO"));
        c.exec("DELETE FROM " + tabContas(c, "auditoria"));
        t.commit();
    }
};

// Null until main points it at its own Ambiente; the benchmark functions take no argument through
// which to receive it.
Ambiente *gAmbiente = nullptr;

// The yardstick: the run's statements, one by one in one transaction.
void direto(Ambiente &a)
{
    db::Connection &c = ConexaoRequerimento();
    const QString chave = " WHERE num_requerimento = ? AND data_ref_requerimento = ?";
    const QString fila = tabContas(c, "MensagemLog"), conteudos = tabContas(c, "MENSAGEMCONTEUDO");
    const QString forUpdate = c.dialect().forUpdate();
    db::Transaction t(c);
    // The upper bound is midnight after the last day, so a request at 9:00 on that day would still
    // count. Situation 7, which this run writes, is among those left out.
    const db::Rows pedidos = c.query("SELECT * FROM requerimento WHERE data_requerimento >= ? AND data_requerimento < "
                                     "? AND situacao NOT IN (4, 5, 6, 7, 8) ORDER BY data_ref_requerimento, "
                                     "num_requerimento" + forUpdate,
                                     {a.s.inicio.startOfDay(), a.s.fim.addDays(1).startOfDay()});
    QVector<AuditoriaPropria> auditorias;
    const QDateTime hoje = QDate::currentDate().startOfDay();
    for (const db::Row &p : pedidos) {
        const qint32 n = qint32(p.integer("num_requerimento"));
        const QString ref = p.text("data_ref_requerimento");
        // These two values fill the placeholders of chave, so they come first wherever chave
        // precedes further conditions, and last where a SET value stands before it.
        const db::Binds k{n, ref};
        // The result is dropped: the read is issued for its cost, once per request.
        c.query("SELECT Data_ult_fech_Requerimento FROM " + tabContas(c, "Controle") + " WHERE cod_controle = 1");
        for (const db::Row &g : c.query("SELECT tipo, indice FROM espelho_conta" + chave +
                                            " AND valor > 0 AND situacao = '0' ORDER BY tipo, indice" + forUpdate,
                                        k)) {
            const db::Binds kg = k + db::Binds{g.integer("tipo"), g.integer("indice")};
            const db::Rows linhas = c.query("SELECT tipo, indice, cod_servico, valor, dt_venc, complemento, situacao "
                                            "FROM faturamento" + chave + " AND tipo = ? AND indice = ? AND situacao IN "
                                            "('0', '1', 'I', '2') ORDER BY cod_servico" + forUpdate,
                                            kg);
            // Taken once per slip, before its lines are reversed, so the lines of a slip share a
            // group. Slip 1 finds no reversal and gets 0 + 1 = 1 for both its lines; slip 2 then
            // finds 1 and gets 2.
            const qint64 grupo =
                c.scalar("SELECT COALESCE(MAX(grupo), 0) + 1 FROM estorno" + chave, k).toLongLong();
            for (const db::Row &l : linhas) {
                // Another probe whose answer is unused; the type 5 is the one the seed gives its
                // slips.
                c.scalar("SELECT 1 FROM estorno" + chave + " AND tipo = 5 AND indice = ? AND cod_servico = ? AND grupo = ?",
                         k + db::Binds{l.integer("indice"), l.integer("cod_servico"), grupo});
                c.exec("INSERT INTO estorno (num_requerimento, data_ref_requerimento, tipo, indice, cod_servico, grupo, "
                       "data_proc, valor, dt_venc, dt_estorno, complemento, Motivo, id_operador) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?)",
                       k + db::Binds{l.integer("tipo"), l.integer("indice"), l.integer("cod_servico"), grupo, "202502",
                                     l.value("valor"), l.value("dt_venc"), hoje, l.value("complemento"), kMotivo,
                                     "OPERADOR01"});
                // Situation 'E' takes the line out of the states the line query accepts, so it
                // cannot be reversed twice.
                c.exec("UPDATE faturamento SET situacao = 'E'" + chave + " AND tipo = ? AND indice = ? AND cod_servico = ?",
                       kg + db::Binds{l.integer("cod_servico")});
            }
            c.exec("UPDATE espelho_conta SET valor = 0" + chave + " AND tipo = ? AND indice = ?", kg);
        }
        // The observation is bound ahead of the key because its placeholder comes first; 'OBS'
        // becomes '(REQ. CANCELADO) OBS'.
        c.exec("UPDATE requerimento SET situacao = 7, Observacao = ?" + chave,
               db::Binds{"(REQ. CANCELADO) " + p.text("Observacao")} + k);
        // The seed has messages of type 1 alone, so the pass for type 2 costs one query and stops
        // at the empty result.
        for (int tipoMensagem : {1, 2}) {
            const db::Rows pend = c.query("SELECT Cod_ligacao, Celular, Email FROM " + fila + chave +
                                              " AND situacao = 0 AND TipoMensagem = ? ORDER BY ControleLogId" + forUpdate,
                                          k + db::Binds{tipoMensagem});
            if (pend.isEmpty())
                continue;
            // This must come before the notice is queued: the notice is also of type 1 with
            // situation 0, and would be marked 3 along with the old message.
            c.exec("UPDATE " + fila + " SET situacao = 3" + chave + " AND situacao = 0 AND TipoMensagem = ?",
                   k + db::Binds{tipoMensagem});
            // Upper-cased before the look-up, so that the text compared is the text stored.
            const QString texto = TextoAvisoCancelamento(n, ref, kMotivo).toUpper();
            db::Transaction aviso(c);
            // Equal keys are not enough: the full text must match too, which keeps two texts
            // sharing a key apart. Among duplicates the lowest id is taken.
            QVariant id = c.scalar("SELECT MensagemConteudoId FROM " + conteudos + " WHERE " +
                                       ChaveConteudoMsg("ConteudoMsg") + " = " + ChaveConteudoMsg("?") +
                                       " AND CAST(ConteudoMsg AS TEXT) = ? ORDER BY MensagemConteudoId LIMIT 1",
                                   {texto, texto});
            // An invalid value means no such text is stored yet, and RETURNING brings back the new
            // row's id in the same statement.
            if (!id.isValid())
                id = c.scalar("INSERT INTO " + conteudos +
                                  " (Assunto, ConteudoMsg) VALUES ('', ?) RETURNING MensagemConteudoId",
                              {texto});
            c.scalar("SELECT 1 FROM " + fila + " WHERE MensagemConteudoId = ? AND Num_requerimento = ? AND "
                     "Data_ref_requerimento = ? AND TipoMensagem = 1 AND Celular = ? AND Email = '' LIMIT 1",
                     {id, n, ref, pend.front().text("Celular")});
            c.exec("INSERT INTO " + fila + " (Cod_ligacao, Data_proc, Num_requerimento, Data_ref_requerimento, "
                   "DataHoraEnvio, Celular, Email, TipoMensagem, TipoLigacao, MensagemConteudoId, Situacao, "
                   "TipoDestinatario) VALUES (?, '', ?, ?, ?, ?, '', 1, 0, ?, 0, 0)",
                   {pend.front().value("Cod_ligacao"), n, ref, QDateTime::currentDateTime(), pend.front().text("Celular"),
                    id});
            aviso.commit();
        }
        // Reaches slips the loop above did not select, whatever their situation except 'B' and
        // 'D'. COALESCE is needed because a null situation would fail NOT IN and the slip would
        // keep its value.
        c.exec("UPDATE espelho_conta SET valor = 0" + chave + " AND COALESCE(situacao, '0') NOT IN ('B', 'D')", k);
        // The seed puts nothing in Orcamento, so no row goes and repoe has none to restore.
        c.exec("DELETE FROM Orcamento" + chave, k);
        c.exec("UPDATE OS SET situacao = '2'" + chave, k);
        // The last field joins number and month: request 7 gives 7202501.
        auditorias << AuditoriaPropria{QString::number(p.integer("cod_ligacao")), "301",
                                       QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"),
                                       QString::number(n) + ref};
    }
    // One call for the whole run, made before the commit so that the audit rows are stored
    // together with the changes they record.
    Grava_AuditoriasEm(c, auditorias, " ", " ", " ", "0", "N", "OPERADOR01", "requerimento", "FrmSuporteTecnico07");
    t.commit();
    // A wrong count would mean the yardstick did other work than the cancellation, making the
    // comparison worthless.
    if (pedidos.size() != kRequerimentos)
        throw std::runtime_error("yardstick selection");
}

void cancela(Ambiente &a)
{
    if (CancelaRequerimentosPeriodo(ConexaoRequerimento(), a.s, kMotivo, "FrmSuporteTecnico07") != kRequerimentos)
        throw std::runtime_error("cancellation count");
}

void Direto(benchmark::State &state)
{
    ContagemBench n(state);
    for (auto _ : state) {
        // Putting the requests back is kept out of the measurement, and the clock resumes right
        // before the work.
        n.pausa();
        gAmbiente->repoe();
        n.retoma();
        direto(*gAmbiente);
    }
}

void Cancelamento(benchmark::State &state)
{
    ContagemBench n(state);
    for (auto _ : state) {
        n.pausa();
        gAmbiente->repoe();
        n.retoma();
        cancela(*gAmbiente);
    }
}

void Razao(benchmark::State &state)
{
    // The flag passed to the first function is ignored, since both sides start from the same
    // restored state.
    razaoAlternada(
        state, [](bool) { gAmbiente->repoe(); }, [] { direto(*gAmbiente); }, [] { cancela(*gAmbiente); }, 2.0);
}

} // namespace

// The number of runs is fixed, so the library does not add runs to fill a minimum time, each with
// its own untimed restore.
BENCHMARK(Direto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Cancelamento)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Cancelamento/Razao")->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Created after the arguments are accepted, so a mistyped option ends the program before a
    // database is made. As a local of main it outlives the benchmarks, and its destructor closes
    // the databases on return.
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
