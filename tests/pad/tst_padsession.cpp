/*
 * Drives PadSession step by step through finding, keeping, losing and regaining a pad. A step
 * without a port scans the folder, opens candidates in order and waits for a hello; a step with a
 * port reads what came in, checks for silence and writes the given lines. Each test sets the scene
 * with plug and connectTo, moves the manual clock, and then looks at the port, the notices and the
 * bytes received. Counts of sleeps show how long a port was waited on, and counts of open
 * descriptors show whether it was closed again.
 */
#include "ManualPadClock.h"
#include "PtyPad.h"
#include "pad/PadSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
const QByteArray hello = QByteArrayLiteral("KD7 HELLO");
const QString prefix = QStringLiteral("ttyACM");
} // namespace

// The link's steps run here on the test's thread, against pseudo-terminals playing the
// pad in a folder of the test's own, with a clock that moves only when told.
class TestPadSession : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualPadClock> clock;
    // Read through the callback whenever the session asks, so a test may change it after the
    // session has been made.
    QSet<QString> recognised;
    QList<bool> notices;
    std::unique_ptr<PadSession> session;
    // Taken in init before a pad exists. Each plugged pad adds two descriptors of its own and a
    // connected session adds one more, so one connected pad gives this count plus 3.
    int descriptorsBefore = 0;

    // The session gets a bare pointer to the clock and callbacks that use this object's fields, so
    // the clock must outlive it.
    void makeSession() {
        PadSession::Config config;
        config.directory = dir->path();
        config.prefix = prefix;
        config.clock = clock.get();
        config.recognised = [this] { return recognised; };
        config.connectionChanged = [this](bool connected) { notices.append(connected); };
        session = std::make_unique<PadSession>(config);
    }

    std::unique_ptr<PtyPad> plug(const QString& name) {
        auto pad = std::make_unique<PtyPad>(dir->path(), name);
        // QVERIFY cannot be used here: on failure it returns without a value, which a function
        // with a result does not allow.
        if (!pad->isValid())
            qFatal("no pseudo-terminal");
        return pad;
    }

    // A step one second after the last, as the controller's tick makes them.
    void tick(const QString& line = QStringLiteral("S idle 0 0 - - 101500\nO 0")) {
        clock->advance(1s);
        session->step(line);
    }

    // Connects `pad`, which says hello before the link opens it.
    void connectTo(PtyPad& pad) {
        QVERIFY(pad.say(hello));
        tick();
        QVERIFY(session->isConnected());
        QCOMPARE(session->port(), pad.path());
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        clock = std::make_unique<ManualPadClock>();
        recognised.clear();
        notices.clear();
        descriptorsBefore = openDescriptors();
        makeSession();
    }

    void cleanup() {
        // The session goes first, while the clock it points to and the folder holding its port
        // still exist.
        session.reset();
        dir.reset();
        clock.reset();
    }

    void withoutPortsAStepOnlyNotesTheScan() {
        QVERIFY(!session->lastScan());
        QFile other(dir->path() + QStringLiteral("/ttyS0")); // another prefix is ignored
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        session->step(QStringLiteral("S idle 0 0 - - 101500"));
        QCOMPARE(session->lastScan(), std::optional(clock->now()));
        QVERIFY(!session->isConnected());
        QVERIFY(notices.isEmpty());
        // With no candidate to open there is no hello to wait for, so the scan takes no time.
        QCOMPARE(clock->sleeps(), 0);
    }

    void aMissingFolderIsNoError() {
        PadSession::Config config;
        config.directory = dir->path() + QStringLiteral("/gone");
        config.clock = clock.get();
        PadSession lost(config);
        lost.step(QString());
        QVERIFY(!lost.isConnected());
        // The failed look still counts as a scan, so a missing folder is not searched again at
        // every step.
        QCOMPARE(lost.lastScan(), std::optional(clock->now()));
    }

    // When the pad says hello during the 3 s after the port is opened, counted in
    // 100 ms polls of the injected clock.
    void theHelloMustComeWithinThreeSeconds_data() {
        // Entry 0 is said before the step begins, and entry n right after the n-th sleep. Empty
        // entries say nothing and only let a poll pass.
        QTest::addColumn<QList<QByteArray>>("speech"); // one entry per poll, from poll 0
        QTest::addColumn<bool>("connects");
        QList<QByteArray> late(31);
        late[30] = hello; // after the 30th sleep: 3.0 s, the deadline
        QList<QByteArray> last(30);
        last[29] = hello; // 2.9 s
        QList<QByteArray> noise;
        // Ten portions of 1000 bytes arrive faster than they are read. At 256 bytes a poll even 31
        // reads take only 7936 bytes, so the hello behind the 10000 is not reached in time.
        for (int i = 0; i < 10; ++i)
            noise.append(QByteArray(1000, 'x'));
        noise.append(hello);
        QTest::newRow("at once") << QList<QByteArray>{hello} << true;
        QTest::newRow("at 2.9 s") << last << true;
        QTest::newRow("at 3.0 s") << late << false;
        // The wait keeps what it has read from poll to poll, and an empty poll in between does not
        // throw away the first half.
        QTest::newRow("split across reads") << QList<QByteArray>{"KD7 H", {}, "ELLO"} << true;
        QTest::newRow("among other text") << QList<QByteArray>{"boot ok\r\nKD7 HELLO\r\n"} << true;
        QTest::newRow("wrong case") << QList<QByteArray>{"kd7 hello"} << false;
        QTest::newRow("never") << QList<QByteArray>{} << false;
        // The text is judged as a whole, so bad bytes read earlier spoil a correct hello that
        // follows them.
        QTest::newRow("after bytes that are not UTF-8")
            << QList<QByteArray>{"\xff\xfe", hello} << false;
        // 0xC3 opens a two-byte character, but the K that follows cannot complete it, so the text
        // is not valid UTF-8.
        QTest::newRow("half a character before it") << QList<QByteArray>{"\xc3", hello} << false;
        // The wait reads 256 bytes per poll: 10 000 bytes of noise outlast it.
        QTest::newRow("after 10000 bytes of noise") << noise << false;
        QTest::newRow("nothing but noise") << QList<QByteArray>(30, QByteArray(256, '#')) << false;
    }
    void theHelloMustComeWithinThreeSeconds() {
        QFETCH(QList<QByteArray>, speech);
        QFETCH(bool, connects);
        auto pad = plug(prefix + u'0');
        // Counted after the pad is plugged in, so any difference later is the session's own port:
        // one when connected, none when it gave up.
        const int withPad = openDescriptors();
        int poll = 0;
        if (!speech.isEmpty())
            QVERIFY(pad->say(speech.first()));
        // Each sleep stands for one poll interval, which makes this hook the place where the pad
        // speaks between two reads.
        clock->onSleep = [&] {
            ++poll;
            if (poll < speech.size() && !speech[poll].isEmpty())
                pad->say(speech[poll]);
        };
        session->step(QStringLiteral("S idle 0 0 - - 101500"));
        QCOMPARE(session->isConnected(), connects);
        QCOMPARE(notices, connects ? QList<bool>{true} : QList<bool>{});
        QCOMPARE(openDescriptors(), withPad + (connects ? 1 : 0));
        // 30 sleeps of 100 ms make the full 3 s. On success the hello carries the time at which it
        // was read, not the time the wait began.
        if (!connects)
            QCOMPARE(clock->sleeps(), 30); // the whole 3 s, then the port is closed
        else
            QCOMPARE(session->lastHello(), std::optional(clock->now()));
        QCOMPARE(pad->received(), QByteArray()); // the step that connects writes nothing
    }

    void connectedStepsWriteBothLinesInOneWrite() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        // The session adds only the final newline; the one between the two lines is already part
        // of the text.
        tick(QStringLiteral("S running 5400 0 0815 312 094502\nO 30600"));
        QCOMPARE(pad->received(), QByteArray("S running 5400 0 0815 312 094502\nO 30600\n"));
        tick(QStringLiteral("S pause \u00e4\nO 0")); // sent as UTF-8
        QCOMPARE(pad->received(), QByteArray("S pause \xc3\xa4\nO 0\n"));
    }

    // A pad that does not read fills the line; further lines are lost, the pad stays.
    void aFullLineLosesLinesButKeepsThePad() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        // With its newline each line is 4001 bytes, so 100 of them come to 400100, more than the
        // unread terminal takes.
        const QString big(4000, u'x');
        const int lines = 100;
        for (int i = 0; i < lines; ++i) {
            // A hundred ticks are a hundred seconds, so without a hello each time the pad would be
            // dropped for silence and not for the full line.
            QVERIFY(pad->say(hello));
            tick(big);
        }
        QVERIFY(session->isConnected());
        QCOMPARE(notices, QList<bool>{true});
        const QByteArray got = pad->received();
        QVERIFY(got.size() < lines * 4001); // some writes met EAGAIN
        QVERIFY(got.size() > 0);
        // Calling received above emptied the terminal, so this line must arrive whole and with no
        // remainder of an earlier one in front.
        tick(QStringLiteral("after")); // once read, the line takes whole lines again
        QCOMPARE(pad->received(), QByteArray("after\n"));
    }

    void thePadStaysWhileItKeepsSayingHello() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        // Hellos come at seconds 9, 18 and so on up to 54, so the longest silence is 9 s, just
        // inside the limit of 10.
        for (int second = 1; second <= 60; ++second) {
            if (second % 9 == 0)
                QVERIFY(pad->say(hello));
            tick();
            QVERIFY2(session->isConnected(), qPrintable(QString::number(second)));
        }
        QCOMPARE(notices, QList<bool>{true});
        // Sixty ticks with two lines each give 120 newlines. The connecting step adds none because
        // it writes nothing.
        QCOMPARE(pad->received().count('\n'), 2 * 60);
    }

    void silenceOfMoreThanTenSecondsDropsThePad() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        const auto connectedAt = clock->now();
        for (int second = 1; second <= 9; ++second)
            tick();
        clock->advance(1s);
        session->step(QStringLiteral("line")); // exactly 10 s: still written
        QVERIFY(session->isConnected());
        QVERIFY(pad->received().endsWith("line\n"));
        // One millisecond past 10 s is enough. The silence is noticed before the write, so the
        // line of this step does not reach the pad.
        clock->advance(1ms);
        session->step(QStringLiteral("line"));
        QVERIFY(!session->isConnected());
        QCOMPARE(session->port(), QString());
        QCOMPARE(notices, (QList<bool>{true, false}));
        QCOMPARE(pad->received(), QByteArray());
        QCOMPARE(session->lastHello(), std::optional(connectedAt));
        QVERIFY(session->probed().isEmpty()); // the dropped port may be tried again

        // The last scan was more than 4 s ago, so the next step looks again, and the
        // pad that speaks again is taken back.
        QVERIFY(pad->say(hello));
        tick();
        QVERIFY(session->isConnected());
        QCOMPARE(notices, (QList<bool>{true, false, true}));
    }

    void aHelloSplitAcrossStepsCounts() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        // The first half comes 9 s after the last hello and the second at 10 s, the last moment at
        // which the pad is still kept.
        clock->advance(9s);
        QVERIFY(pad->say("KD7 HE"));
        session->step(QStringLiteral("a"));
        QVERIFY(pad->say("LLO"));
        tick(QStringLiteral("b"));
        const auto heard = clock->now();
        QCOMPARE(session->lastHello(), std::optional(heard));
        QCOMPARE(session->pendingInput(), 0);
        // This is 19 s after connecting, so the pad is still there only if the joined hello
        // renewed the time.
        clock->advance(9s);
        session->step(QStringLiteral("c"));
        QVERIFY(session->isConnected());
    }

    void inputIsBoundedAndNotUtf8HidesTheHello() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        const auto connectedAt = clock->now();

        // The noise alone is over the 4096 byte limit, yet a hello at its end still counts, and
        // hearing it empties the buffer.
        QVERIFY(pad->say(QByteArray(10000, 'x') + hello)); // noise, then a hello
        tick();
        QCOMPARE(session->lastHello(), std::optional(clock->now()));
        QCOMPARE(session->pendingInput(), 0);

        const auto heard = clock->now();
        QVERIFY(pad->say("\xff" + hello)); // not UTF-8 as a whole: no hello
        tick();
        QCOMPARE(session->lastHello(), std::optional(heard));
        // One bad byte and the 9 bytes of the hello stay in the buffer, since no hello was
        // recognised to clear them.
        QCOMPARE(session->pendingInput(), 10);
        QVERIFY(pad->say(hello)); // still hidden behind the bad byte
        tick();
        QCOMPARE(session->lastHello(), std::optional(heard));
        // Another hello has brought the buffer to 19 bytes, so these make 5019. Emptying it also
        // removes the bad byte, and the next hello is heard again.
        QVERIFY(pad->say(QByteArray(5000, '\xff'))); // past 4096 bytes the buffer is emptied
        tick();
        QCOMPARE(session->pendingInput(), 0);
        QVERIFY(pad->say(hello));
        tick();
        QCOMPARE(session->lastHello(), std::optional(clock->now()));
        QVERIFY(session->isConnected());
        QVERIFY(connectedAt < clock->now());
    }

    void unpluggingMidSessionDropsWithoutLeaking() {
        {
            auto pad = plug(prefix + u'0');
            connectTo(*pad);
            pad->unplug(); // reads and writes of the port now fail with EIO
            tick();
            QVERIFY(!session->isConnected());
            QCOMPARE(notices, (QList<bool>{true, false}));
        }
        // Checked after the block, when the pad has given back its own descriptors, so anything
        // above the first count would be a port left open.
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    void aPadUnpluggedBeforeTheWriteIsDropped() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        // Everything queued is read first; the write of the same step then fails.
        QVERIFY(pad->say(hello));
        pad->unplug();
        tick();
        QVERIFY(!session->isConnected());
        QCOMPARE(notices.last(), false);
    }

    void thePortComingBackUnderTheSameNameIsTakenAgain() {
        auto pad = plug(prefix + u'0');
        connectTo(*pad);
        // Destroying the pad also removes its name from the folder, which lets the new pad take
        // the same one.
        pad.reset(); // unplugged: the device node goes away
        tick();
        QVERIFY(!session->isConnected());
        auto again = plug(prefix + u'0');
        QVERIFY(again->say(hello));
        // The last scan was at the connect, and the drop came 1 s later. The fourth tick here is 5
        // s after that scan, the first one past the 4 s gap, so five ticks are enough.
        for (int i = 0; i < 5 && !session->isConnected(); ++i)
            tick();
        QVERIFY(session->isConnected());
        QCOMPARE(session->port(), again->path());
        QCOMPARE(notices, (QList<bool>{true, false, true}));
        tick(QStringLiteral("back"));
        QCOMPARE(again->received(), QByteArray("back\n"));
    }

    void scansComeMoreThanFourSecondsApart() {
        session->step(QString());
        const auto first = session->lastScan();
        QVERIFY(first);
        // The fourth tick lands exactly 4 s after the scan and must not scan yet; the extra
        // millisecond afterwards does it.
        for (int second = 1; second <= 4; ++second) {
            tick();
            QCOMPARE(session->lastScan(), first);
        }
        clock->advance(1ms);
        session->step(QString());
        QCOMPARE(session->lastScan(), std::optional(clock->now()));
    }

    void anUnrecognisedPortIsProbedOncePerAppearance() {
        auto silent = plug(prefix + u'0');
        session->step(QString());
        QCOMPARE(clock->sleeps(), 30); // opened and waited on
        QCOMPARE(session->probed(), QSet<QString>{silent->path()});

        // Steps 5 s apart each make a real scan, so the unchanged count of sleeps shows that the
        // port was passed over and not that scanning paused.
        for (int i = 0; i < 3; ++i) {
            clock->advance(5s);
            session->step(QString());
        }
        QCOMPARE(clock->sleeps(), 30); // not opened again while it stays
        // The two extra descriptors are the pad's own; the port was closed after its silent wait.
        QCOMPARE(openDescriptors(), descriptorsBefore + 2);

        silent->removeLink();
        // A scan has to run while the name is gone, for that is what takes the port out of the
        // probed set.
        clock->advance(5s);
        session->step(QString());
        QVERIFY(session->probed().isEmpty());
        QVERIFY(QFile::link(silent->devicePath(), silent->path())); // it comes back
        clock->advance(5s);
        session->step(QString());
        // The port is new again after its return, so it gets a second full wait: 30 and 30 sleeps.
        QCOMPARE(clock->sleeps(), 60);
        QVERIFY(!session->isConnected());
    }

    void aRecognisedPortIsTriedAtEveryScan() {
        auto silent = plug(prefix + u'0');
        recognised = {silent->path()};
        for (int i = 1; i <= 3; ++i) {
            clock->advance(5s);
            session->step(QString());
            // Each scan waits the full 30 sleeps again, giving 30, 60 and 90.
            QCOMPARE(clock->sleeps(), 30 * i);
        }
        // A recognised port is not noted as probed, so a pad that is slow to start gets another
        // chance at the next scan.
        QVERIFY(session->probed().isEmpty());
        QVERIFY(silent->say(hello));
        clock->advance(5s);
        session->step(QString());
        QVERIFY(session->isConnected());
        QCOMPARE(openDescriptors(), descriptorsBefore + 3);
    }

    void ofTwoCandidatesTheFirstInOrderIsTriedFirst() {
        // Plugged in reverse, so the order of creation cannot bring about the expected result; the
        // names decide.
        auto second = plug(prefix + QStringLiteral("1"));
        auto first = plug(prefix + QStringLiteral("0"));
        QVERIFY(first->say(hello));
        QVERIFY(second->say(hello));
        session->step(QString());
        QCOMPARE(session->port(), first->path());
        // The hello was already waiting when the port was opened, so the first read finds it
        // without a sleep.
        QCOMPARE(clock->sleeps(), 0);
        QCOMPARE(session->probed(), QSet<QString>{first->path()}); // the second was not opened
    }

    void aSilentFirstCandidateHandsOverToTheNext() {
        auto silent = plug(prefix + QStringLiteral("0"));
        auto pad = plug(prefix + QStringLiteral("1"));
        QVERIFY(pad->say(hello));
        const int withPads = openDescriptors();
        session->step(QString());
        QCOMPARE(session->port(), pad->path());
        // All 30 sleeps belong to the silent port; the second answers at its first read, within
        // the same step.
        QCOMPARE(clock->sleeps(), 30);
        QCOMPARE(session->probed(), (QSet<QString>{silent->path(), pad->path()}));
        QCOMPARE(openDescriptors(), withPads + 1);
    }

    void nodesThatCannotBeUsedAreSkipped() {
        QVERIFY(QDir(dir->path()).mkdir(prefix + u'0'));              // a folder
        QVERIFY(QFile::link(dir->path() + QStringLiteral("/nowhere"), // a dangling link
                            dir->path() + u'/' + prefix + u'1'));
        QFile plain(dir->path() + u'/' + prefix + u'2'); // not a terminal
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // The file holds a correct hello, so it must be refused for not being a terminal and not
        // for its content.
        plain.write(hello);
        plain.close();
        auto locked = plug(prefix + u'3');
        // Root is not stopped by file permissions. The port is then opened and stays silent, and
        // the scan still moves on to the next one.
        if (geteuid() != 0) // root opens it anyway
            QVERIFY(QFile::setPermissions(locked->devicePath(), QFileDevice::Permissions()));
        auto pad = plug(prefix + u'4');
        QVERIFY(pad->say(hello));
        const int withPads = openDescriptors();
        session->step(QString());
        QCOMPARE(session->port(), pad->path());
        // One descriptor more than before the step: nothing stays open from the four candidates
        // tried ahead of the pad.
        QCOMPARE(openDescriptors(), withPads + 1);
        QCOMPARE(notices, QList<bool>{true});
    }

    void closingTheSessionClosesThePort() {
        {
            auto pad = plug(prefix + u'0');
            connectTo(*pad);
            // Only the session's end can close the port here, as the pad is still plugged in and
            // no step follows.
            session.reset();
        }
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    void aCancelledSessionStopsWaiting() {
        auto silent = plug(prefix + u'0');
        auto other = plug(prefix + u'1');
        // Both ports are recognised and silent, so without the cancel this step would sleep 60
        // times.
        recognised = {silent->path(), other->path()};
        clock->onSleep = [&] {
            // The cancel arrives from inside the fifth sleep, 0.5 s into the wait, and the session
            // must notice it before sleeping again.
            if (clock->sleeps() == 5)
                session->cancel();
        };
        session->step(QString());
        QCOMPARE(clock->sleeps(), 5); // neither the rest of the wait nor the next port
        QVERIFY(!session->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestPadSession)
#include "tst_padsession.moc"
