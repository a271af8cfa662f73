/*
 * Feeds hand-written status answers to the store, moves a fake clock and compares the work, break
 * and start times derived from them. A status gives the values at the moment it is applied; the
 * store adds the whole seconds since then, to the work while running and to the break while
 * paused. Most tests therefore apply a status, advance the clock and then read. Preferences enter
 * through backdating, which moves the start of work, and through overtimeHours, whose change also
 * emits timesChanged.
 */
#include "StoreFixture.h"
#include "clock/Prefs.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The start is in milliseconds since the epoch, the other values in seconds. The ongoing break is
// fixed at 0, since a running session has none.
QByteArray running(qint64 start, qint64 worked, qint64 accumulated = 0) {
    // Each arg() call fills the lowest marker left, so the calls must stay in the order of the
    // numbered fields.
    return QStringLiteral(R"({"status":"running","startTimestamp":%1,"workTimeElapsedSeconds":%2,)"
                          R"("breakElapsedSeconds":0,"accumulatedBreakSeconds":%3})")
        .arg(start)
        .arg(worked)
        .arg(accumulated)
        .toUtf8();
}

// The ongoing break and the accumulated total are separate arguments, so a test can play a service
// that counts the ongoing break in its total or one that does not.
QByteArray paused(qint64 start, qint64 pause, qint64 worked, qint64 ongoing, qint64 accumulated) {
    return QStringLiteral(R"({"status":"paused","startTimestamp":%1,"pauseTimestamp":%2,)"
                          R"("workTimeElapsedSeconds":%3,"breakElapsedSeconds":%4,)"
                          R"("accumulatedBreakSeconds":%5})")
        .arg(start)
        .arg(pause)
        .arg(worked)
        .arg(ongoing)
        .arg(accumulated)
        .toUtf8();
}

} // namespace

// The derived times every display reads, and how the store learns whether the
// service's break total already holds the ongoing break.
class TestTiming : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StoreFixture> f;
    ClockStore& store() { return *f->store; }
    // Moves the wall clock without running timers, so the minute poll (which would
    // ask the simulator's own clock) stays out of the way.
    void skip(int seconds) { f->time->setNow(f->time->now().addSecs(seconds)); }

