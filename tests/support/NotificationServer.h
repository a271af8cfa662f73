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
    // The ids the app took back with CloseNotification, in order.
    const QList<uint>& closed() const { return m_closed; }
    // The user chooses `action` on the notification `id`, as a server tells it: the
    // activation token (when given), the action, then the close.
    void invoke(uint id, const QString& action, const QString& activationToken = {});
    // The user dismisses the notification `id`.
    void dismiss(uint id);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    uint m_nextId = 1;
    QList<Notification> m_received;
    QList<uint> m_closed;
};
