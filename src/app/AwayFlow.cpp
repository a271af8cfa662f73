#include "app/AwayFlow.h"

#include "clock/Fmt.h"
#include "clock/Prefs.h"
#include "dialogs/AwayQuestion.h"
#include "dialogs/DialogHost.h"
#include "platform/Notifications.h"
#include "platform/UserDefaults.h"

namespace {

// Outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString changedTitle() {
    return AwayFlow::tr("Nothing *sent*");
}
QString changedText() {
    return AwayFlow::tr(
        "Your session changed in Timebutler meanwhile (stopped or started again), so Tiklo "
        "sent nothing.");
}
QString refusedText(const QString& at, const QString& reason) {
    //: %1 is a clock time like 17:05, %2 the reason Timebutler gave
    return AwayFlow::tr("Your session wasn’t ended at %1: %2").arg(at, reason);
}
QString stillRunsTitle() {
    return AwayFlow::tr("Still *running*");
}
QString stillRunsText(const QString& reason) {
    //: %1 is the reason Timebutler gave
    return AwayFlow::tr("Your session is saved, but it still runs in Timebutler: %1").arg(reason);
}
QString tryAgain() {
    //: Button
    return AwayFlow::tr("Try again");
}
QString later() {
    //: Button
    return AwayFlow::tr("Later");
}
QString endedText(const QString& at, const QString& worked) {
    //: Short notice. %1 is a clock time like 17:05, %2 a duration like 7:32
    return AwayFlow::tr("Saved until %1 · %2 h").arg(at, worked);
}
const QString startKey = QStringLiteral("start");
const QString startFromKey = QStringLiteral("start-from");
// The reminder's length while the question is off.
constexpr std::chrono::minutes reminderOnlyLength{15};

bool inSession(ClockState s) {
    return s == ClockState::running || s == ClockState::paused;
}

} // namespace

AwayFlow::AwayFlow(ClockStore& store, DialogHost& dialogs, Notifications& notifications,
                   Hooks hooks, QObject* parent)
    : QObject(parent), m_store(store), m_dialogs(dialogs), m_notifications(notifications),
      m_defaults(store.defaults()), m_hooks(std::move(hooks)), m_lastState(store.state()) {
    connect(&m_store, &ClockStore::stateChanged, this, &AwayFlow::onStateChanged);
    connect(&m_notifications, &Notifications::actionInvoked, this, &AwayFlow::onAction);
}

std::chrono::minutes AwayFlow::watchLength() const {
    const int minutes = Prefs::awayMinutesOf(m_defaults);
    if (minutes > 0)
        return std::chrono::minutes(minutes);
    return m_defaults.boolValue(Prefs::clockInReminder) ? reminderOnlyLength
                                                        : std::chrono::minutes(0);
}

void AwayFlow::back(const QDateTime& since, const QDateTime& at) {
    const std::chrono::minutes length = watchLength();
    if (length.count() == 0 || !since.isValid() || !at.isValid() ||
        since.secsTo(at) < std::chrono::seconds(length).count())
        return;
    // A later period while the question is open widens it.
    if (m_question) {
        m_from = std::min(m_from, since);
        m_to = std::max(m_to, at);
        m_question->widen(m_from, m_to);
        return;
    }
    switch (m_store.state()) {
    case ClockState::running: {
        if (Prefs::awayMinutesOf(m_defaults) == 0)
            return;
        const auto& status = m_store.status();
        if (!status || !status->startTimestamp || m_store.hasPending())
            return;
        // Only time away inside the session is asked about.
        const qint64 sessionStart = *status->startTimestamp;
        if (QDateTime::fromMSecsSinceEpoch(sessionStart, Qt::UTC) >= since)
            return;
        ask(since, at, sessionStart, m_store.totalBreakSeconds().value_or(0));
        return;
    }
    case ClockState::idle:
        // Not when the clock was stopped on the way out.
        if (m_stoppedAt.isValid() && m_stoppedAt.secsTo(at) < std::chrono::seconds(length).count())
            return;
        remind(at);
        return;
    default:
        // A break needs no question; an unknown clock gets no reminder.
        return;
    }
}

void AwayFlow::loggedIn() {
    // Before the first status the clock's state is not known yet: decided on it.
    if (m_store.state() == ClockState::unknown) {
        m_atLogin = true;
        return;
    }
    if (m_store.state() == ClockState::idle)
        remind(m_store.timeSource().now());
}

