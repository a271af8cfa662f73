/*
 * Supplies the real clock: system() hands out one shared source whose now() is in UTC and whose
 * schedule() returns a QTimer already running, owned by the handle.
 */
#include "platform/TimeSource.h"

#include <QTimer>

namespace {

class QtTimer final : public TimeSource::Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool repeat, std::function<void()> fn) {
        m_timer.setInterval(interval);
        m_timer.setSingleShot(!repeat);
        m_timer.setTimerType(Qt::PreciseTimer);
        // The timer is also the context object, so fn runs on the timer's thread and the
        // connection ends with it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fn));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

class SystemTimeSource final : public TimeSource {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    std::unique_ptr<Timer> schedule(std::chrono::milliseconds interval, bool repeat,
                                    std::function<void()> fn) override {
        return std::make_unique<QtTimer>(interval, repeat, std::move(fn));
    }
};

} // namespace

TimeSource& TimeSource::system() {
    static SystemTimeSource source;
    return source;
}
