#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;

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

// Sent with POST time-clock/stop; absent fields are left out of the JSON.
struct StopRequest {
    std::optional<qint64> projectId;
    std::optional<qint64> categoryId;
    std::optional<QString> remarks;
    std::optional<QString> breakRegulation; // "apply" or "ignore" when answering a question

    QByteArray encode() const;
    bool operator==(const StopRequest&) const = default;
};

// The company's break regulation, as the service explains it.
struct BreakRegulationInfo {
    std::optional<bool> hasNoRemedy;
    std::optional<bool> obligatory;
    std::optional<qint64> correctionWorkMinutes;
    std::optional<qint64> correctionBreakMinutes;
    std::optional<qint64> resultingWorkMinutes;
    std::optional<qint64> resultingBreakMinutes;
    std::optional<QString> detailText;

    bool operator==(const BreakRegulationInfo&) const = default;
};

struct StopResponse {
    std::optional<QString> outcome;
    std::optional<FlexID> id;
    std::optional<qint64> workedMinutes;
    std::optional<qint64> breakMinutes;
    std::optional<bool> breakRegulationApplied;
    std::optional<bool> breakRegulationIgnored;
    std::optional<BreakRegulationInfo> breakRegulation;

    static std::optional<StopResponse> decode(const QByteArray& body);
    bool operator==(const StopResponse&) const = default;
};

// How a stop ended: saved, a question about the break regulation, or discarded.
struct StopResult {
    enum class Kind { saved, confirmationRequired, discarded };
    Kind kind = Kind::discarded;
    StopResponse response;          // when saved
    BreakRegulationInfo regulation; // when a confirmation is required

    static StopResult saved(StopResponse r) { return {Kind::saved, std::move(r), {}}; }
    static StopResult confirmationRequired(BreakRegulationInfo i) {
        return {Kind::confirmationRequired, {}, std::move(i)};
    }
    static StopResult discarded() { return {Kind::discarded, {}, {}}; }
    bool operator==(const StopResult&) const = default;
};

// Sent with POST time-tracking/clock-entry: a finished piece of work.
struct ClockEntryRequest {
    qint64 startTimestamp = 0; // ms since 1970
    qint64 endTimestamp = 0;   // ms since 1970
    std::optional<qint64> pauseSeconds;
    std::optional<qint64> projectId;
    std::optional<qint64> categoryId;
    std::optional<QString> remarks;

    QByteArray encode() const;
    bool operator==(const ClockEntryRequest&) const = default;
};

struct ClockEntryResponse {
    std::optional<FlexID> id;
    std::optional<qint64> workedMinutes;
    std::optional<qint64> breakMinutes;

    static std::optional<ClockEntryResponse> decode(const QByteArray& body);
};

struct Project {
    FlexID id;
    QString name;
    std::optional<bool> isFavorite;
    bool operator==(const Project&) const = default;
};

struct ProjectList {
    std::optional<QList<Project>> projects;
    std::optional<FlexID> defaultProjectId;
    std::optional<bool> isProjectMandatory;

    static std::optional<ProjectList> decode(const QByteArray& body);
    // As the service sends it (ids as strings), for decode to read back.
    QJsonObject toJson() const;
    bool operator==(const ProjectList&) const = default;
};

struct Category {
    FlexID id;
    QString name;
    bool operator==(const Category&) const = default;
};

struct CategoryList {
    std::optional<QList<Category>> categories;
    std::optional<FlexID> defaultCategoryId;
    std::optional<bool> isCategoryMandatory;

    static std::optional<CategoryList> decode(const QByteArray& body);
    // As the service sends it (ids as strings), for decode to read back.
    QJsonObject toJson() const;
    bool operator==(const CategoryList&) const = default;
};
