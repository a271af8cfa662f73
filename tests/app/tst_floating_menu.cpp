/*
 * Launches the app controller in a fixture with a simulated Timebutler service and checks the
 * floating timer's context menu, both as data and as a drawn menu. A test first sets the
 * simulator's clock, through `prepare()` where the state varies, and then launches, so that the
 * launch meets that state. `floatingContextMenu()` then builds a `MenuContent`, which `lines()`
 * flattens for comparison and `find()` searches for an item whose handler is run. The effects are
 * read back from the stored options, the panel, the dialog and the requests the simulator
 * recorded.
 */
#include "FlowFixture.h"
#include "clock/Prefs.h"
#include "floating/FloatingPanelController.h"
#include "menubar/TrayMenu.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QMenu>
#include <QQuickWindow>
#include <QTest>

using Scripted = TimebutlerSim::Scripted;
using namespace std::chrono_literals;

namespace {

// The short form the simulator's scripting calls take, without the "/api/v2/" that recorded
// request paths carry.
const QString statusPath = QStringLiteral("time-clock/status");

// The menu as a user reads it: one line an item, "(off)" after a disabled one,
// "---" for a separator.
QStringList lines(const MenuContent& menu) {
    QStringList out;
    for (const MenuEntry& entry : menu) {
        if (std::holds_alternative<MenuSeparator>(entry)) {
            out << QStringLiteral("---");
        } else if (const auto* item = std::get_if<MenuAction>(&entry)) {
            // A disabled "Pause" comes out as "Pause (off)", so one string comparison covers title
            // and enabled state.
            out << item->title + (item->enabled ? QString() : QStringLiteral(" (off)"));
        } else {
            // An entry that is neither separator nor action still leaves a mark, so an unexpected
            // one makes the comparison fail instead of going unnoticed.
            out << QStringLiteral("(row)");
        }
    }
    return out;
}

// Matches the whole title and returns the first hit, enabled or not, or null when there is none.
// The pointer leads into `menu`, so it is good only while that menu lives: callers keep the menu
// in a local, or run the handler in the same statement, before a temporary is destroyed.
const MenuAction* find(const MenuContent& menu, const QString& title) {
    for (const MenuEntry& entry : menu) {
        if (const auto* item = std::get_if<MenuAction>(&entry); item && item->title == title)
            return item;
    }
    return nullptr;
}

// The panel's own options at the end of every menu (no settings window yet).
const QStringList footer{"Switch to KD-7 display style", "Hide floating timer", "Open Timebutler",
                         "Settings…"};

} // namespace

// The floating timer's context menu in each state and what its items do, and the
// panel following the options, in a launched app against the simulator.
class TestFloatingMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<FlowFixture> f;

    // These shortcuts dereference the fixture, so they work only between `init()` and `cleanup()`.
    TimebutlerSim& sim() { return *f->sim; }
    UserDefaults& defaults() { return f->defaults->defaults(); }
    FloatingPanelController& floating() { return *f->controller->floating(); }

    // The simulator's clock as `state` names it, before launch; "unknown" for the
    // first `unknownAnswers` status requests.
    void prepare(const QString& state, int unknownAnswers = 2) {
        // "busy" starts as an ordinary running session; the test makes it busy after the launch.
        // "idle" and "no token" match no branch and leave the simulator as it was created.
        if (state == u"running" || state == u"busy")
            sim().setRunning(f->ms(berlin(9, 0)));
        if (state == u"paused")
            sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(10, 0)));
        if (state == u"waiting")
            sim().setWaiting(60);
        if (state == u"unknown")
            sim().scriptNext(statusPath, Scripted::json(200, {{"status", "somethingNew"}}),
                             unknownAnswers);
    }

