/*
 * Formats durations and times of day for display, cutting rather than rounding: 27125 seconds
 * become 7:32 or 7:32:05, and 3599 become 0:59. Negative durations show as zero.
 */
#include "clock/Fmt.h"

namespace {

QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QString Fmt::hm(qint64 seconds) {
    const qint64 s = seconds < 0 ? 0 : seconds;
    return QString::number(s / 3600) + u':' + twoDigits(s % 3600 / 60);
}

QString Fmt::hms(qint64 seconds) {
    const qint64 s = seconds < 0 ? 0 : seconds;
    return QString::number(s / 3600) + u':' + twoDigits(s % 3600 / 60) + u':' + twoDigits(s % 60);
}

QString Fmt::clockTime(const QDateTime& at) {
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}
