#pragma once

#include "clock/ClockStore.h"
#include "menubar/MenuContent.h"
#include "pad/PadSession.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

class AwayFlow;
class DialogHost;
class IdleMonitor;
class FloatingPanelController;
class HotKeys;
class Notifications;
class OvertimeNotifier;
class PendingAnswers;
class PadLink;
class SettingsModel;
class SettingsWindow;
class Autostart;
class StatusItemController;
class TrayMenu;
class UserDefaults;
class Updater;
class WindowShortcuts;

// Owns every long-lived part of the app, wires them together at launch and keeps
// the options applied. Exactly one exists, for the life of the process.
class AppController : public QObject {
    Q_OBJECT
    // Whether "Forgot to clock in" may be offered now.
    Q_PROPERTY(bool canBackdate READ canBackdate NOTIFY canBackdateChanged)
    // A stop, discard or backdate is under way (its dialog may be open).
    Q_PROPERTY(bool inClockFlow READ inClockFlow NOTIFY inClockFlowChanged)
public:
    // `pad` says where the KD-7 pad is looked for (the real ports when not given).
    AppController(UserDefaults& defaults, ClockStore::Services services,
                  Notifications& notifications,
                  std::optional<PadSession::Config> pad = std::nullopt, QObject* parent = nullptr);
    ~AppController() override;

    // The bus the tray item is shown on (the session bus unless set before launch).
    void setTrayBus(const QDBusConnection& bus) { m_trayBus = bus; }
    // Where away periods come from (not owned); none until set.
    void setIdleMonitor(IdleMonitor* monitor);
    // What happens when the user comes back to the desk.
    AwayFlow& away() const { return *m_away; }

    // The launch sequence; runs once.
    QCoro::Task<> launch();
    // Ends what waits on the service, the update feed or a dialog, at once; nothing
    // is asked or sent after it. Runs when the app is about to quit and on destruction.
    void shutDown();

    // Opens the service's login page in the default browser.
    void openTimebutler();
    // Brings the settings window to the front, made on first opening.
    // `activationToken` is a launcher's token for raising it, when one came.
    void openSettings(const QString& activationToken = {});
    // Made on the first opening of the settings.
    SettingsModel* settings() const { return m_settings; }
    SettingsWindow* settingsWindow() const { return m_settingsWindow; }
    // Where "Open at login" is kept; tests point it at a folder of their own.
    void setAutostart(std::unique_ptr<Autostart> autostart);

    ClockStore& store() const { return *m_store; }
    OvertimeNotifier& overtime() const { return *m_overtime; }
    DialogHost& dialogs() const { return *m_dialogs; }
    // The tray item; made at launch.
    StatusItemController* statusItem() const { return m_statusItem; }
    // The floating timer; made at launch.
    FloatingPanelController* floating() const { return m_floating; }
    // Keeps the bundle Tiklo runs from up to date (configured by that bundle).
    Updater& updater() const { return *m_updater; }

    // The floating timer's context menu as it would open now.
    MenuContent floatingContextMenu();
    // Opens that menu at `at` (screen coordinates).
    void showFloatingContextMenu(QPoint at);
    // The drawn context menu, once it has been opened.
    TrayMenu* floatingMenu() const { return m_floatingMenu; }

    // Clock commands for the tray, the floating timer, the pad keys and the command
    // line. Each returns at once; the work goes on in a task. The store drops a
    // command while it has no token or another is in flight.
    void start();
    void pause();
    void resume();
    // Runs the stop flow; may ask for project, category and note.
    void stop();
    // Runs the "Forgot to clock in" flow.
    void backdate();
    // The same with `suggested` filled in as the start; `activationToken` raises its
    // dialog where one came with the request.
    void backdateFrom(const QDateTime& suggested, const QString& activationToken = {});
    // Start, pause or resume by the clock's state; nothing while waiting or unknown.
    void toggleClock();
    // Asks first, then throws the running session away.
    void discardSession();

    // The commands the desktop reaches by name (D-Bus ActivateAction, `tiklo --action`,
    // the .desktop file's actions), in the order they are listed.
    struct DesktopAction {
        QString name;
        QString description;
    };
    static QList<DesktopAction> desktopActions();
    static QStringList actionNames();
    // Runs the command named `name` as its menu item would, dialogs included; false
    // (and nothing done) for a name not in `actionNames()`.
    bool activateAction(const QString& name);
    // Tiklo was started again while it runs. `activationToken` is the launcher's
    // token for raising a window (Wayland or X11 startup id), empty when none came.
    void reopen(const QString& activationToken);

