#pragma once
// The customer additional-data dialogs open over their caller, centred
// across with a third of the free height above them, and close as soon as
// another window of the program becomes active.

#include <functional>

class QWidget;

namespace rq::registers {

// Shows `janela` (in the main window's area when there is one) and calls
// `desativa` whenever another of its windows becomes active.
void mostraJanelaSuspensa(QWidget *janela, std::function<void()> desativa);

} // namespace rq::registers
