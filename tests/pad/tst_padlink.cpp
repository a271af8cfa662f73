#include "ManualPadClock.h"
#include "ManualTimeSource.h"
#include "PtyPad.h"
#include "TestSession.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "pad/PadLines.h"
#include "pad/PadLink.h"
#include "platform/UserDefaults.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QByteArray hello = QByteArrayLiteral("KD7 HELLO");
}

// The link with its own thread: sends never wait for the port, connection changes
// arrive on the main thread, and the pad tick honours the padDisplay option.
class TestPadLink : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualPadClock> clock;

    PadSession::Config config() {
        PadSession::Config c;
        c.directory = dir->path();
        c.prefix = QStringLiteral("ttyACM");
        c.clock = clock.get();
        c.recognised = [] { return QSet<QString>(); };
        return c;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        clock = std::make_unique<ManualPadClock>();
    }
    void cleanup() {
        dir.reset();
        clock.reset();
    }

    void sendsDoNotWaitWhileAScanWaitsForAHello() {
        PtyPad pad(dir->path(), QStringLiteral("ttyACM0"));
        QVERIFY(pad.isValid());
        // The link's thread stops inside its hello wait until the test lets it go on.
        QSemaphore waiting, release;
        clock->onSleep = [&] {
            waiting.release();
            release.acquire();
        };
        PadLink link(config());
        QSignalSpy steps(&link, &PadLink::stepFinished);
        QList<bool> told;
        QList<QThread*> toldOn;
        connect(&link, &PadLink::connectionChanged, this, [&](bool connected) {
            told.append(connected);
            toldOn.append(QThread::currentThread());
        });

        link.send(QStringLiteral("first"));
        QVERIFY(waiting.tryAcquire(1, 10000)); // the scan holds the port open now
        for (int i = 0; i < 5; ++i)
            link.send(QStringLiteral("line %1").arg(i)); // returns though the worker is held
        QCoreApplication::processEvents();
        QCOMPARE(steps.count(), 0);

        QVERIFY(pad.say(hello));
        clock->onSleep = nullptr;
        release.release();
        QTRY_COMPARE(steps.count(), 6);
        QCOMPARE(told, QList<bool>{true});
        QCOMPARE(toldOn, QList<QThread*>{QThread::currentThread()});
        // The queued lines follow the slow scan one after another.
        QCOMPARE(pad.received(), QByteArray("line 0\nline 1\nline 2\nline 3\nline 4\n"));

        pad.unplug();
        link.send(QStringLiteral("gone"));
        QTRY_COMPARE(told, (QList<bool>{true, false}));
        QCOMPARE(toldOn.last(), QThread::currentThread());
    }

    void destroyingTheLinkEndsAHelloWaitAndClosesThePort() {
        PtyPad silent(dir->path(), QStringLiteral("ttyACM0"));
        QVERIFY(silent.isValid());
        const int before = openDescriptors();
        QSemaphore waiting;
        clock->onSleep = [&] {
            waiting.release();
            QThread::msleep(1); // a real pause, so the wait does not spin
        };
        {
            PadLink link(config());
            link.send(QString());
            QVERIFY(waiting.tryAcquire(1, 10000)); // the port is open, the wait runs
        }
        QVERIFY(clock->sleeps() < 30);
        QCOMPARE(openDescriptors(), before);
    }

    // One pad tick with a real store: both lines in one step while padDisplay is on;
    // nothing, not even a scan, while it is off.
    void thePadTickFollowsThePadDisplayOption() {
        PtyPad pad(dir->path(), QStringLiteral("ttyACM0"));
        QVERIFY(pad.isValid());
        QVERIFY(pad.say(hello));
        TempDefaults temp;
        Prefs::registerDefaults(temp.defaults());
        ManualTimeSource time;
        auto services = ClockStore::Services::make(
            QUrl(QStringLiteral("http://127.0.0.1:9/api/v2")), time, temp.defaults(),
            Keychain(QStringLiteral("app.tiklo.Tiklo.test-pad-link")));
        ClockStore store(services); // never booted: no token

        PadLink link(config());
        QSignalSpy steps(&link, &PadLink::stepFinished);
        QSignalSpy told(&link, &PadLink::connectionChanged);

        temp.defaults().setValue(Prefs::padDisplay, false);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!PadLines::tick(link, store, temp.defaults()));
        QVERIFY(!steps.wait(200)); // no step was queued
        QCOMPARE(told.count(), 0);

        temp.defaults().setValue(Prefs::padDisplay, true);
        QVERIFY(PadLines::tick(link, store, temp.defaults())); // scans and connects
        QTRY_COMPARE(told.count(), 1);
        temp.defaults().setValue(Prefs::overtimeHours, 8.5);
        QVERIFY(PadLines::tick(link, store, temp.defaults()));
        QTRY_COMPARE(steps.count(), 2);
        const QByteArray expected = (padStatusLine(store) + "\nO 30600\n").toUtf8();
        QCOMPARE(pad.received(), expected);
        QVERIFY(expected.startsWith("S nosetup 0 0 - - "));

        temp.defaults().setValue(Prefs::padDisplay, false);
        clock->advance(60s); // silent for a minute, but unnoticed while off
        QVERIFY(!PadLines::tick(link, store, temp.defaults()));
        QVERIFY(!steps.wait(200));
        QCOMPARE(told.count(), 1);
        QCOMPARE(pad.received(), QByteArray());
    }

    // Without a pad, a send before the next scan is due never reaches the link's
    // thread (it is dealt with at once, here); the one after it scans and finds a
    // pad plugged in meanwhile, and from then on every send is written.
    void anIdleLinkSleepsUntilTheNextScan() {
        PadLink link(config());
        QList<QThread*> finishedOn;
        connect(&link, &PadLink::stepFinished, this,
                [&] { finishedOn.append(QThread::currentThread()); });
        QSignalSpy told(&link, &PadLink::connectionChanged);
        const auto sendNow = [&](const QString& text) {
            const qsizetype before = finishedOn.size();
            link.send(text);
            // Dealt with before send returned: skipped.
            return finishedOn.size() > before;
        };

        QVERIFY(!sendNow(QStringLiteral("first"))); // the first scan finds nothing
        QTRY_COMPARE(finishedOn.size(), 1);
        PtyPad pad(dir->path(), QStringLiteral("ttyACM0"));
        QVERIFY(pad.isValid());
        QVERIFY(pad.say(hello));
        for (int second = 1; second <= 4; ++second) {
            clock->advance(1s);
            QVERIFY2(sendNow(QStringLiteral("early")), qPrintable(QString::number(second)));
        }
        QCOMPARE(told.count(), 0);
        clock->advance(1ms);
        QVERIFY(!sendNow(QStringLiteral("due"))); // scans: the pad answers
        QTRY_COMPARE(told.count(), 1);
        QTRY_COMPARE(finishedOn.size(), 6);
        QVERIFY(told.at(0).at(0).toBool());
        for (int i = 0; i < 3; ++i)
            QVERIFY(!sendNow(QStringLiteral("line %1").arg(i)));
        QByteArray written;
        QTRY_COMPARE(written += pad.received(), QByteArray("line 0\nline 1\nline 2\n"));
        QTRY_COMPARE(finishedOn.size(), 9);
    }
};

QTEST_GUILESS_MAIN(TestPadLink)
#include "tst_padlink.moc"
