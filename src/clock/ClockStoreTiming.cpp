// Session timing: the times every display shows, derived at each read from the
// last status, when it was taken over and now; and what the store learns about
// how the service counts breaks.
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace {

// Break bookkeeping thresholds, in seconds.
constexpr qint64 minOngoingToJudge = 20;
// Judges whether the reported total already holds the running break. With a total of 600 before
// the pause and 20 s of break, 615 to 625 reads as included and 595 to 605 as excluded. Because at
// least 20 s are required, the two ranges can't overlap.
constexpr qint64 includedTolerance = 6; // strictly below
constexpr qint64 excludedTolerance = 5; // at most
constexpr double minSampleSpan = 20.0;

bool inSession(ClockState s) {
    return s == ClockState::running || s == ClockState::paused || s == ClockState::waiting;
}

} // namespace

// Whole seconds since the status was taken over. 1999 ms gives 1, and a clock set back behind
// m_fetchedAt gives 0, so counters don't drop below the service's own figure.
qint64 ClockStore::elapsedSeconds() const {
    const qint64 seconds = m_fetchedAt.msecsTo(m_now) / 1000; // cut toward zero
    return seconds >= 1 ? seconds : 0;
}

std::optional<QDateTime> ClockStore::startedAt() const {
    if (!m_status || !m_status->startTimestamp)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*m_status->startTimestamp, Qt::UTC);
}

// An earlier start set by the user, valid for one session: the stored session must equal the
// current start timestamp, so a value left from a previous session is ignored.
std::optional<QDateTime> ClockStore::backdatedStart() const {
    if (!inSession(state()) || !m_status || !m_status->startTimestamp)
        return std::nullopt;
    const UserDefaults& d = *m_services.defaults;
    const auto session = d.numberObject(Prefs::backdateSession);
    if (!session || *session != *m_status->startTimestamp)
        return std::nullopt;
    const double start = d.doubleValue(Prefs::backdateStart);
    // The stored start is in seconds, the timestamp in milliseconds. It must lie before the real
    // start; written as negations, the tests also turn away NaN.
    if (!(start > 0) || !(start < *m_status->startTimestamp / 1000.0))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(start * 1000.0), Qt::UTC);
}

std::optional<QDateTime> ClockStore::workStart() const {
    if (auto backdated = backdatedStart())
        return backdated;
    return startedAt();
}

// The service's total is as old as the fetch, so the time since is added, but only while running.
// A base of 3600 fetched 5 s ago shows 3605 when running and 3600 when paused.
qint64 ClockStore::sessionWorkSeconds() const {
    const qint64 base = m_status ? m_status->workTimeElapsedSeconds.value_or(0) : 0;
    return state() == ClockState::running ? base + elapsedSeconds() : base;
}

// The extra work gained by backdating: a start moved from 08:15 to 08:00 adds 900.
qint64 ClockStore::backdatedSeconds() const {
    const auto backdated = backdatedStart();
    const auto started = startedAt();
    if (!backdated || !started)
        return 0;
    const qint64 seconds = backdated->msecsTo(*started) / 1000;
    return seconds >= 1 ? seconds : 0;
}

qint64 ClockStore::workSeconds() const {
    return sessionWorkSeconds() + backdatedSeconds();
}

qint64 ClockStore::breakSeconds() const {
    if (state() != ClockState::paused)
        return 0;
    return m_status->breakElapsedSeconds.value_or(0) + elapsedSeconds();
}

// Breaks of the session including the one going on; absent while waiting. The total seen before
// the pause is preferred, as it needs no assumption about how the service counts.
std::optional<qint64> ClockStore::totalBreakSeconds() const {
    const ClockState s = state();
    if (!m_status || (s != ClockState::running && s != ClockState::paused))
        return std::nullopt;
    const qint64 accumulated = m_status->accumulatedBreakSeconds.value_or(0);
    if (s == ClockState::running)
        return accumulated;
    // With 300 before the pause, a break of 60 at the fetch and 4 s since, this gives 364. The
    // session check keeps a total from another session out.
    if (m_breaksBeforePause && m_status->startTimestamp &&
        *m_status->startTimestamp == m_breaksBeforePause->session)
        return m_breaksBeforePause->seconds + breakSeconds();
    // Until something is learned, the total is taken to hold the ongoing break up to the fetch, so
    // only the time since is added. Adding breakSeconds() here would count the break twice.
    if (m_accumulatedIncludesOngoing.value_or(true))
        return accumulated + elapsedSeconds();
    return accumulated + breakSeconds();
}

