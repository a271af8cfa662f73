/*
 * Keeps one locked flag, fed by two D-Bus services, and reports its changes stamped with the
 * current time. The constructor subscribes to the screen saver, asks for its present state and
 * starts findSession(), which tries ways to name the logind session until one answers;
 * listenToSession() then subscribes to that session and asks for its hint. News from either
 * service ends in set(), which drops repeats. The questions don't block, so a lock already in
 * place is reported once an answer arrives, with that moment as its start.
 */
#include "platform/IdleScreenLock.h"

#include "platform/TimeSource.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <unistd.h>

namespace {
// Serves as both the service name and the interface name.
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString login = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

IdleScreenLock::IdleScreenLock(TimeSource& time, const QDBusConnection& session,
                               const QDBusConnection& system, QObject* parent)
    : QObject(parent), m_time(time), m_session(session), m_system(system) {
    // QtDBus passes on a signal only when its sender owns the name now.
    m_session.connect(screenSaver, screenSaverPath, screenSaver, QStringLiteral("ActiveChanged"),
                      this, SLOT(onActiveChanged(bool)));
    // Asked after subscribing, so a change between the two is not missed.
    auto* active = new QDBusPendingCallWatcher(
        m_session.asyncCall(QDBusMessage::createMethodCall(
            screenSaver, screenSaverPath, screenSaver, QStringLiteral("GetActive"))),
        this);
    connect(active, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<bool> reply = *w;
        // Only a yes is used: a no must not undo a lock that logind has already reported.
        if (!reply.isError() && reply.value())
            set(true);
    });
    findSession(0);
}

// logind names our session by its id ("auto": the caller's own session, or the
// user's graphical one for a process outside any, as an app started by the user's
// service manager is), then by XDG_SESSION_ID, then by our process.
void IdleScreenLock::findSession(int step) {
    QDBusMessage call;
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    switch (step) {
    case 0:
        call =
            QDBusMessage::createMethodCall(login, loginPath, manager, QStringLiteral("GetSession"));
        call << QStringLiteral("auto");
        break;
    case 1:
        if (!id.isEmpty()) {
            call = QDBusMessage::createMethodCall(login, loginPath, manager,
                                                  QStringLiteral("GetSession"));
            call << id;
            break;
        }
        [[fallthrough]];
    case 2:
        // Step 1 falls through to here when XDG_SESSION_ID is empty. Without this, a failure would
        // go on to step 2 and ask the same question again.
        step = 2;
        call = QDBusMessage::createMethodCall(login, loginPath, manager,
                                              QStringLiteral("GetSessionByPID"));
        call << uint(getpid());
        break;
    default:
        // Step 3, after the process lookup failed too: the search ends and the screen saver alone
        // tells of locks.
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, step](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                // Without logind, or with no session to name, there is nothing
                // to try next.
                if (reply.isError()) {
                    if (reply.error().type() == QDBusError::ServiceUnknown)
                        return;
                    // The next way is tried only after this one failed, so at most one session is
                    // ever listened to.
                    findSession(step + 1);
                    return;
                }
                listenToSession(reply.value().path());
            });
}

void IdleScreenLock::listenToSession(const QString& path) {
    if (path.isEmpty())
        return;
    // The signals are connected before LockedHint is read, so a change during the question still
    // arrives.
    m_system.connect(login, path, sessionInterface, QStringLiteral("Lock"), this, SLOT(onLock()));
    m_system.connect(login, path, sessionInterface, QStringLiteral("Unlock"), this,
                     SLOT(onUnlock()));
    m_system.connect(login, path, properties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get =
        QDBusMessage::createMethodCall(login, path, properties, QStringLiteral("Get"));
    get << sessionInterface << QStringLiteral("LockedHint");
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Properties.Get wraps its result in a variant, hence the extra unwrapping before
        // toBool(). As with GetActive, only a yes is used.
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError() && reply.value().variant().toBool())
            set(true);
    });
}

void IdleScreenLock::onActiveChanged(bool active) {
    set(active);
}

// logind sends Lock to ask a session to lock, so the lock counts from the request. A LockedHint
// that follows finds the flag already set.
void IdleScreenLock::onLock() {
    set(true);
}

void IdleScreenLock::onUnlock() {
    set(false);
}

void IdleScreenLock::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                         const QStringList&) {
    // The signal covers whichever interfaces the object has, so changes to others are skipped.
    if (interface != sessionInterface)
        return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    // Other session properties change too; without LockedHint in the map the flag stays as it is.
    if (hint != changed.constEnd())
        set(hint->toBool());
}

// Lock, then LockedHint true, then ActiveChanged(true) give one locked signal, dated at the first.
// The first unlock from either service ends it.
void IdleScreenLock::set(bool now) {
    if (now == m_locked)
        return;
    // Updated before the signal, so a slot that asks isLocked() sees the new state.
    m_locked = now;
    if (now)
        emit locked(m_time.now());
    else
        emit unlocked(m_time.now());
}
