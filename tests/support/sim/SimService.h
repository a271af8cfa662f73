#pragma once

#include "SimClock.h"
#include "SimHttp.h"

#include <QJsonObject>
#include <QList>
#include <optional>

enum class SimBreakRegulationMode {
    Off,       // stop saves at once
    AskOnce,   // stop asks until the request carries "apply" or "ignore"
    AskAlways, // stop asks on every request, answered or not
};

// An entry the service has saved, by a stop or by a clock entry.
struct SimSavedEntry {
    enum class Source { Stop, ClockEntry };
    Source source = Source::Stop;
    QString id;
    qint64 startTimestamp = 0;
    qint64 endTimestamp = 0;
    qint64 workedMinutes = 0;
    qint64 breakMinutes = 0;
    std::optional<qint64> pauseSeconds;
    std::optional<qint64> projectId;
    std::optional<qint64> categoryId;
    std::optional<QString> remarks;
    std::optional<QString> breakRegulation; // "apply" or "ignore" as the stop carried it
};

// The REST API under "/api/v2": checks the token, routes by method and path and
// answers from the clock and the configured lists. No sockets here.
class SimService {
public:
    static constexpr QStringView BasePath = u"/api/v2";

    SimService();

    SimClock& clock() { return m_clock; }
    const SimClock& clock() const { return m_clock; }

    void setToken(const QString& token) { m_token = token; }

    void setProjects(const QJsonObject& list) { m_projects = list; }
    void setCategories(const QJsonObject& list) { m_categories = list; }
    void setProfile(const QJsonObject& profile) { m_profile = profile; }
    // A fixed work summary; nothing makes it follow the saved entries and the clock.
    void setWorkSummary(std::optional<QJsonObject> summary) { m_workSummary = std::move(summary); }
    void setBreakRegulation(SimBreakRegulationMode mode, const QJsonObject& info);
    void setStopDiscards(bool on) { m_stopDiscards = on; }
    void setIdsAsStrings(bool on) { m_idsAsStrings = on; }

    static QJsonObject defaultProjects();
    static QJsonObject defaultCategories();
    static QJsonObject defaultProfile();
    static QJsonObject defaultBreakRegulationInfo();

    QJsonObject workSummary() const;
    const QList<SimSavedEntry>& savedEntries() const { return m_entries; }
    void clearSavedEntries() { m_entries.clear(); }

    // The path below the base ("time-clock/status" for "/api/v2/time-clock/status"),
    // or nothing for a path outside it.
    static std::optional<QString> relativePath(const QString& fullPath);

    SimHttpResponse handle(const SimHttpRequest& request);

private:
    using Handler = SimHttpResponse (SimService::*)(const SimHttpRequest&);
    struct Route {
        QByteArrayView method;
        QStringView path;
        Handler handler;
    };
    static const Route Routes[];

    bool authorized(const SimHttpRequest& request) const;
    SimHttpResponse clockAnswer(const std::optional<SimRefusal>& refusal) const;
    std::optional<SimRefusal> checkMandatory(const std::optional<qint64>& projectId,
                                             const std::optional<qint64>& categoryId) const;
    QJsonValue idJson(const QString& id) const;
    QString nextId();

    SimHttpResponse getStatus(const SimHttpRequest&);
    SimHttpResponse getWorkSummary(const SimHttpRequest&);
    SimHttpResponse getProfile(const SimHttpRequest&);
    SimHttpResponse getProjects(const SimHttpRequest&);
    SimHttpResponse getCategories(const SimHttpRequest&);
    SimHttpResponse postStart(const SimHttpRequest&);
    SimHttpResponse postPause(const SimHttpRequest&);
    SimHttpResponse postResume(const SimHttpRequest&);
    SimHttpResponse postCancel(const SimHttpRequest&);
    SimHttpResponse postStop(const SimHttpRequest&);
    SimHttpResponse postClockEntry(const SimHttpRequest&);

    SimClock m_clock;
    QString m_token;
    QJsonObject m_projects;
    QJsonObject m_categories;
    QJsonObject m_profile;
    std::optional<QJsonObject> m_workSummary;
    SimBreakRegulationMode m_breakRegulation = SimBreakRegulationMode::Off;
    QJsonObject m_breakRegulationInfo;
    bool m_stopDiscards = false;
    bool m_idsAsStrings = false;
    qint64 m_lastId = 1000;
    QList<SimSavedEntry> m_entries;
};
