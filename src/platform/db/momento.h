#pragma once
// Local times read from the databases, made once per distinct value.

#include <QDateTime>
#include <QStringView>
#include <optional>

namespace db {

// The same as QDateTime(date, time, Qt::LocalTime). Each such value asks
// the C library for the zone, which checks the zone file again every time
// when TZ is unset; a result of thousands of rows repeats few values (days
// above all), so those made are kept and copied.
QDateTime localMoment(const QDate &date, const QTime &time);
// The same as date.startOfDay(), kept likewise.
QDateTime localDayStart(const QDate &date);

// The text form dates are stored in ("yyyy-MM-dd HH:mm:ss", anything after
// the seconds ignored), read without Qt's format parser, which builds a
// local time per field. Nothing for anything else (or an impossible date):
// the general parse reads it.
std::optional<QDateTime> momentText(QStringView s, Qt::TimeSpec spec);

} // namespace db
