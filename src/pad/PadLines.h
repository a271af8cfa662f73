#pragma once

#include "pad/ClockReading.h"

#include <QString>
#include <optional>

class ClockStore;
class PadLink;
class UserDefaults;

// The two lines the pad gets every second, and the tick that sends them.
namespace PadLines {

// "S <state> <work> <break> <start HHmm|-> <today minutes|-> <now HHmmss>", times in
// the local time zone.
QString statusLine(const ClockReading& reading);
QString statusLine(const ClockStore& store);

// "O <limit seconds>", 0 without a limit.
QString overtimeLine(std::optional<qint64> limitSeconds);
QString overtimeLine(const UserDefaults& defaults);

// One pad tick: while the padDisplay option is on, sends both lines in one step and
// answers true; while it is off sends nothing (so the link neither scans nor notices
// a loss) and answers false.
bool tick(PadLink& link, const ClockStore& store, const UserDefaults& defaults);

} // namespace PadLines

// The names the rest of the app knows these lines by.
inline QString padStatusLine(const ClockStore& store) {
    return PadLines::statusLine(store);
}
inline QString padOvertimeLine(const UserDefaults& defaults) {
    return PadLines::overtimeLine(defaults);
}