private slots:
    void init() {
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-timing"));
        f->boot();
    }
    void cleanup() { f.reset(); }

    void workCountsUpOnlyWhileRunning() {
        const qint64 start = f->ms(-3600);
        f->applyStatus(running(start, 3600));
        // The fraction is dropped: 3600 s reported plus 30.7 s elapsed gives 3630. Without a
        // backdated start, workSeconds is the same number.
        f->time->advance(30700ms);
        QCOMPARE(store().sessionWorkSeconds(), 3630);
        QCOMPARE(store().workSeconds(), 3630);
        QCOMPARE(store().breakSeconds(), 0);
        QCOMPARE(store().startedAt(),
                 std::optional(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)));
        QCOMPARE(store().workStart(), store().startedAt());

        // The new status replaces what was counted locally, so the work returns from 3630 to the
        // reported 3600.
        f->applyStatus(paused(start, f->ms(), 3600, 0, 0));
        f->time->advance(40s);
        QCOMPARE(store().sessionWorkSeconds(), 3600); // frozen while paused
    }

    void aClockSetBackAddsNothing() {
        f->applyStatus(running(f->ms(-60), 60));
        // After the tick the clock stands 29 s before the time the status was fetched. The elapsed
        // time is held at zero, so the work stays at 60 and does not drop to 31.
        f->time->setNow(f->time->now().addSecs(-30));
        f->time->advance(1s); // the tick reads the earlier time
        QVERIFY(store().now() < store().fetchedAt());
        QCOMPARE(store().sessionWorkSeconds(), 60);
    }

    void aSubSecondAddsNothing() {
        f->applyStatus(running(f->ms(-60), 60));
        // 999 ms is cut to 0 whole seconds; rounding would show 61.
        f->time->setNow(f->time->now().addMSecs(999));
        f->time->advance(0ms);
        QCOMPARE(store().sessionWorkSeconds(), 60);
    }

    void breakCountsUpWhilePaused() {
        const qint64 start = f->ms(-7200);
        f->applyStatus(paused(start, f->ms(-300), 6000, 300, 300));
        f->time->advance(10s);
        // breakSeconds is the ongoing break alone: 300 reported plus 10 elapsed. After the resume
        // it is 0, although the accumulated total is then 310.
        QCOMPARE(store().breakSeconds(), 310);
        f->applyStatus(running(start, 6000, 310));
        QCOMPARE(store().breakSeconds(), 0);
    }

    void pausedWithoutBreakFieldsCountsFromZero() {
        // With no work or break fields and no pauseTimestamp, the reported values count as 0 and
        // the break runs from the moment the status was applied.
        f->applyStatus(R"({"status":"paused","startTimestamp":1765860000000})");
        f->time->advance(5s);
        QCOMPARE(store().breakSeconds(), 5);
        QCOMPARE(store().sessionWorkSeconds(), 0);
    }

    // Seen running with 600 s of breaks, then paused with the break ongoing for
    // 120 s: an answer of 600 means the ongoing break is not in the total, 722
    // means it is. What was learned shows in a later session that was never seen
    // running.
    void learningFromTheTotalBeforeThePause_data() {
        QTest::addColumn<qint64>("accumulatedWhilePaused");
        QTest::addColumn<bool>("includes");
        QTest::newRow("not included") << qint64(600) << false;
        QTest::newRow("included") << qint64(722) << true;
        // The total need not match exactly. From 600 it grew by 5 during a 120 s break, which is
        // close to nothing; in the next row it grew by 115, which is close to the whole break.
        QTest::newRow("within 5 s of not included") << qint64(605) << false;
        QTest::newRow("within 6 s of included") << qint64(715) << true;
    }
    void learningFromTheTotalBeforeThePause() {
        QFETCH(qint64, accumulatedWhilePaused);
        QFETCH(bool, includes);
        const qint64 a = f->ms(-7200);
        // This running answer records 600 as the total before the pause, which the paused answer
        // is then measured against.
        f->applyStatus(running(a, 5000, 600));
        f->applyStatus(paused(a, f->ms(-120), 5000, 120, accumulatedWhilePaused));
        f->time->advance(7s);
        // The total before the pause is known, so it decides: 600 + ongoing.
        QCOMPARE(store().totalBreakSeconds(), std::optional<qint64>(600 + 127));

        // A new session, already paused: only the learned rule can answer.
        const qint64 b = f->ms(-3600);
        // The different start makes this another session, so the 600 from the first one no longer
        // applies.
        f->applyStatus(paused(b, f->ms(-60), 3000, 60, 300));
        f->time->advance(10s);
        // If the total holds the ongoing break, only the 10 s since the answer are added: 310. If
        // not, the 60 s already reported are added as well: 370.
        QCOMPARE(store().totalBreakSeconds(),
                 std::optional<qint64>(includes ? 300 + 10 : 300 + 70));
    }

    void tooShortABreakDecidesNothing() {
        const qint64 a = f->ms(-7200);
        f->applyStatus(running(a, 5000, 600));
        // The unchanged 600 would point to not included, and the later session would then read 370
        // instead of 310.
        f->applyStatus(paused(a, f->ms(-19), 5000, 19, 600)); // 19 s: not judged
        const qint64 b = f->ms(-3600);
        f->applyStatus(paused(b, f->ms(-60), 3000, 60, 300));
        f->time->advance(10s);
        QCOMPARE(store().totalBreakSeconds(), std::optional<qint64>(300 + 10)); // default: included
    }

    // Started while already paused: two answers for the same break.
    void learningFromTwoPausedAnswers_data() {
        QTest::addColumn<int>("spanSeconds");
        QTest::addColumn<qint64>("growth");
        QTest::addColumn<bool>("includes");
        QTest::newRow("grew with the break") << 60 << qint64(60) << true;
        QTest::newRow("did not grow") << 60 << qint64(0) << false;
        // The total did not grow here either, but the answers are too close together to judge, so
        // the default of included stands and the result is 400 + 4 = 404.
        QTest::newRow("15 s apart decides nothing") << 15 << qint64(0) << true;
        // 30 s of growth over a 60 s span is read as not included: 430 + 160 + 4 = 594.
        QTest::newRow("grew by half the span is not enough") << 60 << qint64(30) << false;
    }
    void learningFromTwoPausedAnswers() {
        QFETCH(int, spanSeconds);
        QFETCH(qint64, growth);
        QFETCH(bool, includes);
        const qint64 a = f->ms(-7200);
        // Both answers carry this same pauseTimestamp, which marks them as the same break and
        // makes their totals comparable.
        const qint64 pause = f->ms(-100);
        f->applyStatus(paused(a, pause, 5000, 100, 400));
        skip(spanSeconds);
        f->applyStatus(paused(a, pause, 5000, 100 + spanSeconds, 400 + growth));
        f->time->advance(4s);
        // When included, the latest total only grows by the 4 s since the answer. Otherwise the
        // whole ongoing break is added: 400 + 100 + 60 + 4 = 564 for the row that did not grow.
        QCOMPARE(store().totalBreakSeconds(),
                 std::optional<qint64>(includes ? 400 + growth + 4
                                                : 400 + growth + 100 + spanSeconds + 4));
    }

    void anotherBreakIsNotComparedWithTheLast() {
        const qint64 a = f->ms(-7200);
        f->applyStatus(paused(a, f->ms(-100), 5000, 100, 400));
        skip(60);
        // A different pauseTimestamp: a new break, so no growth is judged.
        f->applyStatus(paused(a, f->ms(-10), 5000, 10, 400));
        f->time->advance(2s);
        // Comparing the two breaks would have found no growth over 60 s and taught not included,
        // giving 400 + 12 = 412.
        QCOMPARE(store().totalBreakSeconds(), std::optional<qint64>(400 + 2));
    }

    void aPausedAnswerWithoutPauseTimestampTeachesNothing() {
        const qint64 a = f->ms(-7200);
        f->applyStatus(running(a, 5000, 600));
        // Written by hand because paused() puts in a pauseTimestamp. The numbers are those that
        // teach not included elsewhere, so a lesson drawn here would turn the 310 below into 370.
        f->applyStatus(R"({"status":"paused","startTimestamp":)" + QByteArray::number(a) +
                       R"(,"breakElapsedSeconds":120,"accumulatedBreakSeconds":600})");
        const qint64 b = f->ms(-3600);
        f->applyStatus(paused(b, f->ms(-60), 3000, 60, 300));
        f->time->advance(10s);
        QCOMPARE(store().totalBreakSeconds(), std::optional<qint64>(300 + 10));
    }

    void idleForgetsTheSessionButNotTheService() {
        const qint64 a = f->ms(-7200);
        f->applyStatus(running(a, 5000, 600));
        f->applyStatus(paused(a, f->ms(-120), 5000, 120, 600)); // learns: not included
        f->applyStatus(R"({"status":"idle"})");
        // Without a session there is no total, which is not the same as a total of 0; the plain
        // counters read 0.
        QCOMPARE(store().totalBreakSeconds(), std::nullopt);
        QCOMPARE(store().breakSeconds(), 0);
        QCOMPARE(store().sessionWorkSeconds(), 0);
        // The same session seen paused again after idle: its total before the
        // pause is gone, the learned rule remains.
        f->applyStatus(paused(a, f->ms(-60), 5000, 60, 600));
        f->time->advance(5s);
        // The learned rule adds the whole break of 60 + 5 s. Under the default of included the
        // total would be 605.
        QCOMPARE(store().totalBreakSeconds(), std::optional<qint64>(600 + 65));
    }

    void idleAndUnknownStates_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("idle with a reported work time")
            << QByteArray(R"({"status":"idle","workTimeElapsedSeconds":42})");
        // A status the store does not count for is treated like idle here, even though it has a
        // startTimestamp.
        QTest::newRow("unknown state")
            << QByteArray(R"({"status":"odd","workTimeElapsedSeconds":42,"startTimestamp":5})");
        QTest::newRow("waiting") << QByteArray(
            R"({"status":"waiting","workTimeElapsedSeconds":42,"startTimestamp":5})");
    }
    void idleAndUnknownStates() {
        QFETCH(QByteArray, body);
        f->applyStatus(body);
        f->time->advance(30s);
        QCOMPARE(store().totalBreakSeconds(), std::nullopt);
        QCOMPARE(store().breakSeconds(), 0);
        QCOMPARE(store().sessionWorkSeconds(), 42); // the last reported value, not counting
    }

    void noStatusNoTimes() {
        // Removing the token leaves the store without a status: the durations read 0 and the
        // optional values are empty.
        store().removeToken();
        QCOMPARE(store().sessionWorkSeconds(), 0);
        QCOMPARE(store().workSeconds(), 0);
        QCOMPARE(store().startedAt(), std::nullopt);
        QCOMPARE(store().totalBreakSeconds(), std::nullopt);
    }

    void aBackdatedStartCountsAsWork() {
        const qint64 start = f->ms(-600);
        auto& d = f->defaults->defaults();
        // The two preferences use different units: backdateSession is the session's start in
        // milliseconds and names the session it belongs to, backdateStart is in seconds with a
        // fraction.
        d.setValue(Prefs::backdateSession, start);
        d.setValue(Prefs::backdateStart, start / 1000.0 - 45 * 60);
        f->applyStatus(running(start, 600));
        f->time->advance(5s);
        QCOMPARE(store().backdatedSeconds(), 2700);
        // The 45 minutes before the recorded start are added to the session's own work: 2700 + 600
        // = 3300, plus the 5 s since the status. sessionWorkSeconds leaves them out.
        QCOMPARE(store().workSeconds(), 3300 + 5);
        QCOMPARE(store().sessionWorkSeconds(), 600 + 5);
        // workStart moves back by the backdated time, while startedAt keeps the start the service
        // reported.
        QCOMPARE(store().workStart(),
                 std::optional(QDateTime::fromMSecsSinceEpoch(start - 2700 * 1000, Qt::UTC)));
        QCOMPARE(store().startedAt(),
                 std::optional(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)));
    }

    void aBackdateThatDoesNotBelongIsIgnored_data() {
        QTest::addColumn<qint64>("sessionOffsetMs");
        QTest::addColumn<double>("startOffsetSeconds");
        QTest::addColumn<QByteArray>("state");
        // One millisecond of difference is enough: the stored session has to match the start
        // exactly.
        QTest::newRow("another session") << qint64(1) << -2700.0 << QByteArray("running");
        // A backdated start equal to the real one adds nothing and is treated as none.
        QTest::newRow("not earlier") << qint64(0) << 0.0 << QByteArray("running");
        QTest::newRow("later") << qint64(0) << 60.0 << QByteArray("running");
        // The stored pair itself would be valid; it is ignored because no session is running.
        QTest::newRow("idle") << qint64(0) << -2700.0 << QByteArray("idle");
    }
    void aBackdateThatDoesNotBelongIsIgnored() {
        QFETCH(qint64, sessionOffsetMs);
        QFETCH(double, startOffsetSeconds);
        QFETCH(QByteArray, state);
        const qint64 start = f->ms(-600);
        auto& d = f->defaults->defaults();
        d.setValue(Prefs::backdateSession, start + sessionOffsetMs);
        d.setValue(Prefs::backdateStart, start / 1000.0 + startOffsetSeconds);
        f->applyStatus(R"({"status":")" + state + R"(","startTimestamp":)" +
                       QByteArray::number(start) + R"(,"workTimeElapsedSeconds":600})");
        QCOMPARE(store().backdatedStart(), std::nullopt);
        QCOMPARE(store().backdatedSeconds(), 0);
        QCOMPARE(store().workStart(), store().startedAt());
    }

    void timesChangedFollowsTheTickAndEveryStatus() {
        f->applyStatus(running(f->ms(-60), 60));
        // Created after the first status, so that signal is not counted. From here on, two ticks
        // of one second give 2 and the next status gives 3.
        QSignalSpy spy(&store(), &ClockStore::timesChanged);
        f->time->advance(2s);
        QCOMPARE(spy.count(), 2);
        f->applyStatus(running(f->ms(-60), 62));
        QCOMPARE(spy.count(), 3);
        // 9.0 differs from the registered 8.0, so the preference really changes and the times are
        // announced again. padKeys changes below as well, but no time depends on it.
        f->defaults->defaults().setValue(Prefs::overtimeHours, 9.0);
        QCOMPARE(spy.count(), 4);
        f->defaults->defaults().setValue(Prefs::padKeys, false);
        QCOMPARE(spy.count(), 4);
    }
};

QTEST_GUILESS_MAIN(TestTiming)
#include "tst_timing.moc"
