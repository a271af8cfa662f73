// The controller's clock commands: toggling by state, discarding after asking,
// when a backdate may be offered, and one clock dialog at a time.
#include "FlowFixture.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using Scripted = TimebutlerSim::Scripted;

namespace {

// Discarding goes to the service as a cancel, so the tests count requests to this path.
const QString cancelPath = QStringLiteral("time-clock/cancel");
// Pad key presses as (key, ms since the first).
using Presses = QList<QPair<int, int>>;

} // namespace

// init() builds a fresh fixture for each test, with its time at 10:05. A test puts the simulator
// in a state first and then calls launch(), which is when the controller learns it. The request
// log is expected to be empty after launch(), so a total of 1 later means one command and nothing
// else.
class TestClockCommands : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FlowFixture> f;
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    ClockStore& store() { return f->store(); }
    // Must set the session before launch(): a state set afterwards is not seen until the next
    // refresh().
    void runningAt9() {
        sim().setRunning(f->ms(berlin(9, 0)));
        f->launch();
    }

private slots:
    void init() { f = std::make_unique<FlowFixture>(berlin(10, 5)); }
    void cleanup() { f.reset(); }

    void toggleFollowsTheState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("sent"); // empty: nothing at all
        QTest::newRow("idle") << "idle"
                              << "time-clock/start";
        QTest::newRow("running") << "running"
                                 << "time-clock/pause";
        QTest::newRow("paused") << "paused"
                                << "time-clock/resume";
        QTest::newRow("waiting") << "waiting"
                                 << "";
        QTest::newRow("unknown") << "unknown"
                                 << "";
    }
    void toggleFollowsTheState() {
        QFETCH(QString, state);
        QFETCH(QString, sent);
        // "idle" has no branch, being what the simulator reports when nothing is set. The
        // comparison after launch() confirms that the store really reached the row's state before
        // anything is toggled.
        if (state == QLatin1String("running"))
            sim().setRunning(f->ms(berlin(9, 0)));
        else if (state == QLatin1String("paused"))
            sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(10, 0)));
        else if (state == QLatin1String("waiting"))
            sim().setWaiting(60);
        else if (state == QLatin1String("unknown"))
            sim().scriptNext(QStringLiteral("time-clock/status"),
                             Scripted::json(200, {{"status", "somethingNew"}}));
        f->launch();
        QCOMPARE(store().stateName(), state);
        app().toggleClock();
        // There is no event to wait for when nothing should be sent, so a wrong request gets 100
        // ms to turn up. The empty notice shows that the toggle is dropped silently.
        if (sent.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(sim().requests().isEmpty());
            QVERIFY(store().noticeText().isEmpty());
            return;
        }
        // The order matters: the request must be seen first, because the store may not be busy yet
        // right after toggleClock(). The total is read only when the command is over, so a second
        // request would be counted too.
        QTRY_COMPARE(sim().requestsTo(sent).size(), 1);
        QTRY_VERIFY(!store().isBusy());
        QCOMPARE(sim().requests().size(), 1);
    }

    // Presses as (key, ms since the first); the requests they send.
    // Key 1 toggles (idle → start, running → pause), key 2 stops.
    void padKeysWithTheRepeatFilter_data() {
        QTest::addColumn<Presses>("presses");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("one press") << Presses{{1, 0}} << QStringList{"start"};
        QTest::newRow("twice within 0.3 s is once")
            << Presses{{1, 0}, {1, 200}} << QStringList{"start"};
        // The press at 200 ms is dropped. The one at 350 ms is measured from the accepted press at
        // 0, so it passes; measured from the dropped one it would be only 150 ms old and be lost.
        // It pauses because the first press started the clock.
        QTest::newRow("an ignored press does not extend the window")
            << Presses{{1, 0}, {1, 200}, {1, 350}} << QStringList{"start", "pause"};
        // The filter compares keys: 100 ms is within the window, but key 2 is not a repeat of key
        // 1.
        QTest::newRow("another key passes at once")
            << Presses{{1, 0}, {2, 100}} << QStringList{"start", "stop"};
        QTest::newRow("an unknown key counts for the filter only")
            << Presses{{9, 0}, {9, 100}} << QStringList{};
    }
    void padKeysWithTheRepeatFilter() {
        QFETCH(Presses, presses);
        QFETCH(QStringList, sent);
        // F18 stops without asking.
        f->defaults->defaults().setValue(Prefs::confirmStop, false);
        f->launch();
        // The rows hold offsets from the first press while advance() takes a step, so 0, 200, 350
        // becomes steps of 0, 200 and 150 ms.
        int at = 0;
        for (const auto& [key, ms] : presses) {
            f->time->advance(std::chrono::milliseconds(ms - at));
            at = ms;
            app().padKey(key);
            // Each command must finish before the next press. A command given while busy is
            // dropped as well, and the row would then no longer show what the repeat filter does.
            QTRY_VERIFY(!store().isBusy());
            QVERIFY(f->flowEnds());
        }
        QStringList commands;
        for (const auto& request : sim().requests()) {
            // Only the POSTs count as commands, each cut to its last path segment:
            // "time-clock/start" becomes "start".
            if (request.method == "POST")
                commands << request.path.section(u'/', -1);
        }
        QCOMPARE(commands, sent);
    }

    void padKeyThreeShowsAndHidesTheFloatingTimer() {
        f->launch();
        auto& defaults = f->defaults->defaults();
        // The starting value is read, not assumed, so the test holds whichever way the option
        // defaults.
        const bool shown = defaults.boolValue(Prefs::showFloating);
        app().padKey(3);
        QCOMPARE(defaults.boolValue(Prefs::showFloating), !shown);
        app().padKey(3); // too soon: the same press
        QCOMPARE(defaults.boolValue(Prefs::showFloating), !shown);
        // Exactly the length of the window is enough: a press at its very end already counts as a
        // new one.
        f->time->advance(AppController::padKeyRepeat);
        app().padKey(3);
        QCOMPARE(defaults.boolValue(Prefs::showFloating), shown);
    }

    // The system clock set back an hour after a press: the key is not taken for a
    // repeat (which would keep it dead for that hour).
    void aKeyStillActsAfterTheClockWentBack() {
        f->launch();
        auto& defaults = f->defaults->defaults();
        const bool shown = defaults.boolValue(Prefs::showFloating);
        app().padKey(3);
        QCOMPARE(defaults.boolValue(Prefs::showFloating), !shown);
        // The time since the last press is now negative, about -3600 s. A bare "less than the
        // window" check would take that for a repeat.
        f->time->setNow(f->time->now().addSecs(-3600));
        app().padKey(3);
        QCOMPARE(defaults.boolValue(Prefs::showFloating), shown);
    }

    void aCommandWhileBusySendsNothing() {
        f->launch();
        // Keeps the first start in flight for 200 ms, long enough for the two calls below to meet
        // a busy store.
        sim().setResponseDelay(200);
        app().start();
        QTRY_VERIFY(store().isBusy());
        app().start();
        app().toggleClock();
        QTRY_VERIFY(!store().isBusy());
        QCOMPARE(sim().requestsTo(QStringLiteral("time-clock/start")).size(), 1);
        // The total also rules out a pause or resume from toggleClock(), which the count of starts
        // alone would miss.
        QCOMPARE(sim().requests().size(), 1);
    }

    void discardAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("discards");
        QTest::newRow("Discard") << "Discard" << true;
        QTest::newRow("Keep") << "Keep" << false;
        QTest::newRow("Escape keeps") << "Escape" << false;
        QTest::newRow("Return keeps: discarding has no default") << "Return" << false;
    }
    void discardAsksFirst() {
        QFETCH(QString, answer);
        QFETCH(bool, discards);
        runningAt9();
        app().discardSession();
        QVERIFY(f->dialog->waitForPanel());
        // From 9:00 to the fixture's 10:05 is 65 minutes, shown as 1:05 h.
        QVERIFY(
            f->dialog->shows(QStringLiteral("1:05 h will not be saved. This can’t be undone.")));
        QCOMPARE(f->dialog->buttonTexts(), (QStringList{"Keep", "Discard"}));
        if (answer == QLatin1String("Escape"))
            f->dialog->key(Qt::Key_Escape);
        else if (answer == QLatin1String("Return"))
            f->dialog->key(Qt::Key_Return);
        else
            QVERIFY(f->dialog->press(answer));
        if (answer == QLatin1String("Return")) {
            // Nothing takes Return here: the dialog stays until answered.
            QTest::qWait(100);
            QVERIFY(app().inClockFlow());
            f->dialog->key(Qt::Key_Escape);
        }
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().requestsTo(cancelPath).size(), discards ? 1 : 0);
        QCOMPARE(store().state(), discards ? ClockState::idle : ClockState::running);
    }

    void discardWithoutASessionShowsNothing() {
        f->launch(); // idle: nothing to cancel
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        app().discardSession();
        QVERIFY(!app().inClockFlow());
        QCOMPARE(opened.count(), 0);

        // Busy with another command: nothing either.
        sim().setRunning(f->ms(berlin(9, 0)));
        // The store learns of the running session only through this refresh; without it pause()
        // would have nothing to pause. With a session there, being busy is the one thing left that
        // can hold the discard back.
        f->refresh();
        sim().setResponseDelay(200);
        app().pause();
        QTRY_VERIFY(store().isBusy());
        app().discardSession();
        QCOMPARE(opened.count(), 0);
        QTRY_VERIFY(!store().isBusy());
    }

    void canBackdateFollowsTokenBusyAndState() {
        QVERIFY(!app().canBackdate()); // no token, no state yet
        QSignalSpy changed(&app(), &AppController::canBackdateChanged);
        f->launch();
        QVERIFY(app().canBackdate());
        // At least one, because launch() may signal more than once on the way. The exact
        // comparison further down therefore starts from a count taken once things are quiet.
        QVERIFY(changed.count() >= 1);
        sim().setResponseDelay(200);
        app().start();
        QTRY_VERIFY(store().isBusy());
        QVERIFY(!app().canBackdate());
        QTRY_VERIFY(!store().isBusy());
        // The session is running now, where the first check after launch() was made while idle:
        // both states allow a backdate.
        QVERIFY(app().canBackdate());
        const int before = changed.count();
        f->refresh(); // nothing changes: no signal
        QCOMPARE(changed.count(), before);
    }

    // While a clock dialog is open, another stop, discard or backdate brings it
    // back instead of stacking a second one; so one session is never stopped twice.
    void oneClockDialogAtATime() {
        runningAt9();
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        app().stop();
        QQuickWindow* panel = f->dialog->waitForPanel();
        QVERIFY(panel);
        app().stop();
        app().discardSession();
        app().backdate();
        QTest::qWait(100);
        QCOMPARE(opened.count(), 1);
        // The same window, not a new one that replaced it, which the count of opened dialogs alone
        // would not tell.
        QCOMPARE(app().dialogs().openPanel(), panel);
        QVERIFY(f->dialog->press("Stop and save"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().requestsTo(QStringLiteral("time-clock/stop")).size(), 1);
        QVERIFY(sim().requestsTo(cancelPath).isEmpty());

        // Once it is answered, the next one opens as usual.
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        QCOMPARE(opened.count(), 2);
        f->dialog->key(Qt::Key_Escape);
        QVERIFY(f->flowEnds());
    }

    // Quitting while a dialog is open takes the dialog along, nothing sent.
    void quittingWithADialogOpen() {
        runningAt9();
        app().stop();
        // A QPointer turns null when the window is destroyed, so it can be tested after the
        // controller is gone; a plain pointer would dangle.
        QPointer<QQuickWindow> panel = f->dialog->waitForPanel();
        QVERIFY(panel);
        f->dialog.reset();
        f->controller.reset();
        // Checked before deferred deletes are processed: the window has to go together with the
        // controller, not at some later turn of the event loop.
        QVERIFY(!panel);
        // Runs what the teardown left queued, so a stop sent late would still reach the simulator,
        // which outlives the controller here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);
        QVERIFY(sim().requestsTo(QStringLiteral("time-clock/stop")).isEmpty());
    }

    // The panel stays above the floating timer and is centred on the pointer's screen.
    void theDialogStaysOnTopCentred() {
        runningAt9();
        app().discardSession();
        QQuickWindow* panel = f->dialog->waitForPanel();
        QVERIFY(panel);
        QVERIFY(panel->flags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(panel->modality(), Qt::ApplicationModal);
        const QRect area = panel->screen()->availableGeometry();
        // Compares the horizontal centres only. Both sides halve with integer division.
        QCOMPARE(panel->x() + panel->width() / 2, area.x() + area.width() / 2);
        f->dialog->key(Qt::Key_Escape);
        QVERIFY(f->flowEnds());
    }
};

// Supplies main() with the application object. The moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestClockCommands)
#include "tst_clock_commands.moc"
