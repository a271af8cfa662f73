// GNOME's idle monitor: a real mutter (headless, a virtual monitor, no GPU) on a
// private bus of the test's own, its idle time set back through its testing hook
// (ResetIdletime, which MUTTER_DEBUG_RESET_IDLETIME allows) in place of input.
// Watches fire after real time, so thresholds are under a second. logind is a
// stand-in on another private bus (IdleStandIns.h), for the lock.
#include "EnvironmentGuard.h"
#include "IdleStandIns.h"
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "platform/DisplayPlatform.h"
#include "platform/IdleMonitor.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString mutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString sessionName = QStringLiteral("idle-gnome-session");

// Another client of the bus that owns nothing and sends WatchFired, broadcast and
// straight to the monitor's connection, as the compositor does.
class Impostor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.Impostor")
public:
    explicit Impostor(const PrivateBus& bus)
        : m_bus(bus.connect(QStringLiteral("idle-gnome-impostor"))) {
        m_bus.registerObject(QStringLiteral("/impostor"), this, QDBusConnection::ExportAllSlots);
    }
    ~Impostor() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("idle-gnome-impostor"));
    }
    void fire(uint id, const QString& to) {
        auto message = QDBusMessage::createTargetedSignal(to, mutterPath, mutterService,
                                                          QStringLiteral("WatchFired"));
        message << id;
        m_bus.send(message);
        auto broadcast =
            QDBusMessage::createSignal(mutterPath, mutterService, QStringLiteral("WatchFired"));
        broadcast << id;
        m_bus.send(broadcast);
    }
    QString uniqueName() const { return m_bus.baseService(); }

public slots:
    void Ping() {}

private:
    QDBusConnection m_bus;
};

} // namespace

class TestIdleMonitorGnome : public QObject, IdleWatch {
    Q_OBJECT
private:
    QString mutter;
    std::unique_ptr<PrivateBus> sessionBus;
    std::unique_ptr<PrivateBus> systemBus;
    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<QProcess> compositor;

    QDBusConnection testBus() const { return QDBusConnection(QStringLiteral("idle-gnome-test")); }

