/*
 * Runs the clock store against a simulated server and checks the requests the simulator recorded,
 * the state, notice or error the store then shows, and whether it is still busy. A new fixture is
 * booted before each test and data row and its recorded requests are cleared, so request counts
 * start at zero. Answers are scripted before the call they are meant for. The fixture's clock
 * moves only when a test advances it, which drives notice expiry and polling, while hung requests
 * and client timeouts run in real time. The last tests bypass the store and check the client's
 * lookups and the JSON encoding and decoding directly.
 */
#include "StoreFixture.h"
#include "service/TimebutlerClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Scripted = TimebutlerSim::Scripted;

namespace {
// The path that refresh() and the poll read. Counting requests to it shows whether a command was
// followed by a refresh.
const QString statusPath = QStringLiteral("time-clock/status");

// A body that does not parse, or whose top level is not an object, comes back as an empty object,
// so a comparison with expected fields simply fails.
QJsonObject json(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}
} // namespace

// The store's commands against the simulator: what goes over the wire, what the
// store shows afterwards, and the busy flag.
class TestCommands : public QObject {
    Q_OBJECT
private:
    // Built by init() and destroyed by cleanup(), so scripted answers and recorded requests do not
    // carry over between tests or data rows.
    std::unique_ptr<StoreFixture> f;
    ClockStore& store() { return *f->store; }
    TimebutlerSim& sim() { return *f->sim; }

    // Counts what reached `path` since the last clearRequests(), so it fits a path posted to once
    // in a test. The size check must come first because first() needs a non-empty list. A failing
    // check returns from this helper only; the calling test goes on, already marked as failed.
    void expectPostWithoutBody(const QString& path) {
        const auto sent = sim().requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QVERIFY(sent.first().body.isEmpty());
        QVERIFY(!sent.first().hasHeader("Content-Type"));
        QVERIFY(sent.first().header("Authorization") == "Bearer " + StoreFixture::token.toUtf8());
        QCOMPARE(sent.first().header("Accept"), QByteArray("application/json"));
    }

    // The store's own request to `path`.
    QCoro::Task<> send(QString path) {
        // `path` is taken by value because the coroutine may still be suspended after the caller's
        // string is gone. A path not named here, such as the status path, ends in refresh().
        if (path == QLatin1String("time-clock/start"))
            co_await store().start();
        else if (path == QLatin1String("time-clock/stop"))
            co_await store().stop(StopRequest());
        else if (path == QLatin1String("time-tracking/clock-entry"))
            co_await store().addEntry(f->time->now().addSecs(-3600), f->time->now(), std::nullopt,
                                      std::nullopt, std::nullopt);
        else
            co_await store().refresh();
    }

private slots:
    // Clearing after boot() keeps whatever booting sent out of the counts that the tests compare.
    void init() {
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-commands"));
        f->boot();
        sim().clearRequests();
    }
    // Without this, the next init() would build its fixture while the old one is still alive,
    // since the assignment frees the old one only once the new one exists.
    void cleanup() { f.reset(); }

    // A status read before the start but answered after it is older than the start's
    // own answer, and must not take the clock back.
    void aLateStatusDoesNotUndoACommand() {
        QCOMPARE(store().state(), ClockState::idle);
        sim().scriptNext(statusPath, Scripted::live(300));
        auto refresh = store().refresh();
        // The status request must have reached the simulator before start() is sent. Otherwise the
        // start could arrive first, and the order under test would not occur.
        QTRY_VERIFY(!sim().requestsTo(statusPath).isEmpty());
        await(store().start());
        QCOMPARE(store().state(), ClockState::running);
        // Lets the delayed answer come in, then checks the state again. The task is moved because
        // it cannot be copied.
        await(std::move(refresh));
        QCOMPARE(store().state(), ClockState::running);
        QCOMPARE(sim().clockState(), TimebutlerSim::ClockState::Running);
    }

