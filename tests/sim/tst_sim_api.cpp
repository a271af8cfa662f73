// The simulator's REST API through a real QNetworkAccessManager on loopback:
// token check, routing, the clock's states and commands, stop, clock entries and
// lookups. Time is injected; nothing waits for the wall clock.

#include "SimTestClient.h"
#include "TimebutlerSim.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <memory>

namespace {

constexpr qint64 T0 = 1'750'000'000'000; // a fixed "now" for every test
// Timestamps count milliseconds while the API's elapsed values count seconds, so advancing by 10 *
// Minute (600000) shows up there as 600.
constexpr qint64 Second = 1000;
constexpr qint64 Minute = 60 * Second;
const QString Token = QStringLiteral("tok-A1");

} // namespace

// Lets the enum be a column type in the data of stopBreakRegulation(). The macro has to stand
// outside any namespace or class.
Q_DECLARE_METATYPE(TimebutlerSim::BreakRegulation)

class TestSimApi : public QObject {
    Q_OBJECT

    std::unique_ptr<TimebutlerSim> m_sim;
    std::unique_ptr<SimTestClient> m_client;
    // The simulator reads this through the function set in init(), so a change counts from its
    // next look at the time.
    qint64 m_now = T0;

    // Moves the simulated time forward without waiting. It sends nothing; a test sees the effect
    // in the next answer it asks for.
    void advance(qint64 ms) { m_now += ms; }
    // Asks over HTTP each time, so it needs a valid token in m_client. If the answer is not a JSON
    // object the result is empty, and its values then read as zero or empty text.
    QJsonObject status() { return m_client->get("time-clock/status").json(); }

    // Puts the clock into a state directly and not through the commands, so a test of one command
    // does not depend on the others working. The sessions begin before T0: an hour for running and
    // paused. QFAIL marks the test as failed but returns from this helper only.
    void setState(const QString& state) {
        if (state == u"idle")
            m_sim->setIdle();
        else if (state == u"running")
            m_sim->setRunning(T0 - 60 * Minute);
        else if (state == u"paused")
            m_sim->setPaused(T0 - 60 * Minute, T0 - 10 * Minute);
        else if (state == u"waiting")
            m_sim->setWaiting(30);
        else
            QFAIL("unknown state in test data");
    }

private slots:
    // Runs before every test and every data row, so no entry, flag or clock state carries over
    // from one row to the next. Time and token are in place before the simulator listens, and the
    // base URL is read after that.
    void init() {
        m_now = T0;
        m_sim = std::make_unique<TimebutlerSim>();
        // The lambda reads m_now at each call instead of copying it, which is what makes advance()
        // work after this point.
        m_sim->setNowFunction([this] { return m_now; });
        m_sim->setToken(Token);
        QVERIFY(m_sim->listen());
        m_client = std::make_unique<SimTestClient>(m_sim->baseUrl(), Token);
    }

    // Takes things down in the reverse order of init(): the client and its connections go while
    // the server they talk to still exists.
    void cleanup() {
        m_client.reset();
        m_sim.reset();
    }

