// sign-release: the publisher's side of updates. `keygen` makes the Ed25519 key pair
// whose public half a release build carries; `sign` signs a bundle zip and writes the
// feed's latest.json beside it. Run without arguments for the usage.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returned through fail(). An empty version or a bad build number ends with this code too, because
// sign() reports those values through fail() and not through usage().
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// A key file is 89 bytes; anything much larger is not one.
constexpr qint64 MaxKeyFileSize = 4096;

const char* const UsageText =
    "Usage:\n"
    "  sign-release keygen [--key FILE]\n"
    "      Makes a new signing key pair. Writes the secret key as Base64 text to FILE\n"
    "      (default tiklo-release.key, created with mode 0600, never overwritten) and\n"
    "      prints the public key: the value for -DTIKLO_UPDATE_PUBLIC_KEY.\n"
    "  sign-release sign ZIP --version V --build N [--notes TEXT] [--file NAME] [--key FILE]\n"
    "      Signs the bundle zip with the secret key in FILE (default tiklo-release.key)\n"
    "      and writes latest.json beside the zip. NAME is the zip's name on the feed\n"
    "      (default its file name); N is a whole number from 1 up.\n";

QString defaultKeyFile() {
    return QStringLiteral("tiklo-release.key");
}

// Encodes for the locale, the counterpart of the fromLocal8Bit() that main() uses on the
// arguments, so file names come out as they were typed.
void printTo(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// One readable sentence on standard error.
int fail(const QString& sentence) {
    printTo(stderr, QStringLiteral("sign-release: %1\n").arg(sentence));
    return ExitFailed;
}

// Both the problem and the usage go to standard error, which leaves standard output to the
// results.
int usage(const QString& problem) {
    printTo(stderr, QStringLiteral("sign-release: %1\n").arg(problem));
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

// Must be called before anything else can change errno, so callers that still have to close a
// descriptor store the text first.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Options are keyed by name without the dashes. An absent option and one given an empty value
// differ: only the second is in the hash.
struct Arguments {
    QStringList positional;
    QHash<QString, QString> options;
};

// Splits `args` into positionals and the options named in `known`, each taking a
// value as "--name VALUE" or "--name=VALUE". A problem is returned in `problem`.
std::optional<Arguments> parseArguments(const QStringList& args, const QStringList& known,
                                        QString& problem) {
    Arguments parsed;
    // Set by a bare "--", after which even a name that begins with two dashes counts as a
    // positional.
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Only two dashes mark an option. Something like "-k" becomes a positional, and the
        // command then judges it as one.
        if (onlyPositional || !arg.startsWith(QLatin1String("--"))) {
            parsed.positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        QString name = arg.mid(2);
        // Stays empty for "--notes", which takes the next argument, but holds an empty string for
        // "--notes=", which does not.
        std::optional<QString> value;
        // Splits at the first equals sign, so a value may contain more of them: "--notes=a=b"
        // gives the name "notes" and the value "a=b".
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        if (!known.contains(name)) {
            problem = QStringLiteral("unknown option %1.").arg(arg);
            return std::nullopt;
        }
        if (parsed.options.contains(name)) {
            problem = QStringLiteral("--%1 is given twice.").arg(name);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                problem = QStringLiteral("--%1 needs a value.").arg(name);
                return std::nullopt;
            }
            // The increment steps over the value so that the loop doesn't read it again. It is
            // taken as it stands, even when it begins with dashes.
            value = args.at(++i);
        }
        parsed.options.insert(name, *value);
    }
    return parsed;
}

// The 64-byte libsodium secret key (seed, then public half), wiped when it goes.
struct SecretKey {
    unsigned char bytes[crypto_sign_SECRETKEYBYTES] = {};

    SecretKey() = default;
    // Not copyable, so that the one destructor call wipes the one place where this object's secret
    // lives.
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
    // sodium_memzero() is not optimised away, as a plain memset() on memory about to vanish could
    // be.
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }

    // Copies the public half stored in the last 32 bytes; it does not derive it from the seed. For
    // a key read from a file, isWellFormed() is what shows that the two halves belong together.
    QByteArray publicKey() const {
        QByteArray key(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
        crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(key.data()), bytes);
        return key;
    }
};

