/*
 * Runs a TimebutlerClient against a TimebutlerSim held by the same test object and checks both
 * what goes out and what the client makes of the answers. A fresh pair sharing one token is set up
 * before each test function and each data row. A test prepares the simulator's data or scripts its
 * next answer for a path, awaits a client call, then compares the result or the simulator's
 * request log. Scripting has to come before the call it is meant for, as does a change of token or
 * time-outs.
 */
#include "TestSession.h"
#include "TimebutlerSim.h"
#include "service/TimebutlerClient.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Given to both sides in init(); a test that needs a mismatch or no token changes the client's
// copy alone.
const QString token = QStringLiteral("sim-token-for-tests");
}

// The client against the simulator on a loopback port.
class TestClient : public QObject {
    Q_OBJECT
private:
    // Declared before the client, so that even without cleanup() the client would be destroyed
    // first.
    std::unique_ptr<TimebutlerSim> sim;
    std::unique_ptr<TimebutlerClient> client;

private slots:
    // Qt Test calls this before each test function and again for each data row, so no scripted
    // answer or logged request carries over. The base URL is read after listen(), once the
    // simulator has its port.
    void init() {
        sim = std::make_unique<TimebutlerSim>();
        QVERIFY(sim->listen());
        sim->setToken(token);
        client = std::make_unique<TimebutlerClient>(sim->baseUrl());
        client->setToken(token);
    }
    // Runs after each test, also a failed one. The client goes first, while the server it may
    // still be connected to exists; resetting a client that a test has already destroyed does
    // nothing.
    void cleanup() {
        client.reset();
        sim.reset();
    }

