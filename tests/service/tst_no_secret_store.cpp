#include "ManualTimeSource.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "clock/ClockStore.h"
#include "service/Keychain.h"

#include <QTest>

// Runs with a session bus address that leads nowhere, as on a desktop without
// any secret store: nothing is stored, nothing crashes, and the app goes on
// as without a token.
class TestNoSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(qgetenv("DBUS_SESSION_BUS_ADDRESS").contains("nonexistent"),
                 "run through CTest, which points the session bus nowhere");
    }

    // The settings then say that the token cannot be kept.
    void noSecretServiceIsAvailable() { QVERIFY(!Keychain::isAvailable()); }

    void keychainReportsNothing() {
        const Keychain keychain(QStringLiteral("app.tiklo.Tiklo.test-nowhere"));
        QCOMPARE(await(keychain.read()), std::nullopt);
        QCOMPARE(await(keychain.save(QStringLiteral("never-stored"))), false);
        await(keychain.remove());
    }

    void theStoreRunsWithoutAToken() {
        TimebutlerSim sim;
        QVERIFY(sim.listen());
        sim.setToken(QStringLiteral("nowhere-token"));
        ManualTimeSource time;
        TempDefaults defaults;
        auto services =
            ClockStore::Services::make(sim.baseUrl(), time, defaults.defaults(),
                                       Keychain(QStringLiteral("app.tiklo.Tiklo.test-nowhere")));
        ClockStore store(services);
        await(store.boot());
        QCOMPARE(store.hasToken(), false);
        time.advance(ClockStore::pollInterval);
        QTest::qWait(20);
        QVERIFY(sim.requests().isEmpty());

        // A token the store can't keep is still used until the app ends.
        QVERIFY(await(store.setToken(QStringLiteral("nowhere-token"))));
        QCOMPARE(store.hasToken(), true);
        QCOMPARE(sim.requestsTo(QStringLiteral("time-clock/status")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNoSecretStore)
#include "tst_no_secret_store.moc"
