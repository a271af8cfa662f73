/*
 * Runs an AppController against a simulated service, hand-moved clocks, temporary options and a
 * pseudo-terminal pad, and checks what launch, option changes, ticks and shortcuts bring about.
 * init() builds a fresh set for each test and cleanup() takes it down together with the keyring
 * item, so a test that needs a token saves one before it launches. The store's timers move only
 * with advance(), while network, D-Bus, pad and window effects arrive through the real event loop,
 * which is why checks on them wait or retry. The address tests call static functions and launch
 * nothing.
 */
#include "ManualPadClock.h"
#include "ManualTimeSource.h"
#include "NotificationServer.h"
#include "PtyPad.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "clock/OvertimeNotifier.h"
#include "clock/Prefs.h"
#include "pad/PadLines.h"
#include "platform/Notifications.h"
#include "platform/UserDefaults.h"
#include "service/ServiceAddress.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace std::chrono_literals;

class TestAppController : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TimebutlerSim> sim;
    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<TempDefaults> defaults;
    std::unique_ptr<Notifications> notifications;
    std::unique_ptr<QTemporaryDir> padDir;
    std::unique_ptr<ManualPadClock> padClock;
    std::unique_ptr<AppController> controller;
    // The item's name is the same for every test here; cleanup() removes it, so a token saved by
    // one test is not found by the next.
    const Keychain keychain{QStringLiteral("app.tiklo.Tiklo.test-controller")};

