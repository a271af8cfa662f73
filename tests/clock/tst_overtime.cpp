/*
 * Drives the overtime reminder from a status reply to the message that reaches the notification
 * server. Each test feeds a reply to the store through the fixture, lets the notifier check the
 * store, then looks at what the server received and at what was written to the user defaults. The
 * defaults carry both the settings and the session last reminded of, so they link one check to the
 * next, even across notifiers. Times come from the fixture's clock, which a test can set or
 * advance. init builds the objects afresh for every test and row.
 */
#include "NotificationServer.h"
#include "StoreFixture.h"
#include "clock/OvertimeNotifier.h"
#include "clock/Prefs.h"
#include "platform/Notifications.h"
#include "platform/UserDefaults.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
// A status reply for a running session. The start is in milliseconds since the epoch, the time
// worked in seconds. The two are independent, so a test can give a start that doesn't match the
// time worked.
QByteArray running(qint64 start, qint64 worked) {
    return QStringLiteral(R"({"status":"running","startTimestamp":%1,"workTimeElapsedSeconds":%2})")
        .arg(start)
        .arg(worked)
        .toUtf8();
}
} // namespace

// The overtime limit, the overtime shown, and the one reminder per session,
// posted to a notification server played by the test on the private session bus.
class TestOvertime : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<NotificationServer> server;
    std::unique_ptr<Notifications> notifications;
    std::unique_ptr<OvertimeNotifier> notifier;
    // Both accessors reach through the fixture, so they may be used only between its creation in
    // init and its reset in cleanup.
    UserDefaults& defaults() { return f->defaults->defaults(); }
    ClockStore& store() { return *f->store; }

    // Replaces the current notifier but keeps the defaults. What a new notifier knows of earlier
    // reminders can then come only from there.
    void makeNotifier() {
        notifier = std::make_unique<OvertimeNotifier>(*notifications, defaults());
    }
    // Checks now and gives the notification server time to hear of it.
    void check() {
        notifier->check(store());
        QTest::qWait(50);
    }

