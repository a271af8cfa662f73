// "Forgot to clock in" end to end: the form answered through its controls, the
// entry and start sent to the simulator, and the bookkeeping in the options.
#include "FlowFixture.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Both paths are relative to the API's base address, so a comparison with a request's raw path
// looks at its ending.
const QString entryPath = QStringLiteral("time-tracking/clock-entry");
const QString startPath = QStringLiteral("time-clock/start");

} // namespace

// Each test picks its own time with make(), sets the simulator's clock state, and then launches,
// so that the store's first status already shows that state. The launch clears the recorded
// requests; those a test counts therefore belong to the flow it starts. backdate() returns while
// the flow is still under way, and results are checked only after flowEnds() has turned true.
class TestBackdateFlow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<FlowFixture> f;
    TimebutlerSim& sim() { return *f->sim; }
    AppController& app() { return *f->controller; }
    ClockStore& store() { return f->store(); }
    UserDefaults& options() { return f->defaults->defaults(); }

    void make(const QDateTime& now) { f = std::make_unique<FlowFixture>(now); }
    // Opens the form, types `time` and presses the primary button.
    void answer(const QString& time, const QString& button) {
        app().backdate();
        // A failed QVERIFY returns from this helper alone: the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(f->dialog->waitForPanel());
        f->dialog->typeInto("time", time);
        QVERIFY(f->dialog->press(button));
        QVERIFY(f->flowEnds());
    }
    // `index` counts the entries sent since the launch, from 0.
    void expectEntry(int index, const QDateTime& from, const QDateTime& to) {
        const auto entries = f->bodies(entryPath);
        QVERIFY(entries.size() > index);
        // JSON numbers are doubles; millisecond timestamps are far below 2^53, so the way back to
        // qint64 loses nothing.
        QCOMPARE(qint64(entries[index]["startTimestamp"].toDouble()), f->ms(from));
        QCOMPARE(qint64(entries[index]["endTimestamp"].toDouble()), f->ms(to));
        // The fallback of -1 makes a missing field fail instead of passing as 0.
        QCOMPARE(entries[index]["pauseSeconds"].toInt(-1), 0);
    }

