// The tray as a panel sees it: the test plays the StatusNotifierWatcher and a
// host on a bus of its own, launches the app against the simulator, reads the
// item and its dbusmenu in every clock state, and clicks through the menu.
#include "FlowFixture.h"
#include "PrivateBus.h"
#include "TrayHost.h"
#include "TrayWatcher.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "menubar/StatusItemController.h"
#include "menubar/TrayMenu.h"
#include "platform/DBusMenuExporter.h"
#include "platform/StatusNotifierItem.h"
#include "platform/UserDefaults.h"

#include <QMenu>
#include <QScreen>
#include <QTest>

using Scripted = TimebutlerSim::Scripted;

namespace {

const QString statusPath = QStringLiteral("time-clock/status");
const QString summaryPath = QStringLiteral("time-tracking/work-summary");

// The menu as one line per item: its label, then "[-]" when disabled, "[x]" or
// "[ ]" for a check item and "(icon)" with an icon; "---" for a separator.
QStringList lines(const TrayHost::MenuNode& root) {
    // Only the root's direct children are read, so a submenu would show up as its own label and
    // nothing below it. An empty menu gives an empty list.
    QStringList out;
    for (const TrayHost::MenuNode& node : root.children) {
        const QVariantMap& p = node.properties;
        if (p.value(QStringLiteral("type")).toString() == QLatin1String("separator")) {
            out << QStringLiteral("---");
            continue;
        }
        // The marks are added in a fixed order, so a disabled item with an icon reads "Pause [-]
        // (icon)" and never "Pause (icon) [-]". The expected menus below depend on that order.
        QString line = p.value(QStringLiteral("label")).toString();
        // A host may be sent only the properties that differ from their default. A missing
        // `enabled` therefore counts as true, and only an explicit false adds the mark.
        if (!p.value(QStringLiteral("enabled"), true).toBool())
            line += QStringLiteral(" [-]");
        // Only state 1 counts as checked. A missing toggle-state reads as 0 and gives "[ ]", and
        // an item without a toggle-type gets no box at all.
        if (p.value(QStringLiteral("toggle-type")).toString() == QLatin1String("checkmark"))
            line += p.value(QStringLiteral("toggle-state")).toInt() == 1 ? QStringLiteral(" [x]")
                                                                         : QStringLiteral(" [ ]");
        if (!p.value(QStringLiteral("icon-data")).toByteArray().isEmpty())
            line += QStringLiteral(" (icon)");
        out << line;
    }
    return out;
}

// The last five lines of each expected menu below. The rows append it as a whole, so a new item at
// the end of the menu is entered here once.
const QStringList footer{"---", "Open Timebutler", "Settings…", "---", "Quit Tiklo"};
// Both boxes are expected checked. Each state except "no token" has these lines right before the
// footer.
const QStringList toggles{"---", "Floating timer [x]", "Time in menu bar [x]"};

} // namespace

