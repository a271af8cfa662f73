#include "platform/IdleGnome.h"

#include "platform/TimeSource.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {
const QString path = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString interface = QStringLiteral("org.gnome.Mutter.IdleMonitor");

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(IdleGnome::service, path, interface, method);
}
} // namespace

const QString IdleGnome::service = QStringLiteral("org.gnome.Mutter.IdleMonitor");

bool IdleGnome::isOffered(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface()->isServiceRegistered(service).value();
}

IdleGnome::IdleGnome(TimeSource& time, const QDBusConnection& bus, QObject* parent)
    : IdleSource(parent), m_time(time), m_bus(bus),
      m_owner(
          new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this)) {
    // QtDBus only passes on a signal whose sender owns the name now.
    m_bus.connect(service, path, interface, QStringLiteral("WatchFired"), this,
                  SLOT(onWatchFired(uint)));
    connect(m_owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (!owner.isEmpty())
                    restart();
            });
}

IdleGnome::~IdleGnome() {
    // The monitor drops a client's watches when it leaves the bus; a monitor that
    // outlives us on a shared connection needs telling.
    remove(m_idleWatch);
    remove(m_activeWatch);
}

void IdleGnome::setThreshold(std::chrono::milliseconds threshold) {
    if (threshold == m_threshold)
        return;
    m_threshold = threshold;
    // While idle, the user-active watch tells when the period ends; the new idle
    // watch is added then.
    if (!m_idle)
        replaceIdleWatch();
}

void IdleGnome::watchActivity() {
    if (m_wantsActivity)
        return;
    m_wantsActivity = true;
    addActiveWatch();
}

void IdleGnome::replaceIdleWatch() {
    remove(m_idleWatch);
    m_idleWatch = 0;
    ++m_idleGeneration;
    m_watched = m_threshold;
    if (m_threshold <= std::chrono::milliseconds::zero())
        return;
    QDBusMessage message = call(QStringLiteral("AddIdleWatch"));
    message << quint64(m_threshold.count());
    add(Watch::Idle, message);
}

void IdleGnome::addActiveWatch() {
    if (m_activeWatch || m_activeAsked)
        return;
    m_activeAsked = true;
    add(Watch::Active, call(QStringLiteral("AddUserActiveWatch")));
}

void IdleGnome::add(Watch kind, const QDBusMessage& message) {
    const int generation = kind == Watch::Idle ? m_idleGeneration : m_activeGeneration;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, kind, generation](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (kind == Watch::Active && generation == m_activeGeneration)
                    m_activeAsked = false;
                if (reply.isError())
                    return;
                const uint id = reply.value();
                const bool current = kind == Watch::Idle ? generation == m_idleGeneration
                                                         : generation == m_activeGeneration;
                if (!current) {
                    remove(id);
                    return;
                }
                (kind == Watch::Idle ? m_idleWatch : m_activeWatch) = id;
            });
}

void IdleGnome::remove(uint id) {
    if (!id)
        return;
    QDBusMessage message = call(QStringLiteral("RemoveWatch"));
    message << id;
    m_bus.call(message, QDBus::NoBlock);
}

void IdleGnome::restart() {
    // A new monitor knows none of our watches.
    m_idleWatch = 0;
    m_activeWatch = 0;
    m_activeAsked = false;
    ++m_activeGeneration;
    if (m_idle || m_wantsActivity)
        addActiveWatch();
    replaceIdleWatch();
}

void IdleGnome::onWatchFired(uint id) {
    if (!id)
        return;
    if (id == m_idleWatch) {
        if (m_idle)
            return;
        m_idle = true;
        addActiveWatch();
        // The watch fires once idle time reaches the threshold.
        emit idle(m_time.now().addMSecs(-m_watched.count()));
    } else if (id == m_activeWatch) {
        // A user-active watch fires once; the monitor has dropped it.
        m_activeWatch = 0;
        const bool wasIdle = m_idle;
        m_idle = false;
        m_wantsActivity = false;
        // The idle watch stays for the next idle period, unless the threshold
        // changed meanwhile.
        if (wasIdle && m_watched != m_threshold)
            replaceIdleWatch();
        emit active(m_time.now());
    }
}
