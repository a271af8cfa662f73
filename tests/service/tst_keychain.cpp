/*
 * Saves, reads and deletes tokens through Keychain in a running Secret Service. Tests that write
 * use service names of their own and remove their items at the end, so they don't see one
 * another's tokens.
 */
#include "TestSession.h"
#include "service/Keychain.h"

#include <QProcess>
#include <QTest>

// Runs against the real gnome-keyring of the test session.
class TestKeychain : public QObject {
    Q_OBJECT
private slots:
    // The test session's gnome-keyring serves the Secret Service.
    void theSessionHasASecretService() { QVERIFY(Keychain::isAvailable()); }

    // The token holds two letters outside ASCII, so a wrong encoding on either way would show.
    void roundTrip() {
        const Keychain keychain(QStringLiteral("app.tiklo.Tiklo.test-roundtrip"));
        QVERIFY(await(keychain.save(QStringLiteral("tok-\u00e9\u00df-1"))));
        QCOMPARE(await(keychain.read()),
                 std::optional<QString>(QStringLiteral("tok-\u00e9\u00df-1")));
        await(keychain.remove());
        QCOMPARE(await(keychain.read()), std::nullopt);
    }

    void savingTwiceLeavesOneItem() {
        const Keychain keychain(QStringLiteral("app.tiklo.Tiklo.test-twice"));
        QVERIFY(await(keychain.save(QStringLiteral("first"))));
        QVERIFY(await(keychain.save(QStringLiteral("second"))));
        QCOMPARE(await(keychain.read()), std::optional<QString>(QStringLiteral("second")));
        // read() returns one value and couldn't reveal a leftover duplicate, so an outside tool
        // lists the items with the same two attributes.
        QProcess search;
        search.start(QStringLiteral("secret-tool"),
                     {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"),
                      keychain.service(), QStringLiteral("user"),
                      QString::fromLatin1(Keychain::account)});
        QVERIFY(search.waitForFinished(10000));
        // One "label = …" line per item; the listing is counted, never printed.
        const QByteArray out = search.readAllStandardOutput() + search.readAllStandardError();
        QCOMPARE(out.count("label = "), 1);
        await(keychain.remove());
    }

    void servicesAreSeparate() {
        const Keychain a(QStringLiteral("app.tiklo.Tiklo.test-a"));
        const Keychain b(QStringLiteral("app.tiklo.Tiklo.test-b"));
        QVERIFY(await(a.save(QStringLiteral("alpha"))));
        QCOMPARE(await(b.read()), std::nullopt);
        // Removing from the service that holds nothing must leave the other's item alone, as the
        // next read shows.
        await(b.remove());
        QCOMPARE(await(a.read()), std::optional<QString>(QStringLiteral("alpha")));
        await(a.remove());
    }

    void readingNothingIsNoError() {
        const Keychain keychain(QStringLiteral("app.tiklo.Tiklo.test-never-written"));
        QCOMPARE(await(keychain.read()), std::nullopt);
        await(keychain.remove()); // deleting nothing is fine too
    }

    // Both names are written out because they identify the stored item: with either changed, a
    // token saved earlier would no longer be found.
    void theAppItemUsesTheAppId() {
        QCOMPARE(Keychain().service(), QStringLiteral("app.tiklo.Tiklo"));
        QCOMPARE(QString::fromLatin1(Keychain::account),
                 QStringLiteral("timebutler-personal-token"));
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
