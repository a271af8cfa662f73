/*
 * Reads, writes and deletes one secret through QtKeychain jobs, awaited as coroutines. Each
 * operation keeps its job in its own coroutine frame, sets it up with prepare() and waits in
 * run(), after which read() and save() check the job's error. isAvailable() only asks D-Bus and
 * starts no job.
 */
#include "service/Keychain.h"

#include "BuildConfig.h"

#include <QCoroSignal>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

namespace {

template <typename Job> void prepare(Job& job) {
    // The job is a local of the calling coroutine and its result is read after it has finished, so
    // it must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(QString::fromLatin1(Keychain::account));
}

template <typename Job> QCoro::Task<> run(Job& job) {
    // A job can finish inside start() when no backend is there at all.
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    // Awaiting a signal that was already emitted would never resume, hence the flag.
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

} // namespace

Keychain::Keychain(QString service) : m_service(std::move(service)) {}

Keychain::Keychain() : Keychain(QString::fromLatin1(BuildConfig::appId)) {}

QCoro::Task<std::optional<QString>> Keychain::read() const {
    QKeychain::ReadPasswordJob job(m_service);
    prepare(job);
    co_await run(job);
    if (job.error() != QKeychain::NoError)
        co_return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of input held back for a next
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString token = utf8.decode(job.binaryData());
    if (utf8.hasError())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<bool> Keychain::save(QString token) const {
    // The removal's outcome is ignored; once it has succeeded, a failed write leaves no token at
    // all, not the old one.
    co_await remove();
    QKeychain::WritePasswordJob job(m_service);
    prepare(job);
    job.setTextData(token);
    co_await run(job);
    co_return job.error() == QKeychain::NoError;
}

QCoro::Task<> Keychain::remove() const {
    QKeychain::DeletePasswordJob job(m_service);
    prepare(job);
    co_await run(job);
}

bool Keychain::isAvailable(const QDBusConnection& bus) {
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (daemon->isServiceRegistered(name))
        return true;
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

bool Keychain::isAvailable() {
    return isAvailable(QDBusConnection::sessionBus());
}
