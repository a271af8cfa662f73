/*
 * Each test drives a real Updater through the same steps: install a bundle at build 10, publish a
 * feed entry with an archive, check quietly or on request, then answer the dialogs and inspect
 * what is left on disk. The build in the feed and the build inside the archive are set separately,
 * so a test can make them disagree. Time limits and schedules run on the fixture's manual clock,
 * while dialogs, requests and notifications arrive through the event loop and are polled for.
 * Where something must not happen, a short real wait comes before the check. The table-driven
 * tests at the start and end cover parsing and the menu entry without that sequence.
 */
#include "UpdateFixture.h"
#include "clock/Prefs.h"
#include "menubar/MenuContent.h"
#include "platform/UserDefaults.h"
#include "updater/Release.h"
#include "updater/UpdateConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

using Scripted = TimebutlerSim::Scripted;
// Scripted is a column type in failedChecksKeepWhatWasFound_data, and test data is carried in Qt's
// meta-type system.
Q_DECLARE_METATYPE(TimebutlerSim::Scripted)
using namespace std::chrono_literals;

namespace {

// This is the label of the prompt's confirming button, not the panel's title; the title is the
// "Update to *2.0*?" checked in answerPrompt.
const QString promptTitle = QStringLiteral("Update and restart");
const QString failedText = QStringLiteral("Update didn’t *work*");

// Only the build varies; the version inside stays 2.0 even for build 12. The default 11 is one
// above the installed 10, so it counts as newer.
QByteArray goodArchive(const QString& build = QStringLiteral("11")) {
    return makeZip(bundleEntries(UpdateFixture::identifier, QStringLiteral("2.0"), build));
}

// A file that is missing or can't be opened gives an empty string, so a caller can poll until the
// restarted program has written it. Trimming drops a trailing newline.
QString markerText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

// The updater against feeds and archives served by the simulator, the real
// dialogs answered through their buttons, real folders and the real restart script.
class TestUpdater : public QObject {
    Q_OBJECT
private:
    // It exists only between init and cleanup. The _data functions run before init, so they must
    // not touch it.
    std::unique_ptr<UpdateFixture> f;

    // Starts an installation and answers the prompt with `button`.
    void answerPrompt(const QString& button) {
        f->updater->installNow();
        QVERIFY(f->driver.waitForPanel());
        QVERIFY(f->driver.showsTitle(QStringLiteral("Update to *2.0*?")));
        // The window is remembered before the button is pressed, because afterwards it may already
        // be closing, and expectFailure needs it to tell the prompt from the failure dialog.
        m_prompt = f->host.openPanel();
        QVERIFY(f->driver.press(button));
    }
    // A QPointer turns null when the window is destroyed. A plain pointer would dangle, and a
    // failure dialog created at the same address would then be taken for the prompt.
    QPointer<QQuickWindow> m_prompt;
    // Waits for the failure dialog, checks its text and closes it.
    void expectFailure(const QString& text) {
        // The failure may follow the prompt at once, without a moment with no dialog.
        QTRY_VERIFY_WITH_TIMEOUT(f->host.openPanel() && f->host.openPanel() != m_prompt &&
                                     f->host.openPanel()->isVisible(),
                                 10000);
        QVERIFY(f->driver.waitForPanel());
        QVERIFY(f->driver.showsTitle(failedText));
        QVERIFY2(f->driver.shows(text), qPrintable(text));
        QVERIFY(f->driver.press(QStringLiteral("OK")));
        QVERIFY(f->driver.waitForClosed());
        // Polled, because the updater may finish its work only after the dialog has closed.
        // Waiting here lets a test call installNow again straight away.
        QTRY_VERIFY(!f->updater->isWorking());
    }

private slots:
    // Qt Test calls init and cleanup around each data row too, so no row sees the folders, feed or
    // settings of the one before.
    void init() { f = std::make_unique<UpdateFixture>(); }
    void cleanup() { f.reset(); }

    // --- configuration -------------------------------------------------------

