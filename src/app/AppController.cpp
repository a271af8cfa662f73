/*
 * Builds the app's parts, hands them callbacks into the controller and pushes the stored options
 * into them. The constructor makes the store, dialogs, updater and flows; launch() adds the tray
 * item and floating panel, waits for the store to boot, then applies the options and starts the
 * pad timer and the updater. Menus, panel buttons and pad keys come back through lambdas to the
 * same controller commands. Switching an option only writes to UserDefaults, whose changed signal,
 * connected at the end of launch(), leads to applyPreferences(). shutDown() ends open work before
 * the destructor deletes anything.
 */
#include "app/AppController.h"

#include "BuildConfig.h"
#include "app/AwayFlow.h"
#include "app/PendingAnswers.h"
#include "clock/OvertimeNotifier.h"
#include "clock/Prefs.h"
#include "dialogs/DialogHost.h"
#include "floating/FloatingPanelController.h"
#include "floating/KD7Colour.h"
#include "menubar/FloatingMenu.h"
#include "menubar/StatusItemController.h"
#include "menubar/TrayMenu.h"
#include "pad/HotKeys.h"
#include "pad/PadLines.h"
#include "pad/PadLink.h"
#include "platform/Autostart.h"
#include "platform/IdleMonitor.h"
#include "platform/UserDefaults.h"
#include "platform/WindowShortcuts.h"
#include "service/Keychain.h"
#include "service/ServiceAddress.h"
#include "service/TimebutlerClient.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWindow.h"
#include "updater/Updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <array>

namespace {

// Everything here is borrowed by pointer or reference, so the store's time source, the defaults,
// the notifications and the dialogs must live as long as the updater uses them.
Updater::Services updaterServices(ClockStore& store, UserDefaults& defaults,
                                  Notifications& notifications, DialogHost& dialogs) {
    Updater::Services services;
    services.time = &store.timeSource();
    services.defaults = &defaults;
    services.notifications = &notifications;
    services.dialogs.run = [&dialogs](QUrl content, QVariantMap properties) {
        return dialogs.run(std::move(content), std::move(properties));
    };
    services.dialogs.info = [&dialogs](QString title, QString text) {
        return dialogs.info(std::move(title), std::move(text));
    };
    services.quit = [] { QCoreApplication::quit(); };
    return services;
}

} // namespace

// Members are initialised in the order the header declares them, not in the order of this list.
// m_store and m_dialogs must stay declared before m_updater, m_pendingAnswers and m_away, which
// dereference them here. The callbacks given to AwayFlow are for later calls: m_inClockFlow and
// m_hotKeys, for instance, are not yet set at that point.
AppController::AppController(UserDefaults& defaults, ClockStore::Services services,
                             Notifications& notifications, std::optional<PadSession::Config> pad,
                             QObject* parent)
    : QObject(parent), m_defaults(defaults), m_store(new ClockStore(std::move(services), this)),
      m_overtime(new OvertimeNotifier(notifications, defaults, this)),
      m_padLink(new PadLink(pad ? std::move(*pad) : PadLink::standardConfig(), this)),
      m_shortcuts(new WindowShortcuts(this)), m_dialogs(new DialogHost(this)),
      m_updater(new Updater(updaterServices(*m_store, defaults, notifications, *m_dialogs), this)),
      m_pendingAnswers(new PendingAnswers(*m_store, *m_dialogs, this)),
      m_away(new AwayFlow(*m_store, *m_dialogs, notifications,
                          {[this] { return beginClockFlow(); }, [this] { setInClockFlow(false); },
                           [this](qint64 worked) { return askStopDetails(worked); },
                           [this] { start(); },
                           [this](QDateTime from, QString token) { backdateFrom(from, token); }},
                          this)),
      m_trayBus(QDBusConnection::sessionBus()), m_hotKeys(new HotKeys(this)) {
    m_updater->setBundle(BundleInfo::ofRunningProgram());
    // PendingAnswers is built from the store, so the way back from the store to it can only be set
    // once both exist.
    m_store->setPendingQuestions(m_pendingAnswers);
    // The braced list compiles only while these signals share one signature; one with other
    // parameters needs a connect of its own.
    for (auto changed : {&ClockStore::hasTokenChanged, &ClockStore::isBusyChanged,
                         &ClockStore::stateChanged, &ClockStore::pendingChanged})
        connect(m_store, changed, this, &AppController::updateCanBackdate);
    // While the loop may still turn, so the waits that end go with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppController::shutDown);
}

