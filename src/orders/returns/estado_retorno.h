#pragma once
// What a return (a collector file, the web API, a remote run or a batch
// closing) works on besides the order the closing window holds: the batch,
// the current return line, the critique flag and lines, and the counters of
// the summary. It is part of the closing window's model (EstadoBaixa), so
// the checks and appliers run on that record without any widget, and the
// window only hands in what its tabs add through the hooks.

#include "platform/db/banco.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace rq::retorno {

// The fields of the current return line the checks read.
struct LinhaRetorno {
    qint32 NumArquivo = 0;
    QString numhidrometro;             // up to 12 characters
    QString leiturahidrometroanterior; // up to 8 characters, may be blank
};

struct EstadoRetorno {
    qint32 vNumArq = 0;      // the batch whose return runs
    QString vDataProcArq;    // the batch's month, "yyyymm"
    QString vArquivoRetorno; // the return file's name ("" without a file)
    LinhaRetorno linha;

    // Set by any failed check of the current order; the driver clears it.
    bool vCritica = false;
    // The critique lines go to the window's work table (EstadoBaixa::
    // vTabelaTemporaria) only while it is open; the count is the last line's.
    bool vTabelaCriticaAberta = true;
    qint32 vIndiceCritica = 0;

    // Summary counters of the return.
    int vQtdeExecutadas = 0, vQtdeIndeferidas = 0, vQtdeNaoExecutadas = 0, vQtdeEmExecucao = 0;

    // Rows the checks leave open for the appliers.
    db::Row rsCondominio; // dadosadicionaisusuario09 of a condominium request

    // Settings read once per return (LeParametrosRetorno).
    bool parametrosLidos = false;
    bool vIgnoraResiduoHD = false; // R "CONTROLE" 36
    bool vWebApi = false;          // C "WEBAPISERQUIA" 3 is "WEB"

    // The request types a collector run has read, by code: they are the
    // run's parameters, read once and held while it lasts (a type changed
    // meanwhile elsewhere counts from the next run). Engaged by the run only.
    std::optional<QHash<qint64, db::Row>> tiposDaCorrida;
    // The services it has read, by code, held the same way.
    std::optional<QHash<qint64, db::Row>> servicosDaCorrida;

    // The connection of the driver's transaction (reaches both databases);
    // null: the program's own connections.
    db::Connection *conexao = nullptr;

    // What the window adds: its technical-data tab loaded from
    // rsDadosAdicionais02, and its proposed map position. Empty headless.
    std::function<void()> BuscaDadosAdicionaisUsuario02;
    std::function<void()> BuscaPrevMapaCad;
    // A database failure the clerk did not retry: the window closes its work
    // (Fecha_Tab) and clears itself (Limpar_Variaveis).
    std::function<void()> aoInterromper;

    // Empties the lines' count and the flag for a new return.
    void recomeca()
    {
        vCritica = false;
        vIndiceCritica = 0;
        vQtdeExecutadas = vQtdeIndeferidas = vQtdeNaoExecutadas = vQtdeEmExecucao = 0;
    }
};

} // namespace rq::retorno
