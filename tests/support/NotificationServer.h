#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

// Plays the desktop's notification server on the private test session bus and
// records every notification it is sent.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
        uint id; // what the server answered
    };

    NotificationServer();
    ~NotificationServer() override;

    bool isRegistered() const { return m_registered; }
    const QList<Notification>& received() const { return m_received; }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_nextId = 1;
    QList<Notification> m_received;
};
