// Cost of one store tick with every derived value read once, as each display
// does every second, then the same tick with the tray item following it: its cost,
// and the D-Bus signals it sends over an hour of a running clock, checked against
// what a panel would show (a second in which nothing visible changed must send
// nothing). Run by hand inside scripts/test-session.sh, never by the tests:
//   scripts/test-session.sh build/default/bench/bench_tick
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "StoreFixture.h"
#include "TrayHost.h"
#include "TrayWatcher.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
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

namespace {

// Everything a panel shows of the item and its menu.
QString visible(StatusItemController& tray, ClockStore& store) {
    QString all = tray.symbol() + u'|' + tray.title() + u'|' + tray.toolTip() + u'|' +
                  StatusMenu::toolTipDetail(store);
    for (const DBusMenuItem& item : tray.dbusMenu()->items())
        all += u'|' + item.label + (item.enabled ? u'+' : u'-') + (item.checked ? u'x' : u' ');
    return all;
}

// An hour of a running clock with the time shown beside the symbol.
void trayHour() {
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

    const auto sentNow = [&] {
        return tray.statusNotifierItem()->signalsSent() + tray.dbusMenu()->signalsSent();
    };
    constexpr int seconds = 3600;
    int secondsWithSignals = 0;
    int quietSecondsWithSignals = 0;
    const quint64 sentBefore = sentNow();
    QString shown = visible(tray, *f.store);
    std::chrono::nanoseconds busy{0};

    for (int i = 0; i < seconds; ++i) {
        const quint64 before = sentNow();
        const auto begin = std::chrono::steady_clock::now();
        f.time->advance(std::chrono::seconds(1)); // the store's tick, and the tray's
        busy += std::chrono::steady_clock::now() - begin;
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
    const int heard = host.signalCount(QStringLiteral("NewIcon")) +
                      host.signalCount(QStringLiteral("NewToolTip")) +
                      host.signalCount(QStringLiteral("XAyatanaNewLabel")) +
                      host.signalCount(QStringLiteral("NewStatus")) +
                      host.signalCount(QStringLiteral("LayoutUpdated")) +
                      host.signalCount(QStringLiteral("ItemsPropertiesUpdated"));
    std::printf("tray: heard NewIcon %d, NewToolTip %d, XAyatanaNewLabel %d, LayoutUpdated %d\n",
                host.signalCount(QStringLiteral("NewIcon")),
                host.signalCount(QStringLiteral("NewToolTip")),
                host.signalCount(QStringLiteral("XAyatanaNewLabel")),
                host.signalCount(QStringLiteral("LayoutUpdated")));
    std::printf("tray: one tick with the tray following it: %.0f ns\n",
                std::chrono::duration<double, std::nano>(busy).count() / seconds);
    std::printf("tray: %llu D-Bus signals in an hour (a host heard %d), in %d of %d seconds; "
                "signals in a second where nothing visible changed: %d\n",
                static_cast<unsigned long long>(sentNow() - sentBefore), heard, secondsWithSignals,
                seconds, quietSecondsWithSignals);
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

    trayHour();
    return 0;
}
