// Tiklo's surfaces in a real KWin session (its virtual backend with its own
// Xwayland, as Plasma starts it): the platform Tiklo picks there, the floating
// timer over another program's maximised window, its context menu at the pointer,
// and the stop form that `tiklo --action stop` (the real program) brings up. The
// app runs in this process against the simulator (FlowFixture), on the platform its
// main would choose; what KWin makes of its windows comes from KWin's scripting.
#include "FlowFixture.h"
#include "GnomeShellWindow.h"
#include "KWinProbe.h"
#include "KWinSession.h"
#include "clock/Prefs.h"
#include "design/WembaAppearance.h"
#include "design/WembaModal.h"
#include "dialogs/DialogHost.h"
#include "floating/FloatingPanelController.h"
#include "platform/DisplayPlatform.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QMenu>
#include <QProcess>
#include <QQuickWindow>
#include <QTest>
#include <linux/input-event-codes.h>

namespace {

KWinSession* kwin = nullptr;
constexpr QSize screen{1280, 800};
const QString otherTitle = QStringLiteral("tiklo-kwin-other");
// What DisplayPlatform chose at start, before Qt.
QByteArray chosenPlatform;

QString describe(const QJsonObject& w) {
    return QString::fromUtf8(QJsonDocument(w).toJson(QJsonDocument::Compact));
}

} // namespace

class TestKWinSurfaces : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<KWinProbe> probe;
    std::unique_ptr<FakePointer> pointer;
    std::unique_ptr<QProcess> other;
    std::unique_ptr<FlowFixture> f;
    std::unique_ptr<AppInstance> instance;

    UserDefaults& defaults() { return f->defaults->defaults(); }

    std::optional<QJsonObject> floatingTimer() {
        return probe->window(QCoreApplication::applicationPid(), QSize(256, 76));
    }
    std::optional<QJsonObject> otherWindow() { return probe->window(otherTitle); }
    static QRect frameOf(const std::optional<QJsonObject>& w) {
        return w ? KWinProbe::frameOf(*w) : QRect();
    }

    void record() {
        for (const QJsonValue& w : probe->windows())
            qInfo("window %s", qPrintable(describe(w.toObject())));
    }

    static constexpr std::pair<Wemba::Appearance, const char*> looks[]{
        {Wemba::Appearance::Light, "light"}, {Wemba::Appearance::Dark, "dark"}};
    static void setLook(Wemba::Appearance look) {
        WembaAppearance::instance().setSource(std::make_unique<WembaFixedAppearance>(look));
    }

    // The whole screen as `name`-`suffix`.png.
    void shoot(const QString& name, const char* suffix) {
        QTest::qWait(300); // drawn
        QDir().mkpath(QStringLiteral(TIKLO_SHOTS_DIR));
        const QImage image = probe->screenshot(QRect(QPoint(), screen));
        QVERIFY2(!image.isNull(), qPrintable(probe->lastError()));
        QVERIFY(image.save(
            QStringLiteral(TIKLO_SHOTS_DIR "/%1-%2.png").arg(name, QString::fromLatin1(suffix))));
    }
    // In the light and the dark appearance, then the desktop's own again.
    void saveShots(const QString& name) {
        for (const auto& [look, suffix] : looks) {
            setLook(look);
            shoot(name, suffix);
        }
        WembaAppearance::instance().setSource(std::make_unique<WembaPortalAppearance>());
    }

