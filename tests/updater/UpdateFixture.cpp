/*
 * Gives updater tests a bundle on disk, a signed feed served over loopback HTTP and an updater
 * with its services wired to test doubles. The constructor redirects the temporary folder, starts
 * the simulator and makes a fresh key pair. `install` then writes a bundle whose Info.json carries
 * the feed address and public key, and `publish` signs an archive with the matching secret key and
 * serves it. Call both before `checkQuietly`, which runs one check and waits for its result. The
 * zip helpers build archives in memory, so a test can alter entries or bytes before publishing
 * them.
 */
#include "UpdateFixture.h"

#include "clock/Prefs.h"
#include "updater/UpdateConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

QByteArray makeZip(const QList<ZipEntry>& entries) {
    QByteArray out;
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // No padding to a block size: a zip cut in half must really lose its end.
    archive_write_set_bytes_in_last_block(a, 1);
    // libarchive hands its output to this callback piece by piece, and `out` collects the pieces.
    // Returning the full length reports the whole piece as taken.
    archive_write_open(
        a, &out, nullptr,
        [](archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer),
                                                   static_cast<qsizetype>(length));
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        const QByteArray path = e.path.toUtf8();
        archive_entry_set_pathname(entry, path.constData());
        // The link test comes first, so an entry with `link` set becomes a symbolic link whatever
        // its path ends in, and its `mode` is ignored.
        if (!e.link.isEmpty()) {
            const QByteArray link = e.link.toUtf8();
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, link.constData());
            archive_entry_set_perm(entry, 0777);
        } else if (e.path.endsWith(u'/')) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, e.mode);
            // The size belongs to the entry's header, so it has to be set before the header is
            // written.
            archive_entry_set_size(entry, e.content.size());
        }
        archive_write_header(a, entry);
        if (e.link.isEmpty() && !e.path.endsWith(u'/'))
            archive_write_data(a, e.content.constData(), static_cast<size_t>(e.content.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory through the callback, so `out` is complete only
    // after this.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

namespace {

// Feed and key are left out when empty, so the bundles from `bundleEntries` carry neither. The
// build is a JSON string here, while the feed in `publish` gives it as a number.
QByteArray infoJson(const QString& identifier, const QString& version, const QString& build,
                    const QString& feed = {}, const QString& key = {}) {
    QJsonObject info{{QStringLiteral("CFBundleIdentifier"), identifier},
                     {QStringLiteral("CFBundleShortVersionString"), version},
                     {QStringLiteral("CFBundleVersion"), build}};
    if (!feed.isEmpty())
        info.insert(QStringLiteral("TikloUpdateURL"), feed);
    if (!key.isEmpty())
        info.insert(QStringLiteral("TikloUpdatePublicKey"), key);
    return QJsonDocument(info).toJson();
}

// For build 10, started as /x/bin/tiklo with the argument -a, the marker file reads "build 10
// /x/bin/tiklo -a".
QByteArray programScript(const QString& build) {
    return QByteArray("#!/bin/sh\necho \"build ") + build.toUtf8() +
           " $0 $*\" > \"$TIKLO_TEST_MARKER\"\n";
}

void writeFile(const QString& path, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    f.setPermissions(permissions);
}

} // namespace

// Folders precede their contents. The link target is relative to share/, so share/tiklo resolves
// to the bundle's own bin/tiklo.
QList<ZipEntry> bundleEntries(const QString& identifier, const QString& version,
                              const QString& build, const QString& name) {
    return {
        {name + QStringLiteral("/"), {}, 0755, {}},
        {name + QStringLiteral("/bin/"), {}, 0755, {}},
        {name + QStringLiteral("/bin/tiklo"), programScript(build), 0755, {}},
        {name + QStringLiteral("/Info.json"), infoJson(identifier, version, build), 0644, {}},
        {name + QStringLiteral("/share/"), {}, 0755, {}},
        {name + QStringLiteral("/share/tiklo"), {}, 0, QStringLiteral("../bin/tiklo")},
    };
}

UpdateFixture::UpdateFixture() {
    QVERIFY(root.isValid());
    QDir().mkpath(tempPath());
    QDir().mkpath(appsPath());
    // `root` is a member and was created before this change, so it lies in the original temporary
    // folder.
    savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempPath()));
    qputenv("TIKLO_TEST_MARKER", QFile::encodeName(markerPath()));
    QVERIFY(sim.listen());
    server = std::make_unique<NotificationServer>();
    QVERIFY(server->isRegistered());
    notifications = std::make_unique<Notifications>(QDBusConnection::sessionBus(), identifier);
    Prefs::registerDefaults(defaults.defaults());

    // sodium_init returns 1 when the library is already initialised, as with a second fixture in
    // one process, so only negative values are failures.
    QVERIFY(sodium_init() >= 0);
    // crypto_sign_keypair writes fixed-size keys straight into these buffers, so they need their
    // full size first.
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));

    // The updater gets plain pointers to members and lambdas capturing `this`, so the fixture must
    // stay in place and outlive it.
    Updater::Services services;
    services.time = &time;
    services.defaults = &defaults.defaults();
    services.notifications = notifications.get();
    services.dialogs.run = [this](QUrl content, QVariantMap properties) {
        return host.run(std::move(content), std::move(properties));
    };
    services.dialogs.info = [this](QString title, QString text) {
        return host.info(std::move(title), std::move(text));
    };
    services.quit = [this] { ++quits; };
    updater = std::make_unique<Updater>(std::move(services));

    // The restart script waits for a process that has already ended.
    QProcess done;
    done.start(QStringLiteral("/bin/true"));
    QVERIFY(done.waitForFinished());
    // QProcess reports 0 once its process has ended, and 999999 then takes its place. For `kill`,
    // 0 would mean the caller's whole process group.
    updater->setProcessId(done.processId() ? done.processId() : 999999);
}

