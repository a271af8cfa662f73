/*
 * Feeds literal JSON and error bodies to the record decoders, to the client's message extraction
 * and to the error texts, with no network or simulator. Decoding is all or nothing: absent, null
 * and unknown fields are accepted, but one field of the wrong type rejects the whole record. Most
 * cases are table rows whose _data function Qt Test runs before the test function of the same
 * name.
 */
#include "service/APIError.h"
#include "service/Records.h"
#include "service/TimebutlerClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTest>

// Decoding rules, the server's message and the user's texts: pure functions.
class TestRecords : public QObject {
    Q_OBJECT
private slots:
    // Holds a null field and an unknown nested one along with the usual fields; neither may make
    // decoding fail. The start time needs more than 32 bits.
    void clockStatusDecodes() {
        const QByteArray body = R"({"status":"running","startTimestamp":1765872000123,
            "pauseTimestamp":null,"workTimeElapsedSeconds":3600,"breakElapsedSeconds":0,
            "accumulatedBreakSeconds":900,"waitSeconds":0,"isBusinessTripActive":false,
            "startOnlyOnTerminal":false,"pauseOnlyOnTerminal":true,"stopOnlyOnTerminal":false,
            "somethingNew":{"nested":[1,2,3]}})";
        const auto s = ClockStatus::decode(body);
        QVERIFY(s);
        QCOMPARE(s->status, std::optional<QString>(QStringLiteral("running")));
        QCOMPARE(s->startTimestamp, std::optional<qint64>(1765872000123));
        QVERIFY(!s->pauseTimestamp); // null gives nothing
        QCOMPARE(s->workTimeElapsedSeconds, std::optional<qint64>(3600));
        QCOMPARE(s->accumulatedBreakSeconds, std::optional<qint64>(900));
        QCOMPARE(s->pauseOnlyOnTerminal, std::optional<bool>(true));
        QCOMPARE(s->isBusinessTripActive, std::optional<bool>(false));
    }

    void clockStatusRules_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // Every field may be missing, so an object without any is a valid status.
        QTest::newRow("empty object") << QByteArray("{}") << true;
        // The value decides, not the spelling: 60.0 and 1e3 are the whole numbers 60 and 1000,
        // while 1.5 below is refused.
        QTest::newRow("whole number written as 1.0")
            << QByteArray(R"({"workTimeElapsedSeconds":60.0})") << true;
        QTest::newRow("exponent whole number")
            << QByteArray(R"({"workTimeElapsedSeconds":1e3})") << true;
        // The capital W makes this an unknown key, so its text value is ignored. Were case
        // disregarded, the text would be refused as a number.
        QTest::newRow("keys are case-sensitive")
            << QByteArray(R"({"WorkTimeElapsedSeconds":"x"})") << true;
        QTest::newRow("empty body") << QByteArray() << false;
        QTest::newRow("white space") << QByteArray("  \n") << false;
        QTest::newRow("not JSON") << QByteArray("running") << false;
        QTest::newRow("HTML") << QByteArray("<html><body>ok</body></html>") << false;
        QTest::newRow("array on top") << QByteArray(R"([{"status":"idle"}])") << false;
        QTest::newRow("string on top") << QByteArray(R"("idle")") << false;
        QTest::newRow("text for a number")
            << QByteArray(R"({"workTimeElapsedSeconds":"3600"})") << false;
        QTest::newRow("fraction for an integer")
            << QByteArray(R"({"workTimeElapsedSeconds":1.5})") << false;
        // A whole number, but far outside qint64; it must be refused, not clamped or wrapped.
        QTest::newRow("huge number") << QByteArray(R"({"startTimestamp":1e30})") << false;
        // One more than the largest qint64, the value that largestTimestampsSurvive() accepts.
        QTest::newRow("beyond 64 bits")
            << QByteArray(R"({"startTimestamp":9223372036854775808})") << false;
        QTest::newRow("number for a string") << QByteArray(R"({"status":1})") << false;
        // No conversion between types: neither 1 nor "true" passes for a boolean.
        QTest::newRow("number for a boolean") << QByteArray(R"({"stopOnlyOnTerminal":1})") << false;
        QTest::newRow("string for a boolean")
            << QByteArray(R"({"stopOnlyOnTerminal":"true"})") << false;
        // The string is complete but the object's closing brace is missing.
        QTest::newRow("truncated") << QByteArray(R"({"status":"idle")") << false;
        // The escape for 0xfe ends before the l, which is no hex digit, so the two invalid bytes
        // sit inside the word idle.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"status\":\"id\xff\xfele\"}") << false;
    }
    void clockStatusRules() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QCOMPARE(ClockStatus::decode(body).has_value(), decodes);
    }

    // 9223372036854775807 is 2^63 - 1. A double can't hold it and would round it to 2^63, so this
    // fails if the number passes through floating point.
    void largestTimestampsSurvive() {
        const auto s = ClockStatus::decode(R"({"startTimestamp":9223372036854775807})");
        QVERIFY(s);
        QCOMPARE(*s->startTimestamp, std::numeric_limits<qint64>::max());
    }

    void clockState_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("state"); // -1: none
        QTest::newRow("idle") << "idle" << int(ClockState::idle);
        QTest::newRow("running") << "running" << int(ClockState::running);
        QTest::newRow("paused") << "paused" << int(ClockState::paused);
        QTest::newRow("waiting") << "waiting" << int(ClockState::waiting);
        // A state with a name of its own; a text that isn't recognised gives no state at all, as
        // the rows below show.
        QTest::newRow("unknown") << "unknown" << int(ClockState::unknown);
        // Matching is exact, including case.
        QTest::newRow("capitalised") << "Running" << -1;
        QTest::newRow("other") << "stopped" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void clockState() {
        QFETCH(QString, raw);
        QFETCH(int, state);
        const auto parsed = clockStateFromRaw(raw);
        QCOMPARE(parsed ? int(*parsed) : -1, state);
        // A recognised text must come back unchanged, so the two mappings can't drift apart.
        if (parsed)
            QCOMPARE(rawValue(*parsed), raw);
    }

    void flexID_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("value"); // null string: rejected
        QTest::newRow("string") << QByteArray(R"("p-17")") << "p-17";
        // Spaces and leading zeros belong to a string ID; reading it as a number would turn it
        // into 7.
        QTest::newRow("string kept as it is") << QByteArray(R"(" 007 ")") << " 007 ";
        QTest::newRow("number") << QByteArray("7") << "7";
        QTest::newRow("large number") << QByteArray("1765872000123") << "1765872000123";
        QTest::newRow("negative number") << QByteArray("-3") << "-3";
        QTest::newRow("boolean") << QByteArray("true") << QString();
        // Numbers are taken as IDs when they are whole; 4.5 is not, and gets the same refusal as a
        // boolean or an object.
        QTest::newRow("fraction") << QByteArray("4.5") << QString();
        QTest::newRow("object") << QByteArray("{}") << QString();
        QTest::newRow("null") << QByteArray("null") << QString();
    }
    void flexID() {
        QFETCH(QByteArray, json);
        QFETCH(QString, value);
        // QJsonDocument parses an object or array on top, not a bare value, so 7 is wrapped as [7]
        // and taken out again.
        const QJsonValue v = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        QString why;
        const auto id = FlexID::fromJson(v, &why);
        // A null string marks a refusal, which must also give its reason through the second
        // argument.
        if (value.isNull()) {
            QVERIFY(!id);
            QCOMPARE(why, QStringLiteral("ID is neither string nor number"));
        } else {
            QVERIFY(id);
            QCOMPARE(id->value(), value);
        }
    }

    void workSummaryAndProfile() {
        const auto w = WorkSummary::decode(R"({"commitmentMinutes":480,"workedMinutes":452,
            "remainingMinutes":28,"percentDone":94,"breakMinutes":null})");
        QVERIFY(w);
        QCOMPARE(w->workedMinutes, std::optional<qint64>(452));
        QVERIFY(!w->breakMinutes);
        // The same number as above, but quoted: this one field makes the whole summary fail.
        QVERIFY(!WorkSummary::decode(R"({"workedMinutes":"452"})"));
        QVERIFY(!WorkSummary::decode(""));

        const auto p = UserProfile::decode(R"({"id":42,"name":"Ada","email":null})");
        QVERIFY(p);
        QCOMPARE(p->id->value(), QStringLiteral("42"));
        QCOMPARE(p->name, std::optional<QString>(QStringLiteral("Ada")));
        QVERIFY(!p->email);
        QVERIFY(UserProfile::decode(R"({"id":null})")); // an optional id may be null
        // Null counts as no id, but false is a value of the wrong type and rejects the profile
        // despite its valid name.
        QVERIFY(!UserProfile::decode(R"({"id":false,"name":"Ada"})"));
        QVERIFY(!UserProfile::decode(R"({"name":7})"));
    }

    void serverMessage_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message"); // null string: none
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("message") << QByteArray(R"({"message":"Nope"})") << "Nope";
        // A text from a JSON key is kept as it is, whereas a plain text body is trimmed.
        QTest::newRow("message kept untrimmed")
            << QByteArray(R"({"message":"  Nope \n"})") << "  Nope \n";
        QTest::newRow("error_description")
            << QByteArray(R"({"error_description":"Bad scope"})") << "Bad scope";
        QTest::newRow("detail") << QByteArray(R"({"detail":"Later"})") << "Later";
        QTest::newRow("error") << QByteArray(R"({"error":"oops"})") << "oops";
        // The keys have a fixed rank: message wins although it comes last in the body.
        QTest::newRow("order decides")
            << QByteArray(R"({"error":"E","detail":"D","message":"M"})") << "M";
        QTest::newRow("empty strings skipped")
            << QByteArray(R"({"message":"","error":"E"})") << "E";
        // A known key with an unusable value doesn't end the search; the next key in rank is
        // tried.
        QTest::newRow("non-string skipped") << QByteArray(R"({"message":5,"detail":"D"})") << "D";
        QTest::newRow("object without keys is its text")
            << QByteArray(R"({"code":7})") << R"({"code":7})";
        QTest::newRow("plain text trimmed") << QByteArray("Bad gateway\n") << "Bad gateway";
        QTest::newRow("HTML page") << QByteArray("<html><h1>500</h1></html>") << QString();
        // Markup is recognised after leading white space too, so a page that starts with blank
        // lines isn't shown as text.
        QTest::newRow("HTML after white space") << QByteArray("\n  <!DOCTYPE html>") << QString();
        QTest::newRow("white space only") << QByteArray(" \r\n\t") << QString();
        // The two rows pin the length limit for plain text: 159 characters are shown, 160 give no
        // message.
        QTest::newRow("159 characters") << QByteArray(159, 'x') << QString(159, u'x');
        QTest::newRow("160 characters") << QByteArray(160, 'x') << QString();
        // The byte 0xc3 opens a two-byte sequence that never ends, so the body is dropped, not
        // shown with a replacement character.
        QTest::newRow("invalid UTF-8") << QByteArray("caf\xc3") << QString();
        QTest::newRow("UTF-8 text")
            << QByteArray("Zeiterfassung gesperrt \xe2\x80\x93 Terminal")
            << QString::fromUtf8("Zeiterfassung gesperrt \xe2\x80\x93 Terminal");
        // Keys are looked up in an object; an array falls through to the plain text rule.
        QTest::newRow("JSON array is text") << QByteArray(R"(["a"])") << R"(["a"])";
    }
    void serverMessage() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const auto got = TimebutlerClient::serverMessage(body);
        // A null string expects no message. The inner test of got keeps the failure text from
        // reading an empty optional.
        if (message.isNull())
            QVERIFY2(!got, got ? qPrintable(*got) : "");
        else
            QCOMPARE(got.value_or(QStringLiteral("<none>")), message);
    }

    void userMessage_data() {
        // The row carries a position in m_errors instead of the error itself, so APIError needn't
        // be a column type.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Where a kind takes a server text, it replaces the default. The reason of a network error
        // is not shown to the user.
        const QList<std::pair<APIError, QString>> cases = {
            {APIError::noToken(), "No API token set"},
            {APIError::unauthorized(), "Token invalid or revoked"},
            {APIError::forbidden(std::nullopt), "Only allowed at the time terminal"},
            {APIError::forbidden(QStringLiteral("Terminal only")), "Terminal only"},
            {APIError::badRequest(std::nullopt), "Time clock isn't enabled for your account"},
            {APIError::badRequest(QStringLiteral("Bad")), "Bad"},
            {APIError::conflict(std::nullopt), "Clock was changed elsewhere"},
            {APIError::conflict(QStringLiteral("Already running")), "Already running"},
            {APIError::server(500, std::nullopt), "Timebutler error (500)"},
            {APIError::server(0, std::nullopt), "Timebutler error (0)"},
            {APIError::server(502, QStringLiteral("Bad gateway")), "Bad gateway"},
            {APIError::network(QStringLiteral("Connection refused")), "Can't reach Timebutler"},
            {APIError::decoding(), "Unexpected response from Timebutler"},
        };
        // Starts from an empty list, so that index i in a row is also the position of its error.
        m_errors.clear();
        for (int i = 0; i < cases.size(); ++i) {
            m_errors.append(cases[i].first);
            // The expected text doubles as the row's name, so the texts should differ from one
            // another.
            QTest::newRow(qPrintable(cases[i].second)) << i << cases[i].second;
        }
    }
    void userMessage() {
        QFETCH(int, index);
        QFETCH(QString, text);
        QCOMPARE(m_errors.at(index).userMessage(), text);
    }

private:
    // Filled by userMessage_data() and read by userMessage(), which run on the same test object in
    // that order.
    QList<APIError> m_errors;
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
