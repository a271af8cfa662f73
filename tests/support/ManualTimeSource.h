#pragma once

#include "platform/TimeSource.h"

#include <QDateTime>
#include <QTimeZone>
#include <map>
#include <memory>

// A clock that only moves when a test moves it. Timers fire, in time order, as
// `advance` passes their due time, so a test can cover a minute in a microsecond.
class ManualTimeSource final : public TimeSource {
public:
    explicit ManualTimeSource(QDateTime start = QDateTime::fromSecsSinceEpoch(1765872000, Qt::UTC));
    ~ManualTimeSource() override;

    QDateTime now() const override { return m_now; }
    std::unique_ptr<Timer> schedule(std::chrono::milliseconds interval, bool repeat,
                                    std::function<void()> fn) override;

    // Moves time forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds by);
    // Sets the wall clock without firing timers (a clock adjusted by the system).
    void setNow(const QDateTime& now) { m_now = now; }
    // Timers now running.
    int activeTimers() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        qint64 due;
        std::chrono::milliseconds interval;
        bool repeat;
        std::function<void()> fn;
    };
    class Handle;

    QDateTime m_now;
    qint64 m_elapsed = 0; // monotonic time the timers run on
    int m_nextId = 0;
    std::map<int, Entry> m_entries;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