    // Walks idle, running, paused, running, idle, each command building on the state the one
    // before left. Requests are not cleared in between, which works because each path is posted to
    // once.
    void theSimpleCommandsMoveTheClock() {
        QCOMPARE(store().state(), ClockState::idle);
        await(store().start());
        expectPostWithoutBody(QStringLiteral("time-clock/start"));
        QCOMPARE(store().state(), ClockState::running);
        // Exact equality holds because the fixture's clock stands still until it is advanced.
        QCOMPARE(store().fetchedAt(), f->time->now());
        QVERIFY(!store().isBusy());
        QVERIFY(sim().requestsTo(statusPath).isEmpty()); // the answer is the new status

        f->time->advance(60s);
        await(store().pause());
        expectPostWithoutBody(QStringLiteral("time-clock/pause"));
        QCOMPARE(store().state(), ClockState::paused);

        await(store().resume());
        expectPostWithoutBody(QStringLiteral("time-clock/resume"));
        QCOMPARE(store().state(), ClockState::running);

        await(store().cancel());
        expectPostWithoutBody(QStringLiteral("time-clock/cancel"));
        QCOMPARE(store().state(), ClockState::idle);
        // These commands succeed silently, unlike stop() and addEntry(), which announce their
        // result in a notice.
        QCOMPARE(store().notice(), std::nullopt);
    }

    void aConflictRefreshesThenTellsWhy() {
        sim().scriptNext(QStringLiteral("time-clock/start"), Scripted::raw(409, QByteArray()));
        QSignalSpy busy(&store(), &ClockStore::isBusyChanged);
        await(store().start());
        QCOMPARE(sim().requestsTo(statusPath).size(), 1); // the recovery's refresh
        QCOMPARE(store().notice(),
                 std::optional<QString>(QStringLiteral("Clock was changed elsewhere")));
        QVERIFY(store().noticeIsError());
        QVERIFY(!store().isBusy());
        // Once on and once off. If the recovery's refresh toggled the flag again, the count would
        // be 4.
        QCOMPARE(busy.count(), 2);
        // A notice lasts 6000 ms: at 5999 ms it is still there, and one millisecond later it is
        // gone.
        f->time->advance(5999ms);
        QVERIFY(store().notice().has_value());
        f->time->advance(1ms);
        QCOMPARE(store().notice(), std::nullopt);
        QVERIFY(store().noticeIsError()); // the kind stays
    }

    void aFailedCommandThenAFailedRefreshShowsOnlyTheRefreshError() {
        // The store is idle here, yet pause() is still sent. It is the refused answer that causes
        // the refresh, which then fails with the 500.
        sim().scriptNext(QStringLiteral("time-clock/pause"), Scripted::message(409, "Not running"));
        sim().scriptNext(statusPath, Scripted::raw(500, "<html>"));
        await(store().pause());
        QCOMPARE(store().errorMessage(),
                 std::optional<QString>(QStringLiteral("Timebutler error (500)")));
        // The refresh failure goes to errorMessage, and the refused pause leaves no notice beside
        // it, so the user sees one problem rather than two.
        QCOMPARE(store().notice(), std::nullopt);
        QVERIFY(!store().isBusy());
    }

    // Quitting while a command or refresh waits: the cancelled answers are no news,
    // so nothing the store shows changes and nothing more is asked.
    void aCancelledAnswerChangesNothing_data() {
        // Each path serves twice: send() picks the store call by it, and the hanging answer is
        // scripted for it.
        QTest::addColumn<QString>("path");
        QTest::newRow("command") << QStringLiteral("time-clock/start");
        QTest::newRow("stop") << QStringLiteral("time-clock/stop");
        QTest::newRow("entry") << QStringLiteral("time-tracking/clock-entry");
        QTest::newRow("refresh") << statusPath;
    }
    void aCancelledAnswerChangesNothing() {
        QFETCH(QString, path);
        // The stop row needs a started clock. The start's own request is cleared right after, so
        // the final count of 1 still holds.
        if (path == QLatin1String("time-clock/stop"))
            await(store().start());
        sim().clearRequests();
        sim().scriptNext(path, Scripted::hang());
        const ClockState before = store().state();
        QCoro::Task<> waiting = send(path);
        // Shutting down only after the request has arrived makes sure that a request in flight is
        // cancelled, not one still to be sent.
        QVERIFY(QTest::qWaitFor([&] { return sim().requestsTo(path).size() == 1; }));

        // The spies are created after sending, so they count only the changes that the shutdown
        // causes.
        QSignalSpy changes(&store(), &ClockStore::errorMessageChanged);
        QSignalSpy states(&store(), &ClockStore::stateChanged);
        store().client().shutDown();
        // No event loop runs between the two calls, so shutDown() itself must bring the waiting
        // task to its end.
        QVERIFY(waiting.isReady());
        QCOMPARE(store().errorMessage(), std::nullopt);
        QCOMPARE(store().notice(), std::nullopt);
        QCOMPARE(store().state(), before);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(states.count(), 0);
        QTest::qWait(50); // a recovery's refresh would have arrived by now
        // The one request is the hung one.
        QCOMPARE(sim().requests().size(), 1);
    }

