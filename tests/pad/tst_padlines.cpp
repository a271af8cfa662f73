/*
 * Checks the text lines that tell the pad about the clock, both the status line and the overtime
 * limit. Hand-made readings cover the formatting, temporary defaults cover the limit, and a booted
 * ClockStore talking to a local simulator covers the whole way from server reply to line. The
 * store and the simulator read the same manual time, so every expected second can be worked out by
 * hand. The store tests share one keychain entry, so each row first saves or removes the token and
 * removes it again at the end.
 */
#include "ManualTimeSource.h"
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "pad/PadLines.h"
#include "platform/UserDefaults.h"

#include <QTest>
#include <ctime>

using namespace std::chrono_literals;

namespace {
// Local times below are Berlin times (UTC+1 in December).
const bool berlin = [] {
    // Runs during static initialisation, ahead of main, so the zone is in place before a test
    // converts a local time. tzset makes the C library take up the changed variable.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

// Takes Berlin wall time and gives the same moment in UTC: local(9, 0) is 08:00 UTC on 16 December
// 2025. The expected lines show local time again, so the formatter has to convert back.
QDateTime local(int h, int m, int s = 0, int day = 16) {
    return QDateTime(QDate(2025, 12, day), QTime(h, m, s), Qt::LocalTime).toUTC();
}

const QString token = QStringLiteral("pad-lines-token");
} // namespace

// The exact bytes of the status and overtime lines: first from readings, then from a
// real store against the simulator in each of its states.
class TestPadLines : public QObject {
    Q_OBJECT
private:
    const Keychain keychain{QStringLiteral("app.tiklo.Tiklo.test-pad-lines")};

private slots:
    void initTestCase() { QVERIFY(berlin); }

    void statusLineFromAReading_data() {
        QTest::addColumn<ClockReading>("reading");
        QTest::addColumn<QString>("line");
        const QDateTime now = local(9, 45, 2);
        // Every reading made here shares the same `now`, 09:45:02, hence the common ending 094502.
        // An empty start or an empty day total must come out as "-".
        auto reading = [&](QString word, qint64 work, qint64 pause, std::optional<QDateTime> start,
                           std::optional<qint64> today) {
            ClockReading r;
            r.word = std::move(word);
            r.now = now;
            r.workSeconds = work;
            r.breakSeconds = pause;
            r.workStart = std::move(start);
            r.todayWorkedMinutes = today;
            return r;
        };
        QTest::newRow("no token") << reading("nosetup", 0, 0, {}, {}) << "S nosetup 0 0 - - 094502";
        QTest::newRow("error") << reading("error", 5400, 0, local(8, 15), 312)
                               << "S error 5400 0 0815 312 094502";
        QTest::newRow("idle, today known")
            << reading("idle", 0, 0, {}, 312) << "S idle 0 0 - 312 094502";
        QTest::newRow("idle, today unknown")
            << reading("idle", 0, 0, {}, {}) << "S idle 0 0 - - 094502";
        // Zero minutes worked is a known value and prints as 0; only an unknown total prints as
        // "-".
        QTest::newRow("idle, nothing worked today")
            << reading("idle", 0, 0, {}, 0) << "S idle 0 0 - 0 094502";
        QTest::newRow("running with start")
            << reading("running", 5400, 0, local(8, 15), 312) << "S running 5400 0 0815 312 094502";
        QTest::newRow("running without start")
            << reading("running", 5400, 0, {}, 312) << "S running 5400 0 - 312 094502";
        // The count stays in plain seconds past ten hours: 36125 is 10 h 2 min 5 s. A start on the
        // day before prints as 2340 with nothing to mark the date.
        QTest::newRow("running for ten hours")
            << reading("running", 36125, 0, local(23, 40, 0, 15), {})
            << "S running 36125 0 2340 - 094502";
        QTest::newRow("paused") << reading("paused", 5400, 610, local(8, 15), 312)
                                << "S paused 5400 610 0815 312 094502";
        QTest::newRow("waiting") << reading("waiting", 0, 0, {}, 312)
                                 << "S waiting 0 0 - 312 094502";
        // Leading zeros must survive in both times. The start 00:04:59 gives 0004, so its seconds
        // are cut off and not rounded up to 0005.
        ClockReading midnight = reading("running", 60, 0, local(0, 4, 59), {});
        midnight.now = local(0, 5, 9);
        QTest::newRow("just after midnight") << midnight << "S running 60 0 0004 - 000509";
    }
    void statusLineFromAReading() {
        QFETCH(ClockReading, reading);
        QFETCH(QString, line);
        QCOMPARE(PadLines::statusLine(reading), line);
    }