// data() detaches an array that shares its buffer, so then only its own copy is overwritten.
// Whoever holds the buffer last has to be wiped as well.
void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

// True when `key` is a secret key whose public half belongs to its seed, as a key
// that libsodium made always is.
bool isWellFormed(const SecretKey& key) {
    // Builds the whole key pair again from the first 32 bytes and compares all 64. The seeds are
    // equal by construction, so a difference can only lie in the public half: 64 arbitrary bytes
    // have the right size but fail here.
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    SecretKey rebuilt;
    crypto_sign_ed25519_sk_to_seed(seed, key.bytes);
    crypto_sign_seed_keypair(publicKey, rebuilt.bytes, seed);
    // The seed is as secret as the key itself. `rebuilt` is wiped by its destructor, and the
    // public half needs no wiping.
    sodium_memzero(seed, sizeof seed);
    return sodium_memcmp(rebuilt.bytes, key.bytes, sizeof key.bytes) == 0;
}

// write() may take only part of the data, so the loop goes on from where it stopped: of 88 bytes
// with 50 taken, 38 are left. An interrupted call is repeated, and a result of 0 counts as failure
// so that the loop can't spin.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Reads the secret key the way ssh reads a private key: a regular file that no one
// but its owner may read or write, holding exactly what keygen wrote.
std::optional<QString> readKey(const QString& path, SecretKey& key) {
    // The result is the problem, not the key: nullopt means success with `key` filled in, and a
    // string is the sentence to show. After a problem `key` may still hold bytes that were
    // rejected, so it must not be used.
    const QByteArray name = QFile::encodeName(path);
    // O_NOCTTY keeps a terminal named by mistake from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QStringLiteral("can't read the key file %1: %2.").arg(path, errnoText());
    struct stat st {};
    // Asks the open descriptor and not the path, so the file that is checked is the very file that
    // is read below, even if the name is moved meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxKeyFileSize) {
        ::close(fd);
        return QStringLiteral("%1 is not a release signing key (sign-release keygen makes one).")
            .arg(path);
    }
    // 077 covers all the bits of group and others: 0600 leaves 0 and passes, while 0640 leaves 040
    // and is refused, with the message showing "0640".
    if ((st.st_mode & 077) != 0) {
        ::close(fd);
        return QStringLiteral("the key file %1 is open to other users (mode %2); make it private "
                              "with \"chmod 600 %1\".")
            .arg(path)
            .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    }
    // Allocated at full size at once. A buffer that grew while reading could leave pieces of the
    // secret behind in freed memory.
    QByteArray text(qsizetype(st.st_size), '\0');
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Taken before close(), which may set errno itself.
            const QString reason = errnoText();
            ::close(fd);
            wipe(text);
            return QStringLiteral("can't read the key file %1: %2.").arg(path, reason);
        }
        // The file ended before the size that fstat() gave; the text is cut to what was read, and
        // the checks below decide whether it is still a key.
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    text.truncate(got);

    // Drops the newline that keygen writes after the text.
    QByteArray encoded = text.trimmed();
    wipe(text);
    // Without this flag Qt skips characters that are not Base64, and a damaged file could still
    // decode to something.
    auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    wipe(encoded);
    // 64 bytes make 88 characters of Base64, which with the newline are the 89 bytes of a key
    // file.
    const bool fits = decoded && decoded.decoded.size() == qsizetype(sizeof key.bytes);
    if (fits)
        std::memcpy(key.bytes, decoded.decoded.constData(), sizeof key.bytes);
    wipe(decoded.decoded);
    if (!fits || !isWellFormed(key))
        return QStringLiteral("%1 is not a release signing key (sign-release keygen makes one).")
            .arg(path);
    return std::nullopt;
}

