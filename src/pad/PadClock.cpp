#include "pad/PadClock.h"

#include <thread>
#include <time.h>

namespace {

class SystemPadClock final : public PadClock {
public:
    Instant now() const override {
        // Boot time goes on during a suspend, so a pad silent across one counts as silent.
        timespec ts{};
        clock_gettime(CLOCK_BOOTTIME, &ts);
        return std::chrono::duration_cast<Instant>(std::chrono::seconds(ts.tv_sec) +
                                                   std::chrono::nanoseconds(ts.tv_nsec));
    }

    void sleep(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

} // namespace

PadClock& PadClock::system() {
    static SystemPadClock clock;
    return clock;
}
