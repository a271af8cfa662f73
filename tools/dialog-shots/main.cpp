// dialog-shots DIR: writes a PNG of every clock dialog, light and dark, rendered
// offscreen with the software renderer, for review without a desktop:
// <dialog>-light.png and <dialog>-dark.png.
// dialog-shots --show NAME: opens that dialog on the desktop, as Tiklo does, and
// prints the answer once it is closed.
// dialog-shots --menu DIR: writes menu-<state>-light.png and menu-<state>-dark.png
// of the tray menu as Qt draws it, for every state in sampleMenu.
// dialog-shots --show-menu STATE: opens that menu at the pointer and prints the
// item chosen.
// dialog-shots --floating DIR: writes floating-<state>-<style>-<light|dark>.png of
// the floating timer for every state in floating::states(), in the standard and
// the KD-7 style (blue; white for the running clock too), and for a few states
// floating-<state>-standard-hover<N>-<light|dark>.png with the pointer on the Nth
// button from the left. Each state is a real clock
// store against the simulator on loopback, its token briefly in the session's
// keyring under a service of this tool's own, so run it inside
// scripts/test-session.sh. Offscreen unless QT_QPA_PLATFORM says otherwise.
// dialog-shots --show-floating STATE [STYLE]: shows the panel in that state on the
// desktop and prints the actions its buttons and menu ask for.
// dialog-shots --settings DIR: writes settings-<state>-<light|dark>.png of the
// settings window for every state in settings::states(), on the same kind of store,
// with opening at login in a temporary folder; also inside scripts/test-session.sh.
// Where the window or a dialog scrolls on the screen, <name>-end.png shows it
// scrolled to the end as well.
// dialog-shots --tray DIR: writes tray-<state>-<light|dark>.png of each tray symbol as
// an XEmbed tray draws it, at 16, 22, 32 and 48 points side by side on the panel's
// colour.
// dialog-shots --screen WxH DIR (or --screen WxH --settings DIR) shoots on a screen
// of that size (the offscreen platform's own configuration; QT_QPA_PLATFORM=
// offscreen:configfile=FILE works too), with QT_SCALE_FACTOR as the app has it.
// dialog-shots --scale F … shoots at that scale (QT_SCALE_FACTOR=F): --scale 2 is
// 200 %, every PNG twice as wide and high.
// dialog-shots --lang L … shoots in language L (de), as Tiklo shows it when the
// session's language is L; without it, in the session's language.
// dialog-shots --all DIR: every set above (dialogs, menus, floating timer, settings,
// tray symbols) at 100 % and 200 % into DIR/100 and DIR/200, and the dialogs and the
// settings on laptop screens into DIR/1366x768, DIR/1280x720 and DIR/1440x900@2 (at
// 200 %), each by a run of this tool of its own, several at once; inside
// scripts/test-session.sh, as --floating and --settings.
#include "ManualTimeSource.h"
#include "TimebutlerSim.h"
#include "WembaAppearance.h"
#include "app/AppDelegate.h"
#include "app/AwayFlow.h"
#include "app/PendingAnswers.h"
#include "app/Translations.h"
#include "clock/ClockStore.h"
#include "clock/Prefs.h"
#include "dialogs/AwayQuestion.h"
#include "dialogs/BackdateDialog.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"
#include "floating/FloatingPanelController.h"
#include "menubar/StatusMenu.h"
#include "menubar/TrayMenu.h"
#include "menubar/TraySymbols.h"
#include "platform/Autostart.h"
#include "platform/UserDefaults.h"
#include "service/Keychain.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsWindow.h"
#include "updater/Updater.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Shot {
    QString name;
    std::function<QCoro::Task<>(DialogHost&)> open;
};

Project project(const char* id, const char* name, bool favourite = false) {
    return {FlexID(QString::fromLatin1(id)), QString::fromLatin1(name), favourite};
}

ProjectList sampleProjects() {
    ProjectList list;
    list.projects =
        QList<Project>{project("101", "Internal", true), project("102", "Customer Alpha"),
                       project("103", "Customer Beta")};
    list.defaultProjectId = FlexID(QStringLiteral("101"));
    return list;
}

CategoryList sampleCategories() {
    CategoryList list;
    list.categories = QList<Category>{{FlexID(QStringLiteral("1")), QStringLiteral("Development")},
                                      {FlexID(QStringLiteral("2")), QStringLiteral("Meetings")}};
    return list;
}

BreakRegulationInfo regulation(bool hasNoRemedy, bool obligatory) {
    BreakRegulationInfo info;
    info.hasNoRemedy = hasNoRemedy;
    info.obligatory = obligatory;
    info.detailText =
        QStringLiteral("More than 6 hours of work require a break of at least 30 minutes.");
    return info;
}

QDateTime today(int h, int m) {
    return QDateTime(QDate::currentDate(), QTime(h, m));
}

// Made outside the coroutines below (GCC 12 cannot have string literals of Qt there).
QUrl updatePromptUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Tiklo/VStackUpdatePrompt.qml"));
}
QVariantMap updatePromptProperties() {
    Release release;
    release.version = QStringLiteral("1.4");
    release.notes = QStringLiteral("The floating timer remembers its place on every screen, and "
                                   "stopping asks fewer questions.");
    return {{QStringLiteral("version"), release.version},
            {QStringLiteral("text"), Updater::promptText(release)}};
}
QString updateFailedTitle() {
    return Updater::tr("Update didn’t *work*");
}

QString offlineListsMissing() {
    return StopDialog::offlineAside(true);
}
QString keptStartQuestion() {
    PendingPress press;
    press.at = today(8, 5).addDays(-1);
    return PendingAnswers::question(press);
}

AwayQuestion* awayQuestion() {
    return new AwayQuestion(today(10, 12), today(10, 54));
}
QString stillRunsTitle() {
    return AwayFlow::tr("Still *running*");
}
QString stillRunsText() {
    return AwayFlow::tr("Your session is saved, but it still runs in Timebutler: %1")
        .arg(QStringLiteral("Timebutler is being serviced."));
}
QString tryAgain() {
    return AwayFlow::tr("Try again");
}
QString later() {
    return AwayFlow::tr("Later");
}

