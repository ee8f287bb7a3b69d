/*
 * Builds local date-times and keeps them per thread, so a repeated value costs a hash lookup in
 * place of a zone lookup. The two local constructors turn their input into a whole-number key and
 * share one cache, which empties itself when TZ changes or it grows full. The text reader checks a
 * fixed layout by position and passes its result through the same cache when local time is asked
 * for. Invalid dates and times go around the cache.
 */
#include "platform/db/momento.h"

#include <QHash>
#include <cstdlib>
#include <string>

namespace db {

namespace {

constexpr qsizetype kMaxMomentos = 8192;

// The values made under the zone in force; a zone set for the process
// since (TZ) makes them all stale.
QHash<qint64, QDateTime> &momentosFeitos()
{
    thread_local QHash<qint64, QDateTime> feitos;
    // "\x01" stands for an unset TZ, so that unset and set-but-empty count as different zones.
    thread_local std::string zona = "\x01";
    const char *tz = std::getenv("TZ");
    const char *agora = tz ? tz : "\x01";
    if (zona != agora) {
        feitos.clear();
        zona = agora;
    }
    if (feitos.size() >= kMaxMomentos)
        feitos.clear();
    return feitos;
}

template <class F>
QDateTime kept(qint64 key, F make)
{
    QHash<qint64, QDateTime> &feitos = momentosFeitos();
    if (const auto it = feitos.constFind(key); it != feitos.cend())
        return *it;
    const QDateTime m = make();
    feitos.insert(key, m);
    return m;
}

constexpr qint64 kDiaMs = 86400000;

} // namespace

QDateTime localMoment(const QDate &date, const QTime &time)
{
    // An invalid date has no usable Julian day to make a key from.
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time, Qt::LocalTime);
    return kept(date.toJulianDay() * kDiaMs + time.msecsSinceStartOfDay(),
                [&] { return QDateTime(date, time, Qt::LocalTime); });
}

QDateTime localDayStart(const QDate &date)
{
    if (!date.isValid())
        return date.startOfDay();
    // Keys apart from localMoment's: below every day's first millisecond.
    return kept(-(date.toJulianDay() + 1) * kDiaMs - 1, [&] { return date.startOfDay(); });
}

std::optional<QDateTime> momentText(QStringView s, Qt::TimeSpec spec)
{
    // The length is tested first, so the fixed positions read below all exist.
    if (s.size() < 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    int campos[6];
    // "2024-03-05 07:08:09" gives 2024, 3, 5, 7, 8 and 9.
    static constexpr int inicio[6] = {0, 5, 8, 11, 14, 17}, largura[6] = {4, 2, 2, 2, 2, 2};
    for (int k = 0; k < 6; ++k) {
        int n = 0;
        for (int i = inicio[k]; i < inicio[k] + largura[k]; ++i) {
            const char16_t ch = s[i].unicode();
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
            n = n * 10 + (ch - u'0');
        }
        campos[k] = n;
    }
    const QDate data(campos[0], campos[1], campos[2]);
    const QTime hora(campos[3], campos[4], campos[5]);
    if (campos[0] == 0 || !data.isValid() || !hora.isValid())
        return std::nullopt;
    return spec == Qt::LocalTime ? localMoment(data, hora) : QDateTime(data, hora, spec);
}

} // namespace db
