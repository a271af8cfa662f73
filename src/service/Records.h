#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <optional>

// An identifier the service sends as a JSON string or a JSON number, kept as text.
class FlexID {
public:
    FlexID() = default;
    explicit FlexID(QString value) : m_value(std::move(value)) {}

    const QString& value() const { return m_value; }

    // A string as it came, a whole number as its decimal digits; anything else
    // fails with "ID is neither string nor number".
    static std::optional<FlexID> fromJson(const class QJsonValue& json, QString* error = nullptr);

    bool operator==(const FlexID&) const = default;

private:
    QString m_value;
};

inline size_t qHash(const FlexID& id, size_t seed = 0) {
    return qHash(id.value(), seed);
}

enum class ClockState { idle, running, paused, waiting, unknown };

// The state named by `raw`, or nothing for any other text.
std::optional<ClockState> clockStateFromRaw(QStringView raw);
QString rawValue(ClockState state);

// The service's snapshot of the clock.
struct ClockStatus {
    std::optional<QString> status;
    std::optional<qint64> startTimestamp;
    std::optional<qint64> pauseTimestamp;
    std::optional<qint64> workTimeElapsedSeconds;
    std::optional<qint64> breakElapsedSeconds;
    std::optional<qint64> accumulatedBreakSeconds;
    std::optional<qint64> waitSeconds;
    std::optional<bool> isBusinessTripActive;
    std::optional<bool> startOnlyOnTerminal;
    std::optional<bool> pauseOnlyOnTerminal;
    std::optional<bool> stopOnlyOnTerminal;

    static std::optional<ClockStatus> decode(const QByteArray& body);
    bool operator==(const ClockStatus&) const = default;
};

struct WorkSummary {
    std::optional<qint64> commitmentMinutes;
    std::optional<qint64> workedMinutes;
    std::optional<qint64> remainingMinutes;
    std::optional<qint64> percentDone;
    std::optional<qint64> breakMinutes;

    static std::optional<WorkSummary> decode(const QByteArray& body);
    bool operator==(const WorkSummary&) const = default;
};

struct UserProfile {
    std::optional<FlexID> id;
    std::optional<QString> name;
    std::optional<QString> email;

    static std::optional<UserProfile> decode(const QByteArray& body);
    bool operator==(const UserProfile&) const = default;
};
