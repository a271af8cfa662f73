/*
 * Checks what a ClockStore asks the service for, what it keeps when an answer fails and how often
 * it signals a change. init() builds a new simulator, clock, settings and sleep monitor for each
 * test; the test queues answers, boots the store and compares its getters, its signals and the
 * simulator's list of requests. An answer has to be queued before the call that fetches it. Polls
 * and ticks depend on the hand-moved clock and can be counted exactly, while the short real waits
 * only let network and bus traffic through.
 */
#include "ManualTimeSource.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "clock/ClockStore.h"
#include "platform/SleepMonitor.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDirIterator>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString token = QStringLiteral("store-test-token");
// These are the short forms the simulator takes for scripting and counting. On the wire the same
// path reads "/api/v2/time-clock/status", as bootFetchesStatusSummaryAndProfile() shows.
const QString status = QStringLiteral("time-clock/status");
const QString summary = QStringLiteral("time-tracking/work-summary");
const QString profile = QStringLiteral("user/profile");
} // namespace

// The store against the simulator, the session's gnome-keyring, a private bus
// standing in for logind, and a clock that moves only when told.
class TestClockStore : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TimebutlerSim> sim;
    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<TempDefaults> defaults;
    std::unique_ptr<SleepMonitor> sleep;
    std::unique_ptr<ClockStore> store;
    // Unlike the other members this one is not rebuilt for each test, and what it saves outlives
    // the test. boot() therefore either overwrites or removes the entry, and cleanup() removes it
    // again.
    const Keychain keychain{QStringLiteral("app.tiklo.Tiklo.test-store")};

    // Only builds the store and sends nothing. The simulator has to be listening already, as its
    // address goes into the services; the sleep monitor goes in as a raw pointer and has to
    // outlive the store.
    void makeStore() {
        auto services = ClockStore::Services::make(sim->baseUrl(), *time, defaults->defaults(),
                                                   keychain, sleep.get());
        store = std::make_unique<ClockStore>(services);
    }

    // Boots with `stored` in the secret store and, with a token, waits for the first
    // refresh to end with the user's name (unless the profile is made to fail).
    void boot(std::optional<QString> stored, bool nameExpected = true) {
        if (stored)
            QVERIFY(await(keychain.save(*stored)));
        else
            await(keychain.remove());
        // The secret store is settled before the store exists, because store->boot() looks there
        // for the token.
        makeStore();
        await(store->boot());
        if (stored && nameExpected)
            QTRY_VERIFY(store->userName().has_value());
        else if (stored)
            QTRY_COMPARE(sim->requestsTo(profile).size(), 1);
    }

    void sendSleepSignal(bool goingToSleep) {
        auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                  QStringLiteral("org.freedesktop.login1.Manager"),
                                                  QStringLiteral("PrepareForSleep"));
        message << goingToSleep;
        // Sent from the default session connection, the one that owns logind's name since
        // initTestCase(). The monitor listens for that owner only.
        QVERIFY(QDBusConnection::sessionBus().send(message));
    }

    int statusRequests() const { return static_cast<int>(sim->requestsTo(status).size()); }

