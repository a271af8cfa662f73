#include "dialogs/LocalTime.h"

#include <QTimeZone>
#include <vector>

namespace {

constexpr qint64 dayMs = 24 * 3600 * 1000;
const QDate firstDay(1, 1, 1);
const QDate lastDay(9999, 12, 31);

// From `startMs` (UTC) on, the clock is `offsetMs` ahead of UTC.
struct Span {
    qint64 startMs;
    qint64 offsetMs;
};

QDateTime utc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

QDateTime LocalTime::at(QDate day, int hour, int minute) {
    // An invalid day has no such time, nor has one outside the years 1 to 9999, which
    // local time cannot show everywhere.
    if (!day.isValid() || day < firstDay || day > lastDay)
        return {};
    const qint64 wanted = QDateTime(day, QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch();
    const QTimeZone zone = QTimeZone::systemTimeZone();

    // Offsets stay within a day of UTC, so every instant that shows the wanted time,
    // and the end of a skip over it, lies within two days of it. Some zones are more
    // than twelve hours ahead, and some skipped a whole day, so take the zone's own
    // switches in that range rather than guessing from offsets around it.
    const qint64 from = wanted - 2 * dayMs, to = wanted + 2 * dayMs;
    std::vector<Span> spans{{from, qint64(zone.offsetFromUtc(utc(from))) * 1000}};
    if (zone.hasTransitions())
        for (const QTimeZone::OffsetData& change : zone.transitions(utc(from + 1), utc(to)))
            spans.push_back(
                {change.atUtc.toMSecsSinceEpoch(), qint64(change.offsetFromUtc) * 1000});

    // The first span whose clock shows it; where two do, the earlier.
    for (size_t i = 0; i < spans.size(); ++i) {
        const qint64 end = i + 1 < spans.size() ? spans[i + 1].startMs : to;
        const qint64 candidate = wanted - spans[i].offsetMs;
        if (candidate >= spans[i].startMs && candidate < end)
            return QDateTime::fromMSecsSinceEpoch(candidate);
    }
    // Skipped: the switch that jumps the clock over it is where the skip ends.
    for (size_t i = 1; i < spans.size(); ++i) {
        const qint64 at = spans[i].startMs;
        if (at + spans[i - 1].offsetMs <= wanted && wanted < at + spans[i].offsetMs)
            return QDateTime::fromMSecsSinceEpoch(at);
    }
    return {};
}
