#pragma once
class QApplication;

namespace rq {

// Starts the program: opens (creating on first run) the databases and shows
// the main window. Returns the event loop's exit code.
int Arranca(QApplication &app);

} // namespace rq
