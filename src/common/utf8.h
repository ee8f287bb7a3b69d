#pragma once
// Texts of the windows, written in UTF-8 in the sources.

#include <QString>

namespace rq {

inline QString u(const char *t) { return QString::fromUtf8(t); }

} // namespace rq
