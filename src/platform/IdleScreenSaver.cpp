/*
 * Turns a polled idle time into idle and active signals. setThreshold() and watchActivity() start
 * or stop the timer through update(); each tick asks the desktop without blocking, and onAnswer()
 * compares the last input with two remembered moments, the start of the idle period and the start
 * of a wait. Input after the later of them clears both.
 */
#include "platform/IdleScreenSaver.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage idleTimeCall() {
    return QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          service, QStringLiteral("GetSessionIdleTime"));
}
} // namespace

void IdleScreenSaver::probe(TimeSource& time, const QDBusConnection& bus, QObject* context,
                            std::function<void(std::unique_ptr<IdleScreenSaver>)> answer) {
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service).value()) {
        answer(nullptr);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(idleTimeCall()), context);
    // With `context` as receiver, `answer` is not called once that object is gone. `time` is held
    // by reference and must outlive the question.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [&time, bus, answer](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<uint> reply = *w;
                         // Some desktops own the name but refuse the call.
                         answer(reply.isError() ? nullptr
                                                : std::make_unique<IdleScreenSaver>(time, bus));
                     });
}

IdleScreenSaver::IdleScreenSaver(TimeSource& time, const QDBusConnection& bus, QObject* parent)
    : IdleSource(parent), m_time(time), m_bus(bus) {}

IdleScreenSaver::~IdleScreenSaver() = default;

void IdleScreenSaver::setThreshold(std::chrono::milliseconds threshold) {
    m_threshold = threshold;
    update();
}

void IdleScreenSaver::watchActivity() {
    // A wait already going on keeps its first moment; moving it later could miss input in between.
    if (m_watchingSince.isValid())
        return;
    m_watchingSince = m_time.now();
    update();
}

void IdleScreenSaver::update() {
    // Asked only while an idle period may begin or end.
    const bool needed = m_threshold > std::chrono::milliseconds::zero() || m_idleSince.isValid() ||
                        m_watchingSince.isValid();
    // A threshold set to zero while idle keeps the timer until input ends the period.
    if (!needed) {
        m_poll.reset();
        return;
    }
    // A running timer is left alone, so a new threshold does not put off the next question.
    if (!m_poll)
        m_poll = m_time.schedule(interval, true, [this] { ask(); });
}

void IdleScreenSaver::ask() {
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(idleTimeCall()), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // A failed answer changes nothing; the next tick asks again.
        if (!reply.isError())
            onAnswer(reply.value());
    });
}

void IdleScreenSaver::onAnswer(qint64 idleMs) {
    const QDateTime now = m_time.now();
    // At 10:20:00, an answer of 900,000 ms puts the last input at 10:05:00; with a threshold of 15
    // minutes that gives idle(10:05:00).
    const QDateTime lastInput = now.addMSecs(-idleMs);
    // Input since a moment: the last input the desktop saw is later. A second's
    // leeway for the two clocks' rounding.
    const auto inputSince = [&](const QDateTime& moment) { return lastInput > moment.addSecs(1); };
    if (m_idleSince.isValid() || m_watchingSince.isValid()) {
        // Input after the later of the two, so a watch begun while idle waits for
        // input after it.
        const QDateTime moment = !m_watchingSince.isValid() ? m_idleSince
                                 : !m_idleSince.isValid()   ? m_watchingSince
                                                          : std::max(m_idleSince, m_watchingSince);
        if (inputSince(moment)) {
            // Cleared before update(), so the timer can stop, and before the signal, so a slot may
            // begin a new wait.
            m_idleSince = {};
            m_watchingSince = {};
            update();
            emit active(lastInput);
            return;
        }
    }
    if (!m_idleSince.isValid() && m_threshold > std::chrono::milliseconds::zero() &&
        idleMs >= m_threshold.count()) {
        // Being set, it keeps later answers from reporting the same period again.
        m_idleSince = lastInput;
        emit idle(lastInput);
    }
}
