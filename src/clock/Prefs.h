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
