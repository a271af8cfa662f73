/*
 * Answers an application's notification calls on the session bus and lets the test play the user.
 * Calls arrive as slots and are recorded; invoke() and dismiss() send signals back, tied to a
 * notification by the id Notify() returned.
 */
#include "NotificationServer.h"

#include <QDBusMessage>

namespace {
const QString connectionName = QStringLiteral("test-notification-server");
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage signal(const QString& name) {
    return QDBusMessage::createSignal(objectPath, serviceName, name);
}
} // namespace

NotificationServer::NotificationServer()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
    // The object comes before the name, so whoever sees the name finds the object in place; if it
    // fails, the name is not taken.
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
    // A replacement keeps its id: calls with 0, 1 and 0 return 1, 1 and 2, and all three are
    // recorded. Ids start at 1 because 0 means nothing to replace.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    m_received.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout, id});
    return id;
}

void NotificationServer::CloseNotification(uint id) {
    m_closed.append(id);
    // Reason 3 means closed by this call, 2 below dismissed by the user. The u suffix keeps the
    // argument an unsigned integer, as the signal requires.
    m_bus.send(signal(QStringLiteral("NotificationClosed")) << id << 3u);
}

void NotificationServer::invoke(uint id, const QString& action, const QString& activationToken) {
    // Sent before ActionInvoked so the application already holds the token when it handles the
    // action.
    if (!activationToken.isEmpty())
        m_bus.send(signal(QStringLiteral("ActivationToken")) << id << activationToken);
    m_bus.send(signal(QStringLiteral("ActionInvoked")) << id << action);
    m_bus.send(signal(QStringLiteral("NotificationClosed")) << id << 2u);
}

void NotificationServer::dismiss(uint id) {
    m_bus.send(signal(QStringLiteral("NotificationClosed")) << id << 2u);
}
