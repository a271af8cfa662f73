/*
 * Starts a dbus-daemon child process, reads the address it prints and opens named connections to
 * it.
 */
#include "PrivateBus.h"

#include <QDeadlineTimer>

PrivateBus::PrivateBus() {
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return;
    // The daemon prints its address once it listens.
    QDeadlineTimer deadline(5000);
    // Waits in steps of up to 100 ms, about five seconds in all. With no output the address stays
    // empty and isRunning gives false.
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    // QtDBus keeps connections by name until told to drop them, so they are closed before their
    // daemon stops.
    for (const QString& name : std::as_const(m_names))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
    m_daemon.waitForFinished(1000);
}

QDBusConnection PrivateBus::connect(const QString& name) const {
    if (!m_names.contains(name))
        m_names << name;
    return QDBusConnection::connectToBus(m_address, name);
}
