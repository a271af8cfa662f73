// sign-release run as a publisher runs it: keygen's key file and printed public key,
// sign's latest.json checked with libsodium against the zip's exact bytes, and every
// refusal leaving the folder as it was.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>

namespace {

// The -1 remains when the tool could not start or crashed. No test expects it, so such a run fails
// on its exit code instead of passing for a refusal.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the tool to its end in the given folder, which is what relative names in args refer to.
// Arguments go straight to the program without a shell, so spaces, quotes and line breaks arrive
// as written.
Run runTool(const QString& folder, const QStringList& args, mode_t mask = 022) {
    QProcess process;
    process.setWorkingDirectory(folder);
    // Runs in the child between fork and exec, so the mask applies to the tool alone and the files
    // the test writes itself keep the test's own umask.
    process.setChildProcessModifier([mask] { ::umask(mask); });
    process.start(QStringLiteral(SIGN_RELEASE), args);
    // -1 means no time limit. waitForFinished() also returns false when the program never started,
    // so both that and a crash end in the default Run.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// An unreadable file and an empty one both give an empty array, so callers compare with content
// they know or check the result in some other way.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Permissions are set after the file exists, because a mode set explicitly is not cut down by the
// umask. The key mode tests need exactly 0644, 0640 and 0602, whatever umask the test runs under.
bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.setPermissions(permissions);
}

// Mode 0600, the base the other modes are built on: adding ReadGroup gives 0640, and adding
// ReadOther to that gives 0644.
constexpr QFile::Permissions Private = QFile::ReadOwner | QFile::WriteOwner;

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky, so a
// stray special bit would show too. A missing file gives 0, which can't match the 0600 the callers
// expect.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Qt's default decoding skips characters outside the alphabet, which would hide stray output
// around a key. Here they make the result empty, so callers strip the line end before passing text
// in.
std::optional<QByteArray> strictBase64(const QByteArray& text) {
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// The lengths are checked first because libsodium gets bare pointers and reads a fixed 64 bytes of
// signature and 32 of key; shorter arrays would be read past their end. It returns 0 for a
// signature that matches.
bool verifies(const QByteArray& signature, const QByteArray& bytes, const QByteArray& publicKey) {
    if (signature.size() != qsizetype(crypto_sign_BYTES) ||
        publicKey.size() != qsizetype(crypto_sign_PUBLICKEYBYTES))
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(bytes.constData()), quint64(bytes.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

// A bundle zip as the bundle target makes one: Tiklo.app at the root, an
// executable bin/tiklo.
QString makeZip(const QString& folder, const QString& name) {
    // Built in a folder of its own so that the archive can be made from inside it: tar runs in
    // stage, and entry names then begin with Tiklo.app and not with a temporary path.
    QDir(folder).mkpath(QStringLiteral("stage/Tiklo.app/bin"));
    const QString program = folder + QStringLiteral("/stage/Tiklo.app/bin/tiklo");
    writeFile(program, QByteArrayLiteral("#!/bin/sh\necho tiklo\n"),
              Private | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    writeFile(folder + QStringLiteral("/stage/Tiklo.app/Info.json"),
              QByteArrayLiteral("{\"CFBundleVersion\": \"7\"}\n"), Private);
    QProcess tar;
    tar.setWorkingDirectory(folder + QStringLiteral("/stage"));
    // CMake's built-in tar writes the zip, so the test needs no separate zip program. The output
    // path is absolute because the working directory is stage.
    tar.start(QStringLiteral(CMAKE_COMMAND),
              {QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("cf"),
               folder + QLatin1Char('/') + name, QStringLiteral("--format=zip"),
               QStringLiteral("Tiklo.app")});
    tar.waitForFinished(-1);
    // Leaves just the zip behind, so the folder listings the tests compare don't pick up the
    // staging files.
    QDir(folder + QStringLiteral("/stage")).removeRecursively();
    return folder + QLatin1Char('/') + name;
}

} // namespace

// Each test works in a temporary folder of its own, so no key or feed carries over to the next.
// keygen() stands above the private slots because Qt Test runs private slots as tests.
class SignReleaseTest : public QObject {
    Q_OBJECT

    // Makes a key pair with the tool itself; returns the printed public key.
    QByteArray keygen(const QString& folder, const QString& keyFile) {
        // The result is the raw key, not its base64 text. It is empty when the run failed or
        // printed something other than strict base64, and verifies() turns an empty key down by
        // its length.
        const Run run =
            runTool(folder, {QStringLiteral("keygen"), QStringLiteral("--key"), keyFile});
        if (run.exitCode != 0)
            return {};
        return strictBase64(run.out.trimmed()).value_or(QByteArray());
    }

private slots:
    // Qt Test calls this before the other tests, and libsodium has to be initialised before use.
    // sodium_init() returns 0 the first time, 1 if that was already done and -1 on failure, hence
    // >= 0.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }

    // The umask can only take permissions away. With 0, a file created with the common mode 0666
    // would stay open to everyone, so that row shows the tool asks for 0600 itself.
    void keygenWritesAPrivateKeyAndPrintsItsPublicHalf_data() {
        QTest::addColumn<int>("umask");
        QTest::newRow("usual umask") << 022;
        QTest::newRow("no umask") << 0;
        QTest::newRow("strict umask") << 077;
    }
    void keygenWritesAPrivateKeyAndPrintsItsPublicHalf() {
        QFETCH(int, umask);
        QTemporaryDir dir;
        const Run run = runTool(
            dir.path(),
            {QStringLiteral("keygen"), QStringLiteral("--key"), QStringLiteral("release.key")},
            mode_t(umask));
        QCOMPARE(run.exitCode, 0);

        const QString keyPath = dir.filePath(QStringLiteral("release.key"));
        QCOMPARE(modeOf(keyPath), mode_t(0600));

        // One line, the form -DTIKLO_UPDATE_PUBLIC_KEY takes.
        const QByteArray printed = run.out.trimmed();
        // Standard output is the key and a single line end with nothing around it, so a script can
        // capture it as it is.
        QCOMPARE(run.out, printed + '\n');
        // 32 bytes are 256 bits. 43 base64 characters hold 258, so the last one carries two zero
        // bits and can only be one of 16 letters and digits whose value is a multiple of 4 (A is
        // 0, E is 4, 8 is 60). One "=" fills the text up to 44 characters.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]=$"))
                     .match(QString::fromLatin1(printed))
                     .hasMatch(),
                 printed.constData());
        const auto publicKey = strictBase64(printed);
        QVERIFY(publicKey);
        QCOMPARE(publicKey->size(), qsizetype(crypto_sign_PUBLICKEYBYTES));

        // Base64 of libsodium's 64-byte secret key and a newline; its public half
        // is the printed key.
        const QByteArray text = readFile(keyPath);
        QVERIFY(text.endsWith('\n'));
        const auto secret = strictBase64(text.trimmed());
        QVERIFY(secret);
        QCOMPARE(secret->size(), qsizetype(crypto_sign_SECRETKEYBYTES));
        // Sized beforehand, as libsodium writes 32 bytes straight through the pointer.
        QByteArray derived(crypto_sign_PUBLICKEYBYTES, '\0');
        // An Ed25519 secret key in libsodium is the 32-byte seed followed by the public key, and
        // this call reads out that second half. The comparison therefore ties the key file to the
        // printed line.
        crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(derived.data()),
                                     reinterpret_cast<const unsigned char*>(secret->constData()));
        QCOMPARE(derived, *publicKey);

        // The secret is never shown.
        QVERIFY(!run.out.contains(text.trimmed()));
        QVERIFY(!run.err.contains(text.trimmed()));
        // The first 20 characters alone must not appear either, so an error message that quotes
        // just the start of the key is caught as well.
        QVERIFY(!run.err.contains(text.trimmed().left(20)));
    }

    // Without --key the file gets a fixed name in the working directory, with the same 0600 mode.
    void keygenWritesToTheCurrentFolderByDefault() {
        QTemporaryDir dir;
        const Run run = runTool(dir.path(), {QStringLiteral("keygen")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(modeOf(dir.filePath(QStringLiteral("tiklo-release.key"))), mode_t(0600));
    }

    void keygenNeverOverwrites() {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("release.key"));
        QVERIFY(
            writeFile(existing, QByteArrayLiteral("the key that signs every release\n"), Private));
        Run run = runTool(dir.path(), {QStringLiteral("keygen"), QStringLiteral("--key"),
                                       QStringLiteral("release.key")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("already exists"), run.err.constData());
        QVERIFY(run.out.isEmpty());
        // The refusal has to come before the file is opened for writing: opening with truncation
        // would already have lost the old key, even with the right exit code.
        QCOMPARE(readFile(existing), QByteArrayLiteral("the key that signs every release\n"));

        // Nor follows a link planted where the key goes.
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        // The link's target does not exist, so a check that follows the link finds nothing there,
        // and a plain create would then write the secret to the target. Both the exit code and the
        // missing target are checked.
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("planted.key"))));
        run = runTool(dir.path(), {QStringLiteral("keygen"), QStringLiteral("--key"),
                                   QStringLiteral("planted.key")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!QFile::exists(target));
    }

    void signWritesAFeedWhoseSignatureCoversTheZip() {
        QTemporaryDir dir;
        const QByteArray publicKey = keygen(dir.path(), QStringLiteral("release.key"));
        QVERIFY(!publicKey.isEmpty());
        // A second, equally valid pair, used further down to show that the signature belongs to
        // one key and not just to a well-formed one.
        const QByteArray otherKey = keygen(dir.path(), QStringLiteral("other.key"));
        const QString zip = makeZip(dir.path(), QStringLiteral("Tiklo-0.2.0.zip"));
        const QByteArray bytes = readFile(zip);
        // The start of a zip that has entries. It confirms that makeZip() produced an archive
        // before anything is concluded from signing it.
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        // An earlier release's feed is replaced.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("latest.json")), "{\"build\": 6}",
                          Private | QFile::ReadOther));

        const Run run = runTool(
            dir.path(), {QStringLiteral("sign"), zip, QStringLiteral("--version"),
                         QStringLiteral("0.2.0"), QStringLiteral("--build"), QStringLiteral("7"),
                         QStringLiteral("--key"), QStringLiteral("release.key")});
        QCOMPARE(run.exitCode, 0);
        // Success is silent on standard error, so output there can be taken as a sign of trouble.
        QVERIFY2(run.err.isEmpty(), run.err.constData());

        QJsonParseError error{};
        const QJsonDocument feed =
            QJsonDocument::fromJson(readFile(dir.filePath(QStringLiteral("latest.json"))), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject release = feed.object();
        QStringList keys = release.keys();
        keys.sort();
        // The exact set of keys: nothing survives from the old feed, and "notes" is absent when
        // none were given rather than present and empty.
        QCOMPARE(keys, (QStringList{QStringLiteral("build"), QStringLiteral("file"),
                                    QStringLiteral("signature"), QStringLiteral("size"),
                                    QStringLiteral("version")}));
        QCOMPARE(release.value(QStringLiteral("version")).toString(), QStringLiteral("0.2.0"));
        // The build must be a JSON number, not the string "7". The -1 below is what toInteger()
        // falls back to when the value is missing or not a whole number, so it can't be mistaken
        // for 7.
        QVERIFY(release.value(QStringLiteral("build")).isDouble());
        QCOMPARE(release.value(QStringLiteral("build")).toInteger(-1), qint64(7));
        // The zip was passed with its full path, yet the feed holds the bare file name; the
        // publisher's own folders stay out of it.
        QCOMPARE(release.value(QStringLiteral("file")).toString(),
                 QStringLiteral("Tiklo-0.2.0.zip"));
        QCOMPARE(release.value(QStringLiteral("size")).toInteger(-1), qint64(bytes.size()));

        const auto signature =
            strictBase64(release.value(QStringLiteral("signature")).toString().toLatin1());
        QVERIFY(signature);
        QCOMPARE(signature->size(), qsizetype(crypto_sign_BYTES));
        QVERIFY(verifies(*signature, bytes, publicKey));

        // Any other bytes, or another key, do not verify.
        QByteArray changed = bytes;
        // Flips the lowest bit of the middle byte, the smallest change there can be, away from the
        // headers at either end.
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x01);
        QVERIFY(!verifies(*signature, changed, publicKey));
        // The signed bytes are all still there, followed by one zero; the signature has to cover
        // the length too.
        QVERIFY(!verifies(*signature, bytes + '\0', publicKey));
        QVERIFY(!verifies(*signature, bytes, otherKey));

        // The zip itself is untouched, and the feed is the folder's only new file.
        QCOMPARE(readFile(zip), bytes);
        // Hidden files are listed as well, so a temporary file left behind under a dotted name
        // would show. latest.json was there before, so it counts as replaced and not added.
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files,
                 (QStringList{QStringLiteral("Tiklo-0.2.0.zip"), QStringLiteral("latest.json"),
                              QStringLiteral("other.key"), QStringLiteral("release.key")}));
    }

    void signTakesTheFileNameAndNotesGiven() {
        QTemporaryDir dir;
        const QByteArray publicKey = keygen(dir.path(), QStringLiteral("release.key"));
        const QString zip = makeZip(dir.path(), QStringLiteral("bundle.zip"));
        // Non-ASCII quotes, a line break, a backslash and plain quotes: characters that must
        // survive both the command line and JSON escaping.
        const QString notes =
            QStringLiteral("Fixes the “Stop” form.\nPaths like C:\\x and \"quotes\" "
                           "stay as they are.");
        // Also covers the other ways to write a command: a zip relative to the working folder, a
        // version with a space, and --build=12 joined by an equals sign.
        const Run run =
            runTool(dir.path(), {QStringLiteral("sign"), QStringLiteral("bundle.zip"),
                                 QStringLiteral("--version"), QStringLiteral("0.3.0 beta"),
                                 QStringLiteral("--build=12"), QStringLiteral("--notes"), notes,
                                 QStringLiteral("--file"), QStringLiteral("releases/Tiklo-12.zip"),
                                 QStringLiteral("--key"), QStringLiteral("release.key")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject release =
            QJsonDocument::fromJson(readFile(dir.filePath(QStringLiteral("latest.json")))).object();
        // --file replaces the name in the feed and may contain a folder. No such file exists here,
        // so the value is taken as text, and the signature still covers bundle.zip.
        QCOMPARE(release.value(QStringLiteral("file")).toString(),
                 QStringLiteral("releases/Tiklo-12.zip"));
        QCOMPARE(release.value(QStringLiteral("notes")).toString(), notes);
        QCOMPARE(release.value(QStringLiteral("version")).toString(), QStringLiteral("0.3.0 beta"));
        QCOMPARE(release.value(QStringLiteral("build")).toInteger(-1), qint64(12));
        const auto signature =
            strictBase64(release.value(QStringLiteral("signature")).toString().toLatin1());
        // The optional is tested first, since dereferencing it when decoding failed would be
        // undefined.
        QVERIFY(signature && verifies(*signature, readFile(zip), publicKey));
    }

    // A zip without entries is still a zip: only its end record.
    void signTakesAnEmptyArchive() {
        QTemporaryDir dir;
        const QByteArray publicKey = keygen(dir.path(), QStringLiteral("release.key"));
        // Four signature bytes and 18 zeros make the 22-byte end record, the smallest possible
        // zip. It starts with PK 05 06 instead of PK 03 04, so a check for the usual start alone
        // would wrongly refuse it.
        const QByteArray empty = QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');
        QVERIFY(writeFile(dir.filePath(QStringLiteral("empty.zip")), empty, Private));
        const Run run =
            runTool(dir.path(),
                    {QStringLiteral("sign"), QStringLiteral("empty.zip"),
                     QStringLiteral("--version"), QStringLiteral("1"), QStringLiteral("--build"),
                     QStringLiteral("1"), QStringLiteral("--key"), QStringLiteral("release.key")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject release =
            QJsonDocument::fromJson(readFile(dir.filePath(QStringLiteral("latest.json")))).object();
        QCOMPARE(release.value(QStringLiteral("size")).toInteger(-1), qint64(22));
        const auto signature =
            strictBase64(release.value(QStringLiteral("signature")).toString().toLatin1());
        QVERIFY(signature && verifies(*signature, empty, publicKey));
    }

    // Each row is a command line, its exit code and a fragment of the message. Most rows start
    // from one valid command and change a single thing, so the refusal can be traced to that
    // change.
    void refusalsLeaveEverythingAsItWas_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        const auto sign = [](QStringList rest) {
            return QStringList{QStringLiteral("sign")} + rest;
        };
        const QStringList good{QStringLiteral("t.zip"),   QStringLiteral("--version"),
                               QStringLiteral("1.0"),     QStringLiteral("--build"),
                               QStringLiteral("5"),       QStringLiteral("--key"),
                               QStringLiteral("good.key")};
        // Replaces the option's value if the valid command has it, otherwise appends both. "--key"
        // with "open.key" takes the place of good.key, while "--sig" with "x" is added at the end.
        const auto with = [&](const QString& option, const QString& value) {
            QStringList args = good;
            const qsizetype at = args.indexOf(option);
            if (at >= 0)
                args[at + 1] = value;
            else
                args << option << value;
            return sign(args);
        };
        // Takes out the option together with its value, so it must be given one that the valid
        // command contains. Without --build, "t.zip --version 1.0 --key good.key" remains.
        const auto without = [&](const QString& option) {
            QStringList args = good;
            const qsizetype at = args.indexOf(option);
            args.remove(at, 2);
            return sign(args);
        };
        const auto zip = [&](const QString& name) {
            QStringList args = good;
            args[0] = name;
            return sign(args);
        };

        // Usage errors: exit code 2 and the usage.
        QTest::newRow("no command") << QStringList{} << 2 << "a command is needed";
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("publish")} << 2 << "unknown command";
        QTest::newRow("keygen with an argument")
            << QStringList{QStringLiteral("keygen"), QStringLiteral("extra")} << 2
            << "takes no argument";
        // mid(1) drops the zip, which comes first in the valid command.
        QTest::newRow("no zip") << sign(good.mid(1)) << 2 << "needs the zip";
        QTest::newRow("two zips") << sign(QStringList{QStringLiteral("t.zip")} + good) << 2
                                  << "one zip";
        QTest::newRow("no version")
            << without(QStringLiteral("--version")) << 2 << "needs --version";
        QTest::newRow("no build") << without(QStringLiteral("--build")) << 2 << "needs --build";
        QTest::newRow("unknown option")
            << with(QStringLiteral("--sig"), QStringLiteral("x")) << 2 << "unknown option --sig";
        // Moves --build to the very end with nothing after it. In its old place, the next option
        // could have been taken for its value.
        QTest::newRow("option without value")
            << without(QStringLiteral("--build")) + QStringList{QStringLiteral("--build")} << 2
            << "--build needs a value";
        // A repeated option is refused rather than the last one winning, so the 6 does not
        // silently replace the 5.
        QTest::newRow("option twice")
            << sign(good + QStringList{QStringLiteral("--build"), QStringLiteral("6")}) << 2
            << "given twice";

        // Bad values: exit code 1 and one sentence.
        QTest::newRow("empty version")
            << with(QStringLiteral("--version"), QString()) << 1 << "version must not be empty";
        QTest::newRow("blank version") << with(QStringLiteral("--version"), QStringLiteral("  "))
                                       << 1 << "version must not be empty";
        // Forms that lenient number parsing might let through: trailing letters, a sign, a
        // fraction, nothing at all. 2147483648 is 2^31, one more than a signed 32-bit integer
        // holds, and 99999999999 is beyond 32 bits altogether. Zero is refused too, so builds
        // start at 1.
        for (const char* build : {"12a", "0", "-3", "+5", "1.5", "", "2147483648", "99999999999"})
            QTest::addRow("build \"%s\"", build)
                << with(QStringLiteral("--build"), QString::fromLatin1(build)) << 1
                << "build number must be a whole number";
        QTest::newRow("empty file name")
            << with(QStringLiteral("--file"), QString()) << 1 << "--file must name";
        QTest::newRow("missing zip")
            << zip(QStringLiteral("missing.zip")) << 1 << "can't read missing.zip";
        QTest::newRow("zip is a folder") << zip(QStringLiteral("folder")) << 1 << "is a folder";
        QTest::newRow("not a zip") << zip(QStringLiteral("notes.txt")) << 1 << "not a zip archive";
        // A file of no bytes at all, unlike the 22-byte archive without entries that
        // signTakesAnEmptyArchive() expects to be accepted.
        QTest::newRow("empty file") << zip(QStringLiteral("empty.zip")) << 1 << "not a zip archive";
        QTest::newRow("missing key") << with(QStringLiteral("--key"), QStringLiteral("none.key"))
                                     << 1 << "can't read the key file none.key";
        // The open, group and writable files hold the same text as good.key, so their mode alone
        // is the reason for the refusal. The message must name that mode and, here, the command
        // that mends it.
        QTest::newRow("key readable by everyone")
            << with(QStringLiteral("--key"), QStringLiteral("open.key")) << 1
            << "mode 0644); make it private with \"chmod 600 open.key\"";
        QTest::newRow("key readable by the group")
            << with(QStringLiteral("--key"), QStringLiteral("group.key")) << 1 << "mode 0640)";
        QTest::newRow("key writable by others")
            << with(QStringLiteral("--key"), QStringLiteral("writable.key")) << 1 << "mode 0602)";
        QTest::newRow("garbage key") << with(QStringLiteral("--key"), QStringLiteral("garbage.key"))
                                     << 1 << "garbage.key is not a release signing key";
        QTest::newRow("key with halves that don't belong together")
            << with(QStringLiteral("--key"), QStringLiteral("mixed.key")) << 1
            << "mixed.key is not a release signing key";
        // Valid base64, but 32 bytes where a secret key has 64, so the length gives it away.
        QTest::newRow("public key as key file")
            << with(QStringLiteral("--key"), QStringLiteral("public.key")) << 1
            << "public.key is not a release signing key";
        QTest::newRow("key is a folder") << with(QStringLiteral("--key"), QStringLiteral("folder"))
                                         << 1 << "folder is not a release signing key";
    }
    void refusalsLeaveEverythingAsItWas() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        QTemporaryDir dir;
        // The whole set of files is made for each row, though a row uses just a few of them. The
        // starting state is then the same throughout and one comparison at the end fits all rows.
        const QByteArray publicKey = keygen(dir.path(), QStringLiteral("good.key"));
        QVERIFY(!publicKey.isEmpty());
        const QByteArray secretText = readFile(dir.filePath(QStringLiteral("good.key")));
        makeZip(dir.path(), QStringLiteral("t.zip"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "Release notes\n", Private));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("empty.zip")), {}, Private));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("open.key")), secretText,
                          Private | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("group.key")), secretText,
                          Private | QFile::ReadGroup));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("writable.key")), secretText,
                          Private | QFile::WriteOther));
        QVERIFY(
            writeFile(dir.filePath(QStringLiteral("garbage.key")), "not a key at all\n", Private));
        // 64 random bytes have the right length and encoding, but their second half is not the
        // public key of the first, except by a negligible chance. Only a check that the halves
        // match can refuse this file.
        QByteArray mixed(crypto_sign_SECRETKEYBYTES, '\0');
        randombytes_buf(mixed.data(), size_t(mixed.size()));
        QVERIFY(
            writeFile(dir.filePath(QStringLiteral("mixed.key")), mixed.toBase64() + '\n', Private));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("public.key")), publicKey.toBase64() + '\n',
                          Private));
        const QByteArray oldFeed = QByteArrayLiteral("{\"build\": 4}\n");
        QVERIFY(writeFile(dir.filePath(QStringLiteral("latest.json")), oldFeed, Private));
        // Taken after the last file is written and before the tool runs. It includes folders and
        // hidden names, so a leftover of either kind shows.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        const Run run = runTool(dir.path(), args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
        QVERIFY(run.err.startsWith("sign-release: "));
        // The two kinds of refusal look different: a usage error adds the usage text, while a bad
        // value stays at exactly one line.
        if (exitCode == 2)
            QVERIFY(run.err.contains("Usage:"));
        else
            QCOMPARE(run.err.count('\n'), qsizetype(1));
        // Refusals go to standard error alone, so a script reading standard output gets nothing it
        // could mistake for a result.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.contains(secretText.trimmed()));

        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        // The name list can't show a rewritten file, so the old feed is compared by content: a
        // refused run must not leave a feed truncated or half replaced.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("latest.json"))), oldFeed);
        // The listing above does not look inside folders, so this one is checked on its own; two
        // rows pass it as the zip or the key.
        QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
    }
};

// No window or display is involved; a QCoreApplication is enough for QProcess.
QTEST_GUILESS_MAIN(SignReleaseTest)
#include "tst_sign_release.moc"
