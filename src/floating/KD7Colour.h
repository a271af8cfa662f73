#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

class UserDefaults;

// The lit colour of the KD-7 screen imitation.
class KD7Colour {
public:
    enum Value { blue, white };

    constexpr KD7Colour(Value v) : m_value(v) {}

    // "blue" or "white"; any other text is no colour.
    static std::optional<KD7Colour> fromRaw(QStringView raw);
    static constexpr std::array<Value, 2> allCases{blue, white};
    // The kd7Colour option: white only for exactly "white", blue otherwise.
    static KD7Colour current(const UserDefaults& defaults);

    QString rawValue() const;
    QString title() const;
    QColor lit() const;
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const KD7Colour&) const = default;

private:
    Value m_value;
};
