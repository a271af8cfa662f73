#pragma once

// Stand-ins for the desktop services the idle monitor listens to, for tests on
// private buses: logind (its manager and our session) and the screen saver. They
// are mocks of services that cannot run here (logind needs systemd as PID 1; no
// screen saver of a desktop runs headless), answering as the real ones do.

#include "ManualTimeSource.h"
#include "PrivateBus.h"
#include "platform/IdleMonitor.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <functional>
#include <memory>

// logind on a bus: org.freedesktop.login1 with its manager (GetSession,
// GetSessionByPID, PrepareForSleep) and one session (Lock, Unlock, LockedHint).
class LogindStandIn : public QObject {
    Q_OBJECT
public:
    static inline const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

    // Plays logind on a connection of its own to `address`.
    explicit LogindStandIn(const QString& address);
    ~LogindStandIn() override;
    bool isRunning() const { return m_running; }
    QDBusConnection connection() const { return m_bus; }

    // GetSession("auto") fails as an older logind's would.
    bool refuseAuto = false;
    bool lockedHint = false;
    // Methods asked so far, in order ("GetSession auto", "Get LockedHint", ...).
    QStringList calls;

    // Waits until a GetSession("auto") asked on `connectionName` (a connection to the
    // same bus) has its answer, so what the monitor asked before it is answered too.
    static void settle(const QString& connectionName);

    void sendLock() { sendSession(QStringLiteral("Lock")); }
    void sendUnlock() { sendSession(QStringLiteral("Unlock")); }
    void setLockedHint(bool locked);
    void sendPrepareForSleep(bool goingToSleep);

private:
    void sendSession(const QString& member);

    QString m_name;
    QDBusConnection m_bus;
    QObject* m_manager;
    QObject* m_session;
    bool m_running = false;
};

// org.freedesktop.ScreenSaver on a bus: GetActive, ActiveChanged, and
// GetSessionIdleTime (milliseconds since `lastInput` by `now`), or refusing it as
// KDE does on Wayland.
class ScreenSaverStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    ScreenSaverStandIn(const QString& address, std::function<QDateTime()> now);
    ~ScreenSaverStandIn() override;
    bool isRunning() const { return m_running; }

    QDateTime lastInput;
    bool active = false;
    bool refuseIdleTime = false;
    int idleTimeCalls = 0;
    int activeCalls = 0;

    void sendActiveChanged(bool nowActive);

public slots:
    uint GetSessionIdleTime();
    bool GetActive();

private:
    QString m_name;
    QDBusConnection m_bus;
    std::function<QDateTime()> m_now;
    bool m_running = false;
};

// A monitor on the test's buses with logind played there, on a hand-moved clock, its
// `away` and `back` recorded. Tests inherit it, start one per test and stop it after.
class IdleWatch {
public:
    // Connections to the buses are named `name` + "-session" and "-system". Returns
    // once the monitor asked logind for the screen's lock.
    bool start(const PrivateBus& session, const PrivateBus& system, const QString& name);
    // The monitor first, then its connections (its watches go with them), then logind.
    void stop();
    // Returns once the monitor has handled what logind sent so far.
    void settleLogind() const { LogindStandIn::settle(m_name + QStringLiteral("-system")); }

protected:
    std::unique_ptr<ManualTimeSource> time;
    std::unique_ptr<LogindStandIn> logind;
    std::unique_ptr<IdleMonitor> monitor;
    std::unique_ptr<QSignalSpy> away;
    std::unique_ptr<QSignalSpy> back;

private:
    QString m_name;
};
