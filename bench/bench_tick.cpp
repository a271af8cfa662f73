// Cost of one store tick with every derived value read once, as each display
// does every second. Prints nanoseconds per tick; run by hand, never by the tests:
//   build/default/bench/bench_tick
#include "ManualTimeSource.h"
#include "StoreFixture.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    StoreFixture f(QStringLiteral("app.tiklo.Tiklo.bench-tick"));
    Prefs::registerDefaults(f.defaults->defaults());
    f.boot();
    const qint64 start = f.ms(-3 * 3600);
    auto& d = f.defaults->defaults();
    d.setValue(Prefs::backdateSession, start);
    d.setValue(Prefs::backdateStart, start / 1000.0 - 1800);
    f.applyStatus(QStringLiteral(R"({"status":"running","startTimestamp":%1,)"
                                 R"("workTimeElapsedSeconds":10800,"accumulatedBreakSeconds":900})")
                      .arg(start)
                      .toUtf8());

    // Keep the minute poll from going to the network inside the loop: without a
    // token in the client it returns at once; the status stays as it is.
    f.store->client().setToken(std::nullopt);

    constexpr int ticks = 100000;
    qint64 sink = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        f.time->advance(std::chrono::seconds(1)); // fires the tick
        const ClockStore& s = *f.store;
        sink += s.workSeconds() + s.sessionWorkSeconds() + s.backdatedSeconds() + s.breakSeconds() +
                s.totalBreakSeconds().value_or(0) + s.overtimeSeconds().value_or(0) +
                s.startedAt()->toSecsSinceEpoch() + s.workStart()->toSecsSinceEpoch() +
                (s.canPause() ? 1 : 0) + int(s.state());
    }
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    const double perTick = std::chrono::duration<double, std::nano>(elapsed).count() / ticks;
    std::printf("one tick with every derived value read: %.0f ns (%d ticks, checksum %lld)\n",
                perTick, ticks, static_cast<long long>(sink));
    return 0;
}
