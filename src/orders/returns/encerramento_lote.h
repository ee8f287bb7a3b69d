#pragma once
// Closing a collector batch returned through the web API for good: the
// question to the web API whether the field team still has its group in
// execution, the batch's open orders written off as not visited and taken
// out of the batch, the batch finished (or left processed while orders are
// in execution) with its audit row, all in one transaction, and the summary
// of the batch's critique rows in the shared report work table. The window
// (FrmEncerraLoteOS) asks the questions; these routines do the work.

#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace rq::retorno {

// A batch as the closing window shows it; its key is what the statements use.
struct LoteEncerramento {
    qint32 numarq = 0;
    QString dataprocarq; // "yyyymm"
    QString equipe;      // team code (six digits), " - ", its description; "" when unknown
    qint32 qtde = 0, executadas = 0, indeferidas = 0, emExecucao = 0, naoBaixadas = 0;
    int situacao = 0; // as read when the window showed it

    QString mesAno() const { return dataprocarq.mid(4, 2) + "/" + dataprocarq.left(4); } // "07/2024"
    // How the web API names the batch: "07/2024/12".
    QString designacao() const { return mesAno() + "/" + QString::number(numarq); }
};

// The open batch (situacao 0 or 3) of a line of the closing window's batch
// list: characters 5 to 9 are its number, the last six its team's code.
// None when the line names no open batch.
std::optional<LoteEncerramento> LeLoteEncerramento(db::Connection &c, const QString &linhaLote);

// Answers of the batch query.
enum SituacaoLoteApi { LoteEmExecucao = 0, LoteSincronizado = -1, LoteErroApi = 2 };

// Asks the web API at `urlBase` whether the field team's group of the batch
// is still in execution: one GET of urlBase + "api/integracao/grupoemexecucao/"
// + designation, given up after `limiteMs`. An HTTP status from 400 to 505
// is shown and gives LoteErroApi; an unreachable server, a time-out or an
// answer that is not a Boolean fails (to the error translator).
int ConsultaLoteEmExecucao(const QString &urlBase, const QString &designacao, int limiteMs = 30000);

// Whether the batch holds orders the field team reported in execution.
bool TemOSEmExecucao(db::Connection &c, const LoteEncerramento &l);

// The closing proper, in one transaction on `c` with its audit row (502):
// each open order of the batch (0 or 3) gets a critique row, becomes not
// visited (2) and leaves the batch; the batch becomes 3 while orders are in
// execution (as read under the batch's lock), else 1. Returns the count of
// orders written off; -1, with nothing written, when the batch row, re-read
// under lock, is gone or no longer in the state read when the window showed
// it (closed meanwhile by another window or workstation). A batch another
// workstation holds is a lock error.
int EncerraLote(db::Connection &c, const LoteEncerramento &l, const QString &dataHora);

// The audit text of a closing.
QString TextoAuditoriaEncerramento(const LoteEncerramento &l);

// Empties the shared TEMPORARIOREQ and writes one line per critique row of
// the batch whose order, request and request type exist. The caller holds
// ctrl_temporarioreq. A line that fails and is not retried is dropped.
// Returns the count of lines written.
int MontaResumoLote(db::Connection &c, const LoteEncerramento &l);

} // namespace rq::retorno
