#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class AppController;
class AppInstance;
class IdleMonitor;
class Notifications;
class QDBusConnection;
class NetworkMonitor;
class SleepMonitor;

// Sets the application up as a tray-only program and starts the one controller.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // `instance`: this process's hold on the app's bus name (see `claimInstance`); none
    // when there is no session bus to hold it on.
    explicit AppDelegate(std::unique_ptr<AppInstance> instance = nullptr,
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    // Names the application, keeps it running with no window open and chooses the
    // scene graph (`chooseSceneGraphBackend`). Runs before any window exists.
    static void configureApplication();

    // Qt Quick draws with the software renderer unless the user chose a backend
    // (QT_QUICK_BACKEND, QSG_RHI_BACKEND or QMLSCENE_DEVICE set): every view is made
    // of QQuickPaintedItems, so a GPU context buys nothing for windows this small
    // and costs tens of megabytes. True when the software renderer was chosen here.
    // Before the first QQuickWindow; later windows keep the backend of the first.
    static bool chooseSceneGraphBackend();

    struct Claim {
        // Owns `appId` on the bus; null when another Tiklo has it or there is no bus.
        std::unique_ptr<AppInstance> instance;
        // Another Tiklo runs and was asked to come forward: this process ends.
        bool handedOver = false;
    };
    // Makes this process the session's one Tiklo, before anything else starts. When
    // another one holds the name it gets Activate instead (retried for up to two
    // seconds while it cannot answer; it holds the name from its very start).
    static Claim claimInstance(const QDBusConnection& bus, const QString& appId);

    // Started by the desktop as the session began (--login).
    void setStartedAtLogin(bool atLogin) { m_atLogin = atLogin; }
    // Called once the event loop is about to run.
    void finishLaunching();

    AppController& controller() const { return *m_controller; }
    AppInstance* instance() const { return m_instance; }

private:
    // Runs a desktop action; one that comes before the launch waits for it.
    void runAction(const QString& name);

    SleepMonitor* m_sleep;
    NetworkMonitor* m_network;
    Notifications* m_notifications;
    AppController* m_controller;
    IdleMonitor* m_idle;
    AppInstance* m_instance = nullptr;
    bool m_atLogin = false;
    bool m_launched = false;
    QStringList m_pendingActions;
};
