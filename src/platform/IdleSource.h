#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>

// One way of hearing how long the user has left the keyboard and pointer alone,
// for IdleMonitor. Each desktop offers its own (IdleGnome, IdleWayland, IdleX11,
// IdleScreenSaver); all report the same two events.
class IdleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString name() const = 0;

    // Reports idle() once idle time reaches `threshold`, then active() at the next
    // input, and so on for each idle period; zero watches no idle time. A change
    // while idle applies from the next idle period on: active() still comes.
    virtual void setThreshold(std::chrono::milliseconds threshold) = 0;

    // Reports active() once at the next input, whatever the threshold. Never
    // synchronously from within the call.
    virtual void watchActivity() = 0;

signals:
    // Idle for the threshold, since `since` (when the last input was).
    void idle(const QDateTime& since);
    // Input again, at `at`.
    void active(const QDateTime& at);
};
