// wemba-gallery: every Wemba control in a window, or with --png DIR as one PNG
// per control and appearance, rendered offscreen with the software renderer;
// --scale 2 draws at 200 %.
#include "Gallery.h"
#include "WembaQml.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdio>
#include <cstring>

namespace {

// The value of --scale F (or --scale=F), null when not given.
const char* scaleArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            return argv[i + 1];
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            return argv[i] + 8;
    }
    return nullptr;
}

bool wantsPng(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 || std::strncmp(argv[i], "--png=", 6) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // PNGs need no desktop: the platform and renderer must be chosen before the
    // application object exists.
    const bool png = wantsPng(argc, argv);
    // Qt reads the scale when the application object is made.
    if (const char* scale = scaleArgument(argc, argv)) {
        bool ok = false;
        const double factor = QByteArray(scale).toDouble(&ok);
        if (!ok || factor < 1 || factor > 4) {
            std::fprintf(stderr, "wemba-gallery: --scale takes a factor from 1 to 4\n");
            return 2;
        }
        qputenv("QT_SCALE_FACTOR", scale);
    }
    if (png)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // On screen too, the software renderer as in Tiklo, unless the user chose a backend.
    const bool userChoice = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
                            !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND") ||
                            !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE");
    if (png || !userChoice)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("wemba-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows every Wemba control in the light and dark appearance."));
    parser.addHelpOption();
    const QCommandLineOption pngOption(
        QStringLiteral("png"),
        QStringLiteral("Write <control>-light.png and <control>-dark.png into <dir> and quit."),
        QStringLiteral("dir"));
    parser.addOption(pngOption);
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Draw at <factor> times the size (2 is 200 %), as QT_SCALE_FACTOR does."),
        QStringLiteral("factor"));
    parser.addOption(scaleOption);
    parser.process(app);

    QQmlApplicationEngine engine;
    Wemba::registerQmlModule(engine);

    if (parser.isSet(pngOption)) {
        const QDir dir(parser.value(pngOption));
        if (!QDir().mkpath(dir.absolutePath())) {
            qCritical("wemba-gallery: cannot create %s", qPrintable(dir.absolutePath()));
            return 1;
        }
        return writeGalleryPngs(engine, dir) == 0 ? 0 : 1;
    }

    Gallery gallery(engine);
    engine.setInitialProperties({{QStringLiteral("gallery"), QVariant::fromValue(&gallery)}});
    engine.load(QUrl(QStringLiteral("qrc:/gallery/Gallery.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
