// The idle monitor's reasons and their merging, against stand-ins on private
// buses: logind (our session's lock, the machine's sleep) and the desktop's screen
// saver (its lock and, as the idle-time source, GetSessionIdleTime). Both are
// stand-ins (IdleStandIns.h): neither runs here. Time is a hand-moved clock, so the
// screen saver's once-a-minute question is asked when the test moves a minute on.
#include "EnvironmentGuard.h"
#include "IdleStandIns.h"
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "platform/IdleMonitor.h"

#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString sessionName = QStringLiteral("idle-monitor-session");
const QString systemName = QStringLiteral("idle-monitor-system");

// Another client on a bus, owning none of the names, that sends what the owners
// would. Its Ping answers after what it sent, so a test knows it arrived.
class Impostor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.Impostor")
public:
    Impostor(const PrivateBus& bus, const QString& name) : m_name(name), m_bus(bus.connect(name)) {
        m_bus.registerObject(QStringLiteral("/impostor"), this, QDBusConnection::ExportAllSlots);
    }
    ~Impostor() override { QDBusConnection::disconnectFromBus(m_name); }
    bool send(const QDBusMessage& message) { return m_bus.send(message); }
    QString uniqueName() const { return m_bus.baseService(); }

public slots:
    void Ping() {}

private:
    QString m_name;
    QDBusConnection m_bus;
};

QDBusMessage signal(const QString& path, const QString& interface, const QString& member,
                    const QVariantList& args = {}) {
    auto message = QDBusMessage::createSignal(path, interface, member);
    message.setArguments(args);
    return message;
}

// How the screen gets locked and unlocked.
enum class Lock { ScreenSaver, LogindSignals, LogindHint };

} // namespace

Q_DECLARE_METATYPE(Lock)

