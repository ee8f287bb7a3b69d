#pragma once
// Operations an administrator must release. A window that guards one
// registers, under its own name, the procedure to call back once the
// release is granted, and asks for the authorisation window with that name.
// Only the windows below are ever released:
//   "FrmRequerimentosDiversos", "FrmAlteracaoCadastral_Integ",
//   "FrmPedidoLigacao", "FrmOs_Revelia"   -> CancelarReq
//   "FrmcadusDadosAdicionais06"            -> liberarTelaAdm(identificador)
//   "FrmTelaAtendimento"                   -> subCancelaReqOS of the monitoring panel
//   "FrmOs_Impressao"                      -> choose and enable OptImpressao

#include <QString>
#include <functional>

namespace rq {

using Liberacao = std::function<void(const QString &identificador)>;

// False for a name that is never released.
bool registraLiberacao(const QString &formulario, Liberacao liberacao);
void removeLiberacao(const QString &formulario);
// Runs the released operation; false when nothing is registered for the name.
bool liberaOperacao(const QString &formulario, const QString &identificador);

// The main window installs how the authorisation window is shown.
void defineJanelaAutorizacao(std::function<void(const QString &formulario)> abre);
// Shows the authorisation window for `formulario`; false when there is none.
bool pedeAutorizacao(const QString &formulario);

} // namespace rq
