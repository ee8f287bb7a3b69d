#pragma once
// Texts of the shell's windows, written in UTF-8 in the sources.

#include <QString>

namespace rq {

inline QString u(const char *t) { return QString::fromUtf8(t); }

} // namespace rq
