#pragma once

#include <QObject>

class ClockStore;
class Notifications;
class UserDefaults;

// Reminds once per session, by notification, when the running session passes
// the overtime limit. Which session was reminded survives restarts.
class OvertimeNotifier : public QObject {
    Q_OBJECT
public:
    OvertimeNotifier(Notifications& notifications, UserDefaults& defaults,
                     QObject* parent = nullptr);

    // Desktop notifications need no permission here; this only records that the
    // question came up while the reminder was on.
    void requestPermissionIfNeeded();
    bool asked() const { return m_asked; }

    // Called every second; posts at most one reminder per session.
    void check(const ClockStore& store);

private:
    Notifications& m_notifications;
    UserDefaults& m_defaults;
    bool m_asked = false;
};