    // One press of a KD-7 key (1 = F17 toggles the clock, 2 = F18 stops, 3 = F19
    // shows or hides the floating timer). A second press of the same key within
    // `padKeyRepeat` is ignored.
    void padKey(int key);
    static constexpr std::chrono::milliseconds padKeyRepeat{300};
    HotKeys& hotKeys() const { return *m_hotKeys; }

    bool canBackdate() const;
    bool inClockFlow() const { return m_inClockFlow; }

    static constexpr std::chrono::seconds padTickInterval{1};

    // The service's pages, built from the service address of this build.
    static QUrl timebutlerURL();
    static QUrl tokenURL();

signals:
    // The options were (re-)applied to the running parts.
    void preferencesApplied();
    void canBackdateChanged();
    void inClockFlowChanged();

private:
    // One clock flow at a time: while one runs, another stop, discard or backdate
    // brings its dialog back to the front instead of stacking a second.
    bool beginClockFlow();
    void setInClockFlow(bool on);
    void updateCanBackdate();

    QCoro::Task<> stopTask();
    QCoro::Task<> backdateTask(std::optional<QDateTime> suggested);
    QCoro::Task<> discardTask();

    // Stopping: lookups, the form when needed, then the request.
    QCoro::Task<> runStopFlow();
    // Sends one stop; a break-regulation question is asked and answered at most twice.
    QCoro::Task<> submitStop(StopRequest request, StopPress press, int attempt);
    QCoro::Task<> runBackdateFlow(std::optional<QDateTime> suggested);
    // Project, category and note for ending a session with `workedSeconds`: the form
    // when the options or the company ask for it, else the defaults.
    QCoro::Task<std::optional<StopRequest>> askStopDetails(qint64 workedSeconds);
    // The earlier start already recorded for the session that started at `startTimestamp`.
    std::optional<QDateTime> backdateAnchor(qint64 startTimestamp) const;
    // The project and category lists, one after the other; a list whose lookup
    // fails is absent. While the service can't be reached, the lists last fetched.
    struct EntryLists {
        std::optional<ProjectList> projects;
        std::optional<CategoryList> categories;
        bool unreachable = false;
    };
    QCoro::Task<EntryLists> lookUpLists();

    void applyPreferences();
    // Registers the three keys while the padKeys option is on; only a change of
    // the option touches them.
    void applyPadKeys();
    // The tray item, its commands handed to this controller.
    void createStatusItem();
    // The floating timer (hidden until the options show it), its buttons and
    // context menu handed to this controller.
    void createFloatingPanel();
    // The floating timer's look and whether it shows, from the options.
    void applyFloating();
    // How long away counts, from the options, and whether the settings can offer it.
    void applyAway();
    // Follows the pad's connection and starts the one-second pad timer.
    void startPadLink();
    // Each second: the overtime check, then the pad's lines while its display is on.
    void padTick();
    // What the menus offer of the updater now.
    UpdateOffer updateOffer() const;

    UserDefaults& m_defaults;
    ClockStore* m_store;
    OvertimeNotifier* m_overtime;
    PadLink* m_padLink;
    WindowShortcuts* m_shortcuts;
    DialogHost* m_dialogs;
    Updater* m_updater;
    StatusItemController* m_statusItem = nullptr;
    FloatingPanelController* m_floating = nullptr;
    TrayMenu* m_floatingMenu = nullptr;
    std::unique_ptr<Autostart> m_autostart;
    PendingAnswers* m_pendingAnswers;
    AwayFlow* m_away;
    QPointer<IdleMonitor> m_idle;
    SettingsModel* m_settings = nullptr;
    SettingsWindow* m_settingsWindow = nullptr;
    QDBusConnection m_trayBus;
    std::unique_ptr<TimeSource::Timer> m_padTimer;
    bool m_inClockFlow = false;
    bool m_canBackdate = false;
    HotKeys* m_hotKeys;
    bool m_padKeysActive = false;
    // The last key acted on and when, for the repeat filter.
    struct LastPadKey {
        int key;
        QDateTime at;
    };
    std::optional<LastPadKey> m_lastPadKey;
};
