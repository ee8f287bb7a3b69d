#pragma once
// Applying a collector batch's return: the return file (Importadados) or the
// lines fetched from the web API (ImportadadosWEBAPI). Each run loads the
// returned orders' results (D10), applies them order by order with the
// record appliers, finalizes or counts the batch, commits, and shows the
// summary and the critique print. Everything a run writes is in one
// transaction on the program's connections, so a refused file, a failure the
// clerk does not retry or a missing batch row leaves no table changed. The
// batch's OS_COLETOR row is held from the start of the run to its commit: a
// second workstation importing the same batch meets "registro bloqueado".
//
// The engine runs on the closing window's model (EstadoBaixa, the window
// itself when called from it) and takes what it needs of the window as
// callbacks, so it has no widget of its own.

#include "orders/closing/baixa_estado.h"

#include <QString>
#include <functional>

namespace rpt {
class Relatorio;
}

namespace rq::retorno {

// What the closing window lends a run; each member may be empty.
struct JanelaImportacao {
    // PainelStatus: "... importando dados de O.S nn,nn%".
    std::function<void(const QString &texto)> status;
    // PrgBaixaOSArq: value and maximum (0, 0 at the end).
    std::function<void(int valor, int maximo)> progresso;
    // MskNum_OS: the key of the order being applied ("" at the end).
    std::function<void(const QString &chave)> mostraOS;
    // Brings the closing window to the front.
    std::function<void()> trazParaFrente;
    // The window's transfer of a ready request to the accounts database. The
    // file run calls it inside its transaction with e.vEmTransacao set; the
    // web run after its commit, one request at a time.
    std::function<void(qint32 num, const QString &ref)> AtualizaContaseConsumo;
    // The window's Limpar_Variaveis.
    std::function<void()> Limpar_Variaveis;
    // The closing's result choice as the run starts (CmbDeferimento): -1
    // nothing chosen, 1 "SIM", 0 anything else. The web run's rule 1 makes
    // it "NÃO" for the orders after, as it then shows.
    int deferimento = -1;
    // Told when the web run's rule 1 made the choice "NÃO".
    std::function<void(const QString &texto)> defineDeferimento;
    // Where the critique is printed at the end; none: no print.
    rpt::Relatorio *relatorio = nullptr;
};

// Applies the return file `vArquivoRetorno` (full path, ".SOS") of the batch
// of month `dataprocarq` ("yyyymm"; the batch number is in the file name).
// True when the run committed. False when nothing was applied: the file is
// missing or not a ".SOS", it returns cut orders, the batch row is missing
// or held by another workstation, or a failure was not retried; each case
// has told the clerk why.
bool Importadados(EstadoBaixa &e, const QString &vArquivoRetorno, const QString &dataprocarq,
                  const JanelaImportacao &j);

// Applies the latest web-API fetch of batch `lote` (four digits) of month
// `dataprocarq`. True when the run committed (the caller then refreshes its
// batch list and clears its counters); false when the clerk declined a cut
// order, the batch row is missing or held, or a failure was not retried.
bool ImportadadosWEBAPI(EstadoBaixa &e, const QString &lote, const QString &dataprocarq, const JanelaImportacao &j);

} // namespace rq::retorno
