/*
 * Reads a release feed on a timer or on request, remembers a newer release and, once the user
 * agrees, downloads, verifies, unpacks and swaps in the new bundle and restarts. check fills
 * m_available; install reads it and hands a copy to installRelease, whose UpdateError comes back
 * for install to show. These steps are coroutines that can outlive the updater, so after a
 * suspension they test a QPointer before touching members. setBundle has to come before start,
 * because an unconfigured updater schedules nothing.
 */
#include "updater/Updater.h"

#include "clock/Prefs.h"
#include "platform/Notifications.h"
#include "platform/UserDefaults.h"
#include "updater/BundleArchive.h"
#include "updater/BundleSwap.h"
#include "updater/Download.h"
#include "updater/Relaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>
#include <sodium.h>
#include <sys/stat.h>

namespace {

// Keys, ids and file names in the coroutines (GCC 12 cannot have QStringLiteral in
// them); what the user reads goes through tr.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QUrl promptUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tiklo/VStackUpdatePrompt.qml"));
}

QNetworkRequest feedRequest(const QUrl& feed, const QString& version) {
    QUrl url = feed;
    // Plain appending works because the configured feed ends in "/": a path of "/tiklo/" becomes
    // "/tiklo/latest.json".
    url.setPath(url.path() + QStringLiteral("latest.json"));
    QNetworkRequest request(url);
    // Neither read from nor written to a cache, so a check can't miss a new release because of an
    // older stored answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("User-Agent", "Tiklo/" + version.toUtf8());
    return request;
}

// The network's failure in words the user can read.
UpdateError downloadError(const Download& d) {
    // A timeout wins over the network's own text. A failed download with neither counts as an
    // unexpected answer.
    if (d.timedOut)
        return UpdateError::other(Updater::tr("The request timed out."));
    if (!d.error.isEmpty())
        return UpdateError::other(d.error);
    return UpdateError::badResponse();
}

bool signatureHolds(const QByteArray& archive, const QString& signature, const QByteArray& key) {
    const auto decoded = QByteArray::fromBase64Encoding(
        signature.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The verify call takes bare pointers for the signature and key, so their lengths (64 and 32
    // bytes) must be checked first or it could read past the end. toLatin1 replaces characters it
    // can't hold, and the round trip refuses a signature that was altered that way.
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES ||
        signature != QString::fromLatin1(signature.toLatin1()) ||
        key.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure and calling it for each archive is fine.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
               reinterpret_cast<const unsigned char*>(archive.constData()),
               static_cast<unsigned long long>(archive.size()),
               reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

// A fresh folder only this user can enter; empty when it cannot be made.
QString makeWorkingFolder(QString* error) {
    const QString base = QDir::tempPath();
    QDir().mkpath(base);
    const QString path = QDir(base).filePath(Updater::workingFolderPrefix() +
                                             QUuid::createUuid().toString(QUuid::WithoutBraces));
    // mkdir fails on a path that already exists, so a folder made by someone else is never taken
    // over. Mode 0700 applies from the moment of creation, with no gap before a later chmod.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) {
        //: %1 is a folder's path, %2 the system's reason
        *error = Updater::tr("Couldn’t make the folder “%1”: %2")
                     .arg(path, QString::fromLocal8Bit(strerror(errno)));
        return {};
    }
    return path;
}

QString writeArchive(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // NewOnly refuses an existing file. The flush matters because write may only fill QFile's
    // buffer, and a full disk would then show up only here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes) != bytes.size() || !file.flush())
        //: %1 is a file's path, %2 the system's reason
        return Updater::tr("Couldn’t write “%1”: %2").arg(path, file.errorString());
    return {};
}

// The new bundle must hold the program, not just its information.
bool holdsProgram(const QString& bundle) {
    const QFileInfo program(QDir(bundle).filePath(QStringLiteral("bin/tiklo")));
    return program.isFile() && program.isExecutable();
}

} // namespace

Updater::Updater(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)),
      m_network(std::make_unique<QNetworkAccessManager>()) {
    // Later code dereferences the time source without a test. The defaults and notifications may
    // stay null; notifyOnce then does nothing.
    if (!m_services.time)
        m_services.time = &TimeSource::system();
}

Updater::~Updater() {
    shutDown();
}

