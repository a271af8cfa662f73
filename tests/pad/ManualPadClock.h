#pragma once

#include "pad/PadClock.h"

#include <QtGlobal>
#include <atomic>
#include <functional>

// A pad clock that moves only when told: by the test (`advance`) or by the link's own
// sleeps, which take no real time. `onSleep` runs inside each sleep, after the time
// moved, on the sleeping thread: that is where a test lets the pad speak at a given
// moment of a hello wait, or holds the link's thread.
class ManualPadClock final : public PadClock {
public:
    Instant now() const override { return Instant(m_now.load()); }
    void sleep(std::chrono::milliseconds duration) override {
        m_now += duration.count();
        ++m_sleeps;
        if (onSleep)
            onSleep();
    }

    void advance(std::chrono::milliseconds by) { m_now += by.count(); }
    int sleeps() const { return m_sleeps; }

    std::function<void()> onSleep;

private:
    std::atomic<qint64> m_now = 1'000'000;
    std::atomic<int> m_sleeps = 0;
};
