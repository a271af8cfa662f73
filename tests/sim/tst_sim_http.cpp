// The simulator's HTTP/1.1 handling: the request parser on its own, then the
// server on raw loopback sockets with pipelined, split, oversized and garbage
// input.

#include "SimHttpParser.h"
#include "TimebutlerSim.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {

// Auth is built from this at start-up, so it has to come first in the file. init() gives the
// simulator the same value, which keeps requests from get() and post() in step with what the
// server expects.
const QByteArray Token = "tok-C3";
const QByteArray Auth = "Authorization: Bearer " + Token + "\r\n";

struct RawResponse {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// A client that writes bytes as given and reads answers framed by Content-Length.
class RawClient {
public:
    // Connecting only starts here and finishes in the event loop, so tests check connected()
    // before they send.
    explicit RawClient(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }

    bool connected() {
        return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; });
    }

    void send(const QByteArray& bytes) {
        // write() only queues the bytes. Flushing hands them to the system at once, which lets
        // requestSplitAcrossWrites() send its pieces separately.
        m_socket.write(bytes);
        m_socket.flush();
    }

    // Waits until `count` answers are complete or the server has closed.
    QList<RawResponse> responses(int count, int timeoutMs = 10000) {
        // The count covers the connection's whole life, not just this call: after responses(1), a
        // second answer is awaited with responses(2). A timeout is not reported here. The list
        // simply comes back short, so callers must check its size.
        [[maybe_unused]] const bool done = QTest::qWaitFor(
            [&] {
                readAvailable();
                return m_responses.size() >= count || closed();
            },
            timeoutMs);
        readAvailable();
        return m_responses;
    }

    // A connection that failed to open also counts as closed, so this means "the server hung up"
    // only after connected() has succeeded.
    bool closed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    bool closedByServer() {
        return QTest::qWaitFor([&] { return closed(); });
    }

private:
    void readAvailable() {
        // Bytes stay in m_data until a whole answer is there. A partial head or body is left in
        // place and parsed again on the next call, and several answers arriving together are taken
        // off one by one.
        m_data += m_socket.readAll();
        while (true) {
            const qsizetype headEnd = m_data.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            RawResponse response;
            response.head = m_data.first(headEnd);
            // In "HTTP/1.1 200 OK" the code fills offsets 9 to 11. Anything that is not a number
            // gives 0, which matches no status expected here.
            response.status = response.head.mid(9, 3).toInt();
            // An answer without Content-Length is taken to have an empty body, so any body bytes
            // would be read as the start of the next head.
            qsizetype length = 0;
            for (const QByteArray& line : response.head.split('\n')) {
                // The prefix is 15 characters long, hence mid(15) below. Splitting at '\n' leaves
                // a '\r' on the line, which trimmed() removes before the number is read.
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (m_data.size() < headEnd + 4 + length)
                return;
            response.body = m_data.mid(headEnd + 4, length);
            m_data.remove(0, headEnd + 4 + length);
            m_responses.append(response);
        }
    }

    QTcpSocket m_socket;
    QByteArray m_data;
    QList<RawResponse> m_responses;
};

// `extra` must be complete header lines, each with its own CRLF, because the CRLF added last is
// the blank line that ends the head.
QByteArray get(const QByteArray& relPath, const QByteArray& extra = {}) {
    return "GET /api/v2/" + relPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth + extra + "\r\n";
}