// The updater goes first, while its services and the redirected environment still exist. A null
// `savedTmpDir` means TMPDIR was unset, which differs from set but empty.
UpdateFixture::~UpdateFixture() {
    updater.reset();
    if (savedTmpDir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmpDir);
    qunsetenv("TIKLO_TEST_MARKER");
}

QByteArray UpdateFixture::defaultInfo() const {
    const QString feed = QStringLiteral("http://127.0.0.1:%1/updates").arg(sim.port());
    return infoJson(identifier, QStringLiteral("1.0"), QStringLiteral("10"), feed,
                    QString::fromLatin1(publicKey.toBase64()));
}

// Both files must be on disk before `BundleInfo::at` reads the bundle. The program always reports
// build 10, even when `info` names another build.
void UpdateFixture::install(const QByteArray& info) {
    writeFile(bundlePath() + QStringLiteral("/Info.json"), info.isEmpty() ? defaultInfo() : info);
    writeFile(bundlePath() + QStringLiteral("/bin/tiklo"), programScript(QStringLiteral("10")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    updater->setBundle(BundleInfo::at(bundlePath()));
}

// Reads the disk afresh on each call, so it shows a bundle swapped in since `install`; -1 means no
// bundle could be read.
qint64 UpdateFixture::installedBuild() const {
    const auto b = BundleInfo::at(bundlePath());
    return b ? b->build() : -1;
}

// Includes the bundle itself and hidden names, so after a plain `install` the list is just
// "Tiklo.app" and any leftover shows up.
QStringList UpdateFixture::besideBundle() const {
    return QDir(appsPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList UpdateFixture::workingFolders() const {
    return QDir(tempPath())
        .entryList({Updater::workingFolderPrefix() + QStringLiteral("*")},
                   QDir::Dirs | QDir::Hidden);
}

// The detached signature is 64 raw bytes, which become 88 Base64 characters.
QString UpdateFixture::sign(const QByteArray& bytes) const {
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QString::fromLatin1(signature.toBase64());
}

void UpdateFixture::publish(qint64 build, const QByteArray& archive, QString signature,
                            const QString& file, const QString& notes) {
    // Only a null string is replaced by the real signature; an empty but non-null one is served as
    // it is.
    if (signature.isNull())
        signature = sign(archive);
    QJsonObject feed{{QStringLiteral("version"), QStringLiteral("2.0")},
                     {QStringLiteral("build"), build},
                     {QStringLiteral("file"), file},
                     {QStringLiteral("size"), archive.size()},
                     {QStringLiteral("signature"), signature}};
    if (!notes.isEmpty())
        feed.insert(QStringLiteral("notes"), notes);
    // The path matches the feed address in `defaultInfo`. One-shot scripts queued on the simulator
    // for the same path are used up before this standing answer.
    sim.setStanding(QStringLiteral("updates/latest.json"),
                    TimebutlerSim::Scripted::json(200, feed));
    sim.setStanding(QStringLiteral("updates/") + file,
                    TimebutlerSim::Scripted::raw(200, archive, "application/zip"));
}

void UpdateFixture::checkQuietly() {
    // The spy exists before the check starts, so a result signalled during `check` itself is
    // counted; otherwise the wait lasts up to 5 seconds.
    QSignalSpy checked(updater.get(), &Updater::checked);
    updater->check(true);
    QVERIFY(checked.count() > 0 || checked.wait(5000));
}
