// Which window system Tiklo starts on: the user's choice first, then what the
// session's compositor offers. The compositors themselves are asked in the idle
// tests, which run a real mutter and a real KWin.
#include "platform/DisplayPlatform.h"

#include <QDir>
#include <QTest>

using DisplayPlatform::Compositor;
using DisplayPlatform::Session;

// Follows the choice of window system through its stages: reading the session from arguments and
// environment, asking the compositor, deciding, and handing the decision to Qt as arguments. The
// deciding step takes the compositor query as a callback, so a table of made-up sessions and
// answers covers it without a display, and each row also says whether the query may run. An empty
// result means Qt is left to pick its own platform. The tests that depend on environment variables
// set them first.
Q_DECLARE_METATYPE(Session)
Q_DECLARE_METATYPE(Compositor)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestDisplayPlatform : public QObject {
    Q_OBJECT
private slots:
    void choose_data() {
        QTest::addColumn<Session>("session");
        QTest::addColumn<Compositor>("compositor");
        QTest::addColumn<bool>("layerPanel");
        // True when choose() has to call its callback, false when the session alone must settle
        // the matter.
        QTest::addColumn<bool>("probed");
        QTest::addColumn<std::optional<QByteArray>>("expected");

        // The fields are the QT_QPA_PLATFORM value, whether -platform was given, whether this is a
        // Wayland session, and whether an X11 display exists.
        const Session x11{{}, false, false, true};
        const Session wayland{{}, false, true, true};
        const Session waylandOnly{{}, false, true, false};
        // First whether the compositor answered, then whether it offers layer shell.
        const Compositor gnome{true, false};
        const Compositor kwin{true, true};
        const Compositor gone{false, false};
        const std::optional<QByteArray> qt;
        const std::optional<QByteArray> xcb = QByteArray("xcb");

        QTest::newRow("X11 session: Qt's choice, nothing asked")
            << x11 << gnome << true << false << qt;
        QTest::newRow("GNOME: Xwayland") << wayland << gnome << true << true << xcb;
        QTest::newRow("layer shell and a host for it: Wayland")
            << wayland << kwin << true << true << std::optional(QByteArray("wayland"));
        QTest::newRow("layer shell without a host: Xwayland")
            << wayland << kwin << false << true << xcb;
        // Same compositor as the GNOME row, but with no X11 display xcb would have nothing to
        // connect to, so no override is given.
        QTest::newRow("no Xwayland: Qt's choice") << waylandOnly << gnome << true << true << qt;
        QTest::newRow("compositor unreachable: Qt's choice")
            << wayland << gone << true << true << qt;
        QTest::newRow("QT_QPA_PLATFORM wins")
            << Session{"wayland", false, true, true} << gnome << true << false << qt;
        QTest::newRow("QT_QPA_PLATFORM=xcb wins on KWin too")
            << Session{"xcb", false, true, true} << kwin << true << false << qt;
        // The environment value is empty here, so only the argument flag can keep the compositor
        // from being asked.
        QTest::newRow("-platform wins")
            << Session{{}, true, true, true} << gnome << true << false << qt;
    }

    void choose() {
        QFETCH(Session, session);
        QFETCH(Compositor, compositor);
        QFETCH(bool, layerPanel);
        QFETCH(bool, probed);
        QFETCH(std::optional<QByteArray>, expected);
        bool asked = false;
        const auto got = DisplayPlatform::choose(
            session,
            [&] {
                asked = true;
                return compositor;
            },
            layerPanel);
        QCOMPARE(got, expected);
        QCOMPARE(asked, probed);
    }

    void sessionFromEnvironment_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<bool>("platformArgument");
        QTest::newRow("none") << QByteArrayList{"tiklo", "--login"} << false;
        QTest::newRow("-platform") << QByteArrayList{"tiklo", "-platform", "xcb"} << true;
        QTest::newRow("--platform=") << QByteArrayList{"tiklo", "--platform=xcb"} << true;
        // The first argument is the program's name and must not be read as an option.
        QTest::newRow("the program's own name") << QByteArrayList{"-platform"} << false;
    }

    void sessionFromEnvironment() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(bool, platformArgument);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("WAYLAND_DISPLAY", "wayland-7");
        qputenv("DISPLAY", ":7");
        std::vector<char*> argv;
        // The pointers lead into the byte arrays in arguments, which must stay unchanged while
        // argv is in use.
        for (QByteArray& a : arguments)
            argv.push_back(a.data());
        const Session s = DisplayPlatform::sessionFromEnvironment(int(argv.size()), argv.data());
        QCOMPARE(s.platformArgument, platformArgument);
        QCOMPARE(s.userPlatform, QByteArray("offscreen"));
        QVERIFY(s.wayland);
        QVERIFY(s.x11Display);
        // With WAYLAND_DISPLAY gone, only XDG_SESSION_TYPE can tell: x11 gives false although
        // DISPLAY is still set, wayland gives true.
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", "x11");
        QVERIFY(!DisplayPlatform::sessionFromEnvironment(int(argv.size()), argv.data()).wayland);
        qputenv("XDG_SESSION_TYPE", "wayland");
        QVERIFY(DisplayPlatform::sessionFromEnvironment(int(argv.size()), argv.data()).wayland);
    }

    // The choice reaches Qt as arguments, the user's own kept in order.
    void arguments() {
        QByteArray program("tiklo"), login("--login");
        char* argv[] = {program.data(), login.data(), nullptr};
        DisplayPlatform::Arguments none(2, argv, std::nullopt);
        QCOMPARE(none.argc(), 2);
        QCOMPARE(QByteArray(none.argv()[1]), QByteArray("--login"));
        QCOMPARE(none.argv()[2], nullptr);
        // Two arguments plus the option and its value make four, and the closing null moves to
        // index 4.
        DisplayPlatform::Arguments xcb(2, argv, QByteArray("xcb"));
        QCOMPARE(xcb.argc(), 4);
        const QByteArrayList got{xcb.argv()[0], xcb.argv()[1], xcb.argv()[2], xcb.argv()[3]};
        QCOMPARE(got, (QByteArrayList{"tiklo", "--login", "-platform", "xcb"}));
        QCOMPARE(xcb.argv()[4], nullptr);
    }

    // Nothing listens there: unreachable, nothing offered, no hang.
    void probeWithoutCompositor() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toLocal8Bit());
        // A plain socket name is looked up in XDG_RUNTIME_DIR, so both are set to keep the real
        // session's compositor out of reach.
        qputenv("WAYLAND_DISPLAY", "tiklo-no-such-compositor");
        const Compositor c = DisplayPlatform::probeCompositor();
        QVERIFY(!c.reachable);
        QVERIFY(!c.layerShell);
    }
};

// Without a GUI application no platform plugin is loaded, so changing QT_QPA_PLATFORM can't affect
// the test program itself.
QTEST_GUILESS_MAIN(TestDisplayPlatform)
#include "tst_display_platform.moc"
