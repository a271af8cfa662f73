#pragma once

#include <QObject>

class AppController;
class Notifications;
class SleepMonitor;

// Sets the application up as a tray-only program and starts the one controller.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Names the application and keeps it running with no window open.
    static void configureApplication();

    // Called once the event loop is about to run.
    void finishLaunching();

    AppController& controller() const { return *m_controller; }

private:
    SleepMonitor* m_sleep;
    Notifications* m_notifications;
    AppController* m_controller;
};