    void aSecondCommandWhileBusyIsDropped() {
        // The delayed answer keeps the first start under way while the other commands are tried.
        sim().scriptNext(QStringLiteral("time-clock/start"), Scripted::live(150));
        auto first = store().start();
        // Busy is already set although no event has been processed since, because the task runs up
        // to its first wait as soon as it is called.
        QVERIFY(store().isBusy());
        QVERIFY(!store().canStart() && !store().canCancel());
        await(store().start());
        await(store().cancel());
        // A dropped command reports through its return value: stop() gives no result and
        // addEntry() gives false.
        QCOMPARE(await(store().stop({})), std::nullopt);
        QCOMPARE(await(store().addEntry(f->time->now().addSecs(-60), f->time->now(), {}, {}, {})),
                 false);
        await(std::move(first));
        QCOMPARE(sim().requests().size(), 1);
        QCOMPARE(store().state(), ClockState::running);
        QVERIFY(!store().isBusy());
    }

    // Without a token the commands return before sending anything, and stop() gives the same empty
    // result as when it is dropped for being busy.
    void withoutATokenNothingRuns() {
        store().removeToken();
        await(store().start());
        QCOMPARE(await(store().stop({})), std::nullopt);
        QVERIFY(sim().requests().isEmpty());
    }

    void aCommandThatTimesOutWhileAPollSucceeds() {
        // Short limits keep the real wait for the hung start brief.
        store().client().setTimeouts({300ms, 600ms});
        sim().scriptNext(QStringLiteral("time-clock/start"), Scripted::hang());
        auto start = store().start();
        // Only the start is scripted to hang, so the poll gets a normal answer. A busy store still
        // polls.
        f->time->advance(ClockStore::pollInterval); // the poll runs meanwhile
        QTRY_COMPARE(sim().requestsTo(statusPath).size(), 1);
        // The successful poll must not end the busy state, which belongs to the command still
        // waiting.
        QVERIFY(store().isBusy());
        await(std::move(start));
        QVERIFY(!store().isBusy());
        QCOMPARE(store().notice(),
                 std::optional<QString>(QStringLiteral("Can't reach Timebutler")));
        QVERIFY(store().noticeIsError());
    }

