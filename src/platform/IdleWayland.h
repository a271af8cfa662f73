#pragma once

#include "platform/IdleSource.h"

#include <memory>

class TimeSource;

// The compositor's ext-idle-notify-v1 (KWin, sway, Hyprland, niri), on Qt's own
// Wayland connection, or on one of our own where Qt runs through Xwayland: a notification at the
// threshold (idled, then resumed at the next input), and for "the next input" alone a notification
// of a millisecond, which idles at once and resumes at the next input. Only in a Wayland session
// whose compositor offers the global. Its events come on the connection's default queue, which Qt
// dispatches on the main thread (ours: a socket notifier there).
class IdleWayland final : public IdleSource {
    Q_OBJECT
public:
    // Null outside a Wayland session or without the global (or a seat).
    static std::unique_ptr<IdleWayland> create(TimeSource& time, QObject* parent = nullptr);
    ~IdleWayland() override;

    QString name() const override { return QStringLiteral("Wayland"); }
    void setThreshold(std::chrono::milliseconds threshold) override;
    void watchActivity() override;

    struct Connection;
    struct Notification;

private:
    IdleWayland(TimeSource& time, std::unique_ptr<Connection> connection, QObject* parent);
    std::unique_ptr<Notification> notify(std::chrono::milliseconds after);
    void onIdled(Notification* n);
    void onResumed(Notification* n);
    friend struct Notification;

    TimeSource& m_time;
    std::unique_ptr<Connection> d;
    std::chrono::milliseconds m_threshold{0};
    std::unique_ptr<Notification> m_idle;  // at the threshold
    std::unique_ptr<Notification> m_probe; // the next input
    bool m_wantsActivity = false;
};