private slots:
    void initTestCase() {
        if (!kwin->isRunning())
            QFAIL(kwin->problem().c_str());
        // KWin offers the layer shell, but the panel's menus and tooltips need
        // windows of ours: Tiklo takes Xwayland.
        QCOMPARE(chosenPlatform, QByteArray("xcb"));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        probe = std::make_unique<KWinProbe>(*kwin);
        QVERIFY2(probe->isReady(), qPrintable(probe->lastError()));
        pointer = std::make_unique<FakePointer>(kwin->socket());
        QVERIFY(pointer->isReady());
    }

    void cleanupTestCase() {
        pointer.reset();
        probe.reset();
    }

    void init() {
        // Another program's maximised Wayland window has the focus when Tiklo starts.
        other = GnomeShellWindow::start(QStringLiteral("wayland"), otherTitle, {600, 400}, true);
        QVERIFY(other->waitForStarted(5000));
        QCOMPARE(GnomeShellWindow::readLine(*other, "focused"), QStringLiteral("focused"));
        QTRY_VERIFY(otherWindow() && otherWindow()->value(u"maximized").toBool() &&
                    otherWindow()->value(u"active").toBool());
        f = std::make_unique<FlowFixture>(berlin(10, 5));
        defaults().setValue(Prefs::showFloating, true);
        f->sim->setRunning(f->ms(berlin(9, 0)));
        f->launch();
        QCOMPARE(f->store().stateName(), QStringLiteral("running"));
    }

    void cleanup() {
        instance.reset();
        f.reset();
        QVERIFY2(GnomeShellWindow::stop(other,
                                        [&](qint64 pid) { return probe->window(pid).has_value(); }),
                 "KWin still lists the other window");
    }

    // The floating timer over the maximised window, out of the task list, pager
    // and switcher, without the focus, at the top right; where it was put after a
    // restart.
    void floatingTimerOverMaximisedWindow() {
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), 10000);
        record();
        const QJsonObject timer = *floatingTimer();
        const QJsonObject maximised = *otherWindow();
        QVERIFY2(timer[u"stacking"].toInt() > maximised[u"stacking"].toInt(),
                 qPrintable(describe(timer)));
        QVERIFY(timer[u"keepAbove"].toBool());
        QVERIFY(timer[u"skipTaskbar"].toBool());
        QVERIFY(timer[u"skipPager"].toBool());
        QVERIFY(timer[u"skipSwitcher"].toBool());
        QVERIFY(timer[u"onAllDesktops"].toBool());
        QVERIFY(!timer[u"active"].toBool());
        QVERIFY(maximised[u"active"].toBool());
        QCOMPARE(KWinProbe::frameOf(timer).topLeft(), QPoint(screen.width() - 256 - 20, 16));
        saveShots(QStringLiteral("kwin-floating-timer"));

        // A place of the user's, kept across a restart.
        defaults().setValue(FloatingPanelController::frameKey, QStringLiteral("300 420 256 76"));
        f->restart();
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), 10000);
        QTRY_COMPARE(frameOf(floatingTimer()).topLeft(), QPoint(300, 420));
        record();
        QVERIFY(floatingTimer()->value(u"stacking").toInt() >
                otherWindow()->value(u"stacking").toInt());
        QVERIFY(!floatingTimer()->value(u"active").toBool());
        QVERIFY(otherWindow()->value(u"active").toBool());
    }

    // A right click on the timer through KWin's input opens its menu where the
    // pointer is, and the maximised window keeps the focus once it closes.
    void contextMenuAtThePointer() {
        QTRY_VERIFY_WITH_TIMEOUT(floatingTimer().has_value(), 10000);
        const QPoint at = frameOf(floatingTimer()).topLeft() + QPoint(40, 30);
        // Opened in each appearance: a menu takes the appearance it opens in.
        for (const auto& [look, suffix] : looks) {
            setLook(look);
            pointer->moveTo(at);
            pointer->press(BTN_RIGHT);
            pointer->release(BTN_RIGHT);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, 10000);
            QWidget* menu = QApplication::activePopupWidget();
            QTRY_VERIFY(menu->isVisible());
            qInfo("menu at %d,%d %dx%d for a click at %d,%d", menu->x(), menu->y(), menu->width(),
                  menu->height(), at.x(), at.y());
            // Qt opens it with a corner at the pointer: the top left, or, where it
            // would run off the screen, the one on the other side.
            const QRect m = menu->geometry();
            QVERIFY2(m.x() == at.x() || m.x() + m.width() == at.x(),
                     "the menu is away from the pointer");
            QVERIFY2(m.y() == at.y() || m.y() + m.height() == at.y(),
                     "the menu is away from the pointer");
            QVERIFY(QRect(QPoint(), screen).contains(m));
            shoot(QStringLiteral("kwin-floating-menu"), suffix);
            menu->close();
            QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
            QTRY_VERIFY(otherWindow()->value(u"active").toBool());
        }
        WembaAppearance::instance().setSource(std::make_unique<WembaPortalAppearance>());
    }

    // `tiklo --action stop` from the desktop: the stop form in front, with the
    // focus, in the middle of the screen.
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
        QTRY_VERIFY_WITH_TIMEOUT(f->controller->dialogs().openPanel() != nullptr, 10000);
        QQuickWindow* panel = f->controller->dialogs().openPanel();
        const auto findForm = [&]() -> std::optional<QJsonObject> {
            for (const QJsonValue& v : probe->windows()) {
                const QJsonObject w = v.toObject();
                if (w[u"pid"].toInteger() == QCoreApplication::applicationPid() &&
                    KWinProbe::frameOf(w).size() != QSize(256, 76))
                    return w;
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(findForm().has_value(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findForm()->value(u"active").toBool(), 10000);
        record();
        const QJsonObject form = *findForm();
        int top = -1;
        for (const QJsonValue& v : probe->windows())
            top = std::max(top, v.toObject()[u"stacking"].toInt());
        QCOMPARE(form[u"stacking"].toInt(), top);
        QVERIFY(!otherWindow()->value(u"active").toBool());
        // Centred across the screen and raised a little, as Wemba places a modal:
        // KWin keeps the place the window asked for.
        const QRect frame = KWinProbe::frameOf(form);
        QCOMPARE(frame.topLeft(), WembaModal::placement(QRect(QPoint(), screen), frame.size()));
        saveShots(QStringLiteral("kwin-stop-form"));
        panel->close();
        QVERIFY(f->flowEnds());
    }
};

int main(int argc, char** argv) {
    const int asWindow = GnomeShellWindow::runIfAsked(argc, argv);
    if (asWindow >= 0)
        return asWindow;
    KWinSession compositor(screen.width(), screen.height(), 1, KWinSession::X11::xwayland);
    kwin = &compositor;
    // As a user starts it in a Plasma session: no platform of ours in the
    // environment, Tiklo's choice.
    qunsetenv("QT_QPA_PLATFORM");
    if (compositor.isRunning()) {
        qputenv("WAYLAND_DISPLAY", QByteArray::fromStdString(compositor.socket()));
        qputenv("DISPLAY", QByteArray::fromStdString(compositor.x11Display()));
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        const auto chosen = DisplayPlatform::choose(
            DisplayPlatform::sessionFromEnvironment(argc, argv), DisplayPlatform::probeCompositor);
        chosenPlatform = chosen.value_or(QByteArray());
        if (chosen)
            qputenv("QT_QPA_PLATFORM", *chosen);
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TestKWinSurfaces test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kwin_surfaces.moc"
