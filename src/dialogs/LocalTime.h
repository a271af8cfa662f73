#pragma once

#include <QDate>
#include <QDateTime>

namespace LocalTime {

// `hour`:`minute`:00 on `day` in the local time zone. Where the clock skips that
// time (a daylight-saving gap) the next time that exists; where it shows it twice,
// the first. An invalid QDateTime for an invalid day or one outside the years 1 to 9999.
QDateTime at(QDate day, int hour, int minute);

} // namespace LocalTime
