// What one pad tick costs the main thread (the screen render, both lines, the send),
// and how late a steady main-thread timer runs while the link's scan waits seconds for
// a silent port, next to the same timer with no port to probe. Prints a report;
// asserts nothing.

#include "ManualTimeSource.h"
#include "PtyPad.h"
#include "TestSession.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "floating/KD7Screen.h"
#include "pad/PadLines.h"
#include "pad/PadLink.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Keeps the compiler from dropping a render whose grid nobody reads.
volatile bool sink = false;

struct Stats {
    double mean = 0, p50 = 0, p99 = 0, max = 0;
};

Stats statsOf(std::vector<double> v) {
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / double(v.size());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    return s;
}

void print(const char* what, const Stats& s, const char* unit) {
    std::printf("%-46s mean %8.2f  p50 %8.2f  p99 %8.2f  max %8.2f %s\n", what, s.mean, s.p50,
                s.p99, s.max, unit);
}

// Main-thread cost of `ticks` pad ticks, each timed alone, in microseconds.
std::vector<double> tickCost(PadLink& link, const ClockStore& store, const UserDefaults& defaults,
                             int ticks) {
    std::vector<double> us;
    QElapsedTimer t;
    for (int i = 0; i < ticks; ++i) {
        t.start();
        const KD7Screen::Grid grid = KD7Screen::render(store);
        PadLines::tick(link, store, defaults);
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
        sink = grid[0];
    }
    return us;
}

// Lateness of a `period` timer on the main thread over `duration`, in milliseconds,
// with a pad tick at each firing.
std::vector<double> lateness(PadLink& link, const ClockStore& store, const UserDefaults& defaults,
                             int periodMs, int durationMs) {
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    qint64 due = periodMs;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        late.push_back(double(clock.nsecsElapsed() / 1000 - due * 1000) / 1000.0);
        due += periodMs;
        PadLines::tick(link, store, defaults);
        if (clock.elapsed() >= durationMs)
            QCoreApplication::exit();
    });
    timer.start(periodMs);
    QCoreApplication::exec();
    return late;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TempDefaults temp;
    Prefs::registerDefaults(temp.defaults());
    ManualTimeSource time;
    auto services = ClockStore::Services::make(
        QUrl(QStringLiteral("http://127.0.0.1:9/api/v2")), time, temp.defaults(),
        Keychain(QStringLiteral("app.tiklo.Tiklo.bench-pad")));
    ClockStore store(services);

    {
        QTemporaryDir dir;
        PtyPad pad(dir.path(), QStringLiteral("ttyACM0"));
        pad.say("KD7 HELLO");
        PadSession::Config config;
        config.directory = dir.path();
        PadLink link(config);
        link.send(QString()); // connects
        QCoreApplication::processEvents();
        const Stats render = statsOf([&] {
            std::vector<double> us;
            QElapsedTimer t;
            for (int i = 0; i < 5000; ++i) {
                t.start();
                const auto grid = KD7Screen::render(store);
                us.push_back(double(t.nsecsElapsed()) / 1000.0);
                sink = grid[0];
            }
            return us;
        }());
        print("render alone", render, "us");
        print("pad tick: render, both lines, send",
              statsOf(tickCost(link, store, temp.defaults(), 5000)), "us");
        pad.received();
    }

    const int periodMs = 100, durationMs = 7000;
    {
        QTemporaryDir dir;
        PadSession::Config config;
        config.directory = dir.path();
        PadLink link(config);
        print("timer lateness, nothing to scan",
              statsOf(lateness(link, store, temp.defaults(), periodMs, durationMs)), "ms");
    }
    {
        QTemporaryDir dir;
        PtyPad silent(dir.path(), QStringLiteral("ttyACM0"));
        PadSession::Config config;
        config.directory = dir.path();
        config.recognised = [&] { return QSet<QString>{silent.path()}; }; // probed at every scan
        PadLink link(config);
        print("timer lateness, scans wait 3 s on a silent port",
              statsOf(lateness(link, store, temp.defaults(), periodMs, durationMs)), "ms");
    }
    return 0;
}
