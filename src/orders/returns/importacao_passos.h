#pragma once
// The steps of one return run, shared by the file and the web-API
// dispatchers: one routine per step of an order, each over the run's state
// (Execucao). The web run's differences are switches of the run, so both
// dispatchers go through the same code. Internal to the dispatchers.

#include "orders/returns/importacao.h"
#include "orders/returns/linhas_retorno.h"
#include "orders/returns/retorno_d10.h"
#include "orders/returns/retorno_webapi.h"
#include "orders/returns/validacao_retorno.h"

#include "common/erros.h"
#include "common/erros_adiados.h"
#include "platform/db/banco.h"

#include <QHash>
#include <QVector>
#include <functional>
#include <optional>

namespace rq::retorno::imp {

// The run's counters.
struct Contadores {
    int executadas = 0, naoExecutadas = 0, indeferidas = 0, canceladasOnLine = 0;
    qint32 emExecucao = 0;
    bool algumaBaixada() const { return executadas > 0 || naoExecutadas > 0 || indeferidas > 0 || canceladasOnLine > 0; }
};

// A failure the clerk did not retry: the run is rolled back.
struct Interrompido {};

struct Execucao {
    Execucao(EstadoBaixa &e, db::Connection &c, const JanelaImportacao &j)
        : e(e), c(c), j(j), deferimento(j.deferimento)
    {
    }
    EstadoBaixa &e;
    db::Connection &c; // holds the run's transaction; reaches both databases
    const JanelaImportacao &j;
    // The result choice the request-state rules read (JanelaImportacao::deferimento).
    int deferimento;
    FonteLinhas fonte;
    bool web = false;
    qint32 lote = 0;
    QString mes;    // the batch's month, "yyyymm"
    QString origem; // names the return in the additional-data audit
    Contadores n;
    // The orders left out because another workstation closed, cancelled or
    // moved them out of the batch since it was made: what each is now.
    QStringList deixadas;
    // Web: the requests to transfer once the run committed.
    QVector<RequerimentoEnvio> transferir;
    Protecao p;
    // A unit of ExecutaNoLote is running: its failures are kept, and a failed
    // step ends it, rolled back whole (Retry redoes the whole unit).
    bool emUnidade = false;
    // The run's tables by name, as the connection names them: each order's
    // steps name a dozen.
    mutable QHash<QString, QString> tabelas;