class TestIdleMonitor : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<PrivateBus> sessionBus;
    std::unique_ptr<PrivateBus> systemBus;
    std::unique_ptr<LogindStandIn> logind;
    std::unique_ptr<ScreenSaverStandIn> screenSaver;
    std::unique_ptr<IdleMonitor> monitor;
    std::unique_ptr<QSignalSpy> away;
    std::unique_ptr<QSignalSpy> back;
    std::unique_ptr<QSignalSpy> availableChanged;
    QDateTime t0;

    void withScreenSaver() {
        screenSaver = std::make_unique<ScreenSaverStandIn>(sessionBus->address(),
                                                           [this] { return time->now(); });
        QVERIFY(screenSaver->isRunning());
        screenSaver->lastInput = time->now();
    }

    // Starts the monitor and waits until it listens: logind asked for our
    // session's lock, the screen saver (where there is one) for its state.
    void startMonitor() {
        monitor = std::make_unique<IdleMonitor>(*time, sessionBus->connect(sessionName),
                                                systemBus->connect(systemName));
        away = std::make_unique<QSignalSpy>(monitor.get(), &IdleMonitor::away);
        back = std::make_unique<QSignalSpy>(monitor.get(), &IdleMonitor::back);
        availableChanged =
            std::make_unique<QSignalSpy>(monitor.get(), &IdleMonitor::availableChanged);
        if (logind)
            QTRY_VERIFY(logind->calls.contains(QStringLiteral("Get LockedHint")));
        if (screenSaver)
            QTRY_VERIFY(screenSaver->activeCalls >= 1);
        settle();
    }

    // Returns once the monitor has handled everything the stand-ins (and `impostor`)
    // sent so far: a call from each of its connections to each of them, answered
    // after what they sent before, and the events that brought.
    void settle(Impostor* impostor = nullptr, const QString& impostorBus = {}) {
        std::vector<std::unique_ptr<QDBusPendingCallWatcher>> calls;
        auto ask = [&](const QString& connection, const QString& service, const QString& path,
                       const QString& interface, const QString& method, const QVariantList& args) {
            auto message = QDBusMessage::createMethodCall(service, path, interface, method);
            message.setArguments(args);
            calls.push_back(std::make_unique<QDBusPendingCallWatcher>(
                QDBusConnection(connection).asyncCall(message)));
        };
        if (screenSaver)
            ask(sessionName, QStringLiteral("org.freedesktop.ScreenSaver"),
                QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetActive"), {});
        if (logind)
            ask(systemName, QStringLiteral("org.freedesktop.login1"),
                QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"),
                {uint(getpid())});
        if (impostor)
            ask(impostorBus, impostor->uniqueName(), QStringLiteral("/impostor"),
                QStringLiteral("test.Impostor"), QStringLiteral("Ping"), {});
        for (const auto& call : calls) {
            QSignalSpy finished(call.get(), &QDBusPendingCallWatcher::finished);
            QVERIFY(call->isFinished() || finished.wait(5000));
        }
        QCoreApplication::processEvents();
    }

    // Moves the clock a minute on and waits for the screen saver's answer to be
    // handled, where the monitor asks it (settling asks it after the monitor did).
    void minute() {
        const int before = screenSaver ? screenSaver->idleTimeCalls : 0;
        const bool asks = time->activeTimers() > 0;
        time->advance(1min);
        settle();
        if (screenSaver)
            QCOMPARE(screenSaver->idleTimeCalls, before + (asks ? 1 : 0));
    }
    void minutes(int n) {
        for (int i = 0; i < n && !QTest::currentTestFailed(); ++i)
            minute();
    }
    void input() { screenSaver->lastInput = time->now(); }

    void checkAway(int count, const QDateTime& since) {
        QCOMPARE(away->count(), count);
        QCOMPARE(away->last().at(0).toDateTime(), since);
        QVERIFY(monitor->isAway());
    }
    void checkBack(int count, const QDateTime& since, const QDateTime& at) {
        QCOMPARE(back->count(), count);
        QCOMPARE(back->last().at(0).toDateTime(), since);
        QCOMPARE(back->last().at(1).toDateTime(), at);
        QVERIFY(!monitor->isAway());
        QVERIFY(!monitor->awaySince().isValid());
    }

    void lock(Lock how, bool locked) {
        switch (how) {
        case Lock::ScreenSaver:
            screenSaver->sendActiveChanged(locked);
            break;
        case Lock::LogindSignals:
            locked ? logind->sendLock() : logind->sendUnlock();
            break;
        case Lock::LogindHint:
            logind->setLockedHint(locked);
            break;
        }
        settle();
    }

private slots:
    void init() {
        time = std::make_unique<ManualTimeSource>();
        t0 = time->now();
        sessionBus = std::make_unique<PrivateBus>();
        systemBus = std::make_unique<PrivateBus>();
        QVERIFY(sessionBus->isRunning() && systemBus->isRunning());
        logind = std::make_unique<LogindStandIn>(systemBus->address());
        QVERIFY(logind->isRunning());
    }

    void cleanup() {
        away.reset();
        back.reset();
        availableChanged.reset();
        monitor.reset();
        screenSaver.reset();
        logind.reset();
        systemBus.reset();
        sessionBus.reset();
        time.reset();
    }

    // Nothing to ask for idle time: not available, and a lock still counts, its end
    // being the end of the period (nothing can tell of input).
    void withoutSourceALockStillCounts() {
        startMonitor();
        QVERIFY(!monitor->isAvailable());
        QCOMPARE(monitor->source(), QString());
        QCOMPARE(time->activeTimers(), 0);
        monitor->setThreshold(5min);
        QCOMPARE(monitor->threshold(), 5min);
        QCOMPARE(time->activeTimers(), 0);

        time->advance(2min);
        lock(Lock::LogindSignals, true);
        checkAway(1, t0.addSecs(120));
        QCOMPARE(monitor->awaySince(), t0.addSecs(120));
        time->advance(20min);
        lock(Lock::LogindSignals, false);
        checkBack(1, t0.addSecs(120), t0.addSecs(22 * 60));
        QCOMPARE(away->count(), 1);
    }

    void screenSaverSource_data() {
        QTest::addColumn<bool>("refuses");
        QTest::newRow("answers") << false;
        QTest::newRow("refuses, as KDE on Wayland") << true;
    }
    void screenSaverSource() {
        QFETCH(bool, refuses);
        withScreenSaver();
        screenSaver->refuseIdleTime = refuses;
        startMonitor();
        QTRY_COMPARE(screenSaver->idleTimeCalls, 1);
        settle();
        QCOMPARE(monitor->isAvailable(), !refuses);
        QCOMPARE(monitor->source(), refuses ? QString() : QStringLiteral("ScreenSaver"));
        QCOMPARE(availableChanged->count(), refuses ? 0 : 1);
        // Asked once, not again until something needs it.
        QCOMPARE(time->activeTimers(), 0);
    }

    // Idle time reaching the threshold is away since the last input; input is back.
    // Each once per period, and the next period begins afresh.
    void idleTimeThenInput() {
        withScreenSaver();
        startMonitor();
        QTRY_VERIFY(monitor->isAvailable());
        monitor->setThreshold(5min);
        minutes(4);
        QCOMPARE(away->count(), 0);
        QVERIFY(!monitor->isAway());
        minute();
        checkAway(1, t0);
        QCOMPARE(monitor->awaySince(), t0);
        minutes(2);
        QCOMPARE(away->count(), 1);
        QCOMPARE(back->count(), 0);

        time->advance(30s);
        input();
        const QDateTime inputAt = time->now();
        minute();
        checkBack(1, t0, inputAt);
        minutes(3);
        QCOMPARE(back->count(), 1);
        QCOMPARE(away->count(), 1);
        minutes(2);
        checkAway(2, inputAt);
    }

    // Zero watches no idle time: the screen saver is not even asked. A lock counts.
    void thresholdZeroWatchesNoIdleTime() {
        withScreenSaver();
        startMonitor();
        QTRY_VERIFY(monitor->isAvailable());
        QCOMPARE(time->activeTimers(), 0);
        monitor->setThreshold(5min);
        QCOMPARE(time->activeTimers(), 1);
        monitor->setThreshold(0min);
        QCOMPARE(time->activeTimers(), 0);
        const int asked = screenSaver->idleTimeCalls;
        time->advance(30min);
        settle();
        QCOMPARE(screenSaver->idleTimeCalls, asked);
        QCOMPARE(away->count(), 0);

        lock(Lock::ScreenSaver, true);
        checkAway(1, t0.addSecs(30 * 60));
    }

    // A threshold changed while idle leaves the period going on, to end at input.
    void thresholdChangedWhileIdle() {
        withScreenSaver();
        startMonitor();
        QTRY_VERIFY(monitor->isAvailable());
        monitor->setThreshold(2min);
        minutes(2);
        checkAway(1, t0);
        monitor->setThreshold(0min);
        minutes(2);
        QCOMPARE(back->count(), 0);
        input();
        const QDateTime inputAt = time->now();
        minute();
        checkBack(1, t0, inputAt);
        QCOMPARE(time->activeTimers(), 0);
    }

    void lockThenInput_data() {
        QTest::addColumn<Lock>("how");
        QTest::newRow("screen saver ActiveChanged") << Lock::ScreenSaver;
        QTest::newRow("logind Lock, Unlock") << Lock::LogindSignals;
        QTest::newRow("logind LockedHint") << Lock::LogindHint;
    }
    // Locked is away from the lock; the unlock ends it at the next input.
    void lockThenInput() {
        QFETCH(Lock, how);
        withScreenSaver();
        startMonitor();
        QTRY_VERIFY(monitor->isAvailable());
        time->advance(3min);
        lock(how, true);
        checkAway(1, t0.addSecs(180));
        lock(how, true);
        QCOMPARE(away->count(), 1);
        time->advance(40min);
        lock(how, false);
        QCOMPARE(back->count(), 0);
        QVERIFY(monitor->isAway());
        time->advance(20s);
        input();
        const QDateTime inputAt = time->now();
        minute();
        checkBack(1, t0.addSecs(180), inputAt);
        lock(how, false);
        minutes(2);
        QCOMPARE(back->count(), 1);
        QCOMPARE(away->count(), 1);
    }

    void sleepThenWake_data() {
        QTest::addColumn<bool>("source");
        QTest::newRow("with a source") << true;
        QTest::newRow("without a source") << false;
    }
    // Asleep is away from the sleep. A wake with nobody there (a timer's) is not
    // back where the source can tell of input; without a source the wake is back.
    void sleepThenWake() {
        QFETCH(bool, source);
        if (source)
            withScreenSaver();
        startMonitor();
        if (source)
            QTRY_VERIFY(monitor->isAvailable());
        time->advance(1min);
        logind->sendPrepareForSleep(true);
        settle();
        checkAway(1, t0.addSecs(60));
        logind->sendPrepareForSleep(true);
        settle();
        QCOMPARE(away->count(), 1);
        time->advance(60min);
        logind->sendPrepareForSleep(false);
        settle();
        if (!source) {
            checkBack(1, t0.addSecs(60), t0.addSecs(61 * 60));
            return;
        }
        minutes(3);
        QCOMPARE(back->count(), 0);
        input();
        const QDateTime inputAt = time->now();
        minute();
        checkBack(1, t0.addSecs(60), inputAt);
    }

    // Idle, then locked, then asleep: one period from the idle time's start, over
    // when the last reason is (the wake, the unlock, then input).
    void overlappingReasonsAreOnePeriod() {
        withScreenSaver();
        startMonitor();
        QTRY_VERIFY(monitor->isAvailable());
        monitor->setThreshold(5min);
        minutes(5);
        checkAway(1, t0);
        minute();
        lock(Lock::LogindSignals, true);
        minute();
        logind->sendPrepareForSleep(true);
        settle();
        time->advance(1h);
        logind->sendPrepareForSleep(false);
        settle();
        minutes(2);
        // Typing the password is input while still locked.
        input();
        minute();
        QCOMPARE(back->count(), 0);
        lock(Lock::LogindSignals, false);
        const QDateTime unlockedAt = time->now();
        QCOMPARE(back->count(), 0);
        time->advance(10s);
        input();
        const QDateTime inputAt = time->now();
        minute();
        QVERIFY(inputAt > unlockedAt);
        checkBack(1, t0, inputAt);
        QCOMPARE(away->count(), 1);
    }

    // A lock seen first, then idle time that began before it: still one period, now
    // from the idle time's start.
    void earlierIdleTimeMovesTheStart() {
        withScreenSaver();
        startMonitor();
        QTRY_VERIFY(monitor->isAvailable());
        monitor->setThreshold(5min);
        minutes(3);
        lock(Lock::ScreenSaver, true);
        checkAway(1, t0.addSecs(180));
        minutes(2);
        QCOMPARE(away->count(), 1);
        QCOMPARE(monitor->awaySince(), t0);
        lock(Lock::ScreenSaver, false);
        input();
        const QDateTime inputAt = time->now();
        minute();
        checkBack(1, t0, inputAt);
    }

    // A lock going on when the monitor starts counts from then.
    void lockedAtStart() {
        logind->lockedHint = true;
        time->advance(5min);
        startMonitor();
        checkAway(1, t0.addSecs(300));
        logind->setLockedHint(false);
        settle();
        checkBack(1, t0.addSecs(300), t0.addSecs(300));
    }

    void othersAreNotHeard_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("screen saver ActiveChanged") << "ActiveChanged";
        QTest::newRow("logind Lock") << "Lock";
        QTest::newRow("logind LockedHint") << "LockedHint";
        QTest::newRow("logind PrepareForSleep") << "PrepareForSleep";
    }
    // The same signals from a client that owns neither name change nothing; the
    // owner's do (the check that the test itself works).
    void othersAreNotHeard() {
        QFETCH(QString, what);
        withScreenSaver();
        startMonitor();
        const bool onSession = what == QLatin1String("ActiveChanged");
        Impostor impostor(onSession ? *sessionBus : *systemBus, QStringLiteral("impostor"));
        QDBusMessage message;
        if (what == QLatin1String("ActiveChanged"))
            message = signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), what, {true});
        else if (what == QLatin1String("Lock"))
            message = signal(LogindStandIn::sessionPath,
                             QStringLiteral("org.freedesktop.login1.Session"), what);
        else if (what == QLatin1String("LockedHint"))
            message = signal(LogindStandIn::sessionPath,
                             QStringLiteral("org.freedesktop.DBus.Properties"),
                             QStringLiteral("PropertiesChanged"),
                             {QStringLiteral("org.freedesktop.login1.Session"),
                              QVariantMap{{QStringLiteral("LockedHint"), true}}, QStringList()});
        else
            message = signal(QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"), what, {true});
        // Broadcast, and straight to the monitor's connection, past any match rule.
        QVERIFY(impostor.send(message));
        const QString monitorBus = onSession ? sessionName : systemName;
        QDBusMessage targeted = QDBusMessage::createTargetedSignal(
            QDBusConnection(monitorBus).baseService(), message.path(), message.interface(),
            message.member());
        targeted.setArguments(message.arguments());
        QVERIFY(impostor.send(targeted));
        settle(&impostor, monitorBus);
        QCOMPARE(away->count(), 0);
        QVERIFY(!monitor->isAway());

        if (what == QLatin1String("ActiveChanged"))
            screenSaver->sendActiveChanged(true);
        else if (what == QLatin1String("Lock"))
            logind->sendLock();
        else if (what == QLatin1String("LockedHint"))
            logind->setLockedHint(true);
        else
            logind->sendPrepareForSleep(true);
        settle();
        checkAway(1, t0);
    }

    void findsOurSession_data() {
        QTest::addColumn<bool>("refuseAuto");
        QTest::addColumn<QByteArray>("sessionId");
        QTest::addColumn<QStringList>("asked");
        const QString pid = QStringLiteral("GetSessionByPID %1").arg(getpid());
        QTest::newRow("auto") << false << QByteArray("c7") << QStringList{"GetSession auto"};
        QTest::newRow("no auto, XDG_SESSION_ID")
            << true << QByteArray("c7") << QStringList{"GetSession auto", "GetSession c7"};
        QTest::newRow("no auto, no XDG_SESSION_ID")
            << true << QByteArray() << QStringList{"GetSession auto", pid};
    }
    // logind is asked for our session as "auto", then by XDG_SESSION_ID, then by our
    // process; its lock signals count once it is found.
    void findsOurSession() {
        QFETCH(bool, refuseAuto);
        QFETCH(QByteArray, sessionId);
        QFETCH(QStringList, asked);
        EnvironmentGuard env;
        if (sessionId.isEmpty())
            env.unset("XDG_SESSION_ID");
        else
            env.set("XDG_SESSION_ID", sessionId);
        logind->refuseAuto = refuseAuto;
        startMonitor();
        QStringList lookups = logind->calls;
        lookups.removeAll(QStringLiteral("Get LockedHint"));
        lookups = lookups.mid(0, asked.size());
        QCOMPARE(lookups, asked);
        lock(Lock::LogindSignals, true);
        checkAway(1, t0);
    }
};

QTEST_GUILESS_MAIN(TestIdleMonitor)
#include "tst_idle_monitor.moc"
