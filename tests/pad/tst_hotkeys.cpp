// The pad's keys as global keys on X11 (the test session's Xvfb): keys typed through
// XTest from a connection of the test's own, which also plays another program that
// holds a key. Held keys are played with crafted events handed to the application's
// native event filters, since the server never repeats XTest keys.
// Which mechanism a session gets, and the turn from the portal to GNOME's custom
// shortcuts: with no portal on a dbus-daemon of the test's own, against the real
// GSettings schemas and dconf (its service on that bus, its database in a temporary
// XDG_CONFIG_HOME).
#include "DconfHome.h"
#include "HotKeyTesting.h"
#include "PrivateBus.h"
#include "XTestClient.h"
#include "pad/HotKeys.h"
#include "platform/GnomeShortcuts.h"
#include "platform/X11.h"
#include "platform/X11KeyGrab.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

using namespace XKeys;

using OtherClient = XTestClient;

using Runs = HotKeyRuns;

// Counts the key presses a widget is given.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int& count) : m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++m_count;
        return false;
    }

private:
    int& m_count;
};

void registerAll(HotKeys& keys, Runs& runs) {
    keys.registerKey(HotKeys::Key::F17, 1, runs.action(1), {}, QStringLiteral("toggle"));
    keys.registerKey(HotKeys::Key::F18, 2, runs.action(2), {}, QStringLiteral("stop"));
    keys.registerKey(HotKeys::Key::F19, 3, runs.action(3), {}, QStringLiteral("toggle-floating"));
}

// Qt on Xwayland in GNOME's Wayland session.
HotKeys::Session xwaylandGnome() {
    HotKeys::Session s;
    s.x11 = true;
    s.waylandDisplay = QStringLiteral("wayland-0");
    s.sessionType = QStringLiteral("wayland");
    s.currentDesktop = QStringLiteral("GNOME");
    return s;
}

const QString testAppId = QStringLiteral("app.tiklo.HotKeysTest");

// An entry's command and binding as GNOME's settings daemon reads them.
std::pair<QString, QString> gnomeEntry(const QString& path) {
    GSettings* s = g_settings_new_with_path(GnomeShortcuts::entrySchema, path.toUtf8().constData());
    const auto get = [s](const char* key) {
        gchar* v = g_settings_get_string(s, key);
        const QString text = QString::fromUtf8(v);
        g_free(v);
        return text;
    };
    std::pair<QString, QString> entry{get("command"), get("binding")};
    g_object_unref(s);
    return entry;
}

QStringList parsedCommand(const QString& command) {
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(command.toUtf8().constData(), &argc, &argv, nullptr))
        return {};
    QStringList out;
    for (int i = 0; i < argc; ++i)
        out << QString::fromUtf8(argv[i]);
    g_strfreev(argv);
    return out;
}

// A key event as the server would send it to the root, handed to the application's
// native event filters like one from Qt's connection.
bool deliver(std::uint8_t type, std::uint8_t keycode, std::uint32_t time, std::uint16_t state,
             bool onRoot = true) {
    xcb_connection_t* c = X11::qtConnection();
    xcb_key_press_event_t event{};
    event.response_type = type;
    event.detail = keycode;
    event.time = time;
    event.root = X11::root(c);
    event.event = onRoot ? event.root : event.root + 1;
    event.state = state;
    event.same_screen = 1;
    qintptr result = 0;
    return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event,
                                                                   &result);
}

} // namespace

class TestHotKeys : public QObject {
    Q_OBJECT
private:
    OtherClient other;
    std::unique_ptr<PrivateBus> m_bus;

    HotKeys::Setup gnomeSetup(const QString& schemaDirectory = {}) {
        HotKeys::Setup setup;
        setup.session = xwaylandGnome();
        setup.portalBus = m_bus->connection(); // no portal runs there
        setup.appId = testAppId;
        setup.program = QStringLiteral("/opt/Tiklo Test/bin/tiklo");
        setup.schemaDirectory = schemaDirectory;
        return setup;
    }
    static QStringList ourGnomeEntries() { return GnomeShortcuts(testAppId, {}).ourPaths(); }

