// The X server's idle time (IDLETIME through SYNC alarms) on the test session's
// Xvfb, with input faked through XTest on another connection. The counter is real
// server time, so these wait for real, about a second at a time. logind is a
// stand-in on a private bus (IdleStandIns.h), for the lock.
#include "IdleStandIns.h"
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "XTestClient.h"
#include "platform/IdleMonitor.h"

#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestIdleMonitorX11 : public QObject, IdleWatch {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> sessionBus;
    std::unique_ptr<PrivateBus> systemBus;
    XTestClient x;
    QElapsedTimer sinceInput;
    int moves = 0;
    QPoint pointerAtStart;

    // Moves the pointer, which sets the server's idle time back to zero.
    void input() {
        ++moves;
        xcb_test_fake_input(x.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root,
                            std::int16_t(100 + moves % 50), 100, 0);
        x.sync();
        sinceInput.start();
    }

    // The server stamps faked input with the time it last read its clock, which
    // may lag a little on a busy machine.
    static constexpr qint64 serverLag = 250;

    // `since` is when the last input was, as the server counted: at least the
    // threshold before now, and not before the input the test made.
    void checkSince(const QDateTime& since, std::chrono::milliseconds threshold) {
        const qint64 idle = since.msecsTo(time->now());
        QVERIFY2(idle >= threshold.count(), qPrintable(QString::number(idle)));
        QVERIFY2(idle <= sinceInput.elapsed() + serverLag, qPrintable(QString::number(idle)));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!xcb_connection_has_error(x.c));
        auto* pointer = xcb_query_pointer_reply(x.c, xcb_query_pointer(x.c, x.root), nullptr);
        QVERIFY(pointer);
        pointerAtStart = QPoint(pointer->root_x, pointer->root_y);
        free(pointer);
    }

    // The pointer goes back where it was, for the tests after this one.
    void cleanupTestCase() {
        xcb_test_fake_input(x.c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root,
                            std::int16_t(pointerAtStart.x()), std::int16_t(pointerAtStart.y()), 0);
        x.sync();
    }

    void init() {
        sessionBus = std::make_unique<PrivateBus>();
        systemBus = std::make_unique<PrivateBus>();
        QVERIFY(start(*sessionBus, *systemBus, QStringLiteral("idle-x11")));
        QCOMPARE(monitor->source(), QStringLiteral("X11"));
        QVERIFY(monitor->isAvailable());
    }

    void cleanup() {
        stop();
        systemBus.reset();
        sessionBus.reset();
    }

    // Idle time at the threshold is away since the last input; input is back; the
    // next idle period is away again.
    void idleThenInput() {
        input();
        monitor->setThresholdForTests(800ms);
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 1);
        const QDateTime since = away->at(0).at(0).toDateTime();
        checkSince(since, 800ms);
        QCOMPARE(monitor->awaySince(), since);

        time->advance(10min);
        input();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(0).toDateTime(), since);
        // Back at the input, as the server counted.
        const QDateTime at = back->at(0).at(1).toDateTime();
        QVERIFY(at <= time->now() && at >= time->now().addMSecs(-sinceInput.elapsed() - serverLag));
        QCOMPARE(away->count(), 1);

        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        checkSince(away->at(1).at(0).toDateTime(), 800ms);
        QCOMPARE(back->count(), 1);
    }

    // Zero stops the alarm; a threshold the idle time is already past is away at
    // once, since the last input.
    void thresholdZeroThenPassed() {
        input();
        monitor->setThresholdForTests(300ms);
        monitor->setThresholdForTests(0ms);
        QTest::qWait(900);
        QCOMPARE(away->count(), 0);
        monitor->setThresholdForTests(500ms);
        QVERIFY(away->wait(5000));
        checkSince(away->at(0).at(0).toDateTime(), 900ms);
    }

    // After an unlock the period ends at the next input, which the server's counter
    // tells, idle threshold or not.
    void unlockThenInput() {
        input();
        logind->sendLock();
        settleLogind();
        QCOMPARE(away->count(), 1);
        QCOMPARE(away->at(0).at(0).toDateTime(), time->now());
        time->advance(5min);
        QTest::qWait(50); // some idle time to fall back from
        logind->sendUnlock();
        settleLogind();
        QTest::qWait(200);
        QCOMPARE(back->count(), 0);
        time->advance(1min);
        input();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
    }
};

QTEST_MAIN(TestIdleMonitorX11)
#include "tst_idle_monitor_x11.moc"