private slots:
    // Qt Test calls this before each data row too, so every row starts at 10:05 with its own
    // simulator and options.
    void init() { f = std::make_unique<FlowFixture>(berlin(10, 5)); }
    void cleanup() { f.reset(); }

    void eachStateHasItsItems_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("menu");
        // `+` binds tighter than `<<`, so the footer joins the list first and the row receives a
        // single `QStringList`.
        QTest::newRow("no token") << "no token"
                                  << QStringList{"Set up Timebutler…", "---"} + footer;
        QTest::newRow("idle") << "idle"
                              << QStringList{"Start", "---", "Forgot to clock in…", "---"} + footer;
        // The session started 9:00, so an earlier start can be added.
        QTest::newRow("running") << "running"
                                 << QStringList{"Pause",
                                                "Stop and save…",
                                                "---",
                                                "Forgot to clock in…",
                                                "Discard session…",
                                                "---"} +
                                        footer;
        // While a request is under way the clock items stay but are disabled, and the "Forgot to
        // clock in…" and "Discard session…" group is gone.
        QTest::newRow("running, busy")
            << "busy" << QStringList{"Pause (off)", "Stop and save… (off)", "---"} + footer;
        QTest::newRow("paused") << "paused"
                                << QStringList{"Resume",
                                               "Stop and save…",
                                               "---",
                                               "Forgot to clock in…",
                                               "Discard session…",
                                               "---"} +
                                       footer;
        // A waiting session can be thrown away, but has no start to move.
        QTest::newRow("waiting") << "waiting"
                                 << QStringList{"Stop", "---", "Discard session…", "---"} + footer;
        QTest::newRow("unknown") << "unknown" << QStringList{"Refresh", "---"} + footer;
    }
    void eachStateHasItsItems() {
        QFETCH(QString, state);
        QFETCH(QStringList, menu);
        prepare(state);
        // No token is stored on this path and the controller is launched directly, so the app
        // comes up with only the setup item above the footer.
        if (state == u"no token")
            await(f->controller->launch());
        else
            f->launch();
        if (state == u"busy") {
            // The pause never gets its answer, which holds the store in the busy state for as long
            // as the menu is being read.
            sim().scriptNext(QStringLiteral("time-clock/pause"), Scripted::hang());
            f->controller->pause();
            // Waits for the request to be under way; a menu built earlier could still show the
            // enabled items.
            QTRY_VERIFY(f->store().isBusy());
        }
        QCOMPARE(lines(f->controller->floatingContextMenu()), menu);
    }

    void theStyleItemNamesTheOtherStyle() {
        f->launch();
        // Sets the option directly, without the menu's handler, to show that the title comes from
        // the stored style each time a menu is built.
        defaults().setValue(Prefs::floatingStyle, QStringLiteral("kd7"));
        const MenuContent menu = f->controller->floatingContextMenu();
        QVERIFY(find(menu, QStringLiteral("Switch to standard style")));
        // The item is replaced, not added: only the way back to the other style is offered.
        QVERIFY(!find(menu, QStringLiteral("Switch to KD-7 display style")));
    }

    // The panel shows at launch with the default options and follows them after.
    void thePanelFollowsTheOptions() {
        f->launch();
        QVERIFY(floating().isVisible());
        QCOMPARE(floating().style(), std::optional<FloatingStyle>(FloatingStyle::standard));

        const MenuContent menu = f->controller->floatingContextMenu();
        find(menu, QStringLiteral("Switch to KD-7 display style"))->handler();
        // The handler's effect is compared at once, without `QTRY_`, so option, style and size
        // must all have changed by the time it returns.
        QCOMPARE(defaults().stringValue(Prefs::floatingStyle), QStringLiteral("kd7"));
        QCOMPARE(floating().style(), std::optional<FloatingStyle>(FloatingStyle::kd7));
        QCOMPARE(floating().panel()->size(), FloatingPanelController::kd7Size);

        defaults().setValue(Prefs::kd7Colour, QStringLiteral("white"));
        QCOMPARE(floating().colour(), std::optional<KD7Colour>(KD7Colour::white));

        // Built anew, because `menu` dates from before the style was switched.
        find(f->controller->floatingContextMenu(), QStringLiteral("Hide floating timer"))
            ->handler();
        QCOMPARE(defaults().boolValue(Prefs::showFloating), false);
        QVERIFY(!floating().isVisible());

        // F19, the desktop's action and the option all reach the same switch.
        QVERIFY(f->controller->activateAction(QStringLiteral("toggle-floating")));
        // Each call flips the last state: hidden by the menu item, shown by the action, hidden
        // again by the key.
        QVERIFY(floating().isVisible());
        f->time->advance(1s);
        f->controller->padKey(3);
        QVERIFY(!floating().isVisible());
    }

    // Each row pairs an item with a state whose menu offers it, and with the path its press must
    // reach.
    void theClockItemsReachTheService_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("item");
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
        QTest::newRow("refresh") << "unknown"
                                 << "Refresh"
                                 << "time-clock/status";
    }
    void theClockItemsReachTheService() {
        QFETCH(QString, state);
        QFETCH(QString, item);
        QFETCH(QString, path);
        // Only one status answer is the unknown one here; after it the simulator answers status
        // requests from its own clock.
        prepare(state, 1);
        f->launch();
        // The menu holds the item it is asked for.
        const MenuContent menu = f->controller->floatingContextMenu();
        const MenuAction* action = find(menu, item);
        QVERIFY(action);
        action->handler();
        // The request goes out after the handler has returned, so the count is polled until it
        // arrives.
        QTRY_COMPARE(sim().requestsTo(path).size(), 1);
    }

    // Discarding asks first, through the same dialog as the tray's item.
    void discardAsksFirst() {
        sim().setRunning(f->ms(berlin(9, 0)));
        f->launch();
        find(f->controller->floatingContextMenu(), QStringLiteral("Discard session…"))->handler();
        QVERIFY(f->dialog->waitForPanel());
        QCOMPARE(f->dialog->buttonTexts(), (QStringList{"Keep", "Discard"}));
        QVERIFY(f->dialog->press(QStringLiteral("Keep")));
        // The flow has to be over before the check for no cancel request means anything; earlier,
        // one might still be on its way.
        QVERIFY(f->flowEnds());
        QVERIFY(sim().requestsTo(QStringLiteral("time-clock/cancel")).isEmpty());
    }

    // A right click opens the drawn menu, built for the state of that moment.
    void theDrawnMenuOpensAtThePoint() {
        f->launch();
        f->controller->showFloatingContextMenu(QPoint(200, 150));
        TrayMenu* menu = f->controller->floatingMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isOpen());
        // Separators are written as in `lines()`, but this reads the real `QMenu` actions, so it
        // covers the step from menu data to drawn menu.
        QStringList titles;
        for (QAction* action : menu->menu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
        // Nothing was prepared, so the simulator's clock is idle and "Start" leads the menu.
        QCOMPARE(titles.first(), QStringLiteral("Start"));
        QVERIFY(titles.contains(QStringLiteral("Hide floating timer")));
        menu->menu()->close();
    }
};

// The class is declared in a .cpp file with `Q_OBJECT`, so moc's output has to be included after
// it; the slots Qt Test runs are found through that meta-object.
QTEST_MAIN(TestFloatingMenu)
#include "tst_floating_menu.moc"