    // Presses F19 and waits for its action, so everything typed before has been
    // handled: the runs before it are all there will be.
    void settle(Runs& runs) {
        other.tap(F19);
        QTRY_VERIFY(!runs.ids.isEmpty() && runs.ids.last() == 3);
        runs.ids.removeLast();
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        auto* xtest =
            xcb_test_get_version_reply(other.c, xcb_test_get_version(other.c, 2, 2), nullptr);
        QVERIFY2(xtest, "the X server has no XTest");
        free(xtest);
        QVERIFY(other.keycodeOf(numLockSym) != 0);
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY(m_bus->isRunning());
        // Before GLib's first look at the session bus: dconf writes through it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());
    }

    void cleanupTestCase() {
        // GLib's shared bus connection ends the process when its bus goes.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        m_bus.reset();
    }

    void cleanup() {
        other.locksOff();
        QCOMPARE(X11KeyGrab::installedFilters(), 0);
    }

    void theSharedInstanceIsOne() {
        HotKeys& shared = HotKeys::shared();
        QCOMPARE(&HotKeys::shared(), &shared);
        QCOMPARE(shared.mechanism(), HotKeys::Mechanism::X11Grab);
        QVERIFY(shared.activeKeys().isEmpty());
        delete &shared; // its filter would count in the next tests
    }

    void eachKeyRunsItsActionOnce_data() {
        QTest::addColumn<std::uint8_t>("keycode");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QList<std::uint32_t>>("locks");
        const QList<std::uint32_t> none;
        const QList<std::uint32_t> num{numLockSym};
        QTest::newRow("F17") << F17 << 1u << none;
        QTest::newRow("F18") << F18 << 2u << none;
        QTest::newRow("F19") << F19 << 3u << none;
        QTest::newRow("F17, Num Lock on") << F17 << 1u << num;
        QTest::newRow("F18, Num Lock on") << F18 << 2u << num;
        QTest::newRow("F19, Num Lock on") << F19 << 3u << num;
        QTest::newRow("F18, Caps Lock on") << F18 << 2u << QList<std::uint32_t>{capsLockSym};
        QTest::newRow("F17, Num and Caps Lock on")
            << F17 << 1u << QList<std::uint32_t>{numLockSym, capsLockSym};
    }
    void eachKeyRunsItsActionOnce() {
        QFETCH(std::uint8_t, keycode);
        QFETCH(quint32, id);
        QFETCH(QList<std::uint32_t>, locks);
        for (std::uint32_t sym : locks) {
            const std::uint16_t before = other.modifiers();
            other.tap(other.keycodeOf(sym));
            QVERIFY2((other.modifiers() & ~before) != 0, "the lock did not light");
        }
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        QCOMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
        QVERIFY(keys.unavailableKeys().isEmpty());
        QCOMPARE(keys.problem(), HotKeys::Problem::None);

        other.tap(keycode);
        QTRY_COMPARE(runs.ids, QList<quint32>{id});
        QVERIFY(!runs.offMainThread);
        // A different key afterwards proves the first ran only once.
        const std::uint8_t next = keycode == F17 ? F18 : F17;
        other.tap(next);
        QTRY_COMPARE(runs.ids.size(), 2);
        QCOMPARE(runs.ids, QList<quint32>({id, next == F17 ? 1u : 2u}));
    }

    void theActionRunsAfterTheEventIsHandled() {
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        QVERIFY(deliver(XCB_KEY_PRESS, F18, 1000, 0));
        QVERIFY(runs.ids.isEmpty()); // queued, not run inside the filter
        QTRY_COMPARE(runs.ids, QList<quint32>{2});
    }

