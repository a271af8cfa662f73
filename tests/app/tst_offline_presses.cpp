// Starts and stops pressed while the service can't be reached: kept on disk, shown at
// once, and sent in order once the simulator answers again, judged against what it
// says then. The outage is the simulator answering every API path the same way.
#include "FlowFixture.h"
#include "clock/PendingFile.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "menubar/StatusMenu.h"
#include "platform/UserDefaults.h"
#include "service/TimebutlerClient.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using Scripted = TimebutlerSim::Scripted;
using Kind = PendingPress::Kind;
using namespace std::chrono_literals;

namespace {

// outage() and recover() both walk this list, so an endpoint added here is broken and restored
// together. One left out would go on answering during an outage, and the app would meet a service
// that is half there.
const QStringList apiPaths{"time-clock/status",
                           "time-clock/start",
                           "time-clock/pause",
                           "time-clock/resume",
                           "time-clock/cancel",
                           "time-clock/stop",
                           "time-tracking/clock-entry",
                           "time-tracking/work-summary",
                           "user/profile",
                           "projects",
                           "categories"};

// The app's own wording, compared exactly: the first is the note for a kept start, and is also
// looked for in the tray tooltip after "Tiklo – "; the second is the note for a kept stop.
const QString waiting = QStringLiteral("waiting for Timebutler");
const QString savedLater = QStringLiteral("Saved when Timebutler is back");

} // namespace

// Each test makes its own fixture, through launchIdle() or launchRunning(), or by hand where
// pending.json has to exist before the app starts. The usual course is then outage(), a press,
// kept(), moveTo(), clearRequests(), recover() and sent(), after which the simulator's record is
// compared.
class TestOfflinePresses : public QObject {
    Q_OBJECT
private:
    // Holds pending.json outside the fixture, so the file is still there when f->restart() starts
    // the app again.
    std::unique_ptr<QTemporaryDir> stateDir;
    // Null until a test has launched; sim(), app() and store() dereference it without a check, so
    // they may be called only after that.
    std::unique_ptr<FlowFixture> f;
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    ClockStore& store() { return f->store(); }
    QString path() const { return stateDir->filePath("pending.json"); }