    // Each refused row differs from the valid header in one respect. The shorter and the longer
    // token catch a comparison that looks only at the length both have in common; the lower-case
    // row shows that the scheme's letter case does not matter.
    void tokenCheck_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("expected");
        QTest::newRow("matching") << Token << QByteArray("Bearer tok-A1") << 200;
        QTest::newRow("scheme in lower case") << Token << QByteArray("bearer tok-A1") << 200;
        QTest::newRow("none") << Token << QByteArray() << 401;
        QTest::newRow("other token") << Token << QByteArray("Bearer tok-A2") << 401;
        QTest::newRow("prefix of token") << Token << QByteArray("Bearer tok-A") << 401;
        QTest::newRow("token with more") << Token << QByteArray("Bearer tok-A1x") << 401;
        QTest::newRow("token without scheme") << Token << QByteArray("tok-A1") << 401;
        QTest::newRow("basic scheme") << Token << QByteArray("Basic dG9rLUEx") << 401;
        // With no token configured, a header that has nothing after the scheme must not count as a
        // match.
        QTest::newRow("nothing configured") << QString() << QByteArray("Bearer ") << 401;
    }

    void tokenCheck() {
        QFETCH(QString, configured);
        QFETCH(QByteArray, authorization);
        QFETCH(int, expected);
        m_sim->setToken(configured);
        // Replaces the whole header value that the constructor made from Token. In the "none" row
        // it is empty, and the client then sends no Authorization header at all.
        m_client->authorization = authorization;

        const SimTestReply reply = m_client->get("time-clock/status");

        QCOMPARE(reply.status, expected);
        // A refusal has to carry a message for the user; an accepted request shows the idle clock
        // of a simulator fresh from init().
        if (expected == 401)
            QVERIFY(!reply.json().value("message").toString().isEmpty());
        else
            QCOMPARE(reply.json().value("status").toString(), "idle");
    }

    void unauthorizedCommandChangesNothing() {
        m_client->authorization = "Bearer wrong";
        QCOMPARE(m_client->post("time-clock/start").status, 401);
        // The state is read from the simulator itself, since status() would use the same wrong
        // token and be refused as well.
        QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Idle);
    }

    // Paths here start at the server's root, unlike in the other tests. A path the simulator does
    // not know gives 404 whatever the method; a known path with the wrong method gives 405 and
    // names the right one in Allow.
    void routing_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QByteArray>("allow");
        QTest::newRow("unknown path")
            << QByteArray("GET") << "api/v2/time-clock/lap" << 404 << QByteArray();
        QTest::newRow("trailing slash")
            << QByteArray("GET") << "api/v2/time-clock/status/" << 404 << QByteArray();
        // The same path is valid below the base, so this row shows that the base is required and
        // not just skipped when present.
        QTest::newRow("outside the base")
            << QByteArray("GET") << "time-clock/status" << 404 << QByteArray();
        QTest::newRow("the base itself") << QByteArray("GET") << "api/v2" << 404 << QByteArray();
        QTest::newRow("POST on a GET path")
            << QByteArray("POST") << "api/v2/time-clock/status" << 405 << QByteArray("GET");
        QTest::newRow("GET on a POST path")
            << QByteArray("GET") << "api/v2/time-clock/stop" << 405 << QByteArray("POST");
        QTest::newRow("PUT") << QByteArray("PUT") << "api/v2/projects" << 405 << QByteArray("GET");
        QTest::newRow("DELETE") << QByteArray("DELETE") << "api/v2/time-tracking/clock-entry" << 405
                                << QByteArray("POST");
    }

    void routing() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, expected);
        QFETCH(QByteArray, allow);
        QUrl root = m_sim->baseUrl();
        // Without its path the base adds nothing to the request, so the row's "api/v2" is sent as
        // "/api/v2". With m_client the prefix would appear twice and no row could leave the base.
        root.setPath({});
        SimTestClient client(root, Token);

        const SimTestReply reply = client.send(method, path);

        QCOMPARE(reply.status, expected);
        // header() gives an empty array when the header is missing, so the 404 rows also check
        // that no method is offered there.
        QCOMPARE(reply.header("Allow"), allow);
        QVERIFY(!reply.json().value("message").toString().isEmpty());
    }

    void statusCarriesEveryKey() {
        const QJsonObject idle = status();
        const QStringList keys = {"status",
                                  "startTimestamp",
                                  "pauseTimestamp",
                                  "workTimeElapsedSeconds",
                                  "breakElapsedSeconds",
                                  "accumulatedBreakSeconds",
                                  "waitSeconds",
                                  "isBusinessTripActive",
                                  "startOnlyOnTerminal",
                                  "pauseOnlyOnTerminal",
                                  "stopOnlyOnTerminal"};
        // The count catches a key too many, the loop below a key too few, and the loop names the
        // one that is missing.
        QCOMPARE(idle.keys().size(), keys.size());
        for (const QString& key : keys)
            QVERIFY2(idle.contains(key), qPrintable(key));
        // Unset times are sent as null and not left out: isNull() is false for a key that does not
        // exist.
        QVERIFY(idle.value("startTimestamp").isNull());
        QVERIFY(idle.value("pauseTimestamp").isNull());

        // Both values are set while the clock is idle, so they are reported whatever the clock is
        // doing.
        m_sim->setWaitSeconds(42);
        m_sim->setBusinessTripActive(true);
        const QJsonObject flags = status();
        QCOMPARE(flags.value("waitSeconds").toInteger(), 42);
        QCOMPARE(flags.value("isBusinessTripActive").toBool(), true);
    }

    // The full table of four states and five commands, 20 rows. A refused command answers 409 and
    // leaves the state as it was, so in those rows "after" repeats "initial". A new state or
    // command needs a row for each combination.
    void transitions_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("after");
        // Builds the row's name from its own values, such as "idle, start", so a failure tells
        // which combination broke and the names stay distinct.
        const auto row = [](const char* initial, const char* command, int expected,
                            const char* after) {
            QTest::addRow("%s, %s", initial, command)
                << QString::fromLatin1(initial) << QString::fromLatin1(command) << expected
                << QString::fromLatin1(after);
        };
        row("idle", "start", 200, "running");
        row("idle", "pause", 409, "idle");
        row("idle", "resume", 409, "idle");
        row("idle", "cancel", 409, "idle");
        row("idle", "stop", 409, "idle");
        row("running", "start", 409, "running");
        row("running", "pause", 200, "paused");
        row("running", "resume", 409, "running");
        row("running", "cancel", 200, "idle");
        row("running", "stop", 200, "idle");
        row("paused", "start", 409, "paused");
        row("paused", "pause", 409, "paused");
        row("paused", "resume", 200, "running");
        row("paused", "cancel", 200, "idle");
        row("paused", "stop", 200, "idle");
        // Waiting can only be left: cancel and stop both lead to idle, while the other three
        // commands are refused.
        row("waiting", "start", 409, "waiting");
        row("waiting", "pause", 409, "waiting");
        row("waiting", "resume", 409, "waiting");
        row("waiting", "cancel", 200, "idle");
        row("waiting", "stop", 200, "idle");
    }

    void transitions() {
        QFETCH(QString, initial);
        QFETCH(QString, command);
        QFETCH(int, expected);
        QFETCH(QString, after);
        setState(initial);

        const SimTestReply reply = m_client->post("time-clock/" + command);

        QCOMPARE(reply.status, expected);
        if (expected != 200)
            QVERIFY(!reply.json().value("message").toString().isEmpty());
        else if (command != u"stop")
            QCOMPARE(reply.json().value("status").toString(), after);
        // Asked again in a request of its own, to show that the state was really kept and not just
        // written into the answer. For refused commands this proves that nothing changed.
        QCOMPARE(status().value("status").toString(), after);
    }

    // Each flag guards a pair of commands or a single one: start alone, pause with resume, stop
    // with cancel. The last three rows set a flag and send a command it does not cover, which must
    // still succeed.
    void terminalOnly_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("expected");
        QTest::newRow("start at terminal") << "startOnlyOnTerminal"
                                           << "idle"
                                           << "start" << 403;
        QTest::newRow("pause at terminal") << "pauseOnlyOnTerminal"
                                           << "running"
                                           << "pause" << 403;
        QTest::newRow("resume at terminal") << "pauseOnlyOnTerminal"
                                            << "paused"
                                            << "resume" << 403;
        QTest::newRow("stop at terminal") << "stopOnlyOnTerminal"
                                          << "running"
                                          << "stop" << 403;
        QTest::newRow("discard at terminal") << "stopOnlyOnTerminal"
                                             << "paused"
                                             << "cancel" << 403;
        QTest::newRow("start flag, pause") << "startOnlyOnTerminal"
                                           << "running"
                                           << "pause" << 200;
        QTest::newRow("pause flag, stop") << "pauseOnlyOnTerminal"
                                          << "paused"
                                          << "stop" << 200;
        QTest::newRow("stop flag, start") << "stopOnlyOnTerminal"
                                          << "idle"
                                          << "start" << 200;
    }

    void terminalOnly() {
        QFETCH(QString, flag);
        QFETCH(QString, initial);
        QFETCH(QString, command);
        QFETCH(int, expected);
        setState(initial);
        // The last branch takes every other name, so a flag added to the data needs a branch of
        // its own here.
        if (flag == u"startOnlyOnTerminal")
            m_sim->setStartOnlyOnTerminal(true);
        else if (flag == u"pauseOnlyOnTerminal")
            m_sim->setPauseOnlyOnTerminal(true);
        else
            m_sim->setStopOnlyOnTerminal(true);
        // The flag must show in the status as well, so that a client can know of the restriction
        // before it sends a command.
        QCOMPARE(status().value(flag).toBool(), true);

        const SimTestReply reply = m_client->post("time-clock/" + command);

        QCOMPARE(reply.status, expected);
        if (expected == 403) {
            QVERIFY(!reply.json().value("message").toString().isEmpty());
            // A command refused with 403 leaves the clock where it was.
            QCOMPARE(status().value("status").toString(), initial);
        }
    }

    // The mode decides whether accumulatedBreakSeconds grows during a break or only once the break
    // is over. The other values are the same in both rows.
    void timesFollowTheInjectedClock_data() {
        QTest::addColumn<bool>("includeOngoing");
        QTest::newRow("break total includes the ongoing break") << true;
        QTest::newRow("break total excludes the ongoing break") << false;
    }

    void timesFollowTheInjectedClock() {
        QFETCH(bool, includeOngoing);
        m_sim->setBreaksIncludeOngoing(includeOngoing);

        // In minutes after T0: start at 0, pause at 10, resume at 15, second pause at 25, last
        // look at 27. Each expected value below follows from these points.
        QCOMPARE(m_client->post("time-clock/start").status, 200);
        advance(10 * Minute);
        QJsonObject s = status();
        QCOMPARE(s.value("startTimestamp").toInteger(), T0);
        QCOMPARE(s.value("workTimeElapsedSeconds").toInteger(), 600);
        QVERIFY(s.value("pauseTimestamp").isNull());

        QCOMPARE(m_client->post("time-clock/pause").status, 200);
        advance(5 * Minute);
        s = status();
        QCOMPARE(s.value("status").toString(), "paused");
        QCOMPARE(s.value("pauseTimestamp").toInteger(), T0 + 10 * Minute);
        // Work time stands still during the break: 15 minutes have passed since the start, but it
        // stays at the 600 seconds reached when the pause began.
        QCOMPARE(s.value("workTimeElapsedSeconds").toInteger(), 600);
        QCOMPARE(s.value("breakElapsedSeconds").toInteger(), 300);
        // Five minutes into the break the total is 300 with the ongoing break counted and 0
        // without, as no break has ended yet.
        QCOMPARE(s.value("accumulatedBreakSeconds").toInteger(), includeOngoing ? 300 : 0);

        QCOMPARE(m_client->post("time-clock/resume").status, 200);
        advance(10 * Minute);
        s = status();
        QCOMPARE(s.value("status").toString(), "running");
        QCOMPARE(s.value("startTimestamp").toInteger(), T0);
        // 25 minutes since the start less 5 of break are 20 minutes, or 1200 seconds. The start
        // timestamp stays at T0 and is not moved to make up for the break.
        QCOMPARE(s.value("workTimeElapsedSeconds").toInteger(), 1200);
        // This value covers the current break only, so it returns to 0 on resume, while the
        // finished break stays in the total in both modes.
        QCOMPARE(s.value("breakElapsedSeconds").toInteger(), 0);
        QCOMPARE(s.value("accumulatedBreakSeconds").toInteger(), 300);

        // A second break adds to the first.
        QCOMPARE(m_client->post("time-clock/pause").status, 200);
        advance(2 * Minute);
        // The first break gave 300 seconds and the second has lasted 120 so far: 420 when it
        // counts already, 300 when it does not.
        QCOMPARE(status().value("accumulatedBreakSeconds").toInteger(), includeOngoing ? 420 : 300);
    }

    // Both rows work 120 and then 60 minutes, 180 in all, with 30 minutes of break between. The
    // second row stops 15 minutes into another break, which makes 45.
    void stopSavesTheSession_data() {
        QTest::addColumn<bool>("pausedAtStop");
        QTest::addColumn<bool>("idsAsStrings");
        QTest::addColumn<int>("workedMinutes");
        QTest::addColumn<int>("breakMinutes");
        QTest::newRow("running, numeric id") << false << false << 180 << 30;
        QTest::newRow("during a break, text id") << true << true << 180 << 45;
    }

    void stopSavesTheSession() {
        QFETCH(bool, pausedAtStop);
        QFETCH(bool, idsAsStrings);
        QFETCH(int, workedMinutes);
        QFETCH(int, breakMinutes);
        m_sim->setIdsAsStrings(idsAsStrings);
        m_client->post("time-clock/start");
        advance(120 * Minute);
        m_client->post("time-clock/pause");
        advance(30 * Minute);
        m_client->post("time-clock/resume");
        advance(60 * Minute);
        // Stopping from a pause must count the break still running, up to the moment of the stop,
        // and must not add it to the work time.
        if (pausedAtStop) {
            m_client->post("time-clock/pause");
            advance(15 * Minute);
        }

        const SimTestReply reply = m_client->post(
            "time-clock/stop",
            QJsonObject{{"projectId", 101}, {"categoryId", 2}, {"remarks", "Review"}});

        QCOMPARE(reply.status, 200);
        const QJsonObject body = reply.json();
        QCOMPARE(body.value("outcome").toString(), "saved");
        QCOMPARE(body.value("workedMinutes").toInteger(), workedMinutes);
        QCOMPARE(body.value("breakMinutes").toInteger(), breakMinutes);
        // Checked both ways, so an id that is missing or of some third type fails in either row.
        QCOMPARE(body.value("id").isString(), idsAsStrings);
        QCOMPARE(body.value("id").isDouble(), !idsAsStrings);
        QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Idle);

        // The list is kept in a variable because entry below is a reference into it.
        const QList<TimebutlerSim::SavedEntry> entries = m_sim->savedEntries();
        QCOMPARE(entries.size(), 1);
        const TimebutlerSim::SavedEntry& entry = entries.first();
        QCOMPARE(entry.source, TimebutlerSim::SavedEntry::Source::Stop);
        // The answer's id is a number or a text depending on the row; going through QVariant gives
        // text for both, to compare with the stored one.
        QCOMPARE(entry.id, body.value("id").toVariant().toString());
        QCOMPARE(entry.startTimestamp, T0);
        // Time has not moved since the last advance(), so m_now is still the moment of the stop.
        QCOMPARE(entry.endTimestamp, m_now);
        QCOMPARE(entry.workedMinutes, workedMinutes);
        QCOMPARE(entry.breakMinutes, breakMinutes);
        QCOMPARE(entry.projectId, std::optional<qint64>(101));
        QCOMPARE(entry.categoryId, std::optional<qint64>(2));
        QCOMPARE(entry.remarks.value_or(QString()), QStringLiteral("Review"));
        // No break regulation was set up, so the entry must not claim that a question about it was
        // answered.
        QVERIFY(!entry.breakRegulation);
    }

    // The answers and outcomes of a row run in parallel: request i sends answers[i] and expects
    // outcomes[i], so both lists need the same length. The session is 400 minutes with 20 of
    // break, hence 380 worked; applying the correction of -10 gives 370.
    void stopBreakRegulation_data() {
        QTest::addColumn<TimebutlerSim::BreakRegulation>("mode");
        QTest::addColumn<QStringList>("answers"); // "" sends no breakRegulation
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<int>("savedWorkMinutes");
        using Mode = TimebutlerSim::BreakRegulation;
        QTest::newRow("off") << Mode::Off << QStringList{""} << QStringList{"saved"} << 380;
        QTest::newRow("ask once, apply") << Mode::AskOnce << QStringList{"", "apply"}
                                         << QStringList{"confirmationRequired", "saved"} << 370;
        QTest::newRow("ask once, ignore") << Mode::AskOnce << QStringList{"", "ignore"}
                                          << QStringList{"confirmationRequired", "saved"} << 380;
        // An answer sent with the first request settles the matter, and the question is not asked
        // at all.
        QTest::newRow("ask once, answered at once")
            << Mode::AskOnce << QStringList{"ignore"} << QStringList{"saved"} << 380;
        // This mode asks again whatever the answer, so nothing is ever saved and the 0 in the last
        // column is not compared.
        QTest::newRow("repeated") << Mode::AskAlways << QStringList{"", "apply", "ignore"}
                                  << QStringList{"confirmationRequired", "confirmationRequired",
                                                 "confirmationRequired"}
                                  << 0;
    }

    void stopBreakRegulation() {
        QFETCH(TimebutlerSim::BreakRegulation, mode);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, outcomes);
        QFETCH(int, savedWorkMinutes);
        // The figures fit the session set up below: 380 minutes of work less 10 are 370, and 20 of
        // break plus 10 are 30. The simulator hands this object out unchanged, which the loop
        // checks by comparing it whole.
        const QJsonObject info{{"hasNoRemedy", false},
                               {"obligatory", true},
                               {"correctionWorkMinutes", -10},
                               {"correctionBreakMinutes", 10},
                               {"resultingWorkMinutes", 370},
                               {"resultingBreakMinutes", 30},
                               {"detailText", "Take a longer break."}};
        m_sim->setBreakRegulation(mode, info);
        // The second argument is a break already taken, in seconds: 20 minutes, without a pause
        // and resume having to be sent.
        m_sim->setRunning(T0, 20 * 60);
        advance(400 * Minute);

        for (qsizetype i = 0; i < answers.size(); ++i) {
            QJsonObject request{{"remarks", "Done"}};
            if (!answers[i].isEmpty())
                request.insert("breakRegulation", answers[i]);
            const SimTestReply reply = m_client->post("time-clock/stop", request);
            // Being asked to confirm is not an error: it comes with status 200 like a saved entry,
            // and only the outcome tells them apart.
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.json().value("outcome").toString(), outcomes[i]);
            if (outcomes[i] == u"confirmationRequired") {
                QCOMPARE(reply.json().value("breakRegulation").toObject(), info);
                // The session goes on until the question is settled, otherwise the next request in
                // the row would find nothing to stop.
                QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Running);
            }
        }

        const bool saved = outcomes.last() == u"saved";
        // One entry at most, even though some rows send stop twice: the request that led to the
        // question must not have stored anything.
        QCOMPARE(m_sim->savedEntries().size(), saved ? 1 : 0);
        if (saved) {
            const TimebutlerSim::SavedEntry entry = m_sim->savedEntries().first();
            QCOMPARE(entry.workedMinutes, savedWorkMinutes);
            // The answer is stored with the entry, so it can be seen later which choice the client
            // sent.
            QCOMPARE(entry.breakRegulation.value_or(QString()), answers.last());
            QCOMPARE(entry.remarks.value_or(QString()), QStringLiteral("Done"));
        }
    }

    // A stop can also end a session without keeping it. The answer is then 204 with no body, so a
    // client must not expect JSON here, and the 30 minutes worked leave no entry.
    void stopDiscards() {
        m_sim->setStopDiscards(true);
        m_sim->setRunning(T0 - 30 * Minute);

        const SimTestReply reply = m_client->post("time-clock/stop", QJsonObject{});

        QCOMPARE(reply.status, 204);
        QVERIFY(reply.body.isEmpty());
        QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Idle);
        QVERIFY(m_sim->savedEntries().isEmpty());
    }

    // The 400 rows cover broken JSON, JSON that is no object, and fields of the wrong type or
    // value; the types are strict, so "101" is not taken for 101. The rows that expect 200 mark
    // where the refusals end.
    void stopRefusesBadRequests_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("projectMandatory");
        QTest::addColumn<bool>("emptyProjectList");
        QTest::addColumn<int>("expected");
        const QByteArray json = "application/json";
        QTest::newRow("not JSON") << QByteArray("{projectId:") << json << false << false << 400;
        QTest::newRow("JSON array") << QByteArray("[]") << json << false << false << 400;
        QTest::newRow("project id as text")
            << QByteArray(R"({"projectId":"101"})") << json << false << false << 400;
        QTest::newRow("fractional category")
            << QByteArray(R"({"categoryId":1.5})") << json << false << false << 400;
        QTest::newRow("remarks as number")
            << QByteArray(R"({"remarks":5})") << json << false << false << 400;
        QTest::newRow("unknown answer")
            << QByteArray(R"({"breakRegulation":"maybe"})") << json << false << false << 400;
        // The body itself is valid, so only the declared type can be the reason for the 415.
        QTest::newRow("not declared as JSON") << QByteArray(R"({"remarks":"x"})")
                                              << QByteArray("text/plain") << false << false << 415;
        QTest::newRow("mandatory project missing")
            << QByteArray("{}") << json << true << false << 400;
        QTest::newRow("mandatory project given")
            << QByteArray(R"({"projectId":101})") << json << true << false << 200;
        // A mandatory project cannot be demanded when there is none to choose, so with an empty
        // list the same body as in the row "mandatory project missing" is accepted.
        QTest::newRow("mandatory, but no projects")
            << QByteArray("{}") << json << true << true << 200;
        // Only the media type counts; a parameter after it does not make the request a different
        // type.
        QTest::newRow("charset parameter")
            << QByteArray("{}") << QByteArray("application/json; charset=utf-8") << false << false
            << 200;
    }

    void stopRefusesBadRequests() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, projectMandatory);
        QFETCH(bool, emptyProjectList);
        QFETCH(int, expected);
        // Starts from the default answer and changes only what the row is about, so projects such
        // as 101 remain known unless the list is emptied.
        QJsonObject projects = SimService::defaultProjects();
        projects.insert("isProjectMandatory", projectMandatory);
        if (emptyProjectList)
            projects.insert("projects", QJsonArray());
        m_sim->setProjects(projects);
        m_sim->setRunning(T0 - 30 * Minute);

        const SimTestReply reply =
            m_client->send("POST", "time-clock/stop", body, {{"Content-Type", contentType}});

        QCOMPARE(reply.status, expected);
        if (expected != 200) {
            QVERIFY(!reply.json().value("message").toString().isEmpty());
            // A refused stop must not lose the session: the clock runs on and nothing is stored,
            // so the client can correct the request and send it again.
            QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Running);
            QVERIFY(m_sim->savedEntries().isEmpty());
        }
    }

    // While waiting, a stop succeeds without a project even though one is mandatory. From a
    // running clock the same request is refused with 400, as stopRefusesBadRequests() shows.
    void waitingStopNeedsNoChoice() {
        QJsonObject projects = SimService::defaultProjects();
        projects.insert("isProjectMandatory", true);
        m_sim->setProjects(projects);
        m_sim->setWaiting(20);
        QCOMPARE(m_client->post("time-clock/stop", QJsonObject{}).status, 200);
    }

    void clockEntry_data() {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("workedMinutes");
        QTest::addColumn<int>("breakMinutes");
        // Two hours that end an hour before the simulated now, so a valid entry lies wholly in the
        // past.
        const qint64 start = T0 - 180 * Minute, end = T0 - 60 * Minute;
        QTest::newRow("full entry")
            << QJsonObject{{"startTimestamp", start}, {"endTimestamp", end}, {"pauseSeconds", 0},
                           {"projectId", 101},        {"categoryId", 2},     {"remarks", "Forgot"}}
            << 200 << 120 << 0;
        // The break is given in seconds but answered in minutes: 1800 seconds are 30 minutes,
        // which leaves 90 of the 120 as work.
        QTest::newRow("with a break")
            << QJsonObject{{"startTimestamp", start}, {"endTimestamp", end}, {"pauseSeconds", 1800}}
            << 200 << 90 << 30;
        // An entry needs a length above zero, so equal times are refused just like reversed ones.
        QTest::newRow("start equals end")
            << QJsonObject{{"startTimestamp", start}, {"endTimestamp", start}} << 400 << 0 << 0;
        QTest::newRow("start after end")
            << QJsonObject{{"startTimestamp", end}, {"endTimestamp", start}} << 400 << 0 << 0;
        QTest::newRow("end missing") << QJsonObject{{"startTimestamp", start}} << 400 << 0 << 0;
        QTest::newRow("start as text")
            << QJsonObject{{"startTimestamp", QString::number(start)}, {"endTimestamp", end}} << 400
            << 0 << 0;
        // One second more than the entry's own length, 120 * 60 = 7200, to test right at the
        // limit.
        QTest::newRow("break longer than the entry")
            << QJsonObject{{"startTimestamp", start}, {"endTimestamp", end}, {"pauseSeconds", 7201}}
            << 400 << 0 << 0;
        QTest::newRow("negative break")
            << QJsonObject{{"startTimestamp", start}, {"endTimestamp", end}, {"pauseSeconds", -1}}
            << 400 << 0 << 0;
    }

    void clockEntry() {
        QFETCH(QJsonObject, request);
        QFETCH(int, expected);
        QFETCH(int, workedMinutes);
        QFETCH(int, breakMinutes);

        const SimTestReply reply = m_client->post("time-tracking/clock-entry", request);

        QCOMPARE(reply.status, expected);
        // An entry made afterwards does not touch the clock, whether it is accepted or refused.
        QCOMPARE(m_sim->clockState(), TimebutlerSim::ClockState::Idle);
        if (expected != 200) {
            QVERIFY(!reply.json().value("message").toString().isEmpty());
            QVERIFY(m_sim->savedEntries().isEmpty());
            // The checks below need a stored entry; first() on an empty list would be invalid.
            return;
        }
        QCOMPARE(reply.json().value("workedMinutes").toInteger(), workedMinutes);
        QCOMPARE(reply.json().value("breakMinutes").toInteger(), breakMinutes);
        QVERIFY(reply.json().contains("id"));
        QCOMPARE(m_sim->savedEntries().size(), 1);
        const TimebutlerSim::SavedEntry entry = m_sim->savedEntries().first();
        QCOMPARE(entry.source, TimebutlerSim::SavedEntry::Source::ClockEntry);
        QCOMPARE(entry.startTimestamp, request.value("startTimestamp").toInteger());
        QCOMPARE(entry.endTimestamp, request.value("endTimestamp").toInteger());
        // Remarks that were not sent must stay unset and not turn into an empty text; the content
        // itself is not compared here.
        QCOMPARE(entry.remarks.has_value(), request.contains("remarks"));
    }

    void clockEntryWithoutBody() {
        // With no second argument the overload for raw bytes is chosen, so the request really has
        // an empty body and not an empty JSON object.
        QCOMPARE(m_client->post("time-tracking/clock-entry").status, 400);
    }

    // The values are partly odd on purpose: a boolean as id, a number as text. The simulator has
    // to pass them on as they are, so that a client can be tested against such answers.
    void lookupsAnswerWhatIsSet_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("value");
        QTest::newRow("projects")
            << "projects"
            << QJsonObject{{"projects", QJsonArray{QJsonObject{{"id", true}, {"name", "Odd id"}}}},
                           {"defaultProjectId", 7},
                           {"isProjectMandatory", true}};
        QTest::newRow("categories")
            << "categories"
            << QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "9"}, {"name", "Travel"}}}},
                           {"defaultCategoryId", "9"}};
        QTest::newRow("profile") << "user/profile"
                                 << QJsonObject{{"id", "u-17"},
                                                {"name", "Kim Tester"},
                                                {"email", "kim@example.org"}};
        QTest::newRow("work summary") << "time-tracking/work-summary"
                                      << QJsonObject{{"commitmentMinutes", 450},
                                                     {"workedMinutes", 200},
                                                     {"remainingMinutes", 250},
                                                     {"percentDone", 44},
                                                     {"breakMinutes", 20}};
    }

    void lookupsAnswerWhatIsSet() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, value);
        if (path == u"projects")
            m_sim->setProjects(value);
        else if (path == u"categories")
            m_sim->setCategories(value);
        else if (path == u"user/profile")
            m_sim->setProfile(value);
        else
            m_sim->setWorkSummary(value);

        const SimTestReply reply = m_client->get(path);

        QCOMPARE(reply.status, 200);
        // Compared exactly, so a charset parameter in the answer would fail here although one is
        // accepted in requests.
        QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(reply.json(), value);
    }

    // The default projects hold at least one id as text and one as a number, so a client that can
    // read only one kind fails without any special setup. Changing the defaults must keep both.
    void defaultLookupsMixIdTypes() {
        const QJsonArray projects = m_client->get("projects").json().value("projects").toArray();
        QVERIFY(projects.size() >= 2);
        bool text = false, number = false;
        for (const QJsonValue& project : projects) {
            text = text || project.toObject().value("id").isString();
            number = number || project.toObject().value("id").isDouble();
        }
        QVERIFY(text && number);
        QVERIFY(!m_client->get("user/profile").json().value("name").toString().isEmpty());
    }

    void workSummaryFollowsEntriesAndClock() {
        // A finished entry of 120 minutes, sent without pauseSeconds, which is optional and counts
        // as no break.
        m_client->post("time-tracking/clock-entry",
                       QJsonObject{{"startTimestamp", T0 - 300 * Minute},
                                   {"endTimestamp", T0 - 180 * Minute}});
        m_client->post("time-clock/start");
        advance(30 * Minute);

        const QJsonObject summary = m_client->get("time-tracking/work-summary").json();

        // The 120 minutes of the entry and the 30 of the session still running make 150. Of the
        // 480 due, 330 remain, and 150 / 480 = 31.25 % is given as 31.
        QCOMPARE(summary.value("workedMinutes").toInteger(), 150);
        QCOMPARE(summary.value("commitmentMinutes").toInteger(), 480);
        QCOMPARE(summary.value("remainingMinutes").toInteger(), 330);
        QCOMPARE(summary.value("percentDone").toInteger(), 31);
        QCOMPARE(summary.value("breakMinutes").toInteger(), 0);

        // A summary set by hand replaces the calculated one entirely: the answer has just this one
        // key and nothing is filled in.
        m_sim->setWorkSummary({{"workedMinutes", 1}});
        QCOMPARE(m_client->get("time-tracking/work-summary").json(),
                 QJsonObject({{"workedMinutes", 1}}));
        // Resetting brings back the calculation, and the entry and running session are still
        // there, so the result is 150 again.
        m_sim->resetWorkSummary();
        QCOMPARE(
            m_client->get("time-tracking/work-summary").json().value("workedMinutes").toInteger(),
            150);
    }

    void defaultTimeIsTheSystemClock() {
        // An empty function takes the injected time away again, and the simulator falls back to
        // the system's clock.
        m_sim->setNowFunction({});
        // The start is enclosed between two readings of the same clock, so the test needs no
        // tolerance, however long the request takes.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        m_client->post("time-clock/start");
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const qint64 start = status().value("startTimestamp").toInteger();
        QVERIFY(start >= before && start <= after);
    }
};

// Runs on a QCoreApplication: the network classes need its event loop, but no display is needed.
QTEST_GUILESS_MAIN(TestSimApi)
#include "tst_sim_api.moc"