QVariant ClockStore::totalBreakSecondsValue() const {
    const auto total = totalBreakSeconds();
    return total ? QVariant::fromValue(*total) : QVariant();
}

// Reads state() and m_fetchedAt from the store, so both must already belong to this status when it
// is called.
void ClockStore::learnBreaks(const ClockStatus& status) {
    // Without a session its samples are dropped, but m_accumulatedIncludesOngoing stays: it
    // describes the service, not the session.
    if (!status.startTimestamp) {
        m_breaksBeforePause.reset();
        m_lastPausedSample.reset();
        return;
    }
    const qint64 accumulated = status.accumulatedBreakSeconds.value_or(0);
    const qint64 session = *status.startTimestamp;
    const ClockState s = state();
    if (s == ClockState::running) {
        // While running there is no open break, so the latest total is the one before the next
        // pause.
        m_breaksBeforePause = BreakTotal{session, accumulated};
        m_lastPausedSample.reset();
        return;
    }
    if (s != ClockState::paused || !status.pauseTimestamp)
        return;
    const qint64 ongoing = status.breakElapsedSeconds.value_or(0);

    // Against the total before this pause: does the answer hold the break too?
    if (m_breaksBeforePause && m_breaksBeforePause->session == session &&
        ongoing >= minOngoingToJudge) {
        // With 300 before and 40 ongoing, 338 means included and 303 excluded; 320 fits neither
        // and leaves the earlier verdict.
        const qint64 before = m_breaksBeforePause->seconds;
        if (std::abs(accumulated - (before + ongoing)) < includedTolerance)
            m_accumulatedIncludesOngoing = true;
        else if (std::abs(accumulated - before) <= excludedTolerance)
            m_accumulatedIncludesOngoing = false;
    }

    // Against the previous answer in the same break: did the total grow with it?
    if (m_lastPausedSample && m_lastPausedSample->pause == *status.pauseTimestamp) {
        const double span = m_lastPausedSample->at.msecsTo(m_fetchedAt) / 1000.0;
        // A total that includes the break grows about as fast as the clock: over 30 s, growth
        // above 15 means included. Coming second, this verdict replaces the one above.
        if (span >= minSampleSpan)
            m_accumulatedIncludesOngoing =
                double(accumulated - m_lastPausedSample->accumulated) > span * 0.5;
    }
    m_lastPausedSample = PausedSample{*status.pauseTimestamp, accumulated, m_fetchedAt};
}

// The limit in whole seconds, 7.5 hours giving 27000; absent when the reminder is off or the hours
// are zero, negative or NaN.
std::optional<qint64> ClockStore::overtimeLimit(const UserDefaults& defaults) {
    if (!defaults.boolValue(Prefs::overtimeReminder))
        return std::nullopt;
    const double hours = defaults.doubleValue(Prefs::overtimeHours);
    if (!(hours > 0))
        return std::nullopt;
    const double seconds = std::round(hours * 3600.0); // halves away from zero
    // Keeps the cast below within the range of qint64, for infinity too.
    if (seconds > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(seconds);
}

// Reaching the limit exactly gives 0, which is distinct from no overtime.
std::optional<qint64> ClockStore::overtimeSeconds() const {
    if (!m_hasToken || m_errorMessage || state() != ClockState::running)
        return std::nullopt;
    const auto limit = overtimeLimit(*m_services.defaults);
    if (!limit)
        return std::nullopt;
    const qint64 worked = workSeconds();
    if (worked < *limit)
        return std::nullopt;
    return worked - *limit;
}

QVariant ClockStore::overtimeSecondsValue() const {
    const auto overtime = overtimeSeconds();
    return overtime ? QVariant::fromValue(*overtime) : QVariant();
}