// What is not deleted here goes later as a QObject child, after this class's own members are gone.
AppController::~AppController() {
    shutDown();
    // The windows' views read the store and the settings: they go first.
    delete m_settingsWindow;
    // The window was built on this model, so the model goes second. Both pointers are null, and
    // delete does nothing, if the settings were never opened.
    delete m_settings;
    delete m_floating;
}

// On a normal quit this runs twice, from aboutToQuit and again from the destructor, so whatever is
// called here has to bear being repeated.
void AppController::shutDown() {
    // Open dialogs end unanswered and no new ones open, so the flows waiting on them
    // or on the service end without asking or sending anything more.
    m_dialogs->close();
    m_updater->shutDown();
    m_store->client().shutDown();
}

void AppController::setIdleMonitor(IdleMonitor* monitor) {
    if (m_idle)
        disconnect(m_idle, nullptr, this, nullptr);
    // m_idle is a QPointer: it turns null by itself when the monitor, owned elsewhere, is deleted,
    // and the checks of m_idle rely on that.
    m_idle = monitor;
    if (!m_idle)
        return;
    connect(m_idle, &IdleMonitor::back, m_away, &AwayFlow::back);
    connect(m_idle, &IdleMonitor::availableChanged, this, &AppController::applyAway);
    applyAway();
}

// Either side may be absent: no monitor set, or settings not opened yet. openSettings() passes the
// availability on itself, so a model made later misses nothing.
void AppController::applyAway() {
    if (m_idle)
        m_idle->setThreshold(m_away->watchLength());
    if (m_settings)
        m_settings->setIdleAvailable(m_idle && m_idle->isAvailable());
}

// Belongs before the first openSettings(), which gives the settings model a reference to the
// object held then; this assignment destroys the previous one.
void AppController::setAutostart(std::unique_ptr<Autostart> autostart) {
    m_autostart = std::move(autostart);
}

// The first call builds the model and its window; later calls reuse them and only refresh what may
// have changed outside.
void AppController::openSettings(const QString& activationToken) {
    if (!m_settings) {
        if (!m_autostart)
            m_autostart = std::make_unique<Autostart>(QString::fromLatin1(BuildConfig::appId),
                                                      QCoreApplication::applicationFilePath());
        m_settings = new SettingsModel(
            *m_store, *m_updater, *m_autostart, [] { QDesktopServices::openUrl(tokenURL()); },
            this);
        // Run once now for the present state and again on each keysChanged. A problem takes the
        // hint's place; the plain note shows only without one.
        const auto showKeys = [this] {
            const QString problem = m_hotKeys->problemText();
            m_settings->setPadKeysHint(problem.isEmpty() ? m_hotKeys->note() : problem);
            m_settings->setPadKeysWaiting(m_hotKeys->problem() == HotKeys::Problem::NotAdded);
        };
        showKeys();
        connect(m_hotKeys, &HotKeys::keysChanged, m_settings, showKeys);
        connect(m_settings, &SettingsModel::padKeysConfirmed, m_hotKeys,
                &HotKeys::allowDesktopShortcuts);
        m_settingsWindow = new SettingsWindow(*m_settings, m_dialogs->engine(), this);
    }
    // Read at every opening, not just the first, so a keyring that has come or gone since is
    // noticed.
    m_settings->setKeyringAvailable(Keychain::isAvailable());
    m_settings->setIdleAvailable(m_idle && m_idle->isAvailable());
    m_settingsWindow->show(activationToken);
}

QUrl AppController::timebutlerURL() {
    static const QUrl url = [] {
        QUrl u = ServiceAddress::webBase(ServiceAddress::apiBase());
        // Appended to the base's own path, so a base with a path keeps it: "/x" would give
        // "/x/login".
        u.setPath(u.path() + QStringLiteral("/login"));
        return u;
    }();
    return url;
}

QUrl AppController::tokenURL() {
    static const QUrl url = [] {
        QUrl u = ServiceAddress::webBase(ServiceAddress::apiBase());
        u.setPath(u.path() + QStringLiteral("/do"));
        // Set apart from the path because setPath() would encode a "?" as part of the path.
        u.setQuery(QStringLiteral("ha=personaltoken&ac=1"));
        return u;
    }();
    return url;
}

