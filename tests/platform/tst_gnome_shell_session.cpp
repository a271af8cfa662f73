// The GNOME Shell session of scripts/gnome-shell-session.sh, which this test runs
// inside: a real gnome-shell 43 (headless, Xwayland on) whose windows, top bar,
// screenshots and input the other GNOME tests rely on. Windows are children of this
// program (GnomeShellWindow) on Qt's Wayland and xcb platforms.
#include "GnomeShellProbe.h"
#include "GnomeShellWindow.h"
#include "platform/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr uint keyA = 30;    // KEY_A
constexpr uint keyF24 = 194; // KEY_F24

} // namespace

class TestGnomeShellSession : public QObject {
    Q_OBJECT
private:
    GnomeShellProbe probe;
    std::unique_ptr<QProcess> window;

    // What open() last saw, for the failure message.
    QString seen;

    // Starts a window and waits until the shell lists it. The limits are generous: a
    // loaded machine starts windows slowly.
    std::optional<ShellWindow> open(const QString& platform, const QString& title, QSize size,
                                    bool maximized = false) {
        window = GnomeShellWindow::start(platform, title, size, maximized);
        seen = QStringLiteral("no window process");
        if (!window->waitForStarted(10000))
            return std::nullopt;
        seen = QStringLiteral("the window was never exposed");
        if (GnomeShellWindow::readLine(*window, "exposed", 30000).isEmpty())
            return std::nullopt;
        std::optional<ShellWindow> found;
        // A Wayland window is listed before its first frame gives it a size.
        const bool settled = QTest::qWaitFor(
            [&] {
                found = probe.window(title);
                return found && found->frame.width() > 0 && (!maximized || found->maximized);
            },
            30000);
        seen = !found ? QStringLiteral("the shell never listed it: ") + probe.lastError()
                      : QStringLiteral("the shell lists it at %1,%2 %3x%4%5")
                            .arg(found->frame.x())
                            .arg(found->frame.y())
                            .arg(found->frame.width())
                            .arg(found->frame.height())
                            .arg(found->maximized ? QStringLiteral(" maximised") : QString());
        return settled ? found : std::nullopt;
    }

private slots:
    void initTestCase() {
        QVERIFY2(probe.isRunning(), "run inside scripts/gnome-shell-session.sh");
        const ShellInfo info = probe.info();
        QCOMPARE(info.screen, QSize(1280, 800));
        QVERIFY(!info.display.isEmpty());
        QCOMPARE(qEnvironmentVariable("DISPLAY"), info.display);
        QCOMPARE(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        QVERIFY(!info.overview);
        QVERIFY(!info.locked);
        QVERIFY(info.panelHeight > 0);
    }

    void cleanup() {
        QVERIFY2(GnomeShellWindow::stop(window, probe), "the shell still lists the window");
    }

    // Both kinds of client, with the size they asked for and nothing of the shell's
    // special flags.
    void windowsOfBothKinds_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("clientType");
        QTest::newRow("wayland") << "wayland"
                                 << "wayland";
        QTest::newRow("xcb") << "xcb"
                             << "x11";
    }
    void windowsOfBothKinds() {
        QFETCH(QString, platform);
        QFETCH(QString, clientType);
        const QString title = QStringLiteral("tiklo-shell-") + platform;
        const auto found = open(platform, title, {420, 260});
        QVERIFY2(found, qPrintable(seen));
        QCOMPARE(found->clientType, clientType);
        QCOMPARE(found->pid, window->processId());
        QCOMPARE(found->frame.width(), 420);
        // X11 windows get the shell's title bar on top of what they asked for.
        if (clientType == QLatin1String("wayland"))
            QCOMPARE(found->frame.height(), 260);
        else
            QVERIFY(found->frame.height() > 260);
        QVERIFY(QRect(0, 0, 1280, 800).contains(found->frame));
        QVERIFY(!found->above);
        QVERIFY(!found->skipTaskbar);
        QVERIFY(!found->maximized);
        QTRY_VERIFY(probe.window(title)->hasFocus);
        // The newest window is at the top of the stack.
        int top = -1;
        for (const ShellWindow& w : probe.windows())
            top = std::max(top, w.stacking);
        QCOMPARE(probe.window(title)->stacking, top);
    }

    // A maximised window fills the screen below the top bar and holds the focus.
    void maximisedWindow() {
        const auto found =
            open(QStringLiteral("xcb"), QStringLiteral("tiklo-shell-maximised"), {300, 200}, true);
        QVERIFY2(found, qPrintable(seen));
        QVERIFY(found->maximized);
        QTRY_VERIFY(probe.window(QStringLiteral("tiklo-shell-maximised"))->hasFocus);
        const int panel = probe.info().panelHeight;
        QCOMPARE(probe.window(QStringLiteral("tiklo-shell-maximised"))->frame,
                 QRect(0, panel, 1280, 800 - panel));
    }