    void aModifierHeldDoesNothing_data() {
        QTest::addColumn<std::uint32_t>("modifier");
        QTest::newRow("Shift") << std::uint32_t(0xffe1);
        QTest::newRow("Control") << std::uint32_t(0xffe3);
        QTest::newRow("Alt") << std::uint32_t(0xffe9);
        QTest::newRow("Super") << std::uint32_t(0xffeb);
    }
    void aModifierHeldDoesNothing() {
        QFETCH(std::uint32_t, modifier);
        const std::uint8_t code = other.keycodeOf(modifier);
        QVERIFY(code != 0);
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        other.press(code);
        other.tap(F17);
        other.tap(F18);
        other.release(code);
        other.sync();
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    // Auto-repeat comes as release/press pairs with one time (what Qt's connection
    // gets) or, with detectable auto-repeat, as presses without releases; neither is a
    // new press.
    // "P"/"R" press or release F17 at the time given, "S" presses it with Shift, "C"
    // with Control, "N" with Num Lock lit, "W" presses it on another window.
    void aHeldKeyRunsOnce_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("runs");
        QTest::newRow("one press") << "P100 R180" << 1;
        QTest::newRow("repeats without releases") << "P100 P600 P633 P666 P700 R720" << 1;
        QTest::newRow("repeats as release and press at one time")
            << "P100 R600 P600 R633 P633 R666 P666 R700" << 1;
        QTest::newRow("two presses") << "P100 R180 P400 R480" << 2;
        QTest::newRow("a press a millisecond after a release") << "P100 R180 P181 R250" << 2;
        QTest::newRow("release and press at one time, then a press")
            << "P100 R600 P600 R700 P900 R950" << 2;
        QTest::newRow("Num Lock lit") << "N100 R180" << 1;
        QTest::newRow("Shift held") << "S100 R180" << 0;
        QTest::newRow("Control held") << "C100 R180" << 0;
        QTest::newRow("Shift added while held") << "P100 S600 S633 R700" << 1;
        // Where one of our windows holds the keyboard (an open menu).
        QTest::newRow("on our own window") << "W100 R180" << 1;
    }
    void aHeldKeyRunsOnce() {
        QFETCH(QString, events);
        QFETCH(int, runs);
        HotKeys keys;
        Runs seen;
        registerAll(keys, seen);
        const std::uint16_t numLock = 0x10;
        for (const QString& step : events.split(QLatin1Char(' '))) {
            const std::uint32_t time = step.mid(1).toUInt();
            switch (step.at(0).toLatin1()) {
            case 'P':
                QVERIFY(deliver(XCB_KEY_PRESS, F17, time, 0));
                break;
            case 'R':
                QVERIFY(deliver(XCB_KEY_RELEASE, F17, time, 0));
                break;
            case 'S':
                deliver(XCB_KEY_PRESS, F17, time, XCB_MOD_MASK_SHIFT);
                break;
            case 'C':
                deliver(XCB_KEY_PRESS, F17, time, XCB_MOD_MASK_CONTROL | numLock);
                break;
            case 'N':
                QVERIFY(deliver(XCB_KEY_PRESS, F17, time, numLock));
                break;
            case 'W':
                QVERIFY(deliver(XCB_KEY_PRESS, F17, time, 0, false));
                break;
            }
        }
        settle(seen);
        QCOMPARE(seen.ids, QList<quint32>(runs, 1u));
    }

    // An open menu of ours grabs the keyboard, so the server hands the key to the
    // menu instead of the root's grab: it still acts, once, and the menu never sees it.
    void aKeyReachesUsWhileOurMenuHoldsTheKeyboard() {
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        int menuKeys = 0;
        KeyCounter counter(menuKeys);
        menu.installEventFilter(&counter);
        menu.popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // The server says the keyboard is taken when another client asks for it.
        const auto keyboardTaken = [this] {
            xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
                other.c,
                xcb_grab_keyboard(other.c, 0, X11::root(other.c), XCB_CURRENT_TIME,
                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr);
            const bool taken = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
            if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
                xcb_ungrab_keyboard(other.c, XCB_CURRENT_TIME);
            free(reply);
            other.sync();
            return taken;
        };
        QTRY_VERIFY(keyboardTaken());

        other.tap(F17);
        QTRY_COMPARE(runs.ids, QList<quint32>{1});
        QVERIFY(menu.isVisible());
        QCOMPARE(menuKeys, 0);
        menu.close();
    }

