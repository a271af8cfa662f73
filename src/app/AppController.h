#pragma once

#include "clock/ClockStore.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

class UserDefaults;
class WindowShortcuts;

// Owns every long-lived part of the app, wires them together at launch and keeps
// the options applied. Exactly one exists, for the life of the process.
class AppController : public QObject {
    Q_OBJECT
public:
    AppController(UserDefaults& defaults, ClockStore::Services services,
                  QObject* parent = nullptr);
    ~AppController() override;

    // The launch sequence; runs once.
    QCoro::Task<> launch();

    // Opens the service's login page in the default browser.
    void openTimebutler();

    ClockStore& store() const { return *m_store; }

    // The service's pages, built from the service address of this build.
    static QUrl timebutlerURL();
    static QUrl tokenURL();

signals:
    // The options were (re-)applied to the running parts.
    void preferencesApplied();

private:
    void applyPreferences();

    UserDefaults& m_defaults;
    ClockStore* m_store;
    WindowShortcuts* m_shortcuts;
};
