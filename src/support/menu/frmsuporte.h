#pragma once
// FrmSuporte " Rotinas de suporte": the support menu the main window opens
// from "&Rotinas de suporte". It leads to the technical launcher, the web
// request-types file, the technical-data changes report and the converted
// slips list.

#include "support/menu/menu_suporte.h"

namespace rq::suporte {

class FrmSuporte : public MenuSuporte {
    Q_OBJECT
public:
    FrmSuporte();
    static FrmSuporte *Abre();
};

// FrmSuporteTecnico " Suporte técnico": the launcher of the repair tools and
// of the full-access opening of a month-closing database. The two batch
// tools (options 5 and 6) are offered only when the accounts setting
// CONTROLE 4 is "SIM".
class FrmSuporteTecnico : public MenuSuporte {
    Q_OBJECT
public:
    FrmSuporteTecnico();
    static FrmSuporteTecnico *Abre();
    // The main window's month-closing window, with the operator's full menus.
    static void AbreBancoDeDados_Suporte();
};

// The registered name of the main window's full-access opening.
inline const QString kAbreBdSuporte = "FrmAbreBdFechamento.AcessoCompleto";
// The main window's marks of the redo-work mode (status line, background,
// hidden menus), registered by the main window under this name.
inline const QString kMarcaRefazTrabalho = "MdiRequerimento.RefazTrabalho";

} // namespace rq::suporte