    // Events another client sent with SendEvent are not the keyboard's.
    void aSentEventRunsNothing() {
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        QVERIFY(!deliver(XCB_KEY_PRESS | 0x80, F17, 100, 0));
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    void aKeyAnotherProgramHoldsIsReportedOnce() {
        OtherClient holder;
        QVERIFY(holder.grab(F18, 0));
        StderrCapture errors;
        HotKeys keys;
        QSignalSpy changed(&keys, &HotKeys::keysChanged);
        Runs runs;
        registerAll(keys, runs);
        QCOMPARE(keys.activeKeys(), QStringList({"F17", "F19"}));
        QCOMPARE(keys.unavailableKeys(), QStringList{"F18"});
        QCOMPARE(keys.problem(), HotKeys::Problem::Taken);
        QCOMPARE(keys.problemText(), QStringLiteral("F18 is taken by another program"));
        QVERIFY(!keys.isActive(HotKeys::Key::F18));
        QVERIFY(changed.count() >= 1);

        // The other program gets F18; ours still work.
        other.tap(F17);
        other.tap(F18);
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{1});
        holder.sync();
        QVERIFY(holder.received(F18));

        // No half grab stays behind: F18 with Num Lock is free for the other program.
        QVERIFY(holder.grab(F18, XCB_MOD_MASK_2));
        holder.ungrab(F18, XCB_MOD_MASK_2);

        // Off and on again: still taken, but said only once.
        keys.unregisterAll();
        QVERIFY(keys.unavailableKeys().isEmpty());
        QCOMPARE(keys.problem(), HotKeys::Problem::None);
        registerAll(keys, runs);
        QCOMPARE(keys.unavailableKeys(), QStringList{"F18"});
        const QByteArray text = errors.text();
        QCOMPARE(text.count("tiklo: F18 is taken by another program"), 1);
        QVERIFY(!text.contains("F17"));
        QVERIFY(!text.contains("F19"));
    }

