/*
 * Turns clock values into the pad's space-separated text and hands it to the link. The store and
 * defaults overloads only fetch values and pass them to the ones that format.
 */
#include "pad/PadLines.h"

#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "pad/PadLink.h"
#include "platform/UserDefaults.h"

namespace {

QString localTime(const QDateTime& at, const QString& pattern) {
    return at.toLocalTime().toString(pattern);
}

// The dash keeps a missing value apart from a real 0 and keeps its place in the line.
QString numberOrDash(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("-");
}

} // namespace

QString PadLines::statusLine(const ClockReading& r) {
    const QString start =
        r.workStart ? localTime(*r.workStart, QStringLiteral("HHmm")) : QStringLiteral("-");
    // For example "S running 3725 0 0830 62 093205": started at 08:30, now 09:32:05.
    return QStringList{QStringLiteral("S"),
                       r.word,
                       QString::number(r.workSeconds),
                       QString::number(r.breakSeconds),
                       start,
                       numberOrDash(r.todayWorkedMinutes),
                       localTime(r.now, QStringLiteral("HHmmss"))}
        .join(u' ');
}

QString PadLines::statusLine(const ClockStore& store) {
    return statusLine(ClockReading::of(store));
}

// A limit of 0 and no limit both give "O 0".
QString PadLines::overtimeLine(std::optional<qint64> limitSeconds) {
    return QStringLiteral("O ") + QString::number(limitSeconds.value_or(0));
}

QString PadLines::overtimeLine(const UserDefaults& defaults) {
    return overtimeLine(ClockStore::overtimeLimit(defaults));
}

bool PadLines::tick(PadLink& link, const ClockStore& store, const UserDefaults& defaults) {
    if (!defaults.boolValue(Prefs::padDisplay))
        return false;
    // No line feed at the end, since the link adds that one.
    link.send(statusLine(store) + u'\n' + overtimeLine(defaults));
    return true;
}
