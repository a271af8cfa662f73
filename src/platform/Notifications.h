#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>

// Desktop notifications over org.freedesktop.Notifications. A notification is
// known by the caller's own identifier; posting the same identifier again
// replaces it on screen instead of adding another.
class Notifications : public QObject {
    Q_OBJECT
public:
    // A button on the notification; the key "default" is the click on its body.
    struct Action {
        QString key;
        QString label;
    };
    static inline const QString defaultAction = QStringLiteral("default");

    // Talks to the notification server on `bus` (the session bus in the app).
    Notifications(const QDBusConnection& bus, QString appId, QObject* parent = nullptr);

    // True when the server took the notification; false when there is no server
    // or it refused (nothing else is reported).
    QCoro::Task<bool> post(QString identifier, QString title, QString body,
                           QList<Action> actions = {});
    // Takes the notification off the screen, when it is still there.
    void withdraw(const QString& identifier);
    // Whether a notification of ours with this identifier is on the screen as far as
    // we know (posted, and neither closed nor answered).
    bool isShown(const QString& identifier) const { return m_serverIds.contains(identifier); }

signals:
    // The user chose `action` on the notification `identifier`. `activationToken` is
    // the server's token for raising a window in answer, empty when none came.
    void actionInvoked(const QString& identifier, const QString& action,
                       const QString& activationToken);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onActivationToken(uint id, const QString& token);
    void onClosed(uint id, uint reason);

private:
    QString identifierOf(uint id) const;

    QDBusConnection m_bus;
    QString m_appId;
    QHash<QString, uint> m_serverIds;
    // Tokens the server sent just before an action, by its id.
    QHash<uint, QString> m_tokens;
};
