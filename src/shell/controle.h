#pragma once
// The parameter row (`Controle`), the print-settings row
// (`CONTROLEIMPRESSAO`) and the lock rows of the shared work tables, which
// must exist before any window runs.

#include <QDateTime>

namespace rq {

// The server's "zero date" that a new parameter row holds in its unset dates.
inline QDateTime DataZeroServidor() { return QDateTime(QDate(1900, 1, 1), QTime(0, 0)); }

// Creates a missing parameter row and print-settings row. False only when
// the two systems' last closed months differ while they are integrated (the
// start must stop); a failure reported by the error translator still gives true.
bool TabControle_Verifica();

// Creates the missing lock rows of the shared work tables. Always true.
bool TabCtrlTemp_Verifica();

} // namespace rq