int keygen(const QStringList& args) {
    QString problem;
    const auto parsed = parseArguments(args, {QStringLiteral("key")}, problem);
    if (!parsed)
        return usage(problem);
    if (!parsed->positional.isEmpty())
        return usage(QStringLiteral("keygen takes no argument \"%1\".").arg(parsed->positional[0]));
    // The default applies only when the option is absent; "--key=" yields an empty path, which the
    // next check refuses.
    const QString path = parsed->options.value(QStringLiteral("key"), defaultKeyFile());
    if (path.isEmpty())
        return usage(QStringLiteral("--key needs a file name."));

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    SecretKey secret;
    crypto_sign_keypair(publicKey, secret.bytes);

    // Created private: there is never a moment when others could open it.
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL joins the test for an existing file and its creation into one step, so a file that
    // appears in between can't be overwritten either. EEXIST below is its answer.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return fail(QStringLiteral("%1 already exists; a key is never overwritten, so move it "
                                       "away or choose another --key.")
                            .arg(path));
        return fail(QStringLiteral("can't create the key file %1: %2.").arg(path, errnoText()));
    }
    // Base64 text and a newline, the newline written on its own so that no second
    // copy of the text is left in memory.
    QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(secret.bytes), sizeof secret.bytes)
            .toBase64();
    // A umask may have taken the owner's bits too; only the owner's are added back.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, text) &&
                         writeAll(fd, QByteArrayLiteral("\n")) && ::fsync(fd) == 0;
    const QString reason = errnoText();
    // Runs whether or not the write succeeded. fromRawData() only borrows the key's bytes, so this
    // text is the one further copy made here.
    wipe(text);
    // close() stands first in the condition so that it is called in either case. A partly written
    // file is removed, or the next run would stop at it as an existing key.
    if (::close(fd) != 0 || !written) {
        ::unlink(name.constData());
        return fail(QStringLiteral("can't write the key file %1: %2.").arg(path, reason));
    }

    const QByteArray publicText =
        QByteArray::fromRawData(reinterpret_cast<const char*>(publicKey), sizeof publicKey)
            .toBase64();
    // The key alone goes to standard output and the advice to standard error, so a script can
    // capture the value directly.
    printTo(stdout, QString::fromLatin1(publicText) + QLatin1Char('\n'));
    printTo(stderr, QStringLiteral("Wrote the secret key to %1. Keep it private and safe: whoever "
                                   "holds it can publish updates, and without it no update "
                                   "reaches the builds that carry the public key above.\n")
                        .arg(path));
    return EXIT_SUCCESS;
}

// A whole decimal number from 1 to INT_MAX, the range of the app's own build number.
std::optional<qint64> parseBuild(const QString& text) {
    // At most 10 digits, as many as INT_MAX has. The largest match, 9999999999, fits a qint64, so
    // the conversion can't overflow before the range is checked. Signs and hex are turned away,
    // and leading zeros are fine: "007" is 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 build = text.toLongLong();
    if (build < 1 || build > INT_MAX)
        return std::nullopt;
    return build;
}

// The first signature opens a zip's first file entry; the second is the end record, with which an
// archive without entries begins. Only these four bytes are looked at, so this catches a wrong
// file and not a damaged archive.
bool looksLikeZip(const QByteArray& bytes) {
    return bytes.startsWith(QByteArrayLiteral("PK\x03\x04")) ||
           bytes.startsWith(QByteArrayLiteral("PK\x05\x06"));
}