private slots:
    // The server goes first so that its name is on the bus before a client is made. The default
    // settings are registered before the fixture boots, so the store starts with them in place.
    void init() {
        server = std::make_unique<NotificationServer>();
        QVERIFY(server->isRegistered());
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-overtime"));
        Prefs::registerDefaults(defaults());
        f->boot();
        notifications = std::make_unique<Notifications>(QDBusConnection::sessionBus(),
                                                        QStringLiteral("app.tiklo.Tiklo"));
        makeNotifier();
    }
    // Takes things down in the reverse order of init: the notifier was built on the notifications
    // and the fixture's defaults, so it goes before both.
    void cleanup() {
        notifier.reset();
        notifications.reset();
        f.reset();
        server.reset();
    }

    void limit_data() {
        QTest::addColumn<bool>("reminder");
        QTest::addColumn<double>("hours");
        QTest::addColumn<qint64>("limit"); // -1: none
        QTest::newRow("default") << true << 8.0 << qint64(28800);
        QTest::newRow("half hours") << true << 8.5 << qint64(30600);
        // 0.5 / 3600 hours is half a second, which becomes a limit of 1 and not 0.
        QTest::newRow("half a second rounds up") << true << 0.5 / 3600 << qint64(1);
        // A reminder that is off, or hours of zero or less, mean no limit at all, not a limit of
        // zero that every session would pass at once.
        QTest::newRow("off") << false << 8.0 << qint64(-1);
        QTest::newRow("zero hours") << true << 0.0 << qint64(-1);
        QTest::newRow("negative hours") << true << -2.0 << qint64(-1);
    }
    void limit() {
        QFETCH(bool, reminder);
        QFETCH(double, hours);
        QFETCH(qint64, limit);
        defaults().setValue(Prefs::overtimeReminder, reminder);
        defaults().setValue(Prefs::overtimeHours, hours);
        QCOMPARE(ClockStore::overtimeLimit(defaults()).value_or(-1), limit);
    }

    void exactlyAtTheLimitRemindsOnce() {
        // The fixture's ms() takes an offset in seconds from its clock and gives milliseconds.
        const qint64 start = f->ms(-8 * 3600);
        f->applyStatus(running(start, 8 * 3600));
        // Reaching the limit already counts: the overtime is present with the value 0, which
        // differs from the nullopt of a session under the limit.
        QCOMPARE(store().overtimeSeconds(), std::optional<qint64>(0));
        check();
        QCOMPARE(server->received().size(), 1);
        const auto& n = server->received().first();
        QCOMPARE(n.summary, QStringLiteral("Overtime"));
        // The message names the start in local time, so the expected text is made from the same
        // instant instead of being fixed.
        const QString since = QDateTime::fromMSecsSinceEpoch(start).toLocalTime().toString("HH:mm");
        QCOMPARE(n.body,
                 QStringLiteral("You've worked 8:00 since %1, past your 8:00 h. Time to wrap up?")
                     .arg(since));
        QCOMPARE(n.appName, QStringLiteral("Tiklo"));
        QCOMPARE(n.appIcon, QStringLiteral("app.tiklo.Tiklo"));
        QCOMPARE(n.hints.value("desktop-entry").toString(), QStringLiteral("app.tiklo.Tiklo"));
        // An id of 0 asks the server for a new notification instead of the replacement of an older
        // one.
        QCOMPARE(n.replacesId, 0u);
        // The session is remembered by its start, kept as seconds in a double, hence the division
        // by 1000.0.
        QCOMPARE(defaults().doubleValue(Prefs::overtimeAlertedSession), start / 1000.0);

        // The overtime grows with the clock from 0 to 5 seconds without a new status reply, and
        // none of the five checks may post again.
        for (int i = 0; i < 5; ++i) {
            f->time->advance(1s);
            check();
        }
        QCOMPARE(server->received().size(), 1);
        QCOMPARE(store().overtimeSeconds(), std::optional<qint64>(5));
    }

    void justUnderTheLimitIsNoOvertime() {
        // The session began only an hour ago but reports one second less than 8 hours of work. The
        // time worked decides, not the time since the start.
        f->applyStatus(running(f->ms(-3600), 8 * 3600 - 1));
        QCOMPARE(store().overtimeSeconds(), std::nullopt);
        check();
        QVERIFY(server->received().isEmpty());
    }

    void raisingTheLimitAfterwardsDoesNotRemindAgain() {
        f->applyStatus(running(f->ms(-9 * 3600), 9 * 3600));
        check();
        defaults().setValue(Prefs::overtimeHours, 8.5);
        // 9 hours worked less the new limit of 8.5 hours leaves 1800 seconds. The session is still
        // over the limit, so only the remembered start holds back a second reminder.
        QCOMPARE(store().overtimeSeconds(), std::optional<qint64>(1800));
        check();
        QCOMPARE(server->received().size(), 1);
    }

    void pausingHidesOvertimeAndResumingBringsItBack() {
        const qint64 start = f->ms(-9 * 3600);
        f->applyStatus(running(start, 9 * 3600));
        check();
        f->applyStatus(
            QStringLiteral(R"({"status":"paused","startTimestamp":%1,"pauseTimestamp":%2,)"
                           R"("workTimeElapsedSeconds":32400})")
                .arg(start)
                .arg(f->ms())
                .toUtf8());
        QCOMPARE(store().overtimeSeconds(), std::nullopt);
        // The resumed session has the same start as before the pause, so it is the same session
        // and the reminder already given still counts.
        f->applyStatus(running(start, 9 * 3600));
        QCOMPARE(store().overtimeSeconds(), std::optional<qint64>(3600));
        check();
        QCOMPARE(server->received().size(), 1);
    }

    void aNewSessionGetsItsOwnReminder() {
        f->applyStatus(running(f->ms(-9 * 3600), 9 * 3600));
        check();
        // Another start makes another session. This one has worked 8 hours and 60 seconds, so it
        // is over the limit by itself.
        f->applyStatus(running(f->ms(-8 * 3600 - 60), 8 * 3600 + 60));
        check();
        QCOMPARE(server->received().size(), 2);
        QVERIFY(server->received().at(0).hints.value("desktop-entry").isValid());
    }

    void aRestartDoesNotRepeatIt() {
        f->applyStatus(running(f->ms(-9 * 3600), 9 * 3600));
        check();
        makeNotifier(); // the next start of the app
        check();
        QCOMPARE(server->received().size(), 1);
    }

    void noReminder_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("reminder off") << Prefs::overtimeReminder << QVariant(false);
        QTest::newRow("zero hours") << Prefs::overtimeHours << QVariant(0.0);
    }
    void noReminder() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        defaults().setValue(key, value);
        // Twelve hours would be well past the default limit, so the missing reminder can come only
        // from the changed setting.
        f->applyStatus(running(f->ms(-12 * 3600), 12 * 3600));
        QCOMPARE(store().overtimeSeconds(), std::nullopt);
        check();
        notifier->requestPermissionIfNeeded();
        // With no limit in force there is nothing to remind of, so permission isn't asked for
        // either.
        QVERIFY(!notifier->asked());
        QVERIFY(server->received().isEmpty());
    }

    void aRefreshErrorSuspendsIt() {
        const qint64 start = f->ms(-9 * 3600);
        f->applyStatus(running(start, 9 * 3600));
        // The failing reply must be lined up before the refresh that is to receive it.
        f->sim->scriptNext(QStringLiteral("time-clock/status"),
                           TimebutlerSim::Scripted::raw(500, ""));
        await(store().refresh());
        QVERIFY(store().errorMessage());
        QCOMPARE(store().overtimeSeconds(), std::nullopt);
        // This check must not mark the session as reminded. If it did, the reminder expected after
        // the recovery below would never come.
        check();
        QVERIFY(server->received().isEmpty());
        f->applyStatus(running(start, 9 * 3600));
        check();
        QCOMPARE(server->received().size(), 1);
    }

    void theBackdatedStartIsNamedButTheSessionKeys() {
        const QDateTime nine(QDate(2026, 12, 16), QTime(9, 0));
        const QDateTime seven(QDate(2026, 12, 16), QTime(7, 0));
        f->time->setNow(nine.addSecs(6 * 3600 + 60)); // 15:01 local
        const qint64 start = nine.toMSecsSinceEpoch();
        // The earlier start applies to the session whose start is given here, in milliseconds. The
        // earlier start itself is kept in seconds.
        defaults().setValue(Prefs::backdateSession, start);
        defaults().setValue(Prefs::backdateStart, seven.toMSecsSinceEpoch() / 1000.0);
        f->applyStatus(running(start, 6 * 3600 + 60));
        // 6 hours and 1 minute since 09:00, plus the 2 hours from 07:00 to 09:00, make 8 hours and
        // 1 minute, just over the default limit.
        QCOMPARE(store().workSeconds(), 8 * 3600 + 60);
        check();
        QCOMPARE(server->received().size(), 1);
        QVERIFY2(server->received().first().body.contains(QStringLiteral("since 07:00")),
                 qPrintable(server->received().first().body));
        // The remembered key stays the 09:00 start from the service, though the message says
        // 07:00.
        QCOMPARE(defaults().doubleValue(Prefs::overtimeAlertedSession), start / 1000.0);
    }

    void askingHappensOnceWhileTheReminderIsOn() {
        defaults().setValue(Prefs::overtimeReminder, false);
        // A call while the reminder is off must leave asked() false, or turning the reminder on
        // later would not lead to a request.
        notifier->requestPermissionIfNeeded();
        QVERIFY(!notifier->asked());
        defaults().setValue(Prefs::overtimeReminder, true);
        notifier->requestPermissionIfNeeded();
        QVERIFY(notifier->asked());
    }

    void withoutANotificationServerTheSessionStillCountsAsReminded() {
        server.reset();
        // Lets the event loop run so that the server's departure is noticed before the next post.
        QTest::qWait(50);
        const qint64 start = f->ms(-9 * 3600);
        f->applyStatus(running(start, 9 * 3600));
        check();
        // The session is marked though nothing could be shown, so later checks don't try again for
        // it.
        QCOMPARE(defaults().doubleValue(Prefs::overtimeAlertedSession), start / 1000.0);
        // Posting directly shows that the server is really gone: the result is false.
        QVERIFY(!await(notifications->post("x", "t", "b")));
    }

    void postingTheSameIdentifierReplaces() {
        QVERIFY(await(notifications->post("tiklo-overtime-1", "Overtime", "one")));
        QVERIFY(await(notifications->post("tiklo-overtime-1", "Overtime", "two")));
        QVERIFY(await(notifications->post("tiklo-overtime-2", "Overtime", "three")));
        QCOMPARE(server->received().size(), 3);
        // The second post carries the id the server gave the first, while another identifier
        // starts again with 0. The server records each call, so a replacement still counts among
        // the three.
        QCOMPARE(server->received().at(1).replacesId, server->received().at(0).id);
        QCOMPARE(server->received().at(2).replacesId, 0u);
    }
};

QTEST_GUILESS_MAIN(TestOvertime)
#include "tst_overtime.moc"