    // Runs one step; throws Interrompido when the clerk gives up. Inside the
    // run's transaction the protocol's own savepoint undoes a failed step,
    // so a retried step starts clean. Within a unit nothing is retried or
    // goes on after a failed step: no savepoint, the failure is kept as the
    // protocol keeps it.
    template <class F>
    void passo(F &&f)
    {
        if (emUnidade && ErrosAdiados::ativo()) {
            try {
                f();
            } catch (const std::exception &e) {
                Trata_Erro(p.resposta, p.contador, descricao(e));
                throw Interrompido{};
            }
            return;
        }
        if (!ProtegeOu(p.resposta, p.contador, f, 0, [&](const std::exception &e) {
                const QString d = descricao(e);
                if (d == DescricaoFalha(e))
                    return false;
                Trata_Erro(p.resposta, p.contador, d);
                return true;
            }))
            throw Interrompido{};
    }
    // A failure's description for the translator; a number missing from a
    // line of the return names the file, the line and what was expected
    // there, not the database.
    QString descricao(const std::exception &e) const
    {
        const QString onde = OndeNaoNumerico(e, fonte, origem);
        return onde.isEmpty() ? DescricaoFalha(e) : "Type mismatch: " + onde;
    }
};

// The order being applied, as its steps leave it.
struct OrdemRetorno {
    LinhaD10 d;
    QString chave; // number (6), year (4), check digit (1)
    qint32 num = 0, ano = 0;
    int codigo = 0;
    db::Row osLido;      // the order as read, for the audit
    // The order as the checks read it, after its results were written.
    std::optional<db::Row> osCriticado;
    // The request's connection request as the supervision step read it
    // (an empty row: none); nothing of the run writes it.
    std::optional<db::Row> pedidoLigacao;
    // PostgreSQL: read with the locks, for the request of that key (it is
    // the request's own row, which the lock keeps as read).
    std::optional<std::pair<db::Binds, db::Row>> pedidoComTrava;
    // The order and its request as TravaOS re-read them under the lock
    // (nothing writes them before the order is read): read once.
    std::optional<db::Rows> osTravada, reqTravado;
    QString rotulo;      // "REQUERIMENTO", "ORDEM DE CORTE" or "RELIGAÇÃO"
    QString situacaoOS;  // the order's new situacao
    QString supervisao = "N";
    QString motivo;      // the impediment reason
    bool temPedidoLigacao = false;
    bool transfereContas = false;
    bool permiteSupervisao = true;
    bool executada = false; // counted as executed
    bool indeferida = false;
};

// The run's settings on the window's model and its critique table emptied;
// `arquivo` heads the critique print (the batch number when empty). False
// when the clerk gave up on a failure (told so).
bool Comeca(Execucao &x, bool web, const QString &arquivo);
// The lines the checks refused, into the critique (printed lines and rows);
// in a file run a refused order's row of the batch is marked not returned.
void RegistraRecusas(Execucao &x, const ValidacaoRetorno &v);
// After the commit: the window cleared, the summary and the critique print.
void Conclui(Execucao &x);
// What a run leaves on the model once it ended, whatever way.
struct FimExecucao {
    EstadoBaixa &e;
    ~FimExecucao()
    {
        e.vRetorno.conexao = nullptr;
        e.vRetorno.tiposDaCorrida.reset();
        e.vRetorno.servicosDaCorrida.reset();
        e.vEmTransacao = false;
    }
};

// The held part of a run, in units of their own transaction, each taking
// the order's request, then the order, then the order's own rows, then the
// batch's row (the program's one lock order), so other workstations wait
// one order (on SQLite one small group of orders), not the batch:
// `prepara` records the refusals and gives the orders to apply; each order
// is then a unit of its own (a savepoint of its group on SQLite), its
// counters added to the batch's row; at the close, with the batch's orders
// held, `fechaOrdens` (may be empty) writes their rows and `fecha` (the
// batch's row held) closes the batch, false when its row was not updated. A failure is told once its unit is
// rolled back, and Retry does that unit again; a run given up keeps the
// orders committed before it and says how far it got. Every refusal is
// rolled back before the clerk is told why.
enum class Resultado { Gravado, Recusado, Interrompido };
struct PartesLote {
    std::function<QVector<LinhaD10>()> prepara;
    std::function<void()> fechaOrdens;
    std::function<bool()> fecha;
};
Resultado ExecutaNoLote(Execucao &x, const PartesLote &partes);

// Applies one loaded order (steps 1 to 14).
void AplicaOS(Execucao &x, const LinhaD10 &d, int posicao, int total);
// One order's unit of ExecutaNoLote within the caller's transaction: the
// order applied, then the batch's row held; throws when the batch is no
// longer open (the unit is rolled back). The unit's counters are added
// to the batch's row after it.
void AplicaOSNoLote(Execucao &x, const LinhaD10 &d, int posicao, int total);

// Steps of one order.
void IniciaOS(Execucao &x, OrdemRetorno &o, int posicao, int total);
// The order's request and the order locked, in that order; false
// when there is nothing to apply: a file's order no longer open in the
// batch, a web line applied by another run since the fetch was read.
bool TravaOS(Execucao &x, OrdemRetorno &o);
// The condition on Requerimento that names the request TravaOS locks
// (binds: order, year, batch, month).
QString CondicaoRequerimentoDaOS(db::Connection &c);
bool LeOS(Execucao &x, OrdemRetorno &o);
void LeRequerimento(Execucao &x, OrdemRetorno &o);
enum class Depois { Segue, Fim, Proxima };
Depois CodigoExecucao(Execucao &x, OrdemRetorno &o);
void Supervisao(Execucao &x, OrdemRetorno &o);
void GravaResultados(Execucao &x, OrdemRetorno &o);
void Criticas(Execucao &x, OrdemRetorno &o);
void RegrasEGrava(Execucao &x, OrdemRetorno &o);
void Aplicadores(Execucao &x, OrdemRetorno &o);
void FimOS(Execucao &x, OrdemRetorno &o);

// The summary box at the end of a run.
void MostraResumo(const Execucao &x);
// The box of a batch whose row is missing or was not updated.
void AvisaProblemaLote();
// Adds the counters of a committed unit (`depois` less `antes`) to the batch's row.
void SomaContadoresLote(Execucao &x, const Contadores &antes, const Contadores &depois);
// "Processo interrompido!" after the rollback.
void AvisaInterrompido(Execucao &x);
// The window's clearing at the end of a run.
void LimpaJanela(Execucao &x);

} // namespace rq::retorno::imp
