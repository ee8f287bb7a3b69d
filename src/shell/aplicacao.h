#pragma once
// The program's application object. Its one job beyond QApplication's is
// the guard at the event loop: a failure that leaves an event handler (a
// slot, a window's event) ends there, never in Qt, which cannot carry an
// exception and would end the program.

#include <QApplication>

#include <exception>

namespace rq {

class Aplicacao : public QApplication {
public:
    Aplicacao(int &argc, char **argv);
    bool notify(QObject *receptor, QEvent *evento) override;
};

// What the guard does with a failure that left a handler of `receptor`
// (null for one that is no std::exception): rolls back what the program's
// connections left open, logs it, and shows it through the error
// translator under the title of the window it came from; the event is
// taken as handled and the program goes on.
void TrataFalhaEscapada(QObject *receptor, const std::exception *falha);

// The title of the window a receiver belongs to (an inner window of the
// main window, else its top-level window, else the active one).
QString TituloDaJanela(QObject *receptor);

} // namespace rq
