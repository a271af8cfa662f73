// Coming back to the desk: the question about the time away while the clock ran,
// answered through its buttons, with the exact requests the simulator receives; and
// the clock-in reminder, answered through a notification server the test plays on
// the test session's bus.
#include "FlowFixture.h"
#include "IdleStandIns.h"
#include "NotificationServer.h"
#include "PrivateBus.h"
#include "app/AwayFlow.h"
#include "clock/Prefs.h"
#include "dialogs/AwayQuestion.h"
#include "dialogs/DialogHost.h"
#include "platform/IdleMonitor.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using Scripted = TimebutlerSim::Scripted;

namespace {

const QString entry = QStringLiteral("POST time-tracking/clock-entry");
const QString cancel = QStringLiteral("POST time-clock/cancel");
const QString start = QStringLiteral("POST time-clock/start");
const QString question = QStringLiteral("You were away from 10:12 to 10:54 (0:42 h).");
const QString reminderTitle = QStringLiteral("Working since 10:54?");

} // namespace

class TestAwayFlow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FlowFixture> f;
    std::unique_ptr<NotificationServer> server;
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    ClockStore& store() { return f->store(); }
    UserDefaults& options() { return f->defaults->defaults(); }
    AwayFlow& away() { return app().away(); }

    // Launched at 10:54, the clock running since 08:00 with half an hour of breaks.
    void launchRunning(bool confirmStop = false) {
        f = std::make_unique<FlowFixture>(berlin(10, 54));
        options().setValue(Prefs::confirmStop, confirmStop);
        sim().setRunning(f->ms(berlin(8, 0)), 30 * 60);
        f->launch();
        QCOMPARE(store().state(), ClockState::running);
    }
    void launchIdle() {
        f = std::make_unique<FlowFixture>(berlin(10, 54));
        f->launch();
        QCOMPARE(store().state(), ClockState::idle);
    }
    // Away from 10:12 until now (10:54), and the question up.
    void backFromTheUsualBreak() {
        away().back(berlin(10, 12), berlin(10, 54));
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(question));
    }
    // The one finished entry the service holds: 08:00 to 10:12 with the breaks.
    void expectEntryUntilLeaving() {
        const auto entries = f->bodies(QStringLiteral("time-tracking/clock-entry"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(qint64(entries[0]["startTimestamp"].toDouble()), f->ms(berlin(8, 0)));
        QCOMPARE(qint64(entries[0]["endTimestamp"].toDouble()), f->ms(berlin(10, 12)));
        QCOMPARE(entries[0]["pauseSeconds"].toInt(-1), 30 * 60);
    }
    // The next dialog is up once it shows `text` (the one answered may still be going).
    bool nextShows(const QString& text) {
        return QTest::qWaitFor([&] { return f->dialog->waitForPanel() && f->dialog->shows(text); });
    }
    bool nextTitled(const QString& title) {
        return QTest::qWaitFor(
            [&] { return f->dialog->waitForPanel() && f->dialog->showsTitle(title); });
    }
    QList<NotificationServer::Notification> reminders() const {
        QList<NotificationServer::Notification> found;
        for (const auto& n : server->received())
            if (n.summary.startsWith(QStringLiteral("Working since")))
                found << n;
        return found;
    }

private slots:
    void init() {
        server = std::make_unique<NotificationServer>();
        QVERIFY(server->isRegistered());
    }
    void cleanup() {
        f.reset();
        server.reset();
    }

    void keepSendsNothing() {
        launchRunning();
        backFromTheUsualBreak();
        QCOMPARE(f->dialog->buttonTexts(),
                 (QStringList{"Stop at 10:12…", "Count as break", "Keep"}));
        QVERIFY(f->dialog->press("Keep"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), QStringList());
        QCOMPARE(store().state(), ClockState::running);
    }

    // End to end from the desktop: the screen locked at 10:12 and unlocked at 10:54,
    // told by a stand-in for the screen saver on a bus of the test's own (which tells
    // no idle time, so the unlock is the return), gives the question about exactly that.
    void aLockedScreenIsTimeAway() {
        f = std::make_unique<FlowFixture>(berlin(10, 12));
        sim().setRunning(f->ms(berlin(8, 0)), 30 * 60);
        f->launch();
        PrivateBus session, system;
        QVERIFY(session.isRunning() && system.isRunning());
        ScreenSaverStandIn screenSaver(session.address(), [this] { return f->time->now(); });
        screenSaver.refuseIdleTime = true;
        QVERIFY(screenSaver.isRunning());
        IdleMonitor monitor(*f->time, session.connect(QStringLiteral("away-session")),
                            system.connect(QStringLiteral("away-system")));
        app().setIdleMonitor(&monitor);
        QTRY_VERIFY(screenSaver.activeCalls >= 1);

        screenSaver.sendActiveChanged(true);
        QTRY_VERIFY(monitor.isAway());
        f->time->advance(std::chrono::minutes(42));
        QSignalSpy back(&monitor, &IdleMonitor::back);
        screenSaver.sendActiveChanged(false);
        QTRY_COMPARE(back.count(), 1);
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(question));
        QVERIFY(f->dialog->press("Keep"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), QStringList());
        app().setIdleMonitor(nullptr);
    }

    // Escape and Return keep the time as work: only a click sends anything.
    void keysKeep_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void keysKeep() {
        QFETCH(int, key);
        launchRunning();
        backFromTheUsualBreak();
        f->dialog->key(Qt::Key(key));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), QStringList());
    }

    // The session ends when the user left: the entry first, then the session goes.
    // The form is asked as the stop flow asks it, counting the session to 10:12.
    void stopAtLeaving_data() {
        QTest::addColumn<bool>("confirmStop");
        QTest::newRow("with the form") << true;
        QTest::newRow("without the form") << false;
    }
    void stopAtLeaving() {
        QFETCH(bool, confirmStop);
        launchRunning(confirmStop);
        backFromTheUsualBreak();
        QVERIFY(f->dialog->press("Stop at 10:12…"));
        if (confirmStop) {
            // 08:00 to 10:12 less the half-hour break.
            QVERIFY(nextShows(QStringLiteral("This session: 1:42 h worked.")));
            f->dialog->typeInto("note", "Left for the dentist");
            QVERIFY(f->dialog->press("Stop and save"));
        }
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), (QStringList{entry, cancel}));
        expectEntryUntilLeaving();
        const auto body = f->bodies(QStringLiteral("time-tracking/clock-entry")).first();
        QCOMPARE(body["remarks"].toString(), confirmStop ? "Left for the dentist" : "");
        QCOMPARE(store().state(), ClockState::idle);
        QCOMPARE(sim().clockState(), SimClockState::Idle);
    }

    // The gap becomes the break it was: the morning ends at 10:12, a new session now.
    void countAsBreak() {
        launchRunning();
        backFromTheUsualBreak();
        QVERIFY(f->dialog->press("Count as break"));
        QVERIFY(f->flowEnds());
        QVERIFY(QTest::qWaitFor([&] { return sim().changes().size() == 3; }, 5000));
        QCOMPARE(sim().changes(), (QStringList{entry, cancel, start}));
        expectEntryUntilLeaving();
        QCOMPARE(sim().clockState(), SimClockState::Running);
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(store().startedAt().value_or(QDateTime()), berlin(10, 54));
    }

    // Refused entry: nothing is discarded and the notice says why.
    void entryRefused() {
        launchRunning();
        backFromTheUsualBreak();
        sim().scriptNext("time-tracking/clock-entry",
                         Scripted::message(400, "The entry overlaps another one"));
        QVERIFY(f->dialog->press("Stop at 10:12…"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), QStringList{entry});
        QCOMPARE(sim().clockState(), SimClockState::Running);
        QVERIFY(store().noticeIsError());
        QVERIFY2(
            store().noticeText().startsWith(QStringLiteral("Your session wasn’t ended at 10:12")),
            qPrintable(store().noticeText()));
    }

    // The entry is in but the session could not be discarded: said so, and tried again
    // on the user's word, never the entry twice.
    void discardFailsThenRetried() {
        launchRunning();
        backFromTheUsualBreak();
        sim().scriptNext("time-clock/cancel", Scripted::message(500, "Maintenance"));
        QVERIFY(f->dialog->press("Stop at 10:12…"));
        QVERIFY(nextTitled("Still *running*"));
        QCOMPARE(sim().changes(), (QStringList{entry, cancel}));
        QCOMPARE(sim().clockState(), SimClockState::Running);
        QVERIFY(f->dialog->press("Try again"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), (QStringList{entry, cancel, cancel}));
        QCOMPARE(sim().savedEntries().size(), 1);
        QCOMPARE(sim().clockState(), SimClockState::Idle);
        QCOMPARE(store().state(), ClockState::idle);
    }

    // Stopped (or started again) elsewhere while the question was open: nothing sent.
    void sessionChangedMeanwhile_data() {
        QTest::addColumn<bool>("startedAgain");
        QTest::newRow("stopped") << false;
        QTest::newRow("started again") << true;
    }
    void sessionChangedMeanwhile() {
        QFETCH(bool, startedAgain);
        launchRunning();
        backFromTheUsualBreak();
        if (startedAgain)
            sim().setRunning(f->ms(berlin(10, 40)));
        else
            sim().setIdle();
        QVERIFY(f->dialog->press("Count as break"));
        QVERIFY(nextTitled("Nothing *sent*"));
        QVERIFY(f->dialog->press("OK"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), QStringList());
    }

    // Later periods while the question is open widen the one question.
    void laterPeriodsWidenTheOneQuestion() {
        launchRunning();
        backFromTheUsualBreak();
        QPointer<AwayQuestion> open = away().openQuestion();
        QVERIFY(open);
        away().back(berlin(10, 5), berlin(10, 30));
        away().back(berlin(10, 40), berlin(11, 20));
        QCOMPARE(away().openQuestion(), open.data());
        QVERIFY(f->dialog->shows(QStringLiteral("You were away from 10:05 to 11:20 (1:15 h).")));
        QVERIFY(f->dialog->press("Stop at 10:05…"));
        QVERIFY(f->flowEnds());
        const auto entries = f->bodies(QStringLiteral("time-tracking/clock-entry"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(qint64(entries[0]["endTimestamp"].toDouble()), f->ms(berlin(10, 5)));
    }

    // No question: too short, the option off, a break going on, or away before the
    // session began.
    void noQuestion_data() {
        QTest::addColumn<int>("awayMinutes");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QDateTime>("since");
        QTest::newRow("shorter than the option") << 60 << false << berlin(10, 12);
        QTest::newRow("option off") << 0 << false << berlin(10, 12);
        QTest::newRow("on a break") << 15 << true << berlin(10, 12);
        QTest::newRow("before the session") << 15 << false << berlin(7, 30);
    }
    void noQuestion() {
        QFETCH(int, awayMinutes);
        QFETCH(bool, paused);
        QFETCH(QDateTime, since);
        f = std::make_unique<FlowFixture>(berlin(10, 54));
        options().setValue(Prefs::awayMinutes, awayMinutes);
        if (paused)
            sim().setPaused(f->ms(berlin(8, 0)), f->ms(berlin(10, 10)));
        else
            sim().setRunning(f->ms(berlin(8, 0)));
        f->launch();
        away().back(since, berlin(10, 54));
        QTest::qWait(50);
        QVERIFY(!app().dialogs().openPanel());
        QVERIFY(!app().inClockFlow());
        QCOMPARE(sim().changes(), QStringList());
        QVERIFY(reminders().isEmpty());
    }

    // The stored length reads as the nearest offered one.
    void awayMinutesReadAsOffered_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("offered") << QVariant(30) << 30;
        QTest::newRow("between, nearer the lower") << QVariant(7) << 5;
        QTest::newRow("between, nearer the lower of 10 and 15") << QVariant(12) << 10;
        QTest::newRow("between, nearer the higher") << QVariant(13) << 15;
        QTest::newRow("tie takes the longer") << QVariant(45) << 60;
        QTest::newRow("a fraction") << QVariant(14.6) << 15;
        QTest::newRow("above every one") << QVariant(600) << 60;
        QTest::newRow("negative") << QVariant(-5) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << 15;
    }
    void awayMinutesReadAsOffered() {
        QFETCH(QVariant, stored);
        QFETCH(int, read);
        TempDefaults defaults;
        Prefs::registerDefaults(defaults.defaults());
        defaults.defaults().setValue(Prefs::awayMinutes, stored);
        QCOMPARE(Prefs::awayMinutesOf(defaults.defaults()), read);
    }

    // Back while clocked out: one reminder, its "Start" starts the clock.
    void reminderStarts() {
        launchIdle();
        away().back(berlin(10, 20), berlin(10, 54));
        QTRY_COMPARE(reminders().size(), 1);
        const auto note = reminders().first();
        QCOMPARE(note.summary, reminderTitle);
        QCOMPARE(note.actions, (QStringList{"default", "Forgot to clock in…", "start", "Start",
                                            "start-from", "Start from 10:54"}));
        server->invoke(note.id, QStringLiteral("start"));
        QTRY_COMPARE(sim().changes(), QStringList{start});
        QTRY_COMPARE(store().state(), ClockState::running);
        QCOMPARE(reminders().size(), 1);
    }

    // "Start from 10:54", answered at 11:20: the form with 10:54 filled in, then the
    // entry from it and the start.
    void reminderStartsFromTheReturn_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("its button") << "start-from";
        QTest::newRow("its body") << "default";
    }
    void reminderStartsFromTheReturn() {
        QFETCH(QString, action);
        launchIdle();
        away().back(berlin(10, 20), berlin(10, 54));
        QTRY_COMPARE(reminders().size(), 1);
        f->time->advance(std::chrono::minutes(26));
        server->invoke(reminders().first().id, action, QStringLiteral("token-1"));
        QVERIFY(f->dialog->waitForPanel());
        QCOMPARE(f->dialog->byName("time")->property("text").toString(), QStringLiteral("10:54"));
        QVERIFY(f->dialog->press("Add and start"));
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().changes(), (QStringList{start, entry}));
        const auto entries = f->bodies(QStringLiteral("time-tracking/clock-entry"));
        QCOMPARE(qint64(entries[0]["startTimestamp"].toDouble()), f->ms(berlin(10, 54)));
        QCOMPARE(qint64(entries[0]["endTimestamp"].toDouble()), f->ms(berlin(11, 20)));
    }

    // Started some other way: the reminder is taken back.
    void reminderWithdrawnOnStart() {
        launchIdle();
        away().back(berlin(10, 20), berlin(10, 54));
        QTRY_COMPARE(reminders().size(), 1);
        app().start();
        QTRY_COMPARE(server->closed(), QList<uint>{reminders().first().id});
    }

    // No reminder: the option off, too short, or the clock stopped on the way out.
    void noReminder_data() {
        QTest::addColumn<bool>("reminderOn");
        QTest::addColumn<int>("awayMinutes");
        QTest::addColumn<bool>("stoppedJustNow");
        QTest::newRow("option off") << false << 15 << false;
        QTest::newRow("shorter than the option") << true << 60 << false;
        QTest::newRow("stopped within the length") << true << 15 << true;
    }
    void noReminder() {
        QFETCH(bool, reminderOn);
        QFETCH(int, awayMinutes);
        QFETCH(bool, stoppedJustNow);
        f = std::make_unique<FlowFixture>(berlin(10, 54));
        options().setValue(Prefs::clockInReminder, reminderOn);
        options().setValue(Prefs::awayMinutes, awayMinutes);
        options().setValue(Prefs::confirmStop, false);
        if (stoppedJustNow)
            sim().setRunning(f->ms(berlin(8, 0)));
        f->launch();
        if (stoppedJustNow) {
            app().stop();
            QVERIFY(f->flowEnds());
            QCOMPARE(store().state(), ClockState::idle);
            f->time->advance(std::chrono::minutes(5));
        }
        const QDateTime now = f->time->now();
        away().back(now.addSecs(-20 * 60), now);
        QTest::qWait(100);
        QVERIFY(reminders().isEmpty());
    }

    // Opened by the desktop at login with the clock idle: one reminder, from now.
    void reminderAtLogin() {
        f = std::make_unique<FlowFixture>(berlin(10, 54));
        away().loggedIn();
        f->launch();
        QTRY_COMPARE(reminders().size(), 1);
        QCOMPARE(reminders().first().summary, reminderTitle);
    }

    // With the question and the reminder both off, nothing is watched at all.
    void watchLength_data() {
        QTest::addColumn<int>("awayMinutes");
        QTest::addColumn<bool>("reminderOn");
        QTest::addColumn<int>("length");
        QTest::newRow("question") << 30 << true << 30;
        QTest::newRow("question alone") << 5 << false << 5;
        QTest::newRow("reminder alone") << 0 << true << 15;
        QTest::newRow("neither") << 0 << false << 0;
    }
    void watchLength() {
        QFETCH(int, awayMinutes);
        QFETCH(bool, reminderOn);
        QFETCH(int, length);
        f = std::make_unique<FlowFixture>(berlin(10, 54));
        Prefs::registerDefaults(options());
        options().setValue(Prefs::awayMinutes, awayMinutes);
        options().setValue(Prefs::clockInReminder, reminderOn);
        QCOMPARE(away().watchLength(), std::chrono::minutes(length));
    }
};

QTEST_MAIN(TestAwayFlow)
#include "tst_away_flow.moc"