    void statusRequestIsExact() {
        // Puts a running clock into the simulator, so that the answer carries the start time
        // checked below.
        sim->setRunning(sim->now() - 3600000);
        const auto result = await(client->status());
        QVERIFY(result.ok());
        QCOMPARE(result.value().status, std::optional<QString>(QStringLiteral("running")));
        QVERIFY(result.value().startTimestamp.has_value());

        // Kept in a local because r refers into it. The size check returns from the test on a
        // mismatch, so first() is not reached with an empty list.
        const auto requests = sim->requests();
        QCOMPARE(requests.size(), 1);
        const auto& r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QStringLiteral("/api/v2/time-clock/status"));
        QVERIFY(r.query.isEmpty());
        // Compared without printing: the token never goes to test output.
        QVERIFY(r.header("Authorization") == "Bearer " + token.toUtf8());
        QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        // A GET without a body has no content to describe, so a Content-Type would be wrong here.
        QVERIFY(!r.hasHeader("Content-Type"));
        QVERIFY(r.body.isEmpty());
    }

    void lookupsUseTheirPaths() {
        sim->setWorkSummary(QJsonObject{{"workedMinutes", 452}, {"commitmentMinutes", 480}});
        sim->setProfile(
            QJsonObject{{"id", 7}, {"name", "Ada Lovelace"}, {"email", "ada@example.com"}});
        const auto summary = await(client->workSummary());
        QVERIFY(summary.ok());
        QCOMPARE(summary.value().workedMinutes, std::optional<qint64>(452));
        const auto profile = await(client->profile());
        QVERIFY(profile.ok());
        QCOMPARE(profile.value().name, std::optional<QString>(QStringLiteral("Ada Lovelace")));
        // The simulator sends the id as the number 7, and the client hands it out as the text "7".
        QCOMPARE(profile.value().id->value(), QStringLiteral("7"));
        // The two calls were awaited one after the other, which fixes their order in the log:
        // summary at 0, profile at 1.
        QCOMPARE(sim->requests().size(), 2);
        QCOMPARE(sim->requests().at(0).path, QStringLiteral("/api/v2/time-tracking/work-summary"));
        QCOMPARE(sim->requests().at(1).path, QStringLiteral("/api/v2/user/profile"));
        for (const auto& r : sim->requests()) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.header("Accept"), QByteArray("application/json"));
        }
    }

    // Each row is an HTTP status and body, with the error kind and the user's text that must come
    // of them. The kind is held as an int, the form answers() casts the actual kind to.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = APIError::Kind;
        // The server's "expired" is not shown: a 401 has a fixed text, unlike the 403, 400 and 409
        // rows, where a message from the body replaces the default.
        QTest::newRow("401 with a message") << 401 << QByteArray(R"({"message":"expired"})")
                                            << int(K::unauthorized) << "Token invalid or revoked";
        QTest::newRow("403 error_description")
            << 403 << QByteArray(R"({"error_description":"Use the terminal"})") << int(K::forbidden)
            << "Use the terminal";
        QTest::newRow("403 empty")
            << 403 << QByteArray() << int(K::forbidden) << "Only allowed at the time terminal";
        QTest::newRow("400 empty") << 400 << QByteArray() << int(K::badRequest)
                                   << "Time clock isn't enabled for your account";
        QTest::newRow("400 message")
            << 400 << QByteArray(R"({"message":"Bad field"})") << int(K::badRequest) << "Bad field";
        QTest::newRow("409 empty")
            << 409 << QByteArray() << int(K::conflict) << "Clock was changed elsewhere";
        // An empty message counts as missing, so the search goes on to the error key.
        QTest::newRow("409 message and error")
            << 409 << QByteArray(R"({"message":"","error":"Already running"})") << int(K::conflict)
            << "Already running";
        // A page of markup is no use to the user, so the text falls back to the one with the
        // status code.
        QTest::newRow("500 HTML page") << 500 << QByteArray("<html><body>Internal</body></html>")
                                       << int(K::server) << "Timebutler error (500)";
        QTest::newRow("502 short text")
            << 502 << QByteArray("Bad gateway\n") << int(K::server) << "Bad gateway";
        // 200 characters are too long to show; TestRecords puts the boundary between 159 and 160.
        QTest::newRow("503 long text")
            << 503 << QByteArray(200, 'x') << int(K::server) << "Timebutler error (503)";
        // An object without a known message key is shown as its own text. The 404 has no kind of
        // its own and ends as a server error.
        QTest::newRow("404 JSON without known keys")
            << 404 << QByteArray(R"({"code":"nf"})") << int(K::server) << R"({"code":"nf"})";
        // From here on the status reports success but the body is no valid clock status, so the
        // kind is decoding and nothing from the body is shown.
        QTest::newRow("200 not JSON") << 200 << QByteArray("hello") << int(K::decoding)
                                      << "Unexpected response from Timebutler";
        QTest::newRow("200 wrong type")
            << 200 << QByteArray(R"({"workTimeElapsedSeconds":"10"})") << int(K::decoding)
            << "Unexpected response from Timebutler";
        QTest::newRow("200 fractional integer")
            << 200 << QByteArray(R"({"workTimeElapsedSeconds":10.5})") << int(K::decoding)
            << "Unexpected response from Timebutler";
        // No body is not the same as an empty object: {} decodes, while zero bytes are not JSON.
        // The 204 row fails for the same reason.
        QTest::newRow("200 empty")
            << 200 << QByteArray() << int(K::decoding) << "Unexpected response from Timebutler";
        QTest::newRow("204") << 204 << QByteArray() << int(K::decoding)
                             << "Unexpected response from Timebutler";
        QTest::newRow("200 array")
            << 200 << QByteArray("[]") << int(K::decoding) << "Unexpected response from Timebutler";
        // The byte 0xff can't occur in UTF-8. It is written as an escape in an ordinary literal,
        // since a raw literal would keep the backslash as text.
        QTest::newRow("200 invalid UTF-8")
            << 200 << QByteArray("{\"status\":\"\xff\"}") << int(K::decoding)
            << "Unexpected response from Timebutler";
    }
    // Follows one row through the whole client: the scripted answer comes back over HTTP and must
    // turn into the expected kind and text.
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The path is given relative to the API base, without the /api/v2 seen in the request log.
        sim->scriptNext(QStringLiteral("time-clock/status"),
                        TimebutlerSim::Scripted::raw(status, body));
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(int(result.error().kind()), kind);
        QCOMPARE(result.error().userMessage(), text);
        // The code is compared for server errors, whose fallback text is built from it: 500 gives
        // "Timebutler error (500)".
        if (kind == int(APIError::Kind::server))
            QCOMPARE(result.error().code(), status);
    }

    void malformedJsonIsADecodingError() {
        sim->scriptNext(QStringLiteral("time-clock/status"),
                        TimebutlerSim::Scripted::malformedJson());
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::decoding);
    }

    // Over 1 MiB is never read into memory: a success can't be decoded, an
    // error shows no server message.
    void hugeBodies_data() {
        QTest::addColumn<int>("status");
        // Without a length the body ends when the connection closes, so its size can't be known
        // from the headers and shows only as the bytes arrive.
        QTest::addColumn<bool>("closeDelimited");
        QTest::addColumn<QString>("text");
        QTest::newRow("200 with length") << 200 << false << "Unexpected response from Timebutler";
        QTest::newRow("200 without length") << 200 << true << "Unexpected response from Timebutler";
        QTest::newRow("500 with length") << 500 << false << "Timebutler error (500)";
        QTest::newRow("500 without length") << 500 << true << "Timebutler error (500)";
    }
    void hugeBodies() {
        QFETCH(int, status);
        QFETCH(bool, closeDelimited);
        QFETCH(QString, text);
        // 3 MiB is 3145728 bytes, well past the limit. The status and framing of the row are set
        // on this object before it is handed to the simulator.
        auto huge = TimebutlerSim::Scripted::hugeBody(3 * 1024 * 1024);
        huge.status = status;
        huge.closeDelimited = closeDelimited;
        sim->scriptNext(QStringLiteral("time-clock/status"), huge);
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().userMessage(), text);
    }

    // The body is exactly as long as the limit, so this pins that the limit itself is still
    // accepted.
    void justUnderTheLimitIsRead() {
        QByteArray body = "{\"status\":\"idle\",\"pad\":\"";
        // The opening text is 24 bytes and the closing quote and brace are 2, so the padding is
        // the limit less 26.
        body += QByteArray(TimebutlerClient::maxBodyBytes - body.size() - 2, 'a');
        body += "\"}";
        // Guards the sum above: a body of another length would no longer test the boundary.
        QCOMPARE(body.size(), TimebutlerClient::maxBodyBytes);
        sim->scriptNext(QStringLiteral("time-clock/status"),
                        TimebutlerSim::Scripted::raw(200, body));
        const auto result = await(client->status());
        QVERIFY(result.ok());
        QCOMPARE(result.value().status, std::optional<QString>(QStringLiteral("idle")));
    }

    // Three drops cover the first attempt and Qt's repeat with one to spare. With a single one the
    // repeat could get an ordinary answer and the call would succeed.
    void droppedConnectionIsANetworkError() {
        // Qt sends a request again once when the connection closes unanswered.
        sim->scriptNext(QStringLiteral("time-clock/status"), TimebutlerSim::Scripted::drop(), 3);
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::network);
        QCOMPARE(result.error().userMessage(), QStringLiteral("Can't reach Timebutler"));
    }

    void connectionRefusedIsANetworkError() {
        QTcpServer probe; // a port nobody listens on once the probe closes
        // Without a port argument the system picks a free one, which is read below before the
        // probe closes.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        QUrl url = sim->baseUrl();
        url.setPort(probe.serverPort());
        probe.close();
        // A client of its own, because the one from init() points at the simulator's port.
        TimebutlerClient refused(url);
        refused.setToken(token);
        const auto result = await(refused.status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::network);
        // The description must say something about the cause, while the user's text stays general.
        QVERIFY(!result.error().description().isEmpty());
        QCOMPARE(result.error().userMessage(), QStringLiteral("Can't reach Timebutler"));
    }

    // The time-outs are shortened here; the real ones are 20 s idle and 60 s in all.
    void aServerThatNeverAnswersTimesOut_data() {
        // Each row makes one limit 300 ms and leaves the other at 30 s, so that the short one is
        // what ends the call.
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("totalMs");
        QTest::newRow("idle time-out") << 300 << 30000;
        QTest::newRow("total time-out") << 30000 << 300;
    }
    void aServerThatNeverAnswersTimesOut() {
        QFETCH(int, idleMs);
        QFETCH(int, totalMs);
        // Pins the defaults, which the shortened values below would otherwise leave untested.
        QCOMPARE(TimebutlerClient::Timeouts{}.idle, 20000ms);
        QCOMPARE(TimebutlerClient::Timeouts{}.total, 60000ms);
        client->setTimeouts(
            {std::chrono::milliseconds(idleMs), std::chrono::milliseconds(totalMs)});
        sim->scriptNext(QStringLiteral("time-clock/status"), TimebutlerSim::Scripted::hang());
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::network);
    }

    // A missing token and one that is present but empty must be treated alike.
    void noTokenSendsNothing_data() {
        QTest::addColumn<bool>("hasToken");
        QTest::newRow("none") << false;
        QTest::newRow("empty") << true;
    }
    void noTokenSendsNothing() {
        QFETCH(bool, hasToken);
        client->setToken(hasToken ? std::optional<QString>(QString()) : std::nullopt);
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::noToken);
        QCOMPARE(result.error().userMessage(), QStringLiteral("No API token set"));
        QTest::qWait(50); // anything sent would have arrived by now
        QVERIFY(sim->requests().isEmpty());
        // The request log alone would miss a connection that was opened without a request being
        // sent on it.
        QCOMPARE(sim->connectionCount(), 0);
    }

    // The line break would end the Authorization header and turn the rest into a header of its
    // own. The client has to refuse before sending, and reports it as a bad token rather than a
    // missing one.
    void aTokenThatWouldBreakTheHeaderIsNotSent() {
        client->setToken(QStringLiteral("abc\r\nX-Injected: 1"));
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::unauthorized);
        QTest::qWait(50);
        QVERIFY(sim->requests().isEmpty());
    }

    void wrongTokenIsUnauthorized() {
        client->setToken(QStringLiteral("not-the-token"));
        const auto result = await(client->status());
        QVERIFY(!result.ok());
        QCOMPARE(result.error().kind(), APIError::Kind::unauthorized);
    }

    // The rows differ in what is wrong: plain http to another host, even on a private network, a
    // scheme other than http although the address is loopback, and URLs without a usable scheme
    // and host.
    void plainHttpAwayFromThisMachineIsRefused_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("refused");
        QTest::newRow("http to a host") << "http://timebutler.example/api/v2" << true;
        QTest::newRow("http to a private address") << "http://192.168.1.10/api/v2" << true;
        QTest::newRow("ftp") << "ftp://127.0.0.1/api/v2" << true;
        QTest::newRow("relative") << "/api/v2" << true;
        QTest::newRow("garbage") << "::not a url::" << true;
    }
    void plainHttpAwayFromThisMachineIsRefused() {
        QFETCH(QString, url);
        QFETCH(bool, refused);
        TimebutlerClient insecure{QUrl(url)};
        insecure.setToken(token);
        const auto result = await(insecure.status());
        // A refusal is a server error with code 0. No HTTP answer has that status, so it can't be
        // mistaken for one.
        QCOMPARE(!result.ok() && result.error().kind() == APIError::Kind::server &&
                     result.error().code() == 0,
                 refused);
        // Reads the error whatever the row says, so a row whose call succeeds doesn't fit into
        // this table.
        QVERIFY(result.error().userMessage().contains(QStringLiteral("https")));
    }

    // Quitting ends requests still waiting for an answer, with a result no caller
    // takes for the service's; a shut-down client sends nothing more.
    void requestsInFlightEndCancelled_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("shut down") << false;
        QTest::newRow("client destroyed") << true;
    }
    void requestsInFlightEndCancelled() {
        QFETCH(bool, destroy);
        sim->scriptNext(QStringLiteral("time-clock/status"), TimebutlerSim::Scripted::hang());
        // Stay empty until the matching call has ended, which lets the test tell a waiting call
        // from a finished one.
        std::optional<Result<ClockStatus>> status;
        std::optional<Result<StopResult>> stop;
        // Stores a task's result in out. The task is moved into the coroutine's frame and lives as
        // long as it waits; out is a reference, so status and stop are declared before the
        // coroutines that write to them.
        auto wait = [](auto task, auto& out) -> QCoro::Task<> { out = co_await std::move(task); };
        QCoro::Task<> waitingStatus = wait(client->status(), status);
        sim->scriptNext(QStringLiteral("time-clock/stop"), TimebutlerSim::Scripted::hang());
        QCoro::Task<> waitingStop = wait(client->stop(StopRequest()), stop);
        // Both requests must have reached the simulator first, or the test would cancel calls that
        // were never sent.
        QVERIFY(QTest::qWaitFor([&] { return sim->requests().size() == 2; }));
        QVERIFY(!status && !stop);

        if (destroy)
            client.reset();
        else
            client->shutDown();
        // At once, without the event loop turning.
        QVERIFY(status && stop);
        QVERIFY(status->cancelled());
        QVERIFY(stop->cancelled());
        // The waiting coroutines have run to their end too, not just received a value.
        QVERIFY(waitingStatus.isReady() && waitingStop.isReady());

        // After the other row the client no longer exists, so further calls can be tried just
        // here.
        if (!destroy) {
            QVERIFY(client->isShutDown());
            const auto later = await(client->status());
            QVERIFY(later.cancelled());
            QTest::qWait(50); // anything sent would have arrived by now
            QCOMPARE(sim->requests().size(), 2);
        }
    }

    // The status call starts first but the summary is awaited first, so two requests can be open
    // at once and each answer must find its own call. The tasks are moved because they can't be
    // copied.
    void callsMayOverlap() {
        sim->scriptNext(QStringLiteral("time-clock/status"), TimebutlerSim::Scripted::live(200));
        auto slow = client->status();
        auto fast = client->workSummary();
        QVERIFY(await(std::move(fast)).ok());
        QVERIFY(await(std::move(slow)).ok());
        QCOMPARE(sim->requests().size(), 2);
    }
};

// Provides an event loop, which the network code needs, without requiring a display. The moc file
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestClient)
#include "tst_client.moc"