// Each test, and each row of a data-driven test, gets its own bus, watcher and app through init().
// The usual course is to set the simulator's state, call launch(), open the menu as a host and
// then compare what came over the bus or which requests reached the simulator. State set before
// launch() is what the app's first refresh finds; answers scripted after it are used by later
// refreshes.
class TestTray : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<TrayWatcher> watcher;
    std::unique_ptr<FlowFixture> f;
    std::unique_ptr<TrayHost> host;
    // The layout read by the last openMenu(), or empty when none could be read. idOf() and click()
    // take their ids from it, so a test has to open the menu before it clicks.
    std::optional<TrayHost::Layout> opened;

    TimebutlerSim& sim() { return *f->sim; }
    StatusItemController& item() { return *f->controller->statusItem(); }

    // Launches with a token (or without) and connects the host to the registered item.
    void launch(bool withToken = true) {
        // The bus has to be set before the launch, because the item is then expected at the
        // watcher on this private bus.
        f->controller->setTrayBus(bus->connection());
        if (withToken) {
            f->launch();
        } else {
            await(f->controller->launch());
        }
        QVERIFY(f->controller->statusItem());
        // Registration runs over D-Bus and ends some time after launch() has returned. The host
        // can be made only once the watcher knows the item, since it takes the item's service name
        // from there.
        QTRY_VERIFY(item().statusNotifierItem()->isRegistered());
        QTRY_COMPARE(watcher->itemServices().size(), 1);
        host = std::make_unique<TrayHost>(bus->connect(QStringLiteral("host")),
                                          watcher->itemServices().first());
        host->setMenuPath(item().dbusMenu()->objectPath());
    }
    // Opens the menu as a host does and reads it.
    QStringList openMenu() {
        // Id 0 is the root of a dbusmenu. Announcing the opening also makes the app refresh its
        // status, so each call of openMenu() can cost the simulator one status answer; tests that
        // script answers count it in.
        host->aboutToShow(0);
        opened = host->layout();
        // The text stands in for an unreadable layout, so that a comparison of menus fails with a
        // message that says why instead of reading an empty optional.
        return opened ? lines(opened->root) : QStringList{QStringLiteral("no layout")};
    }
    // Opens the menu and waits until the refresh it starts has been applied: the
    // summary is asked for only after the status answer is in, and the summary
    // stays the same all along, so its own late answer changes nothing.
    void openMenuAndLetItsRefreshLand() {
        // Without clearing, the summary requests of the launch or of an earlier opening would be
        // counted too, and the wait for exactly one could not succeed.
        sim().clearRequests();
        openMenu();
        QTRY_COMPARE(sim().requestsTo(summaryPath).size(), 1);
        QTRY_VERIFY(!f->store().isBusy());
    }
    // The id of the item labelled `label` in the menu last opened; -1 when none.
    int idOf(const QString& label) {
        if (!opened)
            return -1;
        for (const auto& node : opened->root.children) {
            if (node.properties.value(QStringLiteral("label")).toString() == label)
                return node.id;
        }
        return -1;
    }
    void click(const QString& label) {
        const int id = idOf(label);
        // Rules out both -1 for a label not in the menu and 0 for the root. The label is printed,
        // since the id alone would not tell which item was missing.
        QVERIFY2(id > 0, qPrintable(label));
        host->event(id);
    }
    // Adds up the signals for icon, tooltip, label, status, title and menu. The host only counts
    // what has reached it, so tests call host->sync() before they read the sum; two equal readings
    // then mean that nothing was sent in between.
    int sent() {
        return host->signalCount(QStringLiteral("NewIcon")) +
               host->signalCount(QStringLiteral("NewToolTip")) +
               host->signalCount(QStringLiteral("XAyatanaNewLabel")) +
               host->signalCount(QStringLiteral("NewStatus")) +
               host->signalCount(QStringLiteral("NewTitle")) +
               host->signalCount(QStringLiteral("LayoutUpdated")) +
               host->signalCount(QStringLiteral("ItemsPropertiesUpdated"));
    }

