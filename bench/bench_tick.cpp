// Cost of one store tick with every derived value read once, as each display
// does every second, then the same tick with the tray item following it: its cost,
// and the D-Bus signals it sends over an hour of a running clock, checked against
// what a panel would show (a second in which nothing visible changed must send
// nothing); then the tick with the KD-7 screen model following it, alone and beside
// the tray. Over each hour it counts how often the store asked the followers to look
// (their triggers) and what came of it: menu builds and the ones the hosts heard of,
// KD-7 grids drawn and the new ones among them (about 60 an hour each, not 3600).
// Costs are the main thread's CPU time. Run by hand inside scripts/test-session.sh,
// never by the tests:
//   scripts/test-session.sh build/default/bench/bench_tick
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "StoreFixture.h"
#include "TrayHost.h"
#include "TrayWatcher.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "floating/KD7PixelCanvas.h"
#include "floating/KD7Screen.h"
#include "floating/KD7ScreenModel.h"
#include "menubar/PlainMenu.h"
#include "menubar/StatusItemController.h"
#include "platform/DBusMenuExporter.h"
#include "platform/StatusNotifierItem.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// The main thread's CPU time: the costs below stay comparable on a busy machine,
// where wall time would count the other processes' turns.
std::chrono::nanoseconds threadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Everything a panel shows of the item and its menu.
QString visible(StatusItemController& tray, ClockStore& store) {
    QString all = tray.symbol() + u'|' + tray.title() + u'|' + tray.toolTip() + u'|' +
                  StatusMenu::toolTipDetail(store);
    for (const DBusMenuItem& item : tray.dbusMenu()->items())
        all += u'|' + item.label + (item.enabled ? u'+' : u'-') + (item.checked ? u'x' : u' ');
    return all;
}

// Counts the store's signals a follower listens to: each one makes it look again.
struct Triggers {
    quint64 count = 0;
    Triggers(ClockStore& store, std::initializer_list<void (ClockStore::*)()> followed) {
        for (auto signal : followed)
            QObject::connect(&store, signal, &store, [this] { ++count; });
    }
};

