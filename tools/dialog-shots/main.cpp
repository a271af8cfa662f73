// dialog-shots DIR: writes a PNG of every clock dialog, light and dark, rendered
// offscreen with the software renderer, for review without a desktop:
// <dialog>-light.png and <dialog>-dark.png.
// dialog-shots --show NAME: opens that dialog on the desktop, as Tiklo does, and
// prints the answer once it is closed.
#include "WembaAppearance.h"
#include "dialogs/BackdateDialog.h"
#include "dialogs/DialogHost.h"
#include "dialogs/StopDialog.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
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
                         "Writes <dialog>-light.png and <dialog>-dark.png for every clock dialog "
                         "into DIR, or shows one dialog on the desktop.\n"
                         "Dialogs:");
    for (const Shot& shot : shots())
        std::fprintf(stderr, " %s", qPrintable(shot.name));
    std::fprintf(stderr, "\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--show") == 0) {
        QGuiApplication app(argc, argv);
        return showOne(QString::fromLocal8Bit(argv[2]));
    }
    if (argc != 2 || argv[1][0] == '-')
        return usage();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "dialog-shots: cannot create %s\n", argv[1]);
        return 1;
    }
    return writeShots(dir) == 0 ? 0 : 1;
}
