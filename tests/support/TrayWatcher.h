#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

class QDBusServiceWatcher;

// Plays the desktop's org.kde.StatusNotifierWatcher (what a panel runs) on a bus
// connection of its own. It keeps the items and hosts that register, drops them
// when their names leave the bus, and can stop and start again like a panel that
// restarts (forgetting everything it had).
class TrayWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    // On a new connection to the session bus; starts at once.
    TrayWatcher();
    // On `bus`, which should be a connection of its own (its name comes and goes).
    explicit TrayWatcher(const QDBusConnection& bus);
    ~TrayWatcher() override;

    // Takes the watcher's name; false when another owner has it.
    bool start();
    // Releases the name and forgets every item and host.
    void stop();
    bool isRunning() const { return m_running; }

    QDBusConnection bus() const { return m_bus; }
    // The bus names of the items registered now.
    QStringList itemServices() const;
    // As the property lists them: "<bus name><object path>".
    QStringList registeredItems() const;
    bool isHostRegistered() const { return !m_hosts.isEmpty(); }
    int protocolVersion() const { return 0; }
    // Every RegisterStatusNotifierItem call accepted since construction, repeats too.
    int registrations() const { return m_registrations; }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& serviceOrPath);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString& service);

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString& item);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString& item);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();

private:
    void nameGone(const QString& service);

    struct Item {
        QString service;
        QString path;
    };
    QDBusConnection m_bus;
    QString m_ownConnection; // set when the watcher opened the connection itself
    QDBusServiceWatcher* m_names = nullptr;
    bool m_running = false;
    QList<Item> m_items;
    QStringList m_hosts;
    int m_registrations = 0;
};