private slots:
    void cleanup() { f.reset(); }

    // A session started at 09:00 and backdated twice: the second entry ends where
    // the first began, and the stored start moves back with it.
    void aRunningSessionIsBackdatedTwice() {
        make(berlin(10, 5));
        sim().setRunning(f->ms(berlin(9, 0)));
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(QStringLiteral(
            "Your clock started at 09:00. The time before is saved as its own entry.")));
        QCOMPARE(f->dialog->buttonTexts(), (QStringList{"Cancel", "Add time"}));
        // The 1 h preset is lit and filled in.
        QCOMPARE(f->dialog->byName("time")->property("text").toString(), QStringLiteral("08:00"));
        // A dot works as the separator and the hour may have one digit: "8.15" is read as 08:15,
        // 45 minutes before the start.
        f->dialog->typeInto("time", "8.15");
        QVERIFY(f->dialog->shows(QStringLiteral("Adds 08:15 – 09:00  ·  0:45 h")));
        QVERIFY(f->dialog->press("Add time"));
        QVERIFY(f->flowEnds());
        expectEntry(0, berlin(8, 15), berlin(9, 0));
        // The session is known by the start the service reports, in milliseconds; the moved start
        // is kept beside it in seconds. The first stays at 09:00 however often time is added,
        // which lets the second be matched to this session later.
        QCOMPARE(options().numberObject(Prefs::backdateSession), f->ms(berlin(9, 0)));
        QCOMPARE(options().doubleValue(Prefs::backdateStart), f->ms(berlin(8, 15)) / 1000.0);
        QVERIFY(store().noticeText().startsWith(QStringLiteral("Added 08:15–09:00")));
        // The clock was running already, so only an entry may be sent.
        QVERIFY(sim().requestsTo(startPath).isEmpty());

        // The simulator's clock still says 09:00. That the form now names 08:15 comes from the
        // stored start.
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(QStringLiteral(
            "Your clock started at 08:15. The time before is saved as its own entry.")));
        // Three digits without a separator are read as hour and minutes: 07:30.
        f->dialog->typeInto("time", "730");
        QVERIFY(f->dialog->press("Add time"));
        QVERIFY(f->flowEnds());
        expectEntry(1, berlin(7, 30), berlin(8, 15));
        QCOMPARE(options().doubleValue(Prefs::backdateStart), f->ms(berlin(7, 30)) / 1000.0);
    }

    void aPausedSessionEndsTheEntryAtItsStart() {
        make(berlin(12, 0));
        // Started at 09:00 and paused since 11:30. The entry has to end at the start, neither at
        // the pause nor at the present 12:00.
        sim().setPaused(f->ms(berlin(9, 0)), f->ms(berlin(11, 30)));
        f->launch();
        answer("8:00", "Add time");
        expectEntry(0, berlin(8, 0), berlin(9, 0));
    }

    // An anchor of another session never applies.
    void aStaleAnchorIsIgnored() {
        make(berlin(10, 5));
        // These options describe a session from 07:00, moved back to 06:00, while the running one
        // began at 09:00. Were they applied, the entry would have to end at 06:00, before the
        // 08:30 typed below.
        options().setValue(Prefs::backdateSession, f->ms(berlin(7, 0)));
        options().setValue(Prefs::backdateStart, f->ms(berlin(6, 0)) / 1000.0);
        sim().setRunning(f->ms(berlin(9, 0)));
        f->launch();
        answer("8:30", "Add time");
        expectEntry(0, berlin(8, 30), berlin(9, 0));
    }

    void idleStartsTheClockAndEndsTheEntryThere() {
        make(berlin(10, 5));
        f->launch();
        QCOMPARE(store().state(), ClockState::idle);
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(
            QStringLiteral("The clock starts now. The time before is saved as its own entry.")));
        // The "2 h" preset fills in the time two hours back.
        f->dialog->click(f->dialog->byText("2 h"));
        QCOMPARE(f->dialog->byName("time")->property("text").toString(), QStringLiteral("08:05"));
        // The form stays open for two seconds. The filled-in 08:05 does not move, but the clock
        // starts at 10:05:02, and that is where the entry must end.
        f->time->advance(2s);
        QVERIFY(f->dialog->press("Add and start"));
        QVERIFY(f->flowEnds());
        // Started first; the entry ends where the service says the clock started.
        const auto sent = sim().requests();
        const auto startAt = std::find_if(sent.begin(), sent.end(),
                                          [](const auto& r) { return r.path.endsWith(startPath); });
        const auto entryAt = std::find_if(sent.begin(), sent.end(),
                                          [](const auto& r) { return r.path.endsWith(entryPath); });
        // Both requests must exist: without a start, startAt would be the end and the first
        // comparison false; without an entry, the second one fails.
        QVERIFY(startAt < entryAt && entryAt != sent.end());
        QCOMPARE(store().state(), ClockState::running);
        expectEntry(0, berlin(8, 5), berlin(10, 5).addSecs(2));
        // A clock started by the flow is remembered by the service's start time too, here
        // 10:05:02.
        QCOMPARE(options().numberObject(Prefs::backdateSession), f->ms(berlin(10, 5)) + 2000);
    }

    void terminalOnlyStartsGetOnlyTheInformation() {
        make(berlin(10, 5));
        sim().setStartOnlyOnTerminal(true);
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(
            QStringLiteral("Your company only allows starting the clock at the time terminal.")));
        QCOMPARE(f->dialog->buttonTexts(), QStringList{"OK"});
        f->dialog->key(Qt::Key_Return);
        QVERIFY(f->flowEnds());
        QVERIFY(sim().requestsTo(startPath).isEmpty());
        QVERIFY(sim().requestsTo(entryPath).isEmpty());
        // The project list is not fetched either, as no form is shown that would offer it.
        QVERIFY(sim().requestsTo(QStringLiteral("projects")).isEmpty());
    }

    void aWaitingClockGetsNothing() {
        make(berlin(10, 5));
        sim().setWaiting(60);
        f->launch();
        QVERIFY(!app().canBackdate());
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        // Called although canBackdate() is false: the flow itself has to refuse, before it sends
        // even a status request.
        app().backdate();
        QVERIFY(f->flowEnds());
        QVERIFY(sim().requests().isEmpty());
        QCOMPARE(opened.count(), 0);
    }

    // The refresh finds the clock waiting: no form, no message.
    void aClockThatStartedWaitingMeanwhileGetsNothing() {
        make(berlin(10, 5));
        sim().setRunning(f->ms(berlin(9, 0)));
        f->launch();
        // Set after the launch, so the store still takes the clock for running and learns
        // otherwise only from the refresh that backdate() makes.
        sim().setWaiting(60);
        QSignalSpy opened(&app().dialogs(), &DialogHost::opened);
        app().backdate();
        QVERIFY(f->flowEnds());
        QCOMPARE(sim().requestsTo(QStringLiteral("time-clock/status")).size(), 1);
        // The flow ends right after that refresh, before it loads anything for the form.
        QVERIFY(sim().requestsTo(QStringLiteral("projects")).isEmpty());
        QCOMPARE(opened.count(), 0);
    }

    // Filled in before midnight, answered after it: the clock starts, no entry.
    void aFormLeftOpenAcrossMidnight() {
        make(berlin(23, 50));
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        f->dialog->typeInto("time", "23:00");
        // 23:50 becomes 00:10 of the next day, so the 23:00 typed before now belongs to yesterday,
        // and an entry from then would cross midnight.
        f->time->advance(20min);
        QVERIFY(f->dialog->press("Add and start"));
        QVERIFY(f->flowEnds());
        QCOMPARE(store().state(), ClockState::running);
        QVERIFY(sim().requestsTo(entryPath).isEmpty());
        // No entry was added, so there is no moved start to remember for the new session.
        QVERIFY(!options().numberObject(Prefs::backdateSession));
    }

    void justAfterMidnightThereIsNothingToAdd() {
        // The latest time allowed is the minute before the one the clock starts in. At 00:00:50
        // that would be 23:59 yesterday, which leaves no time to offer.
        make(berlin(0, 0).addSecs(50));
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        QVERIFY(f->dialog->shows(QStringLiteral(
            "Entries can’t reach back past midnight. Please add earlier time in Timebutler.")));
        QVERIFY(f->dialog->press("OK"));
        QVERIFY(f->flowEnds());
        QVERIFY(sim().requestsTo(startPath).isEmpty());
    }

    // A time out of range keeps the form open and says what is allowed.
    void anInvalidTimeCannotBeAdded() {
        make(berlin(10, 5));
        // The start is 09:30:40. Limits count whole minutes, so 09:30 is refused although it lies
        // 40 seconds earlier, and 09:29 is the last one accepted.
        sim().setRunning(f->ms(berlin(9, 30)) + 40000);
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        // One time too late, one past the end of the day, and two that are no complete time: all
        // get the same message and a disabled button.
        for (const char* typed : {"09:30", "24:00", "8:", "abc"}) {
            f->dialog->typeInto("time", typed);
            QVERIFY(f->dialog->shows(QStringLiteral("Enter a time between 00:00 and 09:29.")));
            QVERIFY(!f->dialog->byText("Add time")->isEnabled());
            f->dialog->key(Qt::Key_Return); // in the field: does nothing
        }
        QVERIFY(app().inClockFlow());
        // The line break acts as Return in the field and, the time now being valid, sends the
        // form; no button is pressed.
        f->dialog->typeInto("time", "09:29\n");
        QVERIFY(f->flowEnds());
        // The entry runs to the exact start, seconds included: 09:29:00 to 09:30:40.
        expectEntry(0, berlin(9, 29), berlin(9, 30).addSecs(40));
    }

    // A failing entry after the clock started leaves it started and writes nothing.
    void aFailedEntryKeepsTheClockStarted() {
        make(berlin(10, 5));
        f->launch();
        // Only the entry request is made to fail; the start sent before it succeeds, which leaves
        // the flow half done.
        sim().scriptNext(entryPath, TimebutlerSim::Scripted::message(500, "Entry store down"));
        answer("9:00", "Add and start");
        QCOMPARE(store().state(), ClockState::running);
        QVERIFY(store().noticeIsError());
        QVERIFY(!options().numberObject(Prefs::backdateSession));
    }

    void theEntryCarriesProjectCategoryAndNote() {
        make(berlin(10, 5));
        sim().setRunning(f->ms(berlin(9, 0)));
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        // Blanks and the line break around the note are removed before it is sent. Return does not
        // send the form from here, as the picker is still used afterwards.
        f->dialog->typeInto("note", "  Early call \n");
        f->dialog->click(f->dialog->byName("projectPicker"));
        // The list needs a moment to open, so its row is awaited before it is clicked.
        QTRY_VERIFY(f->dialog->byText("Customer Beta"));
        f->dialog->click(f->dialog->byText("Customer Beta"));
        QVERIFY(f->dialog->press("Add time"));
        QVERIFY(f->flowEnds());
        // value(0) gives an empty object if nothing was sent, so the comparisons fail instead of
        // reading past the list.
        const auto entry = f->bodies(entryPath).value(0);
        QCOMPARE(entry["projectId"].toInt(), 103);
        // The test picks no category; the form sends one along with the project.
        QCOMPARE(entry["categoryId"].toInt(), 1);
        QCOMPARE(entry["remarks"].toString(), QStringLiteral("Early call"));
    }

    void cancellingAddsNothing() {
        make(berlin(10, 5));
        f->launch();
        app().backdate();
        QVERIFY(f->dialog->waitForPanel());
        // Escape ends the form without an answer, and because the clock is started only after one,
        // it stays idle.
        f->dialog->key(Qt::Key_Escape);
        QVERIFY(f->flowEnds());
        QVERIFY(sim().requestsTo(startPath).isEmpty());
        QVERIFY(sim().requestsTo(entryPath).isEmpty());
        QCOMPARE(store().state(), ClockState::idle);
    }
};

// The moc file is included below because a Q_OBJECT class declared in a .cpp file needs its
// generated code in the same unit.
QTEST_MAIN(TestBackdateFlow)
#include "tst_backdate_flow.moc"
