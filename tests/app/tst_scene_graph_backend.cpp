// The scene graph the app draws with: the software renderer unless the user chose a
// backend through Qt's variables. Qt picks the backend once per process, so each case
// runs in a process of its own: this program again, which sets the application up as
// `tiklo` does (AppDelegate::configureApplication), shows a window and prints the
// graphics API of its scene graph. On the test session's X server, where Qt's own
// default would be OpenGL (Mesa's llvmpipe).
#include "app/AppDelegate.h"

#include <QApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* childMode = "--show-window";

// The variables through which a user chooses a backend.
const QStringList userChoices{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("QSG_RHI_BACKEND"),
                              QStringLiteral("QMLSCENE_DEVICE")};

// The child: prints the API of the first frame's scene graph, or "none".
int showWindow(int argc, char* argv[]) {
    QApplication app(argc, argv);
    AppDelegate::configureApplication();
    QQuickWindow window;
    window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window.resize(64, 32);
    int api = -1;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
        if (api < 0 && window.rendererInterface())
            api = window.rendererInterface()->graphicsApi();
        QCoreApplication::quit();
    });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    window.show();
    QApplication::exec();
    std::printf("api %d\n", api);
    // Out before the exit: a leak checker that ends the process there (GPU drivers
    // leave allocations behind) must not take the answer with it.
    std::fflush(stdout);
    return api < 0 ? 1 : 0;
}

} // namespace

class TestSceneGraphBackend : public QObject {
    Q_OBJECT
private:
    // The graphics API the child's window was drawn with under `environment`.
    static int apiUnder(const QStringList& environment, QString* errors) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tests' own default (software) goes: the child starts as a user's session would.
        for (const QString& name : userChoices)
            env.remove(name);
        for (const QString& pair : environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childMode)});
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished(3000);
            return -1;
        }
        *errors = QString::fromLocal8Bit(child.readAllStandardError());
        const QByteArray out = child.readAllStandardOutput().trimmed();
        if (!out.startsWith("api "))
            return -1;
        return out.mid(4).toInt();
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the test session's X server (QT_QPA_PLATFORM=xcb)");
    }

    void backendFollowsTheUsersChoice_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("api");
        QTest::newRow("nothing chosen") << QStringList{} << int(QSGRendererInterface::Software);
        QTest::newRow("empty variable")
            << QStringList{"QT_QUICK_BACKEND="} << int(QSGRendererInterface::Software);
        QTest::newRow("software chosen")
            << QStringList{"QT_QUICK_BACKEND=software"} << int(QSGRendererInterface::Software);
        // The null graphics API draws nothing and needs no GPU: a choice only a user makes.
        QTest::newRow("rhi backend chosen")
            << QStringList{"QSG_RHI_BACKEND=null"} << int(QSGRendererInterface::Null);
        QTest::newRow("rhi and its backend chosen")
            << QStringList{"QT_QUICK_BACKEND=rhi", "QSG_RHI_BACKEND=null"}
            << int(QSGRendererInterface::Null);
        QTest::newRow("OpenGL chosen")
            << QStringList{"QSG_RHI_BACKEND=opengl"} << int(QSGRendererInterface::OpenGL);
        QTest::newRow("legacy variable")
            << QStringList{"QMLSCENE_DEVICE=rhi", "QSG_RHI_BACKEND=null"}
            << int(QSGRendererInterface::Null);
    }
    void backendFollowsTheUsersChoice() {
        QFETCH(QStringList, environment);
        QFETCH(int, api);
        QString errors;
        QCOMPARE(apiUnder(environment, &errors), api);
    }

    // Without a choice of the user's the app makes its own, before any window.
    void chooserStepsAsideForTheUser_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("none") << QString() << QString() << true;
        QTest::newRow("empty") << "QT_QUICK_BACKEND" << QString() << true;
        for (const QString& name : userChoices)
            QTest::newRow(qPrintable(name)) << name << "rhi" << false;
    }
    void chooserStepsAsideForTheUser() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, chosen);
        QHash<QString, QByteArray> saved;
        for (const QString& name : userChoices) {
            saved.insert(name, qgetenv(qPrintable(name)));
            qunsetenv(qPrintable(name));
        }
        if (!variable.isEmpty())
            qputenv(qPrintable(variable), value.toLocal8Bit());
        const QString before = QQuickWindow::sceneGraphBackend();
        const bool result = AppDelegate::chooseSceneGraphBackend();
        const QString after = QQuickWindow::sceneGraphBackend();
        // No window exists in this process: the request is put back as it was.
        QQuickWindow::setSceneGraphBackend(before);
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            if (it.value().isNull())
                qunsetenv(qPrintable(it.key()));
            else
                qputenv(qPrintable(it.key()), it.value());
        QCOMPARE(result, chosen);
        QCOMPARE(after, chosen ? QStringLiteral("software") : before);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], childMode) == 0)
        return showWindow(argc, argv);
    QApplication app(argc, argv);
    TestSceneGraphBackend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scene_graph_backend.moc"
