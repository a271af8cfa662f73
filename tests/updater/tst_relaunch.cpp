// The restart script with real processes: a fake bundle whose bin/tiklo is a shell
// script writing down what it was given (descriptors, session, environment, its own
// path), started to wait for a `sleep` that the test then kills.
#include "TestFiles.h"
#include "updater/Relaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// A bundle whose program notes into `out` what it got, its pid last, then becomes a
// `sleep`, so that its descriptors can be read from outside with none of the shell's
// own among them.
bool makeFakeBundle(const QString& bundle, const QString& out) {
    const QByteArray script = "#!/bin/sh\n"
                              "out='" +
                              QFile::encodeName(out) +
                              "'\n"
                              "printf '%s' \"$TIKLO_RELAUNCH_PROBE\" > \"$out/env\"\n"
                              "printf '%s' \"$0\" > \"$out/path\"\n"
                              "printf '%s' \"$#\" > \"$out/count\"\n"
                              "printf '%s' \"$$\" > \"$out/pid.new\"\n"
                              "mv \"$out/pid.new\" \"$out/pid\"\n"
                              "exec sleep 60\n";
    const QString program = bundle + QStringLiteral("/bin/tiklo");
    return QDir().mkpath(bundle + QStringLiteral("/bin")) && writeFile(program, script) &&
           QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The fields of a /proc/<pid>/stat after the command name: state, parent, group,
// session and on.
QList<QByteArray> statFields(const QByteArray& stat) {
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

qint64 ourSession() {
    return statFields(readFile(QStringLiteral("/proc/self/stat"))).value(3).toLongLong();
}

// Descriptor number -> what it points at, for a running process.
QMap<int, QString> descriptors(qint64 pid) {
    QMap<int, QString> fds;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names) {
        char target[4096];
        const ssize_t length =
            ::readlink(QFile::encodeName(folder + u'/' + name).constData(), target, sizeof target);
        fds.insert(name.toInt(), length < 0 ? QStringLiteral("?")
                                            : QFile::decodeName(QByteArray(target, length)));
    }
    return fds;
}

// A process that is running until the test kills it.
struct Waiter {
    QProcess process;
    Waiter() {
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        process.waitForStarted();
    }
    ~Waiter() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestRelaunch : public QObject {
    Q_OBJECT

private slots:
    void scriptText() {
        QCOMPARE(Relaunch::script(4242),
                 QStringLiteral(
                     "while kill -0 4242 2>/dev/null; do sleep 0.2; done; exec \"$1/bin/tiklo\""));
    }

    void startsTheBundleOnceWeAreGone_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Tiklo.app");
        QTest::newRow("spaces") << QStringLiteral("New Tiklo 2.app");
        QTest::newRow("shell syntax") << QStringLiteral(
            "Tiklo $(touch pwned) `touch pwned2` \"q\" 'x'; touch pwned3 && * \\ $HOME.app");
    }
    void startsTheBundleOnceWeAreGone() {
        QFETCH(QString, name);
        QTemporaryDir bundles;
        QTemporaryDir out;
        QVERIFY(bundles.isValid() && out.isValid());
        const QString bundle = bundles.filePath(name);
        QVERIFY(makeFakeBundle(bundle, out.path()));
        const QStringList pwned = {QStringLiteral("pwned"), QStringLiteral("pwned2"),
                                   QStringLiteral("pwned3")};
        for (const QString& file : pwned)
            QFile::remove(file);

        // Descriptors a careless start would pass on: a file and a pipe, without CLOEXEC.
        const QString sentinel = out.filePath(QStringLiteral("sentinel"));
        QVERIFY(writeFile(sentinel, "open"));
        const int file = ::open(QFile::encodeName(sentinel).constData(), O_RDONLY);
        int pipeEnds[2] = {-1, -1};
        QVERIFY(file >= 0);
        QCOMPARE(::pipe(pipeEnds), 0);
        const auto closeThem = qScopeGuard([&] {
            ::close(file);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        });
        const QByteArray previous = qgetenv("TIKLO_RELAUNCH_PROBE");
        qputenv("TIKLO_RELAUNCH_PROBE", "probe $HOME \"quoted\"");
        const auto restoreEnv = qScopeGuard([&] {
            if (previous.isNull())
                qunsetenv("TIKLO_RELAUNCH_PROBE");
            else
                qputenv("TIKLO_RELAUNCH_PROBE", previous);
        });

        Waiter running;
        QVERIFY(running.process.processId() > 0);
        QCOMPARE(Relaunch::start(bundle, running.process.processId()), QString());
        const QString pidFile = out.filePath(QStringLiteral("pid"));
        QTest::qWait(600); // the script polls every 200 ms
        QVERIFY(!QFileInfo::exists(pidFile));
        running.process.kill();
        QVERIFY(running.process.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 10000);

        const qint64 pid = readFile(pidFile).toLongLong();
        QVERIFY(pid > 0);
        const auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGKILL); });
        const QString proc = QStringLiteral("/proc/%1").arg(pid);
        QTRY_VERIFY_WITH_TIMEOUT(
            readFile(proc + QStringLiteral("/cmdline")).startsWith(QByteArray("sleep\0", 6)),
            10000);

        const QString program = bundle + QStringLiteral("/bin/tiklo");
        QCOMPARE(QFile::decodeName(readFile(out.filePath(QStringLiteral("path")))), program);
        QCOMPARE(readFile(out.filePath(QStringLiteral("count"))), "0");
        QCOMPARE(readFile(out.filePath(QStringLiteral("env"))), "probe $HOME \"quoted\"");

        // A session of its own, led by the program (the shell exec'd it), and a child
        // of ours, to be reaped by us.
        const QList<QByteArray> fields = statFields(readFile(proc + QStringLiteral("/stat")));
        QCOMPARE(fields.value(3).toLongLong(), pid);
        QVERIFY(fields.value(3).toLongLong() != ourSession());
        QCOMPARE(fields.value(1).toLongLong(), qint64(::getpid()));

        // Nothing but /dev/null on 0-2: not our file, not our pipe.
        const QMap<int, QString> expected = {{0, QStringLiteral("/dev/null")},
                                             {1, QStringLiteral("/dev/null")},
                                             {2, QStringLiteral("/dev/null")}};
        QCOMPARE(descriptors(pid), expected);

        for (const QString& file : pwned)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(QDir(bundles.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{name});

        // Once it ends it is reaped: no zombie of ours is left behind.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(proc), 10000);
    }

    // Nothing is started for a bundle without its program or without a process to
    // wait for (`kill -0 0` would wait for our whole group).
    void refusesWhatCannotRun_data() {
        QTest::addColumn<bool>("withProgram");
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<QString>("named");
        QTest::newRow("no program") << false << qint64(::getpid()) << QStringLiteral("/bin/tiklo");
        QTest::newRow("no process") << true << qint64(0) << QStringLiteral("no process");
        QTest::newRow("a group") << true << qint64(-1) << QStringLiteral("no process");
    }
    void refusesWhatCannotRun() {
        QFETCH(bool, withProgram);
        QFETCH(qint64, pid);
        QFETCH(QString, named);
        QTemporaryDir bundles;
        QTemporaryDir out;
        const QString bundle = bundles.filePath(QStringLiteral("Tiklo.app"));
        QVERIFY(withProgram ? makeFakeBundle(bundle, out.path())
                            : QDir().mkpath(bundle + QStringLiteral("/bin")));
        const QString why = Relaunch::start(bundle, pid);
        QVERIFY2(why.contains(named), qPrintable(why));
        QVERIFY(why.endsWith(u'.'));
        QTest::qWait(300); // a started script would have run by now
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("pid"))));
    }
};

QTEST_GUILESS_MAIN(TestRelaunch)
#include "tst_relaunch.moc"
