// Scripted answers, recording and the listening socket of the simulator, through
// a real QNetworkAccessManager on loopback.

#include "SimTestClient.h"
#include "TimebutlerSim.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using Scripted = TimebutlerSim::Scripted;
// The test data table addresses its column types through Qt's meta-type system, so
// addColumn<Scripted>() and QFETCH(Scripted, ...) depend on this declaration. The macro has to
// stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(TimebutlerSim::Scripted)

namespace {
const QString Token = QStringLiteral("tok-B2");
// 2097152 bytes, the exact size that both huge-body rows expect. The type matches the "size"
// column, because QFETCH must name the type the column was added with.
constexpr qsizetype TwoMiB = 2 * 1024 * 1024;
} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so no script,
// recorded request or clock state carries over from one row to the next.
class TestSimScripting : public QObject {
    Q_OBJECT

    std::unique_ptr<TimebutlerSim> m_sim;
    // Declared after the simulator, so that it is also destroyed before it if cleanup() did not
    // run.
    std::unique_ptr<SimTestClient> m_client;

    // The simulator's own answer to a status request.
    void expectLiveStatus() {
        // A QCOMPARE that fails here returns from this helper only: the failure is recorded, but
        // the calling test goes on with its next line. Tests call this last or after emptying the
        // queue, as proof that no script is left for the path.
        const SimTestReply reply = m_client->get("time-clock/status");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value("status").toString(), "idle");
    }