QCoro::Task<> AppController::launch() {
    // Comes first because the parts made below read options.
    Prefs::registerDefaults(m_defaults);
    // Window commands stand in for an application menu.
    m_shortcuts->install();
    createStatusItem();
    createFloatingPanel();

    // The controller may be destroyed while boot() is awaited. After the wait, no member may be
    // touched before this pointer is checked.
    QPointer self(this);
    co_await m_store->boot();
    if (!self)
        co_return;
    // The changed signal is not connected yet, so this first run is explicit; it also picks up
    // options changed during the boot.
    applyPreferences();
    startPadLink();
    m_updater->start();
    // A first start: nothing works before a token is given.
    if (!m_store->hasToken())
        openSettings();

    // Every change of an option, the app's own writes included, re-applies them.
    connect(&m_defaults, &UserDefaults::changed, this, &AppController::applyPreferences);
}

void AppController::createStatusItem() {
    StatusMenuActions actions;
    actions.start = [this] { start(); };
    actions.pause = [this] { pause(); };
    actions.resume = [this] { resume(); };
    actions.stop = [this] { stop(); };
    actions.backdate = [this] { backdate(); };
    actions.discardSession = [this] { discardSession(); };
    actions.openTimebutler = [this] { openTimebutler(); };
    actions.openSettings = [this] { openSettings(); };
    actions.quit = [] { QCoreApplication::quit(); };
    actions.canBackdate = [this] { return canBackdate(); };
    actions.update = [this] { return updateOffer(); };
    // m_trayBus is read here, which is why setTrayBus() has an effect only before launch.
    m_statusItem =
        new StatusItemController(*m_store, m_defaults, std::move(actions), m_trayBus, this);
}

void AppController::createFloatingPanel() {
    // The panel lives no longer than this controller, which owns it.
    TimerActions actions;
    actions.start = [this] { start(); };
    actions.pause = [this] { pause(); };
    actions.resume = [this] { resume(); };
    actions.stop = [this] { stop(); };
    actions.refresh = [this] { m_store->refresh(); };
    actions.openSettings = [this] { openSettings(); };
    actions.contextMenu = [this](QPoint at) { showFloatingContextMenu(at); };
    m_floating =
        new FloatingPanelController(*m_store, std::move(actions), m_dialogs->engine(), this);
}

MenuContent AppController::floatingContextMenu() {
    FloatingMenuActions actions;
    actions.start = [this] { start(); };
    actions.pause = [this] { pause(); };
    actions.resume = [this] { resume(); };
    actions.stop = [this] { stop(); };
    actions.refresh = [this] { m_store->refresh(); };
    actions.backdate = [this] { backdate(); };
    actions.discardSession = [this] { discardSession(); };
    const FloatingStyle style = FloatingStyle::current(m_defaults);
    // The style is captured as it was when the menu was built, so the command switches away from
    // that one even if the option has changed since.
    actions.switchStyle = [this, style] {
        const FloatingStyle other =
            style == FloatingStyle::standard ? FloatingStyle::kd7 : FloatingStyle::standard;
        // Writing the option is enough: the changed signal brings it to the panel through
        // applyFloating().
        m_defaults.setValue(Prefs::floatingStyle, other.rawValue());
    };
    actions.hideFloating = [this] { m_defaults.setValue(Prefs::showFloating, false); };
    actions.openTimebutler = [this] { openTimebutler(); };
    actions.openSettings = [this] { openSettings(); };
    actions.canBackdate = [this] { return canBackdate(); };
    actions.update = [this] { return updateOffer(); };
    return FloatingMenu::build(*m_store, style, actions);
}

// The version and flags are a snapshot taken now, while install and check act on the updater when
// called.
UpdateOffer AppController::updateOffer() const {
    UpdateOffer offer;
    offer.availableVersion = m_updater->availableVersion();
    offer.working = m_updater->isWorking();
    offer.configured = m_updater->isConfigured();
    offer.install = [this] { m_updater->installNow(); };
    offer.check = [this] { m_updater->checkNow(); };
    return offer;
}

void AppController::showFloatingContextMenu(QPoint at) {
    if (!m_floatingMenu)
        m_floatingMenu = new TrayMenu([this] { return floatingContextMenu(); }, this);
    m_floatingMenu->popup(at);
}

