#include "app/AppController.h"

#include "clock/Prefs.h"
#include "platform/UserDefaults.h"
#include "platform/WindowShortcuts.h"
#include "service/ServiceAddress.h"

#include <QDesktopServices>
#include <QPointer>

AppController::AppController(UserDefaults& defaults, ClockStore::Services services,
                             QObject* parent)
    : QObject(parent), m_defaults(defaults), m_store(new ClockStore(std::move(services), this)),
      m_shortcuts(new WindowShortcuts(this)) {}

AppController::~AppController() = default;

QUrl AppController::timebutlerURL() {
    static const QUrl url = [] {
        QUrl u = ServiceAddress::webBase(ServiceAddress::apiBase());
        u.setPath(u.path() + QStringLiteral("/login"));
        return u;
    }();
    return url;
}

QUrl AppController::tokenURL() {
    static const QUrl url = [] {
        QUrl u = ServiceAddress::webBase(ServiceAddress::apiBase());
        u.setPath(u.path() + QStringLiteral("/do"));
        u.setQuery(QStringLiteral("ha=personaltoken&ac=1"));
        return u;
    }();
    return url;
}

QCoro::Task<> AppController::launch() {
    Prefs::registerDefaults(m_defaults);
    // Window commands stand in for an application menu.
    m_shortcuts->install();

    QPointer self(this);
    co_await m_store->boot();
    if (!self)
        co_return;
    applyPreferences();

    // Every change of an option, the app's own writes included, re-applies them.
    connect(&m_defaults, &UserDefaults::changed, this, &AppController::applyPreferences);
}

void AppController::applyPreferences() {
    emit preferencesApplied();
}

void AppController::openTimebutler() {
    QDesktopServices::openUrl(timebutlerURL());
}
