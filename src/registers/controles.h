#pragma once
// Small builders of the register windows' controls.

#include <QPushButton>

namespace rq::registers {

// Enter on a focused button presses it, as the clerks expect.
inline QPushButton *botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(true);
    return b;
}

} // namespace rq::registers
