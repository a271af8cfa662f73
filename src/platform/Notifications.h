#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>

// Desktop notifications over org.freedesktop.Notifications. A notification is
// known by the caller's own identifier; posting the same identifier again
// replaces it on screen instead of adding another.
class Notifications : public QObject {
    Q_OBJECT
public:
    // Talks to the notification server on `bus` (the session bus in the app).
    Notifications(const QDBusConnection& bus, QString appId, QObject* parent = nullptr);

    // True when the server took the notification; false when there is no server
    // or it refused (nothing else is reported).
    QCoro::Task<bool> post(QString identifier, QString title, QString body);

private:
    QDBusConnection m_bus;
    QString m_appId;
    QHash<QString, uint> m_serverIds;
};
