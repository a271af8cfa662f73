#pragma once

#include <QDateTime>
#include <QString>

// How every duration and time of day is shown: 7:32, 7:32:05, 08:05.
// Durations never show a negative value or a leading zero on the hours.
namespace Fmt {

QString hm(qint64 seconds);
QString hms(qint64 seconds);
// The time of day in 24-hour form, in the local time zone.
QString clockTime(const QDateTime& at);

} // namespace Fmt