    void overtimeLine_data() {
        QTest::addColumn<QVariant>("reminder"); // nothing: the registered default
        QTest::addColumn<QVariant>("hours");
        QTest::addColumn<QString>("line");
        // With nothing set the registered defaults apply: 8 hours times 3600 gives 28800.
        QTest::newRow("defaults") << QVariant() << QVariant() << "O 28800";
        // Fractions of an hour count: 8.5 times 3600 is 30600, and 7.75 in the next row gives
        // 27900.
        QTest::newRow("8.5 hours") << QVariant(true) << QVariant(8.5) << "O 30600";
        QTest::newRow("7.75 hours") << QVariant(true) << QVariant(7.75) << "O 27900";
        // The switch wins over the hours, and the line is still sent as O 0 instead of being left
        // out.
        QTest::newRow("reminder off") << QVariant(false) << QVariant(8.5) << "O 0";
        QTest::newRow("zero hours") << QVariant(true) << QVariant(0.0) << "O 0";
        // A negative limit is treated like zero, so no minus sign reaches the pad.
        QTest::newRow("negative hours") << QVariant(true) << QVariant(-3.0) << "O 0";
    }
    void overtimeLine() {
        QFETCH(QVariant, reminder);
        QFETCH(QVariant, hours);
        QFETCH(QString, line);
        TempDefaults temp;
        Prefs::registerDefaults(temp.defaults());
        // An invalid QVariant writes nothing, which leaves the registered default in force.
        // Writing a value here would hide that default.
        if (reminder.isValid())
            temp.defaults().setValue(Prefs::overtimeReminder, reminder);
        if (hours.isValid())
            temp.defaults().setValue(Prefs::overtimeHours, hours);
        QCOMPARE(padOvertimeLine(temp.defaults()), line);
    }

    // The state word and the times as the store has them, for every state.
    void statusLineFromTheStore_data() {
        // The setup word is a key that statusLineFromTheStore compares literally, so a new row
        // with a new word needs a branch there too.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("line");
        // The simulator's clock reads 09:00:00 Berlin time; the store is read 30.7 s later.
        QTest::newRow("no token") << "none"
                                  << "S nosetup 0 0 - - 090030";
        QTest::newRow("idle") << "idle"
                              << "S idle 0 0 - 95 090030";
        // From 07:30 to 09:00:30 is 5430 s; the spare 0.7 s is dropped, not rounded up.
        QTest::newRow("running") << "running"
                                 << "S running 5430 0 0730 95 090030";
        // Work stops counting when the pause begins: 07:30 to 08:50 is 4800 s, and 08:50 to
        // 09:00:30 is a pause of 630 s.
        QTest::newRow("paused") << "paused"
                                << "S paused 4800 630 0730 95 090030";
        QTest::newRow("waiting") << "waiting"
                                 << "S waiting 0 0 - 95 090030";
        QTest::newRow("unknown state") << "unknown"
                                       << "S error 0 0 - 95 090030";
        // The word turns to error, but the session known from the last good reply goes on
        // counting, so the numbers equal those of the running row.
        QTest::newRow("failed refresh while running") << "error"
                                                      << "S error 5430 0 0730 95 090030";
        // The simulator still says 07:30; the stored start of 06:45 replaces it, and 06:45 to
        // 09:00:30 is 8130 s.
        QTest::newRow("backdated start") << "backdated"
                                         << "S running 8130 0 0645 95 090030";
    }
    void statusLineFromTheStore() {
        QFETCH(QString, setup);
        QFETCH(QString, line);
        ManualTimeSource time(local(9, 0));
        TimebutlerSim sim;
        QVERIFY(sim.listen());
        sim.setToken(token);
        // Captures `time` by reference, so the simulator's clock moves with every advance and
        // cannot drift from the store's.
        sim.setNowFunction([&time] { return time.now().toMSecsSinceEpoch(); });
        sim.setWorkSummary(QJsonObject{{"workedMinutes", 95}});
        sim.setProfile(QJsonObject{{"id", "u-1"}, {"name", "Ada"}});
        TempDefaults temp;
        Prefs::registerDefaults(temp.defaults());

        const qint64 startMs = local(7, 30).toMSecsSinceEpoch();
        if (setup == u"idle")
            sim.setIdle();
        else if (setup == u"running" || setup == u"error" || setup == u"backdated")
            sim.setRunning(startMs);
        else if (setup == u"paused")
            sim.setPaused(startMs, local(8, 50).toMSecsSinceEpoch());
        else if (setup == u"waiting")
            sim.setWaiting(120);
        else if (setup == u"unknown")
            sim.scriptNext(QStringLiteral("time-clock/status"),
                           TimebutlerSim::Scripted::json(200, QJsonObject{{"status", "unknown"}}));
        if (setup == u"backdated") {
            // The two values differ in unit: the session is named by its original start in
            // milliseconds, while the new start is a double in seconds. Both are written before
            // the store is built and booted.
            temp.defaults().setValue(Prefs::backdateSession, startMs);
            temp.defaults().setValue(Prefs::backdateStart, double(local(6, 45).toSecsSinceEpoch()));
        }

        // The row without a token must clear the entry actively, since an earlier run that stopped
        // halfway may have left one.
        if (setup == u"none")
            await(keychain.remove());
        else
            QVERIFY(await(keychain.save(token)));
        auto services = ClockStore::Services::make(sim.baseUrl(), time, temp.defaults(), keychain);
        ClockStore store(services);
        await(store.boot());
        // The day total may arrive after boot has finished, so the test waits for it; otherwise
        // the line could still hold "-". Without a token there is no total to wait for.
        if (setup != u"none")
            QTRY_VERIFY(store.todayWorkedMinutes().has_value());
        // The failure comes only after a good boot, so the store already holds a running session
        // when the reply with status 500 arrives.
        if (setup == u"error") {
            sim.scriptNext(QStringLiteral("time-clock/status"),
                           TimebutlerSim::Scripted::message(500, "down"));
            await(store.refresh());
            QVERIFY(store.errorMessage());
        }
        // Time moves after the last awaited request, so the extra 30 s must come from the store's
        // own counting and not from a fresh reply.
        time.advance(30700ms);
        QCOMPARE(padStatusLine(store), line);
        await(keychain.remove());
    }

