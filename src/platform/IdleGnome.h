#pragma once

#include "platform/IdleSource.h"

#include <QDBusConnection>

class QDBusServiceWatcher;
class TimeSource;

// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus, on
// Wayland and X11 alike): an idle watch at the threshold and a user-active watch
// after it fires. Only WatchFired from the owner of the name counts, and only for
// our own watches. Watches are added again when the compositor comes back.
class IdleGnome final : public IdleSource {
    Q_OBJECT
public:
    static const QString service;

    // Whether the monitor's name is on `bus`.
    static bool isOffered(const QDBusConnection& bus);

    IdleGnome(TimeSource& time, const QDBusConnection& bus, QObject* parent = nullptr);
    ~IdleGnome() override;

    QString name() const override { return QStringLiteral("GNOME"); }
    void setThreshold(std::chrono::milliseconds threshold) override;
    void watchActivity() override;

private slots:
    void onWatchFired(uint id);

private:
    enum class Watch { Idle, Active };
    void replaceIdleWatch();
    void addActiveWatch();
    void add(Watch kind, const QDBusMessage& call);
    void remove(uint id);
    void restart();

    TimeSource& m_time;
    QDBusConnection m_bus;
    QDBusServiceWatcher* m_owner;
    std::chrono::milliseconds m_threshold{0};
    std::chrono::milliseconds m_watched{0}; // the threshold of the idle watch we have
    // Ids as the monitor numbered them; 0 while none (or its answer is on the way).
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
    // Bumped whenever a watch of that kind is dropped, so a late answer for it
    // removes the watch it made instead of keeping it.
    int m_idleGeneration = 0;
    int m_activeGeneration = 0;
    bool m_activeAsked = false;   // an AddUserActiveWatch is on its way
    bool m_idle = false;          // the idle watch fired, no input since
    bool m_wantsActivity = false; // someone waits for the next input
};