void Updater::shutDown() {
    // Set before the aborts, because they resume the waiting coroutines. When the destructor calls
    // this, a QPointer to the updater is still set (QObject's destructor clears it later), so this
    // flag is what stops them.
    m_shutDown = true;
    // Aborting finishes each download at once, which resumes its check or install;
    // they see the shutdown and end there.
    const auto replies = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

void Updater::setBundle(std::optional<BundleInfo> bundle) {
    const bool was = isConfigured();
    m_bundle = std::move(bundle);
    m_config = m_bundle ? UpdateConfig::from(m_bundle->info()) : UpdateConfig();
    if (m_bundle)
        BundleSwap::recover(m_bundle->path());
    // Only a change between configured and not is signalled; replacing one configured bundle with
    // another is silent.
    if (was != isConfigured())
        emit configuredChanged();
}

QString Updater::currentVersion() const {
    return m_bundle ? m_bundle->version() : QStringLiteral("?");
}

qint64 Updater::currentBuild() const {
    return m_bundle ? m_bundle->build() : 0;
}

QString Updater::promptText(const Release& release) {
    QString t = tr("Tiklo restarts. Your clock keeps running in Timebutler.");
    if (release.notes && !release.notes->isEmpty())
        t += QStringLiteral("\n\n") + *release.notes;
    return t;
}

void Updater::start() {
    // m_timer doubles as the mark that checks are scheduled, so a second call adds no timers. An
    // unconfigured call leaves it null, and start can be called again once a bundle is set.
    if (!isConfigured() || m_timer)
        return;
    QPointer<Updater> self(this);
    m_firstCheck = m_services.time->schedule(firstCheckDelay, false, [self] {
        if (self)
            self->check(true);
    });
    // Not chained to the first check: both timers are set up here, one for 20 seconds and one
    // repeating every 21600 (six hours).
    m_timer = m_services.time->schedule(checkInterval, true, [self] {
        if (self)
            self->check(true);
    });
}

void Updater::checkNow() {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    check(false);
}

void Updater::installNow() {
    install();
}

void Updater::setAvailable(std::optional<Release> release) {
    if (m_available == release)
        return;
    // Only what the properties show is compared. Version 1.2 going from build 10 to 11 is stored
    // without a signal. Presence is compared separately because no release and an empty version
    // both read as "".
    const bool versionChanged = availableVersion() != (release ? release->version : QString()) ||
                                m_available.has_value() != release.has_value();
    m_available = std::move(release);
    if (versionChanged)
        emit availableChanged();
}

void Updater::setWorking(bool on) {
    if (m_working == on)
        return;
    m_working = on;
    emit isWorkingChanged();
}

QCoro::Task<> Updater::check(bool quietly) {
    if (!m_config.feed || m_shutDown)
        co_return;
    QPointer<Updater> self(this);
    const Download d =
        co_await Download::get(*m_network, feedRequest(*m_config.feed, currentVersion()),
                               maxFeedBytes, *m_services.time, feedTimeout);
    // The order matters: m_shutDown is a member and may be read only once the updater is known to
    // be alive.
    if (!self || m_shutDown)
        co_return;

    std::optional<Release> release;
    std::optional<UpdateError> failure;
    if (!d.ok())
        failure = downloadError(d);
    else if (!(release = Release::decode(d.body)))
        failure = UpdateError::badResponse();

    // A failed check leaves m_available alone, so a release found earlier stays on offer.
    if (failure) {
        // Emitted before the dialog, so that whoever waits for the result does not also wait for
        // the user to close it.
        emit checked();
        if (!quietly && m_services.dialogs.info)
            co_await m_services.dialogs.info(tr("Can’t check for *updates*"),
                                             failure->description());
        co_return;
    }
    if (currentBuild() < release->build) {
        // Has to precede install, which takes its release from m_available.
        setAvailable(release);
        notifyOnce(*release);
        emit checked();
        if (!quietly)
            co_await install();
        co_return;
    }
    // The feed no longer offers anything newer, so an earlier offer is withdrawn.
    setAvailable(std::nullopt);
    emit checked();
    if (!quietly && m_services.dialogs.info)
        co_await m_services.dialogs.info(
            tr("You’re up to *date*"),
            //: %1 is the version number.
            tr("Tiklo %1 is the newest version.").arg(currentVersion()));
}

QCoro::Task<> Updater::notifyOnce(Release release) {
    if (!m_services.defaults || !m_services.notifications)
        co_return;
    // Compared for equality, not order: after build 42 was announced, 42 stays quiet, while 43 or
    // a feed set back to 41 is announced.
    if (m_services.defaults->integerValue(Prefs::updateNotifiedBuild) == release.build)
        co_return;
    m_services.defaults->setValue(Prefs::updateNotifiedBuild, release.build);
    const QString build = QString::number(release.build);
    m_services.notifications->post(
        text("tiklo-update-") + build,
        //: A notification's title. %1 is the version number.
        tr("Tiklo %1 is available").arg(release.version),
        //: “Update to Tiklo %1…” is the menu item's text: use its translation.
        tr("Choose “Update to Tiklo %1…” in the menu bar.").arg(release.version));
}

QCoro::Task<> Updater::install() {
    // m_prompting covers the open prompt and m_working the steps after it; together they keep a
    // second install from starting beside the first.
    if (!m_available || !isConfigured() || !m_bundle || m_working || m_prompting || m_shutDown)
        co_return;
    // A copy, because a timed check may change m_available while the prompt is open. What gets
    // installed is the release the user was asked about.
    const Release release = *m_available;
    QPointer<Updater> self(this);

    m_prompting = true;
    QVariantMap properties;
    properties.insert(text("version"), release.version);
    properties.insert(text("text"), promptText(release));
    const std::optional<QVariant> answer = co_await m_services.dialogs.run(promptUrl(), properties);
    if (!self || m_shutDown)
        co_return;
    m_prompting = false;
    // A prompt that ended without a value counts as a no, and nothing is shown.
    if (!answer || !answer->toBool())
        co_return;

    setWorking(true);
    const std::optional<UpdateError> failure = co_await installRelease(release);
    if (!self || m_shutDown)
        co_return;
    // m_working stays true until this dialog is closed, so no new install can begin behind it.
    if (failure && m_services.dialogs.info) {
        co_await m_services.dialogs.info(tr("Update didn’t *work*"), failure->description());
        if (!self)
            co_return;
    }
    setWorking(false);
}

// Expects install's checks: m_bundle, the feed and the key are dereferenced untested. An empty
// result means either success or that the updater went away or shut down meanwhile; install tells
// these apart itself.
QCoro::Task<std::optional<UpdateError>> Updater::installRelease(Release release) {
    const QString bundle = m_bundle->path();
    const QString folder = QFileInfo(bundle).absolutePath();
    // Tested first, so that an archive of up to 512 MiB isn't downloaded only to find that it
    // can't be put in place.
    if (!BundleSwap::parentWritable(bundle))
        co_return UpdateError::notWritable(folder);

    const QUrl file(release.file, QUrl::StrictMode);
    // A relative name lands beside latest.json, but `file` may also be an absolute URL that
    // replaces the feed's. The scheme is therefore checked on the resolved result.
    const QUrl url = m_config.feed->resolved(file);
    const QString scheme = url.scheme().toLower();
    if (release.file.isEmpty() || !file.isValid() || !url.isValid() ||
        (scheme != text("https") && scheme != text("http")))
        co_return UpdateError::badResponse();

    QPointer<Updater> self(this);
    const Download d = co_await Download::get(*m_network, QNetworkRequest(url), maxArchiveBytes,
                                              *m_services.time, downloadTimeout);
    if (!self || m_shutDown)
        co_return std::nullopt;
    if (!d.ok())
        co_return downloadError(d);
    // Verified in memory before anything reaches the disk; the very same bytes are then written
    // and unpacked.
    if (!signatureHolds(d.body, release.signature, *m_config.publicKey))
        co_return UpdateError::badSignature();

    QString error;
    const QString work = makeWorkingFolder(&error);
    if (work.isEmpty())
        co_return UpdateError::other(error);
    const QString archive = QDir(work).filePath(text("update.zip"));
    error = writeArchive(archive, d.body);
    if (!error.isEmpty())
        co_return UpdateError::other(error);

    const UnpackResult unpacked = co_await BundleArchive::unpackInBackground(archive, work);
    if (!self || m_shutDown)
        co_return std::nullopt;
    if (unpacked.outcome == UnpackResult::Outcome::refused)
        co_return UpdateError::wrongApp();
    if (unpacked.outcome == UnpackResult::Outcome::failed)
        co_return UpdateError::other(unpacked.detail);

    const QString fresh = QDir(work).filePath(text("Tiklo.app"));
    const std::optional<BundleInfo> next = BundleInfo::at(fresh);
    if (!next || !holdsProgram(fresh) || next->identifier() != m_bundle->identifier())
        co_return UpdateError::wrongApp();
    // The signature covers the archive, not the feed's build number, so the unpacked bundle's own
    // build decides. If 41 is running and the feed promises 42 but the archive holds 41, it ends
    // here.
    if (currentBuild() >= next->build())
        co_return UpdateError::notNewer();

    error = BundleSwap::replace(bundle, fresh);
    if (!error.isEmpty())
        co_return UpdateError::other(error);
    // Only after the swap, since `fresh` lies inside this folder.
    QDir(work).removeRecursively();

    // Started before quitting, because the script has to be waiting already when this process
    // ends. An m_pid of 0 stands for our own process.
    Relaunch::start(bundle, m_pid ? m_pid : QCoreApplication::applicationPid());
    if (m_services.quit)
        m_services.quit();
    co_return std::nullopt;
}
