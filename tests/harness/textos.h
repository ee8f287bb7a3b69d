#pragma once
// QString in tests: UTF-8 literals, and readable values in failed expectations.

#include <QString>
#include <QStringList>
#include <ostream>

inline QString u8(const char *t) { return QString::fromUtf8(t); }

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(" | ").toStdString() << ']'; }
