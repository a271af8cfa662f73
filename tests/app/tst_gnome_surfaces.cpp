// Tiklo's surfaces in a real GNOME Shell 43 session (scripts/gnome-shell-session.sh,
// which runs this test): the platform Tiklo picks there (Xwayland: GNOME offers no
// layer shell), its item in the top bar through the AppIndicator extension, the
// floating timer over another program's maximised window, and the stop form that
// `tiklo --action stop` (the real program) brings up. The app runs in this process
// against the simulator (FlowFixture), on the platform its main would choose.
#include "BuildConfig.h"
#include "FlowFixture.h"
#include "GnomeShellProbe.h"
#include "GnomeShellWindow.h"
#include "clock/Prefs.h"
#include "design/WembaModal.h"
#include "dialogs/DialogHost.h"
#include "floating/FloatingPanelController.h"
#include "platform/AppInstance.h"
#include "platform/DisplayPlatform.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QTest>

namespace {

const QString appId = QString::fromLatin1(BuildConfig::appId);
const QString otherTitle = QStringLiteral("tiklo-gnome-other");
// What DisplayPlatform chose at start, before Qt.
QByteArray chosenPlatform;

void stopWindow(std::unique_ptr<QProcess>& window) {
    if (!window)
        return;
    window->terminate();
    if (!window->waitForFinished(5000))
        window->kill();
    window->waitForFinished(2000);
    window.reset();
}

QString describe(const ShellWindow& w) {
    return QStringLiteral("'%1' %2 %3,%4 %5x%6%7%8%9%10 stack %11")
        .arg(w.title, w.clientType)
        .arg(w.frame.x())
        .arg(w.frame.y())
        .arg(w.frame.width())
        .arg(w.frame.height())
        .arg(w.above ? QStringLiteral(" above") : QString())
        .arg(w.skipTaskbar ? QStringLiteral(" skip-taskbar") : QString())
        .arg(w.hasFocus ? QStringLiteral(" focused") : QString())
        .arg(w.maximized ? QStringLiteral(" maximised") : QString())
        .arg(w.stacking);
}

} // namespace

class TestGnomeSurfaces : public QObject {
    Q_OBJECT
private:
    GnomeShellProbe probe;
    std::unique_ptr<QProcess> other;
    std::unique_ptr<FlowFixture> f;
    std::unique_ptr<AppInstance> instance;

    UserDefaults& defaults() { return f->defaults->defaults(); }

    // Our windows as the shell lists them, `pred` picking one.
    template <typename Pred> std::optional<ShellWindow> ours(Pred pred) {
        for (const ShellWindow& w : probe.windows())
            if (w.pid == QCoreApplication::applicationPid() && pred(w))
                return w;
        return std::nullopt;
    }
    std::optional<ShellWindow> floatingTimer() {
        return ours([](const ShellWindow& w) { return w.frame.size() == QSize(256, 76); });
    }
    std::optional<ShellWindow> otherWindow() { return probe.window(otherTitle); }

    void record() {
        for (const ShellWindow& w : probe.windows())
            qInfo("window %s", qPrintable(describe(w)));
    }

