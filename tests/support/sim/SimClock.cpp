/*
 * Keeps a four-state time clock as a few stored timestamps and computes work and break seconds
 * from them on request. The set functions force a state without checks, while start(), pause(),
 * resume() and cancel() first test the terminal-only rules and then the current state. Stopping
 * takes two calls: checkStop() reports a refusal, and finish() builds the session record and
 * resets the clock without checking. Timestamps are in milliseconds and durations in whole
 * seconds.
 */
#include "SimClock.h"

#include <QDateTime>

namespace {

// The commands return a filled optional when they refuse and std::nullopt when they succeed, so a
// "true" result means failure.
std::optional<SimRefusal> refuse(int status, const char* message) {
    return SimRefusal{status, QString::fromUtf8(message)};
}

QJsonValue optionalNumber(bool present, qint64 value) {
    return present ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

} // namespace

SimClock::SimClock() : m_now([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

void SimClock::setNowFunction(NowFunction now) {
    // An empty function restores the system clock, because calling an empty std::function in now()
    // would throw.
    m_now = now ? std::move(now) : NowFunction([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void SimClock::setIdle() {
    m_state = SimClockState::Idle;
    // Only session data is reset; the wait time, the business trip flag and the terminal rules
    // survive.
    m_start = m_pause = m_completedBreakSeconds = 0;
}

void SimClock::setRunning(qint64 startMs, qint64 completedBreakSeconds) {
    m_state = SimClockState::Running;
    m_start = startMs;
    m_pause = 0;
    m_completedBreakSeconds = completedBreakSeconds;
}

void SimClock::setPaused(qint64 startMs, qint64 pauseMs, qint64 completedBreakSeconds) {
    m_state = SimClockState::Paused;
    m_start = startMs;
    m_pause = pauseMs;
    m_completedBreakSeconds = completedBreakSeconds;
}

void SimClock::setWaiting(qint64 waitSeconds) {
    // setIdle() clears the old session but also sets the state, so Waiting must be assigned after
    // it.
    setIdle();
    m_state = SimClockState::Waiting;
    m_waitSeconds = waitSeconds;
}

std::optional<qint64> SimClock::startTimestamp() const {
    if (m_state == SimClockState::Running || m_state == SimClockState::Paused)
        return m_start;
    return std::nullopt;
}

qint64 SimClock::secondsBetween(qint64 fromMs, qint64 toMs) {
    // Part seconds are dropped: 1000 to 2999 gives 1. A time that runs backwards gives 0 instead
    // of a negative duration.
    return toMs > fromMs ? (toMs - fromMs) / 1000 : 0;
}

qint64 SimClock::ongoingBreakSeconds() const {
    return m_state == SimClockState::Paused ? secondsBetween(m_pause, now()) : 0;
}

qint64 SimClock::totalBreakSeconds() const {
    return m_completedBreakSeconds + ongoingBreakSeconds();
}

qint64 SimClock::workSeconds() const {
    switch (m_state) {
    case SimClockState::Running:
        // With a start at 0, now at 600000 and 120 completed break seconds, this gives 600 - 120 =
        // 480. The clamp covers injected breaks longer than the elapsed time.
        return std::max<qint64>(0, secondsBetween(m_start, now()) - m_completedBreakSeconds);
    case SimClockState::Paused:
        // Measured up to the pause, not to now, so work time stands still during a break.
        return std::max<qint64>(0, secondsBetween(m_start, m_pause) - m_completedBreakSeconds);
    default:
        return 0;
    }
}

QJsonObject SimClock::status() const {
    const bool inSession = startTimestamp().has_value();
    const bool paused = m_state == SimClockState::Paused;
    // Indexed by the enum value, so the order must match SimClockState.
    const char* names[] = {"idle", "running", "paused", "waiting"};
    // With 60 completed and 30 ongoing seconds this is 90 or 60, depending on the flag;
    // totalBreakSeconds() ignores the flag and gives 90.
    const qint64 accumulated =
        m_completedBreakSeconds + (m_breaksIncludeOngoing ? ongoingBreakSeconds() : 0);
    return {
        {"status", QString::fromLatin1(names[static_cast<int>(m_state)])},
        {"startTimestamp", optionalNumber(inSession, m_start)},
        {"pauseTimestamp", optionalNumber(paused, m_pause)},
        {"workTimeElapsedSeconds", workSeconds()},
        {"breakElapsedSeconds", ongoingBreakSeconds()},
        {"accumulatedBreakSeconds", inSession ? accumulated : 0},
        {"waitSeconds", m_waitSeconds},
        {"isBusinessTripActive", m_businessTrip},
        {"startOnlyOnTerminal", m_startOnlyOnTerminal},
        {"pauseOnlyOnTerminal", m_pauseOnlyOnTerminal},
        {"stopOnlyOnTerminal", m_stopOnlyOnTerminal},
    };
}

std::optional<SimRefusal> SimClock::start() {
    // The terminal rule is tested before the state, so a barred start answers 403 even when the
    // clock is already running.
    if (m_startOnlyOnTerminal)
        return refuse(403, "Starting is only allowed at the time terminal");
    if (m_state == SimClockState::Running || m_state == SimClockState::Paused)
        return refuse(409, "The clock is already running");
    if (m_state == SimClockState::Waiting)
        return refuse(409, "The clock is waiting");
    setRunning(now());
    return std::nullopt;
}

std::optional<SimRefusal> SimClock::pause() {
    if (m_pauseOnlyOnTerminal)
        return refuse(403, "Pausing is only allowed at the time terminal");
    if (m_state == SimClockState::Paused)
        return refuse(409, "The clock is already paused");
    // Paused was handled above, so this catches Idle and Waiting.
    if (m_state != SimClockState::Running)
        return refuse(409, "The clock is not running");
    m_state = SimClockState::Paused;
    m_pause = now();
    return std::nullopt;
}

std::optional<SimRefusal> SimClock::resume() {
    if (m_pauseOnlyOnTerminal)
        return refuse(403, "Resuming is only allowed at the time terminal");
    if (m_state != SimClockState::Paused)
        return refuse(409, "The clock is not paused");
    // Must come before the state changes, because ongoingBreakSeconds() is 0 outside Paused. Each
    // break is rounded down by itself: two breaks of 1900 ms add 2 seconds, not 3.
    m_completedBreakSeconds += ongoingBreakSeconds();
    m_state = SimClockState::Running;
    m_pause = 0;
    return std::nullopt;
}

std::optional<SimRefusal> SimClock::cancel() {
    // Discarding ends a session just as stopping does, so the same rule applies.
    if (m_stopOnlyOnTerminal)
        return refuse(403, "Discarding is only allowed at the time terminal");
    // Only Idle is refused, so cancelling also ends a wait.
    if (m_state == SimClockState::Idle)
        return refuse(409, "The clock is not running");
    setIdle();
    return std::nullopt;
}

std::optional<SimRefusal> SimClock::checkStop() const {
    if (m_stopOnlyOnTerminal)
        return refuse(403, "Stopping is only allowed at the time terminal");
    if (m_state == SimClockState::Idle)
        return refuse(409, "The clock is not running");
    return std::nullopt;
}

SimFinishedSession SimClock::finish() {
    SimFinishedSession session;
    // A waiting clock has no start, so its session begins at the current time and has no work
    // seconds.
    session.startTimestamp = startTimestamp().value_or(now());
    session.endTimestamp = now();
    session.workSeconds = workSeconds();
    session.breakSeconds = totalBreakSeconds();
    // Comes last because the values above are computed from the state that this clears. Paused at
    // 60000 after a start at 0, and finished at 90000, they are 60 work and 30 break seconds.
    setIdle();
    return session;
}