private slots:
    void initTestCase() {
        // This test plays logind on the private session bus.
        QVERIFY(QDBusConnection::sessionBus().registerService(
            QStringLiteral("org.freedesktop.login1")));
    }

    void init() {
        time = std::make_unique<ManualTimeSource>();
        sim = std::make_unique<TimebutlerSim>();
        QVERIFY(sim->listen());
        sim->setToken(token);
        // The simulator stamps its answers with the same clock the store reads, so no real time
        // gets into the comparisons. The lambda holds a bare pointer to the clock, which therefore
        // has to outlive the simulator.
        sim->setNowFunction([t = time.get()] { return t->now().toMSecsSinceEpoch(); });
        sim->setWorkSummary(QJsonObject{{"workedMinutes", 95}});
        sim->setProfile(QJsonObject{{"id", "u-1"}, {"name", "Ada"}});
        defaults = std::make_unique<TempDefaults>();
        // A connection of its own makes the monitor a separate peer on the bus, so that the
        // signals reach it from outside. cleanup() closes it under the same name.
        sleep = std::make_unique<SleepMonitor>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("monitor")));
        QVERIFY(sleep->isListening());
    }

    void cleanup() {
        // The store goes first, as it uses all the rest; the simulator goes before the clock it
        // asks for the time. The monitor is dropped before its connection is closed.
        store.reset();
        sleep.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("monitor"));
        sim.reset();
        defaults.reset();
        time.reset();
        await(keychain.remove());
    }

    void withoutATokenNothingIsAsked() {
        boot(std::nullopt);
        QCOMPARE(store->hasToken(), false);
        QCOMPARE(store->state(), ClockState::unknown);
        QVERIFY(!store->canStart() && !store->canPause() && !store->canResume() &&
                !store->canStop() && !store->canCancel());
        // Three poll intervals pass on the clock, then a moment in real time, in which a request
        // sent by mistake would arrive.
        time->advance(ClockStore::pollInterval * 3);
        QTest::qWait(50);
        QVERIFY(sim->requests().isEmpty());
    }

    void bootFetchesStatusSummaryAndProfile() {
        sim->setRunning(time->now().toMSecsSinceEpoch() - 3600 * 1000);
        boot(token);
        QCOMPARE(store->hasToken(), true);
        QCOMPARE(store->state(), ClockState::running);
        QCOMPARE(store->todayWorkedMinutes(), std::optional<qint64>(95));
        QCOMPARE(store->userName(), std::optional<QString>(QStringLiteral("Ada")));
        QCOMPARE(store->errorMessage(), std::nullopt);
        // The clock has not moved since the launch, so the time of the fetch, the store's own time
        // and the clock must agree to the millisecond.
        QCOMPARE(store->fetchedAt(), time->now());
        QCOMPARE(store->now(), store->fetchedAt());
        QVERIFY(store->canPause() && store->canStop() && store->canCancel());
        QVERIFY(!store->canStart() && !store->canResume());
        // The order is part of what is checked: the status comes first, the profile last. boot()
        // above relies on it when it waits for the name.
        const QStringList order = {sim->requests().at(0).path, sim->requests().at(1).path,
                                   sim->requests().at(2).path};
        QCOMPARE(order,
                 (QStringList{"/api/v2/time-clock/status", "/api/v2/time-tracking/work-summary",
                              "/api/v2/user/profile"}));
        for (const auto& r : sim->requests()) {
            QVERIFY(r.header("Authorization") == "Bearer " + token.toUtf8());
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        }
    }

    void theProfileIsAskedOnlyUntilKnown() {
        sim->scriptNext(profile, TimebutlerSim::Scripted::message(500, "down"));
        boot(token, false);
        QCOMPARE(store->userName(), std::nullopt);
        QCOMPARE(store->errorMessage(), std::nullopt); // a lookup failure is silent
        await(store->refresh());
        QCOMPARE(store->userName(), std::optional<QString>(QStringLiteral("Ada")));
        await(store->refresh());
        // The first request failed, the second brought the name, and the third refresh made none.
        // The status was asked for all three times.
        QCOMPARE(sim->requestsTo(profile).size(), 2);
        QCOMPARE(statusRequests(), 3);
    }

    void aFailedSummaryKeepsTheOldValue() {
        boot(token);
        // A number sent as text makes the answer unusable, so it counts as a failure and the 95
        // minutes stay.
        sim->scriptNext(summary, TimebutlerSim::Scripted::raw(200, "{\"workedMinutes\":\"x\"}"));
        await(store->refresh());
        QCOMPARE(store->todayWorkedMinutes(), std::optional<qint64>(95));
        QCOMPARE(store->errorMessage(), std::nullopt);
        // A valid answer without the field is not a failure: it says there is no value, and the
        // old one is cleared.
        sim->setWorkSummary(QJsonObject{});
        await(store->refresh());
        QCOMPARE(store->todayWorkedMinutes(), std::nullopt); // an answer without the field
    }

    // The messages are the store's own wording, chosen by code: for the 401 the body's "gone" is
    // not shown. The last row is a 200 with valid JSON that is an array, which must count as a
    // failure as well.
    void aFailedRefreshKeepsTheLastStatus_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << 500 << QByteArray("<html>") << "Timebutler error (500)";
        QTest::newRow("revoked token")
            << 401 << QByteArray("{\"message\":\"gone\"}") << "Token invalid or revoked";
        QTest::newRow("conflict") << 409 << QByteArray() << "Clock was changed elsewhere";
        QTest::newRow("nonsense") << 200 << QByteArray("[1]")
                                  << "Unexpected response from Timebutler";
    }
    void aFailedRefreshKeepsTheLastStatus() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Started two hours ago and paused ten minutes ago, so there is a full status that a
        // failed refresh could damage.
        sim->setPaused(time->now().toMSecsSinceEpoch() - 7200 * 1000,
                       time->now().toMSecsSinceEpoch() - 600 * 1000);
        boot(token);
        const auto before = store->status();
        const QDateTime fetched = store->fetchedAt();
        // Without this step the time of the last good fetch would equal the current time, and the
        // checks could not tell a kept fetchedAt from a new one.
        time->advance(5s);
        sim->scriptNext(status, TimebutlerSim::Scripted::raw(code, body));
        await(store->refresh());
        QCOMPARE(store->errorMessage(), std::optional<QString>(message));
        QVERIFY(store->status() == before);
        QCOMPARE(store->fetchedAt(), fetched);
        // Holds for the 401 row too: a refused refresh only reports the error and does not drop
        // the token.
        QCOMPARE(store->hasToken(), true);
        QCOMPARE(store->state(), ClockState::paused);
        QCOMPARE(store->now(), time->now()); // the displays go on counting

        // The scripted answer is used up, so this refresh succeeds; it must clear the error and
        // move fetchedAt on by the five seconds.
        await(store->refresh());
        QCOMPARE(store->errorMessage(), std::nullopt);
        QCOMPARE(store->fetchedAt(), time->now());
    }

    void aVanishedTokenIsForgotten() {
        boot(token);
        // Takes the token from the client behind the store's back. The store notices at its next
        // refresh, and counts it as having no token, not as an error to report.
        store->client().setToken(std::nullopt);
        QSignalSpy errorSpy(store.get(), &ClockStore::errorMessageChanged);
        await(store->refresh());
        QCOMPARE(store->hasToken(), false);
        QCOMPARE(store->errorMessage(), std::nullopt);
        QCOMPARE(errorSpy.count(), 0);
        QVERIFY(!store->canCancel());
    }

    void setTokenTrimsStoresAndUses() {
        boot(std::nullopt);
        sim->setIdle();
        QVERIFY(await(store->setToken(QStringLiteral("  \t") + token + QStringLiteral(" \n"))));
        QCOMPARE(await(keychain.read()), std::optional<QString>(token));
        QCOMPARE(store->hasToken(), true);
        QCOMPARE(store->state(), ClockState::idle);
        QVERIFY(store->canStart());
        // Booting without a token sends nothing, so the first request on the list comes from
        // setToken() and shows that the trimmed text was already used for the check.
        QVERIFY(sim->requests().first().header("Authorization") == "Bearer " + token.toUtf8());
    }

    void setTokenWithOnlySpacesChangesNothing() {
        boot(token);
        sim->clearRequests();
        // After trimming nothing is left. That must neither replace the working token nor cause a
        // request.
        QVERIFY(!await(store->setToken(QStringLiteral("   \n "))));
        QCOMPARE(await(keychain.read()), std::optional<QString>(token));
        QCOMPARE(store->hasToken(), true);
        QVERIFY(store->client().token() == std::optional<QString>(token));
        QVERIFY(sim->requests().isEmpty());
    }

    void aRejectedTokenReportsFalse() {
        boot(std::nullopt);
        // The result works as a bool and also carries the reason. The reason goes to the caller
        // alone and not into errorMessage().
        const ClockStore::TokenCheck rejected =
            await(store->setToken(QStringLiteral("wrong-token")));
        QVERIFY(!rejected);
        QCOMPARE(rejected.message, QStringLiteral("Token invalid or revoked"));
        // Neither stored nor used; the store itself has nothing to report.
        QCOMPARE(store->errorMessage(), std::nullopt);
        QCOMPARE(store->hasToken(), false);
        QVERIFY(!await(keychain.read()));
        // A new token asks for the name again.
        QVERIFY(await(store->setToken(token)));
        QCOMPARE(store->errorMessage(), std::nullopt);
        QCOMPARE(store->userName(), std::optional<QString>(QStringLiteral("Ada")));
    }

    void removeTokenForgetsEverything() {
        sim->setRunning(time->now().toMSecsSinceEpoch() - 60 * 1000);
        boot(token);
        // Gives the store an error first, so that the removal has one to clear.
        sim->scriptNext(status, TimebutlerSim::Scripted::message(401, "revoked"));
        await(store->refresh());
        QVERIFY(store->errorMessage().has_value());
        QSignalSpy permissions(store.get(), &ClockStore::permissionsChanged);
        store->removeToken();
        QCOMPARE(store->hasToken(), false);
        QVERIFY(!store->hasStatus());
        QCOMPARE(store->state(), ClockState::unknown);
        QCOMPARE(store->userName(), std::nullopt);
        QCOMPARE(store->todayWorkedMinutes(), std::nullopt);
        QCOMPARE(store->errorMessage(), std::nullopt);
        QVERIFY(!store->canStop());
        // Pause, stop and cancel all fall away together, yet listeners are told once.
        QCOMPARE(permissions.count(), 1);
        // removeToken() is not awaited. The store's own values are cleared when it returns, but
        // the entry in the secret store goes a little later.
        QTRY_COMPARE(await(keychain.read()), std::nullopt);
        // The timers go on; their refreshes return at once.
        sim->clearRequests();
        time->advance(ClockStore::pollInterval);
        QTest::qWait(50);
        QVERIFY(sim->requests().isEmpty());
    }

    void theTickMovesNow() {
        boot(token);
        QSignalSpy nowSpy(store.get(), &ClockStore::nowChanged);
        const QDateTime fetched = store->fetchedAt();
        time->advance(3s);
        // An advance of three seconds runs each of the three ticks on the way, not one at the end.
        QCOMPARE(nowSpy.count(), 3);
        QCOMPARE(store->now(), fetched.addSecs(3));
        QCOMPARE(store->fetchedAt(), fetched);
    }

    void thePollRefreshesEveryMinute() {
        boot(token);
        QCOMPARE(statusRequests(), 1);
        time->advance(59s);
        QTest::qWait(20);
        QCOMPARE(statusRequests(), 1);
        // Exactly at 60 seconds the second request is due. The 120 seconds after it contain two
        // more polls, at 120 and 180, which makes four with the one from boot.
        time->advance(1s);
        QTRY_COMPARE(statusRequests(), 2);
        time->advance(120s);
        QTRY_COMPARE(statusRequests(), 4);
    }

    void aWakeRefreshesThreeSecondsLaterOnce() {
        boot(token);
        QSignalSpy woke(sleep.get(), &SleepMonitor::woke);
        sendSleepSignal(true);
        sendSleepSignal(false);
        sendSleepSignal(false); // logind may say it twice
        QVERIFY(woke.wait(2000));
        // Leaves time for the repeated signal to arrive, so that the count of one means it was
        // ignored and not just late.
        QTest::qWait(50);
        QCOMPARE(woke.count(), 1);
        // Stops 100 ms short of the three seconds to show that nothing is sent early. The whole
        // test moves the clock by 13 seconds, well below the poll interval, so no poll can be
        // mistaken for the wake.
        time->advance(2900ms);
        QTest::qWait(20);
        QCOMPARE(statusRequests(), 1);
        time->advance(100ms);
        QTRY_COMPARE(statusRequests(), 2);
        time->advance(10s);
        QTest::qWait(50);
        QCOMPARE(statusRequests(), 2);
    }

    void wakeSignalsFromOthersAreIgnored() {
        boot(token);
        QSignalSpy woke(sleep.get(), &SleepMonitor::woke);
        // Another connection on the bus, not the owner of org.freedesktop.login1.
        auto other =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
        // Sends the same pair as a real sleep and wake. Only the sender differs, so only the
        // sender can be the reason for the silence.
        for (bool going : {true, false}) {
            auto message =
                QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                           QStringLiteral("PrepareForSleep"));
            message << going;
            QVERIFY(other.send(message));
        }
        QVERIFY(!woke.wait(300));
        QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
    }

    // "01011" thus means pause, stop and cancel. A terminal flag takes away its own command only:
    // with stopOnlyOnTerminal the session can still be cancelled. Pausing and resuming share one
    // flag, and a status that is missing or unknown allows nothing.
    void permissions_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // start pause resume stop cancel as 0/1
        QTest::newRow("idle") << QByteArray(R"({"status":"idle"})") << "10000";
        QTest::newRow("idle, start at terminal")
            << QByteArray(R"({"status":"idle","startOnlyOnTerminal":true})") << "00000";
        QTest::newRow("running") << QByteArray(R"({"status":"running","startTimestamp":1})")
                                 << "01011";
        QTest::newRow("running, pause at terminal")
            << QByteArray(R"({"status":"running","pauseOnlyOnTerminal":true})") << "00011";
        QTest::newRow("running, stop at terminal")
            << QByteArray(R"({"status":"running","stopOnlyOnTerminal":true})") << "01001";
        QTest::newRow("paused") << QByteArray(R"({"status":"paused"})") << "00111";
        QTest::newRow("paused, pause at terminal")
            << QByteArray(R"({"status":"paused","pauseOnlyOnTerminal":true})") << "00011";
        QTest::newRow("waiting") << QByteArray(R"({"status":"waiting"})") << "00011";
        QTest::newRow("flags false")
            << QByteArray(R"({"status":"idle","startOnlyOnTerminal":false})") << "10000";
        QTest::newRow("unknown text") << QByteArray(R"({"status":"vacation"})") << "00000";
        QTest::newRow("no status") << QByteArray(R"({})") << "00000";
    }
    void permissions() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Scripted before boot(), whose only status request takes it, so the flags come from this
        // body alone.
        sim->scriptNext(status, TimebutlerSim::Scripted::raw(200, body));
        boot(token);
        const QString got = QString::number(store->canStart()) +
                            QString::number(store->canPause()) +
                            QString::number(store->canResume()) +
                            QString::number(store->canStop()) + QString::number(store->canCancel());
        QCOMPARE(got, expected);
    }

    void changesAreSignalledOnce() {
        sim->setRunning(time->now().toMSecsSinceEpoch() - 60 * 1000);
        boot(token);
        QSignalSpy stateSpy(store.get(), &ClockStore::stateChanged);
        QSignalSpy permissionSpy(store.get(), &ClockStore::permissionsChanged);
        QSignalSpy errorSpy(store.get(), &ClockStore::errorMessageChanged);
        QSignalSpy nameSpy(store.get(), &ClockStore::userNameChanged);
        // Two refreshes with unchanged answers must stay silent.
        await(store->refresh());
        await(store->refresh());
        QCOMPARE(stateSpy.count(), 0);
        QCOMPARE(permissionSpy.count(), 0);
        QCOMPARE(errorSpy.count(), 0);
        QCOMPARE(nameSpy.count(), 0);
        sim->setIdle();
        await(store->refresh());
        QCOMPARE(stateSpy.count(), 1);
        // From running to idle the flags go from 01011 to 10000. Four of the five change, but they
        // are reported in one signal.
        QCOMPARE(permissionSpy.count(), 1);
    }

    void padConnectedIsWritten() {
        // The value needs neither a token nor a boot, so the store is only built. Setting it a
        // second time to the same value sends no signal.
        makeStore();
        QSignalSpy spy(store.get(), &ClockStore::padConnectedChanged);
        store->setPadConnected(true);
        store->setPadConnected(true);
        QCOMPARE(store->padConnected(), true);
        QCOMPARE(spy.count(), 1);
    }

    void theTokenStaysInTheSecretStore() {
        boot(std::nullopt);
        // Stores an ordinary setting beside the token check, as the settings are one of the two
        // places searched below.
        defaults->defaults().setValue(QStringLiteral("padKeys"), false);
        QVERIFY(await(store->setToken(token)));
        const QByteArray needle = token.toUtf8();
        for (const QString& dir : {QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")),
                                   QFileInfo(defaults->filePath()).absolutePath()}) {
            // An unset XDG_CONFIG_HOME gives an empty name, which is skipped. The folder of the
            // settings file is searched in either case, down through its subfolders.
            if (dir.isEmpty())
                continue;
            QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains(needle), qPrintable(file.fileName()));
            }
        }
    }
};

// Nothing is drawn here, so an application object without a GUI is enough; its event loop carries
// the network and bus traffic.
QTEST_GUILESS_MAIN(TestClockStore)
#include "tst_clockstore.moc"
