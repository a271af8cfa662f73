// The pad's keys as global keys on X11 (the test session's Xvfb): keys typed through
// XTest from a connection of the test's own, which also plays another program that
// holds a key. Held keys are played with crafted events handed to the application's
// native event filters, since the server never repeats XTest keys.
#include "HotKeyTesting.h"
#include "XTestClient.h"
#include "pad/HotKeys.h"
#include "platform/X11.h"
#include "platform/X11KeyGrab.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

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
    keys.registerKey(HotKeys::Key::F17, 1, runs.action(1));
    keys.registerKey(HotKeys::Key::F18, 2, runs.action(2));
    keys.registerKey(HotKeys::Key::F19, 3, runs.action(3));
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
};

QTEST_MAIN(TestHotKeys)
#include "tst_hotkeys.moc"
