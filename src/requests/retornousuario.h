#pragma once
// The customer search's hand-backs to the request windows other than the
// connection request (which fills itself, FrmPedidoLigacao): the
// miscellaneous request, the work order without request, the integrated
// registration change, the correspondence listing, the additional-requester
// pop-up and the app-notification monitor. Each writes its window through
// the controls it names (found by object name) and calls the window's
// procedures through a small interface; a window registers its key here
// when it lands (keys compare exactly).

#include <QString>
#include <QWidget>
#include <functional>

namespace rq {

class frmlocalizar_Usuario;

namespace requests {

// The procedures and public variables a calling window offers; an unset one
// is skipped.
struct InterfaceRetorno {
    std::function<QString(qint64 codLogradouro, int modo)> Busca_Logradouro;
    std::function<void(int vTipo, int vLimpaCampos)> Limpar_Variaveis;
    std::function<void()> Preenche_RevisaoConta, verificarPosicionamentoGEO, Busca_DadosUsuario, MontaGrid_Recad,
        PreencheGrid_Recad;
    std::function<void(qint32 codLigacao)> PreencheEndCorr;
    std::function<bool()> vLocEndCorr, abaRecadastroAtiva;
    std::function<void(const QString &)> vSituacaoUsuario, vCodLigRpt;
    // The cut-off terms handed over by the cut-off-term dialog.
    std::function<void()> ApagaPrazosCorte;
};

enum class Destino {
    Diversos,            // "FrmRequerimentosDiversos"
    Revelia,             // "FrmOS_Revelia"
    AlteracaoCadastral,  // "FrmAlteracaoCadastral_Integ"
    ListagemCorresp,     // "FrmLstMonitoraCorresp"
    AddRequerente,       // "FrmAddRequerente"
    MonitoraApp,         // "frmMonitoraCorrespondencia_APP"
};

// Hands the dialog's customer to `janela`, hiding the dialog or leaving it
// open as each window's branch says.
void RetornaUsuario(Destino destino, QWidget *janela, frmlocalizar_Usuario &d, const InterfaceRetorno &i);

// Registers `destino` under its key; `janela` gives the window open now
// (nothing is handed back while it gives none).
void RegistraRetornoUsuario(Destino destino, std::function<QWidget *()> janela, InterfaceRetorno i);

} // namespace requests
} // namespace rq
