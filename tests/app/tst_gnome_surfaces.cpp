// Tiklo's surfaces in a real GNOME Shell 43 session (scripts/gnome-shell-session.sh,
// which runs this test): the platform Tiklo picks there (Xwayland: GNOME offers no
// layer shell), its item in the top bar through the AppIndicator extension, the
// floating timer over another program's maximised window, and the stop form that
// `tiklo --action stop` (the real program) brings up. The app runs in this process
// against the simulator (FlowFixture), on the platform its main would choose.
#include "FlowFixture.h"
#include "GnomeShellProbe.h"
#include "GnomeShellWindow.h"
#include "clock/Prefs.h"
#include "design/WembaAppearance.h"
#include "design/WembaModal.h"
#include "dialogs/DialogHost.h"
#include "floating/FloatingPanelController.h"
#include "platform/DisplayPlatform.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

namespace {

const QString otherTitle = QStringLiteral("tiklo-gnome-other");
// Waits end when the shell (or the app) reports what they wait for; this only bounds a
// run that went wrong, so a loaded machine is given plenty.
constexpr int shellReport = 30000;
// What DisplayPlatform chose at start, before Qt.
QByteArray chosenPlatform;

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

// The events a window received, by type.
class EventLog : public QObject {
public:
    explicit EventLog(QObject* target) { target->installEventFilter(this); }
    bool has(QEvent::Type type) const { return m_seen.contains(type); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_seen.insert(event->type());
        return false;
    }

private:
    QSet<QEvent::Type> m_seen;
};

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
        QCOMPARE(GnomeShellWindow::readLine(*other, "focused", shellReport),
                 QStringLiteral("focused"));
        QTRY_VERIFY_WITH_TIMEOUT(
            otherWindow() && otherWindow()->maximized && otherWindow()->hasFocus, shellReport);
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        defaults().setValue(Prefs::showFloating, true);
        f->sim->setRunning(f->ms(berlin(9, 0)));
        f->launch();
        QCOMPARE(f->store().stateName(), QStringLiteral("running"));
    }

    void cleanup() {
        instance.reset();
        f.reset();
        // The next test finds its timer among our windows: none of these may linger.
        QTRY_VERIFY_WITH_TIMEOUT(!ours([](const ShellWindow&) { return true; }), shellReport);
        QVERIFY2(GnomeShellWindow::stop(other, probe), "the shell still lists the other window");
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
            shellReport);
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
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const PanelItem& p : probe.panelItems())
                    if (p.role == item->role)
                        return !p.label.isEmpty() && p.texts.contains(p.label);
                return false;
            }(),
            shellReport);
    }

    // The floating timer over the maximised window, out of the task list, without the
    // focus, at the top right below the top bar; where it was put after a restart.
    void floatingTimerOverMaximisedWindow() {
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), shellReport);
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
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), shellReport);
        record();
        QTRY_COMPARE_WITH_TIMEOUT(floatingTimer()->frame.topLeft(), QPoint(300, 420), shellReport);
        QVERIFY(floatingTimer()->stacking > otherWindow()->stacking);
        QVERIFY(!floatingTimer()->hasFocus);
    }

    // A click on the timer's face leaves it in place; dragged by the user (a press, the
    // shell moving it, a release), it stays where it was dropped, across a restart too.
    void floatingTimerKeepsWhereItWasDragged() {
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), shellReport);
        const QRect start = floatingTimer()->frame;
        const QPoint grab = start.topLeft() + QPoint(40, 60);
        const QPoint delta(-500, 300);
        const auto timer = [&] { return floatingTimer().value_or(ShellWindow{}); };
        // What the timer's window hears, so the press waits until the pointer is known
        // to be over it (a press before that is lost).
        EventLog heard(f->controller->floating()->panel());
        QVERIFY2(probe.moveTo(grab), qPrintable(probe.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(heard.has(QEvent::Enter), shellReport);

        // The app asks the shell to move the timer at the press. A click lets go before
        // or after the shell had it: either way the move ends without a step.
        const int moves = timer().moves;
        QVERIFY2(probe.button(true) && probe.button(false), qPrintable(probe.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(timer().moves == moves + 1 && !timer().moving, shellReport);
        QCOMPARE(timer().frame, start);

        // The app's request reaches the shell through Xwayland, the pointer through
        // RemoteDesktop, in either order, and the shell follows only motion that comes
        // after the request (a step before it moves nothing until the next one): the
        // steps start once the shell says it moves the timer.
        QVERIFY2(probe.button(true), qPrintable(probe.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(timer().moving, shellReport);
        QCOMPARE(timer().moves, moves + 2);
        for (int step = 1; step <= 5; ++step)
            QVERIFY2(probe.moveTo(grab + delta * step / 5), qPrintable(probe.lastError()));
        QVERIFY2(probe.button(false), qPrintable(probe.lastError()));
        QTRY_VERIFY_WITH_TIMEOUT(!timer().moving, shellReport);
        QTRY_COMPARE_WITH_TIMEOUT(timer().frame.topLeft(), start.topLeft() + delta, shellReport);
        record();
        // Saved once the move has rested (on the app's clock, from when it heard of it).
        QTRY_COMPARE_WITH_TIMEOUT(f->controller->floating()->panel()->framePosition(),
                                  start.topLeft() + delta, shellReport);
        f->time->advance(std::chrono::seconds(1));
        const QString saved = QStringLiteral("%1 %2 256 76")
                                  .arg(start.left() + delta.x())
                                  .arg(start.top() + delta.y());
        QTRY_COMPARE(defaults().stringValue(FloatingPanelController::frameKey), saved);
        f->restart();
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), shellReport);
        QTRY_COMPARE_WITH_TIMEOUT(timer().frame.topLeft(), start.topLeft() + delta, shellReport);
        record();
    }

    // `tiklo --action stop` from the desktop: the stop form in front, with the focus,
    // in the middle of the screen.
    void stopActionBringsTheFormToTheFront() {
        instance = f->serveActions();
        QVERIFY(instance);
        QProcess tiklo;
        tiklo.setProcessChannelMode(QProcess::ForwardedChannels);
        tiklo.start(QStringLiteral(TIKLO_BINARY),
                    {QStringLiteral("--action"), QStringLiteral("stop")});
        QVERIFY(tiklo.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return tiklo.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(tiklo.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(f->controller->dialogs().openPanel() != nullptr, shellReport);
        QQuickWindow* panel = f->controller->dialogs().openPanel();
        const auto findForm = [&] {
            return ours([&](const ShellWindow& w) { return w.frame.size() != QSize(256, 76); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(findForm().has_value(), shellReport);
        record();
        qInfo("the form's title: '%s'", qPrintable(panel->title()));
        QTRY_VERIFY_WITH_TIMEOUT(findForm()->hasFocus, shellReport);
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
                                 shellReport);
        // Centred across the screen below the top bar and raised a little, as Wemba
        // places a modal: the shell keeps the place the window asked for.
        const int panelHeight = probe.info().panelHeight;
        const QRect workArea(0, panelHeight, 1280, 800 - panelHeight);
        QCOMPARE(form.frame.topLeft(), WembaModal::placement(workArea, form.frame.size()));
        QVERIFY2(std::abs(form.frame.center().x() - 640) <= 1, qPrintable(describe(form)));
        // Again in the dark appearance, for review: the form and the timer follow it.
        const QColor lightCard = image.pixelColor(form.frame.center());
        WembaAppearance::instance().setSource(
            std::make_unique<WembaFixedAppearance>(Wemba::Appearance::Dark));
        const QString darkShot = QStringLiteral("gnome-stop-form-dark.png");
        QTRY_VERIFY_WITH_TIMEOUT(probe.screenshot(darkShot) && image.load(darkShot) &&
                                     image.pixelColor(form.frame.center()) != lightCard,
                                 shellReport);
        WembaAppearance::instance().setSource(std::make_unique<WembaPortalAppearance>());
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
