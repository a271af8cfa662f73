#pragma once

#include <QString>
#include <array>
#include <optional>

class UserDefaults;

// Every option key, with its default registered at each start. The token is not
// an option; it lives in the secret store.
namespace Prefs {

inline const QString showFloating = QStringLiteral("showFloatingTimer");
inline const QString showMenuBarTime = QStringLiteral("showMenuBarTime");
inline const QString confirmStop = QStringLiteral("confirmStop");
inline const QString padDisplay = QStringLiteral("padDisplay");
inline const QString padKeys = QStringLiteral("padKeys");
inline const QString floatingStyle = QStringLiteral("floatingStyle");
inline const QString kd7Colour = QStringLiteral("kd7Colour");
inline const QString overtimeReminder = QStringLiteral("overtimeReminder");
inline const QString overtimeHours = QStringLiteral("overtimeHours");
inline const QString overtimeAlertedSession = QStringLiteral("overtimeAlertedSession");
inline const QString backdateSession = QStringLiteral("backdateSession");
inline const QString backdateStart = QStringLiteral("backdateStart");
inline const QString updateNotifiedBuild = QStringLiteral("updateNotifiedBuild");
// Away from the desk: ask after this many whole minutes away (0: never), and remind
// to clock in on coming back.
inline const QString awayMinutes = QStringLiteral("awayMinutes");
inline const QString clockInReminder = QStringLiteral("clockInReminder");

// The away lengths offered, in minutes; 0 is off.
inline constexpr std::array<int, 6> awayChoices{0, 5, 10, 15, 30, 60};
// The stored away length as one of the offered ones (the nearest; a tie takes the
// longer, so a value is never read as off unless it is at or below 2).
int awayMinutesOf(const UserDefaults& defaults);

// Registers the defaults in memory; values the user set always win over them.
void registerDefaults(UserDefaults& defaults);

} // namespace Prefs

// The look of the floating timer.
class FloatingStyle {
public:
    enum Value { standard, kd7 };

    constexpr FloatingStyle(Value v) : m_value(v) {}

    static std::optional<FloatingStyle> fromRaw(QStringView raw);
    static constexpr std::array<Value, 2> allCases{standard, kd7};
    // The style now chosen: kd7 only for exactly "kd7", standard otherwise.
    static FloatingStyle current(const UserDefaults& defaults);

    QString rawValue() const;
    QString title() const;
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const FloatingStyle&) const = default;

private:
    Value m_value;
};
