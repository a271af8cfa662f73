// The kd7-sim program against the real link: it offers a port the link finds and
// connects to, shows each line it gets with the screen drawn from the status line,
// and removes its port when told to stop.

#include "../../tools/kd7-sim/SimLines.h"
#include "ManualPadClock.h"
#include "pad/PadSession.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

class TestKD7SimTool : public QObject {
    Q_OBJECT
private slots:
    // The simulator runs as its own process while the session lives in the test, so they meet only
    // through the port in the shared folder. The simulator must have announced its port before the
    // session's first step, because that step scans at once.
    void theLinkFindsTheSimulatedPadAndItShowsTheLines() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess sim;
        sim.start(QStringLiteral(KD7_SIM_PATH),
                  {QStringLiteral("--dir"), dir.path(), QStringLiteral("--hello-interval"),
                   QStringLiteral("0.2")});
        QByteArray out;
        // Output is gathered in `out` across calls, so a text split over two reads is still found.
        // Old text also stays there, which is why `out` must be cleared before waiting again for a
        // line that has already come once.
        auto waitFor = [&](const QByteArray& text) {
            return QTest::qWaitFor([&] {
                out += sim.readAllStandardOutput();
                return out.contains(text);
            });
        };
        QVERIFY(waitFor("\n"));
        const auto match =
            QRegularExpression(QStringLiteral("pad on (\\S+)")).match(QString::fromUtf8(out));
        QVERIFY2(match.hasMatch(), out.constData());
        const QString path = match.captured(1);
        QCOMPARE(path, dir.path() + QStringLiteral("/ttyACM0"));

        ManualPadClock clock;
        // The manual clock would let the hello wait run out at once. A wait is 30 sleeps, so 10 ms
        // each gives the simulator about 300 ms, longer than its 0.2 s between hellos.
        clock.onSleep = [] { QThread::msleep(10); }; // the hello comes in real time
        QList<bool> told;
        PadSession::Config config;
        config.directory = dir.path();
        config.clock = &clock;
        config.connectionChanged = [&](bool connected) { told.append(connected); };
        PadSession session(config);
        // The step that connects writes nothing, so the lines to be shown need a step of their
        // own.
        session.step(QString());
        QCOMPARE(told, QList<bool>{true});
        QCOMPARE(session.port(), path);

        session.step(QStringLiteral("S running 5400 0 0815 312 094502\nO 3600"));
        QVERIFY(waitFor("< O 3600\n"));
        QVERIFY(out.contains("< S running 5400 0 0815 312 094502\n"));
        // No overtime limit is passed because the status line stands ahead of the O line, so this
        // first screen is drawn before any limit is known.
        ClockReading reading = *SimLines::parseStatus(
            QStringLiteral("S running 5400 0 0815 312 094502"), std::nullopt, QDate::currentDate());
        QVERIFY(out.contains(SimLines::screenText(KD7Screen::render(reading)).toUtf8()));

        // The limit of the last overtime line turns the next screen into overtime.
        out.clear();
        session.step(QStringLiteral("S running 5400 0 0815 312 094503\nO 3600"));
        QVERIFY(waitFor("< O 3600\n"));
        reading = *SimLines::parseStatus(QStringLiteral("S running 5400 0 0815 312 094503"), 3600,
                                         QDate::currentDate());
        // 5400 s worked minus the limit of 3600 s leaves 1800 s of overtime.
        QCOMPARE(reading.overtimeSeconds, std::optional<qint64>(1800));
        QVERIFY(out.contains(SimLines::screenText(KD7Screen::render(reading)).toUtf8()));

        ::kill(static_cast<pid_t>(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(10000));
        // A process killed by the signal itself would report CrashExit, so this shows that the
        // simulator handled SIGTERM and ended on its own.
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QVERIFY(!QFileInfo(path).isSymLink());
    }

    void statusLinesReadBack_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("valid");
        QTest::newRow("running") << "S running 5400 0 0815 312 094502" << true;
        QTest::newRow("no token") << "S nosetup 0 0 - - 101500" << true;
        QTest::newRow("overtime line") << "O 28800" << false;
        QTest::newRow("too few fields") << "S idle 0 0 - 101500" << false;
        // Six digits alone are not enough: 256199 would be hour 25, minute 61, second 99.
        QTest::newRow("bad time") << "S idle 0 0 - - 256199" << false;
        // These bytes are two U+FFFD characters, the mark that a decoder puts in place of invalid
        // UTF-8.
        QTest::newRow("noise") << "\xef\xbf\xbd\xef\xbf\xbd" << false;
    }
    void statusLinesReadBack() {
        QFETCH(QString, line);
        QFETCH(bool, valid);
        QCOMPARE(SimLines::parseStatus(line, std::nullopt, QDate(2025, 12, 16)).has_value(), valid);
    }
};

QTEST_GUILESS_MAIN(TestKD7SimTool)
#include "tst_kd7sim_tool.moc"
