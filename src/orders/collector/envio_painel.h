#pragma once
// The monitoring panel's collector actions: the check made when the panel
// opens, opening the collector panel, sending the marked rows by file or one
// row on-line, and the stop button of the grid filling. The panel window
// calls these from its handlers with its controls (found under it by their
// names), its rows' states and the routines of its own they need; the
// refusals read each row's state, never a cell's colour.

#include "common/estado/envio_coletor.h"

#include <QVector>
#include <functional>

class QWidget;

namespace rq::coletor {

// The state of a grid row as the send refusals see it.
enum class EstadoLinhaColetor { Outro, AguardandoPagamento, Indeferida, EmArquivoColetor };

struct LinhaPainelColetor {
    bool marcada = false;              // "x" in column 0
    EstadoLinhaColetor estado = EstadoLinhaColetor::Outro;
    bool enviadaOnLine = false;        // the sent-on-line mark of column 5
};

// The panel's own routines and switches the handlers use.
struct AcoesPainelColetor {
    std::function<void()> Carrega_ComboEquipe;
    std::function<void(bool)> AtivarObjetos;
    // Empty: the shared check of the electronic work-order settings.
    std::function<bool()> Verifica_ConfigOSEletronica;
    // The panel's send routine called with 0; gives InterrompeEnvio.
    std::function<bool()> GeraeImpOS;
    std::function<void()> ClonaGrid;
    bool *ImprimeOuEnviaOS = nullptr;
    bool *EnviaArquivoColetor = nullptr;
};

// Disables CmdGeraArquivoColetor (saying what to register first) when no
// impediment or no team is registered. False when it did.
bool VerificacaoInicial_Coletor(QWidget *painel);

// Shows the collector panel with a fresh team list; with the debt-notice
// options on (setting 207) the frame grows to hold them.
void cmdColetor_Click(QWidget *painel, const AcoesPainelColetor &acoes, bool opcoesReaviso);

// Sends the marked rows as a new batch for the chosen team.
void CmdGeraArquivoColetor_Click(QWidget *painel, const AcoesPainelColetor &acoes,
                                 const QVector<LinhaPainelColetor> &linhas, EnvioColetor &envio);

// Sends the one marked row on-line; gives the number of rows sent.
int CmdEnviaOSOnline_Click(QWidget *painel, const AcoesPainelColetor &acoes, const QVector<LinhaPainelColetor> &linhas,
                           EnvioColetor &envio);

// Toggles the stop request of the grid filling.
void CmdParar_Click(bool &vParar);

} // namespace rq::coletor
