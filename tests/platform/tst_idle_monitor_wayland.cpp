// The compositor's ext-idle-notify-v1: a real KWin (its virtual backend, no GPU),
// started before the application so the test is its Wayland client. Input comes
// from another client of it through KWin's fake-input protocol (allowed by
// KWIN_WAYLAND_NO_PERMISSION_CHECKS). Notifications fire after real time, so
// thresholds are under a second. logind is a stand-in on a private bus
// (IdleStandIns.h), for the lock. Without KWin the test fails and says why. Run again
// with TIKLO_IDLE_OWN_CONNECTION set, Qt is offscreen beside KWin (as through
// Xwayland) and the monitor opens a Wayland connection of its own.
#include "IdleStandIns.h"
#include "KWinSession.h"
#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "platform/DisplayPlatform.h"
#include "platform/IdleMonitor.h"

#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <string>

using namespace std::chrono_literals;

namespace {

KWinSession* kwin = nullptr;

// Input, as idle time knows it: the pointer moved back and forth by another client.
class FakeInput {
public:
    explicit FakeInput(const std::string& socket) : m_pointer(socket) {}
    bool isReady() const { return m_pointer.isReady(); }
    void move() {
        m_there = !m_there;
        m_pointer.moveTo(m_there ? QPoint(107, 107) : QPoint(100, 100));
    }

private:
    FakePointer m_pointer;
    bool m_there = false;
};

} // namespace

class TestIdleMonitorWayland : public QObject, IdleWatch {
    Q_OBJECT
private:
    std::unique_ptr<FakeInput> fake;
    std::unique_ptr<PrivateBus> sessionBus;
    std::unique_ptr<PrivateBus> systemBus;

private slots:
    void initTestCase() {
        if (!kwin->isRunning())
            QFAIL(kwin->problem().c_str());
        // Qt on KWin, or (Qt through Xwayland, as on GNOME) offscreen beside it, where the
        // monitor opens a connection of its own.
        QCOMPARE(QGuiApplication::platformName(),
                 ownConnection() ? QStringLiteral("offscreen") : QStringLiteral("wayland"));
        fake = std::make_unique<FakeInput>(kwin->socket());
        QVERIFY(fake->isReady());
        sessionBus = std::make_unique<PrivateBus>();
        systemBus = std::make_unique<PrivateBus>();
        QVERIFY(sessionBus->isRunning() && systemBus->isRunning());
    }

    static bool ownConnection() { return qEnvironmentVariableIsSet("TIKLO_IDLE_OWN_CONNECTION"); }

    // KWin offers the layer shell that the floating timer's surface needs.
    void compositorOffersLayerShell() {
        const DisplayPlatform::Compositor c = DisplayPlatform::probeCompositor();
        QVERIFY(c.reachable);
        QVERIFY(c.layerShell);
    }

    void cleanupTestCase() {
        fake.reset();
        systemBus.reset();
        sessionBus.reset();
    }

    void init() {
        QVERIFY(start(*sessionBus, *systemBus, QStringLiteral("idle-wayland")));
        QCOMPARE(monitor->source(), QStringLiteral("Wayland"));
        QVERIFY(monitor->isAvailable());
    }

    void cleanup() { stop(); }

    // Idled at the threshold is away since the threshold ago; resumed (input) is
    // back; the next idle period is away again.
    void idleThenInput() {
        fake->move();
        monitor->setThresholdForTests(400ms);
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 1);
        const QDateTime since = time->now().addMSecs(-400);
        QCOMPARE(away->at(0).at(0).toDateTime(), since);
        time->advance(3min);
        fake->move();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(0).toDateTime(), since);
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        QCOMPARE(away->at(1).at(0).toDateTime(), time->now().addMSecs(-400));
        QCOMPARE(back->count(), 1);
    }

    // A threshold changed while idle: the period still ends at input, and the
    // next one comes at the new threshold.
    void thresholdChangedWhileIdle() {
        fake->move();
        monitor->setThresholdForTests(300ms);
        QVERIFY(away->wait(5000));
        monitor->setThresholdForTests(700ms);
        time->advance(1min);
        fake->move();
        QVERIFY(back->wait(5000));
        QVERIFY(away->wait(5000));
        QCOMPARE(away->count(), 2);
        QCOMPARE(away->at(1).at(0).toDateTime(), time->now().addMSecs(-700));
    }

    // Zero drops the notification: no idle time is away.
    void thresholdZero() {
        fake->move();
        monitor->setThresholdForTests(200ms);
        monitor->setThresholdForTests(0ms);
        QTest::qWait(600);
        QCOMPARE(away->count(), 0);
    }

    // After an unlock the period ends at the next input: a notification of a
    // millisecond idles at once and resumes then.
    void unlockThenInput() {
        logind->sendLock();
        settleLogind();
        QCOMPARE(away->count(), 1);
        time->advance(10min);
        logind->sendUnlock();
        settleLogind();
        QTest::qWait(200);
        QCOMPARE(back->count(), 0);
        time->advance(1min);
        fake->move();
        QVERIFY(back->wait(5000));
        QCOMPARE(back->count(), 1);
        QCOMPARE(back->at(0).at(1).toDateTime(), time->now());
    }
};

int main(int argc, char** argv) {
    KWinSession compositor(1280, 800);
    kwin = &compositor;
    if (compositor.isRunning()) {
        qputenv("QT_QPA_PLATFORM",
                qEnvironmentVariableIsSet("TIKLO_IDLE_OWN_CONNECTION") ? "offscreen" : "wayland");
        qputenv("WAYLAND_DISPLAY", QByteArray::fromStdString(compositor.socket()));
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    TestIdleMonitorWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idle_monitor_wayland.moc"