    // The whole screen: the top bar's black above the window's orange.
    void screenshot() {
        const auto found =
            open(QStringLiteral("wayland"), QStringLiteral("tiklo-shell-shot"), {400, 300});
        QVERIFY2(found, qPrintable(seen));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("screen.png"));
        QVERIFY2(probe.screenshot(path), qPrintable(probe.lastError()));
        // A window is listed once mapped; its first frame reaches the screen after.
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(probe.screenshot(path) && image.load(path) &&
                                     image.pixelColor(found->frame.center()) ==
                                         QColor(0xe0, 0x60, 0x20),
                                 10000);
        QCOMPARE(image.size(), QSize(1280, 800));
        const QColor inside = image.pixelColor(found->frame.center());
        QVERIFY(image.pixelColor(640, 4) != inside);
    }

    // A key through RemoteDesktop reaches the focused window; a click lands where asked.
    void input_data() {
        QTest::addColumn<QString>("platform");
        QTest::newRow("wayland") << "wayland";
        QTest::newRow("xcb") << "xcb";
    }
    void input() {
        QFETCH(QString, platform);
        const QString title = QStringLiteral("tiklo-shell-input-") + platform;
        const auto found = open(platform, title, {400, 300});
        QVERIFY2(found, qPrintable(seen));
        QTRY_VERIFY(probe.window(title)->hasFocus);
        // The shell gives the focus before the client has the keyboard; keys sent in
        // between are lost. F24, which nothing binds, until one arrives.
        QCOMPARE(GnomeShellWindow::readLine(*window, "focused"), QStringLiteral("focused"));
        QTRY_VERIFY_WITH_TIMEOUT(
            probe.key(keyF24) && !GnomeShellWindow::readLine(*window, "key", 200).isEmpty(), 10000);
        QVERIFY2(probe.key(keyA), qPrintable(probe.lastError()));
        QCOMPARE(GnomeShellWindow::readLine(*window, "key a"), QStringLiteral("key a"));
        const QRect frame = probe.window(title)->frame;
        // The client area is the frame's bottom part (X11 windows have a title bar).
        const QPoint at(frame.left() + 50, frame.bottom() - 40);
        // Likewise the pointer: a button before the client heard it enter is lost.
        QVERIFY2(probe.moveTo(at), qPrintable(probe.lastError()));
        QCOMPARE(GnomeShellWindow::readLine(*window, "entered"), QStringLiteral("entered"));
        QVERIFY2(probe.click(at), qPrintable(probe.lastError()));
        const QString click = GnomeShellWindow::readLine(*window, "click");
        QVERIFY2(!click.isEmpty(),
                 qPrintable(QStringLiteral("no click at %1,%2; the pointer is at %3,%4")
                                .arg(at.x())
                                .arg(at.y())
                                .arg(probe.info().pointer.x())
                                .arg(probe.info().pointer.y())));
        const QStringList parts = click.split(QLatin1Char(' '));
        QCOMPARE(parts.value(1).toInt(), 50);
        QCOMPARE(parts.value(2).toInt(), 300 - 41);
    }

    // A StatusNotifierItem shows in the top bar through the AppIndicator extension's
    // watcher, with its title and label.
    void trayItem() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(StatusNotifierItem::watcherPresent(bus));
        StatusNotifierItem item(bus, QStringLiteral("tiklo-shell-item"));
        QImage icon(22, 22, QImage::Format_ARGB32);
        icon.fill(Qt::white);
        item.setTitle(QStringLiteral("Tiklo shell item"));
        item.setIcon(QStringLiteral("tiklo-shell-item-none"), {icon});
        item.setLabel(QStringLiteral("1:23"), QStringLiteral("00:00"));
        item.setStatus(QStringLiteral("Active"));
        QTRY_VERIFY(item.isRegistered());
        std::optional<PanelItem> shown;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const PanelItem& p : probe.panelItems())
                    if (p.id == QLatin1String("tiklo-shell-item") && p.visible)
                        shown = p;
                return shown.has_value();
            }(),
            10000);
        QVERIFY(shown->role.startsWith(QLatin1String("appindicator-")));
        QCOMPARE(shown->title, QStringLiteral("Tiklo shell item"));
        QTRY_VERIFY([&] {
            for (const PanelItem& p : probe.panelItems())
                if (p.id == QLatin1String("tiklo-shell-item"))
                    return p.label == QLatin1String("1:23") &&
                           p.texts.contains(QStringLiteral("1:23"));
            return false;
        }());
        // In the top bar, once laid out.
        const int panel = probe.info().panelHeight;
        QTRY_VERIFY([&] {
            for (const PanelItem& p : probe.panelItems())
                if (p.id == QLatin1String("tiklo-shell-item"))
                    return p.rect.top() == 0 && p.rect.height() == panel && p.rect.left() > 640;
            return false;
        }());
    }
};

int main(int argc, char** argv) {
    const int asWindow = GnomeShellWindow::runIfAsked(argc, argv);
    if (asWindow >= 0)
        return asWindow;
    QGuiApplication app(argc, argv);
    TestGnomeShellSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gnome_shell_session.moc"
