// dialog-shots DIR: writes a PNG of every clock dialog, light and dark, rendered
// offscreen with the software renderer, for review without a desktop:
// <dialog>-light.png and <dialog>-dark.png.
// dialog-shots --show NAME: opens that dialog on the desktop, as Tiklo does, and
// prints the answer once it is closed.
// dialog-shots --menu DIR: writes menu-<state>-light.png and menu-<state>-dark.png
// of the tray menu as Qt draws it, for every state in sampleMenu.
// dialog-shots --show-menu STATE: opens that menu at the pointer and prints the
// item chosen.
#include "WembaAppearance.h"
#include "dialogs/BackdateDialog.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"
#include "menubar/TrayMenu.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <functional>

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

std::vector<Shot> shots() {
    return {
        {QStringLiteral("stop-form"),
         [](DialogHost& h) -> QCoro::Task<> {
             co_await StopDialog::run(h, 27300, sampleProjects(), sampleCategories());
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
            // The card eases in over 280 ms.
            wait(450);
            if (!panel || !panel->grabWindow().save(file)) {
                std::fprintf(stderr, "dialog-shots: could not write %s\n", qPrintable(file));
                ++failures;
            } else {
                std::printf("%s\n", qPrintable(file));
            }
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
        QStringLiteral("unknown"),  QStringLiteral("error"),
    };
    return states;
}

std::function<void()> report(const QString& what) {
    return [what] { std::printf("%s\n", qPrintable(what)); };
}

MenuAction menuItem(const char* key, const char* title, bool enabled = true,
                    const char* shortcut = "") {
    MenuAction a;
    a.key = QString::fromUtf8(key);
    a.title = QString::fromUtf8(title);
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
    return {icon, QString::fromUtf8(help), enabled, primary, report(QString::fromUtf8(help))};
}

MenuHeader menuHeader(const char* title, const char* trailing, const char* detail, bool pad = false,
                      const char* warning = nullptr) {
    MenuHeader h;
    h.title = QString::fromUtf8(title);
    if (trailing)
        h.titleTrailing = QString::fromUtf8(trailing);
    h.detail = QString::fromUtf8(detail);
    h.padConnected = pad;
    if (warning)
        h.warning = QString::fromUtf8(warning);
    return h;
}

void addFooter(MenuContent& menu) {
    menu.emplace_back(MenuSeparator{});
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
    const bool idle = state == QLatin1String("idle");
    const bool paused = state == QLatin1String("paused");
    const bool waiting = state == QLatin1String("waiting");
    const bool unknown = state == QLatin1String("unknown");
    const bool session = !idle && !waiting && !unknown; // running, overtime, paused, error

    if (idle)
        menu.emplace_back(menuHeader("Clocked out", nullptr, " "));
    else if (state == QLatin1String("running"))
        menu.emplace_back(
            menuHeader("Working · 1:05 h", "since 8:12", "Breaks 0:30 · Saved today 2:00", true));
    else if (state == QLatin1String("overtime"))
        menu.emplace_back(menuHeader("Working · 8:25 h", "since 7:40",
                                     "Overtime +0:25 · Breaks 0:45 · Saved today 2:00", true));
    else if (paused)
        menu.emplace_back(
            menuHeader("On break · 3:10 h", "since 8:12", "Breaks 0:30 · Saved today 2:00", true));
    else if (waiting)
        menu.emplace_back(menuHeader("Starting…", nullptr, " "));
    else if (unknown)
        menu.emplace_back(menuHeader("Status unknown", nullptr, " "));
    else
        menu.emplace_back(menuHeader("Working · 1:05 h", "since 8:12",
                                     "Breaks 0:30 · Saved today 2:00", false,
                                     "The connection to Timebutler failed."));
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
    addFooter(menu);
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
                         "       dialog-shots --show NAME\n"
                         "       dialog-shots --menu DIR\n"
                         "       dialog-shots --show-menu STATE\n"
                         "Writes <dialog>-light.png and <dialog>-dark.png for every clock dialog "
                         "into DIR, or shows one dialog on the desktop; with --menu writes "
                         "menu-<state>-light.png and menu-<state>-dark.png of the tray menu, or "
                         "opens one at the pointer.\n"
                         "Dialogs:");
    for (const Shot& shot : shots())
        std::fprintf(stderr, " %s", qPrintable(shot.name));
    std::fprintf(stderr, "\nMenu states:");
    for (const QString& state : menuStates())
        std::fprintf(stderr, " %s", qPrintable(state));
    std::fprintf(stderr, "\n");
    return 2;
}

QDir outputFolder(const char* path, bool& ok) {
    const QDir dir(QString::fromLocal8Bit(path));
    ok = dir.exists() || QDir().mkpath(dir.path());
    if (!ok)
        std::fprintf(stderr, "dialog-shots: cannot create %s\n", path);
    return dir;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--show") == 0) {
        QApplication app(argc, argv);
        return showOne(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--show-menu") == 0) {
        QApplication app(argc, argv);
        return showMenu(QString::fromLocal8Bit(argv[2]));
    }
    const bool menus = argc == 3 && qstrcmp(argv[1], "--menu") == 0;
    if (!menus && (argc != 2 || argv[1][0] == '-'))
        return usage();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    bool ok = false;
    const QDir dir = outputFolder(argv[menus ? 2 : 1], ok);
    if (!ok)
        return 1;
    const int failures = menus ? writeMenuShots(dir) : writeShots(dir);
    return failures == 0 ? 0 : 1;
}
