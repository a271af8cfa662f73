// A new token is tried with the service (its profile) before anything changes: it is
// stored in the session's gnome-keyring and used only once the simulator accepts it;
// a refused or unchecked one leaves the stored token and the one in use as they were.
// Tokens are compared, never printed.
#include "StoreFixture.h"
#include "TestSession.h"
#include "service/TimebutlerClient.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace std::chrono_literals;
using Scripted = TimebutlerSim::Scripted;
using Outcome = ClockStore::TokenCheck::Outcome;

namespace {

const QString profilePath = QStringLiteral("user/profile");
const QString statusPath = QStringLiteral("time-clock/status");
const QString newToken = QStringLiteral("replacement-token");
const QString refusedText = QStringLiteral("Token invalid or revoked");
const QString uncheckedText = QStringLiteral("Couldn't check the token, so it wasn't saved: ");
const QString unreachableText = uncheckedText + QStringLiteral("Can't reach Timebutler");

// How the simulator meets the typed token.
enum class Answer {
    itsToken,       // it is the simulator's token now
    notItsToken,    // the simulator keeps the old one: 401
    forbidden,      // 403 without a message
    forbiddenWords, // 403 with the server's own words
    notAProfile,    // 2xx with a body that is no profile
    drop,           // the connection closes unanswered
    unavailable,    // 503
    timeout,        // no answer within the client's time limits
    stopped,        // nothing listens any more
};

QByteArray bearer(const QString& token) {
    return "Bearer " + token.toUtf8();
}

} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Outcome)

class TestTokenReplace : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<StoreFixture> f;
    ClockStore& store() { return *f->store; }
    TimebutlerSim& sim() { return *f->sim; }
    std::optional<QString> stored() { return await(f->keychain.read()); }

    // Sets the simulator up to meet the next check as `answer` says.
    void prepare(Answer answer) {
        switch (answer) {
        case Answer::itsToken:
            sim().setToken(newToken);
            break;
        case Answer::notItsToken:
            break;
        case Answer::forbidden:
            sim().scriptNext(profilePath, Scripted::raw(403, QByteArray()));
            break;
        case Answer::forbiddenWords:
            sim().scriptNext(profilePath,
                             Scripted::message(403, QStringLiteral("API access is switched off")));
            break;
        case Answer::notAProfile:
            sim().setToken(newToken);
            sim().scriptNext(profilePath, Scripted::raw(200, "[1, 2, 3]"));
            break;
        case Answer::drop:
            // The client may try once more on a fresh connection.
            sim().scriptNext(profilePath, Scripted::drop(), 2);
            break;
        case Answer::unavailable:
            sim().scriptNext(profilePath, Scripted::raw(503, QByteArray()));
            break;
        case Answer::timeout:
            store().client().setTimeouts({300ms, 1000ms});
            sim().scriptNext(profilePath, Scripted::hang());
            break;
        case Answer::stopped:
            f->sim.reset();
            break;
        }
    }

    // After `prepare`: the simulator as before, listening where it did.
    void restore(quint16 port) {
        store().client().setTimeouts({});
        if (!f->sim) {
            f->sim = std::make_unique<TimebutlerSim>();
            QVERIFY2(f->sim->listen(port), "the simulator could not listen on its port again");
            sim().setNowFunction([t = f->time.get()] { return t->now().toMSecsSinceEpoch(); });
            sim().setProfile(QJsonObject{{"id", 1}, {"name", "Ada"}});
            sim().setIdle();
        }
        sim().setToken(StoreFixture::token);
        sim().clearScripts();
        sim().clearRequests();
    }

    // Whether every recorded request carried `token`.
    bool allSentWith(const QString& token) const {
        const auto requests = f->sim->requests();
        return std::all_of(requests.begin(), requests.end(), [&](const auto& request) {
            return request.header("Authorization") == bearer(token);
        });
    }