    void feedAndKey_data() {
        // The columns hold QJsonValue rather than text so that a row can pass a number, or null
        // for a key that is left out.
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<QJsonValue>("key");
        QTest::addColumn<QString>("feed"); // empty: none
        QTest::addColumn<bool>("hasKey");
        // 32 bytes is the length that counts as a key here; the row with 31 bytes expects none.
        // Only the length and encoding matter to this test, so any bytes will do.
        const QString key = QString::fromLatin1(QByteArray(32, 'k').toBase64());
        QTest::newRow("trimmed, slash added")
            << QJsonValue(QStringLiteral(" \thttps://updates.example/tiklo\t ")) << QJsonValue(key)
            << "https://updates.example/tiklo/" << true;
        QTest::newRow("slash kept") << QJsonValue(QStringLiteral("https://u.example/f/"))
                                    << QJsonValue(key) << "https://u.example/f/" << true;
        QTest::newRow("loopback http") << QJsonValue(QStringLiteral("http://127.0.0.1:8765"))
                                       << QJsonValue(key) << "http://127.0.0.1:8765/" << true;
        // The address and the key are judged apart: a refused address leaves hasKey true, and a
        // refused key leaves the feed in place. Plain http is accepted for the loopback row but
        // not here.
        QTest::newRow("plain http elsewhere")
            << QJsonValue(QStringLiteral("http://updates.example/")) << QJsonValue(key) << ""
            << true;
        QTest::newRow("only spaces")
            << QJsonValue(QStringLiteral("  ")) << QJsonValue(key) << "" << true;
        QTest::newRow("not text") << QJsonValue(7) << QJsonValue(key) << "" << true;
        QTest::newRow("relative") << QJsonValue(QStringLiteral("updates/")) << QJsonValue(key) << ""
                                  << true;
        QTest::newRow("key of 31 bytes")
            << QJsonValue(QStringLiteral("https://u.example/"))
            << QJsonValue(QString::fromLatin1(QByteArray(31, 'k').toBase64()))
            << "https://u.example/" << false;
        QTest::newRow("key not Base64")
            << QJsonValue(QStringLiteral("https://u.example/"))
            << QJsonValue(QStringLiteral("not*base64!")) << "https://u.example/" << false;
        QTest::newRow("key missing") << QJsonValue(QStringLiteral("https://u.example/"))
                                     << QJsonValue() << "https://u.example/" << false;
    }
    void feedAndKey() {
        QFETCH(QJsonValue, url);
        QFETCH(QJsonValue, key);
        QFETCH(QString, feed);
        QFETCH(bool, hasKey);
        QJsonObject info{{QStringLiteral("TikloUpdateURL"), url}};
        // A null key is left out altogether, so "key missing" tests an absent entry and not one
        // holding null.
        if (!key.isNull())
            info.insert(QStringLiteral("TikloUpdatePublicKey"), key);
        const UpdateConfig c = UpdateConfig::from(info);
        QCOMPARE(c.feed ? c.feed->toString() : QString(), feed);
        QCOMPARE(c.publicKey.has_value(), hasKey);
        // Both halves are needed: the "plain http elsewhere" row has a key but no feed, and "key
        // of 31 bytes" a feed but no key, so neither is configured.
        QCOMPARE(c.isConfigured(), !feed.isEmpty() && hasKey);
    }

    void buildNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("build");
        QTest::newRow("plain") << "42" << qint64(42);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("minus") << "-3" << qint64(-3);
        // From here on the rows expect 0, the result for text that isn't wholly a number. "1.2"
        // and "12a" don't yield their leading digits.
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("dotted") << "1.2" << qint64(0);
        QTest::newRow("space") << " 5" << qint64(0);
        QTest::newRow("letters") << "12a" << qint64(0);
        // Twenty digits exceed the largest qint64, 9223372036854775807; the result is 0 rather
        // than a wrapped or clamped number.
        QTest::newRow("too large") << "99999999999999999999" << qint64(0);
    }
    void buildNumbers() {
        QFETCH(QString, text);
        QFETCH(qint64, build);
        QCOMPARE(BundleInfo::parseBuild(text), build);
    }

    void aBuildTreeIsNoBundle() {
        // This test runs from the build tree: no Info.json above its folder.
        QVERIFY(!BundleInfo::ofRunningProgram());
        // An updater without a bundle must still answer: "?" as its version and 0 as its build,
        // with nothing configured.
        Updater plain({});
        plain.setBundle(BundleInfo::ofRunningProgram());
        QVERIFY(!plain.isConfigured());
        QCOMPARE(plain.currentVersion(), QStringLiteral("?"));
        QCOMPARE(plain.currentBuild(), qint64(0));
    }