private slots:
    void init() {
        // The order matters: the base URL contains the port, which is known only once listen() has
        // succeeded, so the client is built last. If listen() fails, QVERIFY leaves init() and the
        // test function is not run.
        m_sim = std::make_unique<TimebutlerSim>();
        m_sim->setToken(Token);
        QVERIFY(m_sim->listen());
        m_client = std::make_unique<SimTestClient>(m_sim->baseUrl(), Token);
    }

    void cleanup() {
        // The client goes first, while the simulator it talks to still exists. A test may already
        // have destroyed the simulator itself, as the hang test does; resetting an empty pointer
        // does nothing.
        m_client.reset();
        m_sim.reset();
    }

    void scriptedAnswerIsUsedOnce_data() {
        QTest::addColumn<Scripted>("scripted");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body"); // empty: only the size is checked
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("validJson");

        // The exact bytes that Scripted::message() must produce: compact JSON with the text under
        // "message". The comparison is byte for byte, so added white space would fail the row.
        const QByteArray down = R"({"message":"Down for maintenance"})";
        QTest::newRow("status and JSON body")
            << Scripted::message(503, "Down for maintenance") << 503
            << QByteArray("application/json") << down << down.size() << true;
        // The 12 bytes are the 11 characters of "Bad gateway" plus the newline, which must arrive
        // untouched.
        QTest::newRow("raw body") << Scripted::raw(502, "Bad gateway\n", "text/plain") << 502
                                  << QByteArray("text/plain") << QByteArray("Bad gateway\n")
                                  << qsizetype(12) << false;
        // The content type given here is not compared, because the test skips that check for an
        // empty body. validJson is false since parsing zero bytes gives a null document.
        QTest::newRow("empty 204")
            << Scripted::raw(204, {}) << 204 << QByteArray("application/json") << QByteArray()
            << qsizetype(0) << false;
        // Kept in a local so that the expected body and size come from the very object that is
        // scripted. The row thus checks that the bytes are passed on unchanged, and validJson that
        // they do not parse.
        const Scripted malformed = Scripted::malformedJson();
        QTest::newRow("malformed JSON") << malformed << 200 << QByteArray("application/json")
                                        << malformed.body << malformed.body.size() << false;
        const Scripted html = Scripted::wrongContentType();
        QTest::newRow("wrong content type") << html << 200 << QByteArray("text/html; charset=utf-8")
                                            << html.body << html.body.size() << false;
        QTest::newRow("huge body") << Scripted::hugeBody() << 200 << QByteArray("application/json")
                                   << QByteArray() << TwoMiB << true;
        // The same body, but its end is marked by closing the connection instead of a
        // Content-Length. The client must still receive all 2097152 bytes and finish without
        // mistaking the close for a failure.
        Scripted unframed = Scripted::hugeBody();
        unframed.closeDelimited = true;
        QTest::newRow("huge body without length")
            << unframed << 200 << QByteArray("application/json") << QByteArray() << TwoMiB << true;
    }

    void scriptedAnswerIsUsedOnce() {
        QFETCH(Scripted, scripted);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(qsizetype, size);
        QFETCH(bool, validJson);
        m_sim->scriptNext("time-clock/status", scripted);
        // The pending count goes from 1 to 0 over a single request. Checking it on both sides
        // shows that the request took the script, and the live answer at the end shows that it is
        // not served twice.
        QCOMPARE(m_sim->pendingScripts("time-clock/status"), 1);

        const SimTestReply reply = m_client->get("time-clock/status");

        QCOMPARE(reply.status, status);
        if (!reply.body.isEmpty())
            QCOMPARE(reply.header("Content-Type"), contentType);
        QCOMPARE(reply.body.size(), size);
        if (!body.isEmpty())
            QCOMPARE(reply.body, body);
        QCOMPARE(!QJsonDocument::fromJson(reply.body).isNull(), validJson);
        // The length header must be missing in exactly two cases: a body ended by closing the
        // connection, and a 204, which HTTP does not allow to carry one. In the other rows it must
        // be present.
        QCOMPARE(reply.header("Content-Length").isEmpty(),
                 scripted.closeDelimited || status == 204);
        QCOMPARE(m_sim->pendingScripts("time-clock/status"), 0);
        expectLiveStatus();
    }

    void extraHeadersAddToOrReplaceTheDefaults() {
        // live() leaves status and body to the simulator, so the answer is still 200 and "idle";
        // only the headers are laid over it. X-Request-Id has no default and is added, while
        // Content-Type replaces the default application/json.
        Scripted live = Scripted::live();
        live.headers = {{"X-Request-Id", "abc"}, {"Content-Type", "application/problem+json"}};
        m_sim->scriptNext("time-clock/status", live);

        const SimTestReply reply = m_client->get("time-clock/status");

        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value("status").toString(), "idle");
        QCOMPARE(reply.header("X-Request-Id"), QByteArray("abc"));
        QCOMPARE(reply.header("Content-Type"), QByteArray("application/problem+json"));
    }

    void scriptsQueuePerPath() {
        // The first two calls spell the same path differently and must share one queue, in the
        // order they were scripted: 500, then 501. The third has its own queue, holding the 409
        // twice.
        m_sim->scriptNext("/api/v2/time-clock/status", Scripted::message(500, "first"));
        m_sim->scriptNext("time-clock/status", Scripted::message(501, "second"));
        m_sim->scriptNext("/time-tracking/work-summary", Scripted::message(409, "summary"), 2);
        QCOMPARE(m_sim->pendingScripts("time-clock/status"), 2);
        QCOMPARE(m_sim->pendingScripts("time-tracking/work-summary"), 2);

        // A path without scripts is answered live and takes nothing from the other queues: the
        // next status request still gets "first". The alternating requests after it show that each
        // queue advances on its own.
        QCOMPARE(m_client->get("user/profile").status, 200);
        QCOMPARE(m_client->get("time-clock/status").json().value("message").toString(), "first");
        QCOMPARE(m_client->get("time-tracking/work-summary").status, 409);
        QCOMPARE(m_client->get("time-clock/status").json().value("message").toString(), "second");
        QCOMPARE(m_client->get("time-tracking/work-summary").status, 409);
        expectLiveStatus();
        QCOMPARE(m_client->get("time-tracking/work-summary").status, 200);

        // Had clearScripts() left this entry behind, the next status request would get 500 instead
        // of the live 200.
        m_sim->scriptNext("time-clock/status", Scripted::message(500, "never"));
        m_sim->clearScripts();
        expectLiveStatus();
    }

    void scriptedAnswerNeedsNoToken() {
        m_sim->scriptNext("time-clock/status", Scripted::message(418, "scripted"));
        // Scripts are served before the token is checked: without authorization the first request
        // gets the scripted 418. That empties the queue, so the second one reaches the normal
        // check and gets 401.
        m_client->authorization.clear();
        QCOMPARE(m_client->get("time-clock/status").status, 418);
        QCOMPARE(m_client->get("time-clock/status").status, 401);
    }

    void scriptedLiveAnswerChangesTheClock() {
        // A scripted live answer does not just look like one: the request is carried out, so both
        // the reply and the simulator's own state must say running.
        m_sim->scriptNext("time-clock/start", Scripted::live(50));
        const SimTestReply reply = m_client->post("time-clock/start");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value("status").toString(), "running");
        QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Running);
    }

    // The delay runs on a timer: another connection is served meanwhile.
    void delayDoesNotBlockOtherConnections() {
        Scripted late = Scripted::message(200, "late");
        // Three seconds leave ample time for the second client's whole request while this one is
        // still being held back.
        late.delayMs = 3000;
        m_sim->scriptNext("time-clock/status", late);
        QNetworkReply* slow = m_client->start("GET", "time-clock/status");
        QSignalSpy received(m_sim.get(), &TimebutlerSim::requestReceived);
        // Waits until the slow request has reached the simulator. Without this the second request
        // could be served first, and its quick answer would prove nothing.
        QVERIFY(received.wait());

        SimTestClient other(m_sim->baseUrl(), Token);
        QCOMPARE(other.get("user/profile").status, 200);
        QVERIFY(!slow->isFinished());

        const SimTestReply reply = SimTestClient::wait(slow);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value("message").toString(), "late");
    }

    void responseDelayAppliesToLiveAnswers() {
        m_sim->setResponseDelay(100);
        expectLiveStatus();
    }

    // Qt sends a request once more when a connection closes without an answer,
    // so a test that wants the client to see the failure scripts two drops.
    void dropClosesWithoutAnswer() {
        // Installed before the request, because the signals are emitted while get() is waiting for
        // its reply.
        QSignalSpy unanswered(m_sim.get(), &TimebutlerSim::requestUnanswered);
        m_sim->scriptNext("time-clock/status", Scripted::drop(), 2);

        const SimTestReply reply = m_client->get("time-clock/status");

        QVERIFY(reply.finished);
        // 0 means that no HTTP status was received at all, as opposed to an error status sent by
        // the simulator.
        QCOMPARE(reply.status, 0);
        QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
        QVERIFY(!unanswered.isEmpty());
        QCOMPARE(unanswered.first().at(1).value<Scripted::Action>(), Scripted::Action::Drop);
        // Compared with each other and not with a fixed 2, so the check holds whether or not Qt
        // repeats the request: each one that was recorded must also have been reported as
        // unanswered.
        QCOMPARE(m_sim->requestsTo("time-clock/status").size(), unanswered.size());
        expectLiveStatus();
    }

    void hangKeepsTheConnectionOpenUntilTheSimulatorGoes() {
        // One hang for the request that times out and one for the request that is still open when
        // the simulator is destroyed.
        m_sim->scriptNext("time-clock/status", Scripted::hang(), 2);
        QSignalSpy unanswered(m_sim.get(), &TimebutlerSim::requestUnanswered);

        m_client->transferTimeoutMs = 200;
        const SimTestReply timedOut = m_client->get("time-clock/status");
        QVERIFY(timedOut.finished);
        QCOMPARE(timedOut.status, 0);
        QCOMPARE(timedOut.error, QNetworkReply::OperationCanceledError);

        // With the timeout off, nothing on the client's side ends the second request, so its end
        // can be put down to the simulator going away.
        m_client->transferTimeoutMs = 0;
        QNetworkReply* hanging = m_client->start("GET", "time-clock/status");
        // The timed-out request accounts for the first signal; the second shows that the new
        // request has arrived and is being held. Destroying the simulator earlier would test a
        // refused connection instead.
        QTRY_COMPARE(unanswered.size(), 2);
        QCOMPARE(unanswered.last().at(1).value<Scripted::Action>(), Scripted::Action::Hang);
        QVERIFY(!hanging->isFinished());

        m_sim.reset();
        const SimTestReply closed = SimTestClient::wait(hanging);
        QVERIFY(closed.finished);
        QCOMPARE(closed.status, 0);
        QVERIFY(closed.error != QNetworkReply::NoError);
    }

    void recordsEveryRequest() {
        QSignalSpy received(m_sim.get(), &TimebutlerSim::requestReceived);
        QSignalSpy answered(m_sim.get(), &TimebutlerSim::requestAnswered);
        const QByteArray body = R"({"remarks":"Recorded"})";

        m_client->get("time-clock/status");
        // Nothing is running in a fresh simulator, so this stop is refused, which explains the 409
        // checked below. A refused request must be recorded as fully as a successful one.
        m_client->send("POST", "time-clock/stop", body, {{"X-Custom", "Value 1"}});
        m_client->send("GET", "projects?page=2&size=10");

        const QList<TimebutlerSim::RecordedRequest> requests = m_sim->requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(received.size(), 3);
        QCOMPARE(answered.size(), 3);

        // Refers into the local list, so it stays valid whatever the simulator does with its own
        // records. Header names are then looked up in different letter cases, which must make no
        // difference.
        const TimebutlerSim::RecordedRequest& stop = requests.at(1);
        QCOMPARE(stop.method, QByteArray("POST"));
        QCOMPARE(stop.path, QStringLiteral("/api/v2/time-clock/stop"));
        QCOMPARE(stop.body, body);
        QVERIFY(stop.header("authorization") == "Bearer " + Token.toUtf8());
        QCOMPARE(stop.header("CONTENT-TYPE"), QByteArray("application/json"));
        QCOMPARE(stop.header("x-custom"), QByteArray("Value 1"));
        QVERIFY(stop.hasHeader("Accept"));
        QVERIFY(!stop.hasHeader("X-Missing"));
        QCOMPARE(stop.header("X-Missing"), QByteArray());
        QCOMPARE(answered.at(1).at(1).toInt(), 409);

        QCOMPARE(requests.at(0).method, QByteArray("GET"));
        QVERIFY(requests.at(0).body.isEmpty());
        QCOMPARE(requests.at(2).path, QStringLiteral("/api/v2/projects"));
        // The query is split off the path and kept without its question mark.
        QCOMPARE(requests.at(2).query, QStringLiteral("page=2&size=10"));

        const auto signalled = received.at(1).at(0).value<TimebutlerSim::RecordedRequest>();
        QCOMPARE(signalled.path, stop.path);
        QCOMPARE(signalled.body, stop.body);

        QCOMPARE(m_sim->requestsTo("time-clock/stop").size(), 1);
        QCOMPARE(m_sim->requestsTo("/api/v2/projects").size(), 1);
        m_sim->clearRequests();
        QVERIFY(m_sim->requests().isEmpty());
    }

    void keepAliveReusesOneConnection() {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m_client->get("time-clock/status").status, 200);
        // Each get() finishes before the next begins, so the network manager can reuse the
        // connection. The total of 1 and the number stored with each request must agree;
        // connections are counted from 1.
        QCOMPARE(m_sim->connectionCount(), 1);
        for (const auto& request : m_sim->requests())
            QCOMPARE(request.connection, 1);
    }

    void listensOnLoopbackOnly_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.0.0.2") << "127.0.0.2" << true;
        QTest::newRow("any IPv4") << "0.0.0.0" << false;
        QTest::newRow("any IPv6") << "::" << false;
        QTest::newRow("documentation address") << "192.0.2.1" << false;
    }

    void listensOnLoopbackOnly() {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        TimebutlerSim sim;
        // Port 0 lets the system pick a free port. Success and error text must agree: the text is
        // empty exactly when listen() returned true, and after a refusal the port stays 0.
        QCOMPARE(sim.listen(QHostAddress(address), 0), accepted);
        QCOMPARE(sim.errorString().isEmpty(), accepted);
        if (accepted) {
            QCOMPARE(sim.baseUrl().toString(),
                     QStringLiteral("http://%1:%2/api/v2").arg(address).arg(sim.port()));
        } else {
            QCOMPARE(sim.port(), 0);
        }
    }

    void busyPortIsReported() {
        TimebutlerSim second;
        // The simulator from init() already holds this port, so the second one has to fail and say
        // why.
        QVERIFY(!second.listen(m_sim->port()));
        QVERIFY(!second.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimScripting)
#include "tst_sim_scripting.moc"
