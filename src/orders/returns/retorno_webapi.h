#pragma once
// The steps in which a collector batch returned through the web API differs
// from a return file: which fetch of the batch is applied, which of its
// result lines (D10) are skipped as already applied, the fields of a result
// line the web fills its own way, the orders cancelled on line, the fetched
// lines marked applied, an order leaving the batch, the customer message,
// the batch's counters added to, and the transfers run after the commit.
// Each writes through `c`, the connection of the run's transaction.

#include "orders/closing/baixa_estado.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <utility>

namespace db {
class Connection;
}

namespace rq::retorno {

// The latest fetch (CodBusca) of the batch, even when a later fetch of
// another batch exists; 0 when the batch has no line.
qint64 BuscaDoLote(db::Connection &c, qint32 lote);

// A fetched line with the order year the fetch stored beside it.
struct LinhaWeb {
    QString linha;
    QString anoOS;
    qint64 reg = 0; // the fetched row
};
// Every D10 line of the fetch of the batch, whatever its situation.
QVector<LinhaWeb> LinhasD10Web(db::Connection &c, qint64 codBusca, qint32 lote);

// True when the line's order was applied by an earlier fetch (a row with
// baixada 1 that is not cancelled, in any batch), or when an in-execution
// line (code 04) repeats an order already reported in execution.
bool LinhaJaAplicadaWeb(db::Connection &c, const LinhaWeb &l);
// The same for order `num`/`ano` whose line reports it in execution or not.
bool OSJaAplicadaWeb(db::Connection &c, qint64 num, qint64 ano, bool emExecucao);

// The fields of a D10 line that the web fills its own way.
struct CamposD10Web {
    qint64 codimpedimento = 0, codigoveiculo = 0, kmveiculo = 0;
    QString lacrehidrometro = "0";
    QString tipo_corte; // each code above 0, trimmed, followed by "#"
    QString numhidrometro, leiturahidrometroanterior, leituraatualhidrnovo;
    QString troca_hd = "N";
    bool semServico = false; // blank service code: the line is not applied
};
CamposD10Web LeCamposD10Web(const QString &linha);

// Before the first order: each order of the batch cancelled on line and not
// yet seen is reopened when the fetch brought it back (its key among
// `chavesCarregadas`, 11 characters), else counted and listed as
// "O.S CANCELADA (ON-LINE)"; then every such row is marked seen. Returns the
// count of cancelled-on-line orders.
int TrataCanceladasOnLine(EstadoBaixa &e, db::Connection &c, const QStringList &chavesCarregadas);

// The applied order's lines of the fetch go to situacao 2.
void MarcaLinhasAplicadasWeb(db::Connection &c, qint64 codBusca, const QString &chave, qint32 lote);

// The applied order leaves the batch: its OS row no longer points to it and
// its batch row is marked applied.
void RetiraOSDoLote(db::Connection &c, qint32 numOS, qint32 anoOS, qint32 lote, const QString &mes);

// Queues the customer's message of the order as it now stands: event 1 for
// an order not executed (4), event 0 for an executed one (3 or 1).
void AvisaClienteOSWeb(EstadoBaixa &e, db::Connection &c);

// Adds a run's counters to the batch and stamps its return; false when the
// batch row is missing.
struct ContadoresWeb {
    int executadas = 0, naoExecutadas = 0, indeferidas = 0, canceladasOnLine = 0, emExecucao = 0;
};
bool AtualizaContadoresLoteWeb(db::Connection &c, qint32 lote, const QString &mes, const ContadoresWeb &n);

// After the commit: transfers each request (number, reference) in its own
// work. A failure names its request (the error translator); unless retried,
// that request is left for the transfer screen and the others go on.
// Returns the requests that were not transferred.
using RequerimentoEnvio = std::pair<qint32, QString>;
QVector<RequerimentoEnvio> TransfereAposCommit(const QVector<RequerimentoEnvio> &pedidos,
                                               const std::function<void(qint32, const QString &)> &transfere);

} // namespace rq::retorno
