#include "dialogs/LocalTime.h"

#include <QTimeZone>
#include <algorithm>
#include <optional>

namespace {

constexpr qint64 halfDayMs = 12 * 3600 * 1000;
const QDate firstDay(1, 1, 1);
const QDate lastDay(9999, 12, 31);

// Wall-clock time at `ms` (UTC) in `zone`, counted like ms since 1970.
qint64 wallClock(const QTimeZone& zone, qint64 ms) {
    return ms + qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC))) * 1000;
}

} // namespace

QDateTime LocalTime::at(QDate day, int hour, int minute) {
    // An invalid day has no such time, nor has one outside the years 1 to 9999, which
    // local time cannot show everywhere.
    if (!day.isValid() || day < firstDay || day > lastDay)
        return {};
    const QDateTime naive(day, QTime(hour, minute), Qt::UTC);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 wanted = naive.toMSecsSinceEpoch();

    // A switch changes the offset at most once around any one time of day, so the
    // offsets half a day before and after give every instant that shows it.
    std::optional<qint64> first;
    qint64 lo = wanted, hi = wanted;
    for (qint64 probe : {wanted - halfDayMs, wanted + halfDayMs}) {
        const qint64 offset = wallClock(zone, probe) - probe;
        const qint64 candidate = wanted - offset;
        lo = std::min(lo, candidate);
        hi = std::max(hi, candidate);
        if (wallClock(zone, candidate) == wanted)
            first = first ? std::min(*first, candidate) : candidate;
    }
    if (first)
        return QDateTime::fromMSecsSinceEpoch(*first);

    // In a gap: the first instant whose wall clock is past the wanted time is
    // where the gap ends.
    while (hi - lo > 1000) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (wallClock(zone, mid) >= wanted)
            hi = mid;
        else
            lo = mid;
    }
    return QDateTime::fromMSecsSinceEpoch(hi / 1000 * 1000);
}