    // A standing answer holds until recover() clears it, unlike scriptNext(), which is used here
    // for a single reply. Only the replies are replaced: a test can still change the simulator's
    // clock with setRunning() or setIdle() during the outage, as if someone used the web app.
    void outage(const Scripted& answer = Scripted::drop()) {
        for (const QString& p : apiPaths)
            sim().setStanding(p, answer);
    }
    void recover() {
        for (const QString& p : apiPaths)
            sim().clearStanding(p);
    }
    // Lets the retries and the poll run until nothing is kept any more.
    bool sent() {
        // Up to 30 rounds of 10 seconds are five minutes of the fixture's time but only about 0.6
        // seconds of real time. The 20 ms wait in each round runs the event loop, so that real
        // network replies get through between the steps.
        for (int i = 0; i < 30 && store().hasPending(); ++i) {
            f->time->advance(std::chrono::seconds(10));
            QTest::qWait(20);
        }
        // An empty queue isn't enough, as a request may still be under way, hence isBusy(). It
        // doesn't prove that anything was sent either: a press that is judged out of date or
        // dropped leaves the queue too, so callers also compare sim().changes().
        return QTest::qWaitFor([this] { return !store().hasPending() && !store().isBusy(); }, 5000);
    }
    // Looks at the newest press only. hasPending() has to come first, because last() needs a list
    // that isn't empty.
    bool kept(Kind kind) {
        return QTest::qWaitFor(
            [&] { return store().hasPending() && store().pending().last().kind == kind; }, 10000);
    }
    // confirmStop is switched off before launch, so that a later stop() goes through without the
    // form unless the company requires a project.
    void launchIdle(const QDateTime& at) {
        f = std::make_unique<FlowFixture>(at, path());
        f->defaults->defaults().setValue(Prefs::confirmStop, false);
        f->launch();
        QCOMPARE(store().state(), ClockState::idle);
    }
    // The simulator's session is set before launch, so the app finds it already running.
    // breakSeconds is the break time taken so far, 1800 for half an hour.
    void launchRunning(const QDateTime& now, const QDateTime& since, qint64 breakSeconds = 0) {
        f = std::make_unique<FlowFixture>(now, path());
        f->defaults->defaults().setValue(Prefs::confirmStop, false);
        f->sim->setRunning(f->ms(since), breakSeconds);
        f->launch();
        QCOMPARE(store().state(), ClockState::running);
    }
    // Advances by the difference from the fixture's present time, so `at` should lie ahead of it:
    // from 08:05 to 08:40 it advances 2,100,000 ms.
    void moveTo(const QDateTime& at) {
        f->time->advance(std::chrono::milliseconds(f->time->now().msecsTo(at)));
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees presses kept
    // by another.
    void init() { stateDir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // The fixture goes first because the app in it was given a path inside the directory,
        // which QTemporaryDir deletes when it is destroyed.
        f.reset();
        stateDir.reset();
    }

    // A start the service doesn't answer shows at once from the press and is sent
    // later as the start and the entry before it, so the day begins at the press.
    void startIsKeptAndSent_data() {
        // Gateway errors count as unreachable just like a dropped connection, although an HTTP
        // reply did arrive. refusedStartIsNotKept() has the counterpart, a 403, which is taken as
        // an answer.
        QTest::addColumn<Scripted>("failure");
        QTest::newRow("connection dropped") << Scripted::drop();
        QTest::newRow("503") << Scripted::message(503, "maintenance");
        QTest::newRow("502") << Scripted::message(502, "bad gateway");
    }
    void startIsKeptAndSent() {
        QFETCH(Scripted, failure);
        launchIdle(berlin(8, 5));
        outage(failure);
        sim().clearRequests();

        app().start();
        QVERIFY(kept(Kind::start));
        // The store says running while the simulator, checked further down, is still idle: what is
        // shown comes from the kept press alone.
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(store().workStart(), berlin(8, 5));
        QCOMPARE(store().pendingNote(), waiting);
        QVERIFY(!store().errorMessage());
        QCOMPARE(StatusMenu::toolTip(store()), "Tiklo – " + waiting);
        QVERIFY(QFile::exists(path()));
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode
        // has to be exactly 0600: readable and writable by the owner and nobody else.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, 0600u);
        QCOMPARE(sim().clockState(), TimebutlerSim::ClockState::Idle);

        // Still down at 08:40: counting on, nothing lost.
        moveTo(berlin(8, 40));
        // Gives retries that came due during the jump time to fail against the outage before the
        // press is checked again.
        QTest::qWait(50);
        QVERIFY(store().hasPending());
        // 08:05 to 08:40 is 35 minutes, 2100 seconds, counted from the press.
        QCOMPARE(store().workSeconds(), 35 * 60);

        // Forgets the attempts made during the outage, since changes() lists failed requests too;
        // what follows sees only what went out after the recovery.
        sim().clearRequests();
        recover();
        QVERIFY(sent());
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-clock/start", "POST time-tracking/clock-entry"}));
        // The status was read before anything was sent.
        QCOMPARE(sim().requests().first().path, "/api/v2/time-clock/status");
        // The service's session can begin only when the start gets through, after 08:40. The entry
        // fills the time from 08:05 up to exactly that start, so there is neither a gap nor an
        // overlap, and workStart() still gives 08:05.
        const auto entries = sim().savedEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].startTimestamp, f->ms(berlin(8, 5)));
        QCOMPARE(entries[0].endTimestamp, sim().clockStatus()["startTimestamp"].toInteger());
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(store().workStart(), berlin(8, 5));
        QVERIFY(store().pendingNote().isEmpty());
        QVERIFY(!QFile::exists(path()));
    }

    // The time before the service's start is an entry like any: the company's
    // default project, or the form where a project is required.
    void startsEarlierPieceTakesAProject_data() {
        // Project 7 is the default in both rows. Only the mandatory flag differs, and it decides
        // whether the entry goes out silently or the form is opened first.
        QTest::addColumn<bool>("mandatory");
        QTest::newRow("the default") << false;
        QTest::newRow("required: asked") << true;
    }
    void startsEarlierPieceTakesAProject() {
        QFETCH(bool, mandatory);
        launchIdle(berlin(8, 5));
        sim().setProjects(
            QJsonObject{{"projects", QJsonArray{QJsonObject{{"id", 7}, {"name", "Seven"}}}},
                        {"defaultProjectId", 7},
                        {"isProjectMandatory", mandatory}});
        outage();
        app().start();
        QVERIFY(kept(Kind::start));
        moveTo(berlin(8, 40));
        sim().clearRequests();
        recover();
        if (mandatory) {
            // sent() can't be used yet: the press stays pending until the form is answered. This
            // advances time at the same pace, but stops when the recovery opens the panel.
            for (int i = 0; i < 30 && !app().dialogs().openPanel(); ++i) {
                f->time->advance(std::chrono::seconds(10));
                QTest::qWait(20);
            }
            QVERIFY(f->dialog->waitForPanel());
            // The start is already on the service when the form appears; only the earlier piece
            // waits for details. Its end depends on which retry got through, so it is read from
            // the simulator instead of being written out here.
            const QDateTime started =
                QDateTime::fromMSecsSinceEpoch(sim().clockStatus()["startTimestamp"].toInteger());
            QVERIFY(f->dialog->shows("Kept while Timebutler couldn’t be reached, 08:05–" +
                                     started.toLocalTime().toString("HH:mm") +
                                     "; your company asks for these details."));
            QVERIFY(f->dialog->press("Stop and save"));
        }
        QVERIFY(sent());
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-clock/start", "POST time-tracking/clock-entry"}));
        const QJsonObject entry = f->bodies("time-tracking/clock-entry").first();
        QCOMPARE(entry["projectId"].toInteger(), 7);
        QCOMPARE(entry["startTimestamp"].toInteger(), f->ms(berlin(8, 5)));
    }

    // An answer that refuses is an answer: shown, nothing kept.
    void refusedStartIsNotKept() {
        launchIdle(berlin(8, 5));
        // Only this one request is refused, the rest of the service answers. The message in the
        // reply is expected as the notice word for word.
        sim().scriptNext("time-clock/start", Scripted::message(403, "Only at the terminal"));
        app().start();
        QVERIFY(QTest::qWaitFor([this] { return store().notice().has_value(); }, 10000));
        QCOMPARE(*store().notice(), "Only at the terminal");
        QVERIFY(!store().hasPending());
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(store().state(), ClockState::idle);
    }

    // Started in the web app meanwhile: never two sessions.
    void startedElsewhereMeanwhile() {
        launchIdle(berlin(8, 5));
        outage();
        app().start();
        QVERIFY(kept(Kind::start));
        // The other session begins at 08:10, after the press at 08:05 but before the recovery at
        // 08:20, so the kept start finds a clock already running.
        sim().setRunning(f->ms(berlin(8, 10)));
        moveTo(berlin(8, 20));
        sim().clearRequests();
        recover();
        QVERIFY(sent());
        // The press leaves the queue without any change being sent, and the shown start moves from
        // the press's 08:05 to the service's 08:10.
        QVERIFY(sim().changes().isEmpty());
        QCOMPARE(*store().notice(), "Your start at 08:05 wasn’t sent: the clock was started in "
                                    "Timebutler at 08:10.");
        QCOMPARE(store().workStart(), berlin(8, 10));
    }

    // A stop ends the session at the press: its entry with the breaks, then the
    // session discarded, in that order.
    void stopIsKeptAndSent() {
        launchRunning(berlin(17, 5), berlin(9, 0), 1800);
        outage(Scripted::message(503, "down"));
        app().stop();
        QVERIFY(kept(Kind::stop));
        QVERIFY(f->flowEnds());
        QCOMPARE(store().state(), ClockState::idle);
        QCOMPARE(store().pendingNote(), savedLater);
        // The break total is stored with the press, so the entry can be written later without
        // asking the service for it.
        QCOMPARE(store().pending().first().pauseSeconds, 1800);

        moveTo(berlin(17, 40));
        sim().clearRequests();
        recover();
        QVERIFY(sent());
        // The entry carries its own end, 17:05, so the 35 minutes until 17:40 aren't counted as
        // work. It goes before the discard so that a refused entry leaves the session standing, as
        // stopJudgedWhenBack() checks.
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-tracking/clock-entry", "POST time-clock/cancel"}));
        const QJsonObject entry = f->bodies("time-tracking/clock-entry").first();
        QCOMPARE(entry["startTimestamp"].toInteger(), f->ms(berlin(9, 0)));
        QCOMPARE(entry["endTimestamp"].toInteger(), f->ms(berlin(17, 5)));
        QCOMPARE(entry["pauseSeconds"].toInteger(), 1800);
        QCOMPARE(sim().clockState(), TimebutlerSim::ClockState::Idle);
        QCOMPARE(store().state(), ClockState::idle);
    }

    // The form offline offers the lists fetched last and says why the stop waits.
    void stopFormUsesTheListsFetchedLast() {
        launchRunning(berlin(17, 5), berlin(9, 0));
        sim().setProjects(
            QJsonObject{{"projects", QJsonArray{QJsonObject{{"id", 7}, {"name", "Seven"}}}},
                        {"defaultProjectId", 7},
                        {"isProjectMandatory", true}});
        // Online once: the form's lists are kept.
        app().stop();
        // The form opens although confirmStop is off, because a project is mandatory. Cancelling
        // leaves the session running, so that stop() can be pressed again below, now with the
        // lists already fetched.
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->press("Cancel"));
        QVERIFY(f->flowEnds());

        outage();
        app().stop();
        QVERIFY(f->dialog->waitForPanel());
        // The projects path is down as well, so a picker here can only be filled from the earlier
        // fetch.
        QVERIFY(f->dialog->byName("projectPicker"));
        QVERIFY(f->dialog->shows("Timebutler can’t be reached: the stop is saved when it’s back."));
        f->dialog->typeInto("note", "offline");
        // No project was picked in the form, so the 7 in the kept press is the default one. The
        // typed note reaches the service as the entry's remarks.
        QVERIFY(f->dialog->press("Stop and save"));
        QVERIFY(kept(Kind::stop));
        QCOMPARE(store().pending().first().projectId, 7);

        sim().clearRequests();
        recover();
        QVERIFY(sent());
        const QJsonObject entry = f->bodies("time-tracking/clock-entry").first();
        QCOMPARE(entry["projectId"].toInteger(), 7);
        QCOMPARE(entry["remarks"].toString(), "offline");
    }

    // Never online before: no lists to offer, so the stop is kept without details and,
    // as the company turns out to require a project, the form is asked once it's back.
    void stopWithoutListsAsksWhenBack() {
        launchRunning(berlin(17, 5), berlin(9, 0), 600);
        outage();
        app().stop();
        QVERIFY(kept(Kind::stop));
        QVERIFY(f->flowEnds());
        // Marks a stop that was kept without the form, so that the details can be asked for once
        // the lists can be fetched.
        QVERIFY(store().pending().first().needsDetails);
        QVERIFY(!store().pending().first().projectId);

        // Set during the outage, so the app learns that a project is mandatory only after the
        // recovery.
        sim().setProjects(
            QJsonObject{{"projects", QJsonArray{QJsonObject{{"id", 7}, {"name", "Seven"}}}},
                        {"defaultProjectId", 7},
                        {"isProjectMandatory", true}});
        moveTo(berlin(17, 30));
        sim().clearRequests();
        recover();
        // The kept stop stays pending until the form is answered, so this waits for the panel and
        // not for an empty queue.
        for (int i = 0; i < 30 && !app().dialogs().openPanel(); ++i) {
            f->time->advance(std::chrono::seconds(10));
            QTest::qWait(20);
        }
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows("Kept while Timebutler couldn’t be reached, 09:00–17:05; your "
                                 "company asks for these details."));
        // Nothing is sent while the form waits for its answer.
        QVERIFY(sim().changes().isEmpty());
        f->dialog->typeInto("note", "asked later");
        QVERIFY(f->dialog->press("Stop and save"));
        QVERIFY(sent());
        // One entry with the details from the form, then the discard. Its end is still the press
        // at 17:05, and its breaks the 600 seconds known then, however late the form is answered.
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-tracking/clock-entry", "POST time-clock/cancel"}));
        const QJsonObject entry = f->bodies("time-tracking/clock-entry").first();
        QCOMPARE(entry["projectId"].toInteger(), 7);
        QCOMPARE(entry["remarks"].toString(), "asked later");
        QCOMPARE(entry["endTimestamp"].toInteger(), f->ms(berlin(17, 5)));
        QCOMPARE(entry["pauseSeconds"].toInteger(), 600);
    }

    // A service that doesn't answer at all (a time-out) is unreachable too.
    void startKeptThroughATimeOut() {
        launchIdle(berlin(8, 5));
        // Short enough for the hanging request to give up well within the 10 seconds that kept()
        // waits.
        store().client().setTimeouts({300ms, 1000ms});
        // Only this one start hangs, so the test needs no recover(): the next attempt is answered
        // normally.
        sim().scriptNext("time-clock/start", Scripted::hang());
        app().start();
        QVERIFY(kept(Kind::start));
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(store().pendingNote(), waiting);
        // The short limits are taken off before the sending below, so that a slow but working
        // reply isn't mistaken for another time-out.
        store().client().setTimeouts({});
        moveTo(berlin(8, 30));
        sim().clearRequests();
        QVERIFY(sent());
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-clock/start", "POST time-tracking/clock-entry"}));
        QCOMPARE(sim().savedEntries().first().startTimestamp, f->ms(berlin(8, 5)));
    }

    // Both pressed offline: one finished piece, no session on the service at all.
    void startAndStopOffline() {
        launchIdle(berlin(8, 5));
        outage();
        app().start();
        QVERIFY(kept(Kind::start));
        moveTo(berlin(12, 0));
        app().stop();
        // The stop turns the kept start into a single finished entry, 08:05 to 12:00, instead of
        // adding a second press. Hence the queue holds one item, and neither a start nor a discard
        // is sent later.
        QVERIFY(kept(Kind::entry));
        QVERIFY(f->flowEnds());
        QCOMPARE(store().state(), ClockState::idle);
        QCOMPARE(store().pending().size(), 1);

        sim().clearRequests();
        recover();
        QVERIFY(sent());
        QCOMPARE(sim().changes(), QStringList{"POST time-tracking/clock-entry"});
        const QJsonObject entry = f->bodies("time-tracking/clock-entry").first();
        QCOMPARE(entry["startTimestamp"].toInteger(), f->ms(berlin(8, 5)));
        QCOMPARE(entry["endTimestamp"].toInteger(), f->ms(berlin(12, 0)));
        QCOMPARE(sim().clockState(), TimebutlerSim::ClockState::Idle);
    }

    // Quitting between the press and the recovery loses nothing.
    void restartBeforeRecovery() {
        launchIdle(berlin(8, 5));
        outage();
        app().start();
        QVERIFY(kept(Kind::start));
        moveTo(berlin(8, 30));
        f->restart();
        // The outage still stands after the restart, so the running state and the 08:05 start can
        // only come from pending.json.
        QVERIFY(QTest::qWaitFor([this] { return store().hasPending(); }, 5000));
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(store().workStart(), berlin(8, 5));
        QCOMPARE(store().pendingNote(), waiting);

        sim().clearRequests();
        recover();
        QVERIFY(sent());
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-clock/start", "POST time-tracking/clock-entry"}));
        QCOMPARE(sim().savedEntries().first().startTimestamp, f->ms(berlin(8, 5)));
    }

    // What the service says when it is back decides: nothing is sent for a session
    // that is gone, and a refused entry leaves the session alone.
    void stopJudgedWhenBack_data() {
        // `meanwhile` is a keyword for the branches in the test: "idle" and "other" change the
        // simulator's clock during the outage, "refuse" scripts the reply to the entry. The other
        // columns are the requests, notice and clock state expected afterwards.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<TimebutlerSim::ClockState>("after");
        QTest::newRow("ended elsewhere")
            << "idle" << QStringList{}
            << "Your stop at 17:05 wasn’t sent: the session had already ended in Timebutler."
            << TimebutlerSim::ClockState::Idle;
        QTest::newRow("another session")
            << "other" << QStringList{}
            << "Your stop at 17:05 wasn’t sent: another session runs in Timebutler."
            << TimebutlerSim::ClockState::Running;
        // A 400 is an answer, so the entry is tried once and not kept for a retry. No discard
        // follows, and the session with its time is still on the service.
        QTest::newRow("entry refused") << "refuse" << QStringList{"POST time-tracking/clock-entry"}
                                       << "Your stop at 17:05 wasn’t saved: Entry overlaps"
                                       << TimebutlerSim::ClockState::Running;
    }
    void stopJudgedWhenBack() {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, sent);
        QFETCH(QString, notice);
        QFETCH(TimebutlerSim::ClockState, after);
        launchRunning(berlin(17, 5), berlin(9, 0));
        outage();
        app().stop();
        QVERIFY(kept(Kind::stop));
        QVERIFY(f->flowEnds());
        // Done while the API is still down, so the app can't notice before the recovery. The
        // session from 17:20 begins after the stop at 17:05, so it can't be the one that was
        // stopped.
        if (meanwhile == "idle")
            sim().setIdle();
        else if (meanwhile == "other")
            sim().setRunning(f->ms(berlin(17, 20)));
        moveTo(berlin(17, 30));
        sim().clearRequests();
        recover();
        if (meanwhile == "refuse")
            sim().scriptNext("time-tracking/clock-entry", Scripted::message(400, "Entry overlaps"));
        // The fetched list named `sent` hides the method, hence this->.
        QVERIFY(this->sent());
        QCOMPARE(sim().changes(), sent);
        // value_or() turns a missing notice into a failed comparison with both texts shown, where
        // dereferencing an empty optional would be undefined.
        QCOMPARE(store().notice().value_or(QString()), notice);
        QCOMPARE(sim().clockState(), after);
    }

    // The entry is saved but the discard fails: kept as the discard alone, retried,
    // and the entry never sent twice.
    void discardRetriedAlone() {
        launchRunning(berlin(17, 5), berlin(9, 0));
        outage();
        app().stop();
        QVERIFY(kept(Kind::stop));
        QVERIFY(f->flowEnds());
        sim().clearRequests();
        recover();
        // The entry gets through and the first discard doesn't. changes() then lists the discard
        // twice, as it counts the failed attempt, but the entry once.
        sim().scriptNext("time-clock/cancel", Scripted::message(503, "busy"));
        QVERIFY(sent());
        QCOMPARE(sim().changes(),
                 (QStringList{"POST time-tracking/clock-entry", "POST time-clock/cancel",
                              "POST time-clock/cancel"}));
        QCOMPARE(sim().savedEntries().size(), 1);
        QCOMPARE(sim().clockState(), TimebutlerSim::ClockState::Idle);
    }

    // A break's time can't be set later: nothing is kept, and the notice says so.
    void pauseAndResumeAreNotKept() {
        launchRunning(berlin(10, 0), berlin(9, 0));
        outage();
        app().pause();
        // Waits for the notice because kept() would have nothing to wait for: a pause that fails
        // leaves neither a pending press nor a file.
        QVERIFY(QTest::qWaitFor([this] { return store().notice().has_value(); }, 10000));
        QCOMPARE(*store().notice(),
                 "Can't reach Timebutler: nothing changed, the clock still runs");
        QVERIFY(!store().hasPending());
        QVERIFY(!QFile::exists(path()));
    }

    // A press of another day is asked about, never sent blindly.
    void anotherDayIsAsked_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("sent");
        // Sending yields the start alone: no entry is written for the time since yesterday 08:05,
        // unlike a start kept and sent on the same day.
        QTest::newRow("send") << "Send" << QStringList{"POST time-clock/start"};
        QTest::newRow("drop") << "Drop it" << QStringList{};
    }
    void anotherDayIsAsked() {
        QFETCH(QString, answer);
        QFETCH(QStringList, sent);
        PendingPress yesterday;
        yesterday.kind = Kind::start;
        // The third argument puts the press on the 15th, a day before the fixture's. It is stored
        // in UTC, and the question shows it again as 08:05 local time.
        yesterday.at = berlin(8, 5, 15).toUTC();
        // Written before the app exists, as a run on the day before would have left it. save()
        // returns something that tests true on failure, hence the negation.
        QVERIFY(!PendingFile(path()).save({yesterday}));
        f = std::make_unique<FlowFixture>(berlin(9, 0), path());
        QVERIFY(await(f->keychain.save(FlowFixture::token)));
        // The panel is waited for after this returns, so launching must not block on the answer to
        // the question.
        await(f->controller->launch());
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows("Tiklo kept your start of Tue 15 Dec at 08:05 while "
                                 "Timebutler couldn’t be reached. Send it now?"));
        QVERIFY(f->dialog->press(answer));
        // Holds for both answers, since "Drop it" empties the queue as well; the list of changes
        // tells them apart.
        QVERIFY(this->sent());
        QCOMPARE(sim().changes(), sent);
        QVERIFY(!QFile::exists(path()));
    }

    // A file that isn't a list of presses: said, kept aside, nothing sent.
    void unreadableFileIsSetAside() {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Well-formed JSON with a known kind but no time for the press, so it is the content that
        // gets the file rejected and not the syntax.
        file.write("{\"version\": 1, \"presses\": [{\"kind\": \"start\"}]}");
        file.close();
        f = std::make_unique<FlowFixture>(berlin(9, 0), path());
        f->launch();
        QVERIFY(store().notice().has_value());
        // Only the beginning is compared; the reason for the failure follows the colon.
        QVERIFY(store().notice()->startsWith("Presses kept for Timebutler couldn’t be read: "));
        QVERIFY(!store().hasPending());
        QVERIFY(QFile::exists(path() + ".bad"));
        QVERIFY(sim().changes().isEmpty());
    }
};

// The test class is declared in this source file, so its moc output has to be included below;
// without it the Q_OBJECT class wouldn't link.
QTEST_MAIN(TestOfflinePresses)
#include "tst_offline_presses.moc"
