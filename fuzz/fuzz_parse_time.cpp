// A typed time of day on any day in any of a set of real time zones. Input:
// [zone][kind of day][4 bytes for the day][the typed text, UTF-8].
//
// The text is understood exactly when it is "H:MM"-like (either side of one ':'
// or '.', digits with an optional sign) or a number (three or more characters:
// hours and minutes), with 0-23 hours and 0-59 minutes, spaces and tabs around
// it forgiven; and then only for a valid day. The answer is a valid instant that
// shows that time on that day, the first where the clock shows it twice; where
// the clock skips it, the first instant after the skip, on that day or the next.

#include "FuzzSupport.h"
#include "dialogs/BackdateDialog.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

const char* const zones[] = {
    "UTC",
    "Europe/Berlin",
    "America/Santiago",
    "Australia/Lord_Howe",
    "Pacific/Apia",
    "Pacific/Chatham",
    "Africa/Casablanca",
    "Europe/Dublin",
    "Antarctica/Troll",
    "Asia/Kathmandu",
    "Pacific/Kiritimati",
    "America/St_Johns",
    "America/Sao_Paulo",
    "Asia/Kolkata",
    "America/Nuuk",
    "Europe/Moscow",
};
constexpr int zoneCount = int(sizeof zones / sizeof *zones);

int currentZone = -1;

void useZone(int index) {
    if (index == currentZone)
        return;
    currentZone = index;
    qputenv("TZ", zones[index]);
    ::tzset();
    if (QTimeZone::systemTimeZoneId() != zones[index])
        fuzz::fail(__FILE__, __LINE__, "the zone was not taken", QString::fromLatin1(zones[index]));
}

QDate dayOf(uint8_t kind, int32_t n) {
    switch (kind % 4) {
    case 0: // within a century of now
        return QDate(2026, 1, 1).addDays(n % 36525);
    case 1:
        return QDate::fromJulianDay(n);
    case 2: // far beyond any clock
        return QDate::fromJulianDay(qint64(n) << 20);
    default:
        return QDate();
    }
}

// The rules, read apart from parseTime.
std::optional<std::pair<int, int>> expectedTime(const QString& typed) {
    static const QRegularExpression pair(
        QStringLiteral("^[ \\t]*([+-]?[0-9]+)[:.]([+-]?[0-9]+)[ \\t]*\\z"));
    static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?[0-9]+)[ \\t]*\\z"));
    qint64 hour = -1, minute = -1;
    bool okHour = false, okMinute = true;
    if (const auto m = pair.match(typed); m.hasMatch()) {
        hour = m.captured(1).toLongLong(&okHour);
        minute = m.captured(2).toLongLong(&okMinute);
    } else if (const auto m = number.match(typed); m.hasMatch()) {
        const QString digits = m.captured(1);
        const qint64 n = digits.toLongLong(&okHour);
        hour = digits.size() > 2 ? n / 100 : n;
        minute = digits.size() > 2 ? n % 100 : 0;
    }
    if (!okHour || !okMinute || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return std::pair(int(hour), int(minute));
}

// Local wall-clock time counted like ms since 1970, for comparing.
qint64 wall(const QDateTime& at) {
    const QDateTime local = at.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    useZone(data[0] % zoneCount);
    int32_t n = 0;
    std::memcpy(&n, data + 2, sizeof n);
    const QDate day = dayOf(data[1], n);
    const QString typed =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));

    const std::optional<QDateTime> result = BackdateDialog::parseTime(typed, day);
    const auto time = expectedTime(typed);
    const QString where = QStringLiteral("%1 on %2 (day %3) in %4")
                              .arg(typed, day.toString(Qt::ISODate))
                              .arg(day.toJulianDay())
                              .arg(QString::fromLatin1(zones[currentZone]));
    if (!time || !day.isValid()) {
        FUZZ_CHECK(!result, QStringLiteral("a time for ") + where);
        return 0;
    }
    if (!result)
        return 0; // a day no clock reaches
    FUZZ_CHECK(result->isValid(), QStringLiteral("an invalid time for ") + where);
    const QTime wanted(time->first, time->second);
    const qint64 wantedWall = QDateTime(day, wanted, Qt::UTC).toMSecsSinceEpoch();
    const qint64 got = wall(*result);
    if (got == wantedWall) {
        // The first instant that shows it: none of the usual switches earlier does.
        for (qint64 back : {1800, 3600, 7200}) {
            const QDateTime earlier = result->addSecs(-back);
            FUZZ_CHECK(wall(earlier) != wantedWall, QStringLiteral("not the first ") + where);
        }
        return 0;
    }
    // Skipped: the answer is past the wanted time and the second before it short of it.
    FUZZ_CHECK(
        got > wantedWall,
        QStringLiteral("shows %1 for %2").arg(result->toLocalTime().toString(Qt::ISODate), where));
    FUZZ_CHECK(wall(result->addSecs(-1)) < wantedWall,
               QStringLiteral("not the end of the skip for ") + where);
    const QDate shown = result->toLocalTime().date();
    FUZZ_CHECK(shown == day || shown == day.addDays(1),
               QStringLiteral("lands on %1 for %2").arg(shown.toString(Qt::ISODate), where));
    return 0;
}
