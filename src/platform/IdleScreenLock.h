#pragma once

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QVariantMap>

class TimeSource;

// Whether the screen is locked, for IdleMonitor: the desktop's screen saver
// (org.freedesktop.ScreenSaver ActiveChanged on the session bus) and logind's
// session of this process (Lock and Unlock, LockedHint, on the system bus). Both
// tell of the same screen, so the latest word from either counts. Only signals
// from the owners of those names count.
class IdleScreenLock : public QObject {
    Q_OBJECT
public:
    IdleScreenLock(TimeSource& time, const QDBusConnection& session, const QDBusConnection& system,
                   QObject* parent = nullptr);

    bool isLocked() const { return m_locked; }

signals:
    void locked(const QDateTime& since);
    void unlocked(const QDateTime& at);

private slots:
    void onActiveChanged(bool active);
    void onLock();
    void onUnlock();
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void findSession(int step);
    void listenToSession(const QString& path);
    void set(bool now);

    TimeSource& m_time;
    QDBusConnection m_session;
    QDBusConnection m_system;
    bool m_locked = false;
};
