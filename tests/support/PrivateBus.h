#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (a real dbus-daemon), so what the test
// registers there (a tray watcher, tray items) meets nobody else's.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection to the bus under `name` (one per peer the test plays).
    QDBusConnection connect(const QString& name) const;
    QDBusConnection connection() const { return connect(QStringLiteral("private-bus-main")); }

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_names;
};