private slots:
    // The order matters: the watcher needs a running bus to connect to and has to be started
    // before an app can register with it, and sim() reaches the simulator through the fixture. The
    // app's clock starts at 10:05, from which the times expected below are derived.
    void init() {
        bus = std::make_unique<PrivateBus>();
        QVERIFY(bus->isRunning());
        watcher = std::make_unique<TrayWatcher>(bus->connect(QStringLiteral("watcher")));
        QVERIFY(watcher->start());
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        // Saved today is 2:00 from launch on.
        sim().setWorkSummary(QJsonObject{{"commitmentMinutes", 480},
                                         {"workedMinutes", 120},
                                         {"remainingMinutes", 360},
                                         {"percentDone", 25},
                                         {"breakMinutes", 0}});
    }
    // Takes things down in the reverse order of their making. The bus goes last, because the host,
    // the app's tray item and the watcher all have connections on it.
    void cleanup() {
        host.reset();
        f.reset();
        watcher.reset();
        bus.reset();
    }

    // The `state` column is a keyword the test function turns into simulator answers and settings;
    // the other columns are what a host must then read. The label has a leading space, as in "
    // 1:05", and is empty when there is no time to show.
    void eachStateAsThePanelSeesIt_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tipTitle");
        QTest::addColumn<QString>("tipText");
        QTest::addColumn<QStringList>("menu");

        // Without a token there is nothing to clock or to toggle: the menu has neither the clock
        // commands nor the two check items, only the way to set up a token.
        QTest::newRow("no token")
            << "no token"
            << "exclamationmark.triangle"
            << ""
            << "Tiklo"
            << "Not connected to Timebutler"
            << (QStringList{"Not connected to Timebutler [-]", "---", "Set up token…"} + footer);
        // The 120 worked minutes set in init() give "Saved today 2:00". Pause and Stop stay in
        // place but disabled, so the commands do not jump about between states.
        QTest::newRow("idle") << "idle"
                              << "stopwatch"
                              << ""
                              << "Tiklo"
                              << "Clocked out"
                              << (QStringList{"Clocked out [-]", "Saved today 2:00 [-]", "---",
                                              "Start (icon)", "Pause [-] (icon)",
                                              "Stop and save… [-] (icon)", "Forgot to clock in…"} +
                                  toggles + footer);
        // From 09:00 to 10:05 are 65 minutes, shown as 1:05 in the label, the tooltip and the
        // menu's first line.
        QTest::newRow("running") << "running"
                                 << "stopwatch.fill"
                                 << " 1:05"
                                 << "Tiklo"
                                 << "Working · 1:05 h"
                                 << (QStringList{"Working · 1:05 h  since 09:00 [-]",
                                                 "Breaks 0:00 · Saved today 2:00 [-]", "---",
                                                 "Start [-] (icon)", "Pause (icon)",
                                                 "Stop and save… (icon)", "Forgot to clock in…",
                                                 "Discard session…"} +
                                     toggles + footer);
        // The limit is set to 1.0 hour, so 65 minutes worked are 5 over it: "+0:05". The symbol
        // changes too, while label and tooltip stay those of a plain running clock.
        QTest::newRow("running with overtime")
            << "overtime"
            << "clock.badge.exclamationmark.fill"
            << " 1:05"
            << "Tiklo"
            << "Working · 1:05 h"
            << (QStringList{"Working · 1:05 h  since 09:00 [-]",
                            "Overtime +0:05 · Breaks 0:00 · Saved today 2:00 [-]", "---",
                            "Start [-] (icon)", "Pause (icon)", "Stop and save… (icon)",
                            "Forgot to clock in…", "Discard session…"} +
                toggles + footer);
        // The break began at 10:00, so the work time stands still at 1:00 and the five minutes up
        // to 10:05 count as break. Resume takes the place of Start, and Pause is disabled.
        QTest::newRow("paused") << "paused"
                                << "cup.and.saucer.fill"
                                << " 1:00"
                                << "Tiklo"
                                << "On break · 1:00 h"
                                << (QStringList{"On break · 1:00 h  since 09:00 [-]",
                                                "Breaks 0:05 · Saved today 2:00 [-]", "---",
                                                "Resume (icon)", "Pause [-] (icon)",
                                                "Stop and save… (icon)", "Forgot to clock in…",
                                                "Discard session…"} +
                                    toggles + footer);
        // A start that is still pending has no time to show. It can be stopped or discarded, but
        // the item reads plain "Stop", and there is no "Forgot to clock in…".
        QTest::newRow("waiting") << "waiting"
                                 << "hourglass"
                                 << ""
                                 << "Tiklo"
                                 << "Starting…"
                                 << (QStringList{"Starting… [-]", "Saved today 2:00 [-]", "---",
                                                 "Start [-] (icon)", "Pause [-] (icon)",
                                                 "Stop (icon)", "Discard session…"} +
                                     toggles + footer);
        // A status text the app does not know leaves no command to offer, only a retry. The
        // summary is still fetched and shown.
        QTest::newRow("unknown") << "unknown"
                                 << "stopwatch"
                                 << ""
                                 << "Tiklo"
                                 << "Status unknown"
                                 << (QStringList{"Status unknown [-]", "Saved today 2:00 [-]",
                                                 "---", "Retry"} +
                                     toggles + footer);
        // The failed refresh keeps the last good status, so time and commands stay as for
        // "running". The message shows in three places: the symbol changes, the tooltip's title
        // gets it appended, and the menu has it as a disabled line.
        QTest::newRow("error") << "error"
                               << "exclamationmark.triangle"
                               << " 1:05"
                               << "Tiklo – down"
                               << "Working · 1:05 h"
                               << (QStringList{"Working · 1:05 h  since 09:00 [-]",
                                               "Breaks 0:00 · Saved today 2:00 [-]", "down [-]",
                                               "---", "Start [-] (icon)", "Pause (icon)",
                                               "Stop and save… (icon)", "Forgot to clock in…",
                                               "Discard session…"} +
                                   toggles + footer);
        // While a command is under way the three clock commands are all disabled, and the entries
        // for a forgotten start and for discarding are gone. What is displayed stays that of the
        // running clock, since no answer has come yet.
        QTest::newRow("busy") << "busy"
                              << "stopwatch.fill"
                              << " 1:05"
                              << "Tiklo"
                              << "Working · 1:05 h"
                              << (QStringList{"Working · 1:05 h  since 09:00 [-]",
                                              "Breaks 0:00 · Saved today 2:00 [-]", "---",
                                              "Start [-] (icon)", "Pause [-] (icon)",
                                              "Stop and save… [-] (icon)"} +
                                  toggles + footer);
    }
    void eachStateAsThePanelSeesIt() {
        QFETCH(QString, state);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        QFETCH(QString, tipTitle);
        QFETCH(QString, tipText);
        QFETCH(QStringList, menu);

        auto& defaults = f->defaults->defaults();
        // The label depends on this setting, so it is fixed here before the launch instead of
        // relying on its default.
        defaults.setValue(Prefs::showMenuBarTime, true);
        if (state == QLatin1String("running") || state == QLatin1String("error") ||
            state == QLatin1String("busy"))
            sim().setRunning(f->ms(berlin(9, 0)));
        if (state == QLatin1String("overtime")) {
            sim().setRunning(f->ms(berlin(9, 0)));
            defaults.setValue(Prefs::overtimeReminder, true);
            defaults.setValue(Prefs::overtimeHours, 1.0);
        }
        if (state == QLatin1String("paused"))
            sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(10, 0)));
        if (state == QLatin1String("waiting"))
            sim().setWaiting(60);
        // Unknown at launch and again at the refresh that opening the menu starts.
        if (state == QLatin1String("unknown"))
            sim().scriptNext(statusPath, Scripted::json(200, {{"status", "somethingNew"}}), 2);
        // All of the above has to be in place by now, because the launch fetches the status the
        // checks start from.
        launch(state != QLatin1String("no token"));
        // Down at this refresh and again at the one opening the menu starts, so
        // the error still stands whichever answer the menu is read after.
        if (state == QLatin1String("error")) {
            // Scripted only after the launch, whose own refresh must succeed: it brings the
            // running session that the error then leaves standing.
            sim().scriptNext(statusPath, Scripted::message(503, QStringLiteral("down")), 2);
            f->refresh();
        }
        if (state == QLatin1String("busy")) {
            // The answer never comes, so the store stays busy through all the checks below and not
            // just for a moment.
            sim().scriptNext(QStringLiteral("time-clock/pause"), Scripted::hang());
            f->controller->pause();
            QTRY_VERIFY(f->store().isBusy());
        }

        // The symbol's name is read from the item itself, as the host is handed only pixels. For
        // those it is enough that there are some.
        QCOMPARE(item().symbol(), symbol);
        QVERIFY(!host->iconPixmap().isEmpty());
        QCOMPARE(host->itemProperty(QStringLiteral("XAyatanaLabel"))->toString(), label);
        const auto tip = host->toolTip();
        QVERIFY(tip);
        QCOMPARE(tip->title, tipTitle);
        QCOMPARE(tip->description, tipText);
        QCOMPARE(host->itemProperty(QStringLiteral("Id"))->toString(), QStringLiteral("tiklo"));
        // False tells a host that the item is more than a menu and that it should send Activate on
        // a click, the case activateOpensTheDrawnMenuOnTheScreen() covers.
        QCOMPARE(host->itemProperty(QStringLiteral("ItemIsMenu"))->toBool(), false);
        // The menu is read last, because opening it starts a refresh that could change what the
        // checks above look at.
        QCOMPARE(openMenu(), menu);
    }

    // Each row names the state in which the item is enabled, the item's label and the one path a
    // click on it has to reach. Retry has no command of its own and asks for the status again.
    void clickingAnItemReachesTheService_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path");
        QTest::newRow("start") << "idle"
                               << "Start"
                               << "time-clock/start";
        QTest::newRow("pause") << "running"
                               << "Pause"
                               << "time-clock/pause";
        QTest::newRow("resume") << "paused"
                                << "Resume"
                                << "time-clock/resume";
        QTest::newRow("retry") << "unknown"
                               << "Retry" << statusPath;
    }
    void clickingAnItemReachesTheService() {
        QFETCH(QString, state);
        QFETCH(QString, label);
        QFETCH(QString, path);
        if (state == QLatin1String("running"))
            sim().setRunning(f->ms(berlin(9, 0)));
        if (state == QLatin1String("paused"))
            sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(10, 0)));
        // Unknown at launch and again when the menu opens.
        if (state == QLatin1String("unknown"))
            sim().scriptNext(statusPath, Scripted::json(200, {{"status", "somethingNew"}}), 2);
        launch();
        openMenu();
        // In the "unknown" state the second scripted answer belongs to the opening. Until it is
        // used up, a click on Retry could not be told from that refresh. In the other states
        // nothing is scripted and this holds at once.
        QTRY_COMPARE(sim().pendingScripts(statusPath), 0);
        QTRY_VERIFY(!f->store().isBusy());
        // Drops the status requests of launch and opening, so that the single request expected for
        // Retry can only come from the click.
        sim().clearRequests();
        click(label);
        QTRY_COMPARE(sim().requestsTo(path).size(), 1);
        QTRY_VERIFY(!f->store().isBusy());
    }

    void stopAndTogglesRunTheirCommands() {
        sim().setRunning(f->ms(berlin(9, 0)));
        launch();
        auto& defaults = f->defaults->defaults();
        openMenu();
        click(QStringLiteral("Time in menu bar"));
        QTRY_VERIFY(!defaults.boolValue(Prefs::showMenuBarTime));
        // Uses the id from the same opening as the click before it: switching one setting must not
        // make the ids of the open menu invalid.
        click(QStringLiteral("Floating timer"));
        QTRY_VERIFY(!defaults.boolValue(Prefs::showFloating));
        // The next opening shows both unchecked.
        QVERIFY(openMenu().contains(QStringLiteral("Time in menu bar [ ]")));

        // Stopping asks for project, category and note first.
        click(QStringLiteral("Stop and save…"));
        // Stopping does not reach the service directly but starts a dialog flow. Escape has to end
        // that flow again without a stop being confirmed.
        QTRY_VERIFY(f->controller->inClockFlow());
        QVERIFY(f->dialog->waitForPanel());
        f->dialog->key(Qt::Key_Escape);
        QVERIFY(f->flowEnds());
    }

    void staleOrDisabledItemsRunNothing() {
        sim().setRunning(f->ms(berlin(9, 0)));
        launch();
        openMenu();
        // Both ids are kept from the menu of the running session. The next openMenu() replaces
        // `opened`, after which idOf() could no longer find the discard item.
        const int discard = idOf(QStringLiteral("Discard session…"));
        const int start = idOf(QStringLiteral("Start"));
        QVERIFY(discard > 0 && start > 0);
        sim().clearRequests();

        // Start is disabled while running: a click on it does nothing.
        host->event(start);
        // The session ends elsewhere; the next opening has no discard item.
        sim().setIdle();
        // The store learns of the end of the session only through a refresh. Without it the menu
        // opened next could still be built from the running state.
        f->refresh();
        QVERIFY(!openMenu().contains(QStringLiteral("Discard session…")));
        host->event(discard);
        // Three more events that must come to nothing: a known id with an unknown event name, an
        // id this test never read from a layout, and before them the click on the item that has
        // gone.
        host->event(discard, QStringLiteral("no-such-event"));
        host->event(4711);
        host->sync();
        // That no request comes cannot be waited for, so the app gets a moment in which a wrongly
        // started command would reach the simulator or open a flow.
        QTest::qWait(100);
        QCOMPARE(sim().requestsTo(QStringLiteral("time-clock/start")).size(), 0);
        QCOMPARE(sim().requestsTo(QStringLiteral("time-clock/cancel")).size(), 0);
        QVERIFY(!f->controller->inClockFlow());
    }

    void aFailedCommandLeavesTheMenuUsable() {
        launch();
        openMenu();
        // One answer is scripted, so only the first click fails; the second one below meets the
        // simulator's normal behaviour.
        sim().scriptNext(QStringLiteral("time-clock/start"),
                         Scripted::message(500, QStringLiteral("boom")));
        click(QStringLiteral("Start"));
        QTRY_VERIFY(!f->store().noticeText().isEmpty());
        QTRY_VERIFY(!f->store().isBusy());
        // Still idle, still startable.
        QVERIFY(openMenu().contains(QStringLiteral("Start (icon)")));
        sim().clearRequests();
        click(QStringLiteral("Start"));
        QTRY_COMPARE(sim().requestsTo(QStringLiteral("time-clock/start")).size(), 1);
    }

    void aRunningClockSignalsOnceAMinute() {
        f->defaults->defaults().setValue(Prefs::showMenuBarTime, true);
        sim().setRunning(f->ms(berlin(9, 0)));
        launch();
        // The refresh of the opening has to be over before counting starts, or its signals could
        // fall into the minute that must stay silent.
        openMenuAndLetItsRefreshLand();
        host->sync();
        const int before = sent();
        const int layouts = host->signalCount(QStringLiteral("LayoutUpdated"));
        // 10:05:00 → 10:05:59: the time shown stays 1:05.
        for (int i = 0; i < 59; ++i)
            f->time->advance(std::chrono::seconds(1));
        host->sync();
        QCOMPARE(sent(), before);
        // The minute turns: one new label, one new tooltip, one new menu; no new icon.
        const int icons = host->signalCount(QStringLiteral("NewIcon"));
        // The sixtieth second makes it 10:06:00, 66 minutes after 09:00. Label and tooltip signals
        // are compared with 1 outright, which also shows that none came since the host connected;
        // layouts and icons are compared with their earlier counts.
        f->time->advance(std::chrono::seconds(1));
        host->sync();
        QCOMPARE(host->itemProperty(QStringLiteral("XAyatanaLabel"))->toString(),
                 QStringLiteral(" 1:06"));
        QCOMPARE(host->signalCount(QStringLiteral("XAyatanaNewLabel")), 1);
        QCOMPARE(host->signalCount(QStringLiteral("NewToolTip")), 1);
        QCOMPARE(host->signalCount(QStringLiteral("LayoutUpdated")), layouts + 1);
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), icons);
    }

    void openingTheMenuSignalsOnlyRealChanges() {
        sim().setRunning(f->ms(berlin(9, 0)));
        launch();
        openMenuAndLetItsRefreshLand();
        host->sync();
        const int before = sent();
        // Opening refreshes the store; the same answer changes nothing shown.
        openMenuAndLetItsRefreshLand();
        host->sync();
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), 0);
        QCOMPARE(sent(), before);
        // Running → paused: a new icon, once.
        sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(10, 0)));
        f->refresh();
        host->sync();
        // The count was 0 just before the pause, so this one signal belongs to the change of
        // state.
        QCOMPARE(host->signalCount(QStringLiteral("NewIcon")), 1);
        QCOMPARE(item().symbol(), QStringLiteral("cup.and.saucer.fill"));
    }

    void aRestartedWatcherGetsTheItemAgain() {
        launch();
        const QString name = watcher->itemServices().first();
        watcher->stop();
        QTRY_VERIFY(!item().statusNotifierItem()->isRegistered());
        QVERIFY(watcher->start());
        // Comparing the whole list checks two things: the item comes back under the same service
        // name, and it is listed once, not twice.
        QTRY_COMPARE(watcher->itemServices(), QStringList{name});
        QTRY_VERIFY(item().statusNotifierItem()->isRegistered());
        QCOMPARE(item().tray(), QStringLiteral("status-notifier"));
    }

    void twoHostsAtOnce() {
        launch();
        // The second host has a connection of its own, so the app sees two separate callers of one
        // menu.
        TrayHost second(bus->connect(QStringLiteral("second-host")),
                        watcher->itemServices().first(), item().dbusMenu()->objectPath());
        QVERIFY(second.aboutToShow(0).has_value());
        const auto theirs = second.layout();
        QVERIFY(theirs);
        // The menus are compared as text, not by id. Opening it for the first host comes after the
        // second host's reading, whose ids must still work for the click below.
        QCOMPARE(lines(theirs->root), openMenu());
        sim().clearRequests();
        // idOf() searches only the layout of the first host, so the id is looked up here by hand.
        int start = -1;
        for (const auto& node : theirs->root.children) {
            if (node.properties.value(QStringLiteral("label")).toString() == QLatin1String("Start"))
                start = node.id;
        }
        second.event(start);
        QTRY_COMPARE(sim().requestsTo(QStringLiteral("time-clock/start")).size(), 1);
    }

    void aLongErrorStaysWholeInTheTooltip() {
        launch();
        const QString message = QStringLiteral("x").repeated(600);
        sim().scriptNext(statusPath, Scripted::message(400, message));
        f->refresh();
        QVERIFY(f->store().errorMessage());
        const auto tip = host->toolTip();
        QVERIFY(tip);
        // The 600 characters are compared by way of the store's message: whatever the store holds,
        // the tooltip must show it uncut after the title's prefix.
        QCOMPARE(tip->title, QStringLiteral("Tiklo – ") + *f->store().errorMessage());
    }

    // The points are the coordinates a host passes along with Activate. Two of the rows lie far
    // outside the screen, where a menu opened at the point as given could not be seen.
    void activateOpensTheDrawnMenuOnTheScreen_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("at the pointer") << QPoint(0, 0);
        QTest::newRow("the host's point") << QPoint(300, 200);
        QTest::newRow("off every screen") << QPoint(-50000, 90000);
        QTest::newRow("bottom right corner") << QPoint(10000, 10000);
    }
    void activateOpensTheDrawnMenuOnTheScreen() {
        QFETCH(QPoint, at);
        launch();
        // This is the menu the app draws itself, not the one hosts read through the dbusmenu.
        TrayMenu& menu = *item().trayMenu();
        sim().clearRequests();
        host->activate(at.x(), at.y());
        QTRY_VERIFY(menu.isOpen());
        // Opening asks the service for the state.
        QTRY_VERIFY(!sim().requestsTo(statusPath).isEmpty());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The whole menu has to fit, not only its corner. On a screen 1920 wide, a menu 200 wide
        // may start at 1720 at the latest, even when the point given is 10000.
        QVERIFY2(screen.contains(menu.menu()->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(menu.menu()->x())
                                .arg(menu.menu()->y())
                                .arg(menu.menu()->width())
                                .arg(menu.menu()->height())));
        menu.menu()->close();
        QTRY_VERIFY(!menu.isOpen());
    }
};

// A QMenu needs a QApplication, which this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(TestTray)
#include "tst_tray.moc"