// Content-Length is sent even for an empty body, as 0, so the server can tell where the request
// ends when another follows it directly.
QByteArray post(const QByteArray& relPath, const QByteArray& body = {}) {
    QByteArray request = "POST /api/v2/" + relPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth;
    if (!body.isEmpty())
        request += "Content-Type: application/json\r\n";
    return request + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so every case
// starts with a fresh simulator and no clock state or request log carries over.
class TestSimHttp : public QObject {
    Q_OBJECT

    std::unique_ptr<TimebutlerSim> m_sim;

    // Opens a new connection and expects a normal answer, to show that earlier bad input hurt only
    // its own connection. A failing check in here returns from this helper but not from the
    // caller, so tests call it as their last step.
    void expectServing() {
        RawClient client(m_sim->port());
        QVERIFY(client.connected());
        client.send(get("time-clock/status"));
        const QList<RawResponse> responses = client.responses(1);
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses.first().status, 200);
    }

private slots:
    void init() {
        m_sim = std::make_unique<TimebutlerSim>();
        m_sim->setToken(QString::fromUtf8(Token));
        QVERIFY(m_sim->listen());
    }

    void cleanup() { m_sim.reset(); }

    // Parser

    void parserTakesARequestByteByByte() {
        // The body {"a":"b c"} is exactly 11 bytes, as Content-Length says. Any edit to it must
        // change both.
        const QByteArray bytes =
            "POST /api/v2/time-clock/stop?x=1 HTTP/1.1\r\nHost: h\r\n"
            "X-Two: a\r\nx-two: b\r\nContent-Length: 11\r\n\r\n{\"a\":\"b c\"}";
        SimHttpParser parser;
        std::optional<SimHttpRequest> request;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // Checked before each byte is fed, so the request may appear only after the last one.
            // Finishing early, for instance at the blank line without waiting for the body, fails
            // here.
            QVERIFY2(!request, "complete before the last byte");
            parser.feed(bytes.sliced(i, 1));
            request = parser.next();
            QVERIFY(!parser.failed());
        }
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QCOMPARE(request->path, QStringLiteral("/api/v2/time-clock/stop"));
        QCOMPARE(request->query, QStringLiteral("x=1"));
        QCOMPARE(request->version, QByteArray("HTTP/1.1"));
        QCOMPARE(request->body, QByteArray("{\"a\":\"b c\"}"));
        // The lookup ignores case, and repeated headers keep their order of arrival: "X-Two: a"
        // and "x-two: b" give a, then b.
        QCOMPARE(request->headerValues("X-TWO"), QList<QByteArray>({"a", "b"}));
        QCOMPARE(parser.buffered(), 0);
    }

    void parserSplitsPipelinedRequests() {
        SimHttpParser parser;
        // One feed covers several tolerated forms: an empty line before the request, bare LF line
        // ends, a body followed directly by the next request, and a repeated Content-Length whose
        // values agree.
        parser.feed("\r\nGET /a HTTP/1.1\nHost: h\n\nPOST /b HTTP/1.1\r\nContent-Length: 2\r\n\r\n"
                    "{}GET /c HTTP/1.0\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\nGET /d");
        QStringList paths;
        QList<QByteArray> bodies;
        while (auto request = parser.next()) {
            paths.append(request->path);
            bodies.append(request->body);
        }
        QCOMPARE(paths, QStringList({"/a", "/b", "/c"}));
        QCOMPARE(bodies, QList<QByteArray>({"", "{}", ""}));
        QVERIFY(!parser.failed());
        QCOMPARE(parser.buffered(), 6); // "GET /d" waits for the rest
    }

    void parserRefuses_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::newRow("two parts") << QByteArray("GET /x\r\n\r\n") << 400;
        QTest::newRow("double space") << QByteArray("GET  /x HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("four parts") << QByteArray("GET /x HTTP/1.1 more\r\n\r\n") << 400;
        QTest::newRow("relative target") << QByteArray("GET x HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("absolute target") << QByteArray("GET http://h/x HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("control in method") << QByteArray("G\x01T / HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("control in target") << QByteArray("GET /\x7f HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("HTTP/2.0") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 400;
        QTest::newRow("lower-case version") << QByteArray("GET / http/1.1\r\n\r\n") << 400;
        // The explicit length is needed because the bytes contain NULs, at which a plain C string
        // would end. With no line end in the input, the parser has to refuse an unfinished request
        // line instead of waiting.
        QTest::newRow("TLS hello, no line end")
            << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) << 400;
        QTest::newRow("leading space") << QByteArray(" GET / HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("header without colon")
            << QByteArray("GET / HTTP/1.1\r\nNoColon\r\n\r\n") << 400;
        QTest::newRow("space in header name")
            << QByteArray("GET / HTTP/1.1\r\nBad Name: x\r\n\r\n") << 400;
        QTest::newRow("space before colon")
            << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n") << 400;
        QTest::newRow("NUL in value") << QByteArray("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 27) << 400;
        QTest::newRow("length not a number")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n") << 400;
        QTest::newRow("negative length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
        QTest::newRow("length list")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1, 1\r\n\r\n") << 400;
        QTest::newRow("lengths differ")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n")
            << 400;
        // The number does not fit in 64 bits, so it counts as malformed (400) and not as a body
        // over the limit (413).
        QTest::newRow("huge length digits")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n")
            << 400;
        // One byte above 1024 * 1024. No body follows, so the refusal must come from the head
        // alone. parserAcceptsTheLimits() checks the other side of this boundary.
        QTest::newRow("body over the limit")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n") << 413;
        QTest::newRow("chunked") << QByteArray(
                                        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n")
                                 << 501;
        QByteArray manyHeaders = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < 101; ++i)
            manyHeaders += "X-" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("too many headers") << manyHeaders + "\r\n" << 431;
        QTest::newRow("head too large")
            << "GET / HTTP/1.1\r\nX-Big: " + QByteArray(40 * 1024, 'a') + "\r\n\r\n"
            << 431;
        // The same oversized header as above but without an end. The parser must give up on size
        // alone, or a client could make it buffer without bound.
        QTest::newRow("head never ends")
            << "GET / HTTP/1.1\r\nX-Big: " + QByteArray(40 * 1024, 'a') << 431;
        // An overlong request line gives 400, whereas overlong headers give 431.
        QTest::newRow("request line never ends") << "GET /" + QByteArray(9000, 'a') << 400;
    }

    void parserRefuses() {
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        SimHttpParser parser;
        parser.feed(input);
        // An empty result also means "waiting for more bytes", so failed() has to be checked to
        // tell a refusal from an unfinished request.
        QVERIFY(!parser.next());
        QVERIFY(parser.failed());
        QCOMPARE(parser.errorStatus(), status);
        QVERIFY(!parser.errorReason().isEmpty());

        // A valid request after the error must not revive the parser: once framing is lost, there
        // is no telling where the next request starts.
        parser.feed("GET / HTTP/1.1\r\n\r\n");
        QVERIFY2(!parser.next(), "a failed parser must stay failed");
    }

    void parserAcceptsTheLimits() {
        SimHttpParser parser;
        parser.feed("POST / HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n");
        parser.feed(QByteArray(1024 * 1024, 'a'));
        const auto request = parser.next();
        QVERIFY(request);
        QCOMPARE(request->body.size(), 1024 * 1024);
    }

    // Server on raw sockets

    void pipelinedRequestsAreAnsweredInOrder_data() {
        QTest::addColumn<int>("firstDelayMs");
        QTest::newRow("no delay") << 0;
        QTest::newRow("first answer delayed") << 300;
    }

    void pipelinedRequestsAreAnsweredInOrder() {
        QFETCH(int, firstDelayMs);
        // The delay applies to the first status request. In the 300 ms row the other three
        // requests can reach the server before that answer is due, and must still be answered
        // after it.
        m_sim->scriptNext("time-clock/status", TimebutlerSim::Scripted::live(firstDelayMs));
        RawClient client(m_sim->port());
        QVERIFY(client.connected());

        // The rest arrives while the first answer may still be pending.
        QSignalSpy received(m_sim.get(), &TimebutlerSim::requestReceived);
        // The spy is already in place, and waiting for its signal makes sure the server has taken
        // the first request before the rest are sent.
        client.send(get("time-clock/status"));
        QVERIFY(received.wait());
        client.send(post("time-clock/start") + get("time-clock/status") +
                    post("time-clock/pause", "{}"));
        const QList<RawResponse> responses = client.responses(4);

        QCOMPARE(responses.size(), 4);
        QList<int> statuses;
        for (const RawResponse& response : responses)
            statuses.append(response.status);
        // All four statuses are equal, so they say nothing about order. The bodies do: idle before
        // the start, running after it, still running for the second status request, then paused.
        QCOMPARE(statuses, QList<int>({200, 200, 200, 200}));
        QVERIFY(responses[0].body.contains("\"idle\""));
        QVERIFY(responses[1].body.contains("\"running\""));
        QVERIFY(responses[2].body.contains("\"running\""));
        QVERIFY(responses[3].body.contains("\"paused\""));
        QVERIFY(!client.closed());
        QCOMPARE(m_sim->connectionCount(), 1);
    }

    void requestSplitAcrossWrites() {
        RawClient client(m_sim->port());
        QVERIFY(client.connected());
        const QByteArray request =
            post("time-tracking/clock-entry", R"({"startTimestamp":1000,"endTimestamp":3601000})");
        QSignalSpy received(m_sim.get(), &TimebutlerSim::requestReceived);
        for (qsizetype at = 0; at < request.size(); at += 7) {
            client.send(request.mid(at, 7));
            QTest::qWait(1); // let each piece arrive on its own
            // After a piece is sent, at + 7 bytes are out. The request may be reported only once
            // that reaches the full size, so a server acting on a partial body fails here.
            QVERIFY(received.isEmpty() || at + 7 >= request.size());
        }
        const QList<RawResponse> responses = client.responses(1);
        QCOMPARE(responses.size(), 1);
        QCOMPARE(responses.first().status, 200);
        // 3601000 - 1000 = 3600000 ms, which is 60 minutes.
        QVERIFY(responses.first().body.contains("\"workedMinutes\":60"));
    }

    void connectionLifetime_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("HTTP/1.1") << get("time-clock/status") << true;
        QTest::newRow("HTTP/1.1, close")
            << get("time-clock/status", "Connection: close\r\n") << false;
        // The HTTP/1.0 rows are made by editing the request text. A GET from get() has no body, so
        // its single blank line is where the keep-alive header can be inserted. That row edits a
        // copy because replace() changes its object in place.
        QByteArray http10 = get("time-clock/status").replace("HTTP/1.1", "HTTP/1.0");
        QTest::newRow("HTTP/1.0") << http10 << false;
        QTest::newRow("HTTP/1.0, keep-alive")
            << QByteArray(http10).replace("\r\n\r\n", "\r\nConnection: keep-alive\r\n\r\n") << true;
    }

    void connectionLifetime() {
        QFETCH(QByteArray, request);
        QFETCH(bool, staysOpen);
        RawClient client(m_sim->port());
        QVERIFY(client.connected());

        client.send(request);
        QCOMPARE(client.responses(1).size(), 1);

        // A second answer on the same socket proves the connection is reusable, which an open
        // state alone would not.
        if (staysOpen) {
            client.send(request);
            QCOMPARE(client.responses(2).size(), 2);
            QVERIFY(!client.closed());
        } else {
            // The answers are already collected, so this returns at once. The server must both
            // announce the close and carry it out.
            QVERIFY(client.responses(1).first().head.contains("Connection: close"));
            QVERIFY(client.closedByServer());
        }
    }

    void garbageIsRefusedAndClosed_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answeredBefore");
        QTest::newRow("text") << QByteArray("HELLO\r\n") << 400 << 0;
        QTest::newRow("TLS hello")
            << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) << 400 << 0;
        QTest::newRow("bad header")
            << QByteArray("GET / HTTP/1.1\r\nBad Header\r\n\r\n") << 400 << 0;
        // 5000000 is over the 1048576 limit. The server must answer from the head, since waiting
        // for the body would hang.
        QTest::newRow("body too large, never sent")
            << QByteArray(
                   "POST /api/v2/time-clock/stop HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n")
            << 413 << 0;
        QTest::newRow("chunked body")
            << QByteArray("POST /api/v2/time-clock/stop HTTP/1.1\r\nTransfer-Encoding: "
                          "chunked\r\n\r\n0\r\n\r\n")
            << 501 << 0;
        // The valid request must still get its 200 before the 400 for the bytes behind it, hence
        // one answer before the refusal.
        QTest::newRow("valid, then garbage") << get("time-clock/status") + "\x01\x02\r\n"
                                             << 400 << 1;
    }

    void garbageIsRefusedAndClosed() {
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(int, answeredBefore);
        QSignalSpy errors(m_sim.get(), &TimebutlerSim::protocolError);
        RawClient client(m_sim->port());
        QVERIFY(client.connected());

        client.send(input);
        const QList<RawResponse> responses = client.responses(answeredBefore + 1);

        QCOMPARE(responses.size(), answeredBefore + 1);
        if (answeredBefore)
            QCOMPARE(responses.first().status, 200);
        QCOMPARE(responses.last().status, status);
        QVERIFY(responses.last().body.contains("\"message\""));
        QVERIFY(client.closedByServer());
        // Exactly one error per connection: bytes left after the refusal, such as the "0" chunk in
        // the chunked row, must not be parsed and reported again.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toInt(), status);
        // Refused input must not show up in the request log. This has to run before
        // expectServing(), which sends a request of its own.
        QCOMPARE(m_sim->requests().size(), answeredBefore);
        expectServing();
    }

    // Fixed seeds: the same bytes every run.
    void randomGarbageNeverCrashes_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("validStart");
        QTest::newRow("random bytes") << 1u << false;
        QTest::newRow("random after a request line") << 2u << true;
    }

    void randomGarbageNeverCrashes() {
        QFETCH(quint32, seed);
        QFETCH(bool, validStart);
        QRandomGenerator random(seed);
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 60; ++i) {
            // With a valid request line in front, the random bytes reach the header parsing
            // instead of failing on the first line.
            QByteArray bytes =
                validStart ? "POST /api/v2/time-clock/stop HTTP/1.1\r\n" : QByteArray();
            const int size = random.bounded(1, 3000);
            for (int b = 0; b < size; ++b) {
                // Many line breaks, colons and digits make the parser work harder.
                const char pick[] = {'\r', '\n', ':', ' ', '1', 'A'};
                // About one byte in four comes from `pick`; the others can be any value from 0 to
                // 255.
                bytes += random.bounded(4) == 0 ? pick[random.bounded(6)]
                                                : static_cast<char>(random.bounded(256));
            }
            auto client = std::make_unique<RawClient>(m_sim->port());
            QVERIFY(client->connected());
            client->send(bytes);
            clients.push_back(std::move(client));
        }
        // Most are refused and closed; the rest wait for more bytes until dropped here.
        [[maybe_unused]] const bool allClosed = QTest::qWaitFor(
            [&] {
                // A client may rightly stay open, since its bytes can form an unfinished request.
                // The result is therefore ignored, and the wait just gives the server up to two
                // seconds to work through the input.
                return std::all_of(clients.begin(), clients.end(),
                                   [](const auto& client) { return client->closed(); });
            },
            2000);
        // Destroying the sockets drops the connections still open, so the server also has to cope
        // with clients vanishing in the middle of a request before the final check.
        clients.clear();
        expectServing();
    }
};

// The guiless main creates a QCoreApplication, whose event loop the sockets need, without
// requiring a display. As the Q_OBJECT class is defined in a .cpp file, its moc output is included
// below.
QTEST_GUILESS_MAIN(TestSimHttp)
#include "tst_sim_http.moc"
