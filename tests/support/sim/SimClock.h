#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

enum class SimClockState { Idle, Running, Paused, Waiting };

// Why a command was refused: the status to answer and the message for the body.
struct SimRefusal {
    int status = 409;
    QString message;
};

// A finished session as it is saved by a stop.
struct SimFinishedSession {
    qint64 startTimestamp = 0;
    qint64 endTimestamp = 0;
    qint64 workSeconds = 0;
    qint64 breakSeconds = 0;
};

// The service's clock for one user. All times are derived from `now` at the
// moment they are asked for, so moving the injected time moves the clock.
class SimClock {
public:
    using NowFunction = std::function<qint64()>; // milliseconds since 1970 (UTC)

    SimClock();

    void setNowFunction(NowFunction now);
    qint64 now() const { return m_now(); }

    void setIdle();
    void setRunning(qint64 startMs, qint64 completedBreakSeconds = 0);
    void setPaused(qint64 startMs, qint64 pauseMs, qint64 completedBreakSeconds = 0);
    void setWaiting(qint64 waitSeconds);

    void setStartOnlyOnTerminal(bool on) { m_startOnlyOnTerminal = on; }
    void setPauseOnlyOnTerminal(bool on) { m_pauseOnlyOnTerminal = on; }
    void setStopOnlyOnTerminal(bool on) { m_stopOnlyOnTerminal = on; }
    void setWaitSeconds(qint64 seconds) { m_waitSeconds = seconds; }
    void setBusinessTripActive(bool on) { m_businessTrip = on; }
    // Whether accumulatedBreakSeconds already counts the ongoing break.
    void setBreaksIncludeOngoing(bool on) { m_breaksIncludeOngoing = on; }

    SimClockState state() const { return m_state; }
    std::optional<qint64> startTimestamp() const;

    // The status record with all eleven keys; absent values are JSON null.
    QJsonObject status() const;

    std::optional<SimRefusal> start();
    std::optional<SimRefusal> pause();
    std::optional<SimRefusal> resume();
    std::optional<SimRefusal> cancel();

    std::optional<SimRefusal> checkStop() const;
    // Ends the session (an ongoing break counts as break) and goes idle.
    SimFinishedSession finish();

    qint64 workSeconds() const;
    qint64 ongoingBreakSeconds() const;
    qint64 totalBreakSeconds() const;

private:
    static qint64 secondsBetween(qint64 fromMs, qint64 toMs);

    NowFunction m_now;
    SimClockState m_state = SimClockState::Idle;
    qint64 m_start = 0;
    qint64 m_pause = 0;
    qint64 m_completedBreakSeconds = 0;
    qint64 m_waitSeconds = 0;
    bool m_businessTrip = false;
    bool m_startOnlyOnTerminal = false;
    bool m_pauseOnlyOnTerminal = false;
    bool m_stopOnlyOnTerminal = false;
    bool m_breaksIncludeOngoing = true;
};