    void stopSendsOnlyWhatIsSet() {
        // Changes the simulator only. The store has read no status since booting, so it still
        // shows idle, and stop() is sent all the same.
        sim().setRunning(f->ms(-3600));
        StopRequest request;
        request.remarks = QStringLiteral("Release notes");
        const auto result = await(store().stop(request));
        QVERIFY(result);
        QCOMPARE(result->kind, StopResult::Kind::saved);
        const auto sent = sim().requestsTo(QStringLiteral("time-clock/stop"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        // Whole objects are compared, so an unset field sent as null would fail here too.
        QCOMPARE(json(sent.first().body), (QJsonObject{{"remarks", "Release notes"}}));
        QCOMPARE(sim().requestsTo(statusPath).size(), 1); // refreshed afterwards
        QCOMPARE(store().state(), ClockState::idle);
    }

    void stopWithEveryField() {
        sim().setRunning(f->ms(-3600));
        // The values are matched by position: project, category, remarks, break regulation.
        StopRequest request{12, 7, QStringLiteral("x"), QStringLiteral("apply")};
        QVERIFY(await(store().stop(request)));
        QCOMPARE(json(sim().requestsTo(QStringLiteral("time-clock/stop")).first().body),
                 (QJsonObject{{"projectId", 12},
                              {"categoryId", 7},
                              {"remarks", "x"},
                              {"breakRegulation", "apply"}}));
    }

    void stopOutcomes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind"); // -1: failed
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("isError");
        using K = StopResult::Kind;
        // 452 minutes are 7 full hours (420) and 32 minutes, shown as 7:32.
        QTest::newRow("saved with minutes")
            << 200 << QByteArray(R"({"outcome":"saved","id":"e1","workedMinutes":452})")
            << int(K::saved) << "Saved · 7:32 h" << false;
        // A body without an outcome counts as saved, and without minutes the notice has no
        // duration.
        QTest::newRow("saved without minutes")
            << 200 << QByteArray(R"({"id":5})") << int(K::saved) << "Saved" << false;
        // An answer without content means that the session was discarded, whether it comes as 204
        // or as an empty 200.
        QTest::newRow("204") << 204 << QByteArray() << int(K::discarded) << "Session discarded"
                             << false;
        QTest::newRow("200 empty")
            << 200 << QByteArray() << int(K::discarded) << "Session discarded" << false;
        // A question sets no notice; the caller learns of it from the result alone.
        QTest::newRow("question")
            << 200
            << QByteArray(
                   R"({"outcome":"confirmationRequired","breakRegulation":{"obligatory":true,"detailText":"30 min break"}})")
            << int(K::confirmationRequired) << QString() << false;
        // With no details there is nothing to ask, so the answer is taken as saved.
        QTest::newRow("question without details is saved")
            << 200 << QByteArray(R"({"outcome":"confirmationRequired"})") << int(K::saved)
            << "Saved" << false;
        // The presence of details does not make it a question; the outcome has to say so as well.
        QTest::newRow("saved with details")
            << 200
            << QByteArray(
                   R"({"outcome":"saved","breakRegulation":{"obligatory":false},"workedMinutes":60})")
            << int(K::saved) << "Saved · 1:00 h" << false;
        // Here `obligatory` is a string instead of a boolean. Details that are present but
        // malformed make the stop fail, whereas absent ones count as saved.
        QTest::newRow("details of the wrong shape")
            << 200
            << QByteArray(
                   R"({"outcome":"confirmationRequired","breakRegulation":{"obligatory":"yes"}})")
            << -1 << "Unexpected response from Timebutler" << true;
        QTest::newRow("details not an object")
            << 200 << QByteArray(R"({"outcome":"confirmationRequired","breakRegulation":[1]})")
            << -1 << "Unexpected response from Timebutler" << true;
        QTest::newRow("stop only at the terminal")
            << 403 << QByteArray() << -1 << "Only allowed at the time terminal" << true;
    }
    void stopOutcomes() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, notice);
        QFETCH(bool, isError);
        sim().setRunning(f->ms(-3600));
        sim().scriptNext(QStringLiteral("time-clock/stop"), Scripted::raw(code, body));
        const auto result = await(store().stop({}));
        // A stop without a result is mapped to -1, which the failing rows expect.
        QCOMPARE(result ? int(result->kind) : -1, kind);
        QCOMPARE(store().notice().value_or(QString()), notice);
        // The error kind outlives its notice, so it means something only while a notice is shown.
        if (!notice.isEmpty())
            QCOMPARE(store().noticeIsError(), isError);
        QVERIFY(!store().isBusy());
        // One refresh follows in each row, including the failed stops and the question.
        QCOMPARE(sim().requestsTo(statusPath).size(), 1);
    }

    void theBreakRegulationQuestionCarriesItsDetails() {
        sim().setRunning(f->ms(-3600 * 7));
        sim().setBreakRegulation(TimebutlerSim::BreakRegulation::AskOnce);
        const auto first = await(store().stop({}));
        QVERIFY(first);
        QCOMPARE(first->kind, StopResult::Kind::confirmationRequired);
        QVERIFY(first->regulation.detailText.has_value());
        // The store showed idle until now; it learned of the running clock from the refresh that
        // followed the question.
        QCOMPARE(store().state(), ClockState::running); // nothing saved yet
        // The answer is given by sending a second, complete stop with breakRegulation filled in.
        StopRequest answer;
        answer.breakRegulation = QStringLiteral("ignore");
        const auto second = await(store().stop(answer));
        QVERIFY(second);
        QCOMPARE(second->kind, StopResult::Kind::saved);
        QCOMPARE(store().state(), ClockState::idle);
    }

    void addEntryRecordsAFinishedPiece() {
        const QDateTime from(QDate(2026, 12, 16), QTime(8, 0));
        const QDateTime to(QDate(2026, 12, 16), QTime(9, 30));
        QVERIFY(await(store().addEntry(from, to, std::nullopt, 4, std::nullopt)));
        const auto sent = sim().requestsTo(QStringLiteral("time-tracking/clock-entry"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        // pauseSeconds is sent as 0 although the caller passes no pause, while the unset project
        // and remarks are left out.
        QCOMPARE(json(sent.first().body), (QJsonObject{{"startTimestamp", from.toMSecsSinceEpoch()},
                                                       {"endTimestamp", to.toMSecsSinceEpoch()},
                                                       {"pauseSeconds", 0},
                                                       {"categoryId", 4}}));
        // Both ends are local times, so the text does not depend on the machine's time zone. 08:00
        // to 09:30 is 90 minutes, shown as 1:30.
        QCOMPARE(store().notice(),
                 std::optional<QString>(QStringLiteral("Added 08:00–09:30 · 1:30 h")));
        QVERIFY(!store().noticeIsError());
        QCOMPARE(sim().requestsTo(statusPath).size(), 1);
        QCOMPARE(sim().savedEntries().size(), 1);
    }

    void addEntryCutsToWholeMilliseconds() {
        const QDateTime from = QDateTime::fromMSecsSinceEpoch(1765872000123, Qt::UTC);
        QVERIFY(await(store().addEntry(from, from.addSecs(3600), 3, 9, QStringLiteral("Forgot"))));
        const QJsonObject body =
            json(sim().requestsTo(QStringLiteral("time-tracking/clock-entry")).first().body);
        // The trailing 123 ms must survive, so the timestamp is not rounded to seconds. The value
        // exceeds 32 bits, which is why toInteger() is used rather than toInt().
        QCOMPARE(body.value("startTimestamp").toInteger(), 1765872000123);
        QCOMPARE(body.value("projectId").toInteger(), 3);
        QCOMPARE(body.value("remarks").toString(), QStringLiteral("Forgot"));
    }

    void aRefusedEntryReportsFalse() {
        const QDateTime now = f->time->now();
        // The store passes the reversed times on unchanged. The refusal then shows both as false
        // and as an error notice.
        QVERIFY(!await(store().addEntry(now, now.addSecs(-60), {}, {},
                                        {}))); // the simulator refuses end < start
        QVERIFY(store().noticeIsError());
        QVERIFY(store().notice().has_value());
        QVERIFY(!store().isBusy());
    }

    void aNewerNoticeReplacesAndGetsItsOwnSixSeconds() {
        store().flash(QStringLiteral("first"), true);
        f->time->advance(4s);
        store().flash(QStringLiteral("second"), false);
        QCOMPARE(store().notice(), std::optional<QString>(QStringLiteral("second")));
        QVERIFY(!store().noticeIsError());
        // The first notice was due to end at 6 s and the second at 4 + 6 = 10 s. Had the first
        // one's expiry stayed active, it would have cleared the second notice by now.
        f->time->advance(5s); // 9 s after the first, 5 s after the second
        QCOMPARE(store().notice(), std::optional<QString>(QStringLiteral("second")));
        f->time->advance(1s);
        QCOMPARE(store().notice(), std::nullopt);
    }

    void lookups() {
        // One id is a string and the other a number, and only the first project has a favourite
        // flag, so both id forms and an absent optional field are decoded in one answer.
        sim().setProjects(QJsonObject{
            {"projects",
             QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Alpha"}, {"isFavorite", true}},
                        QJsonObject{{"id", 2}, {"name", "Beta"}}}},
            {"defaultProjectId", 2},
            {"isProjectMandatory", true}});
        sim().setCategories(
            QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", 9}, {"name", "Dev"}}}}});
        const auto projects = await(store().client().projects());
        QVERIFY(projects.ok());
        QCOMPARE(projects.value().projects->size(), 2);
        QCOMPARE(projects.value().projects->at(0).id.value(), QStringLiteral("p1"));
        QCOMPARE(projects.value().projects->at(0).isFavorite, std::optional<bool>(true));
        // Numeric ids are turned into strings, so 2 and "2" compare as the same id, for the
        // default project as well.
        QCOMPARE(projects.value().projects->at(1).id.value(), QStringLiteral("2"));
        QCOMPARE(projects.value().defaultProjectId->value(), QStringLiteral("2"));
        QCOMPARE(projects.value().isProjectMandatory, std::optional<bool>(true));
        const auto categories = await(store().client().categories());
        QVERIFY(categories.ok());
        QCOMPARE(categories.value().categories->at(0).name, QStringLiteral("Dev"));
        // A flag missing from the answer stays unset instead of becoming false.
        QCOMPARE(categories.value().isCategoryMandatory, std::nullopt);
        for (const auto& r : sim().requests())
            QCOMPARE(r.method, QByteArray("GET"));
    }

    void lookupRules_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("hasList");
        // A missing list is accepted and stays distinct from an empty one, which the next row
        // covers.
        QTest::newRow("no list") << QByteArray(R"({"isProjectMandatory":false})") << true << false;
        QTest::newRow("empty list") << QByteArray(R"({"projects":[]})") << true << true;
        QTest::newRow("boolean id")
            << QByteArray(R"({"projects":[{"id":true,"name":"A"}]})") << false << false;
        QTest::newRow("null id") << QByteArray(R"({"projects":[{"id":null,"name":"A"}]})") << false
                                 << false;
        // A number is accepted as an id only if it is whole.
        QTest::newRow("fractional id")
            << QByteArray(R"({"projects":[{"id":1.5,"name":"A"}]})") << false << false;
        QTest::newRow("missing id")
            << QByteArray(R"({"projects":[{"name":"A"}]})") << false << false;
        QTest::newRow("missing name") << QByteArray(R"({"projects":[{"id":1}]})") << false << false;
        // One bad element rejects the whole answer; it is not skipped to save the others.
        QTest::newRow("one bad among good")
            << QByteArray(R"({"projects":[{"id":1,"name":"A"},{"id":false,"name":"B"}]})") << false
            << false;
        QTest::newRow("not a list") << QByteArray(R"({"projects":{"id":1}})") << false << false;
        QTest::newRow("element not an object")
            << QByteArray(R"({"projects":[1]})") << false << false;
        // The default id follows the same rule as the project ids: a string is accepted, a boolean
        // is not.
        QTest::newRow("default id as string")
            << QByteArray(R"({"projects":[],"defaultProjectId":"7"})") << true << true;
        QTest::newRow("default id boolean")
            << QByteArray(R"({"projects":[],"defaultProjectId":false})") << false << false;
    }
    void lookupRules() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(bool, hasList);
        const auto list = ProjectList::decode(body);
        QCOMPARE(list.has_value(), decodes);
        // Where decoding fails there is no list to look into, so hasList has no effect in those
        // rows.
        if (list)
            QCOMPARE(list->projects.has_value(), hasList);
    }

    void entryEncoding() {
        // The three leading numbers are start, end and pause. A pause of 0 is still written, while
        // the unset optional fields are omitted.
        ClockEntryRequest request{1, 2, 0, std::nullopt, std::nullopt, std::nullopt};
        QCOMPARE(json(request.encode()),
                 (QJsonObject{{"startTimestamp", 1}, {"endTimestamp", 2}, {"pauseSeconds", 0}}));
        QCOMPARE(json(StopRequest{}.encode()), QJsonObject{});
    }
};

// Provides an application object, and so the event loop that timers and network need, without a
// display. The moc output is included below because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
