// The timebutler-sim program: token from a file and never printed, one line per
// request, scenarios, refusal of bad arguments, and a clean exit on SIGTERM.

#include "SimTestClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Deliberately distinctive text, so that finding it anywhere in the output can only mean that the
// program wrote the token.
const QByteArray Token = "tool-secret-9f2c";

// Runs the program as a child process and gathers its output. The waiting methods keep the event
// loop turning, so a test can talk to the program over HTTP and read its log in the same thread.
class ToolRun {
public:
    explicit ToolRun(const QStringList& arguments) {
        m_process.start(QStringLiteral(TIMEBUTLER_SIM_PATH), arguments);
    }
    ~ToolRun() {
        // A failed QVERIFY returns from the test at once, with the program possibly still serving.
        // Killing it here and waiting for its end keeps it from outliving the test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The base URL from the first line, once the program listens.
    QUrl waitForUrl() {
        // Also stops when the process has ended, so a program that quits early does not use up the
        // whole timeout.
        const bool listening = QTest::qWaitFor([&] {
            collect();
            return m_stdout.contains('\n') || m_process.state() == QProcess::NotRunning;
        });
        // The result is an invalid URL if the program ended, stayed silent or printed something
        // else, so callers check isValid() before using it.
        const auto match = QRegularExpression(QStringLiteral("listening on (\\S+)"))
                               .match(QString::fromUtf8(m_stdout));
        return listening && match.hasMatch() ? QUrl(match.captured(1)) : QUrl();
    }

    // Waits for `count` lines of output in all.
    QList<QByteArray> lines(int count) {
        // The outcome is ignored on purpose: the list may hold fewer or more lines than asked for,
        // and the caller compares its size.
        [[maybe_unused]] const bool enough = QTest::qWaitFor([&] {
            collect();
            return m_stdout.count('\n') >= count || m_process.state() == QProcess::NotRunning;
        });
        // Trimming removes the final newline, which would otherwise add an empty entry: "a\nb\n"
        // gives two lines, not three.
        return m_stdout.trimmed().split('\n');
    }

    bool finish(int* exitCode) {
        // Check the returned value before the exit code, which means something only once the
        // process has ended. A crash is reported as -1, so it cannot be confused with the codes 0,
        // 1 and 2 the tests expect. The last output is collected after the end, so that nothing
        // printed on the way out is missed.
        const bool done =
            QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; });
        collect();
        *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        return done;
    }

    QProcess& process() { return m_process; }
    QByteArray allOutput() {
        collect();
        return m_stdout + m_stderr;
    }

private:
    void collect() {
        // Each read returns only what has arrived since the last one, so the pieces must be
        // appended. The streams are kept apart because lines are counted on standard output alone.
        m_stdout += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
    }

    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
};

} // namespace

class TestSimTool : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Written once in initTestCase() and then shared; the data rows refer to it by the placeholder
    // TOKEN.
    QString m_tokenFile;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_tokenFile = m_dir.filePath("token");
        QFile file(m_tokenFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The client sends the token without this newline, so the 200 in the first test also shows
        // that the program strips it. The file is closed, and so flushed, when this function
        // returns, before a program reads it.
        file.write(Token + "\n");
    }

    void servesAndLogsWithoutTheToken() {
        ToolRun tool(
            {"--port", "0", "--token-file", m_tokenFile, "--scenario", "running,terminal-only"});
        const QUrl base = tool.waitForUrl();
        QVERIFY(base.isValid());
        QCOMPARE(base.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(base.path(), QStringLiteral("/api/v2"));

        SimTestClient client(base, QString::fromUtf8(Token));
        const SimTestReply status = client.get("time-clock/status");
        QCOMPARE(status.status, 200);
        QCOMPARE(status.json().value("status").toString(), "running");
        QCOMPARE(status.json().value("startOnlyOnTerminal").toBool(), true);
        // Three requests cover the three cases of the log: the right token, a wrong one, and none.
        // The wrong one must be redacted just like the right one.
        client.authorization = "Bearer wrong";
        QCOMPARE(client.post("time-clock/pause").status, 401);
        client.authorization.clear();
        QCOMPARE(client.get("projects").status, 401);

        // The line with the address comes first, followed by one line per request, hence four
        // lines with the requests at 1 to 3.
        const QList<QByteArray> lines = tool.lines(4);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].startsWith("GET /api/v2/time-clock/status"));
        QVERIFY(lines[1].contains("Authorization: Bearer <redacted>"));
        QVERIFY(lines[1].contains("Accept: application/json"));
        QVERIFY(lines[1].endsWith("-> 200"));
        QVERIFY(lines[2].startsWith("POST /api/v2/time-clock/pause"));
        QVERIFY(lines[2].contains("Authorization: Bearer <redacted>"));
        QVERIFY(lines[2].endsWith("-> 401"));
        QVERIFY(lines[3].contains("Authorization: (none)"));

        tool.process().terminate(); // SIGTERM
        int exitCode = -1;
        QVERIFY(tool.finish(&exitCode));
        QCOMPARE(exitCode, 0);
        // Checked without printing the output: the token must not reach a log.
        QVERIFY(!tool.allOutput().contains(Token));
        QVERIFY(!tool.allOutput().contains("wrong"));
    }

    void refusesBadArguments_data() {
        // EMPTY and TOKEN stand for files whose paths are known only at run time; the test
        // replaces them. Code 2 is expected for arguments the program cannot use, and 1 for a
        // well-formed address that is not loopback.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no token file") << QStringList{"--port", "0"} << 2;
        QTest::newRow("missing token file")
            << QStringList{"--port", "0", "--token-file", "/nonexistent/token"} << 2;
        QTest::newRow("empty token file")
            << QStringList{"--port", "0", "--token-file", "EMPTY"} << 2;
        QTest::newRow("unknown scenario")
            << QStringList{"--port", "0", "--token-file", "TOKEN", "--scenario", "lunch"} << 2;
        // Ports end at 65535. The token file is valid here, so the port is the only reason to
        // refuse.
        QTest::newRow("bad port") << QStringList{"--port", "70000", "--token-file", "TOKEN"} << 2;
        QTest::newRow("not loopback")
            << QStringList{"--port", "0", "--address", "0.0.0.0", "--token-file", "TOKEN"} << 1;
    }

    void refusesBadArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFile empty(m_dir.filePath("empty"));
        // Opening for writing creates the file with zero bytes, which is all this row needs.
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // The anchors limit the replacement to arguments that consist of the placeholder alone.
        arguments.replaceInStrings(QRegularExpression("^EMPTY$"), empty.fileName());
        arguments.replaceInStrings(QRegularExpression("^TOKEN$"), m_tokenFile);

        ToolRun tool(arguments);
        int code = -1;
        QVERIFY(tool.finish(&code));
        QCOMPARE(code, exitCode);
        QVERIFY(!tool.allOutput().contains(Token));
    }

    void helpListsTheScenarios() {
        ToolRun tool({"--help"});
        int code = -1;
        QVERIFY(tool.finish(&code));
        QCOMPARE(code, 0);
        const QByteArray help = tool.allOutput();
        // The name is passed as the message too, so a failure says which entry is missing from the
        // help.
        for (const char* name :
             {"idle", "running", "paused", "break-regulation", "break-regulation-repeated",
              "discard", "terminal-only", "projects-mandatory", "--token-file", "--port"})
            QVERIFY2(help.contains(name), name);
    }
};

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_sim_tool.moc"