void AwayFlow::remind(const QDateTime& since) {
    if (!m_defaults.boolValue(Prefs::clockInReminder) || !m_store.hasToken() || !m_store.canStart())
        return;
    m_reminderSince = since;
    const QString time = Fmt::clockTime(since);
    //: Notification title. %1 is a clock time like 08:05
    const QString title = tr("Working since %1?").arg(time);
    //: Notification button; keep it short
    const QString backdate = tr("Forgot to clock in…");
    //: Notification button that starts the clock now; keep it short
    const QString start = tr("Start");
    //: Notification button; keep it short. %1 is a clock time like 08:05
    const QString startFrom = tr("Start from %1").arg(time);
    m_notifications.post(
        reminderId, title, tr("The clock isn’t running."),
        {{Notifications::defaultAction, backdate}, {startKey, start}, {startFromKey, startFrom}});
}

void AwayFlow::onStateChanged() {
    const ClockState now = m_store.state();
    if (m_atLogin && now != ClockState::unknown) {
        m_atLogin = false;
        if (now == ClockState::idle)
            remind(m_store.timeSource().now());
    }
    if (inSession(m_lastState) && now == ClockState::idle)
        m_stoppedAt = m_store.timeSource().now();
    // Started some other way: the reminder has done its job.
    if (inSession(now))
        m_notifications.withdraw(reminderId);
    if (now != ClockState::unknown)
        m_lastState = now;
}

void AwayFlow::onAction(const QString& identifier, const QString& action, const QString& token) {
    if (identifier != reminderId)
        return;
    if (action == startKey) {
        m_hooks.start();
    } else if (action == startFromKey || action == Notifications::defaultAction) {
        m_hooks.backdateFrom(m_reminderSince, token);
    }
}

QCoro::Task<> AwayFlow::ask(QDateTime from, QDateTime to, qint64 sessionStart, qint64 breaks) {
    if (!m_hooks.beginFlow())
        co_return;
    QPointer self(this);
    m_from = from;
    m_to = to;
    auto* question = new AwayQuestion(from, to);
    m_question = question;
    const std::optional<AwayQuestion::Answer> answer =
        co_await AwayQuestion::ask(m_dialogs, question);
    if (!self)
        co_return;
    m_question = nullptr;
    if (answer && *answer != AwayQuestion::Answer::keep)
        co_await endAt(m_from, sessionStart, breaks, *answer == AwayQuestion::Answer::asBreak);
    if (self)
        m_hooks.endFlow();
}

QCoro::Task<> AwayFlow::endAt(QDateTime at, qint64 sessionStart, qint64 breaks, bool restart) {
    QPointer self(this);
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(sessionStart, Qt::UTC);
    const qint64 worked = std::max<qint64>(0, started.secsTo(at) - breaks);
    const std::optional<StopRequest> details = co_await m_hooks.details(worked);
    if (!self || !details)
        co_return;
    SessionEnd end;
    end.sessionStart = sessionStart;
    end.end = at;
    end.pauseSeconds = breaks;
    end.projectId = details->projectId;
    end.categoryId = details->categoryId;
    end.remarks = details->remarks;
    const std::optional<SessionEndResult> result = co_await m_store.endSession(end);
    if (!self || !result)
        co_return;
    switch (result->kind) {
    case SessionEndResult::Kind::ended:
        m_store.flash(endedText(Fmt::clockTime(at), Fmt::hm(worked)), false);
        if (restart)
            co_await m_store.start();
        co_return;
    case SessionEndResult::Kind::sessionChanged:
        co_await m_dialogs.info(changedTitle(), changedText());
        co_return;
    case SessionEndResult::Kind::entryFailed:
        m_store.flash(refusedText(Fmt::clockTime(at),
                                  result->error ? result->error->userMessage() : QString()),
                      true);
        co_return;
    case SessionEndResult::Kind::discardFailed: {
        // Named first: GCC 12 mishandles a conditional's temporary as a coroutine argument.
        const QString reason = result->error ? result->error->userMessage() : QString();
        co_await retryDiscard(sessionStart, reason);
        if (self && restart && m_store.state() == ClockState::idle)
            co_await m_store.start();
        co_return;
    }
    }
}

QCoro::Task<> AwayFlow::retryDiscard(qint64 sessionStart, QString reason) {
    QPointer self(this);
    // The entry is in: only the session is left, and the user decides when to try.
    for (;;) {
        const QString text = stillRunsText(reason);
        const bool again = co_await m_dialogs.confirm(stillRunsTitle(), text, tryAgain(), later());
        if (!self)
            co_return;
        if (!again) {
            m_store.flash(text, true);
            co_return;
        }
        const std::optional<SessionEndResult> result =
            co_await m_store.discardSession(sessionStart);
        if (!self || !result || result->kind != SessionEndResult::Kind::discardFailed)
            co_return;
        reason = result->error ? result->error->userMessage() : QString();
    }
}
