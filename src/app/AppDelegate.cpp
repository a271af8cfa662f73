#include "app/AppDelegate.h"

#include "BuildConfig.h"
#include "app/AppController.h"
#include "app/AwayFlow.h"
#include "app/CommandLine.h"
#include "platform/AppInstance.h"
#include "platform/IdleMonitor.h"
#include "platform/NetworkMonitor.h"
#include "platform/Notifications.h"
#include "platform/SleepMonitor.h"
#include "platform/TimeSource.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <cstdio>
#include <utility>

namespace {

// Actions that may wait for the launch; more than this is no person at a keyboard.
constexpr qsizetype maxPendingActions = 8;
constexpr int handOverMs = 2000;

} // namespace

AppDelegate::AppDelegate(std::unique_ptr<AppInstance> instance, QObject* parent)
    : QObject(parent), m_sleep(new SleepMonitor(QDBusConnection::systemBus(), this)),
      m_network(new NetworkMonitor(this)),
      m_notifications(new Notifications(QDBusConnection::sessionBus(),
                                        QString::fromLatin1(BuildConfig::appId), this)),
      m_controller(new AppController(UserDefaults::standard(),
                                     ClockStore::Services::standard(m_sleep, m_network),
                                     *m_notifications, std::nullopt, this)),
      m_idle(new IdleMonitor(TimeSource::system(), QDBusConnection::sessionBus(),
                             QDBusConnection::systemBus(), this)),
      m_instance(instance.release()) {
    m_controller->setIdleMonitor(m_idle);
    if (!m_instance)
        return;
    m_instance->setParent(this);
    connect(m_instance, &AppInstance::activated, m_controller, &AppController::reopen);
    connect(m_instance, &AppInstance::actionRequested, this, &AppDelegate::runAction);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Tiklo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QApplication::setOrganizationDomain(QStringLiteral("tiklo.app"));
    QApplication::setDesktopFileName(QString::fromLatin1(BuildConfig::appId));
    // Tiklo lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    chooseSceneGraphBackend();
}

bool AppDelegate::chooseSceneGraphBackend() {
    for (const char* userChoice : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QMLSCENE_DEVICE"})
        if (!qEnvironmentVariableIsEmpty(userChoice))
            return false;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return true;
}

AppDelegate::Claim AppDelegate::claimInstance(const QDBusConnection& bus, const QString& appId) {
    const QVariantMap platformData = AppInstance::platformDataFromEnvironment();
    const QDeadlineTimer deadline(handOverMs);
    for (;;) {
        auto instance = std::make_unique<AppInstance>(bus, appId, AppController::actionNames());
        switch (instance->claim()) {
        case AppInstance::Claim::owned:
            return {std::move(instance), false};
        case AppInstance::Claim::noBus:
            // Tiklo still works, only nothing can find it.
            std::fputs("tiklo: no session bus; running without desktop control\n", stderr);
            return {};
        case AppInstance::Claim::taken:
            break;
        }
        const AppInstance::CallResult result = AppInstance::callActivate(bus, appId, platformData);
        if (result)
            return {nullptr, true};
        if (deadline.hasExpired()) {
            // A Tiklo runs all the same, and the user asked for no more than that.
            std::fputs(qPrintable(CommandLine::errorLine(result.message) + u'\n'), stderr);
            return {nullptr, true};
        }
        // Not running any more: the other one has just quit, so this one takes over.
        // Otherwise it does not answer yet: ask again shortly.
        if (result.kind != AppInstance::CallResult::Kind::notRunning)
            QThread::msleep(100);
    }
}

void AppDelegate::finishLaunching() {
    m_controller->launch();
    if (m_atLogin)
        m_controller->away().loggedIn();
    // The options are registered now, so an action sees the same values a menu would.
    m_launched = true;
    const QStringList pending = std::exchange(m_pendingActions, {});
    for (const QString& name : pending)
        m_controller->activateAction(name);
}

void AppDelegate::runAction(const QString& name) {
    if (m_launched) {
        m_controller->activateAction(name);
        return;
    }
    if (m_pendingActions.size() < maxPendingActions)
        m_pendingActions << name;
}