    void startMutter() {
        compositor = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus->address());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
        env.insert(QStringLiteral("MUTTER_DEBUG_RESET_IDLETIME"), QStringLiteral("1"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        compositor->setProcessEnvironment(env);
        compositor->setStandardOutputFile(QProcess::nullDevice());
        compositor->setStandardErrorFile(runtime->filePath(QStringLiteral("mutter.log")),
                                         QIODevice::Append);
        compositor->start(mutter, {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                                   QStringLiteral("--no-x11"), QStringLiteral("--virtual-monitor"),
                                   QStringLiteral("1280x800"), QStringLiteral("--wayland-display"),
                                   QStringLiteral("tiklo-idle-test")});
        QVERIFY(compositor->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(testBus().interface()->isServiceRegistered(mutterService).value(),
                                 15000);
    }

    void stopMutter() {
        if (!compositor)
            return;
        compositor->terminate();
        if (!compositor->waitForFinished(5000))
            compositor->kill();
        compositor->waitForFinished(2000);
        compositor.reset();
    }

    // Input, as far as the idle monitor can tell.
    void resetIdle() {
        const QDBusMessage reply = testBus().call(QDBusMessage::createMethodCall(
            mutterService, mutterPath, mutterService, QStringLiteral("ResetIdletime")));
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    }

    // Returns once the monitor has handled what `peer` (a unique name on the
    // session bus) sent it so far.
    void settleWith(const QString& peer, const QString& path, const QString& interface,
                    const QString& method) {
        QDBusPendingCallWatcher watcher(
            QDBusConnection(sessionName)
                .asyncCall(QDBusMessage::createMethodCall(peer, path, interface, method)));
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        QVERIFY(watcher.isFinished() || finished.wait(5000));
        QCoreApplication::processEvents();
    }
private slots:
    void initTestCase() {
        mutter = QStandardPaths::findExecutable(QStringLiteral("mutter"));
        if (mutter.isEmpty())
            QFAIL("mutter is not installed (Debian's mutter package, scripts/install-deps.sh)");
        sessionBus = std::make_unique<PrivateBus>();
        systemBus = std::make_unique<PrivateBus>();
        QVERIFY(sessionBus->isRunning() && systemBus->isRunning());
        sessionBus->connect(QStringLiteral("idle-gnome-test"));
        runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime->isValid());
        QFile::setPermissions(runtime->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        startMutter();
    }

    // mutter offers no layer shell: there Tiklo runs through Xwayland.
    void compositorOffersNoLayerShell() {
        EnvironmentGuard env;
        env.set("XDG_RUNTIME_DIR", runtime->path().toLocal8Bit());
        env.set("WAYLAND_DISPLAY", "tiklo-idle-test");
        const DisplayPlatform::Compositor c = DisplayPlatform::probeCompositor();
        QVERIFY(c.reachable);
        QVERIFY(!c.layerShell);
    }

    void cleanupTestCase() {
        stopMutter();
        systemBus.reset();
        sessionBus.reset();
    }

    void init() {
        if (!compositor)
            startMutter();
        QVERIFY(start(*sessionBus, *systemBus, QStringLiteral("idle-gnome")));
        QCOMPARE(monitor->source(), QStringLiteral("GNOME"));
        QVERIFY(monitor->isAvailable());
    }

    void cleanup() { stop(); }

    // The idle watch at the threshold is away since the threshold ago; input is
    // back at once (the user-active watch); the next idle period is away again.
    void idleThenInput() {
        resetIdle();
        monitor->setThresholdForTests(400ms);
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 1);
        const QDateTime since = time->now().addMSecs(-400);
        QCOMPARE(away->at(0).at(0).toDateTime(), since);
        time->advance(3min);
        resetIdle();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(0).toDateTime(), since);
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
        QCOMPARE(away->count(), 1);
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        QCOMPARE(away->at(1).at(0).toDateTime(), time->now().addMSecs(-400));
    }

    // A threshold changed while idle: the period still ends at input, and the
    // next one comes from a watch at the new threshold.
    void thresholdChangedWhileIdle() {
        resetIdle();
        monitor->setThresholdForTests(300ms);
        QVERIFY(away->wait(5000));
        monitor->setThresholdForTests(700ms);
        time->advance(1min);
        resetIdle();
        QVERIFY(back->wait(5000));
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        QCOMPARE(away->at(1).at(0).toDateTime(), time->now().addMSecs(-700));
    }

    // WatchFired from anyone but the compositor is not heard, whatever the id.
    void othersAreNotHeard() {
        resetIdle();
        monitor->setThresholdForTests(10min);
        // Its watch is known once the compositor answered; ids are small numbers.
        Impostor impostor(*sessionBus);
        const QString to = QDBusConnection(sessionName).baseService();
        for (uint id = 1; id <= 256; ++id)
            impostor.fire(id, to);
        settleWith(impostor.uniqueName(), QStringLiteral("/impostor"),
                   QStringLiteral("test.Impostor"), QStringLiteral("Ping"));
        QCOMPARE(away->count(), 0);
        monitor->setThresholdForTests(200ms);
        QVERIFY(away->wait(5000));
    }

    // After an unlock the period ends at the next input (a user-active watch).
    void unlockThenInput() {
        logind->sendLock();
        settleLogind();
        QCOMPARE(away->count(), 1);
        time->advance(10min);
        logind->sendUnlock();
        settleLogind();
        // The compositor has the watch once it answered anything asked after it.
        settleWith(mutterService, mutterPath, mutterService, QStringLiteral("GetIdletime"));
        QCOMPARE(back->count(), 0);
        time->advance(1min);
        resetIdle();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
    }

    // A compositor that comes back knows none of our watches: they are added again.
    void compositorRestarts() {
        monitor->setThresholdForTests(300ms);
        stopMutter();
        startMutter();
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestIdleMonitorGnome)
#include "tst_idle_monitor_gnome.moc"