// Works from the cheap checks to the lasting effect: arguments, key, zip, signature, and the feed
// file last. Each failure returns before that write, so an earlier latest.json stays as it was.
int sign(const QStringList& args) {
    QString problem;
    const auto parsed =
        parseArguments(args,
                       {QStringLiteral("version"), QStringLiteral("build"), QStringLiteral("notes"),
                        QStringLiteral("file"), QStringLiteral("key")},
                       problem);
    if (!parsed)
        return usage(problem);
    if (parsed->positional.size() != 1)
        return usage(parsed->positional.isEmpty()
                         ? QStringLiteral("sign needs the zip to sign.")
                         : QStringLiteral("sign takes one zip, not \"%1\" as well.")
                               .arg(parsed->positional[1]));
    // Only presence is a matter of usage; the values themselves are checked further down.
    for (const char* required : {"version", "build"}) {
        if (!parsed->options.contains(QLatin1String(required)))
            return usage(QStringLiteral("sign needs --%1.").arg(QLatin1String(required)));
    }
    const QString zipPath = parsed->positional[0];
    const QString version = parsed->options.value(QStringLiteral("version"));
    const QString buildText = parsed->options.value(QStringLiteral("build"));
    const QString keyPath = parsed->options.value(QStringLiteral("key"), defaultKeyFile());

    if (version.trimmed().isEmpty())
        return fail(QStringLiteral("the version must not be empty."));
    const auto build = parseBuild(buildText);
    if (!build)
        return fail(QStringLiteral("the build number must be a whole number from 1 to %1, not "
                                   "\"%2\".")
                        .arg(INT_MAX)
                        .arg(buildText));
    // The default is the last part of the path, so "out/app.zip" becomes "app.zip". The option
    // changes only the name in the feed; the zip itself is not renamed.
    const QString fileName =
        parsed->options.value(QStringLiteral("file"), QFileInfo(zipPath).fileName());
    if (fileName.trimmed().isEmpty())
        return fail(QStringLiteral("--file must name the zip on the feed."));

    SecretKey secret;
    if (const auto keyProblem = readKey(keyPath, secret))
        return fail(*keyProblem);

    const QFileInfo zipInfo(zipPath);
    if (zipInfo.isDir())
        return fail(QStringLiteral("%1 is a folder, not a zip archive.").arg(zipPath));
    QFile zip(zipPath);
    if (!zip.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("can't read %1: %2.").arg(zipPath, zip.errorString()));
    // Held in memory as a whole, so the zip check, the signature and the size in the feed all
    // concern the same bytes, even if the file changes meanwhile.
    const QByteArray bytes = zip.readAll();
    // readAll() returns what it had when a read fails, so only error() tells a cut-off zip from a
    // short one.
    if (zip.error() != QFileDevice::NoError)
        return fail(QStringLiteral("can't read %1: %2.").arg(zipPath, zip.errorString()));
    zip.close();
    if (!looksLikeZip(bytes))
        return fail(QStringLiteral("%1 is not a zip archive.").arg(zipPath));

    unsigned char signature[crypto_sign_BYTES];
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The null pointer stands for the signature's length, which is not needed because it is always
    // crypto_sign_BYTES.
    crypto_sign_detached(signature, nullptr, data, quint64(bytes.size()), secret.bytes);
    const QByteArray publicKey = secret.publicKey();
    // Verifies against the same public half that is printed at the end, before the feed file is
    // touched.
    if (crypto_sign_verify_detached(
            signature, data, quint64(bytes.size()),
            reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return fail(QStringLiteral("the new signature does not verify with the key's public half, "
                                   "so nothing was written."));

    QJsonObject release{
        {QStringLiteral("version"), version},
        {QStringLiteral("build"), *build},
        {QStringLiteral("file"), fileName},
        {QStringLiteral("size"), qint64(bytes.size())},
        {QStringLiteral("signature"),
         QString::fromLatin1(
             QByteArray::fromRawData(reinterpret_cast<const char*>(signature), sizeof signature)
                 .toBase64())},
    };
    // Without the option the feed has no "notes" entry at all; "--notes=" writes an empty one.
    if (parsed->options.contains(QStringLiteral("notes")))
        release.insert(QStringLiteral("notes"), parsed->options.value(QStringLiteral("notes")));

    const QString feedPath = zipInfo.absoluteDir().filePath(QStringLiteral("latest.json"));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a reader finds
    // either the old feed or the complete new one.
    QSaveFile feed(feedPath);
    if (!feed.open(QIODevice::WriteOnly) ||
        feed.write(QJsonDocument(release).toJson(QJsonDocument::Indented)) < 0 || !feed.commit())
        return fail(QStringLiteral("can't write %1: %2.").arg(feedPath, feed.errorString()));

    printTo(stdout, QStringLiteral("Signed %1 (%2 bytes) as version %3, build %4.\n"
                                   "Wrote %5.\n"
                                   "Public key: %6\n")
                        .arg(zipPath)
                        .arg(bytes.size())
                        .arg(version)
                        .arg(*build)
                        .arg(feedPath, QString::fromLatin1(publicKey.toBase64())));
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty())
        return usage(QStringLiteral("a command is needed."));
    // Takes the command off the list, so keygen() and sign() see only their own arguments.
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        std::fputs(UsageText, stdout);
        return EXIT_SUCCESS;
    }
    if (command != QLatin1String("keygen") && command != QLatin1String("sign"))
        return usage(QStringLiteral("unknown command \"%1\".").arg(command));
    // Must come before any other libsodium call. It returns 1 when the library is already set up,
    // so only a negative result is a failure.
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium could not be set up."));
    return command == QLatin1String("keygen") ? keygen(args) : sign(args);
}