std::vector<Shot> shots() {
    return {
        {QStringLiteral("away-question"),
         [](DialogHost& h) -> QCoro::Task<> { co_await AwayQuestion::ask(h, awayQuestion()); }},
        {QStringLiteral("away-still-running"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await h.confirm(stillRunsTitle(), stillRunsText(), tryAgain(), later());
         }},
        {QStringLiteral("stop-form"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::run(h, 27300, sampleProjects(), sampleCategories());
         }},
        {QStringLiteral("stop-form-offline"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::run(h, 27300, std::nullopt, std::nullopt, offlineListsMissing());
         }},
        {QStringLiteral("kept-press"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::sendKeptPress(h, keptStartQuestion());
         }},
        {QStringLiteral("break-regulation"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::breakRegulation(h, regulation(false, false));
         }},
        {QStringLiteral("break-regulation-obligatory"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::breakRegulation(h, regulation(false, true));
         }},
        {QStringLiteral("break-regulation-no-remedy"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::breakRegulation(h, regulation(true, true));
         }},
        {QStringLiteral("discard"),
         [](DialogHost& h) -> QCoro::Task<> { co_await StopDialog::confirmDiscard(h, 3900); }},
        {QStringLiteral("backdate-running"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await BackdateDialog::run(h, today(9, 0), true, sampleProjects(),
                                          sampleCategories());
         }},
        {QStringLiteral("update-prompt"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await h.run(updatePromptUrl(), updatePromptProperties());
         }},
        {QStringLiteral("update-failed"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await h.info(updateFailedTitle(), UpdateError::badSignature().description());
         }},
        {QStringLiteral("backdate-idle"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await BackdateDialog::run(h, today(10, 5), false, std::nullopt, std::nullopt);
         }},
    };
}

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs events until `done` holds (20 s at most); whether it does.
bool settle(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Where `view` scrolls, `window` scrolled to its end, written beside `file` as
// <name>-end.png; the number of failures.
int writeEnd(QQuickWindow& window, QQuickItem& view, const QString& file) {
    const qreal end = view.property("contentHeight").toReal() - view.height();
    if (end <= 0)
        return 0;
    const qreal before = view.property("contentY").toReal();
    view.setProperty("contentY", end);
    wait(50);
    QString endFile = file;
    endFile.replace(QRegularExpression(QStringLiteral("\\.png$")), QStringLiteral("-end.png"));
    const bool written = window.grabWindow().save(endFile);
    view.setProperty("contentY", before);
    if (!written) {
        std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(endFile));
        return 1;
    }
    std::printf("%s\n", qPrintable(endFile));
    return 0;
}

