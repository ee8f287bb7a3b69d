#pragma once
// Where the focus goes in the closing window, each box named by its
// objectName: the box Enter moves to, and the box a tab gives the focus
// when it is chosen. The window finds the boxes and moves the focus.

#include <QStringList>
#include <functional>

namespace rq::baixa {

// The box after `de` when Enter is pressed there ("": Enter stays). A box
// the program hid (`oculto`) is passed over for the one after it; the
// refusal reason list (`impedimentos` enabled) follows the map position.
QString ProximoDoEnter(const QString &de, const std::function<bool(const QString &)> &oculto, bool impedimentos);

// The boxes tab `aba` offers the focus, in turn, to the first enabled
// (none: the tab moves no focus).
QStringList FocoDaAba(int aba);

} // namespace rq::baixa
