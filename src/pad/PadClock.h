#pragma once

#include <chrono>

// The time the pad link runs on: a monotonic clock that also counts suspended time,
// and the pause between reads while waiting for the pad's hello. Tests give the link
// a clock they move by hand, so the 3, 4 and 10 second limits take no real time.
class PadClock {
public:
    using Instant = std::chrono::milliseconds; // since an arbitrary, fixed origin

    virtual ~PadClock() = default;

    virtual Instant now() const = 0;
    // Blocks the calling thread for `duration` of this clock's time.
    virtual void sleep(std::chrono::milliseconds duration) = 0;

    // CLOCK_BOOTTIME and a real sleep; safe to use from any thread.
    static PadClock& system();
};
