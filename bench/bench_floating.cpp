// What the floating timer costs while the clock runs: the main thread's CPU time per
// second of the clock (the store's tick up to the panel's new frame on screen), the
// resident memory once it has settled, and the CPU seconds an hour of that adds up
// to; beside it the same figures for a bare window of the same size with one Text
// that changes every second, and for the KD-7 style. Each runs in a process of its
// own so the memory figures do not mix. Time is a manual clock moved one second per
// round, so an hour takes seconds. Run by hand on a real display (xcb, here under the
// session's Xvfb) with the software renderer, never by the tests:
//   QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
//   scripts/test-session.sh build/default/bench/bench_floating [SECONDS]
#include "ManualTimeSource.h"
#include "StoreFixture.h"
#include "WembaAppearance.h"
#include "clock/Fmt.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "floating/FloatingPanelController.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int warmUpTicks = 60;

qint64 threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Counts the frames a window has put on screen, and waits for the next one asleep:
// processEvents with a time limit would spin and count its own polling as work.
class Frames {
public:
    explicit Frames(QQuickWindow& window) {
        QObject::connect(&window, &QQuickWindow::frameSwapped, &m_loop, [this] {
            ++m_count;
            m_loop.quit();
        });
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    }
    int count() const { return m_count; }
    // Runs the event loop until a frame after `seen` is out or `wait` has passed.
    bool waitPast(int seen, std::chrono::milliseconds wait) {
        if (m_count > seen)
            return true;
        m_timeout.start(wait);
        m_loop.exec();
        m_timeout.stop();
        return m_count > seen;
    }

private:
    QEventLoop m_loop;
    QTimer m_timeout;
    int m_count = 0;
};

struct Figures {
    std::vector<qint64> tickNs;
    qint64 rssBeforeKiB = 0; // before the window was made
    qint64 rssKiB = 0;       // after the warm-up
    qint64 rssEndKiB = 0;    // after the last tick
    int frames = 0;          // frames shown in the measured seconds
};

// One round per simulated second: the clock moves, the tick fires, and the event
// loop runs until the window has shown the new frame, or until it is plain that none
// is coming (a second in which nothing visible changed); all of it on the main
// thread's CPU clock, which stands still while the loop sleeps. `between` runs after
// each round, outside the timing.
Figures run(ManualTimeSource& time, QQuickWindow& window, int seconds, qint64 rssBefore,
            const std::function<void(int)>& between = {}) {
    // A frame follows an update request within a few milliseconds.
    constexpr std::chrono::milliseconds noFrame{40};
    Frames frames(window);
    Figures out;
    out.rssBeforeKiB = rssBefore;
    if (!frames.waitPast(0, std::chrono::seconds(5)))
        qFatal("bench_floating: the window never showed a frame");
    int framesBefore = 0;
    for (int i = 0; i < warmUpTicks + seconds; ++i) {
        const int seen = frames.count();
        const qint64 begin = threadCpuNs();
        time.advance(std::chrono::seconds(1));
        frames.waitPast(seen, noFrame);
        const qint64 spent = threadCpuNs() - begin;
        if (between)
            between(i);
        if (i < warmUpTicks) {
            if (i == warmUpTicks - 1) {
                out.rssKiB = residentKiB();
                framesBefore = frames.count();
            }
            continue;
        }
        out.tickNs.push_back(spent);
    }
    out.frames = frames.count() - framesBefore;
    out.rssEndKiB = residentKiB();
    return out;
}

void print(const char* name, const Figures& f) {
    std::vector<qint64> sorted = f.tickNs;
    std::sort(sorted.begin(), sorted.end());
    qint64 total = 0;
    for (qint64 ns : sorted)
        total += ns;
    const double mean = sorted.empty() ? 0 : double(total) / double(sorted.size());
    const auto at = [&](double q) {
        return sorted.empty() ? 0.0 : double(sorted[size_t(q * double(sorted.size() - 1))]);
    };
    std::printf("figures %s %.0f %.0f %.0f %lld %lld %lld %d %zu\n", name, mean, at(0.5), at(0.99),
                static_cast<long long>(f.rssBeforeKiB), static_cast<long long>(f.rssKiB),
                static_cast<long long>(f.rssEndKiB), f.frames, sorted.size());
    std::fflush(stdout);
}

void useLightLook() {
    WembaAppearance::instance().setSource(
        std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Light));
}