// An hour of a running clock with the time shown beside the symbol; with `kd7`
// the KD-7 screen model follows the same store.
void trayHour(bool kd7) {
    StoreFixture f(QStringLiteral("app.tiklo.Tiklo.bench-tray"));
    Prefs::registerDefaults(f.defaults->defaults());
    // Every minute's poll finds the same session running.
    f.sim->setRunning(f.ms(-3600));
    f.boot();
    PrivateBus bus;
    if (!bus.isRunning()) {
        std::puts("tray: no dbus-daemon, skipped");
        return;
    }
    TrayWatcher watcher(bus.connect(QStringLiteral("watcher")));
    watcher.start();
    f.defaults->defaults().setValue(Prefs::showMenuBarTime, true);
    StatusMenuActions actions;
    StatusItemController tray(*f.store, f.defaults->defaults(), actions, bus.connection());
    while (!tray.statusNotifierItem()->isRegistered())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    TrayHost host(bus.connect(QStringLiteral("host")), tray.statusNotifierItem()->serviceName(),
                  tray.dbusMenu()->objectPath());
    host.sync();
    std::unique_ptr<KD7ScreenModel> screen;
    quint64 grids = 0;
    if (kd7) {
        screen = std::make_unique<KD7ScreenModel>();
        screen->setStore(f.store.get());
        QObject::connect(screen.get(), &KD7ScreenModel::pixelsChanged, [&grids] { ++grids; });
    }
    // The store's signals the tray item follows.
    Triggers trayTriggers(*f.store,
                          {&ClockStore::stateChanged, &ClockStore::hasTokenChanged,
                           &ClockStore::errorMessageChanged, &ClockStore::timesChanged,
                           &ClockStore::todayWorkedMinutesChanged, &ClockStore::padConnectedChanged,
                           &ClockStore::permissionsChanged, &ClockStore::isBusyChanged});

    const auto sentNow = [&] {
        return tray.statusNotifierItem()->signalsSent() + tray.dbusMenu()->signalsSent();
    };
    constexpr int seconds = 3600;
    int secondsWithSignals = 0;
    int quietSecondsWithSignals = 0;
    const quint64 sentBefore = sentNow();
    const quint32 revisionBefore = tray.dbusMenu()->revision();
    const quint64 buildsBefore = tray.dbusMenu()->builds();
    const quint64 rendersBefore = screen ? screen->renders() : 0;
    trayTriggers.count = 0;
    QString shown = visible(tray, *f.store);
    std::chrono::nanoseconds busy{0};

    for (int i = 0; i < seconds; ++i) {
        const quint64 before = sentNow();
        const auto begin = threadCpu();
        f.time->advance(std::chrono::seconds(1)); // the store's tick, and the tray's
        busy += threadCpu() - begin;
        // The minute's poll goes to the simulator and back within the second, outside
        // the timing, as it does against a near service.
        if (i % 60 == 59) {
            const QDateTime fetched = f.store->fetchedAt();
            QDeadlineTimer deadline(2000);
            while (f.store->fetchedAt() == fetched && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        host.sync();
        const bool sent = sentNow() != before;
        const QString now = visible(tray, *f.store);
        secondsWithSignals += sent ? 1 : 0;
        if (sent && now == shown)
            ++quietSecondsWithSignals;
        shown = now;
    }
    host.sync();
    const char* who = kd7 ? "tray+kd7" : "tray";
    const int heard = host.signalCount(QStringLiteral("NewIcon")) +
                      host.signalCount(QStringLiteral("NewToolTip")) +
                      host.signalCount(QStringLiteral("XAyatanaNewLabel")) +
                      host.signalCount(QStringLiteral("NewStatus")) +
                      host.signalCount(QStringLiteral("LayoutUpdated")) +
                      host.signalCount(QStringLiteral("ItemsPropertiesUpdated"));
    std::printf("%s: heard NewIcon %d, NewToolTip %d, XAyatanaNewLabel %d, LayoutUpdated %d\n", who,
                host.signalCount(QStringLiteral("NewIcon")),
                host.signalCount(QStringLiteral("NewToolTip")),
                host.signalCount(QStringLiteral("XAyatanaNewLabel")),
                host.signalCount(QStringLiteral("LayoutUpdated")));
    std::printf("%s: one tick with the tray%s following it: %.0f ns\n", who,
                kd7 ? " and the KD-7 model" : "",
                std::chrono::duration<double, std::nano>(busy).count() / seconds);
    std::printf("%s: in an hour the store asked the tray %llu times; menu builds %llu; the "
                "menu's revision went %u -> %u\n",
                who, static_cast<unsigned long long>(trayTriggers.count),
                static_cast<unsigned long long>(tray.dbusMenu()->builds() - buildsBefore),
                revisionBefore, tray.dbusMenu()->revision());
    if (kd7)
        std::printf("%s: KD-7 grids drawn in an hour: %llu, new ones: %llu\n", who,
                    static_cast<unsigned long long>(screen->renders() - rendersBefore),
                    static_cast<unsigned long long>(grids));
    std::printf("%s: %llu D-Bus signals in an hour (a host heard %d), in %d of %d seconds; "
                "signals in a second where nothing visible changed: %d\n",
                who, static_cast<unsigned long long>(sentNow() - sentBefore), heard,
                secondsWithSignals, seconds, quietSecondsWithSignals);
}

// An hour of a running clock with only the KD-7 screen model following the store.
void kd7Hour() {
    StoreFixture f(QStringLiteral("app.tiklo.Tiklo.bench-kd7"));
    Prefs::registerDefaults(f.defaults->defaults());
    f.sim->setRunning(f.ms(-3600));
    f.boot();
    KD7ScreenModel screen;
    screen.setStore(f.store.get());
    quint64 grids = 0;
    QObject::connect(&screen, &KD7ScreenModel::pixelsChanged, [&grids] { ++grids; });
    // The store's signals the model follows.
    Triggers triggers(*f.store,
                      {&ClockStore::statusChanged, &ClockStore::stateChanged,
                       &ClockStore::hasTokenChanged, &ClockStore::errorMessageChanged,
                       &ClockStore::todayWorkedMinutesChanged, &ClockStore::timesChanged});
    constexpr int seconds = 3600;
    std::chrono::nanoseconds busy{0};
    const quint64 rendersBefore = screen.renders();
    triggers.count = 0;
    for (int i = 0; i < seconds; ++i) {
        const auto begin = threadCpu();
        f.time->advance(std::chrono::seconds(1));
        busy += threadCpu() - begin;
        if (i % 60 == 59) {
            const QDateTime fetched = f.store->fetchedAt();
            QDeadlineTimer deadline(2000);
            while (f.store->fetchedAt() == fetched && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    }
    std::printf("kd7: one tick with the KD-7 model following it: %.0f ns\n",
                std::chrono::duration<double, std::nano>(busy).count() / seconds);
    std::printf("kd7: in an hour the store asked the model %llu times; grids drawn: %llu, new "
                "ones: %llu\n",
                static_cast<unsigned long long>(triggers.count),
                static_cast<unsigned long long>(screen.renders() - rendersBefore),
                static_cast<unsigned long long>(grids));
}

// What a tick cost when the followers did everything again each second: the menu
// built and flattened, and the KD-7 grid drawn twice (for nowChanged and
// timesChanged). The same work, done here by hand beside the store's tick, for a
// comparison on the same machine at the same moment.
void redoneEachSecond() {
    StoreFixture f(QStringLiteral("app.tiklo.Tiklo.bench-redone"));
    Prefs::registerDefaults(f.defaults->defaults());
    f.sim->setRunning(f.ms(-3600));
    f.boot();
    f.store->client().setToken(std::nullopt); // no polls to the network
    PrivateBus bus;
    if (!bus.isRunning())
        return;
    StatusMenuActions actions;
    StatusItemController tray(*f.store, f.defaults->defaults(), actions, bus.connection());
    constexpr int seconds = 3600;
    std::chrono::nanoseconds menu{0}, grids{0};
    for (int i = 0; i < seconds; ++i) {
        f.time->advance(std::chrono::seconds(1));
        auto begin = threadCpu();
        tray.dbusMenu()->refresh();
        menu += threadCpu() - begin;
        begin = threadCpu();
        for (int twice = 0; twice < 2; ++twice) {
            const QBitArray bits = KD7PixelCanvas::toBits(KD7Screen::render(*f.store));
            if (bits.isEmpty())
                std::puts("empty grid");
        }
        grids += threadCpu() - begin;
    }
    std::printf("redone each second: the menu built %.0f ns, the KD-7 grid drawn twice %.0f ns "
                "per tick\n",
                std::chrono::duration<double, std::nano>(menu).count() / seconds,
                std::chrono::duration<double, std::nano>(grids).count() / seconds);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    const auto begin = threadCpu();
    for (int i = 0; i < ticks; ++i) {
        f.time->advance(std::chrono::seconds(1)); // fires the tick
        const ClockStore& s = *f.store;
        sink += s.workSeconds() + s.sessionWorkSeconds() + s.backdatedSeconds() + s.breakSeconds() +
                s.totalBreakSeconds().value_or(0) + s.overtimeSeconds().value_or(0) +
                s.startedAt()->toSecsSinceEpoch() + s.workStart()->toSecsSinceEpoch() +
                (s.canPause() ? 1 : 0) + int(s.state());
    }
    const auto elapsed = threadCpu() - begin;
    const double perTick = std::chrono::duration<double, std::nano>(elapsed).count() / ticks;
    std::printf("one tick with every derived value read: %.0f ns (%d ticks, checksum %lld)\n",
                perTick, ticks, static_cast<long long>(sink));

    trayHour(false);
    kd7Hour();
    trayHour(true);
    redoneEachSecond();
    return 0;
}