    void switchingOffLetsOtherProgramsGrabTheKeys() {
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        for (std::uint8_t code : {F17, F18, F19}) {
            QVERIFY(!other.grab(code, 0));
            QVERIFY(!other.grab(code, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
        }
        QSignalSpy changed(&keys, &HotKeys::keysChanged);
        keys.unregisterAll();
        QCOMPARE(changed.count(), 1);
        QVERIFY(keys.activeKeys().isEmpty());
        for (std::uint8_t code : {F17, F18, F19}) {
            QVERIFY(other.grab(code, 0));
            QVERIFY(other.grab(code, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
            other.ungrab(code, 0);
            other.ungrab(code, XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK);
        }
        // Nothing of ours reacts any more.
        other.tap(F17);
        keys.registerKey(HotKeys::Key::F19, 3, runs.action(3));
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    void switchingOffAndOnQuicklyKeepsOneFilter() {
        HotKeys keys;
        Runs runs;
        for (int i = 0; i < 5; ++i) {
            keys.unregisterAll();
            registerAll(keys, runs);
        }
        QCOMPARE(X11KeyGrab::installedFilters(), 1);
        QCOMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
        other.tap(F17);
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{1});
    }

    // A press queued before the keys were switched off finds no action when it runs.
    void aPressAfterSwitchingOffRunsNothing() {
        HotKeys keys;
        Runs runs;
        registerAll(keys, runs);
        QVERIFY(deliver(XCB_KEY_PRESS, F17, 100, 0));
        keys.unregisterAll();
        keys.registerKey(HotKeys::Key::F19, 3, runs.action(3));
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{});
    }

    // The same key again replaces its id; an id without an action does nothing.
    void theLatestRegistrationOfAKeyCounts() {
        HotKeys keys;
        Runs runs;
        keys.registerKey(HotKeys::Key::F17, 1, runs.action(1));
        keys.registerKey(HotKeys::Key::F17, 7, runs.action(7));
        keys.registerKey(HotKeys::Key::F18, 8, {});
        keys.registerKey(HotKeys::Key::F19, 3, runs.action(3));
        QCOMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
        other.tap(F17);
        other.tap(F18);
        settle(runs);
        QCOMPARE(runs.ids, QList<quint32>{7});
    }
    void theMechanismFollowsTheSession_data() {
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("qtWayland");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("portalHasShortcuts");
        QTest::addColumn<HotKeys::Mechanism>("mechanism");
        using M = HotKeys::Mechanism;
        const QString wl = QStringLiteral("wayland-0");
        const QString wayland = QStringLiteral("wayland");
        const QString x11 = QStringLiteral("x11");
        const QString gnome = QStringLiteral("GNOME");
        QTest::newRow("X11 session, GNOME")
            << true << false << "" << x11 << gnome << false << M::X11Grab;
        QTest::newRow("X11 session, GNOME, a portal with shortcuts")
            << true << false << "" << x11 << gnome << true << M::X11Grab;
        QTest::newRow("X server without session variables") << true << false << ""
                                                            << ""
                                                            << "" << false << M::X11Grab;
        QTest::newRow("Xwayland on GNOME 43")
            << true << false << wl << wayland << gnome << false << M::GnomeShortcuts;
        QTest::newRow("Xwayland on Ubuntu's GNOME")
            << true << false << wl << wayland << "ubuntu:GNOME" << false << M::GnomeShortcuts;
        QTest::newRow("Xwayland on GNOME Classic")
            << true << false << wl << wayland << "GNOME-Classic:GNOME" << false
            << M::GnomeShortcuts;
        QTest::newRow("Xwayland on GNOME, only the session type says Wayland")
            << true << false << "" << wayland << gnome << false << M::GnomeShortcuts;
        QTest::newRow("Xwayland on GNOME, only WAYLAND_DISPLAY says Wayland")
            << true << false << wl << ""
            << "gnome" << false << M::GnomeShortcuts;
        QTest::newRow("Xwayland on a GNOME whose portal has shortcuts")
            << true << false << wl << wayland << gnome << true << M::Portal;
        QTest::newRow("Xwayland on KDE")
            << true << false << wl << wayland << "KDE" << true << M::Portal;
        QTest::newRow("Xwayland on sway, no portal shortcuts")
            << true << false << wl << wayland << "sway" << false << M::Portal;
        QTest::newRow("a desktop whose name only starts with GNOME")
            << true << false << wl << wayland << "GNOMEish" << false << M::Portal;
        QTest::newRow("Qt on Wayland, GNOME 43")
            << false << true << wl << wayland << gnome << false << M::GnomeShortcuts;
        QTest::newRow("Qt on Wayland, KDE")
            << false << true << wl << wayland << "KDE" << true << M::Portal;
        QTest::newRow("Qt on Wayland, GNOME with portal shortcuts")
            << false << true << wl << wayland << gnome << true << M::Portal;
        QTest::newRow("offscreen in GNOME's Wayland session")
            << false << false << wl << wayland << gnome << false << M::None;
    }
    void theMechanismFollowsTheSession() {
        QFETCH(bool, x11);
        QFETCH(bool, qtWayland);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, sessionType);
        QFETCH(QString, desktop);
        QFETCH(bool, portalHasShortcuts);
        QFETCH(HotKeys::Mechanism, mechanism);
        HotKeys::Session session{x11, qtWayland, waylandDisplay, sessionType, desktop};
        QCOMPARE(HotKeys::choose(session, portalHasShortcuts), mechanism);
    }

    // GNOME 43 under Xwayland: no grabs, the portal first, then GNOME's own list, into
    // which nothing goes before the user's word.
    void gnomeWithoutPortalShortcutsGetsCustomShortcuts() {
        QVERIFY(ourGnomeEntries().isEmpty());
        Runs runs;
        {
            HotKeys keys(gnomeSetup());
            QCOMPARE(keys.mechanism(), HotKeys::Mechanism::Portal);
            registerAll(keys, runs);
            QTRY_COMPARE(keys.mechanism(), HotKeys::Mechanism::GnomeShortcuts);
            QTRY_COMPARE(keys.problem(), HotKeys::Problem::NotAdded);
            QCOMPARE(keys.problemText(),
                     QStringLiteral("Turn the keys on to add F17, F18 and F19 to GNOME's keyboard "
                                    "shortcuts"));
            QCOMPARE(keys.unavailableKeys(), QStringList({"F17", "F18", "F19"}));
            QVERIFY(keys.note().isEmpty());
            QVERIFY(ourGnomeEntries().isEmpty());
            // No grab either: a key typed on the X server does nothing.
            for (std::uint8_t code : {F17, F18, F19}) {
                QVERIFY(other.grab(code, 0));
                other.ungrab(code, 0);
            }

            keys.allowDesktopShortcuts();
            QTRY_COMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
            QCOMPARE(keys.problem(), HotKeys::Problem::None);
            QVERIFY(keys.problemText().isEmpty());
            QCOMPARE(keys.note(),
                     QStringLiteral("Tiklo added F17, F18 and F19 to GNOME's keyboard shortcuts "
                                    "(Settings › Keyboard › Custom Shortcuts), where each runs "
                                    "Tiklo"));
            const QString base = QString::fromLatin1(GnomeShortcuts::entriesPath) + testAppId;
            QCOMPARE(ourGnomeEntries(),
                     QStringList({base + "-f17/", base + "-f18/", base + "-f19/"}));
            // Each by its key code, running the program with the key's action.
            const QStringList actions{"toggle", "stop", "toggle-floating"};
            const QStringList codes{"0xc3", "0xc4", "0xc5"};
            for (int i = 0; i < 3; ++i) {
                const auto [command, binding] = gnomeEntry(ourGnomeEntries().at(i));
                QCOMPARE(binding, codes.at(i));
                QCOMPARE(parsedCommand(command),
                         QStringList({"/opt/Tiklo Test/bin/tiklo", "--action", actions.at(i)}));
            }
        }
        {
            // A later run finds them: the word given before, so they stay and are refreshed.
            HotKeys keys(gnomeSetup());
            registerAll(keys, runs);
            QTRY_COMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
            QCOMPARE(ourGnomeEntries().size(), 3);

            // Switched off: ours leave GNOME's list.
            keys.unregisterAll();
            QVERIFY(keys.activeKeys().isEmpty());
            QTRY_VERIFY(ourGnomeEntries().isEmpty());
            QCOMPARE(keys.problem(), HotKeys::Problem::None);
            QVERIFY(keys.note().isEmpty());
            // Not back without the user's word, once they are gone.
            registerAll(keys, runs);
            QTRY_COMPARE(keys.problem(), HotKeys::Problem::NotAdded);
            QVERIFY(ourGnomeEntries().isEmpty());
            // The user turns them on; off and on again in one pass adds them once.
            keys.allowDesktopShortcuts();
            keys.unregisterAll();
            registerAll(keys, runs);
            QTRY_COMPARE(keys.activeKeys(), QStringList({"F17", "F18", "F19"}));
            QCOMPARE(ourGnomeEntries().size(), 3);
            keys.unregisterAll();
            QTRY_VERIFY(ourGnomeEntries().isEmpty());
        }
        QVERIFY(runs.ids.isEmpty());
    }

    void gnomeWithoutTheSchemasSaysSo() {
        QTemporaryDir noSchemas;
        HotKeys keys(gnomeSetup(noSchemas.path()));
        Runs runs;
        StderrCapture errors;
        registerAll(keys, runs);
        keys.allowDesktopShortcuts();
        QTRY_COMPARE(keys.problem(), HotKeys::Problem::NoDesktopSupport);
        QCOMPARE(keys.mechanism(), HotKeys::Mechanism::GnomeShortcuts);
        QVERIFY2(keys.problemText().contains(QLatin1String(GnomeShortcuts::listSchema)),
                 qPrintable(keys.problemText()));
        QCOMPARE(keys.unavailableKeys(), QStringList({"F17", "F18", "F19"}));
        QVERIFY(errors.text().contains("not global keys here"));
    }

    // Elsewhere a Wayland session without portal shortcuts keeps the portal's word.
    void otherDesktopsWithoutPortalShortcutsSaySo() {
        HotKeys::Setup setup = gnomeSetup();
        setup.session.currentDesktop = QStringLiteral("sway");
        HotKeys keys(setup);
        Runs runs;
        StderrCapture errors;
        registerAll(keys, runs);
        keys.allowDesktopShortcuts();
        QTRY_COMPARE(keys.problem(), HotKeys::Problem::NoDesktopSupport);
        QCOMPARE(keys.mechanism(), HotKeys::Mechanism::Portal);
        QCOMPARE(keys.problemText(), QStringLiteral("no desktop portal runs"));
        QVERIFY(ourGnomeEntries().isEmpty());
    }
};

int main(int argc, char** argv) {
    DconfHome home;
    if (!home.isValid())
        return 1;
    QApplication app(argc, argv);
    TestHotKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hotkeys.moc"
