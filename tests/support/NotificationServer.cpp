/*
 * Exports an object on the session bus under the notification service's name and path, so that a
 * Notify call reaches it, is recorded and gets an id back.
 */
#include "NotificationServer.h"

namespace {
const QString connectionName = QStringLiteral("test-notification-server");
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
} // namespace

NotificationServer::NotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
    // The object is exported before the name is taken, so a client that sees the name also finds
    // the object.
    m_registered = m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                        QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(serviceName);
}

NotificationServer::~NotificationServer() {
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(connectionName);
}

uint NotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                const QString& summary, const QString& body,
                                const QStringList& actions, const QVariantMap& hints, int timeout) {
    // A replacement keeps its id and uses up no number: calls with replacesId 0, 1 and 0 are
    // answered 1, 1 and 2.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_received.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout, id});
    return id;
}
