#pragma once
class QApplication;

namespace rq {

// Starts the program: splash, then the main window on the databases of the
// local settings file (created with the embedded databases on a new
// workstation). Options: --operador <hand-off text>, --smoke [--captura
// <png>] to start, capture the main window and end. Returns the exit code.
int Arranca(QApplication &app);

} // namespace rq