    // Tiklo's instance on the session bus, wired as its delegate wires it.
    bool serve() {
        instance = std::make_unique<AppInstance>(QDBusConnection::sessionBus(), appId,
                                                 AppController::actionNames());
        if (instance->claim() != AppInstance::Claim::owned)
            return false;
        connect(instance.get(), &AppInstance::actionRequested, f->controller.get(),
                &AppController::activateAction);
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY2(probe.isRunning(), "run inside scripts/gnome-shell-session.sh");
        QCOMPARE(chosenPlatform, QByteArray("xcb"));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void init() {
        // Another program's maximised window has the focus when Tiklo starts.
        other = GnomeShellWindow::start(QStringLiteral("wayland"), otherTitle, {600, 400}, true);
        QVERIFY(other->waitForStarted(5000));
        QCOMPARE(GnomeShellWindow::readLine(*other, "focused"), QStringLiteral("focused"));
        QTRY_VERIFY(otherWindow() && otherWindow()->maximized && otherWindow()->hasFocus);
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        defaults().setValue(Prefs::showFloating, true);
        f->sim->setRunning(f->ms(berlin(9, 0)));
        f->launch();
        QCOMPARE(f->store().stateName(), QStringLiteral("running"));
    }

    void cleanup() {
        instance.reset();
        f.reset();
        stopWindow(other);
    }

    // The tray item in the top bar, from the AppIndicator extension's watcher.
    void trayItemInTopBar() {
        std::optional<PanelItem> item;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const PanelItem& p : probe.panelItems())
                    if (p.role.startsWith(QLatin1String("appindicator-")) && p.visible)
                        item = p;
                return item.has_value();
            }(),
            10000);
        qInfo("top bar item: id '%s' title '%s' label '%s' texts '%s' at %d,%d %dx%d",
              qPrintable(item->id), qPrintable(item->title), qPrintable(item->label),
              qPrintable(item->texts.join(u'|')), item->rect.x(), item->rect.y(),
              item->rect.width(), item->rect.height());
        // One item: this runs first, before restarts in this process leave the shell
        // items of controllers that are gone (it forgets an item only with its
        // connection, and ours lives on; a real restart is a new process).
        int items = 0;
        for (const PanelItem& p : probe.panelItems())
            items += p.role.startsWith(QLatin1String("appindicator-")) ? 1 : 0;
        QCOMPARE(items, 1);
        QCOMPARE(item->id, QStringLiteral("tiklo"));
        QCOMPARE(item->rect.top(), 0);
        QVERIFY(item->rect.left() > 640);
        // A running clock shows its time beside the symbol.
        QTRY_VERIFY([&] {
            for (const PanelItem& p : probe.panelItems())
                if (p.role == item->role)
                    return !p.label.isEmpty() && p.texts.contains(p.label);
            return false;
        }());
    }

    // The floating timer over the maximised window, out of the task list, without the
    // focus, at the top right below the top bar; where it was put after a restart.
    void floatingTimerOverMaximisedWindow() {
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), 10000);
        record();
        const ShellWindow timer = *floatingTimer();
        const ShellWindow maximised = *otherWindow();
        const int panel = probe.info().panelHeight;
        QVERIFY(timer.stacking > maximised.stacking);
        QVERIFY(timer.above);
        QVERIFY(timer.skipTaskbar);
        QVERIFY(timer.onAllWorkspaces);
        QVERIFY(!timer.hasFocus);
        QVERIFY(maximised.hasFocus);
        QCOMPARE(timer.clientType, QStringLiteral("x11"));
        QCOMPARE(timer.frame.topLeft(), QPoint(1280 - 256 - 20, panel + 16));

        // A place of the user's, kept across a restart.
        defaults().setValue(FloatingPanelController::frameKey, QStringLiteral("300 420 256 76"));
        f->restart();
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), 10000);
        record();
        QTRY_COMPARE(floatingTimer()->frame.topLeft(), QPoint(300, 420));
        QVERIFY(floatingTimer()->stacking > otherWindow()->stacking);
        QVERIFY(!floatingTimer()->hasFocus);
    }

    // `tiklo --action stop` from the desktop: the stop form in front, with the focus,
    // in the middle of the screen.
    void stopActionBringsTheFormToTheFront() {
        QVERIFY(serve());
        QProcess tiklo;
        tiklo.setProcessChannelMode(QProcess::ForwardedChannels);
        tiklo.start(QStringLiteral(TIKLO_BINARY),
                    {QStringLiteral("--action"), QStringLiteral("stop")});
        QVERIFY(tiklo.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return tiklo.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(tiklo.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(f->controller->dialogs().openPanel() != nullptr, 10000);
        QQuickWindow* panel = f->controller->dialogs().openPanel();
        const auto findForm = [&] {
            return ours([&](const ShellWindow& w) { return w.frame.size() != QSize(256, 76); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(findForm().has_value(), 10000);
        record();
        qInfo("the form's title: '%s'", qPrintable(panel->title()));
        QTRY_VERIFY_WITH_TIMEOUT(findForm()->hasFocus, 10000);
        const ShellWindow form = *findForm();
        int top = -1;
        for (const ShellWindow& w : probe.windows())
            top = std::max(top, w.stacking);
        QCOMPARE(form.stacking, top);
        // On screen over the other window's orange (its first frame comes after it is
        // listed); the shot stays in the build tree for review, as the dialog shots do.
        const QString shot = QStringLiteral("gnome-stop-form.png");
        QVERIFY2(probe.screenshot(shot), qPrintable(probe.lastError()));
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(probe.screenshot(shot) && image.load(shot) &&
                                     image.pixelColor(form.frame.center()) !=
                                         QColor(0xe0, 0x60, 0x20),
                                 10000);
        // Centred across the screen below the top bar and raised a little, as Wemba
        // places a modal: the shell keeps the place the window asked for.
        const int panelHeight = probe.info().panelHeight;
        const QRect workArea(0, panelHeight, 1280, 800 - panelHeight);
        QCOMPARE(form.frame.topLeft(), WembaModal::placement(workArea, form.frame.size()));
        QVERIFY2(std::abs(form.frame.center().x() - 640) <= 1, qPrintable(describe(form)));
        panel->close();
        QVERIFY(f->flowEnds());
    }
};

int main(int argc, char** argv) {
    const int asWindow = GnomeShellWindow::runIfAsked(argc, argv);
    if (asWindow >= 0)
        return asWindow;
    // As a user starts it: no platform of ours in the environment, Tiklo's choice.
    qunsetenv("QT_QPA_PLATFORM");
    const auto chosen = DisplayPlatform::choose(DisplayPlatform::sessionFromEnvironment(argc, argv),
                                                DisplayPlatform::probeCompositor);
    chosenPlatform = chosen.value_or(QByteArray());
    if (chosen)
        qputenv("QT_QPA_PLATFORM", *chosen);
    QApplication app(argc, argv);
    TestGnomeSurfaces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gnome_surfaces.moc"
