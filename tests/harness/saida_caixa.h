#pragma once
// A clerk typing into a box and leaving it with Tab, through the real
// widgets. Qt moves the focus, and sends its events, only inside the
// active window: a test makes the box's window active first (ativaJanela).

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace rqtest {

inline bool ativaJanela(QWidget *w)
{
    QWidget *topo = w->window();
    topo->show();
    QApplication::setActiveWindow(topo);
    return QTest::qWaitForWindowActive(topo);
}

// Empties the box, types `teclas` from its first place and presses Tab.
inline void digitaESai(QLineEdit *caixa, const QString &teclas)
{
    caixa->setFocus(Qt::TabFocusReason);
    caixa->clear();
    caixa->setCursorPosition(0);
    QTest::keyClicks(caixa, teclas);
    QTest::keyClick(caixa, Qt::Key_Tab);
}

} // namespace rqtest
