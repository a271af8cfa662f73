#include "app/AppDelegate.h"

#include "app/AppController.h"
#include "platform/SleepMonitor.h"
#include "platform/UserDefaults.h"

#include <QDBusConnection>

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent), m_sleep(new SleepMonitor(QDBusConnection::systemBus(), this)),
      m_controller(new AppController(UserDefaults::standard(),
                                     ClockStore::Services::standard(m_sleep), this)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::finishLaunching() {
    m_controller->launch();
}
