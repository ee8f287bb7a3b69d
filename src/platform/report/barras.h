#pragma once
// Interleaved 2 of 5, the symbol of the payment codes printed on slips.

#include <QString>
#include <QVector>

namespace rpt {

// Element widths in narrow units (1 narrow, `razao` wide), bars and spaces
// alternating from the first bar: start, digit pairs, stop. Empty when the
// text holds anything but digits; an odd count gets a leading zero.
QVector<qreal> barrasI2de5(const QString &digitos, qreal razao = 3);

} // namespace rpt
