#pragma once

#include "clock/ClockStore.h"
#include "pad/PadSession.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

class Notifications;
class OvertimeNotifier;
class PadLink;
class UserDefaults;
class WindowShortcuts;

// Owns every long-lived part of the app, wires them together at launch and keeps
// the options applied. Exactly one exists, for the life of the process.
class AppController : public QObject {
    Q_OBJECT
public:
    // `pad` says where the KD-7 pad is looked for (the real ports when not given).
    AppController(UserDefaults& defaults, ClockStore::Services services,
                  Notifications& notifications,
                  std::optional<PadSession::Config> pad = std::nullopt, QObject* parent = nullptr);
    ~AppController() override;

    // The launch sequence; runs once.
    QCoro::Task<> launch();

    // Opens the service's login page in the default browser.
    void openTimebutler();

    ClockStore& store() const { return *m_store; }
    OvertimeNotifier& overtime() const { return *m_overtime; }

    static constexpr std::chrono::seconds padTickInterval{1};

    // The service's pages, built from the service address of this build.
    static QUrl timebutlerURL();
    static QUrl tokenURL();

signals:
    // The options were (re-)applied to the running parts.
    void preferencesApplied();

private:
    void applyPreferences();
    // Follows the pad's connection and starts the one-second pad timer.
    void startPadLink();
    // Each second: the overtime check, then the pad's lines while its display is on.
    void padTick();

    UserDefaults& m_defaults;
    ClockStore* m_store;
    OvertimeNotifier* m_overtime;
    PadLink* m_padLink;
    WindowShortcuts* m_shortcuts;
    std::unique_ptr<TimeSource::Timer> m_padTimer;
};