    void releaseDecoding_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("all keys") << QByteArray(
                                         R"({"version":"2.0","build":11,"file":"a.zip","size":5,)"
                                         R"("signature":"c2ln","notes":"New"})")
                                  << true;
        // Size and notes may be absent, while a missing signature makes the whole release
        // undecodable.
        QTest::newRow("without size and notes")
            << QByteArray(R"({"version":"2.0","build":11,"file":"a.zip","signature":"c2ln"})")
            << true;
        QTest::newRow("without signature")
            << QByteArray(R"({"version":"2.0","build":11,"file":"a.zip"})") << false;
        QTest::newRow("build as text")
            << QByteArray(R"({"version":"2.0","build":"11","file":"a.zip","signature":"s"})")
            << false;
        // A JSON number isn't enough: 11.5 must be refused, not rounded or cut to 11.
        QTest::newRow("build not whole")
            << QByteArray(R"({"version":"2.0","build":11.5,"file":"a.zip","signature":"s"})")
            << false;
        // An optional key still has to have the right type when it is present; a number as notes
        // rejects the release instead of being ignored.
        QTest::newRow("notes not text")
            << QByteArray(
                   R"({"version":"2.0","build":11,"file":"a.zip","signature":"s","notes":3})")
            << false;
        QTest::newRow("an array") << QByteArray("[1]") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
    }
    void releaseDecoding() {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QCOMPARE(Release::decode(body).has_value(), decodes);
    }

    // --- checking ------------------------------------------------------------

    void aCheckFindsANewerReleaseAndNotifiesOnce() {
        f->install();
        QVERIFY(f->updater->isConfigured());
        f->publish(11, goodArchive());
        // The spy is made just before the check, so its count covers only what the checks change.
        QSignalSpy changed(f->updater.get(), &Updater::availableChanged);
        f->checkQuietly();
        QVERIFY(f->updater->hasAvailable());
        QCOMPARE(f->updater->availableVersion(), QStringLiteral("2.0"));
        QCOMPARE(changed.count(), 1);

        const auto requests = f->sim.requestsTo(QStringLiteral("updates/latest.json"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().header("user-agent"), QByteArray("Tiklo/1.0"));
        QTRY_COMPARE(f->server->received().size(), 1);
        QCOMPARE(f->server->received().first().summary, QStringLiteral("Tiklo 2.0 is available"));
        QCOMPARE(f->server->received().first().body,
                 QStringLiteral("Choose “Update to Tiklo 2.0…” in the menu bar."));
        // The build that was announced is kept in the settings. The version alone would not do,
        // since build 12 below is also called 2.0 and must be announced.
        QCOMPARE(f->defaults.defaults().integerValue(Prefs::updateNotifiedBuild), qint64(11));

        // The same build again: no second notification, no change.
        f->checkQuietly();
        // A missing notification can't be polled for, so a late second one gets 50 ms to arrive
        // before the count is compared.
        QTest::qWait(50);
        QCOMPARE(f->server->received().size(), 1);
        QCOMPARE(changed.count(), 1);

        // A newer build is told again.
        f->publish(12, goodArchive(QStringLiteral("12")));
        f->checkQuietly();
        QTRY_COMPARE(f->server->received().size(), 2);
        QCOMPARE(f->updater->available()->build, qint64(12));
        // Neither check may fetch the archive; it is downloaded only after the prompt is accepted.
        QCOMPARE(f->sim.requestsTo(QStringLiteral("updates/Tiklo-2.0.zip")).size(), 0);
    }

    void theSameBuildClearsWhatWasAvailable() {
        f->install();
        f->publish(11, goodArchive());
        f->checkQuietly();
        QVERIFY(f->updater->hasAvailable());
        // Build 10 equals the installed one, so the feed offers nothing newer and the earlier find
        // is dropped. The archive still says 11 inside, which doesn't matter because a check reads
        // only the feed.
        f->publish(10, goodArchive());
        f->checkQuietly();
        QVERIFY(!f->updater->hasAvailable());
        QTest::qWait(50);
        QVERIFY(!f->host.openPanel());
    }

    void withoutABuildNumberAnyReleaseIsNewer() {
        QJsonObject info = QJsonDocument::fromJson(f->defaultInfo()).object();
        // Without this entry the current build reads as 0, so even build 1 is greater and counts
        // as an update.
        info.remove(QStringLiteral("CFBundleVersion"));
        f->install(QJsonDocument(info).toJson());
        QCOMPARE(f->updater->currentBuild(), qint64(0));
        f->publish(1, goodArchive());
        f->checkQuietly();
        QVERIFY(f->updater->hasAvailable());
    }

    void failedChecksKeepWhatWasFound_data() {
        QTest::addColumn<Scripted>("answer");
        QTest::addColumn<QString>("text"); // shown by a check the user asked for
        const QString unexpected = QStringLiteral("The update server didn’t answer as expected.");
        QTest::newRow("404") << Scripted::message(404, QStringLiteral("nope")) << unexpected;
        QTest::newRow("500") << Scripted::message(500, QStringLiteral("down")) << unexpected;
        QTest::newRow("not JSON") << Scripted::malformedJson() << unexpected;
        // Build 30 is deliberately above 11: if this incomplete answer were accepted, the
        // available build would change to 30 and the test would notice.
        QTest::newRow("no signature")
            << Scripted::raw(200, R"({"version":"3","build":30,"file":"x.zip"})") << unexpected;
        QTest::newRow("build as text")
            << Scripted::raw(200, R"({"version":"3","build":"30","file":"x.zip","signature":"s"})")
            << unexpected;
        QTest::newRow("2 MiB of garbage")
            << Scripted::raw(200, QByteArray(2 * 1024 * 1024, 'g')) << unexpected;
        // An empty text means that only the dialog's title is checked, because the wording for a
        // lost connection isn't fixed here.
        QTest::newRow("dropped") << Scripted::drop() << QString();
    }
    void failedChecksKeepWhatWasFound() {
        QFETCH(Scripted, answer);
        QFETCH(QString, text);
        f->install();
        f->publish(11, goodArchive());
        f->checkQuietly();
        QVERIFY(f->updater->hasAvailable());

        // The standing answer replaces the good feed only after build 11 was found, so the test
        // can show that a failed check, unlike an answer without a newer build, clears nothing.
        f->sim.setStanding(QStringLiteral("updates/latest.json"), answer);
        f->checkQuietly();
        QVERIFY(f->updater->hasAvailable());
        QCOMPARE(f->updater->available()->build, qint64(11));
        QVERIFY(!f->host.openPanel());

        // Asked for, the failure is shown.
        f->updater->checkNow();
        QVERIFY(f->driver.waitForPanel());
        QVERIFY(f->driver.showsTitle(QStringLiteral("Can’t check for *updates*")));
        if (!text.isEmpty())
            QVERIFY2(f->driver.shows(text), qPrintable(text));
        QVERIFY(f->driver.press(QStringLiteral("OK")));
        QVERIFY(f->driver.waitForClosed());
        QVERIFY(f->updater->hasAvailable());
    }

    void aFeedThatNeverAnswersTimesOut() {
        f->install();
        f->sim.setStanding(QStringLiteral("updates/latest.json"), Scripted::hang());
        QSignalSpy checked(f->updater.get(), &Updater::checked);
        f->updater->checkNow();
        // The clock may move only once the request has reached the server; advancing earlier could
        // pass the limit before the request is under way.
        QTRY_COMPARE(f->sim.requestsTo(QStringLiteral("updates/latest.json")).size(), 1);
        // The limit is 20 seconds: at 19 nothing may have ended yet, and one more second must end
        // the check.
        f->time.advance(19s);
        QTest::qWait(20);
        QCOMPARE(checked.count(), 0);
        f->time.advance(1s);
        QTRY_COMPARE(checked.count(), 1);
        QVERIFY(f->driver.waitForPanel());
        QVERIFY(f->driver.shows(QStringLiteral("The request timed out.")));
        QVERIFY(f->driver.press(QStringLiteral("OK")));
    }

    void aCheckAskedForSaysWhenUpToDate() {
        f->install();
        f->publish(10, goodArchive());
        f->updater->checkNow();
        QVERIFY(f->driver.waitForPanel());
        QVERIFY(f->driver.showsTitle(QStringLiteral("You’re up to *date*")));
        QVERIFY(f->driver.shows(QStringLiteral("Tiklo 1.0 is the newest version.")));
        QVERIFY(f->driver.press(QStringLiteral("OK")));
        QVERIFY(f->driver.waitForClosed());
    }

    void checksRunAfterStartAndEverySixHours() {
        f->install();
        f->publish(10, goodArchive());
        f->updater->start();
        const QString feed = QStringLiteral("updates/latest.json");
        // The first check is due 20 seconds after start(): none at 19, one at 20.
        f->time.advance(19s);
        QTest::qWait(20);
        QCOMPARE(f->requestsTo(feed), 0);
        f->time.advance(1s);
        QTRY_COMPARE(f->requestsTo(feed), 1);
        // The six hours count from start(), not from the first check: 20 s + (6 h - 21 s) is
        // 5:59:59, still one request, and the next second brings the second. Counted from the
        // first check it would be due 20 seconds later.
        f->time.advance(6h - 21s);
        QTest::qWait(20);
        QCOMPARE(f->requestsTo(feed), 1);
        f->time.advance(1s);
        QTRY_COMPARE(f->requestsTo(feed), 2);
        f->time.advance(6h);
        QTRY_COMPARE(f->requestsTo(feed), 3);
    }

    void anUnconfiguredUpdaterNeverChecks() {
        QJsonObject info = QJsonDocument::fromJson(f->defaultInfo()).object();
        info.remove(QStringLiteral("TikloUpdatePublicKey"));
        f->install(QJsonDocument(info).toJson());
        QVERIFY(!f->updater->isConfigured());
        f->publish(11, goodArchive());
        f->updater->start();
        // Thirteen hours would cover the check after the start and those at six and twelve hours.
        // A newer release is published, so silence can only come from the missing key.
        f->time.advance(13h);
        f->updater->installNow();
        QTest::qWait(50);
        QCOMPARE(f->requestsTo(QStringLiteral("updates/latest.json")), 0);
        QVERIFY(!f->host.openPanel());
    }

    // --- installing ----------------------------------------------------------

    void aGoodUpdateReplacesTheBundleAndRestartsIt() {
        f->install();
        f->publish(11, goodArchive(), {}, QStringLiteral("Tiklo-2.0.zip"),
                   QStringLiteral("Faster stops."));
        f->checkQuietly();
        f->updater->installNow();
        QVERIFY(f->driver.waitForPanel());
        // The feed's notes follow the fixed sentences after a blank line.
        QVERIFY(f->driver.shows(QStringLiteral("Tiklo restarts. Your clock keeps running in "
                                               "Timebutler.\n\nFaster stops.")));
        QCOMPARE(f->driver.buttonTexts(), (QStringList{QStringLiteral("Later"), promptTitle}));
        QVERIFY(f->driver.press(promptTitle));
        // The quit is requested last: once it has been counted, the new bundle must already be in
        // place, so the checks below compare at once instead of polling.
        QTRY_COMPARE(f->quits, 1);

        QCOMPARE(f->installedBuild(), qint64(11));
        // The mode and the link come from the archive's entries; a bundle unpacked without them
        // would have a program that can't be started or a broken link.
        QVERIFY(QFileInfo(f->bundlePath() + QStringLiteral("/bin/tiklo")).isExecutable());
        QCOMPARE(QFileInfo(f->bundlePath() + QStringLiteral("/share/tiklo")).symLinkTarget(),
                 f->bundlePath() + QStringLiteral("/bin/tiklo"));
        // Neither the old bundle nor a half-prepared copy may stay next to the new one.
        QCOMPARE(f->besideBundle(), QStringList{QStringLiteral("Tiklo.app")});
        QCOMPARE(f->workingFolders(), QStringList());
        // The restart script starts the new program once this process has gone.
        QTRY_COMPARE_WITH_TIMEOUT(
            markerText(f->markerPath()),
            QStringLiteral("build 11 ") + f->bundlePath() + QStringLiteral("/bin/tiklo"), 10000);
        QVERIFY(!f->updater->isWorking());
    }

    void laterChangesNothing() {
        f->install();
        f->publish(11, goodArchive());
        f->checkQuietly();
        answerPrompt(QStringLiteral("Later"));
        QVERIFY(f->driver.waitForClosed());
        QTest::qWait(50);
        QVERIFY(!f->updater->isWorking());
        QCOMPARE(f->requestsTo(QStringLiteral("updates/Tiklo-2.0.zip")), 0);
        QCOMPARE(f->workingFolders(), QStringList());
        // Declining the prompt doesn't discard the release, so it can still be installed later.
        QVERIFY(f->updater->hasAvailable());
    }

    void aCheckAskedForGoesOnToThePrompt() {
        f->install();
        f->publish(11, goodArchive());
        f->updater->checkNow();
        QVERIFY(f->driver.waitForPanel());
        // With something newer found, the check the user asked for leads straight to the install
        // prompt instead of only reporting it.
        QVERIFY(f->driver.shows(promptTitle));
        QVERIFY(f->driver.press(QStringLiteral("Later")));
        QVERIFY(f->driver.waitForClosed());
    }

    void failuresLeaveTheBundleAlone_data() {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("signature"); // empty: the archive's own
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("workingFolder"); // one is left behind

        // The trailing underscore is there because unsigned is a C++ keyword.
        const QString unsigned_ =
            QStringLiteral("The download isn’t signed by the publisher, so it wasn’t installed.");
        const QString notTiklo = QStringLiteral("The download doesn’t contain Tiklo.");
        const QString notNewer = QStringLiteral("The download isn’t newer than this version.");
        const QByteArray good = goodArchive();

        // "other" is a marker that the test body replaces with a real signature, since signing
        // needs the fixture, which doesn't exist yet while rows are built. The three signature
        // rows expect no working folder: the download is refused before one is left behind.
        QTest::newRow("signed for another archive")
            << good << QStringLiteral("other") << unsigned_ << false;
        QTest::newRow("signature too short")
            << good << QString::fromLatin1(QByteArray(32, 's').toBase64()) << unsigned_ << false;
        QTest::newRow("signature not Base64")
            << good << QStringLiteral("@@@@") << unsigned_ << false;
        // With an empty signature column the damaged bytes themselves are signed. The signature
        // therefore holds, and the failure comes from unpacking, which leaves a working folder.
        QTest::newRow("truncated") << good.left(good.size() / 2) << QString() << notTiklo << true;
        QTest::newRow("not a zip") << QByteArray("just text") << QString() << notTiklo << true;

        // The list is taken by value, so each row adds its entry to a fresh copy and the shared
        // entries stay a good bundle.
        auto with = [](QList<ZipEntry> entries, const ZipEntry& extra) {
            entries.append(extra);
            return makeZip(entries);
        };
        const auto entries =
            bundleEntries(UpdateFixture::identifier, QStringLiteral("2.0"), QStringLiteral("11"));
        // This row and the next two hold a complete, good bundle plus one entry that leads outside
        // the folder being unpacked into. The whole archive must be refused, not just that entry.
        QTest::newRow("../x") << with(entries, {QStringLiteral("../x"), "x", 0644, {}}) << QString()
                              << notTiklo << true;
        QTest::newRow("/etc/x") << with(entries,
                                        {QStringLiteral("/etc/tiklo-test-x"), "x", 0644, {}})
                                << QString() << notTiklo << true;
        QTest::newRow("link to /")
            << with(entries, {QStringLiteral("Tiklo.app/root"), {}, 0, QStringLiteral("/")})
            << QString() << notTiklo << true;
        QTest::newRow("misnamed bundle")
            << makeZip(bundleEntries(UpdateFixture::identifier, QStringLiteral("2.0"),
                                     QStringLiteral("11"), QStringLiteral("Tiklo 2.app")))
            << QString() << notTiklo << true;
        QTest::newRow("no bundle") << makeZip({{QStringLiteral("README"), "hi", 0644, {}}})
                                   << QString() << notTiklo << true;
        QTest::newRow("another identifier")
            << makeZip(bundleEntries(QStringLiteral("com.example.Other"), QStringLiteral("2.0"),
                                     QStringLiteral("11")))
            << QString() << notTiklo << true;
        // The feed still announces 11 while the bundle inside says 10: the archive's own build is
        // compared as well, so a feed can't pass off an old bundle as new.
        QTest::newRow("the same build")
            << goodArchive(QStringLiteral("10")) << QString() << notNewer << true;
        QTest::newRow("an older build")
            << goodArchive(QStringLiteral("9")) << QString() << notNewer << true;
    }
    void failuresLeaveTheBundleAlone() {
        QFETCH(QByteArray, archive);
        QFETCH(QString, signature);
        QFETCH(QString, text);
        QFETCH(bool, workingFolder);
        f->install();
        if (signature == QLatin1String("other"))
            signature = f->sign(goodArchive(QStringLiteral("12")));
        f->publish(11, archive, signature);
        f->checkQuietly();
        // Taken after installing and checking, so that only traces of the failed update can make a
        // difference. Hidden entries are included to catch temporary files.
        const QStringList before = QDir(f->root.path()).entryList(QDir::AllEntries | QDir::Hidden);

        answerPrompt(promptTitle);
        expectFailure(text);

        QCOMPARE(f->installedBuild(), qint64(10));
        QCOMPARE(f->besideBundle(), QStringList{QStringLiteral("Tiklo.app")});
        QCOMPARE(f->workingFolders().size(), workingFolder ? 1 : 0);
        if (workingFolder) {
            // Only this user may look into what was downloaded.
            const QFileInfo folder(QDir(f->tempPath()).filePath(f->workingFolders().first()));
            // Qt reports the current user's rights as well as the owner's, so the User bits are
            // masked out first. What remains must be exactly mode 0700; a single group or other
            // bit fails the comparison.
            QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QCOMPARE(QDir(f->root.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QVERIFY(!QFile::exists(QStringLiteral("/etc/tiklo-test-x")));
        QCOMPARE(f->quits, 0);
        QVERIFY(f->updater->hasAvailable());

        // The same release can be tried again, in a new working folder.
        answerPrompt(promptTitle);
        expectFailure(text);
        // A failed attempt's folder is kept and not reused, so two attempts leave two; where the
        // signature was refused there are still none.
        QCOMPARE(f->workingFolders().size(), workingFolder ? 2 : 0);
    }

    void aMissingArchiveIsABadResponse() {
        f->install();
        f->publish(11, goodArchive());
        // Set after publish, so the feed still offers the release and only its archive is gone.
        f->sim.setStanding(QStringLiteral("updates/Tiklo-2.0.zip"),
                           Scripted::message(404, QStringLiteral("gone")));
        f->checkQuietly();
        answerPrompt(promptTitle);
        expectFailure(QStringLiteral("The update server didn’t answer as expected."));
        QCOMPARE(f->installedBuild(), qint64(10));
        QCOMPARE(f->workingFolders(), QStringList());
    }

    void anArchiveOverTheCapIsABadResponse() {
        f->install();
        f->publish(11, goodArchive());
        // Only the length is announced; the cap refuses before the body comes.
        Scripted huge = Scripted::raw(200, QByteArray("PK"), "application/zip");
        // One byte over the maximum is the smallest length that must be refused, and announcing it
        // spares the test from sending a body that large.
        huge.headers.append({"Content-Length", QByteArray::number(Updater::maxArchiveBytes + 1)});
        f->sim.setStanding(QStringLiteral("updates/Tiklo-2.0.zip"), huge);
        f->checkQuietly();
        answerPrompt(promptTitle);
        expectFailure(QStringLiteral("The update server didn’t answer as expected."));
        QCOMPARE(f->workingFolders(), QStringList());
    }

    void aFileOutsideTheWebIsRefused() {
        f->install();
        // The feed names a complete address with another scheme instead of a file name. The target
        // exists on an ordinary system, so the refusal doesn't depend on a file that can't be
        // found.
        f->publish(11, goodArchive(), {}, QStringLiteral("file:///etc/passwd"));
        f->checkQuietly();
        answerPrompt(promptTitle);
        expectFailure(QStringLiteral("The update server didn’t answer as expected."));
    }

    void aFolderThatCannotBeWrittenFailsBeforeTheDownload() {
        f->install();
        f->publish(11, goodArchive());
        f->checkQuietly();
        // Modes do not stop root; an immutable folder stops everyone.
        const bool immutable = ::geteuid() == 0;
        if (immutable) {
            if (QProcess::execute(QStringLiteral("chattr"),
                                  {QStringLiteral("+i"), f->appsPath()}) != 0)
                QSKIP("this file system cannot make a folder immutable");
        } else {
            QFile::setPermissions(f->appsPath(), QFile::ReadOwner | QFile::ExeOwner);
        }
        // The guard runs however the test ends, also when a check returns early; otherwise the
        // fixture couldn't remove its folder. The immutable flag has to go first, because the
        // permissions of an immutable folder can't be changed.
        auto restore = qScopeGuard([&] {
            if (immutable)
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), f->appsPath()});
            QFile::setPermissions(f->appsPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        answerPrompt(promptTitle);
        expectFailure(QStringLiteral("Tiklo can’t replace itself in “%1”. Please install the new "
                                     "version by hand.")
                          .arg(f->appsPath()));
        // The folder is tried before anything is fetched, so the user doesn't wait for a download
        // that could never be installed.
        QCOMPARE(f->requestsTo(QStringLiteral("updates/Tiklo-2.0.zip")), 0);
        QCOMPARE(f->installedBuild(), qint64(10));
        QCOMPARE(f->workingFolders(), QStringList());
    }

    void aSecondInstallWhileOneRunsDoesNothing() {
        f->install();
        f->publish(11, goodArchive());
        f->sim.setStanding(QStringLiteral("updates/Tiklo-2.0.zip"), Scripted::hang());
        f->checkQuietly();
        // Twice while the prompt is open, then once while the download hangs.
        f->updater->installNow();
        QVERIFY(f->driver.waitForPanel());
        QQuickWindow* prompt = f->host.openPanel();
        f->updater->installNow();
        QTest::qWait(50);
        // The same window must still be open: the second call neither replaces the prompt nor
        // stacks another on it.
        QCOMPARE(f->host.openPanel(), prompt);
        QVERIFY(f->driver.press(promptTitle));
        QTRY_VERIFY(f->updater->isWorking());
        // Waiting for the request makes sure that the next installNow falls within the download,
        // not before it.
        QTRY_COMPARE(f->requestsTo(QStringLiteral("updates/Tiklo-2.0.zip")), 1);
        f->updater->installNow();
        QTest::qWait(50);
        QVERIFY(!f->host.openPanel());
        QCOMPARE(f->requestsTo(QStringLiteral("updates/Tiklo-2.0.zip")), 1);
        // Silence for the download's limit gives up.
        f->time.advance(Updater::downloadTimeout);
        expectFailure(QStringLiteral("The request timed out."));
        QCOMPARE(f->installedBuild(), qint64(10));
    }

    // --- the menus' entry ------------------------------------------------------

    void theMenuEntry_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("working");
        QTest::addColumn<bool>("configured");
        // Says whether the entry may fall back to offering a check when nothing was found; the
        // floating rows pass false and then get no entry.
        QTest::addColumn<bool>("orCheck");
        QTest::addColumn<QString>("title"); // empty: no entry
        QTest::addColumn<bool>("enabled");
        QTest::newRow("found") << "2.0" << false << true << true << "Update to Tiklo 2.0…" << true;
        QTest::newRow("installing")
            << "2.0" << true << true << true << "Update to Tiklo 2.0…" << false;
        QTest::newRow("nothing found")
            << "" << false << true << true << "Check for updates…" << true;
        QTest::newRow("floating: nothing found") << "" << false << true << false << "" << false;
        QTest::newRow("floating: found")
            << "2.0" << false << true << false << "Update to Tiklo 2.0…" << true;
        QTest::newRow("not configured") << "" << false << false << true << "" << false;
    }
    void theMenuEntry() {
        QFETCH(QString, version);
        QFETCH(bool, working);
        QFETCH(bool, configured);
        QFETCH(bool, orCheck);
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        int installs = 0, checks = 0;
        // The two handlers only count, install first and check second, so the test can tell which
        // one the entry was given.
        UpdateOffer offer{version, working, configured, [&] { ++installs; }, [&] { ++checks; }};
        const std::optional<MenuAction> item = updateItem(offer, orCheck);
        QCOMPARE(item ? item->title : QString(), title);
        if (!item)
            return;
        QCOMPARE(item->enabled, enabled);
        QCOMPARE(item->emphasised, !version.isEmpty());
        // Called directly, so it runs for the disabled "installing" row as well: being disabled
        // changes the enabled flag, not the handler, and the install count is 1 there too.
        item->handler();
        QCOMPARE(installs, version.isEmpty() ? 0 : 1);
        QCOMPARE(checks, version.isEmpty() ? 1 : 0);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// its meta-object, through which Qt Test finds the slots, is compiled in from there.
QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