private slots:
    void init() {
        f = std::make_unique<StoreFixture>(QStringLiteral("app.tiklo.Tiklo.test-token-replace"));
        sim().setIdle();
    }
    void cleanup() { f.reset(); }

    void replacing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");

        QTest::newRow("accepted") << newToken << Answer::itsToken << Outcome::inUse << QString();
        QTest::newRow("accepted, spaces around")
            << QStringLiteral(" \t") + newToken + QStringLiteral(" \n") << Answer::itsToken
            << Outcome::inUse << QString();
        QTest::newRow("accepted, the profile unreadable")
            << newToken << Answer::notAProfile << Outcome::inUse << QString();
        QTest::newRow("refused 401")
            << newToken << Answer::notItsToken << Outcome::refused << refusedText;
        QTest::newRow("refused 403")
            << newToken << Answer::forbidden << Outcome::refused << refusedText;
        QTest::newRow("refused 403 in the server's words")
            << newToken << Answer::forbiddenWords << Outcome::refused
            << QStringLiteral("API access is switched off");
        QTest::newRow("connection dropped")
            << newToken << Answer::drop << Outcome::unchecked << unreachableText;
        QTest::newRow("503") << newToken << Answer::unavailable << Outcome::unchecked
                             << uncheckedText + QStringLiteral("Timebutler error (503)");
        QTest::newRow("time-out") << newToken << Answer::timeout << Outcome::unchecked
                                  << unreachableText;
        QTest::newRow("simulator stopped")
            << newToken << Answer::stopped << Outcome::unchecked << unreachableText;
        QTest::newRow("empty") << QString() << Answer::notItsToken << Outcome::empty
                               << QStringLiteral("No API token set");
        QTest::newRow("only white space") << QStringLiteral("  \t\n ") << Answer::notItsToken
                                          << Outcome::empty << QStringLiteral("No API token set");
    }
    void replacing() {
        QFETCH(QString, typed);
        QFETCH(Answer, answer);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        f->boot();
        const quint16 port = sim().port();
        sim().clearRequests();
        QSignalSpy hasTokenSpy(&store(), &ClockStore::hasTokenChanged);
        QSignalSpy errorSpy(&store(), &ClockStore::errorMessageChanged);
        QSignalSpy nameSpy(&store(), &ClockStore::userNameChanged);

        prepare(answer);
        const ClockStore::TokenCheck check = await(store().setToken(typed));
        QCOMPARE(check.outcome, outcome);
        QCOMPARE(check.message, message);
        QCOMPARE(bool(check), outcome == Outcome::inUse);
        QCOMPARE(store().hasToken(), true);
        QCOMPARE(hasTokenSpy.count(), 0);

        if (outcome == Outcome::inUse) {
            QVERIFY(stored() == newToken);
            QVERIFY(store().client().token() == newToken);
            // The check and the refresh after it, all with the new token.
            const auto checks = sim().requestsTo(profilePath);
            QVERIFY(!checks.isEmpty());
            QVERIFY(checks.first().header("Authorization") == bearer(newToken));
            QCOMPARE(sim().requestsTo(statusPath).size(), 1);
            QVERIFY(allSentWith(newToken));
            QCOMPARE(store().state(), ClockState::idle);
            QCOMPARE(store().errorMessage(), std::nullopt);
            // The name is asked again for the new token.
            QVERIFY(nameSpy.count() >= 1);
            return;
        }

        // Nothing changed: the old token stored, in use, and working.
        QVERIFY(stored() == StoreFixture::token);
        QVERIFY(store().client().token() == StoreFixture::token);
        QCOMPARE(store().userName(), std::optional(QStringLiteral("Ada")));
        QCOMPARE(store().errorMessage(), std::nullopt);
        QCOMPARE(errorSpy.count(), 0);
        QCOMPARE(nameSpy.count(), 0);
        if (f->sim) {
            const auto checks = sim().requestsTo(profilePath);
            if (outcome == Outcome::empty) {
                QVERIFY(sim().requests().isEmpty());
            } else {
                QVERIFY(!checks.isEmpty());
                QVERIFY(checks.first().header("Authorization") == bearer(typed.trimmed()));
                QVERIFY(sim().requestsTo(statusPath).isEmpty());
            }
        }
        restore(port);
        await(store().refresh());
        QCOMPARE(store().errorMessage(), std::nullopt);
        QCOMPARE(sim().requestsTo(statusPath).size(), 1);
        QVERIFY(allSentWith(StoreFixture::token));
    }

    void aFirstTokenIsTriedFirst_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Outcome>("outcome");

        QTest::newRow("accepted") << Answer::itsToken << Outcome::inUse;
        QTest::newRow("refused") << Answer::notItsToken << Outcome::refused;
        QTest::newRow("unreachable") << Answer::unavailable << Outcome::unchecked;
    }
    void aFirstTokenIsTriedFirst() {
        QFETCH(Answer, answer);
        QFETCH(Outcome, outcome);
        await(f->keychain.remove());
        await(store().boot());
        QCOMPARE(store().hasToken(), false);

        prepare(answer);
        QCOMPARE(await(store().setToken(newToken)).outcome, outcome);
        const bool taken = outcome == Outcome::inUse;
        QCOMPARE(store().hasToken(), taken);
        if (taken) {
            QVERIFY(stored() == newToken);
            QVERIFY(store().client().token() == newToken);
            QCOMPARE(store().state(), ClockState::idle);
        } else {
            QVERIFY(!stored());
            QVERIFY(!store().client().token());
            QVERIFY(sim().requestsTo(statusPath).isEmpty());
            QCOMPARE(store().state(), ClockState::unknown);
        }
    }

    // The check runs beside the token in use, which goes on working until the end.
    void removingDuringTheCheckWins() {
        f->boot();
        sim().clearRequests();
        sim().scriptNext(profilePath, Scripted::hang());
        auto check = store().setToken(newToken);
        QTRY_COMPARE(sim().requestsTo(profilePath).size(), 1);
        QVERIFY(!check.isReady());
        QVERIFY(store().client().token() == StoreFixture::token);
        QVERIFY(stored() == StoreFixture::token);

        // A refresh meanwhile goes out with the old token.
        await(store().refresh());
        QCOMPARE(store().errorMessage(), std::nullopt);
        const auto statuses = sim().requestsTo(statusPath);
        QCOMPARE(statuses.size(), 1);
        QVERIFY(statuses.first().header("Authorization") == bearer(StoreFixture::token));

        store().removeToken();
        // Ends the hanging check.
        f->sim.reset();
        QCOMPARE(await(std::move(check)).outcome, Outcome::dropped);
        QCOMPARE(store().hasToken(), false);
        QVERIFY(!store().client().token());
        // The removal's own delete may still be on its way.
        QTRY_VERIFY(!stored());
    }

    void removingWhileTheNewTokenIsSavedWins() {
        f->boot();
        sim().setToken(newToken);
        // Removed once the new token is in use (its name forgotten) and on its way to
        // the secret store.
        connect(
            &store(), &ClockStore::userNameChanged, this,
            [this] { QTimer::singleShot(0, &store(), [this] { store().removeToken(); }); },
            Qt::SingleShotConnection);
        QCOMPARE(await(store().setToken(newToken)).outcome, Outcome::dropped);
        QCOMPARE(store().hasToken(), false);
        QVERIFY(!store().client().token());
        QTRY_VERIFY(!stored());
    }

    // Whichever answer comes first, the newer token decides.
    void theNewerTokenWins_data() {
        QTest::addColumn<bool>("newerWorks");

        QTest::newRow("the newer one works") << true;
        QTest::newRow("the newer one is refused") << false;
    }
    void theNewerTokenWins() {
        QFETCH(bool, newerWorks);
        const QString works = newToken;
        const QString typo = QStringLiteral("replacement-tokn");
        f->boot();
        sim().setToken(works);
        // The first answer comes late, so it is mostly the last.
        sim().scriptNext(profilePath, Scripted::live(300));
        auto older = store().setToken(newerWorks ? typo : works);
        auto newer = store().setToken(newerWorks ? works : typo);
        const ClockStore::TokenCheck newest = await(std::move(newer));
        QCOMPARE(await(std::move(older)).outcome, Outcome::dropped);
        QCOMPARE(newest.outcome, newerWorks ? Outcome::inUse : Outcome::refused);
        const QString expected = newerWorks ? works : StoreFixture::token;
        QVERIFY(stored() == expected);
        QVERIFY(store().client().token() == expected);
        QCOMPARE(store().hasToken(), true);
    }
};

QTEST_GUILESS_MAIN(TestTokenReplace)
#include "tst_token_replace.moc"
