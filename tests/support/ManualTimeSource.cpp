/*
 * Keeps timers in a map by id and runs them from inside advance, against a counter of elapsed
 * milliseconds. schedule returns a Handle that owns the timer: destroying it removes the entry and
 * so cancels it. Wall-clock changes through setNow leave the due times alone.
 */
#include "ManualTimeSource.h"

class ManualTimeSource::Handle final : public TimeSource::Timer {
public:
    Handle(ManualTimeSource* source, int id)
        : m_source(source), m_alive(source->m_alive), m_id(id) {}
    // The weak pointer expires with the source, so a handle that outlives it leaves the map alone.
    // Erasing a one-shot timer that has already fired does nothing.
    ~Handle() override {
        if (!m_alive.expired())
            m_source->m_entries.erase(m_id);
    }

private:
    ManualTimeSource* m_source;
    std::weak_ptr<bool> m_alive;
    int m_id;
};

ManualTimeSource::ManualTimeSource(QDateTime start) : m_now(std::move(start)) {}

ManualTimeSource::~ManualTimeSource() = default;

std::unique_ptr<TimeSource::Timer> ManualTimeSource::schedule(std::chrono::milliseconds interval,
                                                              bool repeat,
                                                              std::function<void()> fn) {
    const int id = m_nextId++;
    m_entries.emplace(id, Entry{m_elapsed + interval.count(), interval, repeat, std::move(fn)});
    return std::make_unique<Handle>(this, id);
}

void ManualTimeSource::advance(std::chrono::milliseconds by) {
    const qint64 target = m_elapsed + by.count();
    for (;;) {
        // The earliest timer due by the target, first scheduled first on ties.
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.due <= target &&
                (next == m_entries.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_entries.end())
            break;
        const qint64 step = next->second.due - m_elapsed;
        m_elapsed = next->second.due;
        m_now = m_now.addMSecs(step);
        auto fn = next->second.fn; // the callback may destroy its own timer
        // The entry is moved on or erased before the callback runs, as the callback may invalidate
        // next. The step is at least 1 ms, or an interval of 0 would keep this loop from ending.
        if (next->second.repeat)
            next->second.due += std::max<qint64>(1, next->second.interval.count());
        else
            m_entries.erase(next);
        fn();
    }
    // Covers the rest after the last timer: advance(25) over a new 10 ms repeating timer fires at
    // 10 and 20, then adds 5.
    m_now = m_now.addMSecs(target - m_elapsed);
    m_elapsed = target;
}
