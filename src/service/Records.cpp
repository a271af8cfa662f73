#include "service/Records.h"

#include "service/JsonReader.h"

#include <QJsonValue>


std::optional<FlexID> FlexID::fromJson(const QJsonValue& json, QString* error) {
    if (json.isString())
        return FlexID(json.toString());
    if (const auto n = JsonReader::wholeNumber(json))
        return FlexID(QString::number(*n));
    if (error)
        *error = QStringLiteral("ID is neither string nor number");
    return std::nullopt;
}

std::optional<ClockState> clockStateFromRaw(QStringView raw) {
    if (raw == u"idle")
        return ClockState::idle;
    if (raw == u"running")
        return ClockState::running;
    if (raw == u"paused")
        return ClockState::paused;
    if (raw == u"waiting")
        return ClockState::waiting;
    if (raw == u"unknown")
        return ClockState::unknown;
    return std::nullopt;
}

QString rawValue(ClockState state) {
    switch (state) {
    case ClockState::idle:
        return QStringLiteral("idle");
    case ClockState::running:
        return QStringLiteral("running");
    case ClockState::paused:
        return QStringLiteral("paused");
    case ClockState::waiting:
        return QStringLiteral("waiting");
    case ClockState::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::optional<ClockStatus> ClockStatus::decode(const QByteArray& body) {
    return JsonReader::decodeObject<ClockStatus>(body, [](JsonReader& in) {
        ClockStatus s;
        s.status = in.text(QStringLiteral("status"));
        s.startTimestamp = in.integer(QStringLiteral("startTimestamp"));
        s.pauseTimestamp = in.integer(QStringLiteral("pauseTimestamp"));
        s.workTimeElapsedSeconds = in.integer(QStringLiteral("workTimeElapsedSeconds"));
        s.breakElapsedSeconds = in.integer(QStringLiteral("breakElapsedSeconds"));
        s.accumulatedBreakSeconds = in.integer(QStringLiteral("accumulatedBreakSeconds"));
        s.waitSeconds = in.integer(QStringLiteral("waitSeconds"));
        s.isBusinessTripActive = in.boolean(QStringLiteral("isBusinessTripActive"));
        s.startOnlyOnTerminal = in.boolean(QStringLiteral("startOnlyOnTerminal"));
        s.pauseOnlyOnTerminal = in.boolean(QStringLiteral("pauseOnlyOnTerminal"));
        s.stopOnlyOnTerminal = in.boolean(QStringLiteral("stopOnlyOnTerminal"));
        return s;
    });
}

std::optional<WorkSummary> WorkSummary::decode(const QByteArray& body) {
    return JsonReader::decodeObject<WorkSummary>(body, [](JsonReader& in) {
        WorkSummary w;
        w.commitmentMinutes = in.integer(QStringLiteral("commitmentMinutes"));
        w.workedMinutes = in.integer(QStringLiteral("workedMinutes"));
        w.remainingMinutes = in.integer(QStringLiteral("remainingMinutes"));
        w.percentDone = in.integer(QStringLiteral("percentDone"));
        w.breakMinutes = in.integer(QStringLiteral("breakMinutes"));
        return w;
    });
}

std::optional<UserProfile> UserProfile::decode(const QByteArray& body) {
    return JsonReader::decodeObject<UserProfile>(body, [](JsonReader& in) {
        UserProfile p;
        p.id = in.flexID(QStringLiteral("id"));
        p.name = in.text(QStringLiteral("name"));
        p.email = in.text(QStringLiteral("email"));
        return p;
    });
}
