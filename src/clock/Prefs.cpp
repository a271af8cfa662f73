/*
 * Supplies the fallback values of the options and turns two stored ones, the away length and the
 * floating timer's style, into values the program offers. Both readers tolerate unexpected stored
 * values by settling on a choice.
 */
#include "clock/Prefs.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <cmath>

void Prefs::registerDefaults(UserDefaults& defaults) {
    // Keys left out here, such as backdateStart, get no registered default.
    defaults.registerDefaults({
        {showFloating, true},
        {showMenuBarTime, true},
        {confirmStop, true},
        {padDisplay, true},
        {padKeys, true},
        {floatingStyle, QStringLiteral("standard")},
        {kd7Colour, QStringLiteral("blue")},
        {overtimeReminder, true},
        {overtimeHours, 8.0},
        {awayMinutes, 15},
        {clockInReminder, true},
    });
}

int Prefs::awayMinutesOf(const UserDefaults& defaults) {
    const double stored = defaults.doubleValue(awayMinutes);
    int best = 15;
    // NaN or infinity has no nearest choice, so it gives 15, matching the registered default.
    if (!std::isfinite(stored))
        return best;
    double distance = -1;
    for (const int choice : awayChoices) {
        const double d = std::abs(stored - choice);
        // The negative distance lets the first choice in; `<=` relies on awayChoices ascending, so
        // 45, 15 from both 30 and 60, gives 60.
        if (distance < 0 || d <= distance) {
            best = choice;
            distance = d;
        }
    }
    return best;
}

std::optional<FloatingStyle> FloatingStyle::fromRaw(QStringView raw) {
    if (raw == u"standard")
        return FloatingStyle(standard);
    if (raw == u"kd7")
        return FloatingStyle(kd7);
    // Unlike current(), unknown text is reported to the caller, not read as standard.
    return std::nullopt;
}

FloatingStyle FloatingStyle::current(const UserDefaults& defaults) {
    return defaults.stringValue(Prefs::floatingStyle) == u"kd7" ? kd7 : standard;
}

QString FloatingStyle::rawValue() const {
    // These strings must stay the ones fromRaw() and current() compare with.
    return m_value == kd7 ? QStringLiteral("kd7") : QStringLiteral("standard");
}

QString FloatingStyle::title() const {
    if (m_value == kd7)
        //: Choice of the floating timer's style in the settings
        return QCoreApplication::translate("FloatingStyle", "KD-7 display");
    //: Choice of the floating timer's style in the settings
    return QCoreApplication::translate("FloatingStyle", "Standard");
}
