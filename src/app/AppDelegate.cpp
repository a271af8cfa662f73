#include "app/AppDelegate.h"

#include "BuildConfig.h"
#include "app/AppController.h"
#include "platform/Notifications.h"
#include "platform/SleepMonitor.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDBusConnection>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), m_sleep(new SleepMonitor(QDBusConnection::systemBus(), this)),
      m_notifications(new Notifications(QDBusConnection::sessionBus(),
                                        QString::fromLatin1(BuildConfig::appId), this)),
      m_controller(new AppController(UserDefaults::standard(),
                                     ClockStore::Services::standard(m_sleep), *m_notifications,
                                     std::nullopt, this)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::configureApplication() {
    QApplication::setApplicationName(QStringLiteral("Tiklo"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildConfig::version));
    QApplication::setOrganizationDomain(QStringLiteral("tiklo.app"));
    QApplication::setDesktopFileName(QString::fromLatin1(BuildConfig::appId));
    // Tiklo lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::finishLaunching() {
    m_controller->launch();
}
