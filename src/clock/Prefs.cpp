/*
 * Registers the options' default values and converts the floating timer's style to and from its
 * stored text. Reading is strict in fromRaw(), which gives nothing for unknown text, and lenient
 * in current(), which falls back to standard.
 */
#include "clock/Prefs.h"

#include "platform/UserDefaults.h"

void Prefs::registerDefaults(UserDefaults& defaults) {
    // The overtime alert, backdate and update notice keys get no default here.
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
    });
}

std::optional<FloatingStyle> FloatingStyle::fromRaw(QStringView raw) {
    if (raw == u"standard")
        return FloatingStyle(standard);
    if (raw == u"kd7")
        return FloatingStyle(kd7);
    return std::nullopt;
}

FloatingStyle FloatingStyle::current(const UserDefaults& defaults) {
    return defaults.stringValue(Prefs::floatingStyle) == u"kd7" ? kd7 : standard;
}

QString FloatingStyle::rawValue() const {
    // These words have to stay the ones fromRaw() and current() compare with.
    return m_value == kd7 ? QStringLiteral("kd7") : QStringLiteral("standard");
}

QString FloatingStyle::title() const {
    return m_value == kd7 ? QStringLiteral("KD-7 display") : QStringLiteral("Standard");
}