// The floating timer over a running clock, fed by a store against the simulator.
int panel(FloatingStyle style, int seconds) {
    useLightLook();
    StoreFixture f(QStringLiteral("app.tiklo.Tiklo.bench-floating"));
    Prefs::registerDefaults(f.defaults->defaults());
    // Two hours in, so the hour ahead stays short of overtime.
    f.sim->setRunning(f.ms(-2 * 3600));
    f.boot();
    DialogHost host; // for its engine, set up as Tiklo's
    QQmlEngine& engine = host.engine();
    const qint64 rssBefore = residentKiB();
    FloatingPanelController controller(*f.store, TimerActions{}, engine);
    controller.apply(style, KD7Colour::blue);
    controller.show();

    // The minute's poll goes to the simulator, in this same thread, and back; that
    // is the service's work, so it is waited for outside the timing.
    const auto poll = [&](int i) {
        if (i % 60 != 59)
            return;
        const QDateTime fetched = f.store->fetchedAt();
        QDeadlineTimer deadline(2000);
        while (f.store->fetchedAt() == fetched && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    };
    const Figures figures = run(*f.time, *controller.panel(), seconds, rssBefore, poll);
    print(style == FloatingStyle::kd7 ? "kd7" : "standard", figures);
    return 0;
}

// A bare window of the panel's size with one Text that a one-second timer changes.
int baseline(int seconds) {
    useLightLook();
    ManualTimeSource time;
    QQmlEngine engine;
    const qint64 rssBefore = residentKiB();
    QQuickWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    window.resize(FloatingPanelController::standardSize);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nText { x: 16; y: 20; font.pixelSize: 34 }", QUrl());
    std::unique_ptr<QQuickItem> text(qobject_cast<QQuickItem*>(component.create()));
    if (!text)
        qFatal("bench_floating: %s", qPrintable(component.errorString()));
    text->setParentItem(window.contentItem());
    qint64 elapsed = 2 * 3600;
    const auto tick = time.schedule(std::chrono::seconds(1), true,
                                    [&] { text->setProperty("text", Fmt::hms(++elapsed)); });
    window.show();
    print("baseline", run(time, window, seconds, rssBefore));
    return 0;
}

struct Row {
    QString name;
    double meanNs = 0, p50Ns = 0, p99Ns = 0;
    qint64 rssBefore = 0, rss = 0, rssEnd = 0;
    int frames = 0, ticks = 0;
};

std::optional<Row> runChild(const QString& mode, int seconds) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(seconds)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return std::nullopt;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() != 10 || f[0] != "figures")
            continue;
        return Row{QString::fromLatin1(f[1]), f[2].toDouble(),   f[3].toDouble(),
                   f[4].toDouble(),           f[5].toLongLong(), f[6].toLongLong(),
                   f[7].toLongLong(),         f[8].toInt(),      f[9].toInt()};
    }
    return std::nullopt;
}

int table(int seconds) {
    std::printf("%d simulated seconds after %d of warm-up, platform %s, Qt Quick backend %s\n\n",
                seconds, warmUpTicks, qgetenv("QT_QPA_PLATFORM").constData(),
                qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")
                    ? "(default)"
                    : qgetenv("QT_QUICK_BACKEND").constData());
    std::printf("%-9s %12s %12s %12s %14s %12s %12s %12s %7s\n", "view", "CPU/tick us", "median us",
                "p99 us", "CPU s/hour", "RSS MiB", "+window MiB", "RSS end MiB", "frames");
    int failures = 0;
    for (const char* mode : {"baseline", "standard", "kd7"}) {
        const std::optional<Row> r = runChild(QString::fromLatin1(mode), seconds);
        if (!r) {
            std::printf("%-9s failed\n", mode);
            ++failures;
            continue;
        }
        std::printf("%-9s %12.1f %12.1f %12.1f %14.3f %12.1f %12.1f %12.1f %7d\n",
                    qPrintable(r->name), r->meanNs / 1000, r->p50Ns / 1000, r->p99Ns / 1000,
                    r->meanNs * 3600 / 1e9, double(r->rss) / 1024,
                    double(r->rss - r->rssBefore) / 1024, double(r->rssEnd) / 1024, r->frames);
    }
    std::printf("\nCPU/tick: the main thread from the clock's move to the frame on screen; "
                "CPU s/hour: that times 3600. RSS after the warm-up; +window: what making and "
                "showing the window added; frames: shown in the measured seconds (the KD-7 screen "
                "changes once a minute).\n");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("baseline") || mode == QLatin1String("standard") ||
        mode == QLatin1String("kd7")) {
        const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 3600;
        QApplication app(argc, argv);
        if (mode == QLatin1String("baseline"))
            return baseline(seconds);
        return panel(mode == QLatin1String("kd7") ? FloatingStyle::kd7 : FloatingStyle::standard,
                     seconds);
    }
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 3600;
    QCoreApplication app(argc, argv);
    return table(seconds);
}