int writeShots(const QDir& dir) {
    auto fixed = std::make_unique<WembaFixedAppearance>();
    WembaFixedAppearance* appearance = fixed.get();
    WembaAppearance::instance().setSource(std::move(fixed));
    DialogHost host;
    int failures = 0;
    // The offscreen platform grabs a window without its see-through margin: the
    // area around the card comes out white in both looks.
    const std::pair<Wemba::Appearance, const char*> looks[] = {
        {Wemba::Appearance::Light, "light"},
        {Wemba::Appearance::Dark, "dark"},
    };
    for (const auto& [which, suffix] : looks) {
        appearance->setAppearance(which);
        for (const Shot& shot : shots()) {
            const QString file =
                dir.filePath(shot.name + QLatin1Char('-') + QLatin1String(suffix) + ".png");
            QCoro::Task<> running = shot.open(host);
            QQuickWindow* panel = host.openPanel();
            // The card eases in over 280 ms; a loaded machine runs it late.
            wait(450);
            auto* card = panel ? qvariant_cast<QQuickItem*>(panel->property("card")) : nullptr;
            if (card && !settle([card] { return card->property("reveal").toReal() >= 1; }))
                std::fprintf(stderr, "dialog-shots: %s did not ease in\n", qPrintable(shot.name));
            if (!panel || !panel->grabWindow().save(file)) {
                std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
            if (QQuickItem* view =
                    card ? qvariant_cast<QQuickItem*>(card->property("scrollView")) : nullptr)
                failures += writeEnd(*panel, *view, file);
            if (panel)
                panel->close();
            QCoro::waitFor(running);
            wait(50);
        }
    }
    return failures;
}

// The tray menu's states, filled in by hand with the texts the app shows. Swap
// this for the app's own builder to shoot the real thing.
const QStringList& menuStates() {
    static const QStringList states{
        QStringLiteral("no-token"), QStringLiteral("idle"),   QStringLiteral("running"),
        QStringLiteral("overtime"), QStringLiteral("paused"), QStringLiteral("waiting"),
        QStringLiteral("unknown"),  QStringLiteral("error"),  QStringLiteral("update"),
    };
    return states;
}

std::function<void()> report(const QString& what) {
    return [what] { std::printf("%s\n", qPrintable(what)); };
}

// The tray menu's words in the language the shots are in, from the app's catalogue.
QString said(const char* text) {
    return QCoreApplication::translate("StatusMenu", text);
}
QString said(const char* text, const char* time) {
    return said(text).arg(QString::fromUtf8(time));
}
// The header's detail line: its parts joined as the app joins them.
QString detail(std::initializer_list<QString> parts) {
    return QStringList(parts).join(QStringLiteral(" · "));
}

MenuAction menuItem(const char* key, const char* title, bool enabled = true,
                    const char* shortcut = "") {
    MenuAction a;
    a.key = QString::fromUtf8(key);
    a.title = said(title);
    a.shortcut = QString::fromUtf8(shortcut);
    a.enabled = enabled;
    a.handler = report(a.key);
    return a;
}

MenuAction menuToggle(const char* key, const char* title, bool checked) {
    MenuAction a = menuItem(key, title);
    a.checkable = true;
    a.checked = checked;
    return a;
}

MenuControl control(WembaIconKind icon, const char* help, bool enabled, bool primary) {
    return {icon, said(help), enabled, primary, report(QString::fromUtf8(help))};
}

MenuHeader menuHeader(const QString& title, const QString& trailing, const QString& detail,
                      bool pad = false, const char* warning = nullptr) {
    MenuHeader h;
    h.title = title;
    if (!trailing.isEmpty())
        h.titleTrailing = trailing;
    h.detail = detail;
    h.padConnected = pad;
    if (warning)
        h.warning = QString::fromUtf8(warning);
    return h;
}

// With a newer release found, the footer offers it first, as the app's menu does.
void addFooter(MenuContent& menu, bool updateFound = false) {
    menu.emplace_back(MenuSeparator{});
    if (updateFound) {
        UpdateOffer offer;
        offer.availableVersion = QStringLiteral("1.4");
        offer.configured = true;
        offer.install = report(QStringLiteral("update"));
        if (auto item = updateItem(offer, true))
            menu.emplace_back(std::move(*item));
    }
    menu.emplace_back(menuItem("open-timebutler", "Open Timebutler"));
    menu.emplace_back(menuItem("settings", "Settings…", true, "Ctrl+,"));
    menu.emplace_back(MenuSeparator{});
    menu.emplace_back(menuItem("quit", "Quit Tiklo", true, "Ctrl+Q"));
}

MenuContent sampleMenu(const QString& state) {
    MenuContent menu;
    if (state == QLatin1String("no-token")) {
        menu.emplace_back(menuItem("not-connected", "Not connected to Timebutler", false));
        menu.emplace_back(MenuSeparator{});
        menu.emplace_back(menuItem("set-up-token", "Set up token…"));
        addFooter(menu);
        return menu;
    }

    using K = WembaIconKind;
    // The update state is the idle menu with a newer release found.
    const bool updateFound = state == QLatin1String("update");
    const bool idle = state == QLatin1String("idle") || updateFound;
    const bool paused = state == QLatin1String("paused");
    const bool waiting = state == QLatin1String("waiting");
    const bool unknown = state == QLatin1String("unknown");
    const bool session = !idle && !waiting && !unknown; // running, overtime, paused, error

    const QString blank = QStringLiteral(" ");
    const QString day = detail({said("Breaks %1", "0:30"), said("Saved today %1", "2:00")});
    if (idle)
        menu.emplace_back(menuHeader(said("Clocked out"), {}, blank));
    else if (state == QLatin1String("running"))
        menu.emplace_back(
            menuHeader(said("Working · %1 h", "1:05"), said("since %1", "8:12"), day, true));
    else if (state == QLatin1String("overtime"))
        menu.emplace_back(
            menuHeader(said("Working · %1 h", "8:25"), said("since %1", "7:40"),
                       detail({said("Overtime +%1", "0:25"), said("Breaks %1", "0:45"),
                               said("Saved today %1", "2:00")}),
                       true));
    else if (paused)
        menu.emplace_back(
            menuHeader(said("On break · %1 h", "3:10"), said("since %1", "8:12"), day, true));
    else if (waiting)
        menu.emplace_back(menuHeader(said("Starting…"), {}, blank));
    else if (unknown)
        menu.emplace_back(menuHeader(said("Status unknown"), {}, blank));
    else
        menu.emplace_back(menuHeader(said("Working · %1 h", "1:05"), said("since %1", "8:12"), day,
                                     false, "The connection to Timebutler failed."));
    menu.emplace_back(MenuSeparator{});

    if (unknown) {
        menu.emplace_back(menuItem("retry", "Retry"));
    } else if (idle) {
        menu.emplace_back(std::vector<MenuControl>{
            control(K::Play, "Start", true, true), control(K::Pause, "Pause", false, false),
            control(K::Stop, "Stop and save…", false, false)});
    } else if (paused) {
        menu.emplace_back(std::vector<MenuControl>{
            control(K::Play, "Resume", true, true), control(K::Pause, "Pause", false, false),
            control(K::Stop, "Stop and save…", true, false)});
    } else if (waiting) {
        menu.emplace_back(std::vector<MenuControl>{control(K::Play, "Start", false, false),
                                                   control(K::Pause, "Pause", false, false),
                                                   control(K::Stop, "Stop", true, false)});
    } else {
        menu.emplace_back(std::vector<MenuControl>{
            control(K::Play, "Start", false, false), control(K::Pause, "Pause", true, true),
            control(K::Stop, "Stop and save…", true, false)});
    }
    if (idle || session)
        menu.emplace_back(menuItem("backdate", "Forgot to clock in…"));
    if (session)
        menu.emplace_back(menuItem("discard", "Discard session…"));
    menu.emplace_back(MenuSeparator{});
    menu.emplace_back(menuToggle("floating-timer", "Floating timer", true));
    menu.emplace_back(menuToggle("time-in-menu-bar", "Time in menu bar", true));
    addFooter(menu, updateFound);
    return menu;
}

int writeMenuShots(const QDir& dir) {
    auto fixed = std::make_unique<WembaFixedAppearance>();
    WembaFixedAppearance* appearance = fixed.get();
    WembaAppearance::instance().setSource(std::move(fixed));
    int failures = 0;
    const std::pair<Wemba::Appearance, const char*> looks[] = {
        {Wemba::Appearance::Light, "light"},
        {Wemba::Appearance::Dark, "dark"},
    };
    for (const auto& [which, suffix] : looks) {
        appearance->setAppearance(which);
        for (const QString& state : menuStates()) {
            const QString file = dir.filePath(QStringLiteral("menu-") + state + QLatin1Char('-') +
                                              QLatin1String(suffix) + ".png");
            if (!TrayMenu::render(sampleMenu(state)).save(file)) {
                std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    return failures;
}

// Each tray symbol as QSystemTrayIcon draws it (QIcon::paint into the icon window) at
// the sizes trays give their icons, on the panel's colour, in the panel's text colour.
int writeTrayShots(const QDir& dir) {
    constexpr int sizes[] = {16, 22, 32, 48};
    constexpr int gap = 8;
    int width = gap;
    for (int size : sizes)
        width += size + gap;
    const int height = sizes[std::size(sizes) - 1] + 2 * gap;
    const qreal ratio = qApp->devicePixelRatio();
    int failures = 0;
    const std::pair<Wemba::Appearance, const char*> looks[] = {
        {Wemba::Appearance::Light, "light"},
        {Wemba::Appearance::Dark, "dark"},
    };
    for (const auto& [which, suffix] : looks) {
        for (const QString& name : TraySymbols::names()) {
            QImage image(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Wemba::surface().resolve(which));
            {
                QPainter painter(&image);
                const QIcon icon = TraySymbols::icon(name, TraySymbols::panelTextColour(which));
                int x = gap;
                for (int size : sizes) {
                    icon.paint(&painter, QRect(x, (height - size) / 2, size, size));
                    x += size + gap;
                }
            }
            const QString file = dir.filePath(
                QStringLiteral("tray-%1-%2.png").arg(TraySymbols::state(name), suffix));
            if (!image.save(file)) {
                std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    return failures;
}

int showMenu(const QString& state) {
    if (!menuStates().contains(state)) {
        std::fprintf(stderr, "dialog-shots: no menu state named %s\n", qPrintable(state));
        return 2;
    }
    TrayMenu tray([state] { return sampleMenu(state); });
    QObject::connect(tray.menu(), &QMenu::aboutToHide, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    tray.popup();
    return qApp->exec();
}

// The floating timer in each of its states: every state is a real clock store
// against the simulator on loopback, on a clock that stands still, so the shots
// come out the same on every run.
namespace floating {

// Items in the session's keyring go under a service of this run's own, never under
// Tiklo's, so runs side by side (as --all starts them) never take each other's token.
const QString keyringService = QStringLiteral("app.tiklo.Tiklo.dialog-shots.") +
                               QString::number(QCoreApplication::applicationPid());
// A Wednesday afternoon, in the local time zone.
const QDateTime standingNow(QDate(2025, 3, 12), QTime(16, 24, 30));

constexpr qint64 hours(qint64 h, qint64 m = 0, qint64 s = 0) {
    return h * 3600 + m * 60 + s;
}

// One store in one state, with the panel that shows it.
class Stage {
public:
    Stage(QQmlEngine& engine, const QString& token)
        : m_engine(engine), m_token(token), m_time(standingNow), m_keychain(keyringService),
          m_defaults(m_dir.filePath(QStringLiteral("tiklo.conf"))) {
        Prefs::registerDefaults(m_defaults);
        if (!m_sim.listen())
            qFatal("dialog-shots: the simulator did not start: %s",
                   qPrintable(m_sim.errorString()));
        m_sim.setToken(token);
        m_sim.setNowFunction([t = &m_time] { return t->now().toMSecsSinceEpoch(); });
        m_sim.setProfile(QJsonObject{{"id", 1}, {"name", "Ada"}});
        ClockStore::Services services =
            ClockStore::Services::make(m_sim.baseUrl(), m_time, m_defaults, m_keychain);
        services.pendingPath = m_dir.filePath(QStringLiteral("pending.json"));
        m_store = std::make_unique<ClockStore>(std::move(services));
    }

    ~Stage() {
        // The panel goes before the store it shows.
        m_panel.reset();
        m_store.reset();
    }

    TimebutlerSim& sim() { return m_sim; }
    ClockStore& store() { return *m_store; }
    UserDefaults& defaults() { return m_defaults; }
    ManualTimeSource& time() { return m_time; }
    // Every API path answers 503 from now on.
    void outage() {
        for (const char* path :
             {"time-clock/status", "time-clock/start", "time-clock/stop", "time-clock/pause",
              "time-clock/resume", "time-clock/cancel", "time-tracking/clock-entry",
              "time-tracking/work-summary", "user/profile", "projects", "categories"})
            m_sim.setStanding(QString::fromLatin1(path),
                              TimebutlerSim::Scripted::message(503, QStringLiteral("Down")));
    }
    // ms since 1970, `seconds` from the standing now.
    qint64 ms(qint64 seconds) const { return m_time.now().addSecs(seconds).toMSecsSinceEpoch(); }

    // Boots the store the way Tiklo starts: the token from the keyring, then the
    // first refresh. The token leaves the keyring again at once (the store keeps it
    // in memory), so none is left behind however the tool ends.
    bool boot(bool withToken = true) {
        if (withToken && !QCoro::waitFor(m_keychain.save(m_token))) {
            std::fprintf(stderr, "dialog-shots: the keyring refused the token\n");
            return false;
        }
        QCoro::waitFor(m_store->boot());
        QCoro::waitFor(m_keychain.remove());
        return !withToken || m_store->hasToken();
    }
    // Boots and waits for the first refresh, which ends with the user's name.
    bool bootAndRefresh() {
        return boot() && settle([this] { return m_store->userName().has_value(); });
    }

    FloatingPanelController& panel(const TimerActions& actions) {
        if (!m_panel)
            m_panel = std::make_unique<FloatingPanelController>(*m_store, actions, m_engine);
        return *m_panel;
    }

    // Runs the event loop until `done` holds, for at most twenty seconds: a sanitizer
    // build on a loaded machine takes its time to boot a store.
    static bool settle(const std::function<bool()>& done) { return ::settle(done); }

private:
    QQmlEngine& m_engine;
    QString m_token;
    ManualTimeSource m_time;
    TimebutlerSim m_sim;
    Keychain m_keychain;
    QTemporaryDir m_dir;
    UserDefaults m_defaults;
    std::unique_ptr<ClockStore> m_store;
    std::unique_ptr<FloatingPanelController> m_panel;
};

struct State {
    QString name;
    // Brings a fresh stage into the state; false when it did not get there.
    std::function<bool(Stage&)> setUp;
};

QJsonObject workSummary(qint64 workedMinutes) {
    return {{"commitmentMinutes", 480},
            {"workedMinutes", workedMinutes},
            {"remainingMinutes", std::max<qint64>(0, 480 - workedMinutes)},
            {"percentDone", workedMinutes * 100 / 480},
            {"breakMinutes", 30}};
}

// Running since 12:29 with a 30-minute break behind: 3:25:10 worked.
bool running(Stage& s) {
    s.sim().setRunning(s.ms(-hours(3, 55, 10)), hours(0, 30));
    return s.bootAndRefresh() && s.store().state() == ClockState::running;
}

const std::vector<State>& states() {
    using Scripted = TimebutlerSim::Scripted;
    static const std::vector<State> list{
        {QStringLiteral("no-token"), [](Stage& s) { return s.boot(false); }},
        {QStringLiteral("idle"),
         [](Stage& s) {
             s.sim().setWorkSummary(workSummary(372));
             return s.bootAndRefresh() && s.store().todayWorkedMinutes().has_value();
         }},
        {QStringLiteral("idle-unknown"),
         [](Stage& s) {
             s.sim().scriptNext(QStringLiteral("time-tracking/work-summary"),
                                Scripted::message(500, QStringLiteral("Internal error")));
             return s.bootAndRefresh() && !s.store().todayWorkedMinutes();
         }},
        {QStringLiteral("running"), running},
        {QStringLiteral("overtime"),
         [](Stage& s) {
             // 8:17:05 worked against the default eight hours.
             s.sim().setRunning(s.ms(-hours(8, 47, 5)), hours(0, 30));
             return s.bootAndRefresh() && s.store().overtimeSeconds().has_value();
         }},
        {QStringLiteral("paused"),
         [](Stage& s) {
             s.sim().setPaused(s.ms(-hours(2, 40)), s.ms(-hours(0, 12, 34)), hours(0, 15));
             return s.bootAndRefresh() && s.store().state() == ClockState::paused;
         }},
        {QStringLiteral("waiting"),
         [](Stage& s) {
             s.sim().setWaiting(42);
             return s.bootAndRefresh() && s.store().state() == ClockState::waiting;
         }},
        {QStringLiteral("unknown"),
         [](Stage& s) {
             // The first status never comes.
             s.sim().scriptNext(QStringLiteral("time-clock/status"), Scripted::hang());
             return s.boot() && Stage::settle([&s] { return !s.sim().requests().isEmpty(); });
         }},
        {QStringLiteral("busy"),
         [](Stage& s) {
             if (!running(s))
                 return false;
             // A pause the service takes its time over.
             s.sim().scriptNext(QStringLiteral("time-clock/pause"), Scripted::hang());
             s.store().pause();
             return s.store().isBusy();
         }},
        {QStringLiteral("notice"),
         [](Stage& s) {
             // Stopping saves the session and says so.
             if (!running(s))
                 return false;
             QCoro::waitFor(s.store().stop(StopRequest{}));
             return s.store().notice().has_value() && !s.store().noticeIsError();
         }},
        {QStringLiteral("error-notice"),
         [](Stage& s) {
             if (!running(s))
                 return false;
             s.sim().scriptNext(
                 QStringLiteral("time-clock/pause"),
                 Scripted::message(403, QStringLiteral("Pausing is only allowed at the terminal")));
             QCoro::waitFor(s.store().pause());
             return s.store().notice().has_value() && s.store().noticeIsError();
         }},
        {QStringLiteral("error"),
         [](Stage& s) {
             if (!running(s))
                 return false;
             // Dropped again when the network layer tries once more on a new connection.
             s.sim().scriptNext(QStringLiteral("time-clock/status"), Scripted::drop(), 3);
             QCoro::waitFor(s.store().refresh());
             return s.store().errorMessage().has_value();
         }},
        {QStringLiteral("long-notice"),
         [](Stage& s) {
             if (!running(s))
                 return false;
             s.store().flash(QStringLiteral("Added 08:15–11:45 · 3:30 h to Customer Alpha, "
                                            "Development, with the remark you gave"),
                             false);
             return true;
         }},
        {QStringLiteral("long-time"),
         [](Stage& s) {
             s.sim().setRunning(s.ms(-hours(123, 45, 6)));
             return s.bootAndRefresh() && s.store().workSeconds() == hours(123, 45, 6);
         }},
        {QStringLiteral("pending-start"),
         [](Stage& s) {
             // Started offline 25 minutes ago: running from the press, still on its way.
             s.sim().setWorkSummary(workSummary(120));
             if (!s.bootAndRefresh())
                 return false;
             s.outage();
             s.store().start();
             if (!Stage::settle([&s] { return s.store().hasPending(); }))
                 return false;
             s.time().advance(std::chrono::minutes(25));
             return Stage::settle([&s] { return !s.store().isBusy(); }) &&
                    s.store().state() == ClockState::running;
         }},
        {QStringLiteral("pending-stop"),
         [](Stage& s) {
             if (!running(s))
                 return false;
             s.outage();
             QCoro::waitFor(s.store().stop(StopRequest{}));
             return s.store().hasPending() && s.store().state() == ClockState::idle;
         }},
        {QStringLiteral("huge-time"),
         [](Stage& s) {
             // Wider than the left part: the big time shrinks to fit.
             s.sim().setRunning(s.ms(-hours(12345, 6, 7)));
             return s.bootAndRefresh() && s.store().workSeconds() == hours(12345, 6, 7);
         }},
    };
    return list;
}

const State* findState(const QString& name) {
    for (const State& state : states())
        if (state.name == name)
            return &state;
    return nullptr;
}

struct Look {
    QString name;
    FloatingStyle style;
    KD7Colour colour;
};

// The KD-7 screen in white only for the running clock: its colour is all that changes.
std::vector<Look> looksFor(const QString& state) {
    std::vector<Look> looks{{QStringLiteral("standard"), FloatingStyle::standard, KD7Colour::blue},
                            {QStringLiteral("kd7"), FloatingStyle::kd7, KD7Colour::blue}};
    if (state == QLatin1String("running"))
        looks.push_back({QStringLiteral("kd7-white"), FloatingStyle::kd7, KD7Colour::white});
    return looks;
}

std::optional<Look> findLook(const QString& name) {
    for (const Look& look : looksFor(QStringLiteral("running")))
        if (look.name == name)
            return look;
    return std::nullopt;
}

// Says which action the panel asked for; the store is left as it is.
TimerActions printingActions() {
    const auto say = [](const char* what) {
        return [what] {
            std::printf("%s\n", what);
            std::fflush(stdout);
        };
    };
    TimerActions actions;
    actions.start = say("start");
    actions.pause = say("pause");
    actions.resume = say("resume");
    actions.stop = say("stop");
    actions.refresh = say("refresh");
    actions.openSettings = say("open settings");
    actions.contextMenu = [](QPoint at) {
        std::printf("context menu at %d,%d\n", at.x(), at.y());
        std::fflush(stdout);
    };
    return actions;
}

QString newToken() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The panel's buttons that show now, left to right: items with a clicked() signal.
QList<QQuickItem*> shownButtons(QQuickItem* root) {
    QList<QQuickItem*> found;
    if (!root || !root->isVisible())
        return found;
    if (root->metaObject()->indexOfSignal("clicked()") >= 0)
        found << root;
    for (QQuickItem* child : root->childItems())
        found << shownButtons(child);
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({}).x() < b->mapToScene({}).x();
    });
    return found;
}

// A pointer that moves over the window without a button held: what hover states follow.
void movePointer(QQuickWindow* window, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}

// Whether each button's scale has eased to where its state takes it: a loaded
// machine runs the animation late.
bool eased(const QList<QQuickItem*>& buttons) {
    for (QQuickItem* button : buttons) {
        const auto* body = button->property("body").value<QObject*>();
        if (body && !qFuzzyCompare(button->scale(), body->property("zoom").toReal()))
            return false;
    }
    return true;
}

// The states whose buttons are also shot hovered, one file per button.
bool hoveredIn(const QString& state) {
    for (const char* name : {"no-token", "idle", "running", "paused"})
        if (state == QLatin1String(name))
            return true;
    return false;
}

int writeShots(const QDir& dir) {
    auto fixed = std::make_unique<WembaFixedAppearance>();
    WembaFixedAppearance* appearance = fixed.get();
    WembaAppearance::instance().setSource(std::move(fixed));
    DialogHost host; // for its engine, set up as Tiklo's
    const QString token = newToken();
    const TimerActions actions = printingActions();
    const std::pair<Wemba::Appearance, const char*> appearances[] = {
        {Wemba::Appearance::Light, "light"},
        {Wemba::Appearance::Dark, "dark"},
    };
    int failures = 0;
    for (const State& state : states()) {
        Stage stage(host.engine(), token);
        if (!state.setUp(stage)) {
            std::fprintf(stderr, "dialog-shots: the store did not reach the state %s\n",
                         qPrintable(state.name));
            ++failures;
            continue;
        }
        FloatingPanelController& panel = stage.panel(actions);
        panel.show();
        for (const Look& look : looksFor(state.name)) {
            panel.apply(look.style, look.colour);
            for (const auto& [which, suffix] : appearances) {
                appearance->setAppearance(which);
                // Lets the replaced view go and the window draw the new one.
                wait(120);
                const QString file =
                    dir.filePath(QStringLiteral("floating-%1-%2-%3.png")
                                     .arg(state.name, look.name, QLatin1String(suffix)));
                QQuickWindow* window = panel.panel();
                if (!window->isExposed() || !window->grabWindow().save(file)) {
                    std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                    ++failures;
                } else {
                    std::printf("%s\n", qPrintable(file));
                }
            }
            // The hover shots after the plain ones: a button drawn zoomed leaves the text
            // of the next shot a little different.
            if (look.style != FloatingStyle::standard || !hoveredIn(state.name))
                continue;
            for (const auto& [which, suffix] : appearances) {
                appearance->setAppearance(which);
                wait(120);
                QQuickWindow* window = panel.panel();
                // Each button with the pointer at its centre, once its scale has eased.
                const QList<QQuickItem*> buttons = shownButtons(panel.content());
                for (qsizetype i = 0; i < buttons.size(); ++i) {
                    QQuickItem* button = buttons[i];
                    movePointer(window, button->mapToScene(
                                            QPointF(button->width() / 2, button->height() / 2)));
                    if (!Stage::settle([&buttons] { return eased(buttons); }))
                        std::fprintf(stderr, "dialog-shots: a hovered button did not ease\n");
                    const QString hovered =
                        dir.filePath(QStringLiteral("floating-%1-%2-hover%3-%4.png")
                                         .arg(state.name, look.name)
                                         .arg(i + 1)
                                         .arg(QLatin1String(suffix)));
                    if (!window->grabWindow().save(hovered)) {
                        std::fprintf(stderr, "dialog-shots: could not write %s\n",
                                     qPrintable(hovered));
                        ++failures;
                    } else {
                        std::printf("%s\n", qPrintable(hovered));
                    }
                }
                // Off the window again, so the next shot shows no hover.
                movePointer(window, QPointF(-10, -10));
                if (!Stage::settle([&buttons] { return eased(buttons); }))
                    std::fprintf(stderr, "dialog-shots: a button did not ease back\n");
            }
        }
        // The tray menu of the states only a real store reaches, drawn by the app's own
        // builder.
        if (!state.name.startsWith(QLatin1String("pending-")))
            continue;
        for (const auto& [which, suffix] : appearances) {
            appearance->setAppearance(which);
            const QString file = dir.filePath(
                QStringLiteral("menu-%1-%2.png").arg(state.name, QLatin1String(suffix)));
            if (!TrayMenu::render(StatusMenu::build(stage.store(), stage.defaults(), {}))
                     .save(file)) {
                std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    return failures;
}

int show(const QString& stateName, const QString& lookName) {
    const State* state = findState(stateName);
    const std::optional<Look> look = findLook(lookName);
    if (!state || !look) {
        std::fprintf(stderr, "dialog-shots: no floating state %s or style %s\n",
                     qPrintable(stateName), qPrintable(lookName));
        return 2;
    }
    DialogHost host;
    Stage stage(host.engine(), newToken());
    if (!state->setUp(stage)) {
        std::fprintf(stderr, "dialog-shots: the store did not reach the state %s\n",
                     qPrintable(stateName));
        return 1;
    }
    FloatingPanelController& panel = stage.panel(printingActions());
    panel.apply(look->style, look->colour);
    panel.show();
    std::printf("showing %s (%s); end with Ctrl+C\n", qPrintable(stateName), qPrintable(lookName));
    std::fflush(stdout);
    return qApp->exec();
}

} // namespace floating

// The settings window in each of its states, on the same stages as the floating
// timer; opening at login goes to a folder of its own.
namespace settings {

using floating::Stage;

struct State {
    QString name;
    // Brings a fresh stage and model into the state; false when they did not get there.
    std::function<bool(Stage&, SettingsModel&, const QString& configHome)> setUp;
};

bool connected(Stage& s) {
    return s.bootAndRefresh();
}

const std::vector<State>& states() {
    using Scripted = TimebutlerSim::Scripted;
    static const std::vector<State> list{
        {QStringLiteral("no-token"),
         [](Stage& s, SettingsModel&, const QString&) { return s.boot(false); }},
        {QStringLiteral("checking"),
         [](Stage& s, SettingsModel& m, const QString&) {
             if (!s.boot(false))
                 return false;
             // The check's profile lookup never gets an answer; nothing is saved until
             // it does.
             s.sim().scriptNext(QStringLiteral("user/profile"), Scripted::hang());
             m.setTokenInput(floating::newToken());
             m.saveToken();
             const bool asked = Stage::settle(
                 [&s] { return !s.sim().requestsTo(QStringLiteral("user/profile")).isEmpty(); });
             return asked && m.isChecking();
         }},
        {QStringLiteral("connected"),
         [](Stage& s, SettingsModel&, const QString&) { return connected(s); }},
        {QStringLiteral("connected-error"),
         [](Stage& s, SettingsModel&, const QString&) {
             if (!connected(s))
                 return false;
             s.sim().scriptNext(QStringLiteral("time-clock/status"),
                                Scripted::message(503, QStringLiteral("Service unavailable")));
             QCoro::waitFor(s.store().refresh());
             return s.store().errorMessage().has_value();
         }},
        {QStringLiteral("editing"),
         [](Stage& s, SettingsModel& m, const QString&) {
             if (!connected(s))
                 return false;
             m.setEditingToken(true);
             m.setTokenInput(QStringLiteral("abcdef"));
             return !m.showsConnected();
         }},
        {QStringLiteral("kd7"),
         [](Stage& s, SettingsModel& m, const QString&) {
             if (!connected(s))
                 return false;
             m.setFloatingStyle(QStringLiteral("kd7"));
             return m.floatingStyle() == QLatin1String("kd7");
         }},
        {QStringLiteral("reminder-off"),
         [](Stage& s, SettingsModel& m, const QString&) {
             if (!connected(s))
                 return false;
             m.setOvertimeReminder(false);
             return !m.overtimeReminder();
         }},
        {QStringLiteral("feedback"),
         [](Stage& s, SettingsModel& m, const QString& configHome) {
             if (!connected(s))
                 return false;
             // A file where the autostart folder should be: switching on fails.
             QFile blocker(QDir(configHome).filePath(QStringLiteral("autostart")));
             if (!blocker.open(QIODevice::WriteOnly))
                 return false;
             blocker.close();
             m.setLaunchAtLogin(true);
             return !m.feedback().isEmpty();
         }},
    };
    return list;
}

int writeShots(const QDir& dir) {
    auto fixed = std::make_unique<WembaFixedAppearance>();
    WembaFixedAppearance* appearance = fixed.get();
    WembaAppearance::instance().setSource(std::move(fixed));
    DialogHost host; // for its engine, set up as Tiklo's
    const QString token = floating::newToken();
    const std::pair<Wemba::Appearance, const char*> appearances[] = {
        {Wemba::Appearance::Light, "light"},
        {Wemba::Appearance::Dark, "dark"},
    };
    int failures = 0;
    for (const State& state : states()) {
        Stage stage(host.engine(), token);
        QTemporaryDir configHome;
        Autostart autostart(QStringLiteral("app.tiklo.Tiklo"),
                            QCoreApplication::applicationFilePath(), configHome.path(),
                            {configHome.filePath(QStringLiteral("xdg"))});
        Updater updater({});
        SettingsModel model(stage.store(), updater, autostart, [] {});
        if (!configHome.isValid() || !state.setUp(stage, model, configHome.path())) {
            std::fprintf(stderr, "dialog-shots: the settings did not reach the state %s\n",
                         qPrintable(state.name));
            ++failures;
            continue;
        }
        SettingsWindow window(model, host.engine());
        window.show();
        for (const auto& [which, suffix] : appearances) {
            appearance->setAppearance(which);
            wait(150);
            const QString file = dir.filePath(
                QStringLiteral("settings-%1-%2.png").arg(state.name, QLatin1String(suffix)));
            QQuickWindow* shown = window.window();
            if (!shown || !shown->isExposed() || !shown->grabWindow().save(file)) {
                std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                ++failures;
                continue;
            }
            std::printf("%s\n", qPrintable(file));
            if (QQuickItem* view =
                    qvariant_cast<QQuickItem*>(window.view()->property("scrollView")))
                failures += writeEnd(*shown, *view, file);
        }
    }
    return failures;
}

} // namespace settings

int showOne(const QString& name) {
    DialogHost host;
    for (const Shot& shot : shots()) {
        if (shot.name != name)
            continue;
        QCoro::waitFor(shot.open(host));
        std::printf("%s closed\n", qPrintable(name));
        return 0;
    }
    std::fprintf(stderr, "dialog-shots: no dialog named %s\n", qPrintable(name));
    return 2;
}

int usage() {
    std::fprintf(stderr, "usage: dialog-shots DIR\n"
                         "       dialog-shots --screen WxH DIR\n"
                         "       dialog-shots --show NAME\n"
                         "       dialog-shots --menu DIR\n"
                         "       dialog-shots --show-menu STATE\n"
                         "       dialog-shots --floating DIR\n"
                         "       dialog-shots --show-floating STATE [STYLE]\n"
                         "       dialog-shots --settings DIR\n"
                         "       dialog-shots --screen WxH --settings DIR\n"
                         "       dialog-shots --tray DIR\n"
                         "       dialog-shots --scale F [--menu|--floating|--settings|--tray] DIR\n"
                         "       dialog-shots --all DIR\n"
                         "       dialog-shots --lang L …\n"
                         "Writes <dialog>-light.png and <dialog>-dark.png for every clock dialog "
                         "into DIR, or shows one dialog on the desktop; with --menu writes "
                         "menu-<state>-light.png and menu-<state>-dark.png of the tray menu, or "
                         "opens one at the pointer; with --floating writes "
                         "floating-<state>-<style>-<light|dark>.png of the floating timer, or "
                         "shows it in one state (style standard, kd7 or kd7-white); with "
                         "--settings writes settings-<state>-<light|dark>.png of the settings "
                         "window. Where the window or a dialog scrolls, <name>-end.png shows it "
                         "scrolled to the end too. --screen 1366x768 shoots on a screen of that "
                         "size (Qt's offscreen platform configuration; "
                         "QT_QPA_PLATFORM=offscreen:configfile=FILE is taken as it is, and "
                         "QT_SCALE_FACTOR=2 scales as in the app). With --tray writes "
                         "tray-<state>-<light|dark>.png of the tray symbols at the sizes trays "
                         "draw them. --scale 2 shoots at 200 %%. --all writes every set at 100 %% "
                         "and 200 %% into DIR/100 and DIR/200. --lang de shoots in German.\n"
                         "Dialogs:");
    for (const Shot& shot : shots())
        std::fprintf(stderr, " %s", qPrintable(shot.name));
    std::fprintf(stderr, "\nMenu states:");
    for (const QString& state : menuStates())
        std::fprintf(stderr, " %s", qPrintable(state));
    std::fprintf(stderr, "\nFloating timer states:");
    for (const floating::State& state : floating::states())
        std::fprintf(stderr, " %s", qPrintable(state.name));
    std::fprintf(stderr, "\nSettings states:");
    for (const settings::State& state : settings::states())
        std::fprintf(stderr, " %s", qPrintable(state.name));
    std::fprintf(stderr, "\n");
    return 2;
}

// The offscreen platform's configuration for one screen of `size` ("1366x768"),
// written to `file`; false when the size does not read.
bool writeScreenConfig(const char* size, QTemporaryFile& file) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(QString::fromLatin1(size));
    if (!match.hasMatch() || !file.open())
        return false;
    const QJsonObject screen{{"name", ""},
                             {"x", 0},
                             {"y", 0},
                             {"width", match.captured(1).toInt()},
                             {"height", match.captured(2).toInt()}};
    file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    file.close();
    return true;
}

QDir outputFolder(const char* path, bool& ok) {
    const QDir dir(QString::fromLocal8Bit(path));
    ok = dir.exists() || QDir().mkpath(dir.path());
    if (!ok)
        std::fprintf(stderr, "dialog-shots: cannot create %s\n", path);
    return dir;
}

// The language --lang asked for; empty for the session's.
QString& language() {
    static QString chosen;
    return chosen;
}

// The texts in the language asked for, as the app loads them.
void translate(QCoreApplication& app) {
    if (language().isEmpty()) {
        Translations::install(app);
        return;
    }
    // Dates too, as a session in that language writes them.
    QLocale::setDefault(QLocale(language()));
    Translations::install(app, QLocale(language()));
}

// The sets --all writes, each by a run of its own: the mode's option (none for the
// dialogs).
const char* const allModes[] = {nullptr, "--menu", "--floating", "--settings", "--tray"};

// Every set at 100 % and 200 % into DIR/100 and DIR/200, and the dialogs and settings
// on common laptop screens (1366 x 768 and 1280 x 720 at 100 %, 1440 x 900 at 200 %)
// into DIR/<width>x<height>[@2]; the number of runs that failed. The runs mostly wait
// for animations, so they go side by side, more of them than there are cores.
int writeAll(const QString& program, const QDir& dir) {
    struct Set {
        const char* factor;
        const char* screen; // in pixels
        const char* folder;
        const char* mode; // none for the dialogs
    };
    std::vector<Set> sets;
    // The same screen of 800 x 600 points at both scales (the offscreen platform's
    // own size), so what fits at 100 % fits at 200 % too.
    for (const char* mode : allModes) {
        sets.push_back({"1", "800x600", "100", mode});
        sets.push_back({"2", "1600x1200", "200", mode});
    }
    for (const char* mode : {static_cast<const char*>(nullptr), "--settings"}) {
        sets.push_back({"1", "1366x768", "1366x768", mode});
        sets.push_back({"1", "1280x720", "1280x720", mode});
        sets.push_back({"2", "2880x1800", "1440x900@2", mode});
    }
    // A run keeps a core busy about a third of its time: three a core fill them.
    const qsizetype together = 3 * std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QProcess>> running;
    int failures = 0;
    const auto finish = [&](QProcess& run) {
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0) {
            std::fprintf(stderr, "dialog-shots: %s failed\n",
                         qPrintable(run.arguments().join(u' ')));
            ++failures;
        }
    };
    for (const Set& set : sets) {
        QStringList arguments{QStringLiteral("--scale"), QString::fromLatin1(set.factor),
                              QStringLiteral("--screen"), QString::fromLatin1(set.screen)};
        if (!language().isEmpty())
            arguments << QStringLiteral("--lang") << language();
        if (set.mode)
            arguments << QString::fromLatin1(set.mode);
        arguments << dir.filePath(QString::fromLatin1(set.folder));
        if (qsizetype(running.size()) >= together) {
            finish(*running.front());
            running.erase(running.begin());
        }
        auto run = std::make_unique<QProcess>();
        run->setProcessChannelMode(QProcess::ForwardedChannels);
        run->start(program, arguments);
        running.push_back(std::move(run));
    }
    for (const auto& run : running)
        finish(*run);
    return failures;
}

// A scale as QT_SCALE_FACTOR takes it, from 1 to 4.
bool readsAsScale(const char* text) {
    bool ok = false;
    const double scale = QByteArray(text).toDouble(&ok);
    return ok && scale >= 1 && scale <= 4;
}

} // namespace

int main(int argc, char* argv[]) {
    // --screen WxH (the offscreen platform's screen, through its configuration file)
    // and --scale F come first, in either order.
    QTemporaryFile screenConfig;
    bool setUp = false;
    while (argc >= 3 && (qstrcmp(argv[1], "--screen") == 0 || qstrcmp(argv[1], "--scale") == 0 ||
                         qstrcmp(argv[1], "--lang") == 0)) {
        const bool lang = qstrcmp(argv[1], "--lang") == 0;
        if (lang) {
            language() = QString::fromLatin1(argv[2]);
        } else if (qstrcmp(argv[1], "--screen") == 0) {
            if (!writeScreenConfig(argv[2], screenConfig))
                return usage();
            qputenv("QT_QPA_PLATFORM",
                    "offscreen:configfile=" + screenConfig.fileName().toLocal8Bit());
        } else {
            if (!readsAsScale(argv[2]))
                return usage();
            qputenv("QT_SCALE_FACTOR", argv[2]);
        }
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
        setUp = setUp || !lang;
    }
    if (argc < 2 || (setUp && qstrcmp(argv[1], "--all") == 0))
        return usage();
    if (argc == 3 && qstrcmp(argv[1], "--all") == 0) {
        QCoreApplication app(argc, argv);
        bool ok = false;
        const QDir dir = outputFolder(argv[2], ok);
        if (!ok)
            return 1;
        return writeAll(QCoreApplication::applicationFilePath(), dir) == 0 ? 0 : 1;
    }
    // A surface shown on screen is drawn as the app draws it.
    if (argc >= 2 && qstrncmp(argv[1], "--show", 6) == 0)
        AppDelegate::chooseSceneGraphBackend();
    if (argc == 3 && qstrcmp(argv[1], "--show") == 0) {
        QApplication app(argc, argv);
        translate(app);
        return showOne(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--show-menu") == 0) {
        QApplication app(argc, argv);
        translate(app);
        return showMenu(QString::fromLocal8Bit(argv[2]));
    }
    if ((argc == 3 || argc == 4) && qstrcmp(argv[1], "--show-floating") == 0) {
        QApplication app(argc, argv);
        translate(app);
        return floating::show(QString::fromLocal8Bit(argv[2]), argc == 4
                                                                   ? QString::fromLocal8Bit(argv[3])
                                                                   : QStringLiteral("standard"));
    }
    const bool menus = argc == 3 && qstrcmp(argv[1], "--menu") == 0;
    const bool floats = argc == 3 && qstrcmp(argv[1], "--floating") == 0;
    const bool prefs = argc == 3 && qstrcmp(argv[1], "--settings") == 0;
    const bool trays = argc == 3 && qstrcmp(argv[1], "--tray") == 0;
    if (!menus && !floats && !prefs && !trays && (argc != 2 || argv[1][0] == '-'))
        return usage();
    // The floating timer may also be shot on a real display (xcb under Xvfb), where
    // its corners come out square as on a desktop without a compositor; so may the
    // menus and the tray symbols, at the display's own resolution (Xft.dpi). The
    // offscreen platform's own options (a screen's size) are kept.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.startsWith("offscreen") && (!(floats || menus || trays) || platform.isEmpty()))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    translate(app);
    bool ok = false;
    const QDir dir = outputFolder(argv[argc - 1], ok);
    if (!ok)
        return 1;
    const int failures = menus    ? writeMenuShots(dir)
                         : floats ? floating::writeShots(dir)
                         : prefs  ? settings::writeShots(dir)
                         : trays  ? writeTrayShots(dir)
                                  : writeShots(dir);
    return failures == 0 ? 0 : 1;
}
