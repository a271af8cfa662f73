// Ending a session at an earlier time against the simulator: the status is read first,
// the entry goes before the discard, and each failure leaves the service as the
// result says.
#include "StoreFixture.h"

#include <QJsonDocument>
#include <QTest>

using Scripted = TimebutlerSim::Scripted;
using Kind = SessionEndResult::Kind;

namespace {

// Short paths, as scriptNext and requestsTo take them; the path recorded in a request carries
// /api/v2/ in front.
const QString entryPath = QStringLiteral("time-tracking/clock-entry");
const QString cancelPath = QStringLiteral("time-clock/cancel");

} // namespace

// The tests start with the store and the simulator agreeing on one running session. The failure
// cases then change the simulator behind the store's back, or script its next answer, before they
// call endSession.
class TestSessionEnd : public QObject {
    Q_OBJECT
private:
    // Owns the store and the simulator, so the references from store() and sim() hold until
    // cleanup().
    std::unique_ptr<StoreFixture> f;
    ClockStore& store() { return *f->store; }
    TimebutlerSim& sim() { return *f->sim; }

    // Running for three hours with half an hour of breaks; the request ends it an hour ago.
    SessionEnd anHourAgo() {
        SessionEnd end;
        // In milliseconds, and equal to the start that init() gives the simulator; a different
        // start would count as another session. The end lies two hours after it, which leaves 1.5
        // hours of work once the 1800 s of breaks are taken off.
        end.sessionStart = f->ms(-3 * 3600);
        end.end = f->time->now().addSecs(-3600);
        end.pauseSeconds = 1800;
        end.projectId = 7;
        end.remarks = QStringLiteral("left early");
        return end;
    }

private slots:
    void init() {
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-session-end"));
        // The session must exist before boot() so that the store comes up running. Clearing the
        // log afterwards keeps the boot requests out of the lists the tests compare.
        f->sim->setRunning(f->ms(-3 * 3600), 1800);
        f->boot();
        QCOMPARE(store().state(), ClockState::running);
        sim().clearRequests();
    }
    void cleanup() { f.reset(); }

    void endsAtTheGivenTime() {
        const SessionEnd end = anHourAgo();
        const auto result = await(store().endSession(end));
        QVERIFY(result);
        QCOMPARE(result->kind, Kind::ended);
        // changes() leaves out the status read, so that request is checked separately as the first
        // in the log. With the entry posted before the discard, a failure between the two cannot
        // lose the worked time.
        QCOMPARE(sim().changes(), (QStringList{"POST " + entryPath, "POST " + cancelPath}));
        QCOMPARE(sim().requests().first().path, "/api/v2/time-clock/status");
        const QJsonObject body =
            QJsonDocument::fromJson(sim().requestsTo(entryPath).first().body).object();
        QCOMPARE(body["startTimestamp"].toInteger(), end.sessionStart);
        QCOMPARE(body["endTimestamp"].toInteger(), end.end.toMSecsSinceEpoch());
        QCOMPARE(body["pauseSeconds"].toInteger(), 1800);
        QCOMPARE(body["projectId"].toInteger(), 7);
        QCOMPARE(body["remarks"].toString(), "left early");
        QCOMPARE(sim().clockState(), TimebutlerSim::ClockState::Idle);
        // The store has followed the service to idle by the time the result arrives; the test
        // triggers no further poll.
        QCOMPARE(store().state(), ClockState::idle);
        QVERIFY(!store().isBusy());
    }

    // Each way it can go wrong, and what the service is left with.
    void failures_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<TimebutlerSim::ClockState>("after");
        QTest::addColumn<int>("entries");
        QTest::newRow("stopped elsewhere") << "idle" << int(Kind::sessionChanged) << QStringList{}
                                           << TimebutlerSim::ClockState::Idle << 0;
        // A clock is running here too, but it started 60 s ago instead of three hours ago, so
        // discarding it would hit the wrong session.
        QTest::newRow("another session")
            << "restarted" << int(Kind::sessionChanged) << QStringList{}
            << TimebutlerSim::ClockState::Running << 0;
        QTest::newRow("entry refused")
            << "refuse entry" << int(Kind::entryFailed) << QStringList{"POST " + entryPath}
            << TimebutlerSim::ClockState::Running << 0;
        // A failed status read is reported as entryFailed as well: nothing was posted and the
        // session runs on.
        QTest::newRow("status unreachable")
            << "no status" << int(Kind::entryFailed) << QStringList{}
            << TimebutlerSim::ClockState::Running << 0;
        // Here the entry is saved while the clock still runs, so repeating the whole command would
        // post the same time again. The separate kind lets a caller tell this from entryFailed.
        QTest::newRow("discard fails") << "refuse discard" << int(Kind::discardFailed)
                                       << QStringList{"POST " + entryPath, "POST " + cancelPath}
                                       << TimebutlerSim::ClockState::Running << 1;
    }
    void failures() {
        QFETCH(QString, meanwhile);
        QFETCH(int, kind);
        QFETCH(QStringList, sent);
        QFETCH(TimebutlerSim::ClockState, after);
        QFETCH(int, entries);
        if (meanwhile == "idle")
            sim().setIdle();
        else if (meanwhile == "restarted")
            sim().setRunning(f->ms(-60));
        else if (meanwhile == "refuse entry")
            sim().scriptNext(entryPath, Scripted::message(400, "Overlaps another entry"));
        else if (meanwhile == "no status")
            sim().scriptNext("time-clock/status", Scripted::message(503, "down"));
        else if (meanwhile == "refuse discard")
            sim().scriptNext(cancelPath, Scripted::message(503, "busy"));

        const auto result = await(store().endSession(anHourAgo()));
        QVERIFY(result);
        QCOMPARE(int(result->kind), kind);
        // A changed session is a finding from a successful status read, not a failed request, so
        // it carries no error.
        QCOMPARE(result->error.has_value(),
                 kind == int(Kind::entryFailed) || kind == int(Kind::discardFailed));
        QCOMPARE(sim().changes(), sent);
        QCOMPARE(sim().clockState(), after);
        QCOMPARE(sim().savedEntries().size(), entries);
        QVERIFY(!store().isBusy());
    }

    // One command at a time: a second end while the first runs sends nothing.
    void refusedWhileBusy() {
        sim().scriptNext("time-clock/status", Scripted::live(200));
        auto first = store().endSession(anHourAgo());
        // No event loop has been run by the test since the call, so busy must already be set when
        // endSession returns.
        QVERIFY(store().isBusy());
        // A refusal is an empty result, distinct from a SessionEndResult that reports a failure.
        QVERIFY(!await(store().endSession(anHourAgo())));
        QVERIFY(await(std::move(first)));
        QCOMPARE(sim().requestsTo(entryPath).size(), 1);
    }
};

QTEST_MAIN(TestSessionEnd)
#include "tst_session_end.moc"
