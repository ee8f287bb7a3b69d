#pragma once

namespace rq::search {

// Called by the main window at start. No entry of the main menu opens the
// search dialogs: the windows that need them call frmlocalizar_Usuario::
// instancia()->Abre(...), frmlocalizar_Requerente::Abre(...) and
// frmlocalizar_Banco::Abre(...) and register their hand-back under their
// caller key (registraChamadorUsuario, registraChamadorRequerente).
void Registra();

} // namespace rq::search