private slots:
    void init() {
        sim = std::make_unique<TimebutlerSim>();
        QVERIFY(sim->listen());
        sim->setToken(QStringLiteral("controller-token"));
        time = std::make_unique<ManualTimeSource>();
        // Timestamps from the simulator and the store's own time come from one clock, so advance()
        // moves both together. The pointer is bare: `time` must be there whenever the simulator
        // answers.
        sim->setNowFunction([t = time.get()] { return t->now().toMSecsSinceEpoch(); });
        defaults = std::make_unique<TempDefaults>();
        auto services =
            ClockStore::Services::make(sim->baseUrl(), *time, defaults->defaults(), keychain);
        notifications = std::make_unique<Notifications>(QDBusConnection::sessionBus(),
                                                        QStringLiteral("app.tiklo.Tiklo"));
        padDir = std::make_unique<QTemporaryDir>();
        padClock = std::make_unique<ManualPadClock>();
        PadSession::Config pad;
        pad.directory = padDir->path();
        // Passed as a bare pointer, so the pad clock has to outlive the controller; cleanup()
        // resets them in that order.
        pad.clock = padClock.get();
        pad.recognised = [] { return QSet<QString>(); };
        controller =
            std::make_unique<AppController>(defaults->defaults(), services, *notifications, pad);
    }
    void cleanup() {
        // The controller goes first because it was built on references and pointers to the objects
        // reset after it.
        controller.reset();
        padClock.reset();
        padDir.reset();
        notifications.reset();
        defaults.reset();
        time.reset();
        sim.reset();
        await(keychain.remove());
    }

    void launchRegistersDefaultsAndBootsTheStore() {
        QVERIFY(await(keychain.save(QStringLiteral("controller-token"))));
        QSignalSpy applied(controller.get(), &AppController::preferencesApplied);
        await(controller->launch());
        // The test itself sets neither option and the options are new, so both values can only be
        // registered defaults.
        QVERIFY(defaults->defaults().boolValue(Prefs::padDisplay));
        QCOMPARE(defaults->defaults().doubleValue(Prefs::overtimeHours), 8.0);
        QCOMPARE(controller->store().hasToken(), true);
        QCOMPARE(applied.count(), 1);
        QTRY_COMPARE(sim->requestsTo(QStringLiteral("time-clock/status")).size(), 1);
        // The store's timers run from launch on.
        time->advance(ClockStore::pollInterval);
        // One interval adds one request: the launch made the first, this poll the second.
        QTRY_COMPARE(sim->requestsTo(QStringLiteral("time-clock/status")).size(), 2);
    }

    void everyOptionChangeReappliesThem() {
        await(controller->launch());
        // Attached after the launch, which emits the signal once itself; the counts below are
        // therefore those of the changes alone.
        QSignalSpy applied(controller.get(), &AppController::preferencesApplied);
        defaults->defaults().setValue(Prefs::padKeys, false);
        QCOMPARE(applied.count(), 1);
        defaults->defaults().setValue(Prefs::padKeys, false); // no change, nothing to apply
        QCOMPARE(applied.count(), 1);
        // A value kept by the backdating flow counts like a setting: the signal follows a change
        // of either kind.
        defaults->defaults().setValue(Prefs::backdateStart, 1765872000.0);
        QCOMPARE(applied.count(), 2);
    }

    void thePadTickChecksOvertimeEverySecond() {
        NotificationServer server;
        QVERIFY(server.isRegistered());
        defaults->defaults().setValue(Prefs::padDisplay, false); // checked with the display off too
        // The session began 8 h less 2 s ago, 28,798,000 ms. With the default limit of 8.0 hours
        // the first tick sees 7:59:59 and the second exactly 8:00:00, so reaching the limit is
        // enough.
        sim->setRunning(time->now().toMSecsSinceEpoch() - 8 * 3600 * 1000 + 2000);
        QVERIFY(await(keychain.save(QStringLiteral("controller-token"))));
        await(controller->launch());
        QTRY_VERIFY(controller->store().state() == ClockState::running);
        time->advance(1s);
        // A notification would come over D-Bus through the event loop. Without this real wait the
        // check for none would pass before one could arrive.
        QTest::qWait(50);
        QVERIFY(
            server.received().isEmpty()); // 7:59:59 worked at the first tick, 8:00:00 at the second
        time->advance(1s);
        QTRY_COMPARE(server.received().size(), 1);
        QCOMPARE(server.received().first().summary, QStringLiteral("Overtime"));
        QVERIFY(controller->overtime().asked());
        // Five more ticks above the limit add no second notification.
        time->advance(5s);
        QTest::qWait(50);
        QCOMPARE(server.received().size(), 1);
    }

    // A pad on a pseudo-terminal: it says hello, the store learns it is there, and
    // each second it gets the status and overtime lines while the display is on.
    void thePadGetsItsLinesEachSecond() {
        PtyPad pad(padDir->path(), QStringLiteral("ttyACM0"));
        QVERIFY(pad.isValid());
        // The greeting is written before the launch and waits in the terminal until a tick opens
        // the pad and reads it.
        QVERIFY(pad.say("KD7 HELLO\n"));
        sim->setIdle();
        QVERIFY(await(keychain.save(QStringLiteral("controller-token"))));
        await(controller->launch());
        QTRY_VERIFY(controller->store().state() == ClockState::idle);
        time->advance(1s);
        QTRY_VERIFY(controller->store().padConnected());
        time->advance(1s); // the first tick found the pad, this one writes to it
        QByteArray got;
        // The condition is evaluated repeatedly and each read may bring only part of the text, so
        // the pieces are added up instead of replacing one another.
        QTRY_VERIFY((got += pad.received()).contains('\n'));
        // Built with the same PadLines functions the pad's text comes from: this checks that both
        // lines arrive, in this order, not how they are worded.
        const QString expected = PadLines::statusLine(controller->store()) + u'\n' +
                                 PadLines::overtimeLine(defaults->defaults()) + u'\n';
        QCOMPARE(QString::fromUtf8(got), expected);

        defaults->defaults().setValue(Prefs::padDisplay, false);
        // Empties what was sent while the display was on, so that anything read after the three
        // ticks would be new.
        pad.received();
        time->advance(3s);
        QTest::qWait(100);
        QVERIFY(pad.received().isEmpty());
    }

    void webPagesComeFromTheServiceAddress() {
        const QUrl web = ServiceAddress::webBase(ServiceAddress::apiBase());
        QCOMPARE(AppController::timebutlerURL().toString(), web.toString() + "/login");
        QCOMPARE(AppController::tokenURL().toString(),
                 web.toString() + "/do?ha=personaltoken&ac=1");
        // The pages for the browser lie beside the API, not below its path.
        QVERIFY(!AppController::timebutlerURL().toString().contains("/api/v2"));
    }

    void webBase_data() {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("web");
        QTest::newRow("real") << "https://app.timebutler.com/api/v2"
                              << "https://app.timebutler.com";
        QTest::newRow("trailing slash") << "https://h.example/api/v2/"
                                        << "https://h.example";
        QTest::newRow("port") << "http://127.0.0.1:47800/api/v2"
                              << "http://127.0.0.1:47800";
        QTest::newRow("prefix kept") << "https://h.example/tb/api/v2"
                                     << "https://h.example/tb";
    }
    void webBase() {
        QFETCH(QString, api);
        QFETCH(QString, web);
        QCOMPARE(ServiceAddress::webBase(QUrl(api)).toString(), web);
    }

    // https is accepted for a remote host, http only for the machine itself, as a token sent over
    // plain http could be read on the way.
    void acceptableAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("https") << "https://app.timebutler.com/api/v2" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/api/v2" << true;
        // Loopback is the whole 127.x.x.x range, not just 127.0.0.1.
        QTest::newRow("http loopback range") << "http://127.1.2.3/api/v2" << true;
        QTest::newRow("http localhost") << "http://localhost/api/v2" << true;
        QTest::newRow("http ::1") << "http://[::1]:9/api/v2" << true;
        QTest::newRow("http remote") << "http://app.timebutler.com/api/v2" << false;
        // The host has to match as a whole: this one begins with "localhost" but is a remote name.
        QTest::newRow("http localhost lookalike") << "http://localhost.example.com/api/v2" << false;
        QTest::newRow("http private") << "http://10.0.0.1/api/v2" << false;
        QTest::newRow("no scheme") << "app.timebutler.com/api/v2" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }
    void acceptableAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, acceptable);
        QCOMPARE(ServiceAddress::isAcceptable(QUrl(url)), acceptable);
    }

    void theAppOutlivesItsWindows() {
        // These settings belong to the process and cleanup() does not undo them, so they also hold
        // for tests that run later.
        AppDelegate::configureApplication();
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("app.tiklo.Tiklo"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tiklo"));
    }

    void ctrlWClosesTheActiveWindow() {
        await(controller->launch());
        // A bare QWidget has no Ctrl+W of its own, so the close must come from what the launched
        // controller set up.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(window.windowHandle(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!window.isVisible());
    }

    // Run in the application's own event loop, as in the app: quitting ends it
    // (and only it, so the tests after this one still have event loops).
    void ctrlQQuits() {
        await(controller->launch());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A zero timer fires only once exec() is running. Quitting before that would have no loop
        // to end.
        QTimer::singleShot(0, &window, [&window] {
            QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        });
        QTimer guard;
        guard.setSingleShot(true);
        // The exit code 42 tells a timeout from the 0 of a regular quit, and keeps a shortcut that
        // does nothing from hanging the run.
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(42); });
        guard.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0); // ended by the shortcut, not the guard
        QVERIFY(window.isVisible());           // quitting is not closing
    }

    void otherKeysPassThrough() {
        await(controller->launch());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The modifiers must match exactly: neither W alone nor Ctrl+Shift+W may close the window.
        QTest::keyClick(window.windowHandle(), Qt::Key_W);
        QTest::keyClick(window.windowHandle(), Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestAppController)
#include "tst_appcontroller.moc"
