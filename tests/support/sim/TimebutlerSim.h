#pragma once

#include "SimClock.h"
#include "SimConnection.h"
#include "SimHttp.h"
#include "SimService.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QQueue>
#include <QUrl>
#include <functional>

class QTcpServer;

// A Timebutler service on a loopback port: a stateful clock for one user behind
// the REST API under "/api/v2", with every request recorded and any answer
// scriptable per path. Paths given to the scripting and recording calls are
// relative to the API base ("time-clock/status"); a leading "/" or "/api/v2/" is
// ignored.
class TimebutlerSim : public QObject {
    Q_OBJECT
public:
    using RecordedRequest = SimHttpRequest;
    using SavedEntry = SimSavedEntry;
    using ClockState = SimClockState;
    using BreakRegulation = SimBreakRegulationMode;

    // A one-shot answer that replaces the simulator's own for one request.
    struct Scripted {
        enum class Action {
            Respond, // answer with status, body and headers below
            Live,    // the simulator's own answer, with the extra headers and delay
            Drop,    // close the connection without answering
            Hang,    // never answer; the socket stays open until the simulator goes
        };
        Action action = Action::Respond;
        int status = 200;
        QByteArray body;
        SimHeaders headers;          // extra headers; one named like a default replaces it
        int delayMs = 0;             // answer after this long, without blocking
        bool closeDelimited = false; // no Content-Length; the body ends with the connection

        static Scripted json(int status, const QJsonObject& body);
        static Scripted message(int status, const QString& message); // {"message": ...}
        static Scripted raw(int status, const QByteArray& body,
                            const QByteArray& contentType = "application/json");
        static Scripted live(int delayMs = 0);
        static Scripted drop();
        static Scripted hang();
        static Scripted malformedJson(int status = 200);
        // A valid JSON body of `bytes` bytes, sent in full.
        static Scripted hugeBody(qsizetype bytes = 2 * 1024 * 1024);
        static Scripted wrongContentType(int status = 200);
    };

    explicit TimebutlerSim(QObject* parent = nullptr);
    ~TimebutlerSim() override;

    // Binds to 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // Refuses any address that is not a loopback address.
    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const { return m_error; }
    quint16 port() const;
    QHostAddress address() const;
    QUrl baseUrl() const; // "http://127.0.0.1:PORT/api/v2"

    // The one accepted bearer token; while it is empty every API request gets 401.
    void setToken(const QString& token) { m_service.setToken(token); }

    // Clock. Times are milliseconds since 1970 (UTC) from the now function; an
    // empty function restores the system clock.
    void setNowFunction(std::function<qint64()> msSinceEpoch);
    qint64 now() const { return m_service.clock().now(); }
    void setIdle() { m_service.clock().setIdle(); }
    void setRunning(qint64 startMs, qint64 completedBreakSeconds = 0);
    void setPaused(qint64 startMs, qint64 pauseMs, qint64 completedBreakSeconds = 0);
    void setWaiting(qint64 waitSeconds) { m_service.clock().setWaiting(waitSeconds); }
    void setStartOnlyOnTerminal(bool on) { m_service.clock().setStartOnlyOnTerminal(on); }
    void setPauseOnlyOnTerminal(bool on) { m_service.clock().setPauseOnlyOnTerminal(on); }
    void setStopOnlyOnTerminal(bool on) { m_service.clock().setStopOnlyOnTerminal(on); }
    void setWaitSeconds(qint64 seconds) { m_service.clock().setWaitSeconds(seconds); }
    void setBusinessTripActive(bool on) { m_service.clock().setBusinessTripActive(on); }
    // Whether accumulatedBreakSeconds counts the ongoing break (default: it does).
    void setBreaksIncludeOngoing(bool on) { m_service.clock().setBreaksIncludeOngoing(on); }
    ClockState clockState() const { return m_service.clock().state(); }
    QJsonObject clockStatus() const { return m_service.clock().status(); }

    // Stop.
    void setBreakRegulation(BreakRegulation mode,
                            const QJsonObject& info = SimService::defaultBreakRegulationInfo());
    void setStopDiscards(bool on) { m_service.setStopDiscards(on); }
    QList<SavedEntry> savedEntries() const { return m_service.savedEntries(); }
    void clearSavedEntries() { m_service.clearSavedEntries(); }
    // Saved entries' ids as JSON strings instead of numbers.
    void setIdsAsStrings(bool on) { m_service.setIdsAsStrings(on); }

    // Lookups, sent as given.
    void setProjects(const QJsonObject& list) { m_service.setProjects(list); }
    void setCategories(const QJsonObject& list) { m_service.setCategories(list); }
    void setProfile(const QJsonObject& profile) { m_service.setProfile(profile); }
    // Fixes the work summary; by default it follows the saved entries and the clock.
    void setWorkSummary(const QJsonObject& summary) { m_service.setWorkSummary(summary); }
    void resetWorkSummary() { m_service.setWorkSummary(std::nullopt); }

    // Recording.
    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& relPath) const;
    // The requests that may change something, in order: "POST time-clock/start".
    QStringList changes() const;
    void clearRequests() { m_requests.clear(); }
    int connectionCount() const { return m_connectionCount; }

    // Scripting, first in first out per path.
    void scriptNext(const QString& relPath, const Scripted& answer, int count = 1);
    int pendingScripts(const QString& relPath) const;
    void clearScripts() { m_scripts.clear(); }
    // Answers every request to `relPath` (any path, not only the API's) with `answer`
    // once the one-shot scripts for it are used up: a file served, a feed, an outage.
    void setStanding(const QString& relPath, const Scripted& answer);
    void clearStanding(const QString& relPath);
    // Delays every answer that is not scripted otherwise.
    void setResponseDelay(int ms) { m_responseDelayMs = ms; }

signals:
    void requestReceived(const TimebutlerSim::RecordedRequest& request);
    void requestAnswered(const TimebutlerSim::RecordedRequest& request, int status);
    // Dropped or hanging by script.
    void requestUnanswered(const TimebutlerSim::RecordedRequest& request,
                           TimebutlerSim::Scripted::Action action);
    // A request that could not be parsed; it is answered with `status` and closed.
    void protocolError(int status, const QString& reason);

private:
    static QString scriptKey(const QString& path);
    void acceptConnections();
    SimConnection::Reply replyTo(const RecordedRequest& request);

    QTcpServer* m_server;
    QString m_error;
    SimService m_service;
    QHash<QString, QQueue<Scripted>> m_scripts;
    QHash<QString, Scripted> m_standing;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
    int m_responseDelayMs = 0;
};