    // The pad gets its lines every second; each second's status line differs from the
    // one before (the time of day moves with it), so no tick sends a line again.
    void everyTickBringsANewStatusLine_data() {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no token") << "none";
        QTest::newRow("idle") << "idle";
        QTest::newRow("running") << "running";
        QTest::newRow("paused") << "paused";
    }
    void everyTickBringsANewStatusLine() {
        QFETCH(QString, setup);
        ManualTimeSource time(local(9, 0));
        TimebutlerSim sim;
        QVERIFY(sim.listen());
        sim.setToken(token);
        sim.setNowFunction([&time] { return time.now().toMSecsSinceEpoch(); });
        sim.setWorkSummary(QJsonObject{{"workedMinutes", 95}});
        sim.setProfile(QJsonObject{{"id", "u-1"}, {"name", "Ada"}});
        TempDefaults temp;
        Prefs::registerDefaults(temp.defaults());
        const qint64 startMs = local(7, 30).toMSecsSinceEpoch();
        if (setup == u"idle")
            sim.setIdle();
        else if (setup == u"running")
            sim.setRunning(startMs);
        else if (setup == u"paused")
            sim.setPaused(startMs, local(8, 50).toMSecsSinceEpoch());
        if (setup == u"none")
            await(keychain.remove());
        else
            QVERIFY(await(keychain.save(token)));
        auto services = ClockStore::Services::make(sim.baseUrl(), time, temp.defaults(), keychain);
        ClockStore store(services);
        await(store.boot());
        if (setup != u"none")
            QTRY_VERIFY(store.todayWorkedMinutes().has_value());

        QString previous = padStatusLine(store);
        // Two minutes of ticks cross two minute changes, 09:01:00 and 09:02:00. When idle or
        // without a token the counts stand still, so the time of day alone has to make the lines
        // differ.
        for (int second = 1; second <= 120; ++second) {
            time.advance(1s);
            const QString line = padStatusLine(store);
            QVERIFY2(line != previous, qPrintable(line));
            previous = line;
        }
        await(keychain.remove());
    }
};

QTEST_GUILESS_MAIN(TestPadLines)
#include "tst_padlines.moc"