void AppController::applyFloating() {
    if (!m_floating)
        return;
    // The look is set before the panel is shown, so it does not appear in the previous style
    // first.
    m_floating->apply(FloatingStyle::current(m_defaults), KD7Colour::current(m_defaults));
    if (m_defaults.boolValue(Prefs::showFloating))
        m_floating->show();
    else
        m_floating->hide();
}

// Runs on every change of any option, so each step must be harmless to repeat when its own option
// is unchanged.
void AppController::applyPreferences() {
    // The time beside the tray symbol follows its option.
    if (m_statusItem)
        m_statusItem->refreshButton();
    applyFloating();
    applyPadKeys();
    applyAway();
    m_overtime->requestPermissionIfNeeded();
    emit preferencesApplied();
}

void AppController::applyPadKeys() {
    const bool wanted = m_defaults.boolValue(Prefs::padKeys);
    // Without this, changing an unrelated option would unregister and register the keys again.
    // m_padKeysActive starts false, so with the option off at launch nothing is registered.
    if (wanted == m_padKeysActive)
        return;
    m_padKeysActive = wanted;
    m_hotKeys->unregisterAll();
    if (!wanted)
        return;
    // The pad sends its keys as F17, F18 and F19. Where the desktop runs a command for
    // them, it is `tiklo --action` with the desktop action doing what padKey does.
    struct PadKey {
        HotKeys::Key key;
        QString description;
        QString action;
    };
    const std::array keys{
        //: A pad key's name in the desktop's list of keyboard shortcuts
        PadKey{HotKeys::Key::F17, tr("Tiklo: start or pause"), QStringLiteral("toggle")},
        //: A pad key's name in the desktop's list of keyboard shortcuts
        PadKey{HotKeys::Key::F18, tr("Tiklo: stop"), QStringLiteral("stop")},
        //: A pad key's name in the desktop's list of keyboard shortcuts
        PadKey{HotKeys::Key::F19, tr("Tiklo: floating timer"), QStringLiteral("toggle-floating")},
    };
    // The number passed on must match the cases in padKey(): i = 0 is F17, registered with id 1,
    // and calls padKey(1), which toggles the clock.
    for (int i = 0; i < 3; ++i) {
        QPointer self(this);
        m_hotKeys->registerKey(
            keys[i].key, quint32(i + 1),
            [self, key = i + 1] {
                if (self)
                    self->padKey(key);
            },
            keys[i].description, keys[i].action);
    }
}

void AppController::padKey(int key) {
    const QDateTime now = m_store->timeSource().now();
    // A held key or a bouncing switch: the same key again this soon is one press.
    // A clock set back since (a negative gap) is no repeat: the key must not go dead.
    if (m_lastPadKey && m_lastPadKey->key == key) {
        // With a 300 ms limit, a second press after 200 ms is dropped and one after exactly 300 ms
        // counts.
        const qint64 gap = m_lastPadKey->at.msecsTo(now);
        if (gap >= 0 && gap < padKeyRepeat.count())
            return;
    }
    // Only accepted presses are recorded, so dropped ones do not prolong the wait: of presses at
    // 0, 200 and 350 ms the last counts, its gap being 350. Another key replaces the record, so
    // keys 1, 2, 1 in quick succession all act.
    m_lastPadKey = LastPadKey{key, now};
    switch (key) {
    case 1:
        toggleClock();
        break;
    case 2:
        stop();
        break;
    case 3:
        m_defaults.setValue(Prefs::showFloating, !m_defaults.boolValue(Prefs::showFloating));
        break;
    default:
        break;
    }
}

void AppController::startPadLink() {
    // The link tells on the main thread; the store as context ends this with it.
    connect(m_padLink, &PadLink::connectionChanged, m_store, &ClockStore::setPadConnected);
    m_padTimer = m_store->timeSource().schedule(padTickInterval, true, [this] { padTick(); });
}

void AppController::padTick() {
    // Stands apart from the pad's lines so that overtime is checked even while the pad display is
    // off.
    m_overtime->check(*m_store);
    // Nothing is sent, and no port scanned, while the pad display is off.
    PadLines::tick(*m_padLink, *m_store, m_defaults);
}

void AppController::openTimebutler() {
    QDesktopServices::openUrl(timebutlerURL());
}
