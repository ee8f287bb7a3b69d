#pragma once
#include <QString>
#include <QStringList>

class QApplication;
class QCoreApplication;
class QTranslator;

namespace rq {

// Starts the program: splash, then the main window on the databases of the
// local settings file (created with the embedded databases on a new
// workstation). Options: --operador <hand-off text>, --smoke [--captura
// <png>] to start, capture the main window and end; --converte to upgrade
// the workstation's pair and end (with no screen, every box it would show
// goes to standard error; the status says how it ended). Returns the exit code.
int Arranca(QApplication &app);

// Before the application object: the one-line reason the widgets cannot
// start here (no desktop session and no platform chosen), or empty.
QString FaltaTela(const QStringList &argumentos);

// The platform shows nothing (offscreen or minimal): an unattended run.
bool SemTela();

// Qt's own texts (dialog buttons, print and file dialogs) in Brazilian
// Portuguese, and pt_BR numbers and dates. Returns the translator it
// installed (owned by the application), or null when none was found.
QTranslator *CarregaTraducoes(QCoreApplication &app);

} // namespace rq
